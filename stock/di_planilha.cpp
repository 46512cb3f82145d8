#include "stock/di_planilha.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "stock/declaracoes_importacao.h"
#include "taxrules/tributacao_estados.h"

#include <QFile>

#include <algorithm>
#include <functional>

namespace {

struct ItemDI {
    int dii_id = 0;
    int ncm = 0;
    double ipiAdicao = 0;
    QString mat_id, descricao;
};

// The items of the declaration, additions in number order and items in key order.
std::vector<ItemDI> ItensDaDI(int di_id) {
    std::vector<ItemDI> itens;
    for (TNQuery q(
             QStringLiteral("select b.dii_id,b.mat_id,b.dii_descricao,a.ad_ncm,a.ad_ipi from di_adicao a,"
                            "di_item b where a.ad_id=b.ad_id and a.di_id=") +
             QString::number(di_id) + QStringLiteral(" order by a.ad_numero,a.ad_id,b.dii_id"));
         !q.Eof(); q.Next())
        itens.push_back({q.FieldByName(QStringLiteral("DII_ID")).AsInteger(),
                         q.FieldByName(QStringLiteral("AD_NCM")).AsInteger(),
                         q.FieldByName(QStringLiteral("AD_IPI")).AsFloat(),
                         q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                         q.FieldByName(QStringLiteral("DII_DESCRICAO")).AsString().trimmed()});
    return itens;
}

const QString Cabecalho1 =
    QStringLiteral("NÃO ALTERAR;P-R-E-E-N-C-H-E-R;P-R-E-E-N-C-H-E-R;NÃO ALTERAR;NÃO ALTERAR");
const QString Cabecalho3 =
    QStringLiteral("NCM;Cod.Produto ZORB;Descriçao Produto ZORB e Nota fiscal;Part number;Descriçao da DI");

// The first row whose key matches, ignoring case; -1 for none.
int Procura(const std::vector<DI::LinhaPlanilhaDI>& linhas, const QString& chave, bool porParteNumero) {
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const QString& k = porParteNumero ? linhas[i].parteNumero : linhas[i].descricaoDI;
        if (k.compare(chave, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

QString DescricaoProduto(const QString& descricao, int largura) {
    return descricao.left(largura).toUpper().trimmed();
}

// Registers the product of a sheet row with the defaults of the addition's NCM in the company's state, as
// the central registry's products get them. `avisa` tells the user a difference of rates.
bool CadastraProduto(const QString& codigo, const QString& descricao, int ncm, double ipiAdicao,
                     const std::function<void(const QString&)>& avisa) {
    const QString ncmTexto = MascaraNCM(ncm);
    TdmoB::TributosProduto t;
    TdmoB::TributosDoEstado(UFEmpresa, ncmTexto, descricao, false, t);
    const QString &cst = t.cst, &stCf = t.stCf, &cstFora = t.cstFora;
    const double bc = t.bc, bcFora = t.bcFora, rbc = t.rbc, ipiTipi = t.ipiTipi;
    if (ipiTipi == -1 || (ipiAdicao > 0 && ipiTipi != ipiAdicao))
        avisa(QStringLiteral("Atenção: aliquota de IPI da TIPI (") +
              FormataMoedaCurta(Moeda::DeDouble(ipiTipi)) +
              QStringLiteral(") diferente da aliquota de IPI da ADIÇÃO (") +
              FormataMoedaCurta(Moeda::DeDouble(ipiAdicao)) + QStringLiteral(") para o NCM \"") + ncmTexto +
              QStringLiteral("\"."));
    // An NCM the TIPI table doesn't know takes the declaration's own rate, never a negative one.
    const double ipiProduto = ipiTipi < 0 ? std::max(ipiAdicao, 0.0) : ipiTipi;
    QStringList lote;
    // Older databases still keep the product table of the first versions in step.
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name="
                                           "\"MATERIAL\"")) != u"0")
        lote << QStringLiteral("INSERT INTO Material(MAT_ID, MAT_DESCRICAO)VALUES(") + TextoSQL(codigo) +
                    u',' + TextoSQL(DescricaoProduto(descricao, 100)) + u')';
    lote << QStringLiteral(
                "INSERT INTO Materiais(MAT_PK, MAT_ID, MAT_DESCRICAO, MAT_PRCOM, MAT_PRVEN, MAT_IPI, MAT_PM, "
                "MAT_UNID, MAT_OBS, MAT_CST_INT, MAT_BC_INT, MAT_RBC_ICMS, MAT_CST_FORA, MAT_BC_FORA, "
                "MAT_CST_EX, "
                "MAT_BC_EX, MAT_MVA_INT, MAT_MVA_FORA, MAT_IEST, MAT_QT_CX, MAT_LOCALIZACAO, MAT_MINIMO, "
                "GMAT_ID, "
                "MAT_ns, MAT_repet_ns, MAT_NCM, MAT_TIPOP, MAT_ATIVO, FAB_ID, MAT_BENEFICIO, MAT_PNUMBER, "
                "MAT_ST_CF, MAT_PPB, MAT_PESO, MAT_ORIGEM, FM_ID)VALUES(GEN_ID(GEN_MATERIAIS_MAT_PK,1),") +
                TextoSQL(codigo) + u',' + TextoSQL(DescricaoProduto(descricao, 130)) +
                QStringLiteral(",0,0,") + NumeroSQL(ipiProduto) + QStringLiteral(",\"N\",\"PC\",\"\",") +
                TextoSQL(cst) + u',' + NumeroSQL(bc * 0.01) + u',' + NumeroSQL(rbc) + u',' +
                TextoSQL(cstFora) + u',' + NumeroSQL(bcFora * 0.01) +
                QStringLiteral(",\"41\",0,0,0,\"\",1,\"\",0,null,\"N\",\"N\",") + TextoSQL(ncmTexto) +
                QStringLiteral(",\"0\",\"S\",null,\"N\",\"\",") + TextoSQL(stCf) +
                QStringLiteral(",\"N\",0,1,null)");
    return Bdfb->ExecSQLList(lote, 1);
}

} // namespace

namespace DI {

QString ParteNumero(const QString& descricao) {
    const qsizetype p = descricao.indexOf(QStringLiteral(" - "));
    return p < 0 ? QString() : descricao.left(p).trimmed();
}

QString NomePlanilhaDI(const QString& numero) {
    return QStringLiteral("Planilha_DI_") + SoNumeros(numero) + QStringLiteral(".csv");
}

QStringList LinhasPlanilhaDI(int di_id) {
    QStringList linhas{Cabecalho1, QString(), Cabecalho3};
    QStringList partes, descricoes;
    for (const ItemDI& i : ItensDaDI(di_id)) {
        const QString parte = ParteNumero(i.descricao);
        if (!parte.isEmpty() ? partes.contains(parte) : descricoes.contains(i.descricao)) continue;
        if (!parte.isEmpty()) partes << parte;
        descricoes << i.descricao;
        const QString descricaoProduto =
            i.mat_id.isEmpty()
                ? QString()
                : Bdfb->SelectUmValor(QStringLiteral("select mat_descricao from materiais where ") +
                                      CampoIgualTexto(QStringLiteral("mat_id"), i.mat_id));
        linhas << MascaraNCM(i.ncm) + u';' + i.mat_id + u';' + descricaoProduto.trimmed() + u';' + parte +
                      u';' + i.descricao + u';';
    }
    return linhas;
}

bool GravaPlanilhaDI(int di_id, const QString& arquivo) {
    QByteArray bytes;
    for (const QString& l : LinhasPlanilhaDI(di_id))
        bytes += plataforma::ParaWin1252(l) + "\r\n";
    return GravaArquivo(arquivo, bytes);
}

bool LePlanilhaDI(const QString& arquivo, std::vector<LinhaPlanilhaDI>& linhas, QString& erro) {
    linhas.clear();
    erro.clear();
    // Through the reader of regular files: a named pipe or a link at the chosen name is never waited on.
    QByteArray bytes;
    if (QString causa; !LeArquivoComum(arquivo, bytes, &causa)) {
        erro = QStringLiteral("A planilha ") + arquivo + QStringLiteral(" não pôde ser lida: ") + causa +
               QStringLiteral(".\rNada foi importado.");
        MostraMensagem(erro);
        return false;
    }
    // Saved again by a spreadsheet program, the sheet may come back in UTF-8.
    QString texto = TextoDosBytes(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList todas = texto.split(u'\n');
    std::vector<LinhaPlanilhaDI> lidas;
    for (qsizetype n = 3; n < todas.size(); ++n) {
        const QString& linha = todas[n];
        if (linha.trimmed().isEmpty()) continue;
        const QStringList campos = linha.split(u';');
        if (campos.size() < 5) {
            erro = QStringLiteral("Linha ") + QString::number(n + 1) +
                   QStringLiteral(" da planilha inválida (menos de cinco campos):\r") + linha +
                   QStringLiteral("\rNada foi importado.");
            MostraMensagem(erro);
            return false;
        }
        lidas.push_back({campos[3].trimmed(), campos[4].trimmed(), campos[1].trimmed(), campos[2].trimmed()});
    }
    linhas = std::move(lidas);
    return true;
}

bool AplicaPlanilhaDI(int di_id, const std::vector<LinhaPlanilhaDI>& linhas) {
    return GravaNaDIAberta(QString::number(di_id), [&](TransacaoBanco& t) {
        // Told after the commit: the user doesn't hold the declaration while reading them.
        const auto avisa = [&t](const QString& mensagem) {
            t.AposConfirmar([mensagem] { MostraMensagem(mensagem); });
        };
        for (const ItemDI& i : ItensDaDI(di_id)) {
            if (i.descricao.isEmpty()) continue;
            const QString parte = ParteNumero(i.descricao);
            const bool porParte = i.descricao.contains(QStringLiteral(" - "));
            const QString chave = porParte ? parte : i.descricao;
            const int r = Procura(linhas, chave, porParte);
            if (r < 0) {
                avisa(QStringLiteral("O código ") + chave + QStringLiteral(" não tem no Planilhão."));
                continue;
            }
            const LinhaPlanilhaDI& l = linhas[static_cast<std::size_t>(r)];
            // A row the user left unfilled sets nothing.
            if (l.codigo.isEmpty() || l.descricao.isEmpty()) continue;
            TNQuery existente(QStringLiteral("select mat_id,mat_descricao from materiais where ") +
                              CampoIgualTexto(QStringLiteral("mat_id"), l.codigo));
            if (!existente.Eof()) {
                const QString guardada = existente.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString();
                if (guardada.toUpper().trimmed() != DescricaoProduto(l.descricao, 130))
                    avisa(QStringLiteral("O ítem \"") + l.codigo +
                          QStringLiteral("\" já está cadastrado, mas sua descrição é diferente:") +
                          QStringLiteral("\r\r") + QStringLiteral("Descrição no Planilhão: ") + l.descricao +
                          QStringLiteral("\r\r") + QStringLiteral("Descrição no ZORB: ") +
                          guardada.trimmed());
            } else if (!CadastraProduto(l.codigo, l.descricao, i.ncm, i.ipiAdicao, avisa)) {
                t.Recusa(QStringLiteral("Erro ao inserir material."));
            }
            // Read under the declaration's claim: the item is as the operation found it.
            TTab_DI_ITEM::Update(t, ItemLido(i.dii_id), l.codigo);
        }
    });
}

bool ImportaPlanilhaDI(int di_id, const QString& arquivo) {
    std::vector<LinhaPlanilhaDI> linhas;
    QString erro;
    if (!LePlanilhaDI(arquivo, linhas, erro)) return false;
    return AplicaPlanilhaDI(di_id, linhas);
}

bool IdentificaCodigosPelaDescricao(int di_id) {
    return GravaNaDIAberta(QString::number(di_id), [&](TransacaoBanco& t) {
        for (const ItemDI& i : ItensDaDI(di_id)) {
            const qsizetype hifen = i.descricao.indexOf(u'-');
            if (hifen < 0) continue;
            const QString candidato = i.descricao.left(hifen).trimmed();
            if (candidato.size() < 4 || candidato.size() > 12) continue;
            if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from materiais where mat_origem in (1,6) "
                                                   "and MAT_NCM=") +
                                    TextoSQL(MascaraNCM(i.ncm)) + QStringLiteral(" and ") +
                                    CampoIgualTexto(QStringLiteral("mat_id"), candidato)) == u"1")
                TTab_DI_ITEM::Update(t, ItemLido(i.dii_id), candidato);
        }
    });
}

} // namespace DI
