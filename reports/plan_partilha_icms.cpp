#include "reports/plan_partilha_icms.h"

#include "core/consulta.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/partilha_icms.h"
#include "reports/quadro_relatorios.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/difal.h"
#include "taxrules/difal_devolucao.h"
#include "taxrules/tributacao_estados.h"

#include <QMap>

namespace {

const QStringList Cabecalho{QStringLiteral("Unidade Origem"),
                            QStringLiteral("UF Origem"),
                            QStringLiteral("ID da Nota"),
                            QStringLiteral("Série Nota"),
                            QStringLiteral("Número da Nota"),
                            QStringLiteral("CFOP"),
                            QStringLiteral("Data"),
                            QStringLiteral("Valor Total"),
                            QStringLiteral("UF Dest."),
                            QStringLiteral("Cliente"),
                            QStringLiteral("CPF/CNPJ"),
                            QStringLiteral("Cidade"),
                            QStringLiteral("Chave de Acesso"),
                            QStringLiteral("Código"),
                            QStringLiteral("Descrição"),
                            QStringLiteral("NCM"),
                            QStringLiteral("CFOP"),
                            QStringLiteral("CST"),
                            QStringLiteral("Quantidade"),
                            QStringLiteral("Valor Unitário"),
                            QStringLiteral("Valor Total"),
                            QStringLiteral("Base ICMS"),
                            QStringLiteral("Valor ICMS"),
                            QStringLiteral("Al. IPI"),
                            QStringLiteral("Valor IPI"),
                            QStringLiteral("F. C. Pobreza"),
                            QStringLiteral("Val F. C. Pobreza"),
                            QStringLiteral("Al. ICMS Interestadual"),
                            QStringLiteral("Al. ICMS UF Destino"),
                            QStringLiteral("Val ICMS UF Destino"),
                            QStringLiteral("Crédito Interno ICMS %")};

QStringList Tipos() {
    QStringList t{"S", "S", "I", "I", "I", "S", "D", "C", "S", "S",
                  "S", "S", "S", "S", "S", "S", "S", "S", "Q"};
    for (int k = 0; k < 12; ++k)
        t << QStringLiteral("C");
    return t;
}

QStringList TiposLinha(int textos, int valores) {
    QStringList t;
    for (int k = 0; k < textos; ++k)
        t << QStringLiteral("S");
    for (int k = 0; k < valores; ++k)
        t << QStringLiteral("C");
    return t;
}

QString Valor(Moeda v) {
    return FormataValor4Virgula(v);
}
QString Valor(const TCampo& c) {
    return FormataValor4Virgula(c.AsMoeda());
}

QString Condicoes(QDate inicio, QDate fim) {
    // A consumer without registration, blank or "isento" as typed, owes the difference as its note does.
    return SemInscricaoEstadualSQL(QStringLiteral("a.cf_ie")) +
           QStringLiteral(" and a.not_uf<>'EX' and a.not_dh_c is null and ") +
           NotaConfirmadaSQL(QStringLiteral("a.")) +
           QStringLiteral(" "
                          "and ") +
           PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim);
}

QString SelectNotas(QDate inicio, QDate fim) {
    return QStringLiteral(
               "select a.not_id,a.not_es,a.not_num,a.not_serie,a.not_cfop_txt,a.not_dh,a.not_vtotal,"
               "a.not_uf,a.cf_ie,a.not_modelo,a.fis_cfop,b.not_vl_fpc_uf_dest,b.not_vl_icms_uf_dest,b.not_vl_"
               "icms_uf_rem,c.dest_"
               "xnome,"
               "c.dest_cnpj_cpf,c.dest_xmun from notas a left join notas_c101 b on a.not_id=b.not_id "
               "left join notas_dest c on a.not_id=c.not_id where ") +
           Condicoes(inicio, fim) + QStringLiteral(" order by a.not_uf,a.not_dh");
}

void Itens(TNQuery& nota, TPlanilha& planilha) {
    const int not_id = nota.FieldByName(QStringLiteral("NOT_ID")).AsInteger();
    const int sinal = CampoAparado(nota, "NOT_ES") == QLatin1String("E") ? -1 : 1;
    const QString uf = CampoAparado(nota, "NOT_UF");
    const QDateTime dh = nota.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
    int dv = 0;
    const QString chave = TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    // Only a note that shares gets a fund or a destination amount, as its own sharing row and the totals.
    const bool partilha = NotaComDifal(NotaDifalLida(nota));
    const QStringList cabecaNota{CNPJEmpresa,
                                 UFEmpresa,
                                 QString::number(not_id),
                                 QString::number(nota.FieldByName(QStringLiteral("NOT_SERIE")).AsInteger()),
                                 QString::number(nota.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt()),
                                 CampoAparado(nota, "NOT_CFOP_TXT"),
                                 FormataData(dh.date()),
                                 Valor(nota.FieldByName(QStringLiteral("NOT_VTOTAL"))),
                                 uf,
                                 CampoAparado(nota, "DEST_XNOME"),
                                 CampoAparado(nota, "DEST_CNPJ_CPF"),
                                 CampoAparado(nota, "DEST_XMUN"),
                                 chave};
    TNQuery q(QStringLiteral(
                  "select a.itn_id,a.mat_id,a.itn_quant,a.itn_prven,a.mat_descricao,a.mat_ipi,"
                  "a.itn_vipi,a.cst_id,a.itn_cfop,a.itn_icms,a.itn_bc_icms,a.itn_vicms,b.mat_ncm,b.mat_ppb,"
                  "b.mat_fundo_pobreza from "
                  "itemns a left join materiais b on a.mat_id=b.mat_id where a.not_id=") +
              NumeroSQL(not_id) + QStringLiteral(" order by a.itn_id"));
    for (; !q.Eof(); q.Next()) {
        const QString mat = CampoAparado(q, "MAT_ID");
        const QString ncm = CampoAparado(q, "MAT_NCM");
        const bool ppb = CampoAparado(q, "MAT_PPB") == u"S";
        const Moeda aliquota = q.FieldByName(QStringLiteral("ITN_ICMS")).AsMoeda();
        // a return shows its share of what the sale line it gives back charged, at the sale's day
        const std::optional<VendaDevolvida> venda =
            sinal < 0 && partilha ? VendaDaDevolucao(q.FieldByName(QStringLiteral("ITN_ID")).AsInteger())
                                  : std::nullopt;
        const QDateTime dia = venda ? venda->dia : dh;
        EntradaDifal e{.uf = uf,
                       .dia = dia.date(),
                       .valor = venda ? venda->base : q.FieldByName(QStringLiteral("ITN_BC_ICMS")).AsMoeda(),
                       .interestadual = venda ? venda->aliquota : aliquota,
                       .parteDestino = partilha ? ParteDestinoPartilha(dia.date().year()) : 0};
        const Moeda interna = TdmoB::AliqIcmsInterna(uf, ppb, ncm, dia, e.fator);
        e.fcp = FcpDoProduto(uf, dia.date(), FundoDoCadastro(CampoAparado(q, "MAT_FUNDO_POBREZA")));
        e.interna = interna;
        // The company's credit: its own state's internal rate of the note's date, reduced loads included.
        Moeda fcpEmpresa, fatorEmpresa;
        const Moeda creditoInterno =
            TdmoB::AliqIcmsInterna(UFEmpresa, ppb, ncm, fcpEmpresa, dh, fatorEmpresa);
        // The fund and the destination's share as the note's sharing row has them (taxrules/difal.h).
        const Difal d = partilha ? CalculaDifal(e) : Difal{};
        const Moeda pFCP = d.devido ? e.fcp : Moeda();
        const Moeda fcp = venda ? venda->Parte(d.fcp) : d.fcp;
        // Without a rate of its own the item shows the interstate rate between the two states, as the XML.
        const Moeda interestadual =
            aliquota == Moeda() ? TdmoB::AliqIcmsInterestadual(UFEmpresa, uf, dia) : aliquota;
        const Moeda destino = (venda ? venda->Parte(d.destino) : d.destino) * Moeda(sinal);
        const Moeda quant = q.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda();
        const Moeda prven = q.FieldByName(QStringLiteral("ITN_PRVEN")).AsMoeda();
        planilha.AddRegistro(cabecaNota + QStringList{mat, CampoAparado(q, "MAT_DESCRICAO"), ncm,
                                                      CampoAparado(q, "ITN_CFOP"), CampoAparado(q, "CST_ID"),
                                                      Valor(quant), Valor(prven), Valor(CampoValorItem(q)),
                                                      Valor(q.FieldByName(QStringLiteral("ITN_BC_ICMS"))),
                                                      Valor(q.FieldByName(QStringLiteral("ITN_VICMS"))),
                                                      Valor(q.FieldByName(QStringLiteral("MAT_IPI"))),
                                                      Valor(q.FieldByName(QStringLiteral("ITN_VIPI"))),
                                                      Valor(pFCP), Valor(fcp * Moeda(sinal)),
                                                      Valor(uf == UFEmpresa ? interna : interestadual),
                                                      Valor(interna), Valor(destino), Valor(creditoInterno)});
    }
}

} // namespace

void MontaPlanPartilhaIcms(QDate inicio, QDate fim, TPlanilha& planilha) {
    planilha.AddLinha(
        QStringLiteral(
            "Saídas Interestaduais para Consumidor Final com Partilha do ICMS para a UF de destino - "
            "Período: ") +
        FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim));
    planilha.AddLinha();
    planilha.Cabecario(Cabecalho);
    planilha.Tipos(Tipos());

    // An old note without its sharing row shows what its note gives, worked out here: a sheet writes
    // nothing.
    Moeda fcp, destino, origem;
    QMap<QString, PartilhaIcms> porEstado;
    {
        TNQuery q(SelectNotas(inicio, fim));
        for (; !q.Eof(); q.Next()) {
            Itens(q, planilha);
            PartilhaIcms p{q.FieldByName(QStringLiteral("NOT_VL_FPC_UF_DEST")).AsMoeda(),
                           q.FieldByName(QStringLiteral("NOT_VL_ICMS_UF_DEST")).AsMoeda(),
                           q.FieldByName(QStringLiteral("NOT_VL_ICMS_UF_REM")).AsMoeda()};
            if (q.FieldByName(QStringLiteral("NOT_VL_FPC_UF_DEST")).IsNull())
                p = PartilhaCalculada(q.FieldByName(QStringLiteral("NOT_ID")).AsInteger())
                        .value_or(PartilhaIcms{});
            fcp += p.fcp;
            destino += p.destino;
            origem += p.origem;
            const QString uf = CampoAparado(q, "NOT_UF");
            // By destination state: the company's own state owes no share to anyone, whatever that state is.
            if (uf == UFEmpresa) continue;
            PartilhaIcms& estado = porEstado[uf];
            estado.fcp += p.fcp;
            estado.destino += p.destino;
            estado.origem += p.origem;
        }
    }
    const QStringList vazias(7);
    planilha.AddLinha();
    planilha.AddRegistro(vazias +
                             QStringList{QStringLiteral("Totais"), Valor(fcp), Valor(destino), Valor(origem)},
                         TiposLinha(8, 3));
    planilha.AddLinha();
    planilha.Cabecario(vazias + QStringList{QStringLiteral("UF Dest."), QStringLiteral("Fundo C. Pobreza"),
                                            QStringLiteral("ICMS UF Destino"),
                                            QStringLiteral("ICMS UF Remetente.")});
    for (auto it = porEstado.cbegin(); it != porEstado.cend(); ++it)
        planilha.AddRegistro(vazias +
                                 QStringList{it.key(), Valor(it->fcp), Valor(it->destino), Valor(it->origem)},
                             TiposLinha(8, 3));
    planilha.AddLinha();
    planilha.AddRegistro(vazias + QStringList{UFEmpresa, QString(), QString(), Valor(origem)},
                         TiposLinha(10, 1));
}

void PlanPartilhaIcms() {
    QDateTime inicio, fim;
    if (!PedePeriodoMesPassado(1, inicio, fim)) return;
    MostraPlanilhaRelatorio(
        [&](TPlanilha& planilha) { MontaPlanPartilhaIcms(inicio.date(), fim.date(), planilha); });
}
