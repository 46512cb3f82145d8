#include "registries/pessoa_listagens.h"

#include "core/aborta.h"
#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/relatorioweb.h"
#include "core/servicossistema.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "registries/frmpessoa.h"
#include "shell/autorizacao_administrador.h"

#include <QHash>

namespace {

QString Condicoes(const OpcoesListagemPessoas& o) {
    QString c;
    if (o.pessoas == OpcoesListagemPessoas::Juridicas) c += QStringLiteral(" and p_pfpj=\"J\"");
    if (o.pessoas == OpcoesListagemPessoas::Fisicas) c += QStringLiteral(" and p_pfpj=\"F\"");
    if (o.papel == OpcoesListagemPessoas::Clientes)
        c += QStringLiteral(" and (p_cli_for=\"C\" or p_cli_for is null or p_cli_for=\"CF\")");
    if (o.papel == OpcoesListagemPessoas::Fornecedores)
        c += QStringLiteral(" and (p_cli_for=\"F\" or p_cli_for=\"CF\")");
    if (o.vendedor != 0) c += QStringLiteral(" and p_id_vend=") + QString::number(o.vendedor);
    return c;
}

// Seller names read once per listing.
class NomesVendedores {
public:
    QString Nome(const QString& id) {
        if (id.trimmed().isEmpty()) return {};
        auto achado = nomes_.constFind(id);
        if (achado != nomes_.constEnd()) return *achado;
        const QString nome = Bdfb->SelectUmValor(QStringLiteral("select p_nome from cliente where p_id=") +
                                                 QString::number(id.trimmed().toInt()));
        nomes_.insert(id, nome);
        return nome;
    }

private:
    QHash<QString, QString> nomes_;
};

QString Fone(const TNQuery& q, const char* ddd, const char* numero) {
    return q.FieldByName(QLatin1String(ddd)).AsString().trimmed() + u' ' +
           q.FieldByName(QLatin1String(numero)).AsString().trimmed();
}

const QString Separador =
    QStringLiteral("_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _");

// Names and addresses may hold "<" or "&": the cells show them as typed.
QString LinhaTabela(const QStringList& celulas, const QString& abertura = QStringLiteral("<tr>")) {
    return TdmoB::LinhaTabelaHtml(celulas, QStringLiteral("<td><b>"), abertura);
}

} // namespace

QString ConsultaListagemPessoas(const OpcoesListagemPessoas& o) {
    const QString ordem = o.porNome ? QStringLiteral("P_nome") : QStringLiteral("P_id");
    switch (o.tipo) {
    case OpcoesListagemPessoas::Detalhada:
        return QStringLiteral("select * from cliente where P_ativo=\"S\"") + Condicoes(o) +
               QStringLiteral(" order by ") + ordem;
    case OpcoesListagemPessoas::PorApelido:
        return QStringLiteral("select P_id,P_nome,P_apelido,P_ativo from cliente where 1=1") + Condicoes(o) +
               QStringLiteral(" order by 3,") + ordem;
    default:
        return QStringLiteral("select P_id,P_nome,P_uf from cliente where P_ativo=\"S\"") + Condicoes(o) +
               QStringLiteral(" order by ") + ordem;
    }
}

QStringList ListagemPessoasTexto(const OpcoesListagemPessoas& o, const QString& tituloVendedor) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Listagem de Clientes Ativos: ") + tituloVendedor << QStringLiteral("<hr>");
    if (o.tipo == OpcoesListagemPessoas::Simples)
        stl << QStringLiteral("Codigo Nome / Razao Social                                         UF");
    stl << QString();
    NomesVendedores vendedores;
    for (TNQuery q(ConsultaListagemPessoas(o)); !q.Eof(); q.Next()) {
        const auto v = [&q](const char* coluna) {
            return q.FieldByName(QLatin1String(coluna)).AsString().trimmed();
        };
        const QString chave = AlinhaDireita(v("P_ID"), 6);
        if (o.tipo == OpcoesListagemPessoas::Simples) {
            stl << chave + u' ' + DescricaoColuna(v("P_NOME"), 59, u'.') + u' ' + v("P_UF");
        } else if (o.tipo == OpcoesListagemPessoas::PorApelido) {
            const QString apelido = v("P_APELIDO").isEmpty() ? v("P_NOME") : v("P_APELIDO");
            stl << chave + u' ' + DescricaoColuna(apelido, 20, u' ') + u' ' + v("P_ATIVO");
        } else {
            stl << QStringLiteral("COD: ") + chave + QStringLiteral("    NOME: ") + v("P_NOME")
                << QStringLiteral("END: ") + v("P_ENDERECO") + QStringLiteral("    BAIRRO: ") + v("P_BAIRRO")
                << QStringLiteral("CIDADE: ") + v("P_CIDADE") + QStringLiteral("    UF: ") + v("P_UF") +
                       QStringLiteral("    CEP: ") + v("P_CEP") + QStringLiteral("    PAIS: ") + v("P_PAIS")
                << QStringLiteral("TELEFONE: ") + Fone(q, "P_TEL_DDD", "P_TEL_NUM") +
                       QStringLiteral("    FAX: ") + Fone(q, "P_FAX_DDD", "P_FAX_NUM") +
                       QStringLiteral("    CONTATO: ") + v("CLI_CONTATO") + QStringLiteral("    EMAIL: ") +
                       v("P_EMAIL")
                << QStringLiteral("RG/IE: ") + v("P_IE") + QStringLiteral("    CPF/CNPJ: ") +
                       v("P_CPF_CNPJ") + QStringLiteral("    INSC. MUNIC.: ") + v("P_IM") +
                       QStringLiteral("     VENDEDOR: ") + vendedores.Nome(v("P_ID_VEND")).trimmed() +
                       QStringLiteral("    DT. CADASTRO: ") +
                       FormataData(q.FieldByName(QStringLiteral("P_DT_CAD")).AsDate())
                << Separador;
        }
    }
    return stl;
}

QStringList ListagemPessoasPlanilha(const OpcoesListagemPessoas& o) {
    QStringList stl;
    stl << QStringLiteral("<html><head><title>Relatório ZORB</title></head><body><table border=1>");
    const bool simples = o.tipo == OpcoesListagemPessoas::Simples;
    const QStringList cabecalho =
        simples ? QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("UF")}
                : QStringList{
                      QStringLiteral("Código"),  QStringLiteral("Nome"),    QStringLiteral("Endereço"),
                      QStringLiteral("Bairro"),  QStringLiteral("Cidade"),  QStringLiteral("UF"),
                      QStringLiteral("CEP"),     QStringLiteral("Pais"),    QStringLiteral("Telefone"),
                      QStringLiteral("Fax"),     QStringLiteral("Contato"), QStringLiteral("Email"),
                      QStringLiteral("RG/IE"),   QStringLiteral("CNPJ"),    QStringLiteral("Insc. Municipal"),
                      QStringLiteral("Vendedor")};
    bool primeira = true;
    NomesVendedores vendedores;
    for (TNQuery q(ConsultaListagemPessoas(o)); !q.Eof(); q.Next()) {
        if (primeira) stl << LinhaTabela(cabecalho, QStringLiteral("<tr bgcolor=\"#0594f0\">"));
        primeira = false;
        const auto v = [&q](const char* coluna) { return q.FieldByName(QLatin1String(coluna)).AsString(); };
        const auto fone = [&q](const char* ddd, const char* numero) {
            return q.FieldByName(QLatin1String(ddd)).AsString() + u' ' +
                   q.FieldByName(QLatin1String(numero)).AsString();
        };
        if (simples) {
            stl << LinhaTabela({v("P_ID"), v("P_NOME"), v("P_UF")});
            continue;
        }
        // The apostrophe keeps the spreadsheet program from reading the documents as numbers.
        stl << LinhaTabela({v("P_ID"), v("P_NOME"), v("P_ENDERECO"), v("P_BAIRRO"), v("P_CIDADE"), v("P_UF"),
                            v("P_CEP"), v("P_PAIS"), fone("P_TEL_DDD", "P_TEL_NUM"),
                            fone("P_FAX_DDD", "P_FAX_NUM"), v("CLI_CONTATO"), v("P_EMAIL"), u'\'' + v("P_IE"),
                            u'\'' + v("P_CPF_CNPJ"), u'\'' + v("P_IM"),
                            vendedores.Nome(v("P_ID_VEND")).trimmed()});
    }
    stl << QStringLiteral("</table></body></html>");
    return stl;
}

std::function<QString(const QString& nome)>& EscolheArquivoListagemPessoas() {
    static std::function<QString(const QString&)> escolhe = [](const QString& nome) {
        QString arquivo = nome;
        return SalvaArquivo(QStringLiteral("Planilha|*.xls"), QStringLiteral("xls"), arquivo) ? arquivo
                                                                                              : QString();
    };
    return escolhe;
}

QString ListagemPessoas() {
    OpcoesListagemPessoas o;
    o.porNome = !PerguntaSNTextos(QStringLiteral("Escolha a Ordenação:"), QStringLiteral("Código"),
                                  QStringLiteral("Nome"), FocoSim);
    const QString margem(20, u' ');
    o.tipo = Pergunta3Opcoes(margem + QStringLiteral("Escolha a Opção:") + margem, QStringLiteral("Simples"),
                             QStringLiteral("Detalhada"), QStringLiteral("Por Apelido"), 0);
    const bool umVendedor = PerguntaSNTextos(QStringLiteral("Escolha a Opção:"),
                                             QStringLiteral("Um Vendedor"), QStringLiteral("Todos"), FocoSim);
    const QString selecao = QStringLiteral("Escolha a opção quanto à seleção das pessoas:");
    o.pessoas = Pergunta3Opcoes(selecao, QStringLiteral("Jurídicas"), QStringLiteral("Físicas"),
                                QStringLiteral("Todas"), 2);
    o.papel = Pergunta3Opcoes(selecao, QStringLiteral("Clientes"), QStringLiteral("Fornecedores"),
                              QStringLiteral("Ambos"), 2);
    QString titulo = QStringLiteral("Todos os Vendedores");
    if (umVendedor) {
        int id = 0;
        if (LocalizaCliente(id, QStringLiteral("o Vendedor:"), QStringLiteral("P_vendedor=\"S\""), false) !=
                u'L' ||
            id == 0)
            return {};
        o.vendedor = id;
        titulo = QStringLiteral("Vendedor: ") + TTab_CLIENTE::PNOME(id);
    }
    const bool texto = PerguntaSNTextos(QStringLiteral("Defina o formato do relatório:"),
                                        QStringLiteral("Texto"), QStringLiteral("Excel"), FocoNao);
    if (texto) return TdmoB::TelaRelatorioWeb(ListagemPessoasTexto(o, titulo));
    if (o.tipo == OpcoesListagemPessoas::PorApelido) return {};
    const QString arquivo = EscolheArquivoListagemPessoas()(QStringLiteral("Cadastro.xls"));
    if (arquivo.isEmpty()) return {};
    if (!SalvaListaArquivo(arquivo, ListagemPessoasPlanilha(o))) {
        AvisaArquivoNaoGravado(arquivo);
        return {};
    }
    return arquivo;
}

const ReferenciaPessoa ReferenciasPessoa[22] = {
    {"NOTAS P_ID", "NOTAS", "P_ID"},
    {"SPED_A100 SPE_COD_PART", "SPED_A100", "SPE_COD_PART"},
    {"CLIENTE P_ID_VEND", "CLIENTE", "P_ID_VEND"},
    {"CONTA_FOR P_ID", "CONTA_FOR", "P_ID"},
    {"CONTA_PR P_ID", "CONTA_PR", "P_ID"},
    {"CTC P_ID", "CTC", "P_ID"},
    {"DI_ADICAO P_ID", "DI_ADICAO", "P_ID"},
    {"ECF P_ID", "ECF", "P_ID"},
    {"ECF P_ID_VEND", "ECF", "P_ID_VEND"},
    {"FLUXO_NOVO P_ID", "FLUXO_NOVO", "P_ID"},
    {"FMAT_FOR P_ID", "FMAT_FOR", "P_ID"},
    {"INDUSTRIALIZACAO_PRO P_ID", "INDUSTRIALIZACAO_PRO", "P_ID"},
    {"INVENTARIO P_ID", "INVENTARIO", "P_ID"},
    {"LOTEP P_ID", "LOTEP", "P_ID"},
    {"NOTAS P_ID_EST_TER", "NOTAS", "P_ID_EST_TER"},
    {"NOTAS P_ID_VEND", "NOTAS", "P_ID_VEND"},
    {"NSAVULSO P_ID", "NSAVULSO", "P_ID"},
    {"ORDCOMPRA P_ID", "ORDCOMPRA", "P_ID"},
    {"ORDCOMPRA P_ID_TRANS", "ORDCOMPRA", "P_ID_TRANS"},
    {"PESSOA_HIS\tP_ID", "PESSOA_HIS", "P_ID"},
    {"RMA P_ID", "RMA", "P_ID"},
    {"SPED_F100 SPE_COD_PART", "SPED_F100", "SPE_COD_PART"},
};

namespace {

// The person goes only while nothing refers to it, checked by the delete itself: a reference written on
// another workstation after the counts keeps it.
QString ApagaSemReferencias(const QString& p_id) {
    QStringList semUso;
    for (const ReferenciaPessoa& r : ReferenciasPessoa)
        semUso << QStringLiteral("not exists(select 1 from ") + QLatin1String(r.tabela) +
                      QStringLiteral(" r where r.") + QLatin1String(r.coluna) + u'=' + p_id + u')';
    return QStringLiteral("delete from cliente where p_id=%1 and %2")
        .arg(p_id, semUso.join(QStringLiteral(" and ")));
}

} // namespace

QString ManutencaoPessoas(const std::function<void(const QString&)>& legenda) {
    // Recorded by the first person removed.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::ManterCadastroDePessoas);
    if (!autorizacao) return {};
    double quantidade = 200000;
    if (!PedeValorDouble(quantidade, QStringLiteral("Informe a quantidade a ser transferida:"),
                         QStringLiteral("Quantidade inválida."), u'I', 200000))
        return {};
    if (quantidade < 1 || quantidade > 200000) return {};

    TPlanilha planilha{QString()};
    if (!planilha.Excel_ou_Calc_Instalado()) return {};
    QStringList cabecalho = {QStringLiteral("P_ID"), QString(), QStringLiteral("P_NOME"),
                             QStringLiteral("TOTAL"), QString()};
    QStringList tipos = {QStringLiteral("I"), QStringLiteral("S"), QStringLiteral("S"),
                         QStringLiteral("F_INT"), QStringLiteral("S")};
    for (const ReferenciaPessoa& r : ReferenciasPessoa) {
        cabecalho << QString::fromLatin1(r.cabecalho);
        tipos << QStringLiteral("I");
    }
    planilha.Cabecario(cabecalho);
    planilha.Tipos(tipos);

    QStringList chaves, nomes;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select first ") + QString::number(qint64(quantidade)) +
                                     QStringLiteral(" p_id,p_nome from cliente order by 1"),
                                 &chaves, &nomes);
    int escritas = 0;
    QStringList mantidas;
    for (int i = 0; i < chaves.size(); ++i) {
        const QString chave = chaves[i];
        const QString linhaPlanilha = QString::number(planilha.NumeroLinhas() + 1);
        QStringList linha = {chave, QStringLiteral(","), CortaTexto(nomes[i], 30),
                             QStringLiteral("=SUM(F") + linhaPlanilha + QStringLiteral(":AA") +
                                 linhaPlanilha + u')',
                             QString()};
        qint64 soma = 0;
        bool pula = false;
        bool falhou = false;
        for (int k = 0; k < 22; ++k) {
            if (k == 2 && legenda) legenda(chave + QStringLiteral(" - ") + QString::number(escritas));
            const ReferenciaPessoa& r = ReferenciasPessoa[k];
            bool numero = false;
            const qint64 quantas =
                Bdfb->SelectUmValor(QStringLiteral("select count(*)from ") + QLatin1String(r.tabela) +
                                    QStringLiteral(" where ") + QLatin1String(r.coluna) + u'=' +
                                    QString::number(chave.toInt()))
                    .toLongLong(&numero);
            if (!numero) {
                falhou = true;
                break;
            }
            if (k < 2 && quantas != 0) {
                pula = true;
                break;
            }
            linha << QString::number(quantas);
            soma += quantas;
        }
        // A count that gave no number ends the run; what was done so far is shown.
        if (falhou) break;
        if (pula) continue;
        linha << QString::number(soma);
        planilha.AddRegistro(linha);
        ++escritas;
        // A failure is told by the transaction; the walk goes on. A person kept (used or removed
        // elsewhere meanwhile) changed nothing: its transaction is undone, carrying no authorization.
        if (soma == 0)
            EmTransacao([&](TransacaoBanco& t) {
                if (t.Executa(ApagaSemReferencias(QString::number(chave.toInt()))) > 0) return;
                mantidas << chave;
                t.Condena();
            });
    }
    if (!mantidas.isEmpty())
        MostraMensagem(QStringLiteral("Estas pessoas foram usadas ou apagadas em outra estação durante a "
                                      "contagem e não foram apagadas aqui: ") +
                       mantidas.join(QStringLiteral(", ")) + u'.');
    return planilha.Gerar(QString(), true);
}

void ValidacaoCadastroPessoas() {
    // Recorded by the first correction written.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::ManterCadastroDePessoas);
    if (!autorizacao) return;
    TTab_CLIENTE::Valida(0);
}

void TfrmPessoa::mnuListagemClick() {
    ListagemPessoas();
}

void TfrmPessoa::mnuListagemmanutenoClick() {
    ManutencaoPessoas([this](const QString& texto) { setWindowTitle(texto); });
}

void TfrmPessoa::mnuManutenoTelefonesClick() {
    ValidacaoCadastroPessoas();
}
