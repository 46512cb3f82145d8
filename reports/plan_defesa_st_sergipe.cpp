#include "reports/plan_defesa_st_sergipe.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "notes/notas_itens_totais.h"
#include "stock/custos.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/tributacao_estados.h"

#include <array>
#include <map>

namespace {

enum Coluna {
    cAliqInter,
    cIcmsInter,
    cIpi,
    cDespesa,
    cMva,
    cAliqInterna,
    cBaseSt,
    cValorSt,
    cCodigo,
    cDescricao,
    cNumEntrada,
    cDataEntrada,
    cCodFornecedor,
    cFornecedor,
    cCnpjFornecedor,
    cUfEntrada,
    cCfopEntrada,
    cItemEntrada,
    cCstEntrada,
    cChaveEntrada,
    cNumDi,
    cPercentII,
    cTotalColunas
};

const std::array<const char*, cTotalColunas> Titulos{"Aliq. Interes. Defesa",
                                                     "Val. ICMS. Interes. Defesa",
                                                     "Val. IPI Defesa",
                                                     "Despesa Defesa",
                                                     "MVA Defesa",
                                                     "Aliq. Interna Destino Defesa",
                                                     "Base ST Defesa",
                                                     "Valor ICMS ST Defesa",
                                                     "Codigo Item Defesa",
                                                     "Descrição Item Defesa",
                                                     "Num. NF Entrada Defesa",
                                                     "Data NF Entrada Defesa",
                                                     "Cod. Fornecedor Defesa",
                                                     "Fornecedor Defesa",
                                                     "CNPJ Fornecedor Defesa",
                                                     "UF Entrada Defesa",
                                                     "CFOP Entrada Defesa",
                                                     "Núm. Item Entrada Defesa",
                                                     "CST Entrada Defesa",
                                                     "Chave Entrada Defesa",
                                                     "Num. DI Defesa",
                                                     "Percent. II Defesa"};

QString Valor(Moeda v) {
    return FormataMoedaCurta(v);
}

bool LeDataLinha(const QString& linha, QDate& data) {
    const QString t = linha.trimmed();
    data = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) data = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return data.isValid();
}

// Foreign goods (a three-digit CST of origin 1, 2, 3 or 8) cross state borders at the imported goods' rate
// of the sale's day, the rest at the ordinary interstate rate of that day.
Moeda AliquotaInterestadual(const QString& linha, QDate dia) {
    const QString cst = linha.trimmed();
    bool numero = false;
    const int valor = cst.toInt(&numero);
    const std::optional<Moeda> importado =
        numero && valor >= 100 ? AliqIcmsInterestadualImportado(cst[0], dia) : std::nullopt;
    return importado.value_or(AliqIcmsInterestadualGeral(dia));
}

// The import duty of the declaration's addition for the NCM; empty when none is found.
QString PercentualII(const QString& di, const QString& ncm) {
    const QString digitos = RemovePontos(ncm.trimmed());
    bool numero = false;
    const qlonglong codigo = digitos.toLongLong(&numero);
    if (di.trimmed().isEmpty() || !numero) return {};
    TNQuery q(QStringLiteral("select first 1 b.ad_ii from di a left join di_adicao b on a.di_id=b.di_id left "
                             "join di_item c on b.ad_id=c.ad_id where ") +
              CampoIgualTexto(QStringLiteral("a.di_numero"), di.trimmed()) + QStringLiteral(" and ") +
              CampoIgualNumero(QStringLiteral("b.ad_ncm"), double(codigo)));
    if (q.Eof()) return {};
    return Valor(q.FieldByName(QStringLiteral("AD_II")).AsMoeda());
}

// The note the key was stored with; 0 when none. Characters 36 to 43 are the random code, not the note.
int NotaDaChave(const QString& chave) {
    TNQuery q(QStringLiteral("select first 1 not_id from notas where ") +
              CampoIgualTexto(QStringLiteral("not_chave_nfe"), chave));
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

} // namespace

bool CalculaDefesaStSergipe(const ListasDefesaSt& l, QList<QStringList>& colunas, QString& erro) {
    colunas.clear();
    for (const char* titulo : Titulos)
        colunas << QStringList{QString::fromUtf8(titulo)};
    for (qsizetype k = 1; k < l.datas.size(); ++k) {
        QDate data;
        if (!LeDataLinha(l.datas[k], data)) {
            erro = QStringLiteral("'%1' não é uma data válida").arg(l.datas[k].trimmed());
            return false;
        }
        Moeda bc;
        if (!Moeda::DeTexto(RemovePontos(l.bases[k].trimmed()), bc)) {
            erro = QStringLiteral("'%1' não é um valor válido").arg(l.bases[k].trimmed());
            return false;
        }
        const QString chave = l.chaves[k].trimmed();
        if (!ChaveAcessoBemFormada(chave)) {
            erro = QStringLiteral("'%1' não é uma chave de acesso válida").arg(chave);
            return false;
        }
        const int not_id = NotaDaChave(chave);
        const QDateTime dataVenda(data, QTime(0, 0));
        const QString ncm = l.ncms[k].trimmed();
        const Moeda q = AliquotaInterestadual(l.csts[k], data);
        const Moeda icmsInter = Arredonda(bc * q / Moeda(100));
        Moeda interna;
        const Moeda mva = TdmoB::MVA_Sergipe_novo(ncm, q, interna, dataVenda);

        // An item not found shows -1000 as IPI and expense, so that it stands out in the defence.
        Moeda ipi(-1000), despesa(-1000);
        QString codigo, descricao;
        QStringList entrada(cPercentII - cNumEntrada + 1);
        bool numeroItem = false;
        const int idx = l.itens[k].trimmed().toInt(&numeroItem);
        bool achou = false;
        // The item's share of its note's freight, insurance and discount; the goods are the base given.
        OperacaoItem operacao;
        if (numeroItem) {
            TNQuery it(
                QStringLiteral("select itn_id,mat_id,mat_descricao,itn_vipi,itn_despesa from itemns where ") +
                CampoIgualNumero(QStringLiteral("not_id"), not_id) + QStringLiteral(" and ") +
                CampoIgualNumero(QStringLiteral("itn_idx"), idx));
            if (!it.Eof()) {
                achou = true;
                codigo = it.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
                descricao = it.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed();
                const TCampo vipi = it.FieldByName(QStringLiteral("ITN_VIPI"));
                const TCampo vdesp = it.FieldByName(QStringLiteral("ITN_DESPESA"));
                ipi = vipi.IsNull() ? Moeda(-1) : vipi.AsMoeda();
                despesa = vdesp.IsNull() ? Moeda(-1) : vdesp.AsMoeda();
                const std::map<int, OperacaoItem> itens = OperacoesItens(not_id);
                const auto item = itens.find(it.FieldByName(QStringLiteral("ITN_ID")).AsInteger());
                if (item != itens.end()) operacao = item->second;
            }
        }
        if (achou) {
            TdmoB::DadosUltimaCompra c;
            if (TdmoB::busca_ultima_compra(codigo, dataVenda, c) > 0) {
                entrada = {QString::number(c.not_numE),
                           FormataData(c.not_dhE.date()),
                           QString::number(c.p_idE),
                           c.p_nomeE,
                           FormataCPFCNPJ(c.p_cnpjE),
                           c.p_ufE,
                           QString::number(c.itn_cfopE),
                           QString::number(c.itn_idxE),
                           QStringLiteral("'") + c.itn_cstE,
                           c.not_chaveE,
                           c.diE,
                           PercentualII(c.diE, ncm)};
            } else {
                const QString zero = QStringLiteral("0");
                entrada = QStringList{
                    zero, QStringLiteral("01/01/0001"), zero,      QString(), QString(), QString(), zero,
                    zero, QStringLiteral("'"),          QString(), QString(), QString()};
            }
        }
        // Base and tax are money: in cents. The base is the note's own, on the item's whole operation.
        operacao.valor = bc;
        operacao.despesa = despesa;
        const Moeda baseSt = BaseStMargem(operacao.Valor(), ipi, mva, Moeda());
        // The tax the note retains: less the whole interstate ICMS whatever the two rates, never below zero.
        const Moeda st = Arredonda(IcmsStRetido(baseSt, interna, icmsInter));

        colunas[cAliqInter] << QString::number(q.Bruto() / Moeda::Escala);
        colunas[cIcmsInter] << Valor(icmsInter);
        colunas[cIpi] << Valor(ipi);
        colunas[cDespesa] << Valor(despesa);
        // -1 is "no margin row": said in words, nothing calculated from it.
        const bool semMva = mva < Moeda();
        colunas[cMva] << (semMva ? QStringLiteral("NCM sem MVA") : Valor(mva));
        colunas[cAliqInterna] << Valor(interna);
        colunas[cBaseSt] << (semMva ? QString() : Valor(baseSt));
        colunas[cValorSt] << (semMva ? QString() : Valor(st));
        colunas[cCodigo] << codigo;
        colunas[cDescricao] << descricao;
        for (int c = cNumEntrada; c <= cPercentII; ++c)
            colunas[c] << entrada[c - cNumEntrada];
    }
    return true;
}

void PlanDefesaStSergipe() {
    ListasDefesaSt l;
    for (const auto& [titulo, lista] :
         {std::pair{"Informe a Lista de Datas:", &l.datas},
          std::pair{"Informe a Lista de Chaves de Acesso:", &l.chaves},
          std::pair{"Informe a Lista de Números de Item:", &l.itens},
          std::pair{"Informe a Lista de NCMs:", &l.ncms}, std::pair{"Informe a Lista de CSTs:", &l.csts},
          std::pair{"Informe a Lista de BCs:", &l.bases}})
        if (!PedeStringList(QString::fromUtf8(titulo), *lista)) return;
    const qsizetype n = l.datas.size();
    if (n == 0 || l.chaves.size() != n || l.itens.size() != n || l.ncms.size() != n || l.csts.size() != n ||
        l.bases.size() != n) {
        MostraMensagem(QStringLiteral("Contagem diferente."));
        return;
    }
    QList<QStringList> colunas;
    QString erro;
    if (!CalculaDefesaStSergipe(l, colunas, erro)) {
        MostraMensagem(erro);
        return;
    }
    for (const QStringList& coluna : colunas)
        MostraMensagem(coluna.join(QLatin1Char('\n')));
}
