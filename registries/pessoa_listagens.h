#pragma once
// Work on the whole persons table from the registry's "Outras..." menu: the listing (a text page or an
// HTML table saved for a spreadsheet program), the clean-up of persons nothing refers to, and the
// re-save of every person through the person writer.
#include <QString>
#include <QStringList>

#include <functional>

struct OpcoesListagemPessoas {
    enum Tipo { Simples = 1, Detalhada = 2, PorApelido = 3 };
    enum Pessoas { Juridicas = 1, Fisicas = 2, Todas = 3 };
    enum Papel { Clientes = 1, Fornecedores = 2, Ambos = 3 };

    bool porNome = false;
    int tipo = Simples;
    int pessoas = Todas;
    int papel = Ambos;
    // P_ID of the seller whose persons are listed; 0 for every seller.
    int vendedor = 0;
};

QString ConsultaListagemPessoas(const OpcoesListagemPessoas& opcoes);
// The lines of the text page; `tituloVendedor` is "Vendedor: <name>" or "Todos os Vendedores".
QStringList ListagemPessoasTexto(const OpcoesListagemPessoas& opcoes, const QString& tituloVendedor);
// The HTML table for a spreadsheet program ("Simples" and "Detalhada").
QStringList ListagemPessoasPlanilha(const OpcoesListagemPessoas& opcoes);

// Asks the listing's choices and produces it; the page's or the file's path, empty when nothing was made.
QString ListagemPessoas();
// The save dialog of the spreadsheet format, given the suggested name; empty when cancelled. Tests
// replace it.
std::function<QString(const QString& nome)>& EscolheArquivoListagemPessoas();

// The 22 table/column pairs that refer to a person, in the order the clean-up counts them.
struct ReferenciaPessoa {
    const char* cabecalho;
    const char* tabela;
    const char* coluna;
};
extern const ReferenciaPessoa ReferenciasPessoa[22];

// Behind the operator-authorisation prompt: counts the references of the first N persons into a
// spreadsheet and deletes those nothing refers to; persons with a note or an A100 document are skipped.
// `legenda` gets the progress. The spreadsheet's path, empty when nothing ran.
QString ManutencaoPessoas(const std::function<void(const QString&)>& legenda);

// Behind the operator-authorisation prompt ("Inválida." on a wrong answer): every person re-saved.
void ValidacaoCadastroPessoas();
