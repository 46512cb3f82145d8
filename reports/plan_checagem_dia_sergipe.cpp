#include "reports/plan_checagem_dia_sergipe.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/localiza_documento.h"
#include "notes/notas_itens_totais.h"
#include "reports/quadro_relatorios.h"
#include "reports/rel_itens.h"
#include "stock/dmob_estoque.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/tributacao_estados.h"

#include <map>

namespace {

const QString FormaAntecipacao = QStringLiteral("ANTECIPAÇÃO TRIBUTÁRIA COM ENCERRAMENTO DE FASE");

// One item of a note worked out again, for the items section.
struct ItemChecado {
    QString not_id, not_num, data, ncm, cst, mat_id, descricao;
    Moeda bcIcms, aliqIcms, vIcms, mva, bcSt, aliqSt, vSt;
    bool recalculado = false;
    Moeda mvaSE, baseSE, internaSE, stSE;
};

QString Valor(Moeda v) {
    return FormataMoedaCurta(v);
}

QString Chave(const TNQuery& q, const char* campo) {
    return QString::number(q.FieldByName(QLatin1String(campo)).AsLargeInt());
}

// The statement's fields of a charge of this company under the anticipation with closing; empty for
// any other line.
QStringList CamposDaCobranca(const QString& linha) {
    QStringList campos;
    SeparaTexto(linha, u'\t', campos);
    if (campos.size() < 12) return {};
    if (campos[9] != CNPJEmpresa || campos[11] != FormaAntecipacao) return {};
    return campos;
}

bool RecalculaNota(const TNQuery& nota) {
    return UFEmpresa == u"BA" && CampoAparado(nota, "NOT_UF") == u"SE" &&
           CampoAparado(nota, "NOT_ES") == u"S" && !SemInscricaoEstadual(CampoAparado(nota, "CF_IE")) &&
           FilialRecalculoSTItens();
}

// Sergipe's ICMS-ST of the note's items, each recorded for the items section; `itens` tells whether
// the note had any.
Moeda RecalculaItens(const TNQuery& nota, QList<ItemChecado>& detalhe, bool& itens) {
    Moeda soma;
    itens = false;
    const QDateTime data = nota.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    // Each item's operation with its share of the note's freight, insurance and discount, as the note's base.
    const std::map<int, OperacaoItem> operacoes =
        OperacoesItens(nota.FieldByName(QStringLiteral("NOT_ID")).AsInteger());
    TNQuery q(QStringLiteral("select a.*,b.mat_ncm as ncm_produto from itemns a left join materiais b on "
                             "a.mat_id=b.mat_id where a.not_id=") +
              NumeroSQL(nota.FieldByName(QStringLiteral("NOT_ID")).AsLargeInt()) +
              QStringLiteral(" order by a.itn_id"));
    for (; !q.Eof(); q.Next()) {
        itens = true;
        ItemChecado it;
        it.not_id = Chave(nota, "NOT_ID");
        it.not_num = Chave(nota, "NOT_NUM");
        it.data = FormataData(data.date());
        it.ncm = CampoAparado(q, "NCM_PRODUTO");
        it.cst = CampoAparado(q, "CST_ID");
        it.mat_id = CampoAparado(q, "MAT_ID");
        it.descricao = CampoAparado(q, "MAT_DESCRICAO");
        it.bcIcms = CampoMoeda(q, "ITN_BC_ICMS");
        it.aliqIcms = CampoMoeda(q, "ITN_ICMS");
        it.vIcms = CampoMoeda(q, "ITN_VICMS");
        it.mva = CampoMoeda(q, "ITN_MVA");
        it.bcSt = CampoMoeda(q, "ITN_BC_ST");
        it.aliqSt = CampoMoeda(q, "ITN_ICMS_ST");
        it.vSt = CampoMoeda(q, "ITN_VICMS_ST");
        if (NcmSubstituicaoSE(it.ncm)) {
            Moeda interna;
            const Moeda mva = TdmoB::MVA_Sergipe_novo(it.ncm, it.aliqIcms, interna, data);
            if (mva == Moeda(-1)) {
                MostraMensagem(QStringLiteral("O ítem \"") + it.mat_id + QStringLiteral(" - ") +
                               TdmoB::MATDESCRICAO(it.mat_id) + QStringLiteral("\" não pode ") +
                               QStringLiteral("ser calculado.") +
                               QStringLiteral("\rMVA SE não encontrado.\r") + it.ncm +
                               QStringLiteral("\r\rTente atualizar tabelas."));
            } else {
                // An item the two reads don't both see keeps its own values.
                const auto item = operacoes.find(q.FieldByName(QStringLiteral("ITN_ID")).AsInteger());
                const Moeda operacao = item != operacoes.end()
                                           ? item->second.Valor()
                                           : CampoValorItem(q) + CampoMoeda(q, "ITN_DESPESA");
                it.recalculado = true;
                it.mvaSE = mva;
                // Base and tax are money, each in cents as the note states its own.
                it.baseSE = BaseStMargem(operacao, CampoMoeda(q, "ITN_VIPI"), mva, Moeda());
                it.internaSE = interna;
                // Retained as the note retains it: less the whole own ICMS at the item's rate, never below
                // zero.
                const Moeda icmsProprio = Arredonda(it.bcIcms * it.aliqIcms / Moeda(100));
                it.stSE = Arredonda(IcmsStRetido(it.baseSE, interna, icmsProprio));
                soma += it.stSE;
            }
        }
        detalhe << it;
    }
    return soma;
}

void SecaoItens(const QList<ItemChecado>& detalhe, TPlanilha& planilha) {
    for (int k = 0; k < 3; ++k)
        planilha.AddLinha();
    const QString nz = QStringLiteral("Nota Zorb"), rc = QStringLiteral("Recalculado");
    planilha.Cabecario({{}, {}, {}, {}, {}, {}, {}, nz, nz, nz, {}, nz, nz, nz, nz, {}, rc, rc, rc, rc});
    planilha.Cabecario({"ID Zorb", "Nr. da Nota", "Dt. Emissao",  "NCM",           "CST",
                        "Código",  "Descrição",   "Base Icms",    "Aliq. Icms",    "Valor Icms",
                        "",        "MVA",         "Base Icms ST", "Aliq. Icms ST", "Valor Icms ST",
                        "",        "MVA",         "Base Icms ST", "Aliq. Icms ST", "Valor Icms ST"});
    const QStringList tipos{"I", "I", "D", "S", "S", "S", "S", "C", "I", "C",
                            "S", "C", "C", "I", "C", "S", "C", "C", "I", "C"};
    for (const ItemChecado& it : detalhe) {
        const auto recalculado = [&](Moeda v) { return it.recalculado ? Valor(v) : QString(); };
        planilha.MarcaCelula(planilha.NumeroLinhas(), 14);
        planilha.MarcaCelula(planilha.NumeroLinhas(), 19);
        planilha.AddRegistro({it.not_id,
                              it.not_num,
                              it.data,
                              it.ncm,
                              it.cst,
                              it.mat_id,
                              it.descricao,
                              Valor(it.bcIcms),
                              Valor(it.aliqIcms),
                              Valor(it.vIcms),
                              QString(),
                              Valor(it.mva),
                              Valor(it.bcSt),
                              Valor(it.aliqSt),
                              Valor(it.vSt),
                              QString(),
                              recalculado(it.mvaSE),
                              recalculado(it.baseSE),
                              recalculado(it.internaSE),
                              recalculado(it.stSE)},
                             tipos);
    }
}

} // namespace

void MontaPlanChecagemDIASergipe(const QStringList& linhas, TPlanilha& planilha) {
    planilha.AddLinha(QStringLiteral("Relatório Checagem DIA Sergipe"));
    planilha.AddLinha(linhas.value(0));
    planilha.AddLinha(QStringLiteral("Emitente: ") + CNPJEmpresa);
    planilha.AddLinha(QStringLiteral("Forma Recolhimento: ") + FormaAntecipacao);
    planilha.AddLinha();
    const QString nz = QStringLiteral("Nota Zorb");
    planilha.Cabecario({{}, {}, {}, {}, {}, {}, {}, nz, {}, {},
                        {}, {}, {}, {}, nz, {}, {}, {}, {}, QStringLiteral("Recalculado")});
    planilha.Cabecario({"ID Zorb",
                        "Nr. da Nota",
                        "Dt. Emissao",
                        "Dt. Registro",
                        "Vl. Total NF.",
                        "Vl. Recolher",
                        "Chave de Acesso",
                        "Valor Total",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "",
                        "Valor Icms ST",
                        "",
                        "",
                        "",
                        "",
                        "Valor Icms ST"});
    planilha.Tipos(
        {"I", "I", "D", "D", "C", "C", "S", "C", "S", "S", "S", "S", "S", "S", "C", "S", "S", "S", "S", "C"});
    QList<ItemChecado> detalhe;
    for (const QString& linha : linhas) {
        const QStringList campos = CamposDaCobranca(linha);
        if (campos.isEmpty()) continue;
        QString id, total = QStringLiteral("0"), icmsSt = QStringLiteral("0"),
                    recalculado = QStringLiteral("0");
        bool marcaRecalculado = true;
        // The charge's access key names its note; without one, the company's NF-e to Sergipe of that
        // number issued on or after the date, several of them asked about by name. A number or date that
        // doesn't read finds no note, rather than stopping the whole check.
        bool numeroLido = false;
        const qint64 numero = campos[2].toLongLong(&numeroLido);
        const QDate emissao = QDate::fromString(campos[3].left(10), QStringLiteral("dd/MM/yyyy"));
        const QString chave = SoNumeros(campos[10]);
        DocumentoProcurado procurado;
        procurado.numero = numero;
        procurado.emitente = EmitenteDocumento::Empresa;
        procurado.condicao = QStringLiteral("n.NOT_UF=\"SE\"");
        if (chave.size() == 44) {
            procurado.chave = chave;
        } else {
            // A consumer's NFC-e never goes to another state.
            procurado.condicao +=
                QStringLiteral(" and coalesce(n.NOT_MODELO,\"\")<>\"65\" and n.NOT_DH>=") + DataSQL(emissao);
        }
        DocumentoAchado achado;
        QString recusa;
        if (chave.size() == 44 || (numeroLido && emissao.isValid()))
            LocalizaDocumento(procurado, achado, true, recusa);
        if (achado.notId != 0) {
            TNQuery nota(QStringLiteral("select not_id,not_num,not_vtotal,not_v_icms_s,not_es,not_uf,cf_ie,"
                                        "not_dh from notas where not_id=") +
                         QString::number(achado.notId));
            if (!nota.Eof()) {
                id = Chave(nota, "NOT_ID");
                total = Valor(CampoMoeda(nota, "NOT_VTOTAL"));
                icmsSt = Valor(CampoMoeda(nota, "NOT_V_ICMS_S"));
                marcaRecalculado = false;
                if (RecalculaNota(nota)) {
                    recalculado = Valor(RecalculaItens(nota, detalhe, marcaRecalculado));
                }
            }
        }
        const int r = planilha.NumeroLinhas();
        planilha.MarcaCelula(r, 5);
        planilha.MarcaCelula(r, 14);
        if (marcaRecalculado) planilha.MarcaCelula(r, 19);
        planilha.AddRegistro({id,
                              campos[2],
                              campos[3],
                              campos[4],
                              RemovePontos(campos[6]),
                              RemovePontos(campos[8]),
                              campos[10],
                              total,
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              icmsSt,
                              "",
                              "",
                              "",
                              "",
                              recalculado});
    }
    if (!detalhe.isEmpty()) SecaoItens(detalhe, planilha);
}

void PlanChecagemDIASergipe() {
    QStringList linhas;
    PedeStringList(QStringLiteral("Informe o texto:"), linhas);
    if (linhas.join(u'\n').trimmed().isEmpty()) return;
    auto planilha = CriaPlanilhaRelatorio();
    if (!planilha) return;
    MontaPlanChecagemDIASergipe(linhas, *planilha);
    planilha->Mostrar();
}
