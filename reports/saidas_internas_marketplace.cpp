#include "reports/saidas_internas_marketplace.h"

#include "core/arquivostexto.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "platform/caminhos.h"
#include "reports/aliquota_compra.h"
#include "reports/quadro_relatorios.h"
#include "stock/custos.h"
#include "stock/dmob_estoque.h"
#include "stock/quantidades.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

const QString ArquivoSaidasInternasMarketplace =
    QStringLiteral("c:\\tempzorb\\Arquivo_saidas_internas_Marketplace.txt");

namespace {

struct LinhaSaida {
    QDate dia;
    QString produto;
    Moeda quant;
};

QString NcmDoProduto(const QString& produto) {
    TNQuery q(QStringLiteral("select mat_ncm from materiais where ") +
              CampoIgualTexto(QStringLiteral("mat_id"), produto));
    return q.Eof() ? QString() : CampoAparado(q, "MAT_NCM");
}

// A data line "dd/mm/yyyy|product|quantity"; nothing when it doesn't read, so that a damaged file gives
// no credit instead of a wrong one.
std::optional<LinhaSaida> LeLinha(const QString& linha) {
    QStringList campos;
    SeparaTexto(linha, u'|', campos);
    if (campos.size() != 3) return std::nullopt;
    LinhaSaida l;
    l.dia = QDate::fromString(campos[0], QStringLiteral("dd/MM/yyyy"));
    l.produto = campos[1];
    if (!l.dia.isValid() || !Moeda::DeTexto(campos[2], l.quant)) return std::nullopt;
    return l;
}

void Corrompido(const QString& detalhe = {}) {
    MostraMensagem(QStringLiteral("Arquivo corrompido.\r\r") + ArquivoSaidasInternasMarketplace + detalhe);
}

} // namespace

QStringList MontaArqSaidasInternasMarketplace(QDate inicio, QDate fim) {
    QStringList linhas;
    TNQuery q(QStringLiteral("select cast(a.not_dh as date) as dia,b.mat_id,sum(b.itn_quant) as quant from "
                             "notas a,itemns b where a.not_id=b.not_id and ") +
              PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and ") +
              NotaConfirmadaSQL(QStringLiteral("a.")) +
              QStringLiteral(" and a.not_dh_c is null and a.not_uf='BA' and "
                             "a.not_es='S' group by 1,2 order by 1,2"));
    for (; !q.Eof(); q.Next())
        linhas << FormataData(q.FieldByName(QStringLiteral("DIA")).AsDate()) + u'|' +
                      q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed() + u'|' +
                      QuantidadeTexto(q.FieldByName(QStringLiteral("QUANT")).AsMoeda());
    if (linhas.isEmpty()) return {};
    linhas.prepend(QStringLiteral("INICIO"));
    linhas << QStringLiteral("FIM");
    return linhas;
}

void ArqSaidasInternasMarketplace() {
    // The previous calendar month by this workstation's clock.
    const QDate primeiro = PrimeiroDiaMes(HojeEmpresa());
    QDateTime inicio(PrimeiroDiaMes(primeiro.addDays(-1)), QTime(0, 0));
    QDateTime fim(primeiro.addDays(-1), QTime(0, 0));
    if (!PedePeriodoRelatorio(2, inicio, fim)) return;
    const QStringList linhas = MontaArqSaidasInternasMarketplace(inicio.date(), fim.date());
    if (linhas.isEmpty()) {
        MostraMensagem(QStringLiteral("Sem saídas nesse período."));
        return;
    }
    // Whole or not at all: the other company must never read half a file. The work folder may not
    // exist yet on a new workstation.
    QDir().mkpath(QFileInfo(plataforma::MapeiaCaminho(ArquivoSaidasInternasMarketplace)).absolutePath());
    if (!GravaArquivoRelatorio(ArquivoSaidasInternasMarketplace, linhas)) return;
    MostraMensagem(QStringLiteral("Arquivo criado:\r\r") + ArquivoSaidasInternasMarketplace);
}

bool MontaPlanSaidasInternasMarketplace(const QStringList& linhas, TPlanilha& planilha) {
    if (linhas.size() < 3) return false;
    if (linhas.constFirst() != QLatin1String("INICIO") || linhas.constLast() != QLatin1String("FIM")) {
        Corrompido();
        return false;
    }
    std::vector<LinhaSaida> saidas;
    for (qsizetype k = 1; k + 1 < linhas.size(); ++k) {
        const auto l = LeLinha(linhas[k]);
        if (!l) {
            Corrompido(QStringLiteral("\r\rLinha %1: %2").arg(k + 1).arg(linhas[k]));
            return false;
        }
        saidas.push_back(*l);
    }
    planilha.AddLinha(QStringLiteral("Relatório Saídas Internas Marketplace - Crédito CD"));
    planilha.AddLinha();
    planilha.Cabecario({QStringLiteral("Data Saída"), QStringLiteral("Código Produto"),
                        QStringLiteral("Descrição"), QStringLiteral("Quantidade"),
                        QStringLiteral("Nota ENTRADA"), QStringLiteral("Data ENTRADA"),
                        QStringLiteral("CFOP ENTRADA"), QStringLiteral("Fornecedor ENTRADA"),
                        QStringLiteral("Valor UNIT ENTRADA"), QStringLiteral("FRETE UNIT ENTRADA"),
                        QStringLiteral("ALIQ ICMS ENTRADA"), QStringLiteral("VALOR ICMS UNIT ENTRADA"),
                        QStringLiteral("VALOR CRÉDITO ICMS ENTRADA")});
    planilha.Tipos({"D", "S", "S", "Q", "I", "D", "S", "S", "C", "C", "C", "C", "C"});
    for (const LinhaSaida& s : saidas) {
        TdmoB::DadosUltimaCompra c;
        TdmoB::busca_ultima_compra(s.produto, QDateTime(s.dia, QTime(0, 0)), c);
        const IcmsDaCompra icms = IcmsCobradoNaCompra(c, NcmDoProduto(s.produto));
        planilha.AddRegistro({FormataData(s.dia), s.produto, TdmoB::MATDESCRICAO(s.produto),
                              QuantidadeTexto(s.quant), QString::number(c.not_numE),
                              FormataData(c.not_dhE.date()), QString::number(c.itn_cfopE), c.p_nomeE,
                              FormataMoedaCurta(c.itn_prvenE), FormataMoedaCurta(Arredonda(c.fsdE)),
                              FormataMoedaCurta(icms.aliquota), FormataMoedaCurta(icms.porUnidade),
                              FormataMoedaCurta(icms.Credito(s.quant))});
    }
    return true;
}

void PlanSaidasInternasMarketplace() {
    // LibreOffice Calc preferred, whatever the installation says.
    TPlanilha planilha(QStringLiteral("S"));
    if (!planilha.Excel_ou_Calc_Instalado()) return;
    QStringList linhas;
    CarregaArquivoLista(ArquivoSaidasInternasMarketplace, linhas);
    if (!MontaPlanSaidasInternasMarketplace(linhas, planilha)) return;
    planilha.Mostrar();
}
