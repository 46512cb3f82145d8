#include "notes/impostos_ibpt.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/xml_nota.h"
#include "shell/tabelas_referencia.h"
#include "taxrules/aliquotas_icms.h"

#include <map>
#include <optional>
#include <set>

namespace {

const QString SemTributosAproximados = QStringLiteral("A nota segue sem o valor aproximado dos tributos.");

struct TotaisIBPT {
    Moeda federal, estadual;
    QString fonte;
};

// What the line reads of the note.
struct NotaIBPT {
    QDate dia;
    QString tipo, uf;
    Moeda desconto, vp;
};

struct LinhaIBPT {
    double nacionalFederal = 0, importadoFederal = 0, estadual = 0;
    QString fonte;
};

// The table's row of each NCM (digits only) valid on `dia`, read at once: the NCM's own row before its TIPI
// exceptions (EX), which the product does not carry, as those burdens are of other goods under the same code.
std::map<QString, LinhaIBPT> LinhasIBPT(const std::set<QString>& ncms, QDate dia) {
    std::map<QString, LinhaIBPT> linhas;
    if (ncms.empty()) return linhas;
    QStringList codigos;
    for (const QString& ncm : ncms)
        codigos << TextoSQL(ncm);
    for (TNQuery q(QStringLiteral("select ibp_codigo,ibp_nac_fed,ibp_imp_fed,ibp_estadual,ibp_fonte from "
                                  "ta_ibpt where ibp_codigo in(") +
                   codigos.join(u',') + QStringLiteral(") and ibp_vigencia_ini<=") + DataSQL(dia) +
                   QStringLiteral(" and ibp_vigencia_fim+90>=") + DataSQL(dia) +
                   QStringLiteral(" order by ibp_codigo,case when coalesce(trim(ibp_ex),'')='' then 0 else 1 "
                                  "end,ibp_id desc"));
         !q.Eof(); q.Next())
        linhas.try_emplace(q.Fields(0).AsString().trimmed(),
                           LinhaIBPT{q.Fields(1).AsFloat(), q.Fields(2).AsFloat(), q.Fields(3).AsFloat(),
                                     q.Fields(4).AsString().trimmed()});
    return linhas;
}

// Sums the items of a note; empty with the NCM that has no valid row in the table.
std::optional<TotaisIBPT> SomaItens(const QString& id, const NotaIBPT& nota, QString& ncmFaltando) {
    const QString& uf = nota.uf;
    // The table's state burden is the company's state's own, inside it: goods sent to another state bear
    // there the interstate rate the origin charges (Lei 12.741/2012, art. 1; Resolução do Senado Federal
    // 22/1989 and 13/2012).
    const bool interestadual = uf != UFEmpresa && CodigoIBGEUF(uf) != QLatin1String("99");
    TotaisIBPT t;
    // The price the buyer pays: each item less its share of the note's discount, shared as the XML
    // shares it (vDesc), so the line doesn't state taxes on a discount never charged.
    struct ItemIBPT {
        QString ncm, cst;
        Moeda produtos, acessorias;
    };
    std::vector<ItemIBPT> lidos;
    std::vector<Moeda> produtos;
    std::set<QString> ncms;
    for (TNQuery itens(QStringLiteral("select mat_ncm,cst_id,itn_quant,itn_prven,itn_despesa,itn_fret_seg "
                                      "from itemns a,materiais b where a.mat_id=b.mat_id and not_id=") +
                       id + QStringLiteral(" order by a.itn_id"));
         !itens.Eof(); itens.Next()) {
        lidos.push_back({itens.Fields(0).AsString().trimmed(), itens.Fields(1).AsString().trimmed(),
                         ValorDoItem(itens.Fields(2).AsMoeda(), itens.Fields(3).AsFloat()),
                         itens.Fields(4).AsMoeda() + itens.Fields(5).AsMoeda()});
        produtos.push_back(lidos.back().produtos);
        ncms.insert(SoNumeros(lidos.back().ncm));
    }
    const std::vector<ParcelasItem> partes =
        RateiaNotaNosItens(produtos, Moeda(), Moeda(), nota.desconto, nota.vp);
    const std::map<QString, LinhaIBPT> tabela = LinhasIBPT(ncms, nota.dia);
    for (size_t k = 0; k < lidos.size(); ++k) {
        const QString& ncm = lidos[k].ncm;
        const Moeda valor = lidos[k].produtos - partes[k].desconto + lidos[k].acessorias;
        const auto linha = tabela.find(SoNumeros(ncm));
        if (linha == tabela.end()) {
            ncmFaltando = ncm;
            return std::nullopt;
        }
        t.fonte = linha->second.fonte;
        const QString& cst = lidos[k].cst;
        const QChar origem = cst.isEmpty() ? QChar() : cst[0];
        // Origins 0, 3, 4, 5 and 8 are national goods (Ajuste SINIEF 15/2013, table A of the CST: 8 is
        // national with more than 70 % imported content); 1, 2, 6 and 7 foreign.
        const bool nacional =
            origem == u'0' || origem == u'3' || origem == u'4' || origem == u'5' || origem == u'8';
        const double federal = nacional ? linha->second.nacionalFederal : linha->second.importadoFederal;
        t.federal += Arredonda(valor.ParaDouble() * federal / 100);
        const double estadual =
            interestadual ? AliqIcmsInterestadualDaMercadoria(origem, UFEmpresa, uf, nota.dia).ParaDouble()
                          : linha->second.estadual;
        t.estadual += Arredonda(valor.ParaDouble() * estadual / 100);
    }
    return t;
}

} // namespace

namespace NotaS {

bool CalculaImpostosIBPT(int not_id) {
    const QString id = NumeroSQL(not_id);
    // An accepted update of the table tries the whole note again; when even the update doesn't bring
    // the NCM (no IBPT table published), the note goes on without the approximate taxes rather than
    // asking forever.
    bool atualizada = false;
    for (;;) {
        NotaIBPT nota;
        {
            TNQuery q(QStringLiteral("select not_dh,not_tipo,not_uf,not_desconto,not_vp from notas where "
                                     "not_id=") +
                      id);
            if (!q.Eof()) {
                nota.dia = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
                nota.tipo = q.FieldByName(QStringLiteral("NOT_TIPO")).AsString().trimmed();
                nota.uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed().toUpper();
                nota.desconto = q.FieldByName(QStringLiteral("NOT_DESCONTO")).AsMoeda();
                nota.vp = q.FieldByName(QStringLiteral("NOT_VP")).AsMoeda();
            }
        }
        if (nota.tipo != QLatin1String("V") && nota.tipo != QLatin1String("VC")) return true;
        QString ncm;
        const std::optional<TotaisIBPT> totais = SomaItens(id, nota, ncm);
        if (!totais) {
            if (atualizada) {
                MostraMensagem(QStringLiteral("O NCM \"") + ncm +
                               QStringLiteral("\" continua fora da tabela IBPT.\r\r") +
                               SemTributosAproximados);
                return true;
            }
            if (!PerguntaSN(
                    QStringLiteral("O NCM \"") + ncm +
                        QStringLiteral("\" não foi encontrado na tabela IBPT.\r\rDeseja fazer agora uma "
                                       "atualização dessa tabela?"),
                    FocoSim)) {
                MostraMensagem(SemTributosAproximados);
                return true;
            }
            AtualizaTabelaIBPT(LeDadosFabricante().Servidor);
            atualizada = true;
            continue;
        }
        LMSG_NOTAS_Insert(not_id, QStringLiteral("Valor aproximado tributos R$: ") +
                                      FormataValorMilhar(totais->federal) + QStringLiteral(" Federal e ") +
                                      FormataValorMilhar(totais->estadual) +
                                      QStringLiteral(" Estadual Fonte: ") + totais->fonte);
        return true;
    }
}

} // namespace NotaS
