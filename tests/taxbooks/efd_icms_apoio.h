#pragma once
// Notes, items and company data for the EFD ICMS/IPI tests. Each test takes note ids and a month of
// its own, so the month's walk sees only its notes.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

struct NotaEfd {
    int id;
    QDate data;
    QString es = QStringLiteral("S");
    QString lanEmi = QStringLiteral("E");
    QString modelo = QStringLiteral("55");
    QString uf = QStringLiteral("SP");
    int cfop = 5102;
    int pId = 0; // 0: none
    int serie = 1;
    double numero = 1;
    double vtotal = 0, vp = 0, desconto = 0, frete = 0, seguro = 0, despesa = 0;
    double bcIcms = 0, vIcms = 0, bcSt = 0, vSt = 0, vipi = 0, vpis = 0, vcofins = 0;
    QString extra = {}; // more "col=value" pairs
};
void InsereNotaEfd(const NotaEfd& n);

// An electricity purchase taken from a supplier on 10/04/2025: number 123458, CFOP 1.252, 800,00 with 164,00
// of ICMS, of NOT_MODELO `modelo` and access key `chave` (none when empty).
void InsereEnergiaEfd(int id, const QString& modelo, const QString& chave, int pId = 0);

struct ItemEfd {
    QString matId;
    int cfop = 5102;
    QString cst = QStringLiteral("000");
    double quant = 1, prven = 0, bcIcms = 0, aliq = 0, vIcms = 0;
    double bcSt = 0, aliqSt = 0, vSt = 0, vipi = 0, despesa = 0, rbc = 0;
    double pis = 0, cofins = 0;
    double ipiCusto = 0; // the part of `despesa` that is IPI taken as cost
};
// Items are numbered in the order they are inserted.
void InsereItemEfd(int not_id, const ItemEfd& i);

// A nature of operation of its own key.
void InsereNatureza(int id, const QString& texto);

// The company: SP, tax id 12345678000195, municipality "Cidade Efd Teste" (code 3599901) in CONFIG and
// TA_CIDADE, one accountant; not industrial; no IPI class.
void PreparaEmpresaEfd();
// An APURACAO row for the month (removed by RemoveApuracoesEfd: years 2015 and from 2030 on).
void InsereApuracaoEfd(int mes, int ano);
void RemoveApuracoesEfd();

// Job "7" of the generator form run for the month, writing where EscolheArquivoSpedFiscal says.
void GeraSpedFiscalPeloForm(int mes, int ano);

// The fields of a file line, the register code left out.
QStringList CamposDaLinha(const QString& linha);

// True when a warning page (c:\tempzorb\rel<n>.htm, shown after a file is written) holds the text.
bool PaginaDeAvisosContem(const QString& texto);

// Whole runs of the generator form's job "7", the file written to a temporary folder and read back.
// SetUp of each test calls PreparaArquivo; a TearDown of its own ends with this one.
class ArquivoSpedFiscalTeste : public ::testing::Test {
protected:
    // Database, company and clock at `agora`; the file is chosen in the temporary folder.
    void PreparaArquivo(const QDateTime& agora);
    void TearDown() override;
    // Runs the form's generation for the month; true when a file was written.
    bool Gera(int mes, int ano);
    QStringList Linhas() const;

    QTemporaryDir pasta_;
    QString arquivo_, proposto_;

private:
    std::function<QString(const QString&)> antigo_;
};

// The installation file of one test (ZORB_INSTALACAO.INI beside the executable); the one before is put back.
class InstalacaoDoTeste {
public:
    explicit InstalacaoDoTeste(const QByteArray& conteudo);
    ~InstalacaoDoTeste();
    InstalacaoDoTeste(const InstalacaoDoTeste&) = delete;
    InstalacaoDoTeste& operator=(const InstalacaoDoTeste&) = delete;

private:
    bool existia_ = false;
    QByteArray antes_;
};
