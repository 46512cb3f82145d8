#include "taxbooks/efd_contribuicoes.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/fabricante.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "platform/caminhos.h"
#include "shell/instalacao.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_contribuicoes_filiais.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/gravacao_sped.h"

#include <QDir>
#include <QTimer>

#include <utility>

EtapasSpedContribuicoes EtapasPadraoSpedContribuicoes() {
    EtapasSpedContribuicoes et;
    et.BlocoA = BlocoASpedContribuicoes;
    et.NotasC = NotasCSpedContribuicoes;
    et.BlocoD = BlocoDSpedContribuicoes;
    et.BlocoC400 = BlocoC400SpedContribuicoes;
    et.BlocoF = BlocoFSpedContribuicoes;
    et.BlocoM = BlocoMSpedContribuicoes;
    et.BlocoP = BlocoPSpedContribuicoes;
    et.Bloco1 = Bloco1SpedContribuicoes;
    et.ImportaFilial0111 = ImportaFilial0111;
    et.ImportaFilial0140 = ImportaFilial0140;
    et.ImportaFilial0500 = ImportaFilial0500;
    et.ImportaFilialBlocoA = ImportaFilialBlocoA;
    et.ImportaFilialBlocoC = ImportaFilialBlocoC;
    et.ImportaFilialBlocoD = ImportaFilialBlocoD;
    et.ImportaFilialBlocoF = ImportaFilialBlocoF;
    et.ImportaFilialM400 = ImportaFilialM400;
    et.ImportaFilialBlocoP = ImportaFilialBlocoP;
    return et;
}

EtapasSpedContribuicoes& EtapasFormSpedContribuicoes() {
    static EtapasSpedContribuicoes etapas = EtapasPadraoSpedContribuicoes();
    return etapas;
}

QStringList EtapasFaltantesSpedContribuicoes(const ExecucaoSpedContribuicoes& e) {
    const EtapasSpedContribuicoes& et = EtapasFormSpedContribuicoes();
    QStringList faltam;
    const auto confere = [&faltam](bool presente, const char* nome) {
        if (!presente) faltam << QString::fromUtf8(nome);
    };
    confere(bool(et.BlocoA), "bloco A");
    confere(bool(et.NotasC) && bool(et.BlocoC400), "bloco C");
    if (!e.cumulativo) confere(bool(et.BlocoD), "bloco D");
    confere(bool(et.BlocoF), "bloco F");
    confere(bool(et.BlocoM), "bloco M");
    if (e.desoneracao) confere(bool(et.BlocoP), "bloco P");
    confere(bool(et.Bloco1), "bloco 1");
    if (e.matriz)
        confere(et.ImportaFilial0111 && et.ImportaFilial0140 && et.ImportaFilial0500 &&
                    et.ImportaFilialBlocoA && et.ImportaFilialBlocoC && et.ImportaFilialBlocoD &&
                    et.ImportaFilialBlocoF && et.ImportaFilialM400 &&
                    (!e.desoneracao || et.ImportaFilialBlocoP),
                "arquivos das filiais");
    return faltam;
}

QString& FalhaUltimoSpedContribuicoesAutomatico() {
    static QString falha;
    return falha;
}

std::function<bool(const QString& arquivo)>& EnviaArquivoSpedContribuicoes() {
    static std::function<bool(const QString&)> envia = [](const QString& arquivo) {
        return TfrmWeb::Upload_Zorb(EnderecoFabricante(QStringLiteral("/upload/upload.php")),
                                    plataforma::MapeiaCaminho(arquivo));
    };
    return envia;
}

QString VersaoLeiauteSpedContribuicoes(QDate fim) {
    if (fim >= QDate(2020, 1, 1)) return QStringLiteral("006");
    if (fim >= QDate(2019, 1, 1)) return QStringLiteral("005");
    if (fim >= QDate(2018, 6, 1)) return QStringLiteral("004");
    if (fim >= QDate(2012, 7, 1)) return QStringLiteral("003");
    return QStringLiteral("002");
}

bool EhMatriz(const QString& cnpj) {
    return cnpj.mid(8, 4) == u"0001";
}

QString NomeArquivoSpedContribuicoes(const QString& cnpj, const QString& ano, const QString& mes) {
    return (EhMatriz(cnpj) ? QStringLiteral("Sped_Contrib_") : QStringLiteral("Sped_Contrib_Filial_")) +
           cnpj + u'_' + ano + u'_' + mes.rightJustified(2, u'0') + QStringLiteral(".txt");
}

QString ContaCfopSped(int cfop) {
    return Bdfb
        ->SelectUmValor(
            QStringLiteral("select first 1 cod_cta from sped_0500 a,sped_0500_cfop b where a.spe_id=b.spe_id "
                           "and b.cfop=") +
            NumeroSQL(cfop) + QStringLiteral(" order by a.cod_cta"))
        .trimmed();
}

bool ContasSpedEmUso() {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from sped_0500")) != u"0";
}

bool ContasSpedEmUso(ExecucaoSpedContribuicoes& e) {
    if (!e.contasEmUso) e.contasEmUso = ContasSpedEmUso();
    return *e.contasEmUso;
}

void CarregaContasCfop(ExecucaoSpedContribuicoes& e) {
    TNQuery q(QStringLiteral("select b.cfop,a.cod_cta from sped_0500 a,sped_0500_cfop b where "
                             "a.spe_id=b.spe_id order by b.cfop,a.cod_cta"));
    for (; !q.Eof(); q.Next()) {
        e.cfops << q.Fields(0).AsString().trimmed();
        e.contasCfop << q.Fields(1).AsString().trimmed();
    }
}

namespace {

// The company's registry texts go into bar-separated lines: a bar or a line break typed there would
// shift every later field.
QString Campo(const TZorbQuery& q, const char* coluna) {
    return LimpaTextoSped(q.FieldByName(QLatin1String(coluna)).AsString());
}

// 0000, 0001, 0100 and 0110. False when the run is to end (told already).
bool RegistrosEmpresa(ExecucaoSpedContribuicoes& e, QString& nome, QString& ie, QString& im, QString& suframa,
                      QString& uf) {
    TNQuery cfg(QStringLiteral(
        "select pro_municipio,pro_industrial,pro_nome,pro_suframa,pro_uf,pro_ie,pro_im from config"));
    e.codMun = CodigoMunicipioEmpresa(Campo(cfg, "PRO_MUNICIPIO"));
    if (e.codMun.isEmpty()) return false;
    e.indAtiv = Campo(cfg, "PRO_INDUSTRIAL").trimmed() == u"S" ? QStringLiteral("0") : QStringLiteral("2");
    nome = Campo(cfg, "PRO_NOME");
    ie = Campo(cfg, "PRO_IE");
    im = Campo(cfg, "PRO_IM");
    suframa = Campo(cfg, "PRO_SUFRAMA");
    uf = Campo(cfg, "PRO_UF");

    e.arquivo << LinhaSped(QStringLiteral("0000"),
                           {e.codVer, e.tipoEscrit, QString(), e.numRecAnterior, SpedData(e.ini),
                            SpedData(e.fim), CortaTexto(nome, 100), CNPJEmpresa, UFEmpresa, e.codMun, suframa,
                            QStringLiteral("00"), e.indAtiv})
              << QStringLiteral("|0001|0|");

    if (!LinhaContabilistaSped(e.arquivo)) return false;

    if (e.fim < QDate(2012, 7, 1))
        e.arquivo << QStringLiteral("|0110|1|2|1|");
    else
        // The cumulative regime states how it keeps its revenue (IND_REG_CUM): this book details it in
        // blocks A, C, D and F, "9"; it takes no credits, so it names no method of apportioning them
        // (IND_APRO_CRED) (Guia Prático da EFD-Contribuições, register 0110, fields 03 and 05). The
        // non-cumulative one names it only for shared credits, known with the month's revenue (0111).
        e.arquivo << (e.cumulativo ? QStringLiteral("|0110|2||1|9|") : QStringLiteral("|0110|1|2|1||"));
    return true;
}

void Etapa(const std::function<void(ExecucaoSpedContribuicoes&)>& etapa, ExecucaoSpedContribuicoes& e) {
    if (etapa) etapa(e);
}

int EtapaContada(const std::function<int(ExecucaoSpedContribuicoes&)>& etapa, ExecucaoSpedContribuicoes& e) {
    return etapa ? etapa(e) : 0;
}

// Blocks A, C, D, F and I in file order, each closed after the head office took its branches' lines.
void BlocosDocumentos(ExecucaoSpedContribuicoes& e, GravacaoSped& gravacao) {
    const EtapasSpedContribuicoes& etapas = EtapasFormSpedContribuicoes();
    const QString cnpj = CNPJEmpresa;

    if (e.matriz) Etapa(etapas.ImportaFilialBlocoA, e);
    if (e.blocoA.isEmpty()) {
        gravacao.Escreve({QStringLiteral("|A001|1|"), QStringLiteral("|A990|2|")});
    } else {
        gravacao.Escreve({QStringLiteral("|A001|0|"), QStringLiteral("|A010|") + cnpj + u'|'});
        gravacao.Escreve(e.blocoA);
        gravacao.Escreve(QStringLiteral("|A990|") + QString::number(e.blocoA.size() + 3) + u'|');
    }

    e.blocoC << e.energia;
    if (e.matriz) Etapa(etapas.ImportaFilialBlocoC, e);
    const qint64 linhasC = e.blocoC.size() + (e.blocoCGuardado ? e.blocoCGuardado->Quantidade() : 0);
    gravacao.Escreve({QStringLiteral("|C001|0|"), QStringLiteral("|C010|") + cnpj + QStringLiteral("|2|")});
    if (e.blocoCGuardado) gravacao.Escreve(*e.blocoCGuardado);
    gravacao.Escreve(e.blocoC);
    gravacao.Escreve(QStringLiteral("|C990|") + QString::number(linhasC + 3) + u'|');

    if (e.matriz) Etapa(etapas.ImportaFilialBlocoD, e);
    gravacao.Escreve({QStringLiteral("|D001|0|"), QStringLiteral("|D010|") + cnpj + u'|'});
    gravacao.Escreve(e.blocoD);
    gravacao.Escreve(QStringLiteral("|D990|") + QString::number(e.blocoD.size() + 3) + u'|');

    if (e.matriz) Etapa(etapas.ImportaFilialBlocoF, e);
    gravacao.Escreve(e.blocoF);
    gravacao.Escreve(QStringLiteral("|F990|") + QString::number(e.blocoF.size() + 1) + u'|');

    // Every block opens and closes in every file, the one of the financial institutions' operations
    // without data (Guia Prático EFD-Contribuições: "A apresentação de todos os blocos ... é obrigatória,
    // sendo que o registro de abertura do bloco indicará se haverá ou não informação"), whatever the regime.
    gravacao.Escreve({QStringLiteral("|I001|1|"), QStringLiteral("|I990|2|")});
}

// A branch's amount that can't be read is told and stops the run: no file rather than a wrong total.
bool SemErroDeConversao(const std::function<void()>& passo) {
    try {
        passo();
        return true;
    } catch (const ErroConversao& erro) {
        MostraMensagem(QString::fromUtf8(erro.what()));
        return false;
    }
}

// The company's texts of 0000 that 0140 repeats.
struct TextosEmpresa {
    QString razao, ie, im, suframa, uf;
};

// Every block of the file read from the month and written towards `arquivo`, not yet put in place; null
// when the run is to end (told already).
std::unique_ptr<GravacaoSped> EscreveArquivo(TfrmAF& form, ExecucaoSpedContribuicoes& e,
                                             const QString& arquivo, const TextosEmpresa& empresa) {
    const EtapasSpedContribuicoes& etapas = EtapasFormSpedContribuicoes();
    // 0111 to 0145 follow 0110 once the blocks of documents are made.
    if (!SemErroDeConversao([&e] { IniciaReceitasSpedContribuicoes(e); })) return nullptr;
    Etapa(etapas.BlocoA, e);
    if (e.interrompido) return nullptr;
    CarregaContasCfop(e);
    // Block C waits beside the file until block 0, made from the notes, has been written.
    e.blocoCGuardado = std::make_shared<LinhasGuardadas>(arquivo);
    if (const int erro = e.blocoCGuardado->Erro()) {
        GuardaCausaFalhaGravacao(erro);
        AvisaArquivoNaoGravado(arquivo);
        return nullptr;
    }
    e.progresso = [&form](int feitas) { form.setWindowTitle(TituloProgressoAF(form.op, feitas)); };
    Etapa(etapas.NotasC, e);
    if (e.interrompido) return nullptr;
    if (!e.cumulativo) Etapa(etapas.BlocoD, e);
    Etapa(etapas.BlocoC400, e);
    if (e.interrompido) return nullptr;
    e.blocoF << QStringLiteral("|F001|0|") << QStringLiteral("|F010|") + CNPJEmpresa + u'|';
    Etapa(etapas.BlocoF, e);
    if (e.interrompido) return nullptr;

    if (!SemErroDeConversao([&e] { ConcluiReceitasSpedContribuicoes(e); })) return nullptr;
    e.arquivo << LinhaSped(QStringLiteral("0140"),
                           {QStringLiteral("MATRIZ"), empresa.razao.trimmed(), CNPJEmpresa,
                            empresa.uf.trimmed(), empresa.ie.trimmed(), e.codMun, empresa.im.trimmed(),
                            empresa.suframa.trimmed()});
    Registro0145SpedContribuicoes(e);
    const int linhasEmpresa = e.arquivo.size();

    ColecoesSped& c = e.colecoes;
    form.GeraBloco0Cadastros(c.participantes, c.itens, c.unidades, c.naturezas, c.textos, c.servicos,
                             c.contas, e.fim, &e.avisos);
    e.arquivo << c.participantes << c.unidades << c.itens << c.servicos << c.naturezas << c.textos;
    int conta0990 = linhasEmpresa + 1 + c.participantes.size() + c.unidades.size() + c.itens.size() +
                    c.servicos.size() + c.naturezas.size() + c.textos.size() + c.contas.size();
    if (e.matriz) {
        conta0990 += EtapaContada(etapas.ImportaFilial0140, e);
        conta0990 += EtapaContada(etapas.ImportaFilial0500, e);
    }
    e.arquivo << c.contas << QStringLiteral("|0990|") + QString::number(conta0990) + u'|';

    auto gravacao = std::make_unique<GravacaoSped>(arquivo);
    gravacao->Escreve(e.arquivo);
    e.arquivo.clear();
    if (!SemErroDeConversao([&e, &etapas, &gravacao] {
            BlocosDocumentos(e, *gravacao);
            Etapa(etapas.BlocoM, e);
            // Without the contribution on revenue the block opens and closes without data, as every block
            // of the layout does.
            if (e.desoneracao)
                Etapa(etapas.BlocoP, e);
            else if (BlocoPNoLeiauteContribuicoes(e.fim))
                e.arquivo << QStringLiteral("|P001|1|") << QStringLiteral("|P990|2|");
            Etapa(etapas.Bloco1, e);
        }))
        return nullptr;
    gravacao->Escreve(e.arquivo);
    return gravacao;
}

// The file of one view of the month. Its first reading notes the notes to correct; they are corrected
// once it is read, and only when that changed a note is the month read again, so that the file states
// the corrected figures. Null when the run is to end (told already).
std::unique_ptr<GravacaoSped> EscreveArquivoDoMes(TfrmAF& form, ExecucaoSpedContribuicoes& e,
                                                  const QString& arquivo, const TextosEmpresa& empresa) {
    const ExecucaoSpedContribuicoes inicio = e;
    e.notasACorrigir.emplace();
    std::unique_ptr<GravacaoSped> gravacao;
    // What the first reading tells is told once it is known to stand, not again by the second.
    MensagensRetidas primeiraLeitura;
    {
        const LeiturasJuntas mes;
        gravacao = EscreveArquivo(form, e, arquivo, empresa);
    }
    primeiraLeitura.Solta();
    const std::vector<int> notas = *std::exchange(e.notasACorrigir, std::nullopt);
    if (notas.empty() || !CorrigeNotasSpedContribuicoes(e, notas) || !gravacao) return gravacao;
    primeiraLeitura.Descarta();
    gravacao.reset();
    QHash<int, QStringList> relatos = std::move(e.relatosCorrigidas);
    e = inicio;
    e.relatosCorrigidas = std::move(relatos);
    const LeiturasJuntas mes;
    return EscreveArquivo(form, e, arquivo, empresa);
}

} // namespace

bool PedeReciboAnteriorSpedContribuicoes(QString& recibo) {
    QString texto;
    if (!PedeTexto(QStringLiteral("Número do recibo da escrituração que este arquivo retifica:"), texto))
        return false;
    texto = texto.trimmed();
    if (texto.isEmpty() || texto.size() > 41 || texto.contains(u'|') || texto.contains(u'\n')) {
        MostraMensagem(QStringLiteral("O arquivo retificador não foi gerado: informe o número do recibo da "
                                      "escrituração a retificar, com até 41 caracteres."));
        return false;
    }
    recibo = texto;
    return true;
}

void GeraSpedContribuicoes(TfrmAF& form) {
    ExecucaoSpedContribuicoes e;
    FalhaUltimoSpedContribuicoesAutomatico() = QStringLiteral("arquivo não gerado");
    e.op = form.op;
    e.grupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
    e.matriz = EhMatriz(CNPJEmpresa);
    e.ano = form.TextoAno();
    e.mes = form.TextoMes();
    // the regime of the file's own year, whenever the file is made
    e.cumulativo = EmpresaCumulativaContribuicoes(QDate(e.ano.toInt(), e.mes.toInt(), 1));

    const QString nome = NomeArquivoSpedContribuicoes(CNPJEmpresa, e.ano, e.mes);
    QString arquivo;
    if (e.automatico()) {
        // Nobody is there to choose: the file goes where the monthly upload picks it up.
        if (!CriaPastas(PastaArquivosAutomaticos)) {
            AvisaPastaNaoCriada(PastaArquivosAutomaticos);
            return;
        }
        arquivo = PastaArquivosAutomaticos + u'\\' + nome;
    } else {
        arquivo = EscolheArquivoSpedFiscal()(nome);
        if (arquivo.isEmpty()) return;
    }

    e.ini = form.Inicio();
    e.fim = form.Fim();
    e.codVer = VersaoLeiauteSpedContribuicoes(e.fim);
    e.tipoEscrit = form.CodFin();
    // A rectifying book names the receipt of the one it replaces (Guia Prático da EFD-Contribuições,
    // 0000 field 04 NUM_REC_ANTERIOR, 41 characters, required when TIPO_ESCRIT is 1).
    if (e.tipoEscrit == u"1" && !PedeReciboAnteriorSpedContribuicoes(e.numRecAnterior)) return;

    QString razao, ie, im, suframa, uf;
    if (!RegistrosEmpresa(e, razao, ie, im, suframa, uf)) return;
    // The company's file stands for every establishment: without a branch's file it would be short.
    if (e.matriz) {
        if (const QString recusa = FiliaisSemArquivoSpedContribuicoes(e); !recusa.isEmpty()) {
            MostraMensagem(recusa);
            FalhaUltimoSpedContribuicoesAutomatico() = recusa;
            return;
        }
    }
    PerguntaDesoneracaoSpedContribuicoes(e);
    if (const QString recusa = RecusaBlocoPSpedContribuicoes(e); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        FalhaUltimoSpedContribuicoesAutomatico() = recusa;
        return;
    }
    // A file without every block the period needs would be refused by the validation program.
    if (const QStringList faltam = EtapasFaltantesSpedContribuicoes(e); !faltam.isEmpty()) {
        MostraMensagem(QStringLiteral("O arquivo não será gerado: faltam nesta versão ") +
                       faltam.join(QStringLiteral(", ")) + u'.');
        FalhaUltimoSpedContribuicoesAutomatico() =
            QStringLiteral("arquivo não gerado, faltam ") + faltam.join(QStringLiteral(", "));
        return;
    }

    // Every figure of the file comes from one view of the month, so that what another workstation
    // confirms meanwhile is everywhere in it or nowhere.
    if (!e.cumulativo) CompletaConhecimentosSpedContribuicoes(e);
    std::unique_ptr<GravacaoSped> gravacao =
        EscreveArquivoDoMes(form, e, arquivo, {razao, ie, im, suframa, uf});
    // A file that did not reach the disk is neither uploaded nor reported as generated.
    const bool gravado = gravacao && gravacao->Conclui();
    if (gravacao && !gravado) AvisaArquivoNaoGravado(arquivo);
    gravacao.reset();
    // Notes found to correct in the month the file was made from (changed after the run's corrections).
    for (const auto& corrige : std::exchange(e.correcoesPendentes, {})) {
        try {
            corrige();
        } catch (const AbortaSilencioso&) {
            // told; the note is corrected by the next run
        }
    }
    if (!gravado) return;
    if (e.automatico()) {
        // Nobody watches the unattended run: a refused upload is left for the monthly run to report.
        const auto& envia = EnviaArquivoSpedContribuicoes();
        FalhaUltimoSpedContribuicoesAutomatico() =
            envia && envia(arquivo)
                ? QString()
                : QStringLiteral("envio do arquivo ") + arquivo + QStringLiteral(" falhou");
        form.timFechar->start();
        return;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado."));
    if (!e.avisos.isEmpty()) TdmoB::TelaRelatorioWeb(e.avisos);
}
