#include "core/varglobal.h"

#include "core/dialogos.h"
#include "core/servicossistema.h"

#include <QCoreApplication>
#include <QMetaObject>

TBdfb* Bdfb = nullptr;
QString UFEmpresa;
QString CNPJEmpresa;
QString MsgSemEstoque;
QChar QuantFracionada;
bool EstruturaAtualizada = false;
std::vector<TReservado> Reservado;
int QtdReservado = 0;
QChar EmpresaDoGrupo;
bool SimplesNacional = false;
QDate DataInicioMidiaBA;
QChar UsaFinanceiro;
QDate DataVersao;
QChar TipoInstalacao;
int IdUsuario = 0;
QString UsuarioAtual;
QString TelefoneSuporte;
QString MsgSemAcesso;
QDateTime DataHoraServidor;
std::array<QChar, QuantidadeDireitos> Direitos{};
bool ModoDesenvolvedor = false;
QStringList ParametrosPrograma;
bool FimAplicacaoPedido = false;

std::function<void()> PedeFimAplicacao = [] {
    FimAplicacaoPedido = true;
    // Queued, so that a request made before the main loop starts still ends it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
};

QString ParamStr(int n) {
    return ParametrosPrograma.value(n);
}

bool MensagensInformativas() {
    return IDEEmExecucao() || !ParamStr(2).trimmed().isEmpty();
}

// The users screen's captions as they stand, "Confimar" and the blank after "Venda" included.
const std::array<TDireito, QuantidadeDireitos> TabelaDireitos = {
    TDireito{"USU_ADM", "Administrador"},
    TDireito{"USU_C_CLI", "Consultar Cadastro Clientes"},
    TDireito{"USU_IA_CLI", "Inserir / Alterar Cliente"},
    TDireito{"USU_VEND_CLI", "Alterar Vendedor Cliente"},
    TDireito{"USU_C_MAT", "Consultar Cadastro Produtos"},
    TDireito{"USU_IA_MAT", "Inserir / Alterar Produto"},
    TDireito{"USU_FLU", "Consultar Fluxo Estoque"},
    TDireito{"USU_CUST_FLU", "Visualizar Custos no Fluxo"},
    TDireito{"USU_TAB_PROD", "Consultar Tabela Produtos"},
    TDireito{"USU_CUST_TAB_PROD", "Visualizar Custos na Tabela Produtos"},
    TDireito{"USU_RED_VALORES", "Redefinir Valores"},
    TDireito{"USU_L_SALDOS_E", "Listagem Saldos Estoques"},
    TDireito{"USU_L_CUSTOS_E", "Listagens Custos"},
    TDireito{"USU_L_PRVEN", "Listagem Preço Venda "},
    TDireito{"USU_EMPRESA", "Acessar Cadastro da Empresa"},
    TDireito{"USU_C_FP", "Consultar Cadastro Formas de Pagamento"},
    TDireito{"USU_IA_FP", "Inserir / Alterar Forma de Pagamento"},
    TDireito{"USU_C_PROD", "Consultar Produção"},
    TDireito{"USU_IA_PROD", "Inserir / Alterar Lote de Produção"},
    TDireito{"USU_L_PROD", "Listagens de Produção"},
    TDireito{"USU_CONFIRM_L", "Confimar / Cancelar Lote de Produção"},
    TDireito{"USU_C_TI", "Consultar Transferências Internas"},
    TDireito{"USU_I_TI", "Inserir Transferências Interna"},
    TDireito{"USU_I_TI_EMP", "Inserir Transferências Interna EMP"},
    TDireito{"USU_L_TI", "Relatório de Transferências Internas"},
    TDireito{"USU_C_NF_E", "Consultar Notas Fiscais de Entrada"},
    TDireito{"USU_C_NF_S", "Consultar Notas Fiscais de Saída"},
    TDireito{"USU_IA_NF_E", "Inserir / Alterar Notas Fiscais de Entrada"},
    TDireito{"USU_IA_NF_S", "Inserir / Alterar Notas Fiscais de Saída"},
    TDireito{"USU_CONFIRM_NF", "Confirmar Nota Fiscal"},
    TDireito{"USU_IMPRI_NF", "Imprimir Nota Fiscal"},
    TDireito{"USU_DI", "Gerar Conversão de DI"},
    TDireito{"USU_PREV_ORC", "Prever / Imprimir Orçamento"},
    TDireito{"USU_CANCELAR_NF", "Cancelar Nota Fiscal"},
    TDireito{"USU_COTACAO", "Definir Cotação Dolar"},
    TDireito{"USU_C_CP", "Consultar Contas a Pagar"},
    TDireito{"USU_IA_CP", "Inserir / Alterar Conta a Pagar"},
    TDireito{"USU_IP_CP", "Informar Pagamento de Conta a Pagar"},
    TDireito{"USU_R_CP", "Gerar Relatórios de Contas a Pagar"},
    TDireito{"USU_C_CR", "Consultar Contas a Receber"},
    TDireito{"USU_IA_CR", "Inserir / Alterar Conta a Receber"},
    TDireito{"USU_IP_CR", "Informar Pagamento de Conta a Receber"},
    TDireito{"USU_R_CR", "Gerar Relatórios de Contas a Receber"},
    TDireito{"USU_R_ENT", "Gerar Relatório de Entradas"},
    TDireito{"USU_R_SAI", "Gerar Relatório de Saídas"},
    TDireito{"USU_R_COMISSAO", "Gerar Relatório de Comissão de Vendedor"},
    TDireito{"USU_SINTEGRA", "Gerar Sped"},
    TDireito{"USU_BACKUP", "Fazer Backup"},
    TDireito{"USU_C_IMP", "Consultar Cadastro de Impressoras"},
    TDireito{"USU_IA_IMP", "Inserir / Alterar Impressora"},
    TDireito{"USU_CLI_DISTRIBUIDOR", "Definir Distribuidor"},
    TDireito{"USU_C_RMA", "Consultar RMA"},
    TDireito{"USU_IA_RMA", "Inserir / Alterar RMA"},
    TDireito{"USU_CONF_RMA", "Confirmar (Troca em Garantia) RMA"},
    TDireito{"USU_SEPARACAO", "Separação de Material"},
    TDireito{"USU_REQUISICAO", "Requisição de Material"},
    TDireito{"USU_C_NS", "Consulta Nº de Série"},
    TDireito{"USU_D_NS", "Define Nº de Série"},
    TDireito{"USU_D_NS_A", "Define Nº de Série Avulso"},
    TDireito{"USU_ESNO", "E/S Estoque Normal"},
    TDireito{"USU_ESNC", "E/S Estoque Não Conforme"},
    TDireito{"USU_ESAS", "E/S Estoque Assistência Técnica"},
    TDireito{"USU_ESES", "E/S Estoque Escrape"},
    TDireito{"USU_ESAI", "E/S Estoque Ativo Imobilizado"},
    TDireito{"USU_ESX", "E/S Estoque X"},
    TDireito{"USU_ESY", "E/S Estoque Y"},
    TDireito{"USU_ESZ", "E/S Estoque Z"},
    TDireito{"USU_ESEM", "E/S Estoque Empréstimo"},
    TDireito{"USU_LC_P", "Definir Limite de Crédito e Prazo"},
    TDireito{"USU_ES_TER", "Alterar Estoque de Terceiros"},
    TDireito{"USU_IA_OC", "Inserir / Alterar Ordem de Compra"},
    TDireito{"USU_APR_OC", "Aprovar Ordem de Compra"},
    TDireito{"USU_REC_OC", "Receber Ordem de Compra"},
    TDireito{"USU_NF_OUTRO_USU", "Visualiza Notas de Outros Usuários"},
    TDireito{"USU_VENDA_SEM_PED", "Cria Venda sem Pedido"},
};

bool TemDireito(int k) {
    if (k < 0 || k >= QuantidadeDireitos) return false;
    return Direitos[0] != QChar('N') || Direitos[k] != QChar('N');
}

bool TestaDireito(int k) {
    return TestaDireito(k, MsgSemAcesso);
}

bool TestaDireito(int k, const QString& mensagem) {
    if (TemDireito(k)) return true;
    MostraMensagem(mensagem);
    return false;
}
