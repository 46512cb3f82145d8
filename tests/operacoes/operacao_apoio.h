#pragma once
// What the operations made through the screens share: the party and the products an operation names, the
// company's clock at the operation's instant, the sale's payment as the payments form takes it, and the
// month closed with its EFD ICMS/IPI made by the fiscal files' form.
#include "core/formularios.h"
#include "core/moeda.h"
#include "tests/notes/ciclo_nota_apoio.h"

#include <QDate>
#include <QDateTime>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <string>

class TfrmNotasPag;

class OperacaoNaTela : public CicloNota {
protected:
    // What a trail changes of the program's globals is given back when it ends: the EFD's file chooser,
    // the company's clock and the forms' interceptor.
    void SetUp() override;
    void TearDown() override;
    // The dialogs the operation opens go to `formulario` until the trail ends.
    void InterceptaFormularios(InterceptadorFormularios formulario);
    // The screens every operation answers alike, from its folder's lines: the party's search takes the
    // line `parte` names (its id first), the payments form "pagamento=", the transport is left as it is, and
    // a counterpart's items get our own codes ("codigo=", in the document's order); -1 for another screen.
    int TelaComum(QDialog& d, const QString& nome, const QMultiMap<QString, QString>& operacao,
                  const QString& parte = QStringLiteral("cliente"));
    // "id|name|UF|CNPJ|IE|city code|city|CEP[|country code|country]": the party as the registry keeps it,
    // its city known (Brazil unless named).
    static void Cliente(const QString& cliente);
    // "UF|city code|city|IE": a company of another state than Bahia's, as the company's screen keeps it
    // (each test's start puts Bahia's back); nothing when empty.
    static void Empresa(const QString& empresa);
    // "code|NCM|origin|CST inside the state|CST outside[|MVA inside, %[|CST from abroad[|MVA outside, %]]]":
    // in the stock
    // `estoque` with 10.
    static void Produto(const QString& produto, int estoque = 1);
    // "code|CST|nature" each: the situation of PIS/COFINS the law gives the goods' sale and the nature of its
    // revenue, as the product screen keeps them; the other `produtos` ("code|...") by the operation.
    static void SituacoesPisCofins(const QList<QString>& produtos, const QList<QString>& situacoes);
    // "<chave>=code|value" lines: the registry column `coluna` of those products (`marca` where the line has
    // no value), null on the operation's other products.
    static void MarcaProdutos(const QMultiMap<QString, QString>& operacao, const char* coluna,
                              const char* chave, const QString& marca = {});
    // "producao=product|quantity|instant" and its "estrutura=product|component|quantity per unit" lines: the
    // product made here by that recipe (version V1) and the clock at the lot's instant; false when the
    // operation makes nothing.
    static bool PreparaProducao(const QMultiMap<QString, QString>& operacao, QString& produto, Moeda& quant);
    // "way[|kind]" chosen in the payments form (its first way when empty) and saved.
    static void Pagamento(TfrmNotasPag& p, const QString& pagamento);
    // The company's clock and the server's at the instant of its state's wall clock.
    static void Agora(const QDateTime& instante);
    static RespostaDialogo Valor(double v);
    // The month of `dia` closed from the apportionment screen once the next one began, and its EFD ICMS/IPI
    // made into `arquivo` (where EscolheArquivoSpedFiscal points) and read back, line by line.
    static QStringList EfdDoMes(const QDate& dia, const QString& arquivo);
    // The month's EFD-Contribuições made by the same form into `arquivo` (once its EFD ICMS/IPI is done),
    // read back line by line.
    static QStringList ContribuicoesDoMes(const QDate& dia, const QString& arquivo);

    // The month's partial anticipation sheet as the reports' menu makes it (into `arquivo`), one line per
    // item row, in the books' form: the register "ITEM" in the place of the first column (the origin's
    // CNPJ), field k the sheet's column k.
    static QStringList AntecipacaoDoMes(const QDate& dia, const QString& arquivo);

    // The GNRE batch of the notes of `dia`, made by the tree's item at `quando` ("Um período", every state;
    // the guides already due made with their exit's due date) against the portal's configurations played
    // on loopback, and read back as its text; the batch's schema refusal and the guides it couldn't make,
    // if any, in `erros`.
    static QStringList LoteGnreDoDia(const QDate& dia, const QDateTime& quando, QString& erros);

    // What the operation showed, for a failure's message: the screens it opened and the messages.
    std::string Visto() const;
    QStringList abertos_;

private:
    InterceptadorFormularios antesInterceptador_;
    bool interceptou_ = false;
    std::function<QString(const QString&)> antesArquivo_;
    std::function<QDateTime()> instanteAntes_;
};
