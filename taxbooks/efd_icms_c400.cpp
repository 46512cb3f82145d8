#include "taxbooks/efd_icms_c400.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "taxbooks/apuracao.h"
#include "taxbooks/efd_campos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/spedcupom.h"
#include "taxrules/aliquota_cupom.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

namespace {

double Valor(const TZorbQuery& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsFloat();
}

// Whether a coupon item of tax code `item` was sold under the totaliser `codigo`. A taxed totaliser (T1800,
// 01T1800) takes the items of its rate, read by the one rule the listings and the apportionment read a
// coupon item's code by ("1800", "18,00", "T18,00%", "01T1800": 18 %); an item numbered for another
// totaliser ("02T1800") is that one's. A service totaliser (S0500) takes the items of the printed rate
// ("S05,00%"); the fixed ones their own codes.
bool ItemDoTotalizador(const QString& codigo, const QString& item) {
    static const QHash<QString, QString> fixas{
        {QStringLiteral("I1"), QStringLiteral("II")},
        {QStringLiteral("F1"), QStringLiteral("FF")},
        {QStringLiteral("N1"), QStringLiteral("NN")},
    };
    const QString situacao = item.trimmed().toUpper();
    if (const auto fixa = fixas.constFind(codigo); fixa != fixas.constEnd()) return situacao == *fixa;
    static const QRegularExpression rotuloComAliquota(QStringLiteral("^(?:\\d\\d)?([TS])(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = rotuloComAliquota.match(codigo);
    if (!m.hasMatch()) return false;
    if (m.captured(1) == u"S") return situacao == u'S' + m.captured(2) + u',' + m.captured(3) + u'%';
    static const QRegularExpression numerado(QStringLiteral("^\\d\\dT\\d{4}$"));
    if (numerado.match(situacao).hasMatch() && codigo.size() == 7) return situacao == codigo;
    Moeda aliquota;
    if (!AliquotaTotalizador(codigo, aliquota) || aliquota <= Moeda()) return false;
    return AliquotaIcmsCodigoCupom(situacao) == aliquota;
}

struct ClasseC490 {
    QString cst, cfop, aliquota;
    bool comBase = false;
    Moeda valor; // the rate as a number
};

bool ClasseDoTotalizador(const QString& codigo, ClasseC490& c) {
    if (codigo == u"F1")
        // Goods whose tax was withheld before the shop: the substituted seller's 5405, as in the
        // apportionment.
        c = {QStringLiteral("060"), QStringLiteral("5405"), QStringLiteral("00"), false, {}};
    else if (codigo == u"I1")
        c = {QStringLiteral("040"), QStringLiteral("5102"), QStringLiteral("00"), false, {}};
    else if (codigo == u"N1")
        c = {QStringLiteral("041"), QStringLiteral("5102"), QStringLiteral("00"), false, {}};
    // A service's ISSQN, S0500 or numbered 01S0500 (LC 116/2003): never an ICMS sale on 5102.
    else if (TotalizadorIssqn(codigo) && codigo.size() >= 5 && codigo.at(codigo.size() - 5) == u'S')
        c = {QStringLiteral("090"), QStringLiteral("5933"), QStringLiteral("00"), false, {}};
    else if ((codigo.size() == 5 && codigo.startsWith(u'T')) || codigo.size() == 7)
        c = {QStringLiteral("000"), QStringLiteral("5102"), {}, true, {}};
    else
        return false;
    // The label's rate with its decimals (T1750 is 17,5), not its first two digits.
    if (c.comBase) {
        if (!AliquotaTotalizador(codigo, c.valor)) c.valor = Moeda();
        c.aliquota = SpedValor(c.valor);
    }
    return true;
}

struct SomaC490 {
    ClasseC490 classe;
    Moeda operacao, base, icms;
};

// UNID is the product's registered unit, the one its 0190 and 0200 describe: the coupon keeps only two
// letters of it ("PC" of "PCT"), in the case the point of sale typed.
void ItensDoTotalizador(QStringList& blocoC, QStringList& itens, const QString& codigo, QDate dia,
                        const QString& equipamento) {
    struct Soma {
        QString unidade;
        double quant = 0, valor = 0, pis = 0, cofins = 0;
    };
    std::map<QString, Soma> porItem;
    TNQuery q(QStringLiteral("select b.mat_id,b.icf_st,max(m.mat_unid)as unidade,"
                             "sum(b.icf_quant)as q,sum(b.icf_quant*b.icf_valor)as v,sum(b.icf_pis)as pis,"
                             "sum(b.icf_cof)as cof from ecf a join item_ecf b on a.cf_id=b.cf_id "
                             "join materiais m on m.mat_id=b.mat_id where a.cf_cancelado is null and "
                             "b.icf_cancelado is null and ") +
              PeriodoSQL(QStringLiteral("a.cf_dh"), dia, dia) + QStringLiteral(" and a.num_equip=") +
              equipamento + QStringLiteral(" group by b.mat_id,b.icf_st"));
    for (; !q.Eof(); q.Next()) {
        if (!ItemDoTotalizador(codigo, CampoSped(q, "ICF_ST"))) continue;
        Soma& s = porItem[CampoSped(q, "MAT_ID")];
        s.unidade = CampoSped(q, "UNIDADE").toUpper().trimmed();
        s.quant += Valor(q, "Q");
        s.valor += Valor(q, "V");
        s.pis += Valor(q, "PIS");
        s.cofins += Valor(q, "COF");
    }
    for (const auto& [item, s] : porItem) {
        AdicionaColecao(itens, item);
        blocoC << LinhaSped(QStringLiteral("C425"),
                            {item, SpedValor4(ArredondaCasas(3, s.quant)), s.unidade, SpedValor(s.valor),
                             SpedValor(s.pis), SpedValor(s.cofins)});
    }
}

void ReducaoZ(QStringList& blocoC, QStringList& itens, const TZorbQuery& z, const QString& equipamento) {
    const QDate dia = z.FieldByName(QStringLiteral("ERZ_DT_DOC")).AsDate();
    blocoC << LinhaSped(QStringLiteral("C405"),
                        {SpedData(dia), CampoSped(z, "ERZ_CRO"), CampoSped(z, "ERZ_CRZ"),
                         CampoSped(z, "ERZ_NUM_COO_FIN"), SpedValor(Valor(z, "ERZ_GT_FIN")),
                         SpedValor(Valor(z, "ERZ_VL_BRT"))});
    const double pis = Valor(z, "ERZ_VL_PIS"), cofins = Valor(z, "ERZ_VL_COFINS");
    if (pis != 0 || cofins != 0)
        blocoC << LinhaSped(QStringLiteral("C410"), {SpedValor(pis), SpedValor(cofins)});

    std::vector<SomaC490> somas;
    int contador = 1;
    TNQuery t(QStringLiteral("select ztp_totalizador,ztp_valor from ecf_red_z_tp where erz_id=") +
              NumeroSQL(z.FieldByName(QStringLiteral("ERZ_ID")).AsInteger()));
    for (; !t.Eof(); t.Next()) {
        const QString codigo = t.Fields(0).AsString().trimmed();
        const Moeda valor = t.Fields(1).AsMoeda();
        QString nrTot;
        if (codigo.size() == 7) {
            nrTot = codigo.left(2);
        } else if (codigo.size() == 5 && (codigo.startsWith(u'T') || codigo.startsWith(u'S'))) {
            nrTot = ZerosEsquerda(contador++, 2);
        }
        blocoC << LinhaSped(QStringLiteral("C420"), {codigo, SpedValor(valor), nrTot, QString()});
        ItensDoTotalizador(blocoC, itens, codigo, dia, equipamento);

        ClasseC490 classe;
        if (!ClasseDoTotalizador(codigo, classe)) continue;
        const Moeda base = classe.comBase ? valor : Moeda();
        const Moeda icms = base * classe.valor / Moeda(100);
        auto soma = std::find_if(somas.begin(), somas.end(), [&classe](const SomaC490& s) {
            return s.classe.cst == classe.cst && s.classe.cfop == classe.cfop &&
                   s.classe.aliquota == classe.aliquota;
        });
        if (soma == somas.end()) {
            somas.push_back({classe, valor, base, icms});
        } else {
            soma->operacao += valor;
            soma->base += base;
            soma->icms += icms;
        }
    }
    for (const SomaC490& s : somas)
        blocoC << LinhaSped(QStringLiteral("C490"),
                            {s.classe.cst, s.classe.cfop, s.classe.aliquota, SpedValor(s.operacao),
                             SpedValor(s.base), SpedValor(s.icms), QString()});
}

} // namespace

QString RecusaModeloEcf(const QString& modelo, const QString& equipamento) {
    if (!modelo.trimmed().isEmpty()) return {};
    return QStringLiteral("Modelo de ECF não definido. O arquivo não foi gerado: o equipamento ECF nº ") +
           equipamento.trimmed() +
           QStringLiteral(" tem reduções Z no período e o registro C400 exige o seu modelo. Informe-o no "
                          "cadastro do equipamento e gere o arquivo de novo.");
}

void GeraC400Fiscal(QDate ini, QDate fim, QStringList& blocoC, QStringList& itens, QString& recusa) {
    const QString periodoCupons = PeriodoSQL(QStringLiteral("cf_dh"), ini, fim);
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from ecf where ") + periodoCupons) == u"0")
        return;
    TNQuery equipamentos(QStringLiteral("select * from ecf_equip order by num_equip"));
    for (; !equipamentos.Eof(); equipamentos.Next()) {
        const QString modelo = CampoSped(equipamentos, "MODELO").trimmed();
        const QString numero = NumeroSQL(equipamentos.FieldByName(QStringLiteral("NUM_EQUIP")).AsInteger());
        TNQuery z(QStringLiteral("select * from ecf_red_z where num_equip=") + numero +
                  QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("erz_dt_doc"), ini, fim) +
                  QStringLiteral(" order by erz_dt_doc"));
        if (z.Eof()) continue;
        if (recusa.isEmpty()) recusa = RecusaModeloEcf(modelo, numero);
        blocoC << LinhaSped(QStringLiteral("C400"),
                            {QStringLiteral("2D"), modelo, CampoSped(equipamentos, "NUM_NS").trimmed(),
                             CampoSped(equipamentos, "NUM_EQUIP").trimmed()});
        for (; !z.Eof(); z.Next())
            ReducaoZ(blocoC, itens, z, numero);
    }
}

void GeraC400Fiscal(ExecucaoSpedFiscal& e) {
    GeraC400Fiscal(e.ini, e.fim, e.blocoC, e.colecoes.itens, e.recusa);
}

void RegistrosECFSpedCupom(ExecucaoSpedCupom& e) {
    GeraC400Fiscal(e.ini, e.fim, e.blocoC, e.colecoes.itens, e.recusa);
}
