#include "shell/autorizacao_administrador.h"

#include "core/antes_de_confirmar.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/credenciais.h"

#include <QDateTime>

#include <array>
#include <utility>
#include <vector>

namespace {

using enum OperacaoGuardada;

constexpr std::pair<OperacaoGuardada, const char*> Operacoes[] = {
    {ImportarXmlDeOutraEmpresa, "Importar XML não destinado a esta unidade"},
    {DevolverLoteDeNotas, "Devolver lote de notas fiscais"},
    {AlterarIcmsDeNotaConsultada, "Alterar o ICMS de nota consultada"},
    {AlternarIndustrializadoAdquirido, "Alternar item industrializado/adquirido"},
    {AplicarDiferimento, "Aplicar o diferimento a todos os itens"},
    {TransformarIpiEmDespesa, "Transformar o IPI em despesa"},
    {AlterarNotaSemItens, "Alterar os totais de nota sem itens"},
    {OperacaoAdministrativaTef, "Operação administrativa do TEF"},
    {ColocarNotaEmTransito, "Colocar em trânsito nota sem fluxo de estoque"},
    {AlterarEstoqueBloqueadoDaNota, "Alterar o estoque de nota sem estoque ou de terceiros"},
    {LimparEstoqueDaNota, "Limpar o estoque de movimentação da nota"},
    {DescancelarNota, "Descancelar nota fiscal"},
    {RepetirNumeroDeNota, "Lançar nota com número já lançado da mesma pessoa"},
    {AlterarCstDeNotaConsultada, "Alterar a CST de item de nota consultada"},
    {AlterarNotaConsultada, "Alterar nota consultada"},
    {TrocarCfopDeNotaConfirmada, "Trocar o CFOP de nota confirmada"},
    {AlterarIpiDaNota, "Alterar o IPI da nota"},
    {AlterarTotalDaNota, "Alterar o valor total da nota"},
    {ConfirmarNotaSemSeries, "Confirmar nota sem números de série"},
    {ConfirmarNotaEmTransito, "Confirmar nota deixando-a em trânsito"},
    {ConfirmarOrcamentoComDiferencas, "Confirmar orçamento com diferenças entre nota e itens"},
    {ConfirmarNotaDiferenteDoXml, "Confirmar nota com itens diferentes do XML"},
    {ReferenciarCupomFiscal, "Referenciar cupom fiscal"},
    {ForcarTransmissao, "Forçar nova transmissão da NF-e"},
    {ExcluirTodosOrcamentos, "Excluir todos os orçamentos listados"},
    {RecalcularImpostosDaNota, "Recalcular os impostos da nota"},
    {AlterarListasDeTransporte, "Alterar as listas de transporte"},
    {DescancelarContaDeNotaCancelada, "Descancelar conta de nota cancelada"},
    {CorrigirTributacaoDosProdutos, "Corrigir a tributação dos produtos"},
    {ManterCadastroDePessoas, "Manutenção do cadastro de pessoas"},
    {ExecutarComBackupAtrasado, "Executar com o backup atrasado"},
    {AtualizarBasePelaEstacao, "Atualizar a base por uma estação"},
    {BackupDeEmpresaDoGrupo, "Backup de empresa do grupo"},
    {ConfirmarLoteSemSeries, "Confirmar lote de produção sem números de série"},
    {SerieAvulsaDeNotaSemItem, "Número de série avulso de nota sem o item"},
    {ReabrirLotesConfirmados, "Reabrir lotes de produção confirmados"},
    {IncluirItemEmLoteConfirmado, "Incluir item em lote de produção confirmado"},
    {RemoverItemDeLoteConfirmado, "Remover item de lote de produção confirmado"},
    {ExportarProsoftComPendencias, "Gerar os arquivos Prosoft com pendências"},
    {AlterarConhecimentosDeTransporte, "Alterar conhecimentos de transporte"},
    {AjustarEstoqueDoInventarioAnual, "Ajustar o estoque pelo inventário anual"},
    {ApagarInventarioDoMes, "Apagar o inventário do mês"},
    {AlterarProcessosDeIndustrializacao, "Alterar processos de industrialização"},
};

constexpr auto ListaOperacoes = [] {
    std::array<OperacaoGuardada, std::size(Operacoes)> lista{};
    for (std::size_t i = 0; i < lista.size(); ++i)
        lista[i] = Operacoes[i].first;
    return lista;
}();

// The columns keep at most these widths.
QString Texto(const QString& valor, int largura) {
    const QString cortado = valor.trimmed().left(largura);
    return cortado.isEmpty() ? QStringLiteral("null") : TextoSQL(cortado);
}

} // namespace

std::span<const OperacaoGuardada> OperacoesGuardadas() {
    return ListaOperacoes;
}

QString NomeOperacao(OperacaoGuardada operacao) {
    for (const auto& [op, nome] : Operacoes)
        if (op == operacao) return QString::fromUtf8(nome);
    return {};
}

std::optional<AdministradorAutorizante> AdministradorDigitado(const QString& operacao) {
    QString login;
    const QString titulo = operacao.isEmpty() ? QStringLiteral("Login do administrador:")
                                              : QStringLiteral("Login do administrador (autoriza: ") +
                                                    operacao + QStringLiteral("):");
    if (!PedeTexto(titulo, login)) return std::nullopt;
    login = login.trimmed().toUpper();
    const QString senha = PedeSenha(QStringLiteral("Senha do administrador:"), u'*').trimmed().toUpper();
    if (login.isEmpty() || senha.isEmpty()) {
        MostraMensagem(MsgAdministradorInvalido);
        return std::nullopt;
    }
    const CredenciaisConferidas credenciais = ConfereCredenciais(login, senha, true);
    if (credenciais.resultado != ResultadoCredenciais::Aceitas) {
        MostraMensagem(credenciais.resultado == ResultadoCredenciais::Bloqueadas
                           ? MsgLoginBloqueado(credenciais.minutos)
                           : MsgAdministradorInvalido);
        return std::nullopt;
    }
    return AdministradorAutorizante{credenciais.id, credenciais.login};
}

struct Autorizacao::Pendente {
    OperacaoGuardada operacao;
    AdministradorAutorizante administrador;
    QString motivo;
    QDateTime momento; // when it was given
    bool registrada = false;
};

namespace {

// The one place of the record's statement.
void InsereRegistro(TransacaoBanco& t, const Autorizacao::Pendente& p) {
    t.Executa(QStringLiteral("insert into autorizacao_operacao(auo_id,auo_dh,usu_id,auo_usuario,usu_id_adm,"
                             "auo_administrador,auo_maquina,auo_operacao,auo_motivo)values(") +
              SQLProximoId(QStringLiteral("AUTORIZACAO_OPERACAO"), QStringLiteral("AUO_ID")) + u',' +
              DataHoraSQL(p.momento) + u',' +
              (IdUsuario > 0 ? QString::number(IdUsuario) : QStringLiteral("null")) + u',' +
              Texto(UsuarioAtual, 60) + u',' + QString::number(p.administrador.id) + u',' +
              Texto(p.administrador.login, 60) + u',' + Texto(NomeComputador(), 15) + u',' +
              Texto(NomeOperacao(p.operacao), 80) + u',' + Texto(p.motivo, 200) + u')');
}

// The authorizations given and not yet recorded, in the order given.
std::vector<std::shared_ptr<Autorizacao::Pendente>>& Pendentes() {
    static std::vector<std::shared_ptr<Autorizacao::Pendente>> pendentes;
    return pendentes;
}

void RegistraPendentes(TransacaoBanco& t) {
    const auto pendentes = Pendentes();
    for (const auto& p : pendentes)
        InsereRegistro(t, *p);
    // Only a commit that kept them makes them recorded: an operation undone leaves them pending.
    t.AposConfirmar([pendentes] {
        for (const auto& p : pendentes) {
            p->registrada = true;
            std::erase(Pendentes(), p);
        }
        if (Pendentes().empty()) AntesDeConfirmarEscrita(*Bdfb, {});
    });
}

void Retira(const std::shared_ptr<Autorizacao::Pendente>& p) {
    if (!p || std::erase(Pendentes(), p) == 0) return;
    if (Pendentes().empty()) AntesDeConfirmarEscrita(*Bdfb, {});
}

} // namespace

Autorizacao::Autorizacao(OperacaoGuardada operacao, const AdministradorAutorizante& administrador,
                         const QString& motivo)
    : pendente_(std::make_shared<Pendente>(Pendente{operacao, administrador, motivo, AgoraEmpresa()})) {
    Pendentes().push_back(pendente_);
    AntesDeConfirmarEscrita(*Bdfb, RegistraPendentes);
}

Autorizacao::~Autorizacao() {
    Retira(pendente_);
}

Autorizacao::Autorizacao(Autorizacao&& outra) noexcept : pendente_(std::move(outra.pendente_)) {}

Autorizacao& Autorizacao::operator=(Autorizacao&& outra) noexcept {
    if (this != &outra) {
        Retira(pendente_);
        pendente_ = std::move(outra.pendente_);
    }
    return *this;
}

void Autorizacao::Registra(TransacaoBanco& t) {
    if (!pendente_ || pendente_->registrada) return;
    InsereRegistro(t, *pendente_);
    Retira(pendente_);
    t.AposConfirmar([p = pendente_] { p->registrada = true; });
}

bool Autorizacao::Registrada() const {
    return pendente_ && pendente_->registrada;
}

std::optional<Autorizacao> PedeAutorizacao(OperacaoGuardada operacao, const QString& motivo) {
    const auto administrador = AdministradorDigitado(NomeOperacao(operacao));
    if (!administrador) return std::nullopt;
    return Autorizacao(operacao, *administrador, motivo);
}

void Autorizacao::RegistraSo() {
    TransacaoBanco t;
    Registra(t);
    t.Confirma();
}

void RegistraAutorizacao(OperacaoGuardada operacao, const AdministradorAutorizante& administrador,
                         const QString& motivo) {
    Autorizacao(operacao, administrador, motivo).RegistraSo();
}
