// The pending-work index: weights by age of old quotes, untransmitted notes and unaudited stock, the
// company switch and the exempt workstation, the weekend cap and the listing with its warnings.
#include "core/arquivostexto.h"
#include "core/formularios.h"
#include "core/varglobal.h"
#include "notes/pendencias.h"
#include "platform/caminhos.h"
#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/interruptor_teste.h"

#include <QFile>
#include <QListWidget>

namespace {

// Exercises the pending-work index against notes written straight into the test database. Tests
// lay out rows through `Orcamento` and `Emitida`, then call `NfePendenteEm` with a fixed clock, so
// ages and weekdays don't depend on the day of the run. Its second argument asks for the listing
// window; the fixture's form interceptor answers that window and copies its title and lines for
// the assertions. The index is computed only with the switch on for the current company and no
// order file naming a path, so the fixture controls both.
const QString Empresa = QStringLiteral("11222333000181");

// Monday, and a Wednesday early in the month.
const QDateTime Segunda(QDate(2021, 3, 15), QTime(10, 0));
// Five days before this date is 26 February, so a note of that age falls in the previous month,
// while the same age counted from `Segunda` stays within March.
const QDateTime InicioDoMes(QDate(2021, 3, 3), QTime(10, 0));

class IndicePendencias : public BancoNota {
protected:
    void SetUp() override {
        // The base fixture goes first because the statements below already need its database.
        BancoNota::SetUp();
        // Other tests' notes of those years would weigh in: they are moved out of the way.
        ExecutaTeste(
            "update notas set not_dh='2030-01-01 00:00:00' where not_id not between 7790 and 7799 and "
            "not_dh<'2022-01-01'");
        // The index depends on the current company, a global: the old value is kept here and put
        // back in `TearDown`.
        cnpjAntes_ = CNPJEmpresa;
        CNPJEmpresa = Empresa;
        // A file left behind that names a path would exempt this workstation and turn every
        // expected weight into zero.
        QFile::remove(ArquivoExecutavel());
        // The lambda captures `this`, so it must not outlive the fixture; `TearDown` reinstalls
        // the previous interceptor. The lines are copied here, while the form is still at hand,
        // and each new window replaces those of the one before.
        anterior_ = InstalaInterceptadorFormularios([this](QDialog& f, const QString&) -> int {
            if (auto* janela = qobject_cast<TfrmNfePendente*>(&f)) {
                titulo = f.windowTitle();
                linhas.clear();
                for (int i = 0; i < janela->lbx->count(); ++i)
                    linhas << janela->lbx->item(i)->text();
            } else {
                ADD_FAILURE() << "unexpected form " << f.metaObject()->className();
            }
            // Counts unexpected forms too, so zero means that no form at all reached the
            // interceptor.
            ++janelas;
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override {
        InstalaInterceptadorFormularios(anterior_);
        QFile::remove(ArquivoExecutavel());
        CNPJEmpresa = cnpjAntes_;
        BancoNota::TearDown();
    }
    static QString ArquivoExecutavel() { return plataforma::ArquivoPastaExecutavel(ArquivoPedidoAutomatico); }

    // A quote of `data`.
    static void Orcamento(int id, const QDateTime& data) {
        Nota(id, QStringLiteral("not_dh='%1'").arg(data.toString("yyyy-MM-dd HH:mm:ss")));
    }
    // An issued, confirmed note of `data` with its XML status, audited unless told.
    static void Emitida(int id, const QDateTime& data, const QString& extra = "not_status_xml=1") {
        // The number derives from the id: 7791 gives 791, the value the listing test expects in
        // its row.
        Nota(id, QStringLiteral("not_situacao='N',not_posicao='S',not_auditoria='S',est_id=1,not_num=%1,"
                                "not_dh='%2',cf_nome='CLIENTE PENDENTE',not_vtotal=1234.5")
                     .arg(id - 7000)
                     .arg(data.toString("yyyy-MM-dd HH:mm:ss")));
        // Applied as a second update, so `extra` can override what was just set, such as the audit
        // mark, position or stock. An empty `extra` leaves the XML status unset, which is how the
        // paper note is made.
        if (!extra.isEmpty()) AlteraNota(id, extra);
    }

    QString cnpjAntes_;
    std::function<int(QDialog&, const QString&)> anterior_;
    int janelas = 0;
    QString titulo;
    QStringList linhas;
};

TEST_F(IndicePendencias, SoAEmpresaDoInterruptorCalcula) {
    Orcamento(7790, Segunda.addDays(-40));
    // A 40-day quote is already there, so the zero comes from the switch being off and not from a
    // lack of pending work.
    EXPECT_EQ(NfePendenteEm(Segunda, true), Moeda());
    EXPECT_EQ(NfePendente(true), Moeda());
    EXPECT_EQ(janelas, 0);

    const InterruptorTeste regra(InterruptorIndicePendencias, Empresa);
    // A quote weighs 2 points per day beyond the third: (40 - 3) × 2 = 74.
    EXPECT_EQ(NfePendenteEm(Segunda, false), Moeda(74));

    // The workstation of the automatic orders is exempt while its file names a path; blank lines don't.
    SalvaListaArquivo(ArquivoExecutavel(), {QString(), QStringLiteral("   ")});
    EXPECT_EQ(NfePendenteEm(Segunda, false), Moeda(74));
    SalvaListaArquivo(ArquivoExecutavel(), {QStringLiteral("/srv/pedidos")});
    EXPECT_EQ(NfePendenteEm(Segunda, true), Moeda());
    EXPECT_EQ(NfePendente(true), Moeda());
    EXPECT_EQ(janelas, 0);
}

TEST_F(IndicePendencias, PesoDeCadaLinhaPelaIdade) {
    const InterruptorTeste regra(InterruptorIndicePendencias, Empresa);
    // `peso` is what the case's row adds to the index. Quotes follow (days - 3) × 2, never below
    // zero: 10 days give 14, and 10 days and 6 hours give 14.5, so part days count. An
    // unauthorised note of the current month weighs 8 per day, 5 × 8 = 40, and one of the previous
    // month 16 per day, 5 × 16 = 80.
    struct Caso {
        const char* nome;
        QDateTime agora;
        std::function<void(int)> cria;
        double peso;
    };
    const Caso casos[] = {
        {"orcamento de dois dias", Segunda, [](int id) { Orcamento(id, Segunda.addDays(-2)); }, 0},
        {"orcamento de dez dias", Segunda, [](int id) { Orcamento(id, Segunda.addDays(-10)); }, 14},
        {"orcamento de dez dias e seis horas", Segunda,
         [](int id) { Orcamento(id, Segunda.addDays(-10).addSecs(-6 * 3600)); }, 14.5},
        {"nota do mes sem autorizacao", Segunda, [](int id) { Emitida(id, Segunda.addDays(-5)); }, 40},
        {"nota do mes anterior", InicioDoMes, [](int id) { Emitida(id, InicioDoMes.addDays(-5)); }, 80},
        {"nota denegada", Segunda, [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=8"); }, 40},
        {"numero inutilizado sem cancelar", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=9"); }, 40},
        {"nota lancada", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=1,not_lan_emi='L'"); }, 0},
        {"nota de papel", Segunda, [](int id) { Emitida(id, Segunda.addDays(-5), {}); }, 0},
        {"nota cancelada", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=1,not_dh_c='2021-03-14 10:00:00'"); },
         0},
        {"autorizada sem auditoria", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=3,not_auditoria=null"); }, 40},
        {"autorizada auditada", Segunda, [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=3"); },
         0},
        {"sem auditoria em transito", Segunda,
         [](int id) {
             Emitida(id, Segunda.addDays(-5), "not_status_xml=3,not_auditoria=null,not_posicao='T'");
         },
         0},
        {"sem auditoria e sem estoque", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=3,not_auditoria=null,est_id=0"); }, 0},
        {"sem auditoria de terceiros", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=3,not_auditoria=null,est_id=-1"); },
         0},
        {"sem auditoria antes de 2020", QDateTime(QDate(2020, 1, 3), QTime(10, 0)),
         [](int id) {
             // With its clock at 3 January 2020 the note is just three days old.
             Emitida(id, QDateTime(QDate(2019, 12, 31), QTime(10, 0)), "not_status_xml=3,not_auditoria=null");
         },
         0},
        {"sem auditoria nem autorizacao conta duas vezes", Segunda,
         [](int id) { Emitida(id, Segunda.addDays(-5), "not_status_xml=2,not_auditoria=null"); }, 80},
    };
    int id = 7790;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without the previous one's row, which also lets the ids wrap round
        // after 7799.
        ExecutaTeste("delete from notas where not_id between 7790 and 7799");
        // Measuring the difference keeps whatever else the database holds out of the result. The
        // clocks used all fall on weekdays, so the weekend cap can't flatten it.
        const Moeda antes = NfePendenteEm(c.agora, false);
        c.cria(id);
        EXPECT_EQ(NfePendenteEm(c.agora, false) - antes, Moeda::DeDouble(c.peso));
        id = id == 7799 ? 7790 : id + 1;
    }
}

TEST_F(IndicePendencias, ListaComBloqueioTotal) {
    const InterruptorTeste regra(InterruptorIndicePendencias, Empresa);
    // The totals below are absolute, so the test stops here if anything else already weighs.
    ASSERT_EQ(NfePendenteEm(InicioDoMes, false), Moeda());
    Orcamento(7790, InicioDoMes.addDays(-1));
    Emitida(7791, InicioDoMes.addDays(-5));
    Emitida(7792, InicioDoMes.addDays(-5));

    // Two notes of the previous month block alone.
    EXPECT_EQ(NfePendenteEm(InicioDoMes, true), Moeda(160));
    ASSERT_EQ(janelas, 1);
    EXPECT_EQ(titulo, "Informativo de Notas Pendentes");
    ASSERT_GE(linhas.size(), 5);
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(linhas[1],
              "Tipo           ID  Data          Numero  CFOP  Destinatario                        Valor  "
              "Bloqueio");
    EXPECT_EQ(linhas[2], "");
    // The young quote is not listed.
    EXPECT_FALSE(linhas.join('\n').contains("Orça")) << linhas.join('\n').toStdString();
    EXPECT_TRUE(
        linhas.contains("Nota         7791  26/02/2021       791  5102  CLIENTE PENDENTE              "
                        "    1234,50     80,0%"))
        << linhas.join('\n').toStdString();
    // The closing block is read from the end, so the number of rows above it doesn't matter.
    const QStringList fim = linhas.mid(linhas.size() - 6);
    EXPECT_EQ(fim,
              (QStringList{
                  "",
                  QString(74, u' ') + "Bloqueio total:   160,0%",
                  "",
                  "Atenção, o \"bloqueio total\" atingiu \"100%\". Não será possível transmitir novas notas "
                  "fiscais. ",
                  "",
                  "Caso não consiga resolver o problema, entre em contato com o suporte.",
              }));
}

TEST_F(IndicePendencias, FimDeSemanaLiberaComAviso) {
    const InterruptorTeste regra(InterruptorIndicePendencias, Empresa);
    const QDateTime sabado(QDate(2021, 3, 6), QTime(10, 0));
    const QDateTime domingo(QDate(2021, 3, 7), QTime(10, 0));
    ASSERT_EQ(NfePendenteEm(sabado, false), Moeda());
    Emitida(7793, sabado.addDays(-7));
    // Seven days at 16 make 112, held at 99.9 on a Saturday; Sunday's 128 is held too.
    EXPECT_EQ(NfePendenteEm(sabado, false), Moeda::DeDouble(99.9));
    EXPECT_EQ(NfePendenteEm(domingo, false), Moeda::DeDouble(99.9));
    // On Monday the cap is gone and the same note, now 9 days old, weighs its full 9 × 16 = 144.
    EXPECT_EQ(NfePendenteEm(sabado.addDays(2), true), Moeda(144));
    Orcamento(7794, sabado.addDays(-20));

    EXPECT_EQ(NfePendenteEm(sabado, true), Moeda::DeDouble(99.9));
    ASSERT_GE(linhas.size(), 4);
    // The row shows the quote's own weight, (20 - 3) × 2 = 34, untouched by the cap, which acts on
    // the total. Number and recipient stay blank.
    EXPECT_TRUE(
        linhas.contains("Orça         7794  14/02/2021            5102                                "
                        "       0,00     34,0%"))
        << linhas.join('\n').toStdString();
    // Uncapped, the sum would be 112 + 34 = 146. At 99.9 it stays under 100, so the listing ends
    // with the 30% warning instead of the one that forbids transmitting.
    EXPECT_EQ(linhas.mid(linhas.size() - 5),
              (QStringList{QString(74, u' ') + "Bloqueio total:    99,9%", "",
                           "Atenção, o \"bloqueio total\" atingiu \"30%\".", "",
                           "Caso não consiga resolver o problema, entre em contato com o suporte."}));
}

TEST_F(IndicePendencias, AvisoDeTrintaPorCento) {
    const InterruptorTeste regra(InterruptorIndicePendencias, Empresa);
    ASSERT_EQ(NfePendenteEm(Segunda, false), Moeda());
    // (17 - 3) × 2 = 28, just under the warning level, so the total is the last line.
    Orcamento(7795, Segunda.addDays(-17));
    EXPECT_EQ(NfePendenteEm(Segunda, true), Moeda(28));
    EXPECT_EQ(linhas.last(), QString(74, u' ') + "Bloqueio total:    28,0%");
    // A 4-day quote adds 2 and brings the total to exactly 30, which shows that the limit itself
    // already warns.
    Orcamento(7796, Segunda.addDays(-4));
    EXPECT_EQ(NfePendenteEm(Segunda, true), Moeda(30));
    EXPECT_EQ(linhas.mid(linhas.size() - 4),
              (QStringList{"", "Atenção, o \"bloqueio total\" atingiu \"30%\".", "",
                           "Caso não consiga resolver o problema, entre em contato "
                           "com o suporte."}));
}

} // namespace
