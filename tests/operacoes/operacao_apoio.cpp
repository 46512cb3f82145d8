#include "tests/operacoes/operacao_apoio.h"

#include "core/arquivostexto.h"
#include "core/frmlocalizacli.h"
#include "core/planilha.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/gnre.h"
#include "fiscaldocs/utilnfe.h"
#include "notes/frmnotas_defcodigos.h"
#include "notes/frmpagamentos.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "reports/plan_antecipacao_parcial.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/frmapuracao.h"
#include "taxbooks/updown.h"
#include "tests/fiscaldocs/gnre_portal_local.h"
#include "tests/support/banco_teste.h"
#include "tests/support/desoneracao_roteiro.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/schema_gnre_teste.h"

#include <QComboBox>
#include <QFile>

namespace {

// A book's file as the fiscal files' form writes it (Windows-1252, CR LF), line by line.
QStringList LinhasDoArquivo(const QString& arquivo) {
    QByteArray conteudo;
    if (!LeArquivoComum(arquivo, conteudo)) return {};
    return plataforma::DeWin1252(conteudo).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The month's file of the fiscal files' form option `opcao`, made into `arquivo` (where
// EscolheArquivoSpedFiscal points), line by line.
QStringList ArquivoDoMes(const QString& opcao, const QDate& dia, const QString& arquivo) {
    TfrmAF form;
    form.op = opcao;
    form.FormActivate();
    form.updA->setPosition(dia.year());
    form.updM->setPosition(dia.month());
    Roteiro().EsperaMensagem(QStringLiteral("Arquivo gerado"));
    form.cmdOkClick();
    return LinhasDoArquivo(arquivo);
}

} // namespace

void OperacaoNaTela::SetUp() {
    CicloNota::SetUp();
    antesArquivo_ = EscolheArquivoSpedFiscal();
    instanteAntes_ = InstanteAtual;
}

void OperacaoNaTela::TearDown() {
    if (interceptou_) InstalaInterceptadorFormularios(antesInterceptador_);
    interceptou_ = false;
    EscolheArquivoSpedFiscal() = antesArquivo_;
    InstanteAtual = instanteAntes_;
    CicloNota::TearDown();
}

int OperacaoNaTela::TelaComum(QDialog& d, const QString& nome, const QMultiMap<QString, QString>& operacao,
                              const QString& parte) {
    if (auto* busca = qobject_cast<TfrmLocalizaCli*>(&d)) {
        busca->op = u'L';
        busca->id = operacao.value(parte).section(u'|', 0, 0).toInt();
        d.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    }
    if (auto* p = qobject_cast<TfrmNotasPag*>(&d)) {
        Pagamento(*p, operacao.value(QStringLiteral("pagamento")));
        return int(QDialog::Accepted);
    }
    if (nome == QStringLiteral("TfrmTransporte")) return int(QDialog::Rejected);
    if (auto* c = qobject_cast<TfrmNotas_DefCodigos*>(&d)) {
        c->FormActivate();
        const QList<QString> codigos = operacao.values(QStringLiteral("codigo"));
        for (int i = 0; i < codigos.size(); ++i)
            c->edtC[i]->setText(codigos.at(i));
        c->accept();
        return int(QDialog::Accepted);
    }
    return -1;
}

void OperacaoNaTela::InterceptaFormularios(InterceptadorFormularios formulario) {
    InterceptadorFormularios antes = InstalaInterceptadorFormularios(std::move(formulario));
    if (!interceptou_) antesInterceptador_ = std::move(antes);
    interceptou_ = true;
}

void OperacaoNaTela::Cliente(const QString& cliente) {
    const QStringList c = cliente.split(u'|');
    ASSERT_GE(c.size(), 8) << "cliente=";
    ExecutaTeste(
        QStringLiteral("update or insert into TA_CIDADE(CODIGO,UF,NOME)values(%1,'%2','%3')matching(CODIGO)")
            .arg(c[5], c[2], c[6].toUpper()));
    // an earlier operation's closing may have counted goods this party holds
    ExecutaTeste(QStringLiteral("delete from inventario where p_id=%1").arg(c[0]));
    ExecutaTeste(QStringLiteral("delete from cliente where p_id=%1").arg(c[0]));
    Pessoa(c[0].toInt(), c[1],
           "p_ativo,p_limite,p_uf,p_pfpj,p_cpf_cnpj,p_ie,p_endereco,p_nro,p_bairro,p_cod_cidade,p_cidade,"
           "p_cep,p_tel_ddd,p_tel_num,p_cod_pais,p_pais",
           QStringLiteral("'S',100000,'%1','J','%2','%3','RUA DA PAZ','10','CENTRO',%4,'%5','%6','71',"
                          "'999998888',%7,'%8'")
               .arg(c[2], c[3], c[4], c[5], c[6], c[7], c.value(8, QStringLiteral("1058")),
                    c.value(9, QStringLiteral("BRASIL"))));
}

void OperacaoNaTela::Empresa(const QString& empresa) {
    const QStringList e = empresa.split(u'|');
    if (e.size() < 4) return;
    UFEmpresa = e[0];
    ExecutaTeste(
        QStringLiteral("update or insert into TA_CIDADE(CODIGO,UF,NOME)values(%1,'%2','%3')matching(CODIGO)")
            .arg(e[1], e[0], e[2].toUpper()));
    ExecutaTeste(
        QStringLiteral("update config set pro_uf='%1',pro_municipio='%2',pro_ie='%3'").arg(e[0], e[2], e[3]));
}

void OperacaoNaTela::MarcaProdutos(const QMultiMap<QString, QString>& operacao, const char* coluna,
                                   const char* chave, const QString& marca) {
    const QString nome = QLatin1String(coluna);
    for (const QString& produto : operacao.values(QStringLiteral("produto")))
        ExecutaTeste(QStringLiteral("update materiais set %1=null where mat_id=%2")
                         .arg(nome, TextoSQL(produto.section(u'|', 0, 0))));
    for (const QString& m : operacao.values(QLatin1String(chave)))
        ExecutaTeste(QStringLiteral("update materiais set %1=%2 where mat_id=%3")
                         .arg(nome, TextoSQL(marca.isEmpty() ? m.section(u'|', 1, 1) : marca),
                              TextoSQL(m.section(u'|', 0, 0))));
}

bool OperacaoNaTela::PreparaProducao(const QMultiMap<QString, QString>& operacao, QString& produto,
                                     Moeda& quant) {
    const QString producao = operacao.value(QStringLiteral("producao"));
    if (producao.isEmpty()) return false;
    produto = producao.section(u'|', 0, 0);
    ExecutaTeste(QStringLiteral("update materiais set mat_pm='S' where mat_id=") + TextoSQL(produto));
    ExecutaTeste(QStringLiteral("delete from itempm where mat_id_p=") + TextoSQL(produto));
    for (const QString& e : operacao.values(QStringLiteral("estrutura")))
        ExecutaTeste(QStringLiteral("insert into itempm(mat_id_p,mat_id_c,ipm_quant,ipm_versao)values(%1,%2,"
                                    "%3,'V1')")
                         .arg(TextoSQL(e.section(u'|', 0, 0)), TextoSQL(e.section(u'|', 1, 1)),
                              QString(e.section(u'|', 2, 2)).replace(u',', u'.')));
    const QDateTime lido = QDateTime::fromString(producao.section(u'|', 2, 2), Qt::ISODate);
    Agora(QDateTime(lido.date(), lido.time(), QTimeZone(QByteArrayLiteral("America/Bahia"))));
    return Moeda::DeTexto(producao.section(u'|', 1, 1), quant);
}

void OperacaoNaTela::Produto(const QString& produto, int estoque) {
    const QStringList p = produto.split(u'|');
    ExecutaTeste(
        QStringLiteral("update or insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_unid,"
                       "mat_origem,mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,"
                       "mat_mva_int,mat_mva_fora,mat_prcom)values(gen_id(gen_materiais_mat_pk,1),'%1',"
                       "'PRODUTO %1','%2','UN','%3','%4','%5','%7',1,1,1,%6,%8,10)matching(mat_id)")
            .arg(p[0], p[1], p[2], p[3], p[4])
            .arg(p.value(5, QStringLiteral("0")).toDouble() / 100)
            .arg(p.value(6, QStringLiteral("41")))
            .arg(p.value(7, QStringLiteral("0")).toDouble() / 100));
    DefineSaldo(estoque, p[0], 10);
    const QString ncm = QString(p[1]).remove(u'.');
    ExecutaTeste(QStringLiteral("delete from ta_ibpt where ibp_codigo='%1'").arg(ncm));
    ExecutaTeste(
        QStringLiteral("insert into ta_ibpt(ibp_id,ibp_codigo,ibp_nac_fed,ibp_imp_fed,ibp_estadual,"
                       "ibp_vigencia_ini,ibp_vigencia_fim,ibp_fonte)values((select coalesce(max(ibp_id),"
                       "0)+1 from ta_ibpt),'%1',10,12,18,'2020-01-01','2099-12-31','IBPT')")
            .arg(ncm));
}

void OperacaoNaTela::SituacoesPisCofins(const QList<QString>& produtos, const QList<QString>& situacoes) {
    for (const QString& produto : produtos)
        ExecutaTeste(
            QStringLiteral("update materiais set mat_cst_pis_cofins=null,mat_nat_rec=null where mat_id='%1'")
                .arg(produto.section(u'|', 0, 0)));
    for (const QString& s : situacoes)
        ExecutaTeste(
            QStringLiteral("update materiais set mat_cst_pis_cofins='%2',mat_nat_rec='%3' where mat_id='%1'")
                .arg(s.section(u'|', 0, 0), s.section(u'|', 1, 1), s.section(u'|', 2, 2)));
}

void OperacaoNaTela::Pagamento(TfrmNotasPag& p, const QString& pagamento) {
    p.FormActivate();
    p.cboFP->setCurrentIndex(p.cboFP->findText(pagamento.section(u'|', 0, 0), Qt::MatchStartsWith));
    if (!pagamento.section(u'|', 1).isEmpty())
        p.cboTipo->setCurrentIndex(p.cboTipo->findText(pagamento.section(u'|', 1)));
    p.GravaPagamento();
}

void OperacaoNaTela::Agora(const QDateTime& instante) {
    DataHoraServidor = instante;
    const QDateTime utc = instante.toUTC();
    InstanteAtual = [utc] { return utc; };
}

RespostaDialogo OperacaoNaTela::Valor(double v) {
    RespostaDialogo r;
    r.confirmado = true;
    r.valor = v;
    return r;
}

QStringList OperacaoNaTela::EfdDoMes(const QDate& dia, const QString& arquivo) {
    Agora(QDateTime(dia.addMonths(1).addDays(-dia.day() + 5), QTime(9, 0)));
    // the month and the balances carried are asked only of the first month worked out; the next one follows
    // the last
    if (ValorTeste(QStringLiteral("select count(*) from apuracao")).toInt() == 0) {
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(dia.month()), QStringLiteral("Informe o mês:"));
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(dia.year()), QStringLiteral("Informe o ano:"));
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(0), QStringLiteral("saldo credor anterior de ICMS"));
        Roteiro().Responde(TipoDialogo::PedeValor, Valor(0), QStringLiteral("saldo credor anterior de IPI"));
    }
    {
        TfrmApuracao apuracao;
        apuracao.FormActivate();
        apuracao.cmdGAClick();
    }
    return ArquivoDoMes(QStringLiteral("7"), dia, arquivo);
}

QStringList OperacaoNaTela::ContribuicoesDoMes(const QDate& dia, const QString& arquivo) {
    EscolheArquivoSpedFiscal() = [arquivo](const QString&) { return arquivo; };
    RespondeDesoneracaoDoMes(false, dia);
    return ArquivoDoMes(QStringLiteral("9"), dia, arquivo);
}

QStringList OperacaoNaTela::AntecipacaoDoMes(const QDate& dia, const QString& arquivo) {
    TPlanilha planilha(QStringLiteral("N"));
    MontaPlanAntecipacaoParcial(QDate(dia.year(), dia.month(), 1),
                                QDate(dia.year(), dia.month(), dia.daysInMonth()), planilha);
    const QString gerado = planilha.Gerar(arquivo, false);
    if (gerado.isEmpty()) return {};
    const PlanilhaLida lida = LePlanilha(gerado);
    QStringList linhas;
    // the title, a blank row and the header come first; a blank row ends the items
    for (int linha = 4; lida.Tem(QStringLiteral("A%1").arg(linha)); ++linha) {
        QStringList campos{QString(), QStringLiteral("ITEM")};
        for (int coluna = 1; coluna < 23; ++coluna)
            campos << lida[TPlanilha::nomeColuna(coluna) + QString::number(linha)].valor;
        linhas << campos.join(u'|') + u'|';
    }
    return linhas;
}

QStringList OperacaoNaTela::LoteGnreDoDia(const QDate& dia, const QDateTime& quando, QString& erros) {
    PortalGnreLocal portal;
    Agora(quando);
    QFile::remove(plataforma::MapeiaCaminho(ArquivoLoteGnre(1)));
    Roteiro().Responde(TipoDialogo::EscolheOpcao, {.confirmado = true, .opcao = 1},
                       QStringLiteral("Escolha a opção:"));
    RespostaDialogo periodo{.confirmado = true};
    periodo.data1 = QDateTime(dia, QTime(0, 0));
    Roteiro().Responde(TipoDialogo::PedeDataHora, periodo, QStringLiteral("Determine a data INICIAL:"));
    periodo.data1 = QDateTime(dia, QTime(23, 59, 59));
    Roteiro().Responde(TipoDialogo::PedeDataHora, periodo, QStringLiteral("Determine a data FINAL:"));
    Roteiro().Cancela(TipoDialogo::EscolheUF, QStringLiteral("Escolha o estado"));
    // made after the day of the goods' exit, the guides are late: made with the exit's due date
    if (quando.date() > dia) Roteiro().RespondeSN(true, QStringLiteral("guia vencida"));
    Roteiro().EsperaMensagem(QStringLiteral("Gerado na pasta"));
    GeraXmlLoteGnre();
    QStringList linhas;
    CarregaArquivoLista(ArquivoLoteGnre(1), linhas);
    if (!TUtilNFe().ValidaXML(linhas.join(QString()), SchemaLoteGnre(), erros))
        erros = QStringLiteral("o lote não segue o schema: ") +
                (erros.isEmpty() ? QStringLiteral("inválido") : erros);
    // a guide the batch couldn't make is said in its message
    for (const QString& m : Roteiro().Mensagens())
        if (const qsizetype i = m.indexOf(QStringLiteral("Guias não feitas")); i >= 0)
            erros += (erros.isEmpty() ? QString() : QStringLiteral("; ")) + m.mid(i);
    return linhas;
}

std::string OperacaoNaTela::Visto() const {
    return (abertos_.join(u' ') + QStringLiteral(" | ") + Roteiro().Mensagens().join(QStringLiteral(" | ")))
        .toStdString();
}
