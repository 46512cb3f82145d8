#include "notes/notas_lista.h"

#include "core/bdfb.h"
#include "core/numerosdatas.h"
#include "core/textosql.h"
#include "core/zorbdbgrid.h"
#include "notes/notas_estados.h"
#include "stock/dmob_estoque.h"
#include "taxrules/cfop.h"

#include <QHeaderView>
#include <QSqlRecord>

#include <initializer_list>

namespace {

QString Diferentes(const char* coluna, std::initializer_list<const char*> valores) {
    QString s;
    for (const char* v : valores)
        s += QStringLiteral(" and %1<>\"%2\"").arg(QLatin1String(coluna), QLatin1String(v));
    return s;
}

QString Diferentes(const char* coluna, std::initializer_list<int> valores) {
    QString s;
    for (int v : valores)
        s += QStringLiteral(" and %1<>%2").arg(QLatin1String(coluna)).arg(v);
    return s;
}

QString FaixaDiferente(int de, int ate) {
    QString s;
    for (int v = de; v <= ate; ++v)
        s += QStringLiteral(" and not_ct<>%1").arg(v);
    return s;
}

QString Limpo(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

QString CondicoesTiposNota(const TiposListaNotas& t) {
    QString s;
    if (!t.clb1[0]) s += Diferentes("not_tipo", {"C"});
    if (!t.clb1[1]) s += Diferentes("not_tipo", {"V", "VC"});
    if (!t.clb1[2]) s += Diferentes("not_tipo", {"T", "TE"});
    if (!t.clb1[3]) s += Diferentes("not_tipo", {"EI", "REI", "RI", "DRI", "I", "IE"});
    if (!t.clb2[0])
        s += Diferentes("not_tipo", {"RC", "DRC", "EC", "REC"}) +
             Diferentes("not_ct", {208, 115, 234, 116, 124, 244});
    if (!t.clb2[1]) s += Diferentes("not_ct", {209, 210, 211, 219, 221, 222, 223});
    if (!t.clb2[2]) s += Diferentes("not_tipo", {"DC"});
    if (!t.clb2[3]) s += FaixaDiferente(115, 120) + FaixaDiferente(233, 238);
    if (!t.clb3[0]) s += Diferentes("not_tipo", {"DV"});
    if (!t.clb3[1]) s += Diferentes("not_tipo", {"ED", "RED", "RD", "DRD"});
    if (!t.clb3[2]) s += Diferentes("not_ct", {112}) + FaixaDiferente(224, 230);
    if (t.clb3[3]) s += QStringLiteral(" and not_posicao=\"T\"");
    return s;
}

QString SelectListaNotas(const FiltroListaNotas& f) {
    QString situacao, cancelada, data, pessoa, tipos, numero, id;
    const QString usuario =
        f.usuario ? QStringLiteral(" and usu_id_c=") + QString::number(f.usuario) : QString();
    if (f.tipo != TipoListaNotas::Orcamentos) {
        if (f.notIdFil != 0)
            id = QStringLiteral(" and a.not_id=") + QString::number(f.notIdFil);
        else if (f.notNumFil != 0)
            numero = QStringLiteral(" and not_num=") + QString::number(f.notNumFil);
    }
    switch (f.tipo) {
    case TipoListaNotas::Notas:
        situacao = NotaCodigos::SituacaoNota;
        cancelada = QStringLiteral(" and not_dh_c is null ");
        data =
            QStringLiteral(" and(not_dh>=") + DataSQL(f.inicio) +
            QStringLiteral(" or not_status_xml=1 or not_status_xml=2 or not_status_xml=4 or not_status_xml=5"
                           " or not_status_xml=6 or not_status_xml=7 or not_status_xml=8 or not_status_xml=9"
                           " or (not_auditoria is null and est_id>0 and not_dh+0>=") +
            Aspas(QStringLiteral("1/1/2020")) + QStringLiteral("))");
        if (f.pessoa > 0) pessoa = QStringLiteral(" and p_id=") + QString::number(f.pessoa);
        tipos = CondicoesTiposNota(f.tipos);
        break;
    case TipoListaNotas::Canceladas:
        situacao = NotaCodigos::SituacaoNota;
        cancelada = QStringLiteral(" and not_dh_c is not null ");
        data = QStringLiteral(" and not_dh>=") + DataSQL(f.inicio);
        break;
    case TipoListaNotas::Orcamentos:
        situacao = NotaCodigos::SituacaoOrcamento;
        break;
    }
    QString el, es;
    if (f.el == FiltroEL::SoEmitidas) el = QStringLiteral(" and not_lan_emi=\"E\" ");
    if (f.el == FiltroEL::SoLancadas) el = QStringLiteral(" and not_lan_emi=\"L\" ");
    if (f.es == FiltroES::SoEntradas) es = QStringLiteral(" and not_es=\"E\" ");
    if (f.es == FiltroES::SoSaidas) es = QStringLiteral(" and not_es=\"S\" ");
    // Nearly every row is a note, and nearly every one is past the audit's date: compared so that the
    // engine walks neither index (a walk that grows with the table), only those of the few rows shown.
    const QString colunaSituacao = f.tipo == TipoListaNotas::Orcamentos
                                       ? QStringLiteral("NOT_SITUACAO")
                                       : QStringLiteral("NOT_SITUACAO||\"\"");
    return QStringLiteral(
               "select a.NOT_ID,dest_xnome,NOT_CFOP_TXT,FIS_CFOP,not_auditoria,est_id,not_posicao,"
               "not_status_xml,NOT_SITUACAO,not_modelo,not_xml_armazenado,not_contingencia,NOT_DH,"
               "not_serie,NOT_NUM,not_UF,not_vtotal as valor,P_COM_V,not_ct,not_tipo,P_ID from notas "
               "a left join notas_dest b on a.not_id=b.not_id where ") +
           colunaSituacao + QStringLiteral("=\"") + situacao + QStringLiteral("\" ") + cancelada + usuario +
           data + el + es + pessoa + tipos + numero + id + QStringLiteral(" order by NOT_DH,a.NOT_id");
}

const QStringList& ColunasCalculadasNotas() {
    static const QStringList colunas = {"nome",     "CFOP",       "auditoria",      "posicao",     "estoque",
                                        "situacao", "STATUS_XML", "xml_armazenado", "Contingencia"};
    return colunas;
}

QString ConsultaListaNotas(const FiltroListaNotas& filtro) {
    QString sql = SelectListaNotas(filtro);
    QString colunas;
    for (const QString& c : ColunasCalculadasNotas())
        colunas += QStringLiteral(",cast(\"\" as varchar(60)) as ") + c;
    sql.insert(sql.indexOf(QStringLiteral(" from notas a")), colunas);
    TrocaCaracter(sql, u'"', u'\'');
    return sql;
}

CalculadasListaNotas CalculaLinhaNota(const LinhaListaNotas& l) {
    CalculadasListaNotas c;
    c.nome = l.destXnome.trimmed().isEmpty()
                 ? QStringLiteral(">>>>>>>>>>>>>>>>> CONSUMIDOR <<<<<<<<<<<<<<<<<")
                 : l.destXnome;
    c.cfop = l.notCfopTxt.trimmed().isEmpty() ? TCfopClass::acha_texto_cfop(l.fisCfop) : l.notCfopTxt;
    c.auditoria = TextoAuditoria(l.notAuditoria.trimmed(), l.estId);
    const QString p = l.notPosicao.trimmed();
    c.posicao = p == NotaCodigos::PosicaoSaiu       ? QStringLiteral("Saiu")
                : p == NotaCodigos::PosicaoEntrou   ? QStringLiteral("Entrou")
                : p == NotaCodigos::PosicaoTransito ? QStringLiteral("Trânsito")
                                                    : QString();
    c.estoque = l.estId == -1  ? QStringLiteral("EST. TERCEIROS")
                : l.estId == 0 ? QStringLiteral("SEM MOVIMENTAÇÃO")
                               : TdmoB::NomeEstoque(l.estId);
    const SituacaoXml sx = SituacaoStatusXml(l.notSituacao.trimmed(), l.statusXml, l.notModelo.trimmed());
    c.situacao = sx.sit;
    c.statusXml = sx.status;
    c.xmlArmazenado = (l.statusXml || l.notXmlArmazenado.trimmed() == NotaCodigos::Sim)
                          ? QStringLiteral("Sim")
                          : QStringLiteral("Não");
    c.contingencia = l.notContingencia.trimmed() == NotaCodigos::Sim ? QStringLiteral("Sim") : QString();
    return c;
}

const std::array<ColunaGradeNotas, 17>& ColunasGradeNotas() {
    static const std::array<ColunaGradeNotas, 17> colunas = {{
        {"situacao", "Sit."},
        {"Contingencia", "Contingência"},
        {"NOT_ID", "ID"},
        {"NOT_DH", "Data"},
        {"NOT_MODELO", "Modelo"},
        {"NOT_SERIE", "Série"},
        {"NOT_NUM", "Número"},
        {"CFOP", "CFOP"},
        {"nome", "Cliente / Fornecedor"},
        {"NOT_UF", "UF"},
        {"VALOR", "Valor Total"},
        {"auditoria", "Auditoria de Estoque"},
        {"posicao", "Posição"},
        {"estoque", "Estoque"},
        {"P_COM_V", "Comissão (%)"},
        {"STATUS_XML", "Status XML"},
        {"xml_armazenado", "XML Armazenado"},
    }};
    return colunas;
}

void RegistraCoresNotas(TZorbDBGrid& g) {
    // Colours as the system stores them, 0x00BBGGRR.
    const QString amareloClaro = QString::number(0xBFFFFF);
    const QString amarelo = QString::number(0x00FFFF);
    const QString laranja = QString::number(0x2B95FF);
    const QString verde = QString::number(0x00FF00);
    const QString vermelho = QString::number(0x0000FF);
    const QString preto = QStringLiteral("0");
    const QString branco = QString::number(0xFFFFFF);
    const auto regra = [&g](const char* campo, const QString& valor, const QString& fundo,
                            const QString& fonte) {
        g.CorCampos << QLatin1String(campo);
        g.CorValores << valor;
        g.CorCores << fundo;
        g.CorFonte << fonte;
    };
    regra("situacao", "NFe NT", amareloClaro, preto);
    regra("situacao", "NFCe NT", amareloClaro, preto);
    regra("status_xml", "1 - NFe NÃO TRANSMITIDA", amareloClaro, preto);
    regra("status_xml", "1 - NFCe NÃO TRANSMITIDA", amareloClaro, preto);
    regra("situacao", "NFe AA", amarelo, preto);
    regra("status_xml", "2 - NFe AGUARDANDO AUTORIZAÇÃO", amarelo, preto);
    regra("situacao", "NFCe OFF", laranja, preto);
    regra("status_xml", "2 - NFCe CONTINGÊNCIA OFF-LINE", laranja, preto);
    for (const char* v : {"NFe AUT", "NFCe AUT"})
        regra("situacao", QString::fromUtf8(v), verde, preto);
    for (const char* v : {"3 - NFe AUTORIZADA", "3 - NFCe AUTORIZADA"})
        regra("status_xml", QString::fromUtf8(v), verde, preto);
    for (const char* v : {"NFe CAN", "NFCe CAN"})
        regra("situacao", QString::fromUtf8(v), vermelho, branco);
    for (const char* v : {"6 - NFe CANCELADA", "7 - NFe CANCELADA", "7 - NFCe CANCELADA"})
        regra("status_xml", QString::fromUtf8(v), vermelho, branco);
    for (const char* v : {"NFe DEN", "NFCe DEN"})
        regra("situacao", QString::fromUtf8(v), vermelho, branco);
    for (const char* v : {"8 - NFe DENEGADA", "8 - NFCe DENEGADA"})
        regra("status_xml", QString::fromUtf8(v), vermelho, branco);
    regra("situacao", "NUM INU", vermelho, branco);
    regra("status_xml", "9 - NÚMERO INUTILIZADO", vermelho, branco);
    regra("posicao", "trânsito", vermelho, branco);
    regra("xml_armazenado", "Não", vermelho, branco);
    regra("auditoria", "??", vermelho, branco);
}

void ModeloListaNotas::queryChange() {
    cache_.clear();
}

const CalculadasListaNotas& ModeloListaNotas::Calculadas(int linha) const {
    auto achado = cache_.find(linha);
    if (achado != cache_.end()) return achado.value();
    const QSqlRecord r = record(linha);
    LinhaListaNotas l;
    l.destXnome = r.value("DEST_XNOME").toString();
    l.notCfopTxt = r.value("NOT_CFOP_TXT").toString();
    l.notAuditoria = Limpo(r.value("NOT_AUDITORIA"));
    l.notPosicao = Limpo(r.value("NOT_POSICAO"));
    l.notSituacao = Limpo(r.value("NOT_SITUACAO"));
    l.notModelo = Limpo(r.value("NOT_MODELO"));
    l.notXmlArmazenado = Limpo(r.value("NOT_XML_ARMAZENADO"));
    l.notContingencia = Limpo(r.value("NOT_CONTINGENCIA"));
    l.fisCfop = r.value("FIS_CFOP").toInt();
    l.estId = r.value("EST_ID").toInt();
    if (!r.isNull("NOT_STATUS_XML")) l.statusXml = r.value("NOT_STATUS_XML").toInt();
    return cache_.insert(linha, CalculaLinhaNota(l)).value();
}

QVariant ModeloListaNotas::data(const QModelIndex& indice, int papel) const {
    // Only what is shown: record() reads the raw values through the edit role.
    if (!indice.isValid() || papel != Qt::DisplayRole) return QSqlQueryModel::data(indice, papel);
    const QString campo = record().fieldName(indice.column()).toUpper();
    if (campo == QLatin1String("NOT_DH")) {
        const QVariant v = QSqlQueryModel::data(indice, papel);
        return v.isNull() ? v : QVariant(v.toDateTime().date());
    }
    if (campo == QLatin1String("VALOR")) {
        const QVariant v = QSqlQueryModel::data(indice, papel);
        return v.isNull() ? v : QVariant(FormataValorMilhar(v.toDouble()));
    }
    int calculada = -1;
    for (int i = 0; i < ColunasCalculadasNotas().size() && calculada < 0; ++i)
        if (ColunasCalculadasNotas()[i].compare(campo, Qt::CaseInsensitive) == 0) calculada = i;
    if (calculada < 0) return QSqlQueryModel::data(indice, papel);
    const CalculadasListaNotas& c = Calculadas(indice.row());
    const QString* valores[] = {&c.nome,     &c.cfop,      &c.auditoria,     &c.posicao,     &c.estoque,
                                &c.situacao, &c.statusXml, &c.xmlArmazenado, &c.contingencia};
    return *valores[calculada];
}

QVariant ModeloListaNotas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole) {
        const QString campo = record().fieldName(secao);
        for (const ColunaGradeNotas& c : ColunasGradeNotas())
            if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) return c.titulo;
    }
    return QSqlQueryModel::headerData(secao, orientacao, papel);
}

QString ModeloListaNotas::Texto(int linha, const QString& campo) const {
    const int coluna = record().indexOf(campo);
    if (coluna < 0 || linha < 0 || linha >= rowCount()) return {};
    return TZorbDBGrid::TextoDoValorGrade(data(index(linha, coluna)));
}

void OrdenaColunasNotas(TZorbDBGrid& grade, bool auditoriaPosicao) {
    auto* modelo = qobject_cast<QSqlQueryModel*>(grade.model());
    if (!modelo) return;
    const QSqlRecord r = modelo->record();
    QHeaderView* cab = grade.horizontalHeader();
    for (int i = 0; i < r.count(); ++i)
        grade.setColumnHidden(i, true);
    int visual = 0;
    for (const ColunaGradeNotas& c : ColunasGradeNotas()) {
        const int logica = r.indexOf(c.campo);
        if (logica < 0) continue;
        cab->moveSection(cab->visualIndex(logica), visual++);
        const bool oculta = !auditoriaPosicao &&
                            (c.campo == QLatin1String("auditoria") || c.campo == QLatin1String("posicao"));
        grade.setColumnHidden(logica, oculta);
    }
}
