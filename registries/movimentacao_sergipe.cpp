// The Sergipe check of the interstate entry items: the items whose CST and CFOP disagree with the
// substitution rule, and the notes' CFOP texts that follow from them. It rewrites only with the operator's
// code and the person's yes to the list of what changes, all at once, each row only as it was read; a note
// of a closed fiscal period and an authorised NF-e are listed, never changed.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "fiscaldocs/transmissao.h"
#include "registries/produto_estados.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/tributacao_estados.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <vector>

namespace {

const QString Desde = QStringLiteral("\"10/01/2013\"");
const QString MarcaFechado = QStringLiteral(" (período fiscal fechado, não alterado)");
const QString MarcaAutorizada = QStringLiteral(" (NF-e autorizada, não alterada)");
// Lines of the list the question shows; the report has them all.
constexpr int LinhasNaPergunta = 30;

QString Esq(const QString& t, int n) {
    return PreencheDireita(t, n, u' ');
}

// A note (as n) whose own data is the authority's: authorised, or holding a protocol.
QString NotaAutorizadaSQL() {
    return QStringLiteral("(coalesce(n.not_status_xml,0)=") + QString::number(StatusXML::Autorizada) +
           QStringLiteral(" or coalesce(trim(n.not_protocolo_nfe),\"\")<>\"\")");
}

QString Mudanca(const QString& nome, const QString& antes, const QString& depois) {
    return antes == depois ? QString() : u' ' + nome + u' ' + antes + QStringLiteral(" -> ") + depois;
}

// What one note gets: its items' new values and its CFOP text, each on the row as it was read.
struct NotaAlterada {
    RegistroLido lido;
    QString cfops; // "not_cfop_txt=..,fis_cfop=.." or empty
    std::vector<std::pair<RegistroLido, QString>> itens;
};

struct Plano {
    std::map<int, NotaAlterada> notas;
    QStringList descricao; // one line per change, for the question
    int itens = 0, textos = 0;
};

NotaAlterada& Nota(Plano& plano, int id) {
    NotaAlterada& n = plano.notas[id];
    if (!n.lido.Existe())
        n.lido = RegistroLido(QStringLiteral("notas"), QStringLiteral("not_id"), QString::number(id));
    return n;
}

// The CFOP texts the notes of the open period get once the planned items are rewritten.
void PlanejaTextosCfop(Plano& plano, const std::map<int, int>& novosCfops, const QString& aberto) {
    const QString notas = QStringLiteral(" from notas n where n.not_dh>") + Desde +
                          QStringLiteral(" and n.not_dh>=") + aberto + QStringLiteral(" and not ") +
                          NotaAutorizadaSQL();
    std::map<int, std::vector<int>> cfopsDaNota;
    {
        TNQuery q(QStringLiteral("select i.not_id,i.itn_id,i.itn_cfop from itemns i where i.itn_cfop is not "
                                 "null and exists(select 1") +
                  notas + QStringLiteral(" and n.not_id=i.not_id)"));
        for (; !q.Eof(); q.Next()) {
            const int itn = q.Fields(1).AsInteger();
            const auto novo = novosCfops.find(itn);
            cfopsDaNota[q.Fields(0).AsInteger()].push_back(
                novo != novosCfops.end() ? novo->second : q.Fields(2).AsInteger());
        }
    }
    TNQuery q(QStringLiteral("select n.not_id,n.not_num,n.fis_cfop,n.not_cfop_txt") + notas +
              QStringLiteral(" order by n.not_dh,n.not_id"));
    for (; !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        const auto itens = cfopsDaNota.find(id);
        const TCampo cfopLido = q.Fields(2);
        // A note without items takes its text from the header's CFOP.
        if (itens == cfopsDaNota.end() && cfopLido.IsNull()) continue;
        std::vector<int> cfops =
            itens != cfopsDaNota.end() ? itens->second : std::vector<int>{cfopLido.AsInteger()};
        std::sort(cfops.begin(), cfops.end());
        cfops.erase(std::unique(cfops.begin(), cfops.end()), cfops.end());
        QStringList lista;
        for (int c : cfops)
            lista << QString::number(c);
        const QString antigoTexto = q.Fields(3).AsString();
        const QString novoTexto = TdmoB::TextoCfopsNF(lista);
        const bool mudaCfop = cfopLido.IsNull() || cfopLido.AsInteger() != cfops.front();
        if (novoTexto == antigoTexto && !mudaCfop) continue;
        Nota(plano, id).cfops = CampoIgualTexto(QStringLiteral("not_cfop_txt"), novoTexto) +
                                QStringLiteral(",fis_cfop=") + QString::number(cfops.front());
        ++plano.textos;
        plano.descricao << QStringLiteral("Nota ") + q.Fields(1).AsString().trimmed() +
                               QStringLiteral(": CFOP ") + antigoTexto + QStringLiteral(" -> ") + novoTexto;
    }
}

// Everything planned, in one operation: the notes first (as read, still in the open period), then their
// items as read, then the totals of the notes whose items changed. Another workstation's change of any
// of them undoes it all.
bool Aplica(const Plano& plano, const QDateTime& bloqueio, const QString& aberto) {
    return EmTransacao([&](TransacaoBanco& t) {
        if (TdmoB::DataBloqueioFiscal() != bloqueio)
            t.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
        for (const auto& [id, nota] : plano.notas) {
            ReivindicaRegistroLido(t, nota.lido);
            t.Reivindica(QStringLiteral("update notas n set ") +
                             (nota.cfops.isEmpty() ? QStringLiteral("not_id=not_id") : nota.cfops) +
                             QStringLiteral(" where ") + nota.lido.PelaChave() +
                             QStringLiteral(" and not_dh>=") + aberto + QStringLiteral(" and not ") +
                             NotaAutorizadaSQL(),
                         MsgRegistroMudouOutraEstacao);
        }
        for (const auto& [id, nota] : plano.notas) {
            if (nota.itens.empty()) continue;
            for (const auto& [lido, valores] : nota.itens)
                ReivindicaRegistroLido(t, lido, QStringLiteral("update itemns set ") + valores);
            const QString n = QString::number(id);
            t.Executa(QStringLiteral("update notas set not_bc_icms=(select coalesce(sum(itn_bc_icms),0) "
                                     "from itemns where not_id=") +
                      n +
                      QStringLiteral("),not_v_icms=(select coalesce(sum(itn_vicms),0) from itemns where "
                                     "not_id=") +
                      n + QStringLiteral(") where not_id=") + n);
        }
    });
}

QString Pergunta(const Plano& plano) {
    QStringList linhas = plano.descricao.mid(0, LinhasNaPergunta);
    if (plano.descricao.size() > LinhasNaPergunta)
        linhas << QStringLiteral("... e mais ") + QString::number(plano.descricao.size() - LinhasNaPergunta);
    return QStringLiteral("Alterar ") + QString::number(plano.itens) +
           QStringLiteral(" ítens de notas de entrada e o CFOP de ") + QString::number(plano.textos) +
           QStringLiteral(" notas?\r\r") + linhas.join(u'\r') +
           QStringLiteral("\r\rNotas de período fiscal fechado e NF-e autorizadas não são alteradas.");
}

} // namespace

QStringList VerificaMovimentacaoSergipe(bool corrige) {
    QStringList r;
    int marcados = 0, total = 0;
    Plano plano;
    std::map<int, int> novosCfops; // item -> CFOP it gets
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    const QString aberto = DataSQL(bloqueio.date().addDays(1));
    {
        // The items and notes decided on, and the rows the corrections will claim, from one view of the
        // database: a row changed between the decision and its reading would be claimed as it was not
        // decided.
        LeiturasJuntas mesmaLeitura;
        TNQuery q(
            QStringLiteral(
                "select i.itn_id,n.not_id,n.not_num,n.not_dh,n.not_uf,i.itn_cfop,i.mat_id,i.mat_descricao,"
                "m.mat_ncm,m.mat_eh_software,i.cst_id,n.not_lan_emi,i.itn_icms,i.itn_bc_icms,i.itn_vicms,"
                "i.itn_quant*i.itn_prven as valor,") +
            QStringLiteral("case when ") + NotaAutorizadaSQL() +
            QStringLiteral(" then 1 else 0 end as autorizada from notas n join itemns i on "
                           "i.not_id=n.not_id join materiais m "
                           "on m.mat_id=i.mat_id where n.not_dh>=") +
            Desde + QStringLiteral(" and n.not_situacao=\"N\" and n.not_dh_c is null order by n.not_dh"));
        for (; !q.Eof(); q.Next()) {
            ++total;
            const auto texto = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString(); };
            const int cfop = q.FieldByName(QStringLiteral("ITN_CFOP")).AsInteger();
            QString cst, stcf, cstFora;
            double bc = 0, bcFora = 0, ipiTipi = 0;
            TdmoB::TributaSE(texto("MAT_NCM"), cst, bc, stcf, cstFora, bcFora,
                             texto("MAT_EH_SOFTWARE") == u'S', ipiTipi);
            if (cfop != 2101 && cfop != 2102 && cfop != 2151 && cfop != 2152 && cfop != 2403 && cfop != 2409)
                continue;
            const QString cstItem = texto("CST_ID");
            const QString origem = cstItem.left(1);
            const QString codigo = cstItem.mid(1, 2);
            QString marca, update, novoCst = cstItem;
            int novo = cfop;
            if (cst == QLatin1String("60") && codigo != QLatin1String("60")) {
                novo = cfop == 2152 ? 2409 : cfop == 2102 ? 2403 : cfop;
                novoCst = origem + QStringLiteral("60");
                update = CampoIgualTexto(QStringLiteral("cst_id"), novoCst) + QStringLiteral(",itn_cfop=") +
                         QString::number(novo) + QStringLiteral(",itn_icms=0,itn_bc_icms=0,itn_vicms=0");
                marca = QStringLiteral(" sim ");
            } else if (cst == QLatin1String("00") && cstFora == QLatin1String("00") &&
                       codigo == QLatin1String("60")) {
                novo = cfop == 2409 ? 2152 : cfop == 2403 ? 2102 : cfop;
                // An entry from another state carries the interstate rate, not Sergipe's internal one.
                const QDateTime dh = q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime();
                const Moeda taxa =
                    AliqIcmsInterestadualImportado(origem.isEmpty() ? QChar() : origem.at(0), dh.date())
                        .value_or(TdmoB::AliqIcmsInterestadual(texto("NOT_UF"), QStringLiteral("SE"), dh));
                // Base and ICMS are the item's money: in cents.
                const Moeda valor = Arredonda(q.FieldByName(QStringLiteral("VALOR")).AsMoeda());
                novoCst = origem + QStringLiteral("00");
                update = CampoIgualTexto(QStringLiteral("cst_id"), novoCst) + QStringLiteral(",itn_cfop=") +
                         QString::number(novo) + u',' +
                         CampoIgualNumero(QStringLiteral("itn_icms"), taxa.ParaDouble()) + u',' +
                         CampoIgualNumero(QStringLiteral("itn_bc_icms"), valor.ParaDouble()) + u',' +
                         CampoIgualNumero(QStringLiteral("itn_vicms"),
                                          Arredonda(valor * taxa / Moeda(100)).ParaDouble());
                marca = QStringLiteral(" sim1 ");
            } else if (cst != QLatin1String("60") && codigo != cstFora) {
                marca = QStringLiteral(" sim ");
            }
            if (marca.isEmpty()) continue;
            ++marcados;
            QString linha = AlinhaDireita(texto("NOT_NUM"), 9) + u' ' +
                            FormataData(q.FieldByName(QStringLiteral("NOT_DH")).AsDate()) + u' ' +
                            texto("NOT_UF") + u' ' + QString::number(cfop) + u' ' + Esq(texto("MAT_ID"), 20) +
                            u' ' + DescricaoColuna(texto("MAT_DESCRICAO"), 30) + u' ' + texto("MAT_NCM") +
                            QStringLiteral("  ") + cstItem + QStringLiteral("  ") + cst +
                            QStringLiteral("  ") + cstFora + QStringLiteral("  ") + texto("NOT_LAN_EMI") +
                            QStringLiteral("  ") + texto("ITN_ICMS") + QStringLiteral("  ") +
                            texto("ITN_BC_ICMS") + QStringLiteral("  ") + texto("ITN_VICMS") +
                            QStringLiteral("  ") + marca;
            if (!update.isEmpty()) {
                // What a closed month was apportioned with, and what the authority holds, stay as they are.
                if (PeriodoFiscalFechado(q.FieldByName(QStringLiteral("NOT_DH")).AsDateTime())) {
                    linha += MarcaFechado;
                } else if (q.FieldByName(QStringLiteral("AUTORIZADA")).AsInteger() == 1) {
                    linha += MarcaAutorizada;
                } else {
                    const int itn = q.FieldByName(QStringLiteral("ITN_ID")).AsInteger();
                    Nota(plano, q.FieldByName(QStringLiteral("NOT_ID")).AsInteger())
                        .itens.emplace_back(RegistroLido(QStringLiteral("itemns"), QStringLiteral("itn_id"),
                                                         QString::number(itn)),
                                            update);
                    novosCfops[itn] = novo;
                    ++plano.itens;
                    plano.descricao << QStringLiteral("Nota ") + texto("NOT_NUM").trimmed() +
                                           QStringLiteral(", ítem ") + texto("MAT_ID").trimmed() + u':' +
                                           Mudanca(QStringLiteral("CST"), cstItem, novoCst) +
                                           Mudanca(QStringLiteral("CFOP"), QString::number(cfop),
                                                   QString::number(novo));
                }
            }
            r << linha;
        }
        r << QStringLiteral("Quantidade de ítens com diferença: ") + QString::number(marcados)
          << QStringLiteral("Quantidade total de ítens:         ") + QString::number(total);
        PlanejaTextosCfop(plano, novosCfops, aberto);
    }
    r << plano.descricao;
    if (plano.notas.empty()) return r;
    if (!corrige) {
        r << QStringLiteral("Correções não autorizadas: nada foi alterado.");
        return r;
    }
    if (!PerguntaSN(Pergunta(plano), FocoNao)) {
        r << QStringLiteral("Correções não confirmadas: nada foi alterado.");
        return r;
    }
    if (!Aplica(plano, bloqueio, aberto)) {
        r << QStringLiteral("Nada foi alterado.");
        return r;
    }
    r << QStringLiteral("Alterados: ") + QString::number(plano.itens) +
             QStringLiteral(" ítens e o CFOP de ") + QString::number(plano.textos) +
             QStringLiteral(" notas.");
    return r;
}
