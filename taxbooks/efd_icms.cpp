#include "taxbooks/efd_icms.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_icms_bloco_d.h"
#include "taxbooks/efd_icms_bloco_e.h"
#include "taxbooks/efd_icms_blocos_finais.h"
#include "taxbooks/efd_icms_c100.h"
#include "taxbooks/efd_icms_c400.h"
#include "taxbooks/efd_icms_exportacao.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/gravacao_sped.h"
#include "taxrules/bloqueio_fiscal.h"

#include <vector>

EtapasSpedFiscal& EtapasFormSpedFiscal() {
    static EtapasSpedFiscal etapas{.BlocoD = GeraBlocoDFiscal,
                                   .Inventario = InventarioSpedFiscal,
                                   .BlocoC400 = [](ExecucaoSpedFiscal& e) { GeraC400Fiscal(e); },
                                   .BlocoK = GeraBlocoKSpedFiscal,
                                   .BlocoB = GeraBlocoBSpedFiscal,
                                   .BlocoE = GeraBlocoESpedFiscal,
                                   .BlocosGHK1 = GeraBlocosGHK1SpedFiscal};
    return etapas;
}

std::function<QString(const QString& proposto)>& EscolheArquivoSpedFiscal() {
    static std::function<QString(const QString&)> escolhe = [](const QString& proposto) {
        QString arquivo = proposto;
        return SalvaArquivo(QStringLiteral("Arquivo Texto|*.txt"), QStringLiteral("txt"), arquivo)
                   ? arquivo
                   : QString();
    };
    return escolhe;
}

QString VersaoLeiauteSpedFiscal(QDate fim) {
    // The first day from which each version is in force, oldest first.
    struct Versao {
        QDate desde;
        const char* codigo;
    };
    static const Versao versoes[] = {
        {QDate(2009, 1, 1), "002"}, {QDate(2010, 1, 1), "003"}, {QDate(2011, 1, 1), "004"},
        {QDate(2012, 1, 1), "005"}, {QDate(2012, 7, 1), "006"}, {QDate(2013, 1, 1), "007"},
        {QDate(2014, 1, 1), "008"}, {QDate(2015, 1, 1), "009"}, {QDate(2016, 1, 1), "010"},
        {QDate(2017, 1, 1), "011"}, {QDate(2018, 1, 1), "012"}, {QDate(2019, 1, 1), "013"},
        {QDate(2020, 1, 1), "014"}, {QDate(2021, 1, 1), "015"}, {QDate(2022, 1, 1), "016"},
        {QDate(2023, 1, 1), "017"}, {QDate(2024, 1, 1), "018"}, {QDate(2025, 1, 1), "019"},
        {QDate(2026, 1, 1), "020"},
    };
    QString codigo = QStringLiteral("001");
    for (const Versao& v : versoes)
        if (fim >= v.desde) codigo = QLatin1String(v.codigo);
    return codigo;
}

QString PerfilSpedFiscal(QDate fim, const QString& cnpj, const QString& uf) {
    const bool regra =
        LeDadosInstalacao().EhDoGrupo(cnpj) || InterruptorEmpresa(InterruptorPerfilASpedFiscal, cnpj);
    const bool estado = uf == u"BA" || uf == u"ES" || uf == u"SP";
    return fim > QDate(2023, 1, 1) && regra && estado ? QStringLiteral("A") : QStringLiteral("B");
}

void NotasSpedFiscal(ExecucaoSpedFiscal& e, const std::function<void(int)>& progresso) {
    // Company notes also when cancelled, denied or their number voided (stated by their situation alone),
    // other issuers' only when valid; no entry still in transit, no note of operation type 240.
    GeraC100Notas(
        SituacaoNosLivrosSQL(QStringLiteral("n.")) + QStringLiteral("<>0 and ") +
            PeriodoSQL(QStringLiteral("n.not_dh"), e.ini, e.fim) +
            QStringLiteral(" and (n.not_lan_emi='E' or n.not_dh_c is null) and (n.not_posicao<>'T' or "
                           "n.not_es='S' or n.not_posicao is null) and (n.not_ct is null or n.not_ct<>240)"),
        e, true, progresso);
}

namespace {

const QString MsgClasseIpiDefinidaOutraEstacao =
    QStringLiteral("O enquadramento do IPI da empresa foi definido em outra estação enquanto a opção era "
                   "escolhida. Gere o arquivo de novo.");

const QStringList ClassesIpi = {
    QStringLiteral("00 Industrial - Transformação"),
    QStringLiteral("01 Industrial - Beneficiamento"),
    QStringLiteral("02 Industrial - Montagem"),
    QStringLiteral("03 Industrial - Acondicionamento ou Reacondicionamento"),
    QStringLiteral("04 Industrial - Renovação ou Recondicionamento"),
    QStringLiteral("05 Equiparado a industrial - Por opção"),
    QStringLiteral("06 Equiparado a industrial - Importação Direta"),
    QStringLiteral("07 Equiparado a industrial - Por lei específica"),
    QStringLiteral("08 Equiparado a industrial - Não enquadrado nos códigos 05, 06 ou 07"),
    QStringLiteral("09 Outros"),
};

// The company's registry texts go into bar-separated lines: a bar or a line break typed there would
// shift every later field.
QString Campo(const TZorbQuery& q, const char* coluna) {
    return LimpaTextoSped(q.FieldByName(QLatin1String(coluna)).AsString());
}

// 0000, 0001, 0002, 0005 and 0100. False when the run is to end (told already, or the class choice
// cancelled).
bool RegistrosEmpresa(ExecucaoSpedFiscal& e) {
    TNQuery cfg(QStringLiteral("select pro_municipio,pro_industrial,pro_nome,pro_ie,pro_im,pro_suframa,"
                               "nome_fantasia,pro_cep,pro_logradouro,pro_numero,pro_complemento,pro_bairro,"
                               "pro_tel,pro_fax,pro_email,pro_class_contrib_ipi from config"));
    const QString codMun = CodigoMunicipioEmpresa(Campo(cfg, "PRO_MUNICIPIO"));
    if (codMun.isEmpty()) return false;
    e.codMun = codMun;
    e.indAtiv = Campo(cfg, "PRO_INDUSTRIAL").trimmed() == u"S" ? QStringLiteral("0") : QStringLiteral("1");
    const QString nome = Campo(cfg, "PRO_NOME");
    e.arquivo << LinhaSped(QStringLiteral("0000"),
                           {VersaoLeiauteSpedFiscal(e.fim), e.codFin, SpedData(e.ini), SpedData(e.fim),
                            CortaTexto(nome, 100), CNPJEmpresa, QString(), UFEmpresa, Campo(cfg, "PRO_IE"),
                            codMun, Campo(cfg, "PRO_IM"), Campo(cfg, "PRO_SUFRAMA"),
                            PerfilSpedFiscal(e.fim, CNPJEmpresa, UFEmpresa), e.indAtiv})
              << QStringLiteral("|0001|0|");

    if (e.ini > QDate(2019, 12, 31) && e.indAtiv == u"0") {
        QString classe = Campo(cfg, "PRO_CLASS_CONTRIB_IPI").trimmed();
        if (classe.isEmpty()) {
            const int k = EscolheOpcao(
                QStringLiteral("Escolha a classificação do estabelecimento industrial (registro 0002):"),
                ClassesIpi, false, 1);
            if (k < 1) return false;
            classe = ZerosEsquerda(k - 1, 2);
            // Stored only while still empty: another workstation may have chosen one while the list was up.
            if (!ReivindicaRegistro(
                    QStringLiteral("update config set pro_class_contrib_ipi=") + TextoSQL(classe) +
                        QStringLiteral(" where coalesce(trim(pro_class_contrib_ipi),\"\")=\"\""),
                    MsgClasseIpiDefinidaOutraEstacao))
                return false;
            MostraMensagem(QStringLiteral("Opção escolhida: ") + classe);
        }
        e.arquivo << LinhaSped(QStringLiteral("0002"), {classe});
    }

    QString fantasia = Campo(cfg, "NOME_FANTASIA").trimmed();
    if (fantasia.isEmpty()) fantasia = CortaTexto(nome, 60);
    e.arquivo << LinhaSped(QStringLiteral("0005"),
                           {fantasia, CortaTexto(Campo(cfg, "PRO_CEP"), 8),
                            CortaTexto(Campo(cfg, "PRO_LOGRADOURO"), 60), Campo(cfg, "PRO_NUMERO").trimmed(),
                            Campo(cfg, "PRO_COMPLEMENTO").trimmed(), Campo(cfg, "PRO_BAIRRO").trimmed(),
                            TelefoneSped(Campo(cfg, "PRO_TEL")), TelefoneSped(Campo(cfg, "PRO_FAX")),
                            Campo(cfg, "PRO_EMAIL").trimmed()});

    if (!LinhaContabilistaSped(e.arquivo)) return false;
    return true;
}

void Etapa(const std::function<void(ExecucaoSpedFiscal&)>& etapa, ExecucaoSpedFiscal& e) {
    if (etapa) etapa(e);
}

} // namespace

void GeraSpedFiscal(TfrmAF& form) {
    const QString proposto = QStringLiteral("Sped_") + CNPJEmpresa + u'_' + form.TextoAno() + u'_' +
                             form.TextoMes() + QStringLiteral(".txt");
    ExecucaoSpedFiscal e;
    e.op = form.op;
    e.ini = form.Inicio();
    e.fim = form.Fim();
    const QString arquivo = EscolheArquivoSpedFiscal()(proposto);
    if (arquivo.isEmpty()) return;
    e.codFin = form.CodFin();

    bool ok = false;
    e.apu_id = Bdfb->SelectUmValor(QStringLiteral("select apu_id from apuracao where apu_mes=") +
                                   NumeroSQL(e.ini.month()) + QStringLiteral(" and apu_ano=") +
                                   NumeroSQL(e.ini.year()))
                   .toInt(&ok);
    if (!ok) {
        // A closing interrupted before its figures is told with what finishes it.
        const QString emFechamento = MsgMesEmFechamento(e.ini);
        MostraMensagem(emFechamento.isEmpty()
                           ? QStringLiteral("Não é possível gerar o Sped desse mês pois não existe apuração "
                                            "gerada para o período.")
                           : emFechamento);
        return;
    }
    if (const QString recusa = RecusaExportacoesSpedFiscal(e.ini, e.fim); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return;
    }
    if (!RegistrosEmpresa(e)) return;

    // Block C waits beside the file until block 0, made from the notes, has been written.
    e.blocoCGuardado = std::make_shared<LinhasGuardadas>(arquivo);
    if (const int erro = e.blocoCGuardado->Erro()) {
        GuardaCausaFalhaGravacao(erro);
        AvisaArquivoNaoGravado(arquivo);
        return;
    }
    NotasSpedFiscal(e, [&form](int feitas) { form.setWindowTitle(TituloProgressoAF(form.op, feitas)); });
    // before block 0: their items go to 0200
    ExportacoesSpedFiscal(e);
    Etapa(EtapasFormSpedFiscal().BlocoD, e);
    if (e.ini.month() == 2) Etapa(EtapasFormSpedFiscal().Inventario, e);
    Etapa(EtapasFormSpedFiscal().BlocoC400, e);
    e.blocoC << e.energia;
    Etapa(EtapasFormSpedFiscal().BlocoK, e);

    ColecoesSped& c = e.colecoes;
    form.GeraBloco0Cadastros(c.participantes, c.itens, c.unidades, c.naturezas, c.textos, c.servicos,
                             c.contas, e.fim, &e.avisos);
    e.arquivo << c.participantes << c.unidades << c.itens << c.naturezas << c.textos;
    e.arquivo << QStringLiteral("|0990|") + QString::number(e.arquivo.size() + 1) + u'|';
    Etapa(EtapasFormSpedFiscal().BlocoB, e);

    GravacaoSped gravacao(arquivo);
    gravacao.Escreve(e.arquivo);
    gravacao.EscreveBloco(QStringLiteral("C"), e.blocoCGuardado.get(), e.blocoC);
    gravacao.EscreveBloco(QStringLiteral("D"), nullptr, e.blocoD);
    e.arquivo.clear();
    Etapa(EtapasFormSpedFiscal().BlocoE, e);
    // Refused before block E is written: the temporary goes with the run, nothing takes the name.
    if (!e.recusa.isEmpty()) {
        MostraMensagem(e.recusa);
        return;
    }
    if (const QString divergencia = DivergenciaObrigacoesE116(e.blocoE); !divergencia.isEmpty()) {
        MostraMensagem(divergencia);
        return;
    }
    e.arquivo << e.blocoE;
    Etapa(EtapasFormSpedFiscal().BlocosGHK1, e);
    gravacao.Escreve(e.arquivo);
    // A file that did not reach the disk is not reported as generated.
    if (!gravacao.Conclui()) {
        AvisaArquivoNaoGravado(arquivo);
        return;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado."));
    if (!e.avisos.isEmpty()) TdmoB::TelaRelatorioWeb(e.avisos);
}
