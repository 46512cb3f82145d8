#include "taxbooks/reducoes_z.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "taxbooks/texto_colunas.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

QString Linha(const QStringList& linhas, int i) {
    return i >= 0 && i < linhas.size() ? linhas[i] : QString();
}

// An amount as the printer writes it (1.234,56); false when the text is not one.
bool ValorImpresso(const QString& texto, Moeda& valor) {
    valor = Moeda();
    return Moeda::DeTexto(RemovePontos(texto).trimmed(), valor);
}

Moeda ValorOuZero(const QString& texto) {
    Moeda v;
    return ValorImpresso(texto, v) ? v : Moeda();
}

// The three digits after "ECF:" on a line, 0 when there are none.
int NumeroCaixa(const QStringList& linhas, int i) {
    const QString l = Linha(linhas, i);
    const qsizetype p = l.indexOf(QStringLiteral("ECF:"));
    if (p < 0) return 0;
    bool ok = false;
    const int n = l.mid(p + 4, 3).trimmed().toInt(&ok);
    return ok ? n : 0;
}

const QString RotuloCOO = QStringLiteral("      COO:");

struct Documento {
    int inicio = 0, fim = 0, coo = 0;
    QString tipo;
};

QString TipoDocumento(const QStringList& linhas, const Documento& d, const QString& tipoSeguinte) {
    const QString l1 = Linha(linhas, d.inicio + 1).trimmed();
    const QString l2 = d.inicio + 2 <= d.fim ? Linha(linhas, d.inicio + 2).trimmed() : QString();
    const QString l3 = d.inicio + 3 <= d.fim ? Linha(linhas, d.inicio + 3).trimmed() : QString();
    if (l1 == u"CUPOM FISCAL" && l2 == u"CANCELAMENTO") return QStringLiteral("CC");
    if (l1 == u"CUPOM FISCAL" && tipoSeguinte == u"CC") return QStringLiteral("CA");
    if (l1 == u"CUPOM FISCAL") return QStringLiteral("CF");
    if (l1 == u"LEITURA X") return QStringLiteral("LX");
    if (l1 == u"REDUÇÃO Z" && (l2 == u"SEM MOVIMENTO FISCAL" || l3 == u"SEM MOVIMENTO FISCAL"))
        return QStringLiteral("SM");
    if (l1 == u"REDUÇÃO Z") return QStringLiteral("RZ");
    if (l1 == u"LEITURA MEMÓRIA FISCAL") return QStringLiteral("LM");
    if (l2 == u"NÃO É DOCUMENTO FISCAL" || l1 == u"NÃO É DOCUMENTO FISCAL") return QStringLiteral("RG");
    return QStringLiteral("???????????");
}

// The day of the reduction that starts at line `f`; invalid when it can't be read.
QDate DataReducao(const QStringList& linhas, int f) {
    return QDate::fromString(ColunasTexto(Linha(linhas, f + 2), 19, 28), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

bool ImportaReducoesZ(const QString& arquivo, QStringList& memo) {
    memo.clear();
    QStringList linhas;
    CarregaArquivoLista(arquivo, linhas);

    int equipamento = 0;
    const qsizetype fab = linhas.indexOf(QRegularExpression(QStringLiteral(".*FAB:.*")));
    if (fab >= 0) {
        const QString serie = ColunasTexto(linhas[fab], 5, 28).trimmed();
        // The printer's number stands two lines above its serial, on some models one.
        equipamento = NumeroCaixa(linhas, int(fab) - 2);
        if (equipamento < 1) equipamento = NumeroCaixa(linhas, int(fab) - 1);
        if (equipamento < 1) {
            MostraMensagem(QStringLiteral("Não foi possível identificar o caixa."));
            return false;
        }
        const QString cadastrado =
            Bdfb->SelectUmValor(QStringLiteral("select num_ns from ecf_equip where num_equip=") +
                                NumeroSQL(equipamento))
                .trimmed();
        if (cadastrado != serie) {
            MostraMensagem(QStringLiteral("O Número de série cadastrado para o caixa ") +
                           QString::number(equipamento) + QStringLiteral(" é diferente de ") + serie + u'.');
            return false;
        }
    }

    // The lines kept, each with its number in the file, so that a refusal can name it.
    const QString hifens(48, u'-');
    QStringList mantidas;
    std::vector<int> numeroNoArquivo;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (l.contains(QStringLiteral("CNPJ/CPF consumidor:")) || l == hifens) continue;
        mantidas << l;
        numeroNoArquivo.push_back(i + 1);
    }
    linhas = mantidas;

    std::vector<Documento> documentos;
    for (int i = 0; i < linhas.size(); ++i) {
        const qsizetype p = linhas[i].indexOf(RotuloCOO);
        if (p < 0) continue;
        if (!documentos.empty()) documentos.back().fim = i - 1;
        documentos.push_back(
            {i, int(linhas.size()) - 1, linhas[i].mid(p + RotuloCOO.size(), 6).trimmed().toInt(), {}});
    }

    // From the last document to the first: the sequence of COOs and each document's type.
    const auto resumo = [](const Documento& d) {
        return QStringLiteral("Li: ") + ZerosEsquerda(d.inicio, 10) + QStringLiteral(" Lf: ") +
               ZerosEsquerda(d.fim, 10) + QStringLiteral(" COO: ") + ZerosEsquerda(d.coo, 6) + u' ' + d.tipo;
    };
    const auto trabalhado = [](const Documento& d) {
        return d.tipo == u"CF" || d.tipo == u"CA" || d.tipo == u"RZ" || d.tipo.startsWith(u'?');
    };
    for (int i = int(documentos.size()) - 1; i >= 0; --i) {
        Documento& d = documentos[i];
        const bool ultimo = i == int(documentos.size()) - 1;
        const int esperado = ultimo ? d.coo : documentos[i + 1].coo - 1;
        if (d.coo != esperado)
            MostraMensagem(QStringLiteral("COO FORA DE ORDEM: ") + QString::number(d.coo) +
                           QStringLiteral("  ") + QString::number(esperado));
        d.tipo = TipoDocumento(linhas, d, ultimo ? QString() : documentos[i + 1].tipo);
        if (trabalhado(d)) memo << resumo(d);
    }

    // A reduction without a readable day can't be stored: the day decides which reduction it replaces.
    for (const Documento& d : documentos) {
        if (d.tipo != u"RZ" || DataReducao(linhas, d.inicio).isValid()) continue;
        const int n = d.inicio + 2 < int(numeroNoArquivo.size()) ? numeroNoArquivo[d.inicio + 2] : 0;
        MostraMensagem(QStringLiteral("Data ilegível na redução Z (COO ") + QString::number(d.coo) +
                       QStringLiteral("), linha ") + QString::number(n) + QStringLiteral(" do arquivo:\r") +
                       Linha(linhas, d.inicio + 2).trimmed() +
                       QStringLiteral("\r\rO arquivo não foi importado."));
        return false;
    }

    // In the dump's order; the memo only shows the work list.
    for (const Documento& d : documentos) {
        if (!trabalhado(d)) continue;
        if (d.tipo == u"CF" || d.tipo == u"CA") {
            ConsultaCupomCOO(linhas, d.inicio, d.fim, d.coo, equipamento, d.tipo);
        } else if (d.tipo == u"RZ") {
            if (!GravaReducaoZ(linhas, d.inicio, d.fim, d.coo, equipamento, memo))
                MostraMensagem(QStringLiteral("Erro ao inserir redução. COO: ") + QString::number(d.coo));
        } else {
            MostraMensagem(QStringLiteral("Tipo desconhecido: ") + resumo(d));
        }
    }
    return true;
}

bool GravaReducaoZ(const QStringList& linhas, int f, int e, int coo, int equipamento, QStringList& memo) {
    memo << QString::number(coo);
    if (equipamento < 1 ||
        Bdfb->SelectUmValor(QStringLiteral("select count(*) from ecf_equip where num_equip=") +
                            NumeroSQL(equipamento)) != u"1")
        return false;
    const QDate data = DataReducao(linhas, f);
    if (!data.isValid()) return false;
    const int cro = ColunasTexto(Linha(linhas, f + 5), 43, 48).trimmed().toInt();
    const int crz = ColunasTexto(Linha(linhas, f + 6), 43, 48).trimmed().toInt();
    Moeda grandeTotal;
    if (!ValorImpresso(ColunasTexto(Linha(linhas, f + 14), 20, 49), grandeTotal)) return false;
    const Moeda bruta = ValorOuZero(ColunasTexto(Linha(linhas, f + 15), 20, 49));

    std::vector<std::pair<QString, Moeda>> totalizadores;
    const Moeda cancIcms = ValorOuZero(ColunasTexto(Linha(linhas, f + 16), 20, 49));
    if (cancIcms > Moeda()) totalizadores.emplace_back(QStringLiteral("Can-T"), cancIcms);
    const Moeda cancIss = ValorOuZero(ColunasTexto(Linha(linhas, f + 19), 20, 49));
    if (cancIss > Moeda()) totalizadores.emplace_back(QStringLiteral("Can-S"), cancIss);
    static const std::pair<const char*, const char*> rotulos[] = {
        {"Substituição Tributária ICMS:", "F1"},   {"Isento ICMS:", "I1"},   {"Não Incidência ICMS:", "N1"},
        {"Substituição Tributária ISSQN:", "FS1"}, {"Isento ISSQN:", "IS1"}, {"Não Incidência ISSQN:", "NS1"},
    };
    for (int i = f + 27; i <= e - 16 && i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (l.trimmed() == u"TOTALIZADORES NÃO FISCAIS") break;
        const QString rotulo = ColunasTexto(l, 1, 30).trimmed();
        QString nome;
        Moeda valor;
        for (const auto& [texto, codigo] : rotulos)
            if (rotulo == QString::fromUtf8(texto)) {
                nome = QLatin1String(codigo);
                valor = ValorOuZero(ColunasTexto(l, 31, 48));
            }
        if (nome.isEmpty()) {
            const QString taxa = ColunasTexto(l, 1, 11).trimmed();
            if (!taxa.endsWith(u'%')) continue;
            nome = SoLetrasNumeros(taxa);
            valor = ValorOuZero(ColunasTexto(l, 13, 30));
        }
        if (valor > Moeda()) totalizadores.emplace_back(nome, valor);
    }
    Moeda soma;
    for (const auto& t : totalizadores)
        soma += t.second;
    if (soma != bruta)
        MostraMensagem(QStringLiteral("Soma dos totalizadores parciais diferente da venda líquida.\r") +
                       ZerosEsquerda(coo, 6) + u' ' + FormataData(data));

    // The day's reduction of this printer is replaced whole, its totalisers with it.
    const QString mesmoDia = QStringLiteral(" where num_equip=") + NumeroSQL(equipamento) +
                             QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("erz_dt_doc"), data, data);
    QStringList comandos{QStringLiteral("delete from ecf_red_z") + mesmoDia};
    const int id = Bdfb->novo_id(QStringLiteral("ECF_RED_Z"), QStringLiteral("ERZ_ID"));
    comandos << QStringLiteral(
                    "insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,"
                    "erz_vl_brt,num_equip,erz_vl_pis,erz_vl_cofins) values(") +
                    QStringList{NumeroSQL(id),
                                DataSQL(data),
                                NumeroSQL(cro),
                                NumeroSQL(crz),
                                NumeroSQL(coo),
                                FormataValorPonto(grandeTotal),
                                FormataValorPonto(bruta),
                                NumeroSQL(equipamento),
                                QStringLiteral("0"),
                                QStringLiteral("0")}
                        .join(u',') +
                    u')';
    for (const auto& [nome, valor] : totalizadores)
        comandos << QStringLiteral(
                        "insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) values(") +
                        SQLProximoId(QStringLiteral("ECF_RED_Z_TP"), QStringLiteral("ZTP_ID")) + u',' +
                        NumeroSQL(id) + u',' + TextoSQL(nome) + u',' + FormataValorPonto(valor) + u')';
    // The printer locked first: two workstations importing the same day take turns, and the second
    // replaces the first's reduction instead of adding another.
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update ecf_equip set num_ns=num_ns where num_equip=") +
                    NumeroSQL(equipamento)) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        t.Executa(comandos);
    });
    if (!gravou) return false;
    AuditaReducaoZ(id, false);
    return true;
}

void ConsultaCupomCOO(const QStringList& linhas, int f, int e, int coo, int equipamento,
                      const QString& tipo) {
    QString gravado = QStringLiteral("Não Encontrado");
    Moeda valorGravado;
    {
        const TNQuery q(QStringLiteral("select cf_cancelado,cf_valor from ecf where cf_coo=") +
                        NumeroSQL(coo) + QStringLiteral(" and num_equip=") + NumeroSQL(equipamento));
        if (!q.Eof()) {
            if (q.Fields(0).AsString().trimmed() == u"S") {
                gravado = QStringLiteral("Cancelado");
            } else {
                gravado = QStringLiteral("Válido");
                valorGravado = q.Fields(1).AsMoeda();
            }
        }
    }
    QString impresso = QStringLiteral("Cancelado");
    Moeda valorImpresso;
    if (tipo == u"CF") {
        impresso = QStringLiteral("Válido");
        const QString rotuloTotal = QStringLiteral("TOTAL  R$") + QString(21, u' ');
        for (int i = f + 4; i <= e - 10 && i < linhas.size(); ++i) {
            const QString& l = linhas[i];
            if (l.trimmed() == u"-------------CUPOM FISCAL CANCELADO-------------") {
                impresso = QStringLiteral("Cancelado");
                valorImpresso = Moeda();
                break;
            }
            if (ColunasTexto(l, 1, 30) == rotuloTotal) valorImpresso = ValorOuZero(ColunasTexto(l, 31, 60));
        }
    }
    if (Arredonda(valorGravado) == Arredonda(valorImpresso)) return;
    MostraMensagem(QStringLiteral("Diferença cupom COO ") + QString::number(coo) + QStringLiteral("  ") +
                   ColunasTexto(Linha(linhas, f), 1, 10) + QStringLiteral("\r\r") + gravado +
                   QStringLiteral(" no ZORB. Valor: ") + FormataValorMilhar(valorGravado) + u'\r' + impresso +
                   QStringLiteral(" na Impressora. Valor: ") + FormataValorMilhar(valorImpresso));
}
