#include "notes/cadastro_central.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "notes/frmnotas.h"
#include "shell/instalacao.h"
#include "taxrules/tributacao_estados.h"

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy hh:mm:ss");
const QString Falhou = QStringLiteral("Não foi possível atualizar o cadastro.");

QStringList Busca(const QString& endereco) {
    QStringList linhas;
    AbrePaginaWeb(endereco, false, linhas);
    // A page's closing line break opens no line of its own.
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

QString Link(const char* coluna) {
    return Bdfb
        ->SelectUmValor(QStringLiteral("select ") + QLatin1String(coluna) + QStringLiteral(" from config"))
        .trimmed();
}

QString Campo(const QStringList& l, int linha, int tamanho) {
    return l.at(linha).mid(20, tamanho);
}

QString Usuario(const QString& login) {
    const QString id = Bdfb->SelectUmValor(
        QStringLiteral("select first 1 usu_id from usuario where usu_login=") + TextoSQL(login));
    return id.trimmed().isEmpty() ? QStringLiteral("null") : QString::number(id.toInt());
}

QString Nulo(const QString& texto) {
    return texto.isEmpty() ? QStringLiteral("null") : TextoSQL(texto);
}

struct Produto {
    QString codigo, descricao, unidade, ncm, tipo, pm, beneficio, descCf, origem, ppb, iest, criador,
        alterador, msg, stBa, software;
    QDateTime atualizado;
    // the state's tax defaults; `tributa` false where the state has none
    bool tributa = false;
    QString cstInt, cstFora, stCf;
    double bcInt = 0, bcFora = 0, rbc = 0, ipi = 0;
};

class ErroProduto {};

Produto LeProduto(const QStringList& l) {
    Produto p;
    p.codigo = Campo(l, 1, 13).trimmed();
    p.descricao = Campo(l, 2, 130).trimmed();
    p.unidade = Campo(l, 4, 2).toUpper();
    bool ok = false;
    const int ncm = Campo(l, 5, 8).trimmed().toInt(&ok);
    if (!ok) throw ErroProduto();
    p.ncm = MascaraNCM(ncm);
    p.tipo = Campo(l, 6, 1);
    p.pm = p.tipo == QLatin1String("3") ? QStringLiteral("S") : QStringLiteral("N");
    p.beneficio = Campo(l, 7, 1);
    p.descCf = Campo(l, 8, 29);
    p.origem = Campo(l, 11, 1);
    const QChar importador = Campo(l, 25, 30).left(1).isEmpty() ? QChar() : Campo(l, 25, 30).at(0);
    if ((importador == u'I' && InterruptorDaEmpresa("RegraOrigemImportadoraI")) ||
        (importador == u'C' && InterruptorDaEmpresa("RegraOrigemImportadoraC"))) {
        if (p.origem == QLatin1String("2")) p.origem = QStringLiteral("1");
        if (p.origem == QLatin1String("7")) p.origem = QStringLiteral("6");
    }
    p.ppb = p.origem == QLatin1String("4") ? QStringLiteral("S") : QStringLiteral("N");
    p.iest = SoNumeros(Campo(l, 18, 18));
    p.criador = Campo(l, 20, 8).trimmed();
    p.alterador = Campo(l, 21, 8).trimmed();
    p.atualizado = QDateTime::fromString(Campo(l, 22, 30).trimmed(), FormatoData);
    if (!p.atualizado.isValid()) throw ErroProduto();
    p.msg = Campo(l, 23, 150).trimmed();
    p.stBa = Campo(l, 24, 1) == QLatin1String("S") ? QStringLiteral("S") : QString();

    const QString digitos = SoNumeros(p.ncm);
    const bool software =
        digitos.startsWith(QLatin1String("85232")) || digitos.startsWith(QLatin1String("85234"));
    if (software) p.software = QStringLiteral("S");
    TdmoB::TributosProduto t;
    p.tributa = TdmoB::TributosDoEstado(UFEmpresa, p.ncm, p.descricao, software, t);
    if (p.tributa) {
        p.cstInt = t.cst;
        p.bcInt = t.bc;
        p.stCf = t.stCf;
        p.cstFora = t.cstFora;
        p.bcFora = t.bcFora;
        p.rbc = t.rbc;
    }
    // -1 tells an NCM outside the TIPI table, not a rate.
    p.ipi = std::max(0.0, t.ipiTipi);
    return p;
}

// `novoQue`: the stored product is still older than the central's (or, `semData`, has no date), as the
// decision to update it read it; a product another workstation brought up meanwhile is left as it is.
void Atualiza(const Produto& p, const QDateTime& novoQue, bool semData) {
    QString tributos;
    // Without rules for the company's state the registry's own tax columns are left as they are.
    if (p.tributa)
        tributos = QStringLiteral(",MAT_IPI=") + NumeroSQL(p.ipi) + QStringLiteral(",MAT_RBC_ICMS=") +
                   NumeroSQL(p.rbc) + QStringLiteral(",MAT_ST_CF=") + TextoSQL(p.stCf) +
                   QStringLiteral(",MAT_CST_INT=") + TextoSQL(p.cstInt) + QStringLiteral(",MAT_CST_FORA=") +
                   TextoSQL(p.cstFora) + QStringLiteral(",MAT_BC_INT=") + NumeroSQL(p.bcInt / 100) +
                   QStringLiteral(",MAT_BC_FORA=") + NumeroSQL(p.bcFora / 100);
    TransacaoBanco t;
    // Another workstation's update of the product, waited for, is read again: a newer one is left alone.
    const int linhas = t.Trava(
        QStringLiteral("update materiais set MAT_DESCRICAO=") + TextoSQL(p.descricao) +
        QStringLiteral(",MAT_PM=") + TextoSQL(p.pm) + QStringLiteral(",MAT_UNID=") + TextoSQL(p.unidade) +
        QStringLiteral(",MAT_NCM=") + TextoSQL(p.ncm) + QStringLiteral(",MAT_TIPOP=") + TextoSQL(p.tipo) +
        QStringLiteral(",MAT_BENEFICIO=") + TextoSQL(p.beneficio) + QStringLiteral(",MAT_DESC_CF=") +
        TextoSQL(p.descCf) + QStringLiteral(",MAT_PPB=") + TextoSQL(p.ppb) + QStringLiteral(",MAT_ORIGEM=") +
        TextoSQL(p.origem) + tributos + QStringLiteral(",MAT_MVA_INT=0,MAT_MVA_FORA=0,MAT_IEST=") +
        TextoSQL(p.iest) + QStringLiteral(",MAT_ATIVO=\"S\",USU_ID_A=") + Usuario(p.alterador) +
        QStringLiteral(",MAT_MSG_NF=") + TextoSQL(p.msg) + QStringLiteral(",MAT_EH_SOFTWARE=") +
        Nulo(p.software) + QStringLiteral(",MAT_CD_ST_BA=") + TextoSQL(p.stBa) +
        QStringLiteral(",MAT_ATUALIZADO=") + DataHoraSQL(p.atualizado) + QStringLiteral(" where MAT_ID=") +
        TextoSQL(p.codigo) + QStringLiteral(" and (MAT_ATUALIZADO<") + DataHoraSQL(novoQue) +
        (semData ? QStringLiteral(" or MAT_ATUALIZADO is null)") : QStringLiteral(")")));
    t.Confirma();
    // No row: already as new, unless another workstation deleted the product meanwhile.
    if (linhas == 0 && Bdfb->SelectUmValor(QStringLiteral("select count(*) from materiais where mat_id=") +
                                           TextoSQL(p.codigo)) == QLatin1String("0"))
        MostraMensagem(QStringLiteral("O produto ") + p.codigo +
                       QStringLiteral(" foi apagado em outra estação e não foi atualizado."));
}

void Insere(const Produto& p) {
    const int chave = Bdfb->GetGenerator(QStringLiteral("GEN_MATERIAIS_MAT_PK"), true);
    Bdfb->ExecSQL(
        QStringLiteral(
            "insert into materiais(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_DESC_N,MAT_DESC_CF,MAT_PRCOM,"
            "MAT_PRVEN,MAT_IPI,MAT_PM,MAT_UNID,MAT_OBS,MAT_CST_INT,MAT_BC_INT,MAT_RBC_ICMS,MAT_CST_FORA,"
            "MAT_BC_FORA,MAT_CST_EX,MAT_BC_EX,MAT_MVA_INT,MAT_MVA_FORA,MAT_IEST,MAT_QT_CX,"
            "MAT_LOCALIZACAO,MAT_MINIMO,GMAT_ID,MAT_NS,MAT_REPET_NS,MAT_NCM,MAT_TIPOP,MAT_ATIVO,FAB_ID,"
            "MAT_BENEFICIO,MAT_PNUMBER,MAT_ST_CF,MAT_PPB,MAT_PESO,MAT_ORIGEM,MAT_ATUALIZADO,USU_ID_C,"
            "MAT_MSG_NF,MAT_EH_SOFTWARE,FM_ID,MAT_CD_ST_BA)values(") +
        QString::number(chave) + u',' + TextoSQL(p.codigo) + u',' + TextoSQL(p.descricao) +
        QStringLiteral(",\"\",") + TextoSQL(p.descCf) + QStringLiteral(",0,0,") + NumeroSQL(p.ipi) + u',' +
        TextoSQL(p.pm) + u',' + TextoSQL(p.unidade) + QStringLiteral(",\"\",") + TextoSQL(p.cstInt) + u',' +
        NumeroSQL(p.bcInt / 100) + u',' + NumeroSQL(p.rbc) + u',' + TextoSQL(p.cstFora) + u',' +
        NumeroSQL(p.bcFora / 100) + QStringLiteral(",\"41\",0,0,0,") + TextoSQL(p.iest) +
        QStringLiteral(",1,\"\",0,null,\"N\",\"N\",") + TextoSQL(p.ncm) + u',' + TextoSQL(p.tipo) +
        QStringLiteral(",\"S\",null,") + TextoSQL(p.beneficio) + QStringLiteral(",\"\",") + TextoSQL(p.stCf) +
        u',' + TextoSQL(p.ppb) + QStringLiteral(",0,") + TextoSQL(p.origem) + u',' +
        DataHoraSQL(p.atualizado) + u',' + Usuario(p.criador) + u',' + TextoSQL(p.msg) + u',' +
        Nulo(p.software) + QStringLiteral(",null,") + TextoSQL(p.stBa) + u')');
}

// The product's page checked; empty after its message when it can't be used.
QStringList PaginaProduto(const QString& link, const QString& codigo) {
    const QStringList l = Busca(link + QStringLiteral("?MAT_ID=") + codigo);
    const QString item = QStringLiteral("Não foi possível atualizar o cadastro do ítem ") + codigo + u'.';
    if (l.size() < 22 || l.last().trimmed() != QLatin1String("FIM")) {
        MostraMensagem(item);
        return {};
    }
    if (l.at(1).mid(20, 13).trimmed() != codigo) {
        MostraMensagem(QStringLiteral("Código recuperado diferente do solicitado.\r") + item);
        return {};
    }
    if (l.first().trimmed() != QLatin1String("INICIO V2") || l.size() < 26) {
        MostraMensagem(item);
        return {};
    }
    return l;
}

} // namespace

namespace NotaS {

bool ListaCadastroValida(const QStringList& linhas) {
    return linhas.size() >= 2 && linhas.first().trimmed() == QLatin1String("INICIO") &&
           linhas.last().trimmed() == QLatin1String("FIM");
}

void AtualizaCadastroMateriais(const QString& mat_id, const std::function<void(const QString&)>& progresso) {
    QString link = Link("PRO_LINK_CAD_MAT");
    QStringList lista;
    if (!mat_id.isEmpty()) {
        // A longer code is not cut into another product's: its line is refused below by its length.
        lista << QStringLiteral("INICIO")
              << PreencheDireita(mat_id, 12, u' ') + QStringLiteral(" 01/01/2200 01:01:01")
              << QStringLiteral("FIM");
    } else {
        if (link.isEmpty()) {
            MostraMensagem(Falhou);
            return;
        }
        lista = Busca(link + QStringLiteral("?MAT_ATUALIZADO=") +
                      FormataData(DataHoraServidor.date().addDays(-365)));
    }
    if (!ListaCadastroValida(lista)) {
        const QString segundo = Link("PRO_LINK_CAD_MAT2");
        if (segundo.isEmpty()) {
            MostraMensagem(Falhou + QStringLiteral("\r\r") + link);
            return;
        }
        lista = Busca(segundo + QStringLiteral("?MAT_ATUALIZADO=") +
                      FormataData(DataHoraServidor.date().addDays(-365)));
        if (!ListaCadastroValida(lista)) {
            MostraMensagem(Falhou + QStringLiteral("\r\r") + link + QStringLiteral("\r\r") + segundo);
            return;
        }
        link = segundo;
    }
    const int n = int(lista.size()) - 2;
    for (int i = int(lista.size()) - 2; i >= 1; --i) {
        const QString linha = lista.at(i);
        if (linha.size() != 32) {
            MostraMensagem(QStringLiteral("Tamanho de linha diferente de 32 caracteres:\r") + linha);
            continue;
        }
        const QString codigo = linha.left(13).trimmed();
        const QString textoData = linha.mid(13, 19);
        const QDateTime data = QDateTime::fromString(textoData, FormatoData);
        if (!data.isValid()) {
            MostraMensagem(QStringLiteral("Data inválida na lista do cadastro central:\r") + linha);
            return;
        }
        const QString contagem = QString::number(i) + QStringLiteral(" / ") + QString::number(n);
        bool existe = false;
        QString guardado;
        {
            TNQuery q(QStringLiteral("select mat_atualizado from materiais where mat_id=") +
                      TextoSQL(codigo));
            existe = !q.Eof();
            if (existe) guardado = q.Fields(0).AsString().trimmed();
        }
        if (existe) {
            if (guardado.isEmpty() && InterruptorDaEmpresa("RegraPreservaCadastroLocal")) continue;
            if (!guardado.isEmpty()) {
                const QDateTime quando = QDateTime::fromString(guardado, FormatoData);
                if (quando.isValid() && quando >= data) continue;
            }
            if (progresso)
                progresso(contagem + QStringLiteral(" aut ") + guardado + QStringLiteral("  ") + textoData);
        } else if (progresso) {
            progresso(contagem + QStringLiteral(" ins"));
        }
        const QStringList pagina = PaginaProduto(link, codigo);
        if (pagina.isEmpty()) continue;
        try {
            const Produto p = LeProduto(pagina);
            if (existe)
                Atualiza(p, data, !InterruptorDaEmpresa("RegraPreservaCadastroLocal"));
            else
                Insere(p);
        } catch (const ErroProduto&) {
            MostraMensagem(pagina.join(u'\r'));
        } catch (const AbortaSilencioso&) {
            MostraMensagem(pagina.join(u'\r'));
        }
    }
    if (mat_id.isEmpty()) MostraMensagem(QStringLiteral("Fim da atualização de produtos."));
}

bool ProdutoCadastrado(const QString& mat_id, const std::function<void(const QString&)>& busca) {
    const auto existe = [&mat_id] {
        return Bdfb->SelectUmValor(QStringLiteral("select count(*) from materiais where mat_id=") +
                                   TextoSQL(mat_id)) != QLatin1String("0");
    };
    if (existe()) return true;
    if (!busca) return false;
    busca(mat_id);
    return existe();
}

} // namespace NotaS

void TfrmNotaS::AtualizaCadastroMateriais(const QString& mat_id) {
    NotaS::AtualizaCadastroMateriais(mat_id, [this](const QString& texto) { setWindowTitle(texto); });
}
