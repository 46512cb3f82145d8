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
#include "platform/codepage.h"
#include "platform/sistema.h"
#include "taxbooks/texto_colunas.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <utility>
#include <vector>

namespace {

QString Linha(const QStringList& linhas, int i) {
    return i >= 0 && i < linhas.size() ? linhas[i] : QString();
}

// An amount as the printer writes it (1.234,56), or with a decimal point (100.50), through the one reader
// of imported numbers; false when the text is not one.
bool ValorImpresso(const QString& texto, Moeda& valor) {
    valor = Moeda();
    return Moeda::DeTexto(texto.trimmed(), valor);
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

// A printer's counter (COO, CRO, CRZ) as printed: digits only; false when the text is not one.
bool LeContador(const QString& texto, int& n) {
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,9}$"));
    if (!digitos.match(texto.trimmed()).hasMatch()) return false;
    n = texto.trimmed().toInt();
    return true;
}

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

namespace {

const QString NaoImportado = QStringLiteral("\r\rO arquivo não foi importado.");

// The file as text lines; empty, after telling why, when there is no printer dump to read: a missing
// file, a folder, an unreadable, empty or binary one.
bool LeDump(const QString& arquivo, QStringList& linhas) {
    const QFileInfo info(arquivo);
    const auto recusa = [&arquivo](const QString& motivo) {
        MostraMensagem(arquivo + QStringLiteral("\r\r") + motivo + NaoImportado);
        return false;
    };
    if (!info.exists()) return recusa(QStringLiteral("O arquivo não existe."));
    if (info.isDir()) return recusa(QStringLiteral("É uma pasta, não um arquivo."));
    // Through the reader of regular files (a named pipe is never waited on), and the lines taken from the
    // bytes checked here, not from the file read again.
    QByteArray bytes;
    if (QString causa; !LeArquivoComum(arquivo, bytes, &causa))
        return recusa(QStringLiteral("Não foi possível ler o arquivo: ") + causa);
    if (bytes.trimmed().isEmpty()) return recusa(QStringLiteral("O arquivo está vazio."));
    // A printer's text has no control characters besides line ends and tabs.
    for (const char c : bytes)
        if ((static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n' && c != '\t') || c == 127)
            return recusa(
                QStringLiteral("O arquivo não é um texto da impressora fiscal (conteúdo binário)."));
    linhas = LinhasDoTexto(plataforma::DeWin1252(bytes));
    return true;
}

// A reduction read whole from its document; stored only when every reduction of the file was read.
struct ReducaoLida {
    int coo = 0, cro = 0, crz = 0;
    QDate data;
    Moeda grandeTotal, bruta;
    std::vector<std::pair<QString, Moeda>> totalizadores;
};

// The reduction whose document spans lines `f` to `e` of the cleaned dump; the refusal's text, naming the
// line of the file, when it can't be stored as the printer printed it.
QString LeReducaoZ(const QStringList& linhas, const std::vector<int>& numeroNoArquivo, int f, int e, int coo,
                   ReducaoLida& r) {
    const auto recusa = [&](const QString& oque, int i) {
        const int n = i < int(numeroNoArquivo.size()) ? numeroNoArquivo[i] : 0;
        return oque + QStringLiteral(" na redução Z (COO ") + QString::number(coo) +
               QStringLiteral("), linha ") + QString::number(n) + QStringLiteral(" do arquivo:\r") +
               Linha(linhas, i).trimmed();
    };
    r.coo = coo;
    r.data = DataReducao(linhas, f);
    if (!r.data.isValid()) return recusa(QStringLiteral("Data ilegível"), f + 2);
    if (r.data > DataHoraServidor.date()) return recusa(QStringLiteral("Data futura"), f + 2);
    // The totalisers end where the non-fiscal ones start: a document without that line was cut short.
    int fimParciais = -1;
    for (int i = f + 27; i <= e && i < linhas.size(); ++i)
        if (linhas[i].trimmed() == u"TOTALIZADORES NÃO FISCAIS") {
            fimParciais = i;
            break;
        }
    if (fimParciais < 0 || f + 15 > e)
        return QStringLiteral("Redução Z incompleta (COO ") + QString::number(coo) +
               QStringLiteral("): o arquivo não traz os seus totalizadores.");
    // The counters go to C405 as printed: one that can't be read is no 0.
    if (!LeContador(ColunasTexto(Linha(linhas, f + 5), 43, 48), r.cro))
        return recusa(QStringLiteral("CRO ilegível"), f + 5);
    if (!LeContador(ColunasTexto(Linha(linhas, f + 6), 43, 48), r.crz))
        return recusa(QStringLiteral("CRZ ilegível"), f + 6);
    // Every amount as printed: one that can't be read or is below zero refuses the file.
    const auto valor = [&](int i, int de, int ate, Moeda& v) -> QString {
        const QString texto = ColunasTexto(Linha(linhas, i), de, ate).trimmed();
        if (texto.isEmpty()) {
            v = Moeda();
            return {};
        }
        if (!ValorImpresso(texto, v)) return recusa(QStringLiteral("Valor ilegível"), i);
        if (v < Moeda()) return recusa(QStringLiteral("Valor negativo"), i);
        return {};
    };
    if (ColunasTexto(Linha(linhas, f + 14), 20, 49).trimmed().isEmpty())
        return recusa(QStringLiteral("Grande total ausente"), f + 14);
    if (QString m = valor(f + 14, 20, 49, r.grandeTotal); !m.isEmpty()) return m;
    if (QString m = valor(f + 15, 20, 49, r.bruta); !m.isEmpty()) return m;
    Moeda cancIcms, cancIss;
    if (QString m = valor(f + 16, 20, 49, cancIcms); !m.isEmpty()) return m;
    if (QString m = valor(f + 19, 20, 49, cancIss); !m.isEmpty()) return m;
    if (cancIcms > Moeda()) r.totalizadores.emplace_back(QStringLiteral("Can-T"), cancIcms);
    if (cancIss > Moeda()) r.totalizadores.emplace_back(QStringLiteral("Can-S"), cancIss);
    static const std::pair<const char*, const char*> rotulos[] = {
        {"Substituição Tributária ICMS:", "F1"},   {"Isento ICMS:", "I1"},   {"Não Incidência ICMS:", "N1"},
        {"Substituição Tributária ISSQN:", "FS1"}, {"Isento ISSQN:", "IS1"}, {"Não Incidência ISSQN:", "NS1"},
    };
    for (int i = f + 27; i < fimParciais; ++i) {
        const QString& l = linhas[i];
        const QString rotulo = ColunasTexto(l, 1, 30).trimmed();
        QString nome;
        Moeda v;
        for (const auto& [texto, codigo] : rotulos)
            if (rotulo == QString::fromUtf8(texto)) {
                nome = QLatin1String(codigo);
                if (QString m = valor(i, 31, 48, v); !m.isEmpty()) return m;
            }
        if (nome.isEmpty()) {
            const QString taxa = ColunasTexto(l, 1, 11).trimmed();
            if (!taxa.endsWith(u'%')) continue;
            nome = SoLetrasNumeros(taxa);
            if (QString m = valor(i, 13, 30, v); !m.isEmpty()) return m;
        }
        if (v > Moeda()) r.totalizadores.emplace_back(nome, v);
    }
    return {};
}

// The statements that replace the day's reduction of the printer with `r`, its totalisers with it.
QStringList ComandosReducao(const ReducaoLida& r, int equipamento, int& id) {
    const QString mesmoDia = QStringLiteral(" where num_equip=") + NumeroSQL(equipamento) +
                             QStringLiteral(" and ") +
                             PeriodoSQL(QStringLiteral("erz_dt_doc"), r.data, r.data);
    QStringList comandos{QStringLiteral("delete from ecf_red_z") + mesmoDia};
    id = Bdfb->novo_id(QStringLiteral("ECF_RED_Z"), QStringLiteral("ERZ_ID"));
    comandos << QStringLiteral(
                    "insert into ecf_red_z(erz_id,erz_dt_doc,erz_cro,erz_crz,erz_num_coo_fin,erz_gt_fin,"
                    "erz_vl_brt,num_equip,erz_vl_pis,erz_vl_cofins) values(") +
                    QStringList{NumeroSQL(id),
                                DataSQL(r.data),
                                NumeroSQL(r.cro),
                                NumeroSQL(r.crz),
                                NumeroSQL(r.coo),
                                FormataValorPonto(r.grandeTotal),
                                FormataValorPonto(r.bruta),
                                NumeroSQL(equipamento),
                                QStringLiteral("0"),
                                QStringLiteral("0")}
                        .join(u',') +
                    u')';
    for (const auto& [nome, valor] : r.totalizadores)
        comandos << QStringLiteral(
                        "insert into ecf_red_z_tp(ztp_id,erz_id,ztp_totalizador,ztp_valor) values(") +
                        SQLProximoId(QStringLiteral("ECF_RED_Z_TP"), QStringLiteral("ZTP_ID")) + u',' +
                        NumeroSQL(id) + u',' + TextoSQL(nome) + u',' + FormataValorPonto(valor) + u')';
    return comandos;
}

} // namespace

int ImportaReducoesZ(const QString& arquivo, QStringList& memo) {
    memo.clear();
    QStringList linhas;
    if (!LeDump(arquivo, linhas)) return 0;

    int equipamento = 0;
    const qsizetype fab = linhas.indexOf(QRegularExpression(QStringLiteral(".*FAB:.*")));
    if (fab >= 0) {
        const QString serie = ColunasTexto(linhas[fab], 5, 28).trimmed();
        // The printer's number stands two lines above its serial, on some models one.
        equipamento = NumeroCaixa(linhas, int(fab) - 2);
        if (equipamento < 1) equipamento = NumeroCaixa(linhas, int(fab) - 1);
        if (equipamento < 1) {
            MostraMensagem(QStringLiteral("Não foi possível identificar o caixa."));
            return 0;
        }
        const QString cadastrado =
            Bdfb->SelectUmValor(QStringLiteral("select num_ns from ecf_equip where num_equip=") +
                                NumeroSQL(equipamento))
                .trimmed();
        if (cadastrado != serie) {
            MostraMensagem(QStringLiteral("O Número de série cadastrado para o caixa ") +
                           QString::number(equipamento) + QStringLiteral(" é diferente de ") + serie + u'.');
            return 0;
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
        int coo = 0;
        if (!LeContador(linhas[i].mid(p + RotuloCOO.size(), 6), coo)) {
            MostraMensagem(QStringLiteral("COO ilegível, linha ") + QString::number(numeroNoArquivo[i]) +
                           QStringLiteral(" do arquivo:\r") + linhas[i].trimmed() + NaoImportado);
            return 0;
        }
        if (!documentos.empty()) documentos.back().fim = i - 1;
        documentos.push_back({i, int(linhas.size()) - 1, coo, {}});
    }
    if (documentos.empty()) {
        MostraMensagem(arquivo +
                       QStringLiteral("\r\rO arquivo não traz nenhum documento da impressora fiscal (COO).") +
                       NaoImportado);
        return 0;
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

    // Every reduction read before any is stored: the file goes in whole or not at all.
    std::vector<ReducaoLida> reducoes;
    for (const Documento& d : documentos) {
        if (d.tipo != u"RZ") continue;
        ReducaoLida r;
        if (const QString recusa = LeReducaoZ(linhas, numeroNoArquivo, d.inicio, d.fim, d.coo, r);
            !recusa.isEmpty()) {
            MostraMensagem(recusa + NaoImportado);
            return 0;
        }
        reducoes.push_back(std::move(r));
    }
    if (!reducoes.empty() &&
        (equipamento < 1 ||
         Bdfb->SelectUmValor(QStringLiteral("select count(*) from ecf_equip where num_equip=") +
                             NumeroSQL(equipamento)) != u"1")) {
        MostraMensagem(QStringLiteral("Não foi possível identificar o caixa.") + NaoImportado);
        return 0;
    }

    // In the dump's order; the memo only shows the work list.
    for (const Documento& d : documentos) {
        if (d.tipo == u"CF" || d.tipo == u"CA")
            ConsultaCupomCOO(linhas, d.inicio, d.fim, d.coo, equipamento, d.tipo);
        else if (trabalhado(d) && d.tipo != u"RZ")
            MostraMensagem(QStringLiteral("Tipo desconhecido: ") + resumo(d));
    }
    if (reducoes.empty()) {
        MostraMensagem(arquivo + QStringLiteral("\r\rO arquivo não traz nenhuma redução Z com movimento.") +
                       NaoImportado);
        return 0;
    }
    for (const ReducaoLida& r : reducoes) {
        Moeda soma;
        for (const auto& t : r.totalizadores)
            soma += t.second;
        if (soma != r.bruta)
            MostraMensagem(QStringLiteral("Soma dos totalizadores parciais diferente da venda líquida.\r") +
                           ZerosEsquerda(r.coo, 6) + u' ' + FormataData(r.data));
    }

    // Each day's reduction of this printer is replaced whole, its totalisers with it. The printer locked
    // first: two workstations importing the same day take turns, and the second replaces the first's
    // reduction instead of adding another.
    QStringList comandos;
    std::vector<int> ids(reducoes.size());
    for (size_t i = 0; i < reducoes.size(); ++i)
        comandos << ComandosReducao(reducoes[i], equipamento, ids[i]);
    const bool gravou = EmTransacao([&](TransacaoBanco& t) {
        if (t.Trava(QStringLiteral("update ecf_equip set num_ns=num_ns where num_equip=") +
                    NumeroSQL(equipamento)) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        t.Executa(comandos);
    });
    if (!gravou) return 0;
    for (size_t i = 0; i < reducoes.size(); ++i) {
        memo << QString::number(reducoes[i].coo);
        AuditaReducaoZ(ids[i], false);
    }
    return int(reducoes.size());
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
