#pragma once
// The monthly EFD-Contribuições file (the PIS/COFINS digital book): the run of the generator form's jobs
// "9" (with the save dialog) and "19"/"20" (unattended, into the automatic-files folder, then uploaded),
// the company's registers of block 0 (0000 to 0145 and 0990), the gathering of the blocks in file order
// and the end of the run. A head office takes its branches' files in; a branch writes its own file.
//
// Per-company switches, in [Interruptores] of the installation file (see shell/instalacao.h):
//     SpedContribCumulativo = the tax id of the company taxed under the cumulative regime
//     SpedContribSemCreditoFrete = the group's units whose transport documents give no credit
// The main customer group is [Empresas] Grupo.
#include "core/moeda.h"
#include "taxbooks/efd_blocos.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/cst_credito.h"
#include "taxrules/situacao_ipi.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "taxrules/credito_pessoa.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class LeituraReceitasSpedContribuicoes;
class LinhasGuardadas;

class TfrmAF;

// The group's units whose transport documents give no credit (their whole tax ids).
inline const QString InterruptorUnidadesSemCreditoFrete = QStringLiteral("SpedContribSemCreditoFrete");
inline const QString PastaArquivosAutomaticos = QStringLiteral("c:\\tempzorb\\Arquivos_Automaticos");

// A branch of the head office (a SPED_0140 row other than 1, its columns trimmed) with the lines of its
// file; none when the file could not be read or is empty, and then `causa` says which in Portuguese.
struct FilialSpedContribuicoes {
    QString cnpj, codEst, nome, uf, ie, codMun, im, suframa;
    QStringList linhas;
    QString causa;
};

// One month's withholding of one nature in 1300/1700: the month (PR_REC_RET), what was withheld
// (VL_RET_APU) and what the contribution of that month and the later ones up to the file's took of it
// (VL_RET_DED); what is left goes on (SLD_RET).
struct RetencaoControlada {
    QString natureza;
    QDate mes;
    Moeda apurado, deduzido;
};
struct RetencoesApuradas {
    std::vector<RetencaoControlada> pis, cofins;
};

// What one run holds while the blocks are written (created at its start, dropped at its end).
struct ExecucaoSpedContribuicoes {
    QString op = QStringLiteral("9");
    QDate ini, fim;
    QString ano, mes; // the texts of the file names: the year, the month padded to two digits

    bool grupo = false;      // a company of the main customer group
    bool matriz = false;     // characters 9 to 12 of the tax id are "0001"
    bool cumulativo = false; // the company taxed under the cumulative regime
    bool automatico() const { return op == u"19" || op == u"20"; }

    QString codVer;         // COD_VER by `fim`
    QString tipoEscrit;     // "0" original book, "1" rectifying
    QString numRecAnterior; // the receipt of the book a rectifying one replaces (0000 NUM_REC_ANTERIOR)
    QString codMun;         // TA_CIDADE code of the company's municipality
    QString indAtiv;        // "0" industrial, "2" other

    QStringList arquivo; // the lines of the file, in file order
    QStringList blocoA;  // A100/A170
    QStringList blocoC;  // C100 groups of the notes, then C400 to C485
    // When set, the note walk moves blocoC's lines here as it goes: they come before blocoC's.
    std::shared_ptr<LinhasGuardadas> blocoCGuardado;
    QStringList energia;   // C500/C501/C505, appended to block C
    QStringList blocoD;    // D100/D101/D105
    QStringList blocoF;    // starts with F001 and F010; the writer appends F100 and F600
    QStringList blocoP;    // P001, P010 and the P100 lines, before P200 is summed
    ColecoesSped colecoes; // participants, goods items, units, natures, texts, service items, accounts
    QStringList avisos;    // inconsistent notes, shown after the file is written

    // Every SPED_0500_CFOP row with its account, sorted by CFOP then account (two parallel lists).
    QStringList cfops, contasCfop;

    // The revenue totals of the month (four decimals), for 0111, 0145 and blocks M and P.
    Moeda receitaTotal, receitaNaoTributada, receitaExportacao, devolucoes, vendasDistribuidor, vendasMes;
    // The company's own sales of the month (vendasMes) by where they stand: notes with their freight,
    // insurance and discount, fiscal-printer coupons, services provided.
    Moeda vendasNotas, vendasCupons, vendasServicos;
    // The sums of those totals while they are taken (IniciaReceitasSpedContribuicoes to
    // ConcluiReceitasSpedContribuicoes); the notes walk of block C takes those of the notes and items.
    std::shared_ptr<LeituraReceitasSpedContribuicoes> receitasLidas;
    // The CST of every credit line of the file, by the month's revenue (the branches' with it): set where
    // the revenue is first taken, or on first use by a block written on its own (CstCreditoSped).
    std::optional<QString> cstCredito;
    // What was withheld at source from the company and its branches in the month by the nature of who
    // withheld (F600 field 02): PIS, COFINS.
    QMap<QString, std::pair<Moeda, Moeda>> retidoPorNatureza;
    // What of the withholdings, the month's and earlier months' balances, the month's contribution takes
    // (M200/M600 fields 06 or 10), and the control of each month's withholding (1300/1700); set by
    // ApuraRetencoesSpedContribuicoes.
    Moeda pisRetido, cofinsRetido;
    std::optional<RetencoesApuradas> retencoes;
    bool desoneracao = false; // payroll relief answered yes: 0145 and block P
    // Exempt revenue per nature and CST ("401 06"), with its amount as text, for M400/M410 and M800/M810.
    QStringList isentasChaves, isentasValores;
    // Read once per run where first needed: whether accounts are kept (ContasSpedEmUso), the texts of
    // the notes' natures by their id, the electricity bills' account.
    std::optional<bool> contasEmUso;
    QHash<int, QString> naturezasLidas;
    std::optional<QString> contaEnergia;
    // The head office's branches and their files, read by the run's first merge for all the others.
    std::optional<QList<FilialSpedContribuicoes>> filiais;
    // The comparison's lines of the notes the run corrected before reading the month, by note; the notes
    // found to need a correction in the month as read (changed since), corrected once it is read.
    QHash<int, QStringList> relatosCorrigidas;
    std::vector<std::function<void()>> correcoesPendentes;
    // Set while the month is first read: the notes of the book it found to correct or whose exempt
    // revenue is to be rebuilt, corrected once it is read (CorrigeNotasSpedContribuicoes).
    std::optional<std::vector<int>> notasACorrigir;
    // Set by a writer that found a document the file can't carry: nothing is written.
    bool interrompido = false;
    CstIpiC170 situacaoIpi; // C170's CST_IPI, with what it read of the registry

    std::function<void(int)> progresso; // the count of notes walked
};

// The writers of the other blocks and the head office's merge of its branches' files, set by the parts
// of the program that write them. A step without its writer adds nothing.
struct EtapasSpedContribuicoes {
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoA;    // service documents into blocoA
    std::function<void(ExecucaoSpedContribuicoes&)> NotasC;    // the notes of the month into blocoC
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoD;    // transport documents into blocoD
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoC400; // fiscal printers into blocoC
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoF;    // F100/F600 into blocoF
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoM;    // appended to the file
    std::function<void(ExecucaoSpedContribuicoes&)> BlocoP;    // appended, only with payroll relief
    std::function<void(ExecucaoSpedContribuicoes&)> Bloco1;    // appended to the file

    // Head office only. The branches' 0111 totals into the three revenue totals.
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilial0111;
    // The branches' 0140 groups into the file list, their 0500 lines into the accounts list; each
    // answers the lines it added (they count in 0990).
    std::function<int(ExecucaoSpedContribuicoes&)> ImportaFilial0140;
    std::function<int(ExecucaoSpedContribuicoes&)> ImportaFilial0500;
    // The branches' lines of each block, before the block is closed.
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialBlocoA;
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialBlocoC;
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialBlocoD;
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialBlocoF;
    // The branches' exempt revenue into the pairs, and their P010/P100 lines into blocoP.
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialM400;
    std::function<void(ExecucaoSpedContribuicoes&)> ImportaFilialBlocoP;
};
// The writers and merges of the program (efd_contribuicoes_blocos.cpp and the files beside it).
EtapasSpedContribuicoes EtapasPadraoSpedContribuicoes();
// The steps a run of the company needs and lacks ("bloco M", "filiais do bloco C" ...): while any is
// missing the file would be incomplete, so it is neither written nor announced.
QStringList EtapasFaltantesSpedContribuicoes(const ExecucaoSpedContribuicoes& e);
EtapasSpedContribuicoes& EtapasFormSpedContribuicoes();

// The upload of an unattended run's file to the maker's server; true when the server took it.
std::function<bool(const QString& arquivo)>& EnviaArquivoSpedContribuicoes();
// What the last unattended run left undone ("" when its file was written and uploaded), for the
// monthly run's log.
QString& FalhaUltimoSpedContribuicoesAutomatico();

// COD_VER of the layout in force on `fim`.
QString VersaoLeiauteSpedContribuicoes(QDate fim);
// A head office has "0001" in characters 9 to 12 of its tax id.
bool EhMatriz(const QString& cnpj);
// "Sped_Contrib_" (head office) or "Sped_Contrib_Filial_" (branch) + tax id + "_" + year + "_" + month.
QString NomeArquivoSpedContribuicoes(const QString& cnpj, const QString& ano, const QString& mes);

// The account (trimmed COD_CTA) linked to a CFOP or to one of the codes 8000 rent, 8001 services
// rendered, 8002 services taken, 1352 transport documents, 5102 fiscal-printer sales; empty when none.
QString ContaCfopSped(int cfop);
// Accounts are in use when SPED_0500 holds any row: only then is a missing account a warning.
bool ContasSpedEmUso();
// The same, asked once per run.
bool ContasSpedEmUso(ExecucaoSpedContribuicoes& e);
// Every SPED_0500_CFOP row with its account into the run's lists, for the notes' account lookup.
void CarregaContasCfop(ExecucaoSpedContribuicoes& e);

// Asks the receipt of the book a rectifying one replaces; false, with the user told when it was typed
// wrong, when there is none to write.
bool PedeReciboAnteriorSpedContribuicoes(QString& recibo);

// The run of jobs "9", "19" and "20" on the period of the form; every message of the run is its own.
void GeraSpedContribuicoes(TfrmAF& form);

// Revenue totals of the month, then 0111 (not for the cumulative-regime company) into the file list.
void ReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The same in two steps: the first takes the branches' totals and reads the coupons' and services' sums,
// in the run's view of the month when one is open; the notes walk of block C (NotasCSpedContribuicoes)
// sums the notes and items as it reads them; the second writes 0111 once block C is made, the engine
// summing the notes and items there when no walk did. A failure of the sums is thrown by the step that
// reads them.
void IniciaReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e);
void ConcluiReceitasSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The company's own revenue of the month split as 0111 splits it (its branches' not included): what ties
// its credits (CstCreditoPelaReceita). The same sums as the file's, read by the engine.
ReceitasDoPeriodo ReceitasRateioSpedContribuicoes(QDate ini, QDate fim);
// The month's returns of sales from resellers (confirmed notes not linked to another one, items and notes
// without items by the returns' CFOPs), which block P takes out of the CPRB's exclusions.
Moeda DevolucoesDistribuidorSpedContribuicoes(QDate ini, QDate fim);
// The CPRB of the run's period as block P's P100 lines state it (after ReceitasSpedContribuicoes): the IT
// services (code 00000025) on a line of their own at their rate, out of the activity's revenue, which is the
// month's sales less the resellers'; the exclusions, and the base that is left; each value rounded.
struct CprbDoPeriodo {
    Moeda vendas, servicosTI, atividade, exclusoes, base;
    bool linhaTI = false; // the IT services' line is written
    Moeda contribuicaoTI;
};
CprbDoPeriodo CprbSpedContribuicoes(const ExecucaoSpedContribuicoes& e);
// The CST the file writes for a line stored with `cst`: a credit's (50 to 56) is the month's, any other
// stays.
QString CstCreditoSped(ExecucaoSpedContribuicoes& e, const QString& cst);
// A received transport document of the month with credit, as block D writes it: CFOP, CST, value, ICMS
// (D100's), base, PIS and COFINS (D101's and D105's).
struct ConhecimentoSpedContribuicoes {
    QString cfop, cst;
    Moeda valor, icms, base, pis, cofins;
};
// Those of the run's month, in the block's order.
std::vector<ConhecimentoSpedContribuicoes> ConhecimentosSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// Blocks A, D, F (service documents, transport documents, rent, withholdings), the fiscal-printer
// registers of block C, blocks M, P and 1, and the notes walk of block C.
void BlocoASpedContribuicoes(ExecucaoSpedContribuicoes& e);
void BlocoDSpedContribuicoes(ExecucaoSpedContribuicoes& e);
void BlocoFSpedContribuicoes(ExecucaoSpedContribuicoes& e);
void BlocoC400SpedContribuicoes(ExecucaoSpedContribuicoes& e);
void BlocoMSpedContribuicoes(ExecucaoSpedContribuicoes& e);
void BlocoPSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// Why block P can't be written for the month, in words for the user; empty when it can. It states the
// goods at the general rate of Lei 12.546/2011, art. 8º-A: a month that sold goods the act takes at 1 % or
// 1,5 % would state them at the wrong rate, each rate having its own code of table 5.1.1.
QString RecusaBlocoPSpedContribuicoes(const ExecucaoSpedContribuicoes& e);
void Bloco1SpedContribuicoes(ExecucaoSpedContribuicoes& e);
// F600 of the month into blocoF (any regime), with the month's withholdings by nature: the services
// rendered as their documents state them, the notes marked as withheld at the rates of who paid them on
// the note's total. A source whose nature the registry doesn't state, or whose nature gives no rate on
// a note, is named and stops the file.
void RetencoesF600SpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The month's deduction of withholdings and their control (once per run, after the branches' F600): the
// month's contribution takes the balances, the oldest month first, up to what it owes; every earlier
// month's balance is what its own months took by the same rule, over the five years a balance lasts.
void ApuraRetencoesSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The PIS and COFINS the month owes before withholdings, as its file states them: the debits of its notes'
// lines, services rendered and coupons, less the returns of sales (cumulative, M220/M620) or the credits of
// its notes, services taken, rent, freight and electricity (non-cumulative); never below zero.
std::pair<Moeda, Moeda> ContribuicaoDoMesSpedContribuicoes(QDate ini, QDate fim);
// M220/M620's reduction for the month's returns of sales at the cumulative rate `aliquota`.
Moeda ReducaoDevolucoesCumulativa(Moeda devolucoes, Moeda aliquota);
void NotasCSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// What the run writes itself, each in an operation of its own: the notes `notas` of the book read whole,
// those their comparison corrects corrected, with the lines it reported, and their exempt revenue
// rebuilt (true when any of that changed a note); the transport documents without PIS/COFINS given the
// company's defaults, before the month is read (throws AbortaSilencioso, told, when they can't be
// written).
bool CorrigeNotasSpedContribuicoes(ExecucaoSpedContribuicoes& e, const std::vector<int>& notas);
void CompletaConhecimentosSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// The contribution on revenue (VL_CONT_APU) of the list's P100 lines summed by the revenue code the DCTF
// and the DARF take it under, in code order. Throws ErroConversao for a field that is not a number.
std::map<QString, Moeda> ContribuicaoCprbPorCodigoReceita(const QStringList& lista);
// The field at `posicao` of a line of `registro` split by SeparaTexto, read with the decimal comma.
// Throws ErroConversao, naming the register, for a field that is missing or not a number.
Moeda ValorCampoSped(const QStringList& campos, int posicao, const QString& registro);
// From December 2015 to March 2018 the zero-rated revenue (CST 06) went out as CST 49, without M400/M800;
// before and after, as 06 with its M400/M410 and M800/M810. `dia` is the document's (a coupon's, its Z
// reduction's).
bool ReceitaAliquotaZeroComoOutras(QDate dia);
// The PIS/COFINS CST a document's line is written with on `dia`: 06 as 49 in that window, any other as
// stored.
QString CstPisCofinsEscrito(const QString& cst, QDate dia);
// Adds `valor` to the exempt revenue of `chave` (nature and CST, "401 06"); a new key is appended.
void SomaReceitaIsenta(ExecucaoSpedContribuicoes& e, const QString& chave, Moeda valor);

// The payroll-relief question (interactive runs of the months whose block P is filed) into `desoneracao`.
void PerguntaDesoneracaoSpedContribuicoes(ExecucaoSpedContribuicoes& e);
// With payroll relief, 0145 into the file list.
void Registro0145SpedContribuicoes(ExecucaoSpedContribuicoes& e);
