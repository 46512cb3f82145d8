#include "reports/tabela_produtos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/localiza_apoio.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "shell/instalacao.h"
#include "stock/quantidades.h"

#include <QSqlRecord>

const QStringList ItensTiposProduto = {
    QStringLiteral("TODOS"),
    QStringLiteral("MATÉRIA-PRIMA"),
    QStringLiteral("MATERIAL REVENDA"),
    QStringLiteral("KIT SEMI-DESMONTADO"),
    QStringLiteral("PRODUTO INDUSTRIALIZADO"),
    QStringLiteral("MATERIAL CONSUMO"),
    QStringLiteral("EMBALAGEM"),
    QStringLiteral("ATIVO IMOBILIZADO"),
    QStringLiteral("AUXILIAR DE PRODUÇÃO"),
    QStringLiteral("MATERIAL EM COMODATO"),
};

QString FiltroTiposProduto(const std::vector<bool>& marcados) {
    if (marcados.empty() || marcados[0]) return {};
    QStringList codigos;
    for (std::size_t i = 1; i < marcados.size(); ++i)
        if (marcados[i]) codigos << QString::number(i - 1);
    if (codigos.isEmpty()) return {};
    return QStringLiteral(" and mat_tipop in( ") + codigos.join(u',') + QStringLiteral(") ");
}

QString OrdemMateriais(bool porDescricao) {
    return porDescricao ? QStringLiteral("mat_descricao") : QStringLiteral("mat_id");
}

namespace {

QString Ordem(bool porDescricao) {
    return QStringLiteral("m.") + OrdemMateriais(porDescricao);
}

} // namespace

QString SelectTabelaProdutos(bool porDescricao, const QString& filtroTipos) {
    // One outer join per place; each reaches its row through the unique index (EST_ID, MAT_PK).
    static const std::pair<int, const char*> lugares[] = {
        {7, "saldo_z"},  {6, "saldo_y"}, {9, "saldo_em"},   {4, "saldo_es"}, {3, "saldo_as"},
        {2, "saldo_nc"}, {5, "saldo_x"}, {999, "saldo_ai"}, {1, "saldo_no"}};
    QString campos = QStringLiteral("select m.MAT_ID,m.MAT_DESCRICAO,m.MAT_PRCOM,m.MAT_PRVEN");
    QString juncoes;
    for (const auto& [est, nome] : lugares) {
        const QString s = QStringLiteral("s%1").arg(est);
        campos += QStringLiteral(",%1.ms_saldo %2").arg(s, QLatin1String(nome));
        juncoes += QStringLiteral(" left join materiais_saldo %1 on %1.est_id=%2 and %1.mat_pk=m.mat_pk")
                       .arg(s)
                       .arg(est);
    }
    return campos + QStringLiteral(" from materiais m") + juncoes +
           QStringLiteral(" where m.mat_ativo=\"S\"") + filtroTipos + QStringLiteral(" order by ") +
           Ordem(porDescricao);
}

QStringList CodigosTabelaProdutos(bool porDescricao, const QString& filtroTipos) {
    QStringList codigos;
    TNQuery q(QStringLiteral("select m.mat_id from materiais m where m.mat_ativo=\"S\"") + filtroTipos +
              QStringLiteral(" order by ") + Ordem(porDescricao));
    for (; !q.Eof(); q.Next())
        codigos << q.Fields(0).AsString().trimmed();
    return codigos;
}

int PosicaoNaTabelaProdutos(const QString& mat_id, const QString& filtroTipos) {
    const QString base =
        QStringLiteral("select count(*) from materiais m where m.mat_ativo=\"S\"") + filtroTipos;
    if (Bdfb->SelectUmValor(base + QStringLiteral(" and m.mat_id=") + TextoSQL(mat_id)).toInt() == 0)
        return -1;
    return Bdfb->SelectUmValor(base + QStringLiteral(" and m.mat_id<") + TextoSQL(mat_id)).toInt();
}

IndiceReservado::IndiceReservado() {
    for (int i = 0; i < QtdReservado && i < static_cast<int>(Reservado.size()); ++i) {
        const QString& codigo = Reservado[static_cast<std::size_t>(i)].MAT_ID;
        // The first entry of a code counts.
        if (!exato_.contains(codigo)) exato_.insert(codigo, i);
        if (!aparado_.contains(codigo.trimmed())) aparado_.insert(codigo.trimmed(), i);
    }
}

const TReservado* IndiceReservado::Entrada(const QString& mat_id, bool aparado) const {
    const QHash<QString, int>& indice = aparado ? aparado_ : exato_;
    const auto achado = indice.constFind(aparado ? mat_id.trimmed() : mat_id);
    if (achado == indice.cend() || *achado >= QtdReservado || *achado >= static_cast<int>(Reservado.size()))
        return nullptr;
    return &Reservado[static_cast<std::size_t>(*achado)];
}

namespace {

qint64 ChaveLugar(int mat_pk, int est_id) {
    return (static_cast<qint64>(mat_pk) << 32) | static_cast<quint32>(est_id);
}

} // namespace

SaldosLugares::SaldosLugares() {
    TNQuery q(QStringLiteral("select mat_pk,est_id,ms_saldo from materiais_saldo"));
    for (; !q.Eof(); q.Next()) {
        const int pk = q.Fields(0).AsInteger();
        const int est = q.Fields(1).AsInteger();
        const Moeda saldo = q.Fields(2).AsMoeda();
        porLugar_[ChaveLugar(pk, est)] += saldo;
        if (est != 999) total_[pk] += saldo;
    }
}

Moeda SaldosLugares::Saldo(int mat_pk, int est_id) const {
    return porLugar_.value(ChaveLugar(mat_pk, est_id));
}

Moeda SaldosLugares::Total(int mat_pk) const {
    return total_.value(mat_pk);
}

ModeloTabelaProdutos::ModeloTabelaProdutos(QObject* pai) : QAbstractTableModel(pai) {
    Titulos = {QStringLiteral("Código"),
               QStringLiteral("Descrição do Produto"),
               QStringLiteral("Saldo Disponível"),
               QStringLiteral("Reservado"),
               QStringLiteral("Produção"),
               QStringLiteral("Aberto"),
               QStringLiteral("Compras"),
               QStringLiteral("Não Conf."),
               QStringLiteral("Assis. Tec."),
               QStringLiteral("Escrape"),
               QStringLiteral("Ativo"),
               QStringLiteral("Est. X"),
               QStringLiteral("Est. Y"),
               QStringLiteral("Est. Z"),
               QStringLiteral("Emp"),
               QStringLiteral("Pr. Venda ($)")};
    connect(&fonte_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int primeira, int ultima) { beginInsertRows({}, primeira, ultima); });
    connect(&fonte_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

bool ModeloTabelaProdutos::Abre(const QString& sql) {
    beginResetModel();
    sql_ = sql;
    reservado_ = IndiceReservado();
    // Opening fetches only the first page; the view asks for more as it scrolls.
    const bool aberto = AbreConsultaLocaliza(fonte_, Bdfb->FDCon, sql);
    endResetModel();
    return aberto;
}

int ModeloTabelaProdutos::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : fonte_.rowCount();
}

int ModeloTabelaProdutos::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : QuantidadeColunas;
}

bool ModeloTabelaProdutos::canFetchMore(const QModelIndex& pai) const {
    return !pai.isValid() && fonte_.canFetchMore();
}

void ModeloTabelaProdutos::fetchMore(const QModelIndex& pai) {
    if (!pai.isValid()) fonte_.fetchMore();
}

QString ModeloTabelaProdutos::CodigoDaLinha(int linha) const {
    return fonte_.record(linha).value(QStringLiteral("MAT_ID")).toString().trimmed();
}

QVariant ModeloTabelaProdutos::Valor(int linha, int coluna) const {
    if (linha < 0 || linha >= fonte_.rowCount()) return {};
    const QSqlRecord r = fonte_.record(linha);
    auto campo = [&r](const char* nome) { return r.value(QLatin1String(nome)); };
    const TReservado* entrada = nullptr;
    if (coluna >= Saldo && coluna <= Compras) entrada = reservado_.Entrada(CodigoDaLinha(linha));
    const TReservado vazio;
    const TReservado& e = entrada ? *entrada : vazio;
    // Shown as numbers, as the balance columns the statement reads.
    auto numero = [](Moeda m) { return QVariant(m.ParaDouble()); };
    auto seNaoZero = [&numero](Moeda m) { return m != Moeda(0) ? numero(m) : QVariant(); };
    switch (coluna) {
    case Codigo:
        return campo("MAT_ID");
    case Descricao:
        return campo("MAT_DESCRICAO");
    case Saldo:
        return numero(Moeda::DeDouble(campo("SALDO_NO").toDouble()) - e.MAT_QUANT);
    case Reservados:
        return seNaoZero(e.MAT_QUANT - e.MAT_QUANT_S);
    case Producao:
        return seNaoZero(e.MAT_QUANT_S);
    case Aberto:
        return seNaoZero(e.MAT_QUANT_A);
    case Compras:
        return seNaoZero(e.MAT_QUANT_C);
    case NaoConf:
        return campo("SALDO_NC");
    case AssisTec:
        return campo("SALDO_AS");
    case Escrape:
        return campo("SALDO_ES");
    case Ativo:
        return campo("SALDO_AI");
    case EstX:
        return campo("SALDO_X");
    case EstY:
        return campo("SALDO_Y");
    case EstZ:
        return campo("SALDO_Z");
    case Emp:
        return campo("SALDO_EM");
    case PrecoVenda:
        return campo("MAT_PRVEN").isNull()
                   ? QVariant()
                   : QVariant(FormataValorMilhar(Moeda::DeDouble(campo("MAT_PRVEN").toDouble())));
    default:
        return {};
    }
}

QVariant ModeloTabelaProdutos::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    if (papel == Qt::TextAlignmentRole && indice.column() >= Saldo)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
    return Valor(indice.row(), indice.column());
}

QVariant ModeloTabelaProdutos::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < Titulos.size())
        return Titulos[secao];
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

bool PerguntaOrdenacaoDescricao() {
    return !PerguntaSNTextos(QStringLiteral("Escolha a Ordenação:"), QStringLiteral("Código"),
                             QStringLiteral("Descrição"), FocoSim);
}

bool PerguntaOcultaZerados() {
    return PerguntaSN(QStringLiteral("Deseja ocultar os materiais com saldo zero?:"), FocoSim);
}

bool FiltroGrupoMateriais(QString& condicao) {
    condicao.clear();
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from grupo_material")) == QLatin1String("0"))
        return true;
    if (!PerguntaSN(QStringLiteral("Deseja filtrar por um grupo de materiais?"), FocoNao)) return true;
    int grupo = 0;
    if (Localiza2(grupo, Bdfb->FDCon, QStringLiteral("gmat_ID"), QStringLiteral("gmat_NOME"),
                  QStringLiteral("select gmat_ID,gmat_NOME from grupo_material"),
                  QStringLiteral("Selecione o Grupo de Materiais:"), false) == u'A')
        return false;
    condicao = QStringLiteral(" and gmat_id=%1 ").arg(grupo);
    return true;
}

bool EmpresaDoGrupoClientes() {
    return LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
}

bool ExcluidoPeloGrupo(const QString& mat_id, bool doGrupo) {
    return doGrupo && mat_id.trimmed().startsWith(QLatin1String("070-"));
}

QString ColunaSimples(Moeda valor, int largura) {
    return AlinhaDireita(QuantidadeTexto(valor), largura);
}
