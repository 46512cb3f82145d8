#include "taxrules/tributacao_estados.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/leitura_preparada.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tabela_aliquotas.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <optional>

namespace {

// The workstation's clock, read as the server's so that every machine gives the same defaults.
QDateTime DataHoraEstacao() {
    return DataHoraServidor;
}

// The version of Sergipe's margins the table of margins (TA_MVA_SE) is read by.
const QString VersaoMvaSE = QStringLiteral("v0017");

bool EhNcmGenerico(const QString& digitos) {
    return digitos == u"00000000" || digitos == u"99999999";
}

bool EhMidiaTributada(const QString& digitos) {
    return digitos == u"85234110" || digitos == u"85234920";
}

// The column's number, -1 when there is no row or it holds no number.
double NumeroOuMenosUm(const QString& select) {
    TNQuery q(select);
    if (q.Eof() || q.Fields(0).IsNull()) return -1;
    return q.Fields(0).AsFloat();
}

double AliquotaIpiTipi(const QString& ncm) {
    if (InterruptorEmpresa(QStringLiteral("RegraIpiTipiZerado"), CNPJEmpresa)) return 0;
    return AliquotaDaTipi(ncm).ParaDouble();
}

void Define(QString& cst, double& bc, QString& ST_CF, QString& cst_fora, double& bc_fora, const char* vCst,
            double vBc, const char* vSt, const char* vCstFora, double vBcFora) {
    cst = QString::fromLatin1(vCst);
    bc = vBc;
    ST_CF = QString::fromLatin1(vSt);
    cst_fora = QString::fromLatin1(vCstFora);
    bc_fora = vBcFora;
}

} // namespace

namespace TdmoB {

double BaseDaCarga(const QString& uf, double carga, const QDateTime& dia) {
    Moeda fcp, baseDifal;
    const Moeda geral =
        TdmoB::AliqIcmsInterna(uf, false, QString(), fcp, dia.isValid() ? dia : DataHoraServidor, baseDifal);
    return geral > Moeda() ? ArredondaCasas(4, carga / geral.ParaDouble() * 100) : 100;
}

Moeda TributaBA(const QString& ncm, const QString& descricao, QString& cst, double& bc, QString& ST_CF,
                QString& cst_fora, double& bc_fora, double& rbc, bool /*software*/, double& al_ipi_tipi,
                const QDateTime& dia) {
    const QDateTime data = dia.isValid() ? dia : DataHoraServidor;
    const QString digitos = SoNumeros(ncm);
    Moeda aliquota;
    rbc = 0;
    if (Tem_ST_Bahia(ncm)) {
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "60", 0, "FF", "00", 100);
    } else if (digitos == u"49111090") {
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "20", BaseDaCargaBA(5, data), "0500", "00", 100);
        rbc = 100 - bc;
        aliquota = Moeda(5);
    } else if (EhMidiaTributada(digitos)) {
        if (InterruptorEmpresa(QStringLiteral("GrupoVesko"), CNPJEmpresa)) {
            Define(cst, bc, ST_CF, cst_fora, bc_fora, "41", 0, "II", "41", 0);
        } else {
            Define(cst, bc, ST_CF, cst_fora, bc_fora, "20", BaseDaCargaBA(5, data), "0500", "20",
                   BaseDaCargaBA(5, data));
            aliquota = Moeda(5);
        }
        rbc = 100 - bc;
    } else if (NcmCargaReduzidaBA(ncm, descricao, data, QDateTime(DataInicioMidiaBA, QTime(0, 0))) == u'S') {
        // The state's reduced load of the day from the dated table, and the base that brings its rate to it.
        aliquota = CargaReduzidaBA(data.date());
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "20", BaseDaCargaBA(aliquota.ParaDouble(), data), "1200",
               "00", 100);
        rbc = 100 - bc;
    } else if (!EhNcmGenerico(digitos)) {
        Moeda fcp, baseDifal;
        aliquota = AliqIcmsInterna(QStringLiteral("BA"), false, QString(), fcp, data, baseDifal);
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "00", 100, "", "00", 100);
        ST_CF = CodigoAliquotaCupom(aliquota);
    } else {
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "40", 0, "II", "40", 0);
    }
    al_ipi_tipi = AliquotaIpiTipi(ncm);
    return aliquota;
}

int TributaSE(const QString& ncm, QString& cst, double& bc, QString& ST_CF, QString& cst_fora,
              double& bc_fora, bool /*software*/, double& al_ipi_tipi, bool industrializado) {
    const QString digitos = SoNumeros(ncm);
    const QDateTime estacao = DataHoraEstacao();
    int aliquota = 0;
    if (NcmSubstituicaoSE(ncm) && industrializado) {
        // The maker withholds the substitution on its own sale (CFOP 5.401) and pays its own ICMS in full.
        Moeda fcp, baseDifal;
        const Moeda interna =
            AliqIcmsInterna(QStringLiteral("SE"), false, QString(), fcp, DataHoraServidor, baseDifal);
        aliquota = static_cast<int>(interna.ParaDouble());
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "10", 100, "", "00", 100);
        ST_CF = CodigoAliquotaCupom(interna);
    } else if (NcmSubstituicaoSE(ncm)) {
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "60", 0, "FF", "00", 100);
    } else if (NcmCargaReduzidaSE(ncm, estacao.date())) {
        // The reduced load of the day, from the state's dated table.
        Moeda fcp, baseDifal;
        const Moeda reduzida = AliqIcmsInterna(QStringLiteral("SE"), false, digitos, fcp, estacao, baseDifal);
        aliquota = static_cast<int>(reduzida.ParaDouble());
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "00", 100, "", "00", 100);
        ST_CF = CodigoAliquotaCupom(reduzida);
    } else if (EhMidiaTributada(digitos) || EhNcmGenerico(digitos)) {
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "41", 0, "II", "41", 0);
    } else {
        // The state's dated rate, asked in one place; the printer code is that rate in hundredths.
        Moeda fcp, baseDifal;
        const Moeda interna =
            AliqIcmsInterna(QStringLiteral("SE"), false, QString(), fcp, DataHoraServidor, baseDifal);
        aliquota = static_cast<int>(interna.ParaDouble());
        Define(cst, bc, ST_CF, cst_fora, bc_fora, "00", 100, "", "00", 100);
        ST_CF = CodigoAliquotaCupom(interna);
    }
    al_ipi_tipi = AliquotaIpiTipi(ncm);
    return aliquota;
}

QString AtoRegraSE(const QString& ncm) {
    const QString digitos = SoNumeros(ncm);
    const QDate hoje = DataHoraServidor.date();
    if (NcmSubstituicaoSE(ncm)) return QStringLiteral("substituição tributária: ") + AtoSubstituicaoSE(ncm);
    if (NcmCargaReduzidaSE(ncm, DataHoraEstacao().date()))
        return AtoVigente(TabelaAliquotasIcms(), "SE", "reduzida", hoje);
    if (EhMidiaTributada(digitos) || EhNcmGenerico(digitos)) return {};
    return AtoVigente(TabelaAliquotasIcms(), "SE", "geral", hoje);
}

std::optional<Moeda> MvaInternaSE(const QString& ncm, const QDateTime& dia, QString& versao) {
    versao = VersaoMvaSE;
    Moeda fcp, baseDifal;
    const Moeda interna = AliqIcmsInterna(QStringLiteral("SE"), false, SoNumeros(ncm), fcp, dia, baseDifal);
    // at the internal rate itself the margin is the table's, not adjusted to another rate
    Moeda internaDaMargem;
    const Moeda mva = MVA_Sergipe_novo(ncm, interna, internaDaMargem, dia);
    if (mva < Moeda()) return std::nullopt;
    return mva;
}

bool TributosDoEstado(const QString& uf, const QString& ncm, const QString& descricao, bool software,
                      TributosProduto& t) {
    t = TributosProduto{};
    const QString estado = uf.trimmed().toUpper();
    if (estado == QLatin1String("SE")) {
        TributaSE(ncm, t.cst, t.bc, t.stCf, t.cstFora, t.bcFora, software, t.ipiTipi);
        return true;
    }
    if (estado == QLatin1String("BA")) {
        TributaBA(ncm, descricao, t.cst, t.bc, t.stCf, t.cstFora, t.bcFora, t.rbc, software, t.ipiTipi);
        return true;
    }
    t.cst = t.cstFora = QStringLiteral("00");
    t.ipiTipi = AliquotaIpiTipi(ncm);
    return false;
}

QString CodigoAliquotaCupom(Moeda aliquota) {
    return QString::number(qRound(aliquota.ParaDouble() * 100)).rightJustified(4, u'0');
}

QStringList CodigosCupomRegras() {
    // Those TributaBA and TributaSE write as they stand, then every rate either state has had, its rates of
    // goods by kind among them.
    QStringList codigos{QStringLiteral("FF"), QStringLiteral("II"), QStringLiteral("0500"),
                        QStringLiteral("1200")};
    for (const char* uf : {"BA", "SE"}) {
        for (bool reduzida : {false, true})
            for (const Moeda taxa : TaxasInternasDoEstado(QLatin1String(uf), reduzida))
                codigos << CodigoAliquotaCupom(taxa);
        for (const Moeda taxa : TaxasPorMercadoriaDoEstado(QLatin1String(uf)))
            codigos << CodigoAliquotaCupom(taxa);
    }
    codigos.removeDuplicates();
    codigos.sort();
    return codigos;
}

bool Tem_ST_Bahia(const QString& ncm) {
    const QString digitos = SoNumeros(ncm);
    return digitos.startsWith(u"85272") || digitos.startsWith(u"480256") || digitos == u"85437099";
}

Moeda MVA_Sergipe_novo(const QString& ncm, Moeda aliq_icms, Moeda& AlIcmsInterna, const QDateTime& dataNota) {
    const QString digitos = SoNumeros(ncm);
    // Sergipe's own dated rate for the product on the note's date: the margin follows every change.
    Moeda fcp, baseDifal;
    AlIcmsInterna = AliqIcmsInterna(QStringLiteral("SE"), false, digitos, fcp, dataNota, baseDifal);
    const int id = BuscaMvaSE(digitos, VersaoMvaSE);
    if (id == -1) return Moeda(-1);
    const double mva =
        NumeroOuMenosUm(QStringLiteral("select mva_int from ta_mva_se where mva_id=") + QString::number(id));
    // A row without a margin must not be adjusted into a figure that looks like one.
    if (mva == -1) return Moeda(-1);
    if (aliq_icms >= AlIcmsInterna) return Moeda::DeDouble(mva);
    const double ajustada =
        ((1 - aliq_icms.ParaDouble() / 100) / (1 - AlIcmsInterna.ParaDouble() / 100) * (1 + mva / 100) - 1) *
        100;
    return Arredonda(ajustada);
}

int BuscaMvaSE(const QString& ncm, const QString& mva_decreto) {
    for (const int tamanho : {8, 7, 6, 5, 4}) {
        const QString codigo = tamanho == 8 ? ncm : ncm.left(tamanho);
        TNQuery q(QStringLiteral("select mva_id from TA_MVA_SE where mva_decreto=") + TextoSQL(mva_decreto) +
                  QStringLiteral(" and mva_ncm=") + TextoSQL(codigo));
        if (!q.Eof()) return q.Fields(0).AsInteger();
    }
    return -1;
}

QString BuscaCEST(const QString& ncm, int segmentoPadrao) {
    return BuscaCESTs({ncm}, segmentoPadrao).value(ncm);
}

QHash<QString, QString> BuscaCESTs(const QStringList& ncms, int segmentoPadrao) {
    const QString nao = QStringLiteral("**NAO**");
    QHash<QString, QString> cests;
    QStringList prefixos;
    QSet<QString> vistos;
    for (const QString& ncm : ncms) {
        cests.insert(ncm, nao);
        const QString digitos = SoNumeros(ncm);
        if (digitos.size() != 8) continue;
        for (int tamanho = 8; tamanho >= 2; --tamanho)
            if (!vistos.contains(digitos.left(tamanho))) {
                vistos.insert(digitos.left(tamanho));
                prefixos << digitos.left(tamanho);
            }
    }
    // Every prefix of every NCM read at once (a note's items would otherwise cost a reading per prefix);
    // each prefix's codes lowest first. Prefixes of two and three digits are asked by value, longer ones
    // by their four-digit heading: a list of every prefix costs the server far more to test on each row
    // than the few other codes of the same headings, which are left out here as the equality would
    // leave them (it ignores only trailing blanks). So many of each to a reading, an empty place
    // matching nothing: one statement, prepared once, run as often as the list needs.
    constexpr int valoresPorLeitura = 32, cabecasPorLeitura = 16;
    static const QByteArray select = [] {
        QStringList lugares(valoresPorLeitura, QStringLiteral("?"));
        QString sql =
            QStringLiteral("select ncm,codigo from ta_cest where ncm in (") + lugares.join(u',') + u')';
        for (int i = 0; i < cabecasPorLeitura; ++i)
            sql += QStringLiteral(" or ncm starting with ?");
        return (sql + QStringLiteral(" order by codigo")).toUtf8();
    }();
    QHash<QString, QStringList> codigos;
    const auto le = [&](const QStringList& literais, const QStringList& cabecas) {
        QVariantList valores;
        for (int i = 0; i < valoresPorLeitura; ++i)
            valores << (i < literais.size() ? QVariant(literais[i]) : QVariant());
        for (int i = 0; i < cabecasPorLeitura; ++i)
            valores << (i < cabecas.size() ? QVariant(cabecas[i]) : QVariant());
        for (LeituraPreparada q(select.constData(), valores); !q.Eof(); q.Next()) {
            QString ncm = q.Fields(0).AsString();
            qsizetype fim = ncm.size();
            while (fim > 0 && ncm[fim - 1] == u' ')
                --fim;
            ncm.truncate(fim);
            if (vistos.contains(ncm)) codigos[ncm.trimmed()] << q.Fields(1).AsString().trimmed();
        }
    };
    QStringList literais, cabecas;
    QSet<QString> cabecasVistas;
    for (const QString& p : prefixos) {
        if (p.size() <= 3) {
            literais << p;
        } else if (!cabecasVistas.contains(p.left(4))) {
            cabecasVistas.insert(p.left(4));
            cabecas << p.left(4);
        }
        if (literais.size() == valoresPorLeitura || cabecas.size() == cabecasPorLeitura) {
            le(literais, cabecas);
            literais.clear();
            cabecas.clear();
        }
    }
    if (!literais.isEmpty() || !cabecas.isEmpty()) le(literais, cabecas);
    const QString segmento = segmentoPadrao > 0 ? ZerosEsquerda(segmentoPadrao, 2) : QString();
    for (const QString& ncm : ncms) {
        const QString digitos = SoNumeros(ncm);
        if (digitos.size() != 8) continue;
        // The longest prefix with a code starting with `inicio`.
        const auto procura = [&](const QString& inicio) -> std::optional<QString> {
            for (int tamanho = 8; tamanho >= 2; --tamanho)
                for (const QString& codigo : codigos.value(digitos.left(tamanho)))
                    if (codigo.startsWith(inicio)) return codigo;
            return std::nullopt;
        };
        std::optional<QString> cest;
        if (!segmento.isEmpty()) cest = procura(segmento);
        if (!cest) cest = procura(QString());
        cests.insert(ncm, cest.value_or(nao));
    }
    return cests;
}

bool NcmExisteTipi(const QString& ncm) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*)from ta_tipi where ncm=") +
                               TextoSQL(SoNumeros(ncm))) != u"0";
}

FundoProduto FundoPobreza_item(const QString& mat_id) {
    return FundoDoCadastro(
        Bdfb->SelectUmValor(QStringLiteral("select mat_fundo_pobreza from materiais where mat_id=") +
                            TextoSQL(mat_id.trimmed())));
}

Moeda FcpDoItem(const QString& uf, const QString& mat_id, QDate dia) {
    return FcpDoProduto(uf, dia, FundoPobreza_item(mat_id));
}

} // namespace TdmoB
