#include "reports/csv_fiscalizacao_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/aliquota_compra.h"
#include "reports/quadro_relatorios.h"
#include "stock/custos.h"
#include "taxrules/categoria_icms.h"

#include <QHash>

namespace {

const QString Cabecalho = QStringLiteral("Data;CNPJ/CPF;IE;Nome/Razão Social;UF;CFOP;CST;Numero NF;Item "
                                         "Nf;Codigo Mercadoria;Mercadoria;NCM;Indust.;"
                                         "UN;Valor Unitário;Quantidade;Valor Item;Fre+Seg+Des;BC ICMS "
                                         "Item;Aliq. ICMS Item;Valor ICMS Item;Valor Nota "
                                         "Fiscal;Ipi Do Item total;Categoria de ICMS;Num. CPU Nota;Crédito "
                                         "100%;Carga Efetiva 3,5%;Credito Pres para "
                                         "CE 3,5%;Carga Efetiva 1,0%;Credito Pres CE 1,0%;Data Primeira "
                                         "Importação;Número Ent.;Data Ent.;Fornecedor;Uf "
                                         "Ent.;Cidade Ent.;Cfop Ent.;Valor Ent.;Aliq. Ent.;Créd. ICMS Ent.;");

bool NcmAcessorio(const QString& ncm) {
    static const QStringList ncms = {"8528.41.20", "8528.51.20", "8528.42.20", "8528.52.00", "8471.60.52",
                                     "8471.60.53", "8518.21.00", "8518.22.00", "8518.29.00"};
    return ncms.contains(ncm);
}

// A credit as written, and the same value as it adds to its category's total.
struct Credito {
    QString texto;
    Moeda valor;
};
Credito Formata(Moeda valor) {
    const QString texto = FormataValorVirgula(valor);
    return {texto, ValorDeTexto(texto)};
}

struct Totais {
    Moeda industrializados, acessorio, importados, devolucao, outros;
};

} // namespace

QString DataPrimeiraImportacao(const QString& mat_id) {
    // Read from the documents at every run, never kept: an earlier import typed later, or the first one
    // cancelled or denied, moves it.
    TNQuery q(QStringLiteral("select first 1 a.not_dh from notas a,itemns b where a.not_id=b.not_id and "
                             "a.fis_cfop>3000 and a.fis_cfop<4000 and ") +
              NotaConfirmadaSQL(QStringLiteral("a.")) +
              QStringLiteral(" and a.not_dh_c is null and b.mat_id=") + TextoSQL(mat_id) +
              QStringLiteral(" order by a.not_dh"));
    if (q.Eof()) return {};
    return FormataData(q.FieldByName(QStringLiteral("NOT_DH")).AsDate());
}

QStringList MontaCsvFiscalizacaoIcms(QDate inicio, QDate fim) {
    QStringList linhas{Cabecalho};
    Totais t;
    // Each product's first import, read once in the run.
    QHash<QString, QString> primeirasImportacoes;
    TNQuery q(
        QStringLiteral("select a.not_id,a.not_tipo,a.not_dh,a.cf_cpf_cnpj,a.cf_ie,a.cf_nome,a.not_uf,"
                       "b.itn_cfop,a.fis_cfop,b.cst_id,a.not_num,b.itn_idx,b.mat_id,b.mat_descricao,"
                       "c.mat_ncm,c.mat_unid,b.itn_prven,b.itn_quant,coalesce(b.itn_despesa,0)+"
                       "coalesce(b.itn_fret_seg,0) as fsd,b.itn_bc_icms,b.itn_icms,b.itn_vicms,a.not_vtotal,"
                       "b.itn_vipi,a.not_vipi,c.mat_origem,c.mat_pm from notas a left join itemns b on "
                       "a.not_id=b.not_id left join materiais c on c.mat_id=b.mat_id left join cliente d on "
                       "d.p_id=a.p_id where ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(" and a.not_dh_c is null and a.not_vinculada is null "
                       "order by a.not_dh,a.not_id,b.itn_idx"));
    for (; !q.Eof(); q.Next()) {
        const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
        QStringList l{FormataData(dh.date()), FormataCPFCNPJ(CampoAparado(q, "CF_CPF_CNPJ")),
                      CampoAparado(q, "CF_IE"), CsvRelatorio::Texto(CampoAparado(q, "CF_NOME")),
                      CampoAparado(q, "NOT_UF")};
        const QString mat = CampoAparado(q, "MAT_ID");
        const Moeda vtotal = CampoMoeda(q, "NOT_VTOTAL");
        if (mat.isEmpty()) {
            const QString total = FormataValorVirgula(vtotal);
            const QString zero = FormataValorVirgula(Moeda());
            l << CampoAparado(q, "FIS_CFOP") << QString() << CampoAparado(q, "NOT_NUM") << QString()
              << QString() << QStringLiteral("SEM ITEM") << QStringLiteral("SEM ITEM") << QString()
              << QString() << total << QStringLiteral("1") << total << zero << zero << zero << zero << total
              << FormataValorVirgula(CampoMoeda(q, "NOT_VIPI"));
            linhas << l.join(u';');
            continue;
        }
        const QString ncm = CampoAparado(q, "MAT_NCM");
        const QString descricao = CampoAparado(q, "MAT_DESCRICAO");
        const Moeda quant = CampoMoeda(q, "ITN_QUANT");
        const Moeda prven = CampoMoeda(q, "ITN_PRVEN");
        const Moeda vicms = CampoMoeda(q, "ITN_VICMS");
        const Moeda aliq = CampoMoeda(q, "ITN_ICMS");
        QString cpus;
        if (NcmAcessorio(ncm))
            cpus = Bdfb->SelectUmValor(
                           QStringLiteral("select sum(itn_quant) from itemns a,materiais b where "
                                          "a.mat_id=b.mat_id and  mat_ncm=\"8471.50.10\" and not_id=") +
                           QString::number(q.FieldByName(QStringLiteral("NOT_ID")).AsInteger()))
                       .trimmed();
        const Moeda numCpus = ValorDeTexto(cpus);
        QString categoria;
        Credito cem, carga35, pres35, carga10, pres10;
        QString primeiraImportacao;
        const QString origem = CampoAparado(q, "MAT_ORIGEM");
        if (q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger() < 5000) {
            categoria = QStringLiteral("Entrada");
        } else if (CampoAparado(q, "MAT_PM") == QLatin1String("S")) {
            categoria = QStringLiteral("Industrializados");
            cem = Formata(vicms);
            t.industrializados += cem.valor;
        } else if (NcmAcessorio(ncm) && numCpus > Moeda()) {
            categoria = QStringLiteral("Acessório Acompanhado");
            cem = Formata(numCpus >= quant ? vicms : vicms * numCpus / quant);
            t.acessorio += cem.valor;
        } else if (origem == QLatin1String("1") || origem == QLatin1String("6")) {
            const auto lida = primeirasImportacoes.constFind(mat);
            primeiraImportacao = lida != primeirasImportacoes.cend()
                                     ? *lida
                                     : *primeirasImportacoes.insert(mat, DataPrimeiraImportacao(mat));
            const QDate primeira = QDate::fromString(primeiraImportacao, QStringLiteral("dd/MM/yyyy"));
            if (!primeira.isValid() || dh.date() < primeira) {
                categoria = QStringLiteral("Outros");
            } else {
                categoria = QStringLiteral("Importados");
                if (aliq > Moeda()) {
                    // The split's reduced load; the 1 % one has columns of its own.
                    const Moeda carga = CampoValorItem(q) * TdmoB::CargaEfetivaCreditoPresumido(aliq);
                    const bool umPorCento = aliq == Moeda(4);
                    (umPorCento ? carga10 : carga35) = Formata(carga);
                    Credito& presumido = umPorCento ? pres10 : pres35;
                    presumido = Formata(vicms - carga);
                    t.importados += presumido.valor;
                }
            }
        } else if (vicms == Moeda()) {
            categoria = QStringLiteral("Icms Zero");
        } else if (CampoAparado(q, "NOT_TIPO") == QLatin1String("DC")) {
            categoria = QStringLiteral("Devolução de Compra");
            cem = Formata(vicms);
            t.devolucao += cem.valor;
        } else {
            categoria = QStringLiteral("Outros");
        }

        l << CampoAparado(q, "ITN_CFOP") << CampoAparado(q, "CST_ID") << CampoAparado(q, "NOT_NUM")
          << CampoAparado(q, "ITN_IDX") << mat << CsvRelatorio::Texto(descricao) << ncm
          << CampoAparado(q, "MAT_PM") << CampoAparado(q, "MAT_UNID").toUpper() << FormataValorVirgula(prven)
          << CampoAparado(q, "ITN_QUANT") << FormataValorVirgula(CampoValorItem(q))
          << FormataValorVirgula(CampoMoeda(q, "FSD")) << FormataValorVirgula(CampoMoeda(q, "ITN_BC_ICMS"))
          << FormataValorVirgula(aliq) << FormataValorVirgula(vicms) << FormataValorVirgula(vtotal)
          << FormataValorVirgula(CampoMoeda(q, "ITN_VIPI")) << categoria << cpus << cem.texto << carga35.texto
          << pres35.texto << carga10.texto << pres10.texto << primeiraImportacao;

        if (categoria == QLatin1String("Outros")) {
            TdmoB::DadosUltimaCompra c;
            TdmoB::busca_ultima_compra(mat, dh, c);
            const IcmsDaCompra icms = IcmsCobradoNaCompra(c, ncm);
            Moeda taxa = icms.aliquota;
            Moeda credito;
            if (vicms != Moeda() && !FornecedorDoGrupo(c.p_cnpjE) && !CidadeDoGrupo(c.cidadeE))
                credito = icms.Credito(quant);
            else
                taxa = Moeda();
            t.outros += credito;
            l << QString::number(c.not_numE) << FormataDataCurta(c.not_dhE.date())
              << CsvRelatorio::Texto(c.p_nomeE) << c.p_ufE << CsvRelatorio::Texto(c.cidadeE)
              << QString::number(c.itn_cfopE) << FormataValorVirgula(c.itn_prvenE) << FormataMoedaCurta(taxa)
              << FormataValorVirgula(credito);
        }
        linhas << l.join(u';');
    }
    const auto total = [](Moeda v, const char* rotulo) {
        return QStringLiteral(";;") + FormataValorVirgula(v) + u';' + QString::fromUtf8(rotulo);
    };
    linhas << QString() << total(t.industrializados, "Industrializados")
           << total(t.acessorio, "Acessório Acompanhado") << total(t.importados, "Importados")
           << total(t.devolucao, "Devolução de Compra") << total(t.outros, "Outros") << QString()
           << total(t.industrializados + t.acessorio + t.importados + t.devolucao + t.outros, "Total");
    return linhas;
}

void CsvFiscalizacaoIcms() {
    const QDate mes = SomaMeses(-1, DataHoraServidor.date());
    QDateTime inicio(PrimeiroDiaMes(mes), QTime(0, 0));
    QDateTime fim(UltimoDiaMes(mes), QTime(0, 0));
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    const QString arquivo = EscolheArquivoRelatorio(QStringLiteral("csv"), QStringLiteral("Planilha|*.csv"),
                                                    QStringLiteral("relatorio.csv"));
    if (arquivo.isEmpty()) return;
    GravaArquivoRelatorioAvisa(arquivo, MontaCsvFiscalizacaoIcms(inicio.date(), fim.date()));
}
