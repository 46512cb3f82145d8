#include "taxrules/receita_isenta.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/listas.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/pis_cofins_simulado.h"
#include "core/preco_unitario.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxrules/cfop.h"
#include "taxrules/moeda_lista.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

namespace {

const QDateTime InicioSimulado(InicioPisCofinsSimulado, QTime(0, 0));
const QDateTime InicioReal(FimPisCofinsSimulado, QTime(0, 0));
const QDateTime NovosTetos(QDate(2013, 4, 9), QTime(0, 0));

const QString Computadores = QStringLiteral(" and nri_cst is null");

class ReceitaNota {
public:
    ReceitaNota(int not_id, QStringList& avisos, TransacaoBanco& t)
        : id_(QString::number(not_id)), avisos_(avisos), t_(t) {}

    // The computer goods' rows (CST 06, no CST of their own).
    std::map<int, Moeda> Linhas() const {
        std::map<int, Moeda> linhas;
        TNQuery q(QStringLiteral("select nri_natureza,nri_valor from notas_rec_isenta where not_id=") + id_ +
                  Computadores);
        for (; !q.Eof(); q.Next())
            linhas[q.Fields(0).AsInteger()] += q.Fields(1).AsMoeda();
        return linhas;
    }
    // True when there were rows.
    bool Apaga() const {
        return t_.Executa(QStringLiteral("delete from notas_rec_isenta where not_id=") + id_ + Computadores) >
               0;
    }
    void Insere(int natureza, Moeda valor, const QString& cst = {}) const {
        t_.Executa(QStringLiteral(
                       "insert into notas_rec_isenta(nri_id,not_id,nri_natureza,nri_valor,nri_cst)values(") +
                   SQLProximoId(QStringLiteral("NOTAS_REC_ISENTA"), QStringLiteral("NRI_ID")) + u',' + id_ +
                   u',' + QString::number(natureza) + u',' + NumeroSQL(valor.ParaDouble()) + u',' +
                   (cst.isEmpty() ? QStringLiteral("null") : TextoSQL(cst)) + u')');
    }
    // The rows of the goods whose sale the law takes out of the contribution, by their registry's situation
    // and nature; true when they changed.
    bool PorProduto(bool semReceita) const;
    bool ApagaPorProduto() const {
        return t_.Executa(
                   QStringLiteral("delete from notas_rec_isenta where nri_cst is not null and not_id=") +
                   id_) > 0;
    }
    // The exempt quantity column times the unit price, over the items that have one; a quantity keeps its
    // fractions (2,5 kg).
    Moeda Soma(const QString& quantidade) const {
        Moeda soma;
        TNQuery q(QStringLiteral("select ") + quantidade + QStringLiteral(",itn_prven from itemns where ") +
                  quantidade + QStringLiteral(" is not null and not_id=") + id_);
        for (; !q.Eof(); q.Next())
            soma += ValorDoItem(q.Fields(0).AsMoeda(), q.Fields(1).AsFloat());
        return soma;
    }
    // The whole exempt revenue under one nature; true when the rows changed.
    bool UmaNatureza(int natureza, Moeda total) const {
        if (total == Moeda()) return Apaga();
        Moeda outras, desta;
        for (const auto& [n, valor] : Linhas())
            (n == natureza ? desta : outras) += valor;
        if (outras <= Moeda() && desta == total) return false;
        Apaga();
        Insere(natureza, total);
        return true;
    }
    // True when the rows changed.
    bool Detalhada(const QDateTime& dataNota) const;
    const QString& Id() const { return id_; }

private:
    QString id_;
    // Shown after the commit, so that the note is not held while the user reads them.
    QStringList& avisos_;
    TransacaoBanco& t_;
};

bool Em(const QString& ncm, std::initializer_list<const char*> lista) {
    return std::any_of(lista.begin(), lista.end(), [&](const char* c) { return ncm == QLatin1String(c); });
}

// The kind of a kit unit; empty for an NCM that is not one.
QString TipoUnidade(const QString& ncm, const QString& descricao) {
    if (ncm == QLatin1String("84715010")) return QStringLiteral("CPU");
    if (ncm == QLatin1String("84714900")) return QStringLiteral("AIO");
    if (ncm == QLatin1String("84716052"))
        return descricao.contains(QLatin1String("MOUSE")) ? QStringLiteral("KIT") : QStringLiteral("TEC");
    if (ncm == QLatin1String("84716053"))
        return descricao.contains(QLatin1String("TECLADO")) ? QStringLiteral("KIT") : QStringLiteral("MOU");
    if (Em(ncm, {"85284120", "85285120", "85284220", "85285200"})) return QStringLiteral("MON");
    return {};
}

bool ReceitaNota::Detalhada(const QDateTime& dataNota) const {
    const bool tetosNovos = dataNota >= NovosTetos;
    Moeda total;
    std::map<int, Moeda> naturezas; // 402, 407, 408, 409
    QStringList tipos, precos;
    {
        TNQuery q(
            QStringLiteral("select itn_ipc_quant,itn_prven,mat_ncm,a.mat_descricao,pis_cst,cof_cst,"
                           "b.mat_ppb from itemns a,materiais b where a.mat_id=b.mat_id and itn_ipc_quant "
                           "is not null and not_id=") +
            id_);
        for (; !q.Eof(); q.Next()) {
            const Moeda quant = q.Fields(0).AsMoeda();
            const Moeda preco = q.Fields(1).AsMoeda();
            const QString ncmTexto = q.Fields(2).AsString().trimmed();
            const QString ncm = SoNumeros(ncmTexto);
            const QString descricao = q.Fields(3).AsString().toUpper();
            const bool ppb = q.Fields(6).AsString().trimmed() == QLatin1String("S");
            const Moeda valor = ValorDoItem(quant, q.Fields(1).AsFloat());
            total += valor;
            if (const QString tipo = TipoUnidade(ncm, descricao); !tipo.isEmpty()) {
                // Kits are made of whole units.
                for (std::int64_t i = 0; i < quant.Bruto() / Moeda::Escala; ++i) {
                    tipos << tipo;
                    precos << TextoMoedaLista(preco);
                }
            } else if (Em(ncm, {"84713012", "84713019", "84713090"})) {
                naturezas[402] += valor;
            } else if (ncm.startsWith(QLatin1String("847141"))) {
                if (preco <= Moeda(2500) && ppb) naturezas[407] += valor;
            } else if (Em(ncm, {"85176255", "85176262", "85176272"})) {
                if (preco <= Moeda(tetosNovos ? 200 : 150)) naturezas[408] += valor;
            } else if (ncm == QLatin1String("85171300")) {
                if (descricao.contains(QLatin1String("SMART")) && preco <= Moeda(1500) && ppb && tetosNovos)
                    naturezas[409] += valor;
            } else {
                avisos_.append(QStringLiteral("Receita isenta não identificada: \r") + id_ +
                               QStringLiteral("  ") + ncmTexto + QStringLiteral("  ") +
                               TextoMoedaLista(quant) + QStringLiteral("  ") + TextoMoedaLista(preco));
            }
        }
    }

    Moeda existentes;
    for (const auto& [n, valor] : Linhas())
        existentes += valor;
    if (Arredonda(existentes) == Arredonda(total)) return false;
    const bool apagou = Apaga();
    if (Arredonda(total) == Moeda()) return apagou;
    bool inseriu = false;
    for (int natureza : {402, 407, 408, 409})
        if (naturezas[natureza] > Moeda()) {
            Insere(natureza, naturezas[natureza]);
            inseriu = true;
        }

    if (!tipos.isEmpty()) {
        OrdenaListas2(tipos, precos, u'A');
        OrdenaListasNumero(precos, tipos, u'A');
        while (TdmoB::ClassificaKitReceita3(tipos, precos)) {
        }
        while (TdmoB::ClassificaKitReceita4(tipos, precos)) {
        }
        while (TdmoB::ClassificaKitReceita2b(tipos, precos)) {
        }
        while (TdmoB::ClassificaKitReceita2(tipos, precos)) {
        }
        while (TdmoB::ClassificaKitReceita1(tipos, precos)) {
        }
        for (int natureza : {401, 403, 404}) {
            const QString codigo = QString::number(natureza);
            Moeda soma;
            for (qsizetype i = 0; i < tipos.size(); ++i)
                if (tipos.at(i) == codigo) soma += MoedaDaLista(precos.at(i));
            naturezas[natureza] = soma;
            if (soma > Moeda()) {
                Insere(natureza, soma);
                inseriu = true;
            }
        }
    }

    Moeda somaNaturezas;
    for (const auto& [n, valor] : naturezas)
        somaNaturezas += valor;
    // Units no kit took, and items that missed their nature's conditions.
    if (Arredonda(somaNaturezas) != Arredonda(total))
        avisos_.append(QStringLiteral("nota ") + id_ + QStringLiteral("    ") + TextoMoedaLista(total) +
                       QStringLiteral("    ") + TextoMoedaLista(somaNaturezas));
    return apagou || inseriu;
}

bool ReceitaNota::PorProduto(bool semReceita) const {
    using Chave = std::pair<QString, int>; // CST, nature
    std::map<Chave, Moeda> devidas, guardadas;
    if (!semReceita) {
        TNQuery q(
            QStringLiteral("select b.pis_cst,m.mat_nat_rec,b.itn_quant,b.itn_prven,b.itn_cfop from "
                           "itemns b join materiais m on m.mat_id=b.mat_id where b.pis_cst in('04','05',"
                           "'06','07','08','09') and coalesce(b.itn_ipc_quant,0)<=0 and m.mat_nat_rec is "
                           "not null and b.not_id=") +
            id_);
        for (; !q.Eof(); q.Next()) {
            // An export's revenue is the file's own line (CST 08, nature 401).
            if (TCfopClass::Eh_Receita_Exportacao(q.Fields(4).AsInteger())) continue;
            devidas[{q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed().toInt()}] +=
                ValorDoItem(q.Fields(2).AsMoeda(), q.Fields(3).AsFloat());
        }
    }
    {
        TNQuery q(
            QStringLiteral("select nri_cst,nri_natureza,nri_valor from notas_rec_isenta where nri_cst is "
                           "not null and not_id=") +
            id_);
        for (; !q.Eof(); q.Next())
            guardadas[{q.Fields(0).AsString().trimmed(), q.Fields(1).AsInteger()}] += q.Fields(2).AsMoeda();
    }
    if (guardadas == devidas) return false;
    ApagaPorProduto();
    for (const auto& [chave, valor] : devidas)
        Insere(chave.second, valor, chave.first);
    return true;
}

// Walks the units from the dearest down, one level per member kind in the order given, and recodes the
// first combination within the cap.
bool BuscaKit(QStringList& tipos, const QStringList& precos, const QStringList& membros, Moeda teto,
              const QString& codigo) {
    std::vector<qsizetype> escolhidos;
    const bool semNegativos = std::none_of(precos.begin(), precos.end(),
                                           [](const QString& p) { return MoedaDaLista(p) < Moeda(); });
    const std::function<bool(Moeda)> nivel = [&](Moeda soma) -> bool {
        if (escolhidos.size() == static_cast<size_t>(membros.size())) return soma <= teto;
        const QString& membro = membros.at(static_cast<qsizetype>(escolhidos.size()));
        for (qsizetype i = tipos.size() - 1; i >= 0; --i) {
            if (tipos.at(i) != membro) continue;
            const Moeda parcial = soma + MoedaDaLista(precos.value(i));
            // Dearer combinations can't come back under the cap.
            if (semNegativos && parcial > teto) continue;
            escolhidos.push_back(i);
            if (nivel(parcial)) return true;
            escolhidos.pop_back();
        }
        return false;
    };
    if (!nivel(Moeda())) return false;
    for (qsizetype i : escolhidos)
        tipos[i] = codigo;
    return true;
}

} // namespace

namespace TdmoB {

namespace {

// The computer goods' exempt units by nature, for a note with revenue.
bool ReceitaComputadores(const ReceitaNota& nota, const QDateTime& data) {
    if (data.isValid() && data >= InicioSimulado && data < InicioReal)
        return nota.UmaNatureza(999, nota.Soma(QStringLiteral("itn_ipc_quant_simulado")));
    if (data.isValid() && data >= InicioReal)
        return nota.UmaNatureza(999, nota.Soma(QStringLiteral("itn_ipc_quant")));
    // A month before April 2018 keeps the rows stored for it: its natures came from the products as they
    // were then, and today's registry (NCM, PPB, description) may say otherwise. Only a note without rows
    // is derived, from its items' stored exempt quantities and prices; the NCM and PPB of each are kept by
    // the product registry alone.
    if (!nota.Linhas().empty()) return false;
    const QString cnpj =
        Bdfb->SelectUmValor(QStringLiteral("select dest_cnpj_cpf from notas_dest where not_id=") + nota.Id());
    if (cnpj.trimmed().size() == 14) return nota.UmaNatureza(411, nota.Soma(QStringLiteral("itn_ipc_quant")));
    return nota.Detalhada(data);
}

bool PreencheReceitaIsenta(const ReceitaNota& nota) {
    QString es, tipo;
    bool cancelada = false;
    QDateTime data;
    {
        TNQuery q(QStringLiteral("select not_es,not_tipo,not_dh_c,not_dh from notas where not_id=") +
                  nota.Id());
        if (q.Eof()) return false;
        es = q.Fields(0).AsString().trimmed();
        tipo = q.Fields(1).AsString().trimmed();
        cancelada = !q.Fields(2).IsNull();
        data = q.Fields(3).AsDateTime();
    }
    const bool semReceita = es == QLatin1String("E") || tipo == QLatin1String("DC") || cancelada;
    const bool porProduto = nota.PorProduto(semReceita);
    const bool computadores = semReceita ? nota.Apaga() : ReceitaComputadores(nota, data);
    return porProduto || computadores;
}

} // namespace

QString ItemComReceitaIsentaSQL(const QString& a) {
    return a + QStringLiteral("itn_ipc_quant is not null or ") + a +
           QStringLiteral("itn_ipc_quant_simulado is not null or ") + a +
           QStringLiteral("pis_cst in('04','05','06','07','08','09')");
}

bool preenche_receita_isenta(int not_id) {
    QStringList avisos;
    bool mudou = false;
    // The note's rows rebuilt all at once, with the note locked first: two runs of the same month (two
    // workstations generating the file) take turns, and the second reads the rows the first wrote.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        avisos.clear();
        mudou = false;
        const ReceitaNota nota(not_id, avisos, t);
        if (t.Trava(QStringLiteral("update notas set not_es=not_es where not_id=") + nota.Id()) == 0) return;
        mudou = PreencheReceitaIsenta(nota);
    });
    if (!gravou) return false;
    for (const QString& aviso : avisos)
        MostraMensagem(aviso);
    return mudou;
}

bool ClassificaKitReceita3(QStringList& tipos, QStringList& precos) {
    return BuscaKit(tipos, precos, {QStringLiteral("CPU"), QStringLiteral("KIT"), QStringLiteral("MON")},
                    Moeda(4000), QStringLiteral("403"));
}

bool ClassificaKitReceita4(QStringList& tipos, QStringList& precos) {
    for (qsizetype i = 0; i < tipos.size(); ++i)
        if (tipos.at(i) == QLatin1String("AIO") && MoedaDaLista(precos.value(i)) <= Moeda(4000))
            tipos[i] = QStringLiteral("403");
    return BuscaKit(
        tipos, precos,
        {QStringLiteral("CPU"), QStringLiteral("MOU"), QStringLiteral("TEC"), QStringLiteral("MON")},
        Moeda(4000), QStringLiteral("403"));
}

bool ClassificaKitReceita2b(QStringList& tipos, QStringList& precos) {
    return BuscaKit(tipos, precos, {QStringLiteral("CPU"), QStringLiteral("KIT")}, Moeda(2100),
                    QStringLiteral("404"));
}

bool ClassificaKitReceita2(QStringList& tipos, QStringList& precos) {
    return BuscaKit(tipos, precos, {QStringLiteral("CPU"), QStringLiteral("MOU"), QStringLiteral("TEC")},
                    Moeda(2100), QStringLiteral("404"));
}

bool ClassificaKitReceita1(QStringList& tipos, QStringList& precos) {
    return BuscaKit(tipos, precos, {QStringLiteral("CPU")}, Moeda(2000), QStringLiteral("401"));
}

} // namespace TdmoB
