#pragma once
// The rules of the company data screen without its widgets: reading the single CONFIG row, the
// checks of "Confirmar" in their order, the statement that stores it, and the identity check the
// start-up makes before normal work.
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// The screen's fields as texts, as they stand on the screen.
struct DadosEmpresa {
    QString cnpj; // the 14 digits
    QString ie;
    QString nome;
    QString municipio;
    QString uf;
    QString logradouro;
    QString numero;
    QString complemento;
    QString bairro;
    QString cep;
    QString contato;
    QString telefone;
    QString fax;
    QString diferimento;
    QChar regime = u'P'; // 'P' presumed profit, 'R' actual profit, 'S' Simples Nacional (refused)
    QString codigoFiscal;
    QString serieNFe;
    QString filial;
    QString serieNFCe;
};

enum class CampoEmpresa {
    Nenhum,
    Nome,
    CNPJ,
    IE,
    Municipio,
    UF,
    Logradouro,
    Numero,
    Cep,
    Contato,
    Telefone,
    CodigoFiscal,
    SerieNFe,
    SerieNFCe,
    Filial,
    Regime,
};

// A company under the Simples Nacional states CRT 1 and CSOSN codes on its notes, and its books differ:
// this program states the normal regime (CRT 3) alone, so such a company is refused in these words.
extern const QString MsgSimplesNacionalNaoAtendido;

// The first check that failed: the field to focus and its message. An empty message means the user
// was told already (the state registration check speaks for itself).
struct FalhaEmpresa {
    CampoEmpresa campo = CampoEmpresa::Nenhum;
    QString mensagem;
    bool Aceito() const { return campo == CampoEmpresa::Nenhum; }
};

// A valid CNPJ and a state registration valid for `uf` (no message).
bool IdentidadeEmpresaValida(const QString& cnpj, const QString& ie, const QString& uf);

// The checks of "Confirmar" in their order, the company's state first.
FalhaEmpresa ValidaEmpresa(const DadosEmpresa& dados);

// The PIS/COFINS regime chosen beside the income-tax regime `regime` ('P', 'R' or 'S'): the "lucro presumido"
// is in the cumulative regime without a choice (Lei 10.637/2002 art. 8º II, Lei 10.833/2003 art. 10 II);
// empty when `cumulativo` fits, else why, in words.
QString FalhaRegimeContribuicoes(QChar regime, bool cumulativo);
// The PIS/COFINS regime the screen proposes for `regime`: the cumulative one for the "lucro presumido" (the
// same acts), the non-cumulative one, the usual one, for the "lucro real" (Lei 10.637/2002 art. 8º, Lei
// 10.833/2003 art. 10 list its exceptions).
bool PropoeRegimeCumulativo(QChar regime);

// A city's name as the city table keeps it: trimmed, without quotes or accents, upper-cased.
QString NomeCidadeLimpo(const QString& nome);
// The 7-digit IBGE code of the company's city in TA_CIDADE; empty when the table has no such city.
QString CodigoCidadeEmpresa(const QString& uf, const QString& municipio);
// The names of the state's cities, in order, for the company's city list.
QStringList CidadesDaUF(const QString& uf);

// The columns of the single CONFIG row the screen saves, each as stored (trimmed text; numbers as
// digits), by column name. Read when the screen shows the row: a save claims each field on it.
using EmpresaGravada = QMap<QString, QString>;
EmpresaGravada LeEmpresaGravada();
// That row as the screen shows it; the tax id is the session's CNPJEmpresa, not the column.
DadosEmpresa DadosEmpresaDe(const EmpresaGravada& lida);
DadosEmpresa LeDadosEmpresa();

// One field this user changed: its column, the screen's name for it, and its claim ("update CONFIG set
// <coluna>=<novo> where <coluna> as read").
struct MudancaEmpresa {
    QString coluna;
    QString rotulo;
    QString comando;
};
// The fields whose value on the screen differs from `lida`, as they would be stored.
std::vector<MudancaEmpresa> MudancasEmpresa(const EmpresaGravada& lida, const DadosEmpresa& dados);
// Saves only the fields this user changed, all or none, each claimed on its value as read: a field
// another workstation changed meanwhile refuses the whole save in words. False when nothing was saved
// (the user told why); true also when nothing had changed.
bool GravaEmpresa(const EmpresaGravada& lida, const DadosEmpresa& dados);
// The refusal when `rotulo`'s field was changed on another workstation.
QString MsgCampoEmpresaOutraEstacao(const QString& rotulo);

inline const QString MsgEmpresaNaoConfirmada =
    QStringLiteral("A não confirmação dos dados da empresa impossibilita a utilização deste sistema.");

// The company's copies in the session (CNPJEmpresa, UFEmpresa, EmpresaDoGrupo) read again from CONFIG.
void RecarregaEmpresaSessao();

// The start-up's identity check: with an invalid CNPJ or state registration the company screen opens
// in its repair state; after a repair the session's copies are reloaded. False when the user refused
// to repair and the program is to end. Skipped in developer mode.
bool VerificaEmpresaInicio();
