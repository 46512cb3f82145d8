#include "registries/produto_estados.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "registries/frmestoque.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/tributacao_estados.h"

#include <QDate>

#include <memory>
#include <vector>

namespace {

const QString SemNcm = QStringLiteral("0000.00.00");
const QString MarcaNaoCorrigido = QStringLiteral(" (alterado em outra estação, não corrigido)");

QString Esq(const QString& t, int n) {
    return PreencheDireita(t, n, u' ');
}

QString Dir(const QString& t, int n) {
    return AlinhaDireita(t, n);
}

QString Quatro(double v) {
    return FormataValor4Virgula(v);
}

QString Duas(double v) {
    return FormataValorVirgula(v);
}

QString Moe(double v) {
    return FormataMoedaCurta(Moeda::DeDouble(v));
}

// Percent figures compared at the four decimals the screens keep.
bool Difere(double a, double b) {
    return Moeda::DeDouble(a) != Moeda::DeDouble(b);
}

// `comando` in a transaction of its own: true when it changed a row. A row no longer as the statement
// expects changes nothing; a failure was told.
bool GravaSeComoLido(const QString& comando) {
    int linhas = 0;
    return EmTransacao([&](TransacaoBanco& t) { linhas = t.Executa(comando); }) && linhas > 0;
}

// One product of a report with its legal values and what differs.
struct Produto {
    int pk = 0;
    QString id, descricao, ncm, stcf, cstInt, cstFora, cstEx;
    double bcInt = 0, bcFora = 0, bcEx = 0, rbc = 0, ipi = 0;
    QString lCst, lCstFora, lStcf;
    double lBc = 0, lBcFora = 0, lRbc = 0, ipiEsperado = 0;
    QString tags;
    // The row as the report read it, for its correction to claim.
    RegistroLido lido;
};

struct Totais {
    int diferencas = 0, total = 0, semTipi = 0, semCest = 0;
};

QString Cest(const QString& ncm, Totais& t) {
    const QString cest = TdmoB::BuscaCEST(ncm, 21);
    if (cest.startsWith(u'*')) ++t.semCest;
    return cest;
}

// The product's legal values, all at once and only on the row as the report read it: false when another
// workstation changed it meanwhile (or the write failed, told), nothing written.
bool Corrige(const Produto& p, bool bahia) {
    QStringList valores;
    if (p.ncm != SemNcm) {
        if (p.cstInt != p.lCst) valores << CampoIgualTexto(QStringLiteral("mat_cst_int"), p.lCst);
        if (p.cstFora != p.lCstFora) valores << CampoIgualTexto(QStringLiteral("mat_cst_fora"), p.lCstFora);
        if (Difere(p.bcInt * 100, p.lBc))
            valores << CampoIgualNumero(QStringLiteral("mat_bc_int"), p.lBc * 0.01);
        if (bahia && Difere(p.rbc, p.lRbc))
            valores << CampoIgualNumero(QStringLiteral("mat_rbc_icms"), p.lRbc);
        if (Difere(p.bcFora * 100, p.lBcFora))
            valores << CampoIgualNumero(QStringLiteral("mat_bc_fora"), p.lBcFora * 0.01);
        if (p.stcf != p.lStcf) valores << CampoIgualTexto(QStringLiteral("mat_st_cf"), p.lStcf);
    }
    if (p.cstEx != QLatin1String("41")) valores << QStringLiteral("mat_cst_ex=\"41\"");
    if (p.bcEx != 0) valores << QStringLiteral("mat_bc_ex=0");
    if (bahia && p.ipiEsperado >= 0 && Arredonda(p.ipi) != Arredonda(p.ipiEsperado))
        valores << QStringLiteral("mat_ipi=") + NumeroSQL(p.ipiEsperado);
    if (valores.isEmpty()) return true;
    return GravaSeComoLido(QStringLiteral("update materiais set ") + valores.join(u',') +
                           QStringLiteral(" where ") + p.lido.Condicao());
}

// The corrections of the products the report listed (`linhas`, one per product, in order): one changed
// on another workstation since the report read it is marked there and left as it is.
void CorrigeListados(const std::vector<Produto>& corrigir, QStringList& linhas, bool bahia) {
    for (std::size_t i = 0; i < corrigir.size(); ++i)
        if (!Corrige(corrigir[i], bahia)) linhas[static_cast<qsizetype>(i)] += MarcaNaoCorrigido;
}

Produto LeProduto(TNQuery& q) {
    Produto p;
    const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
    const auto d = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsFloat(); };
    p.pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
    p.id = t("MAT_ID");
    p.descricao = t("MAT_DESCRICAO");
    p.ncm = t("MAT_NCM");
    p.stcf = t("MAT_ST_CF");
    p.cstInt = t("MAT_CST_INT").trimmed();
    p.cstFora = t("MAT_CST_FORA").trimmed();
    p.cstEx = t("MAT_CST_EX").trimmed();
    p.bcInt = d("MAT_BC_INT");
    p.bcFora = d("MAT_BC_FORA");
    p.bcEx = d("MAT_BC_EX");
    return p;
}

void Tag(Produto& p, bool difere, const QString& tag) {
    if (difere) p.tags += tag;
}

QStringList Relatorio(const QStringList& cabecalho, const QStringList& comTags, const QStringList& semTags,
                      const QStringList& totais) {
    QStringList r = cabecalho;
    r << comTags << QString() << semTags << QString() << totais;
    return r;
}

} // namespace

bool AutorizaCorrecoesSilencioso() {
    const QString codigo = GeraCodigoSenhaDinamica();
    const QString resposta =
        PedeSenha(QStringLiteral("Digite a Senha\r(Código ") + codigo + QStringLiteral("):"), u'*');
    return !resposta.isEmpty() && resposta == CalculaSenhaDinamica(codigo);
}

QStringList VerificaTributacaoSergipe(bool corrige) {
    const QStringList cabecalho = {
        QStringLiteral(
            "                                                               |-------------BANCO DE "
            "DADOS-------------|         |---------------LEGISLAÇÃO---------------|"),
        QStringLiteral(
            "                                                               CST  CST  CST   BASE CAL   "
            "BASE  BC  CF            CST  CST  CST   BASE CAL   BASE  BC  CF"),
        QStringLiteral(
            "Codigo               Descricao                      NCM        INTE FORA EXTE   INTERNA   "
            "FORA  EX  CUPOM         INTE FORA EXTE   INTERNA   FORA  EX  CUPOM ALQ. INTERNA CEST"),
    };
    QStringList comTags, semTags;
    std::vector<Produto> corrigir;
    Totais t;
    // The products and the rows their corrections claim, read at one moment.
    auto juntas = std::make_unique<LeiturasJuntas>();
    TNQuery q(QStringLiteral(
        "select mat_pk,mat_id,mat_descricao,mat_ncm,mat_st_cf,mat_cst_int,mat_cst_fora,mat_cst_ex,"
        "mat_bc_int,mat_bc_fora,mat_eh_software,mat_bc_ex from materiais order by mat_ncm,mat_id"));
    for (; !q.Eof(); q.Next()) {
        Produto p = LeProduto(q);
        const bool software = q.FieldByName(QStringLiteral("MAT_EH_SOFTWARE")).AsString() == u'S';
        double ipiTipi = 0;
        TdmoB::TributaSE(p.ncm, p.lCst, p.lBc, p.lStcf, p.lCstFora, p.lBcFora, software, ipiTipi);
        const QString aliquota =
            NcmCargaReduzidaSE(p.ncm, DataHoraServidor.date()) ? QStringLiteral("12") : QStringLiteral("19");
        Tag(p, p.cstInt != p.lCst, TagCstInt);
        Tag(p, p.cstFora != p.lCstFora, TagCstFora);
        Tag(p, p.cstEx != QLatin1String("41"), TagCstEx);
        Tag(p, Difere(p.bcInt * 100, p.lBc), TagBaseInt);
        Tag(p, Difere(p.bcFora * 100, p.lBcFora), TagBaseFora);
        Tag(p, p.bcEx != 0, TagBaseEx);
        Tag(p, p.stcf != p.lStcf, TagStCf);
        if (!TdmoB::NcmExisteTipi(p.ncm)) {
            p.tags += TagNcmInexistente;
            ++t.semTipi;
        }
        const QString cest = Cest(p.ncm, t);
        ++t.total;
        QString linha =
            Esq(p.id, 20) + u' ' + Esq(p.descricao, 30) + u' ' + p.ncm + QStringLiteral("  ") + p.cstInt +
            QStringLiteral("   ") + p.cstFora + QStringLiteral("   ") + p.cstEx + QStringLiteral("   ") +
            Dir(Quatro(p.bcInt * 100), 8) + u' ' + Dir(Duas(p.bcFora * 100), 6) + u' ' +
            Dir(Moe(p.bcEx * 100), 3) + QStringLiteral("  ") + PreencheDireita(p.stcf + u' ', 8, u'-') +
            QStringLiteral("---->  ") + p.lCst + QStringLiteral("   ") + p.lCstFora +
            QStringLiteral("   41   ") + Dir(Quatro(p.lBc), 8) + u' ' + Dir(Duas(p.lBcFora), 6) +
            QStringLiteral("   0  ") + Esq(p.lStcf, 7) + QString(9, u' ') + aliquota + u' ' + cest;
        if (p.tags.isEmpty()) {
            semTags << linha;
            continue;
        }
        ++t.diferencas;
        comTags << linha + QStringLiteral(" Diferenças: ") + p.tags;
        if (corrige)
            p.lido =
                RegistroLido(QStringLiteral("materiais"), QStringLiteral("mat_pk"), QString::number(p.pk));
        corrigir.push_back(p);
    }
    juntas.reset();
    if (corrige) CorrigeListados(corrigir, comTags, false);
    return Relatorio(
        cabecalho, comTags, semTags,
        {QStringLiteral("Quantidade de ítens com diferença: ") + QString::number(t.diferencas),
         QStringLiteral("Quantidade total de ítens:         ") + QString::number(t.total),
         QStringLiteral("Ítens com NCM não encontrado na TIPI:  ") + QString::number(t.semTipi),
         QStringLiteral("Ítens sem CEST definido:               ") + QString::number(t.semCest)});
}

QStringList VerificaTributacaoBahia(bool corrige) {
    const QStringList cabecalho = {
        QStringLiteral(
            "                                                               |-------------------BANCO DE "
            "DADOS-------------------------------|         "
            "|--------------------LEGISLAÇÃO-------------------------------|"),
        QStringLiteral(
            "                                                               CST  CST  CST   BASE CAL   "
            "BASE  BC   REDUCAO CF              ICMS         CST  CST  CST   BASE CAL   BASE  BC   "
            "REDUCAO CF"),
        QStringLiteral(
            "Codigo               Descricao                      NCM        INTE FORA EXTE   INTERNA   "
            "FORA  EX  BASE CAL CUPOM  % IPI EFETIVO         INTE FORA EXTE   INTERNA   FORA  EX  BASE "
            "CAL CUPOM % IPI CEST"),
    };
    QStringList comTags, semTags, inexistentes;
    std::vector<Produto> corrigir;
    Totais t;
    const bool antesPPB = DataHoraServidor.date() < QDate(2020, 4, 1);
    // The products and the rows their corrections claim, read at one moment.
    auto juntas = std::make_unique<LeiturasJuntas>();
    TNQuery q(QStringLiteral(
        "select mat_pk,mat_id,mat_descricao,mat_ncm,mat_st_cf,mat_cst_int,mat_cst_fora,mat_cst_ex,"
        "mat_bc_int,mat_bc_fora,mat_bc_ex,mat_rbc_icms,mat_eh_software,mat_ipi,mat_origem,mat_pm,"
        "mat_ppb from materiais order by mat_ncm,mat_id"));
    for (; !q.Eof(); q.Next()) {
        Produto p = LeProduto(q);
        const auto texto = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
        p.rbc = q.FieldByName(QStringLiteral("MAT_RBC_ICMS")).AsFloat();
        p.ipi = q.FieldByName(QStringLiteral("MAT_IPI")).AsFloat();
        const bool software = texto("MAT_EH_SOFTWARE") == u'S';
        TdmoB::TributaBA(p.ncm, p.descricao, p.lCst, p.lBc, p.lStcf, p.lCstFora, p.lBcFora, p.lRbc, software,
                         p.ipiEsperado);
        const QString origem = texto("MAT_ORIGEM").trimmed();
        const bool naTipi = TdmoB::NcmExisteTipi(p.ncm);
        if (naTipi && origem != QLatin1String("1") && origem != QLatin1String("6")) {
            if (texto("MAT_PM") == u'N')
                p.ipiEsperado = 0;
            else if (texto("MAT_PM") == u'S' && texto("MAT_PPB") == u'S' && antesPPB)
                p.ipiEsperado = 0;
        }
        Tag(p, p.cstInt != p.lCst, TagCstInt);
        Tag(p, p.cstFora != p.lCstFora, TagCstFora);
        Tag(p, p.cstEx != QLatin1String("41"), TagCstEx);
        Tag(p, Quatro(p.bcInt * 100) != Quatro(p.lBc), TagBaseInt);
        Tag(p, Moe(p.rbc) != Moe(p.lRbc), TagRedBC);
        Tag(p, Difere(p.bcFora * 100, p.lBcFora), TagBaseFora);
        Tag(p, p.bcEx != 0, TagBaseEx);
        Tag(p, p.stcf != p.lStcf, TagStCf);
        if (!naTipi) {
            p.tags += TagNcmInexistente;
            ++t.semTipi;
            if (!inexistentes.contains(p.ncm)) inexistentes << p.ncm;
        }
        Tag(p, Arredonda(p.ipi) != Arredonda(p.ipiEsperado), TagAlIpi);
        const QString cest = Cest(p.ncm, t);
        ++t.total;
        // No source for the effective ICMS: the column prints 0.
        const QString linha =
            Esq(p.id, 20) + u' ' + Esq(p.descricao, 30) + u' ' + p.ncm + QStringLiteral("  ") + p.cstInt +
            QStringLiteral("   ") + p.cstFora + QStringLiteral("   ") + p.cstEx + QStringLiteral("   ") +
            Dir(Quatro(p.bcInt * 100), 8) + u' ' + Dir(Duas(p.bcFora * 100), 6) + u' ' +
            Dir(Moe(p.bcEx * 100), 3) + QStringLiteral("  ") + Dir(Quatro(p.rbc), 8) + QStringLiteral("  ") +
            Esq(p.stcf, 4) + u' ' + u' ' + Dir(Moe(p.ipi), 5) + u' ' + Dir(Moe(0), 8) +
            QStringLiteral("   ---->  ") + p.lCst + QStringLiteral("   ") + p.lCstFora +
            QStringLiteral("   41   ") + Dir(Quatro(p.lBc), 8) + u' ' + Dir(Duas(p.lBcFora), 6) +
            QStringLiteral("   0  ") + Dir(Quatro(p.lRbc), 8) + u' ' + Esq(p.lStcf, 5) + u' ' +
            Dir(Moe(p.ipiEsperado), 5) + u' ' + cest;
        if (p.tags.isEmpty()) {
            semTags << linha;
            continue;
        }
        ++t.diferencas;
        comTags << linha + QStringLiteral(" Diferenças: ") + p.tags;
        if (corrige)
            p.lido =
                RegistroLido(QStringLiteral("materiais"), QStringLiteral("mat_pk"), QString::number(p.pk));
        corrigir.push_back(p);
    }
    juntas.reset();
    if (corrige) CorrigeListados(corrigir, comTags, true);
    QStringList totais = {
        QStringLiteral("Quantidade de ítens com diferença:     ") + QString::number(t.diferencas),
        QStringLiteral("Quantidade total de ítens:             ") + QString::number(t.total),
        QStringLiteral("Ítens com NCM não encontrado na TIPI:  ") + QString::number(t.semTipi),
        QStringLiteral("Ítens sem CEST definido:               ") + QString::number(t.semCest),
        QString(),
        QStringLiteral("NCMs Inexistentes"),
        QString()};
    return Relatorio(cabecalho, comTags, semTags, totais + inexistentes);
}

QStringList VerificaMovimentacaoSergipe() {
    QStringList r;
    int marcados = 0, total = 0;
    TNQuery q(QStringLiteral(
        "select i.itn_id,n.not_id,n.not_num,n.not_dh,n.not_uf,i.itn_cfop,i.mat_id,i.mat_descricao,m.mat_ncm,"
        "m.mat_eh_software,i.cst_id,n.not_lan_emi,i.itn_icms,i.itn_bc_icms,i.itn_vicms,"
        "i.itn_quant*i.itn_prven as valor from notas n join itemns i on i.not_id=n.not_id "
        "join materiais m on m.mat_id=i.mat_id where n.not_dh>=\"10/01/2013\" and n.not_situacao=\"N\" "
        "and n.not_dh_c is null order by n.not_dh"));
    for (; !q.Eof(); q.Next()) {
        ++total;
        const auto texto = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
        const int cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
        QString cst, stcf, cstFora;
        double bc = 0, bcFora = 0, ipiTipi = 0;
        const int aliquota = TdmoB::TributaSE(texto("MAT_NCM"), cst, bc, stcf, cstFora, bcFora,
                                              texto("MAT_EH_SOFTWARE") == u'S', ipiTipi);
        if (cfop != 2101 && cfop != 2102 && cfop != 2151 && cfop != 2152 && cfop != 2403 && cfop != 2409)
            continue;
        const QString cstItem = texto("CST_ID");
        const QString origem = cstItem.left(1);
        const QString codigo = cstItem.mid(1, 2);
        const int itn = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
        const int nota = q.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        QString marca;
        QString update;
        if (cst == QLatin1String("60") && codigo != QLatin1String("60")) {
            const int novo = cfop == 2152 ? 2409 : cfop == 2102 ? 2403 : cfop;
            update = CampoIgualTexto(QStringLiteral("cst_id"), origem + QStringLiteral("60")) +
                     QStringLiteral(",itn_cfop=") + QString::number(novo) +
                     QStringLiteral(",itn_icms=0,itn_bc_icms=0,itn_vicms=0");
            marca = QStringLiteral(" sim ");
        } else if (cst == QLatin1String("00") && cstFora == QLatin1String("00") &&
                   codigo == QLatin1String("60")) {
            const int novo = cfop == 2409 ? 2152 : cfop == 2403 ? 2102 : cfop;
            const bool importado = origem == u'1' || origem == u'2' || origem == u'3' || origem == u'8';
            const Moeda taxa = importado ? Moeda(4) : Moeda(aliquota);
            const Moeda valor = q.FieldByName(QStringLiteral("VALOR")).AsMoeda();
            update = CampoIgualTexto(QStringLiteral("cst_id"), origem + QStringLiteral("00")) +
                     QStringLiteral(",itn_cfop=") + QString::number(novo) + u',' +
                     CampoIgualNumero(QStringLiteral("itn_icms"), taxa.ParaDouble()) + u',' +
                     CampoIgualNumero(QStringLiteral("itn_bc_icms"), valor.ParaDouble()) + u',' +
                     CampoIgualNumero(QStringLiteral("itn_vicms"), (valor * taxa / Moeda(100)).ParaDouble());
            marca = QStringLiteral(" sim1 ");
        } else if (cst != QLatin1String("60") && codigo != cstFora) {
            marca = QStringLiteral(" sim ");
        }
        if (marca.isEmpty()) continue;
        ++marcados;
        r << Dir(texto("NOT_NUM"), 9) + u' ' + Esq(texto("NOT_DH"), 10) + u' ' + texto("NOT_UF") + u' ' +
                 QString::number(cfop) + u' ' + Esq(texto("MAT_ID"), 20) + u' ' +
                 Esq(texto("MAT_DESCRICAO"), 30) + u' ' + texto("MAT_NCM") + QStringLiteral("  ") + cstItem +
                 QStringLiteral("  ") + cst + QStringLiteral("  ") + cstFora + QStringLiteral("  ") +
                 texto("NOT_LAN_EMI") + QStringLiteral("  ") + texto("ITN_ICMS") + QStringLiteral("  ") +
                 texto("ITN_BC_ICMS") + QStringLiteral("  ") + texto("ITN_VICMS") + QStringLiteral("  ") +
                 marca;
        if (update.isEmpty()) continue;
        const QString n = QString::number(nota);
        // The item as it was read, on a note still in force, and its note's totals: together or not at all.
        bool mudou = false;
        EmTransacao([&](TransacaoBanco& t) {
            if (t.Executa(QStringLiteral("update itemns set ") + update + QStringLiteral(" where itn_id=") +
                          QString::number(itn) + QStringLiteral(" and itn_cfop=") + QString::number(cfop) +
                          QStringLiteral(" and ") + CampoIgualTexto(QStringLiteral("cst_id"), cstItem) +
                          QStringLiteral(" and exists(select 1 from notas where not_id=") + n +
                          QStringLiteral(" and not_situacao=\"N\" and not_dh_c is null)")) == 0) {
                mudou = true;
                t.Condena();
                throw AbortaSilencioso{};
            }
            t.Executa(
                QStringLiteral(
                    "update notas set not_bc_icms=(select coalesce(sum(itn_bc_icms),0) from itemns "
                    "where not_id=") +
                n +
                QStringLiteral("),not_v_icms=(select coalesce(sum(itn_vicms),0) from itemns where not_id=") +
                n + QStringLiteral(") where not_id=") + n);
        });
        if (mudou) r.last() += QStringLiteral(" (alterado em outra estação, não regravado)");
    }
    r << QStringLiteral("Quantidade de ítens com diferença: ") + QString::number(marcados)
      << QStringLiteral("Quantidade total de ítens:         ") + QString::number(total);

    TNQuery notas(
        QStringLiteral("select not_id,fis_cfop,not_cfop_txt from notas where not_dh>\"10/1/2013\""));
    for (; !notas.Eof(); notas.Next()) {
        const int id = notas.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
        const QString chave = QString::number(id);
        const QString antigoTexto = notas.FieldByName(QStringLiteral("NOT_CFOP_TXT")).AsString();
        const QString novoTexto = TdmoB::acha_texto_cfop_NF(id);
        // Each rewritten only as it was read; another workstation's change meanwhile stays, unannounced.
        if (novoTexto != antigoTexto &&
            GravaSeComoLido(QStringLiteral("update notas set ") +
                            CampoIgualTexto(QStringLiteral("not_cfop_txt"), novoTexto) +
                            QStringLiteral(" where not_id=") + chave +
                            QStringLiteral(" and coalesce(not_cfop_txt,\"\")=") + TextoSQL(antigoTexto)))
            MostraMensagem(chave + u' ' + novoTexto + u' ' + antigoTexto);
        const TCampo cfopLido = notas.FieldByName(QStringLiteral("FIS_CFOP"));
        const QString antigoCfop = cfopLido.AsString();
        const QString novoCfop = QString::number(TdmoB::Primeiro_CFOP_NF(id));
        if (novoCfop != antigoCfop &&
            GravaSeComoLido(QStringLiteral("update notas set fis_cfop=") + novoCfop +
                            QStringLiteral(" where not_id=") + chave +
                            (cfopLido.IsNull()
                                 ? QStringLiteral(" and fis_cfop is null")
                                 : QStringLiteral(" and fis_cfop=") + QString::number(cfopLido.AsInteger()))))
            MostraMensagem(chave + u' ' + novoCfop + u' ' + antigoCfop);
    }
    return r;
}
