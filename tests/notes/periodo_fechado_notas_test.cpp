// The note side's writers on a confirmed note of a closed fiscal month: refused before the question where
// the screen asks, or by the database in its words; nothing the trigger keeps changed; the screen goes
// on. The same writer on a note of an open month: done.
#include "core/formularios.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "notes/correcoes_nota.h"
#include "notes/frmdestinatario.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmnotas.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmnotas_itens_lote.h"
#include "notes/frmreferencias.h"
#include "notes/notas_dest.h"
#include "shell/periodo_fiscal_gatilhos.h"
#include "taxrules/bloqueio_fiscal.h"
#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/estoque_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>
#include <functional>
#include <memory>

namespace {

const QString RecusaMotor = QStringLiteral("O período fiscal de 05/2012 está fechado. Nada foi gravado.");
// The same words, told by the screen before it asks anything.
const QString PelaTela = QStringLiteral("pela tela");

// May 2012 closed by the apportionment of June; August open. One confirmed sale without an electronic
// document in each: one item of 2 × 50, ICMS 18 on 100.
class EscritoresNotas : public BancoEditor {
protected:
    static constexpr int Fechada = 7890;
    static constexpr int Aberta = 7891;

    // What the cancellation writes for the notes' person, before the note fixture deletes notes and persons.
    static void Limpa() {
        ExecutaTeste(QStringLiteral("delete from conta_pr where not_id between 7890 and 7892 or p_id=8085"));
    }
    void SetUp() override {
        BancoTeste();
        Limpa();
        BancoEditor::SetUp();
        Pessoa(8085, QStringLiteral("CLIENTE DO MES FECHADO"), QStringLiteral("p_cpf_cnpj,p_endereco"),
               QStringLiteral("'52998224725','RUA UM'"));
        // The replacement the product search offers an item in transit: the same NCM.
        ExecutaTeste(QStringLiteral(
            "insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,mat_cst_fora,"
            "mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,mat_mva_fora,mat_prven,mat_pm,mat_ativo)"
            "values("
            "gen_id(gen_materiais_mat_pk,1),'TNPFTROCA','TROCA','84713012','0','00','00','41',1,1,1,0,0,20,'"
            "N','S'"
            ")"));
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
        ExecutaTeste(QStringLiteral("delete from apuracao"));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981101,5,2012)"));
        ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values(981102,6,2012)"));
    }
    void TearDown() override {
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
        UFEmpresa = ufAntes_;
        Limpa();
        BancoEditor::TearDown();
    }
    // The note's item.
    static int NotaConfirmada(int id, const char* dh) {
        Nota(id);
        const int item = ItemEditorNota(id, {.quant = 2,
                                             .prven = 50,
                                             .cst = QStringLiteral("000"),
                                             .icms = 18,
                                             .bcIcms = 100,
                                             .mat = QStringLiteral("TNPF%1").arg(id)});
        ExecutaTeste(
            QStringLiteral("update itemns set itn_cfop=5102,itn_vicms=18 where itn_id=%1").arg(item));
        ExecutaTeste(QStringLiteral("update materiais set mat_ncm='84713012' where mat_id='TNPF%1'").arg(id));
        AlteraNota(id, QStringLiteral("not_situacao='N',not_num=%1,not_dh='%2',not_vp=100,not_vtotal=100,"
                                      "not_bc_icms=100,not_v_icms=18,not_frete=0,not_seguro=0,not_desconto=0,"
                                      "not_obs='ANTES',p_id=8085")
                           .arg(id)
                           .arg(QLatin1String(dh)));
        ExecutaTeste(
            QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)values("
                           "(select coalesce(max(ref_id),0)+1 from notas_nfref),%1,'CHV',0,'ANTIGA')")
                .arg(id));
        return item;
    }
    // Every column the trigger keeps, of the note, its items, its references and its recipient's copy, as
    // the database holds them.
    static QString Retrato(int nota) {
        QString texto;
        for (std::size_t i = 0; i < QuantidadeGatilhosFiscais; ++i) {
            const GatilhoFiscal& g = GatilhosFiscais[i];
            if (!QStringList{"NOTAS", "ITEMNS", "NOTAS_NFREF", "NOTAS_DEST"}.contains(
                    QLatin1String(g.tabela)))
                continue;
            QSqlQuery q(BancoTeste().FDCon);
            EXPECT_TRUE(q.exec(QStringLiteral("select %1 from %2 where not_id=%3 order by 1")
                                   .arg(ColunasGuardadas(g).join(u','), QLatin1String(g.tabela))
                                   .arg(nota)));
            while (q.next())
                for (int c = 0; c < q.record().count(); ++c)
                    texto += q.record().fieldName(c) + u'=' + q.value(c).toString() + u';';
        }
        return texto;
    }
    // The editor as the note screen opens a confirmed note: consulted only, on `item` (0: none).
    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota, int item) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        f->ModoConsulta();
        f->PreparaDaNota(nota);
        f->FormActivate();
        if (item == 0) return f;
        for (int l = 0; l < f->Linhas(); ++l) {
            f->grd->setCurrentIndex(f->grd->model()->index(l, 0));
            if (ChaveItemSelecionado(*f) == item) return f;
        }
        ADD_FAILURE() << "item " << item << " fora da grade";
        return f;
    }
    static std::unique_ptr<TfrmNotasDocRef> Referencias(int nota) {
        auto f = std::make_unique<TfrmNotasDocRef>();
        f->not_id_local = nota;
        f->FormActivate();
        return f;
    }
    static int Refs(int nota) {
        return int(Numero(QStringLiteral("select count(*) from notas_nfref where not_id=%1").arg(nota)));
    }
    static void Valor(double v, const QString& contem) {
        Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = v}, contem);
    }

    QString ufAntes_;
};

TEST_F(EscritoresNotas, MesFechadoRecusadoMesAbertoFeito) {
    struct Caso {
        const char* nome;
        // The words the closed month shows: the screen's before it asks, or the engine's at the write.
        QString recusa;
        // The dialogs the writer asks before it writes, on a closed month (false) or an open one.
        std::function<void(bool aberto)> pergunta;
        // The writer, on the note and its item.
        std::function<void(int nota, int item)> escreve;
        // Done on the open month.
        std::function<void(int nota, int item)> feito;
        // How the fixture lays out both notes before the writer, when not as confirmed.
        std::function<void(int nota)> prepara = nullptr;
    } const casos[] = {
        {"seguro da nota", PelaTela,
         [](bool aberto) {
             if (aberto) Valor(7, QStringLiteral("Informe o Valor:"));
         },
         [](int nota, int item) { Editor(nota, item)->cmdS->click(); },
         [](int nota, int) { EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_seguro"), 7); }},
        {"data da nota", PelaTela,
         [](bool aberto) {
             if (!aberto) return;
             Roteiro().RespondeSN(true, QStringLiteral("alterar a data da nota"));
             RespostaDialogo r;
             r.confirmado = true;
             r.data1 = QDateTime(QDate(2012, 8, 20), QTime(11, 0));
             Roteiro().Responde(TipoDialogo::PedeDataHora, r, QStringLiteral("Digite a nova data."));
         },
         [](int nota, int) { NotaS::AlterarDatadeNotaLanada1Click(nota); },
         [](int nota, int) {
             EXPECT_EQ(ValorTeste(QStringLiteral("select not_dh from notas where not_id=%1").arg(nota))
                           .toDateTime(),
                       QDateTime(QDate(2012, 8, 20), QTime(11, 0)));
         }},
        {"CFOP da nota", PelaTela,
         [](bool aberto) {
             if (!aberto) return;
             Roteiro().RespondeSN(true, QStringLiteral("alterar o CFOP dessa Nota?"));
             Valor(5101, QStringLiteral("CFOP dessa Nota"));
         },
         [](int nota, int item) { TrocaCfopNota(*Editor(nota, item)); },
         [](int nota, int) { EXPECT_EQ(ColunaNota(nota, "fis_cfop"), 5101); }},
        {"CFOP do item", PelaTela,
         [](bool aberto) {
             if (!aberto) return;
             Roteiro().RespondeSN(true, QStringLiteral("alterar o CFOP dessa Ítem?"));
             Valor(5101, QStringLiteral("Informe o novo CFOP desse Ítem:"));
         },
         [](int nota, int item) { TrocaCfopItemSelecionado(*Editor(nota, item)); },
         [](int, int item) { EXPECT_EQ(ColunaItem(item, "itn_cfop"), 5101); }},
        {"observações da nota", PelaTela,
         [](bool aberto) {
             if (aberto)
                 Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("depois"),
                                         QStringLiteral("Observações:"));
         },
         [](int nota, int item) { AlteraObservacoesNota(*Editor(nota, item)); },
         [](int nota, int) {
             EXPECT_EQ(TextoChar(QStringLiteral("select not_obs from notas where not_id=%1").arg(nota)),
                       "DEPOIS");
         }},
        {"alíquota do ICMS do item", PelaTela,
         [](bool aberto) {
             if (aberto) Valor(12.5, QStringLiteral("Informe o Valor:"));
         },
         [](int, int item) {
             TfrmNotaS_Itens_it f;
             f.CarregaItem(item);
             f.FormActivate();
             f.cmdICMS_AliqClick();
         },
         [](int nota, int item) {
             EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_icms"), 12.5);
             EXPECT_DOUBLE_EQ(ColunaNota(nota, "not_v_icms"), 12.5);
         }},
        {"despesa rateada nos itens", PelaTela,
         [](bool aberto) {
             if (aberto) Valor(10, QStringLiteral("Informe o Valor a ser adicionado:"));
         },
         [](int nota, int item) { AdicionaDespesa(*Editor(nota, item)); },
         [](int, int item) { EXPECT_DOUBLE_EQ(ColunaItem(item, "itn_despesa"), 10); }},
        {"referência por chave", PelaTela,
         [](bool aberto) {
             if (aberto)
                 Roteiro().RespondeTexto(TipoDialogo::PedeObs,
                                         QStringLiteral("29240512345678000195550010000001231123456789"),
                                         QStringLiteral("Informe a chave de acesso da NFe:"));
         },
         [](int nota, int) { Referencias(nota)->InformarchavedeacessonaNFe1Click(); },
         [](int nota, int) { EXPECT_EQ(Refs(nota), 2); }},
        {"referência removida", PelaTela,
         [](bool aberto) {
             if (aberto) Roteiro().RespondeSN(true, QStringLiteral("remover o registro selecionado"));
         },
         [](int nota, int) {
             auto f = Referencias(nota);
             f->grd->setCurrentIndex(f->grd->model()->index(0, 0));
             f->Button4Click();
         },
         [](int nota, int) { EXPECT_EQ(Refs(nota), 0); }},
        {"produto do item em trânsito", PelaTela,
         [](bool aberto) {
             if (aberto) Roteiro().RespondeSN(true, QStringLiteral("trocar o código do ítem selecionado?"));
         },
         [](int nota, int item) {
             FormulariosRoteiro formularios;
             QStringList oferecidos;
             // The closed month is refused before the product is asked.
             if (nota == Aberta) formularios.Produto(QStringLiteral("TNPFTROCA"), oferecidos);
             Editor(nota, item)->cmdTransito->click();
         },
         [](int, int item) {
             EXPECT_EQ(TextoChar(QStringLiteral("select mat_id from itemns where itn_id=%1").arg(item)),
                       "TNPFTROCA");
         },
         // Laid out in transit by the fixture: the position is kept too (an entry in transit is left out of
         // the month's file), so only the fixture may put a filed note there.
         [](int nota) { AlteraNota(nota, QStringLiteral("not_posicao='T'")); }},
        // The copy is refreshed until the authority receives the note: both notes confirmed and not sent
        // (or rejected). The writer lets them through, and the database keeps the closed month's copy.
        {"destinatário copiado do cadastro", RecusaMotor, [](bool) {},
         [](int nota, int item) {
             // The editor opens the copy for the refresh.
             RegistraFormulario(QStringLiteral("TfrmNotas_Dest"),
                                [] { return std::make_unique<TfrmNotas_Dest>(); });
             FormulariosRoteiro formularios;
             formularios.Espera([](QDialog& f) {
                 auto* d = qobject_cast<TfrmNotas_Dest*>(&f);
                 EXPECT_TRUE(d && d->tipo == u'2');
                 if (!d) return int(QDialog::Rejected);
                 d->FormActivate();
                 d->cmdA->click();
                 return int(QDialog::Accepted);
             });
             Editor(nota, item)->cmdDestinatarioClick();
         },
         [](int nota, int) {
             EXPECT_EQ(
                 TextoChar(QStringLiteral("select dest_xlgr from notas_dest where not_id=%1").arg(nota)),
                 "RUA UM");
         },
         [](int nota) { AlteraNota(nota, QStringLiteral("not_status_xml=1")); }},
        {"CST do ICMS do item", PelaTela, [](bool) {},
         [](int, int item) {
             TfrmNotaS_Itens_it f;
             f.CarregaItem(item);
             f.FormActivate();
             f.cmdCSTClick();
         },
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int itemFechado = NotaConfirmada(Fechada, "2012-05-15 10:00:00");
        const int itemAberto = NotaConfirmada(Aberta, "2012-08-15 10:00:00");
        if (c.prepara)
            for (const int nota : {Fechada, Aberta})
                c.prepara(nota);
        const QString antes = Retrato(Fechada);
        ASSERT_TRUE(antes.contains(QStringLiteral("ITN_CFOP=5102")) &&
                    antes.contains(QStringLiteral("ANTIGA")));
        {
            // Even the operator's code does not open the month to these writers.
            AutorizacaoAutomatica certa(true);
            // The database refuses at the write, after the writer's own questions.
            const bool peloBanco = c.recusa == RecusaMotor;
            if (!peloBanco) Roteiro().EsperaMensagem(c.recusa == PelaTela ? RecusaMotor : c.recusa);
            c.pergunta(false);
            if (peloBanco) Roteiro().EsperaMensagem(c.recusa);
            EXPECT_NO_THROW(c.escreve(Fechada, itemFechado));
            EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
            Roteiro().Limpa();
            EXPECT_EQ(Retrato(Fechada), antes);
            if (c.feito) {
                c.pergunta(true);
                EXPECT_NO_THROW(c.escreve(Aberta, itemAberto));
                EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
                Roteiro().Limpa();
                c.feito(Aberta, itemAberto);
            }
        }
        for (const int nota : {Fechada, Aberta}) {
            ExecutaTeste(QStringLiteral("delete from itemns where not_id=%1").arg(nota));
            ExecutaTeste(QStringLiteral("delete from notas_nfref where not_id=%1").arg(nota));
            ExecutaTeste(QStringLiteral("delete from notas_dest where not_id=%1").arg(nota));
            ExecutaTeste(QStringLiteral("delete from notas where not_id=%1").arg(nota));
        }
    }
}

// The cancellation is the one writer an administrator opens a closed month to: a wrong password leaves the
// note as it was; the right one cancels it and records the reopening; a write without it is refused again.
TEST_F(EscritoresNotas, CancelamentoSoComUmAdministrador) {
    InsereAdministradorTeste();
    NotaConfirmada(Fechada, "2012-05-15 10:00:00");
    NotaConfirmada(Aberta, "2012-08-15 10:00:00");
    // The screen lists today's notes; the cancellation takes the note it is given.
    Nota(7892, QStringLiteral("not_situacao='N',not_num=7892"));
    for (const int nota : {Fechada, Aberta, 7892})
        AlteraNota(nota, QStringLiteral("est_id=0"));
    const auto cancelada = [](int nota) {
        return !Nulo(QStringLiteral("select not_dh_c from notas where not_id=%1").arg(nota));
    };
    const auto reaberturas = [] {
        return int(Numero(QStringLiteral(
            "select count(*) from periodo_fiscal_reabertura where pfr_mes=5 and pfr_ano=2012")));
    };
    const int reabertasAntes = reaberturas();
    // The cancellation names its user.
    ExecutaTeste("update or insert into usuario(usu_id,usu_nome,usu_tipo,usu_dh_atualiza)values(8173,"
                 "'CANCELA FECHADO',0,current_timestamp)matching(usu_id)");
    const int usuarioAntes = IdUsuario;
    IdUsuario = 8173;
    TfrmNotaS f;
    // A cancellation leaves the screen on the cancelled notes' list.
    const auto listaNotas = [&f] {
        f.cbo->setCurrentIndex(int(TipoListaNotas::Notas));
        f.cboChange(f.cbo);
        ASSERT_GT(f.Linhas(), 0);
    };
    listaNotas();
    const QString antes = Retrato(Fechada);
    {
        RespondeAdministrador(LoginAdministradorTeste, QStringLiteral("ERRADA"));
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        EXPECT_NO_THROW(f.CancelarNotaFiscal(Fechada));
    }
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_FALSE(cancelada(Fechada));
    EXPECT_EQ(Retrato(Fechada), antes);
    EXPECT_EQ(reaberturas(), reabertasAntes);

    const auto cancela = [&f, &listaNotas](int nota, bool mesFechado = false) {
        listaNotas();
        Roteiro().RespondeSN(true, QStringLiteral("cancelar uma Nota Fiscal"));
        Roteiro().RespondeTexto(TipoDialogo::PedeTexto, QStringLiteral("desistencia"),
                                QStringLiteral("Observações:"));
        // A closed month's cancellation rebuilds the month's figures with it.
        if (mesFechado) Roteiro().EsperaMensagem(QStringLiteral("A apuração de 05/2012 foi refeita"));
        EXPECT_NO_THROW(f.CancelarNotaFiscal(nota));
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        Roteiro().Limpa();
    };
    cancela(Aberta);
    EXPECT_TRUE(cancelada(Aberta));
    EXPECT_EQ(reaberturas(), reabertasAntes);
    {
        RespondeAdministrador();
        cancela(Fechada, true);
    }
    EXPECT_TRUE(cancelada(Fechada));
    EXPECT_EQ(reaberturas(), reabertasAntes + 1);

    // The reopening was that cancellation's own: the next write to the month is refused again, by the
    // database too.
    const QString depois = Retrato(Fechada);
    Roteiro().EsperaMensagem(RecusaMotor);
    EXPECT_NO_THROW(AlteraObservacoesNota(*Editor(Fechada, 0)));
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    Roteiro().EsperaMensagem(RecusaMotor);
    EXPECT_NO_THROW(GravaNoEditor(*Editor(Fechada, 0), [](TransacaoBanco& t) {
        t.Executa(QStringLiteral("update notas set not_obs='DEPOIS' where not_id=%1").arg(Fechada));
    }));
    EXPECT_EQ(Retrato(Fechada), depois);
    IdUsuario = usuarioAntes;
}

} // namespace
