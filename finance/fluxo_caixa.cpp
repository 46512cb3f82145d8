#include "finance/fluxo_caixa.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QHash>
#include <vector>

namespace FluxoCaixa {

namespace {

QString Valor(Moeda valor, int largura) {
    return AlinhaDireita(FormataValorVirgula(valor), largura);
}

QString Direita(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

QString Esquerda(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString TotalDoDia(Moeda total) {
    return Direita(QStringLiteral("TOTAL DO DIA:"), 59) + QStringLiteral("R$ ") + Valor(total, 15);
}

// The open value of the current row: value plus additions less paid, in fixed point.
Moeda Aberto(TNQuery& q) {
    return q.FieldByName(QStringLiteral("CPR_VALOR")).AsMoeda() +
           q.FieldByName(QStringLiteral("CPR_ACRES_DESC")).AsMoeda() -
           q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda();
}

QString Tipo(QChar pr) {
    return TextoSQL(QString(pr == u'P' ? u'P' : u'R'));
}

// One record per person of CLIENTE in the listing's order, with its sums.
struct PessoaTotais {
    int id = 0;
    QString nome;
    Moeda soma[3];
};

struct Pessoas {
    std::vector<PessoaTotais> lista;
    QHash<int, int> posicao;

    explicit Pessoas(const QString& ordem) {
        TNQuery q(QStringLiteral("select p_id,P_nome from cliente order by ") + ordem);
        for (; !q.Eof(); q.Next()) {
            const int id = q.Fields(0).AsInteger();
            if (!posicao.contains(id)) posicao.insert(id, int(lista.size()));
            lista.push_back({id, q.Fields(1).AsString().trimmed(), {}});
        }
    }
    // The person's record; null for an account without person or of a person not listed.
    PessoaTotais* Procura(TCampo campo) {
        if (campo.IsNull()) return nullptr;
        const auto i = posicao.constFind(campo.AsInteger());
        return i == posicao.cend() ? nullptr : &lista[std::size_t(*i)];
    }
};

void Titulos(QStringList& stl, const QDateTime& impressao, const QString& titulo) {
    stl << Bdfb->SelectUmValor(QStringLiteral("select pro_nome from config"));
    stl << QStringLiteral("Impressao em ") + FormataDataHora(impressao);
    stl << titulo;
    stl << QStringLiteral("<hr>");
}

} // namespace

QStringList LinhasFluxoCaixa() {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    TNQuery q(QStringLiteral("select a.cpr_id,a.cpr_tipo,a.p_id,p.p_nome,a.cpr_vencimento,a.cpr_num_titulo,"
                             "a.cpr_valor,a.cpr_acres_desc,a.cpr_valor_pago,a.cpr_parcela,a.cpr_nparcelas,"
                             "a.cpr_historico from conta_pr a left join cliente p on p.p_id=a.p_id where "
                             "a.cpr_situacao in(\"A\",\"P\") order by a.cpr_vencimento,a.p_id"));
    Moeda dia, total;
    QString diaAtual;
    bool primeiro = true;
    for (; !q.Eof(); q.Next()) {
        const QString vencimento = FormataDataCurta(q.FieldByName(QStringLiteral("CPR_VENCIMENTO")).AsDate());
        if (primeiro || vencimento != diaAtual) {
            if (!primeiro) stl << QString() << TotalDoDia(dia) << QStringLiteral("<hr>");
            stl << QStringLiteral(" Codigo ") + Direita(QStringLiteral("Pessoa"), 30) +
                       QStringLiteral(" Vencim.     N.Fis.      Valor Parcela Descricao");
            dia = Moeda();
            diaAtual = vencimento;
            primeiro = false;
        }
        const QString tipo = q.FieldByName(QStringLiteral("CPR_TIPO")).AsString().trimmed();
        Moeda h = Aberto(q);
        if (tipo == QLatin1String("P")) h = -h;
        const QString numero = q.FieldByName(QStringLiteral("CPR_NUM_TITULO")).AsString().trimmed();
        const QString titulo = numero.isEmpty() ? QStringLiteral("---------  ")
                                                : PreencheEsquerda(u'0', numero, 9) + QStringLiteral("  ");
        stl << Esquerda(q.FieldByName(QStringLiteral("CPR_ID")).AsString().trimmed(), 7) + u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed(), 30) + u' ' +
                   vencimento + u' ' + titulo + Valor(h, 9) + u' ' +
                   Direita(q.FieldByName(QStringLiteral("CPR_PARCELA")).AsString().trimmed() + u'/' +
                               q.FieldByName(QStringLiteral("CPR_NPARCELAS")).AsString().trimmed(),
                           7) +
                   u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("CPR_HISTORICO")).AsString().trimmed(), 36) +
                   tipo;
        dia += h;
        total += h;
    }
    stl << QString() << TotalDoDia(dia) << QStringLiteral("<hr>");
    stl << Direita(QStringLiteral("TOTAL DE CONTAS:"), 59) + QStringLiteral("R$ ") + Valor(total, 15);
    return stl;
}

QStringList LinhasTotaisAbertos(QChar pr, QDate hoje, const QDateTime& impressao) {
    Pessoas pessoas(QStringLiteral("P_nome"));
    Moeda totais[3];
    TNQuery q(
        QStringLiteral("select p_id,cpr_vencimento,cpr_valor,cpr_acres_desc,cpr_valor_pago from conta_pr "
                       "where cpr_situacao in(\"A\",\"P\")and cpr_tipo=") +
        Tipo(pr));
    for (; !q.Eof(); q.Next()) {
        PessoaTotais* p = pessoas.Procura(q.FieldByName(QStringLiteral("P_ID")));
        if (!p) continue;
        const QDate vencimento = q.FieldByName(QStringLiteral("CPR_VENCIMENTO")).AsDate();
        const int coluna = hoje > vencimento ? 0 : hoje == vencimento ? 1 : 2;
        const Moeda va = Aberto(q);
        p->soma[coluna] += va;
        totais[coluna] += va;
    }
    QStringList stl;
    Titulos(stl, impressao,
            pr == u'P' ? QStringLiteral("Checagem de Contas A Pagar Em Aberto")
                       : QStringLiteral("Checagem de Contas A Receber Em Aberto"));
    stl << QStringLiteral("Pessoa                                       Vencidas  Vencendo  A Vencer");
    for (const PessoaTotais& p : pessoas.lista) {
        if (p.soma[0] == Moeda() && p.soma[1] == Moeda() && p.soma[2] == Moeda()) continue;
        stl << Esquerda(QString::number(p.id), 5) + u' ' + DescricaoColuna(p.nome, 38) + u' ' +
                   Valor(p.soma[0], 9) + u' ' + Valor(p.soma[1], 9) + u' ' + Valor(p.soma[2], 9);
    }
    stl << QStringLiteral("<hr>");
    stl << QStringLiteral("TOTAIS.......................:               ") + Valor(totais[0], 9) + u' ' +
               Valor(totais[1], 9) + u' ' + Valor(totais[2], 9);
    stl << QStringLiteral("TOTAL GERAL..................:                                  ") +
               Valor(totais[0] + totais[1] + totais[2], 10);
    return stl;
}

QStringList LinhasTotaisBaixados(QChar pr, bool porCodigo, const QDateTime& impressao) {
    Pessoas pessoas(porCodigo ? QStringLiteral(" p_id ") : QStringLiteral(" P_nome "));
    Moeda pago, descontado;
    TNQuery q(QStringLiteral("select cpr_situacao,p_id,cpr_valor_pago from conta_pr where "
                             "cpr_situacao in(\"P\",\"B\",\"D\")and cpr_tipo=") +
              Tipo(pr));
    for (; !q.Eof(); q.Next()) {
        PessoaTotais* p = pessoas.Procura(q.FieldByName(QStringLiteral("P_ID")));
        if (!p) continue;
        const Moeda va = q.FieldByName(QStringLiteral("CPR_VALOR_PAGO")).AsMoeda();
        if (q.FieldByName(QStringLiteral("CPR_SITUACAO")).AsString().trimmed() == QLatin1String("D")) {
            p->soma[1] += va;
            descontado += va;
        } else {
            p->soma[0] += va;
            pago += va;
        }
    }
    QStringList stl;
    Titulos(stl, impressao,
            QStringLiteral("Checagem de Contas ") +
                (pr == u'P' ? QStringLiteral("Pagas") : QStringLiteral("Recebidas")) +
                (porCodigo ? QStringLiteral(" - Listagem ordenada por Código da Pessoa")
                           : QStringLiteral(" - Listagem ordenada por Nome da Pessoa")));
    stl << QStringLiteral(
        "Pessoa                                             Valor Baixado    Valor Descontado");
    for (const PessoaTotais& p : pessoas.lista) {
        if (p.soma[0] == Moeda() && p.soma[1] == Moeda()) continue;
        stl << Direita(QString::number(p.id), 5) + u' ' + DescricaoColuna(p.nome, 38) + u' ' +
                   Valor(p.soma[0], 19) + u' ' + Valor(p.soma[1], 19);
    }
    stl << QStringLiteral("<hr>");
    stl << QStringLiteral("TOTAIS.......................:               ") + Valor(pago, 19) + u' ' +
               Valor(descontado, 19);
    stl << QStringLiteral("TOTAL GERAL..................:                                   ") +
               Valor(pago + descontado, 19);
    return stl;
}

bool FluxodeCaixa() {
    if (!TemDireito(DireitoRelatorioCP) && !TemDireito(DireitoRelatorioCR)) {
        MostraMensagem(MsgSemAcesso);
        return false;
    }
    TdmoB::TelaRelatorioWeb(LinhasFluxoCaixa());
    return true;
}

bool TotaisEmAberto(QChar pr) {
    if (!TestaDireito(DireitoRelatorioCP)) return false;
    TdmoB::TelaRelatorioWeb(LinhasTotaisAbertos(pr, HojeEmpresa(), AgoraEmpresa()));
    return true;
}

bool TotaisBaixados(QChar pr) {
    if (!TestaDireito(DireitoRelatorioCP)) return false;
    const QString contas = pr == u'P' ? QStringLiteral("Pagas") : QStringLiteral("Recebidas");
    QDateTime referencia(HojeEmpresa().addDays(-30), QTime(0, 0));
    if (!PedeData(QStringLiteral("\rDetermine a Data de Referência para a\rseleção das contas ") + contas +
                      u':',
                  referencia))
        return false;
    const bool porCodigo = PerguntaSNTextos(QStringLiteral("Escolha a Ordenação de Pessoas:"),
                                            QStringLiteral("Código"), QStringLiteral("Nome"), FocoNao);
    TdmoB::TelaRelatorioWeb(LinhasTotaisBaixados(pr, porCodigo, AgoraEmpresa()));
    return true;
}

} // namespace FluxoCaixa
