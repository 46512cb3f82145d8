#include "notes/declaracao_exportacao.h"

#include "core/aborta.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "notes/saida_pais_nota.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Guia Prático EFD ICMS/IPI, 1100 campo 11 (TP_CHC).
const char* const TiposConhecimento[] = {"01 - AWB",           "02 - MAWB",         "03 - HAWB",
                                         "04 - COMAT",         "06 - R. EXPRESSAS", "07 - ETIQ. REXPRESSAS",
                                         "08 - HR. EXPRESSAS", "09 - AV7",          "10 - BL",
                                         "11 - MBL",           "12 - HBL",          "13 - CRT",
                                         "14 - DSIC",          "16 - COMAT BL",     "17 - RWB",
                                         "18 - HRWB",          "19 - TIF/DTA",      "20 - CP2",
                                         "91 - NÃO IATA",      "92 - MNAO IATA",    "93 - HNAO IATA",
                                         "99 - OUTROS"};

const QStringList NomesTipos{QStringLiteral("0 - Declaração de Exportação (DE)"),
                             QStringLiteral("1 - Declaração Simplificada de Exportação (DSE)"),
                             QStringLiteral("2 - Declaração Única de Exportação (DU-E)")};

QString Data(QDate d) {
    return d.isValid() ? DataSQL(d) : QStringLiteral("null");
}

QString TextoOuNulo(const QString& t) {
    return t.isEmpty() ? QStringLiteral("null") : TextoSQL(t);
}

// The columns as kept, in one order for the insert and for the state a replacement expects.
QStringList Valores(const DeclaracaoExportacao& d) {
    return {TextoSQL(d.tipo),
            TextoSQL(d.numero),
            Data(d.data),
            TextoOuNulo(d.numeroRe),
            Data(d.dataRe),
            TextoSQL(d.conhecimento),
            Data(d.dataConhecimento),
            TextoSQL(d.tipoConhecimento),
            Data(d.averbacao)};
}
const QStringList Colunas{QStringLiteral("NEX_TIPO_DOC"),
                          QStringLiteral("NEX_NUMERO"),
                          QStringLiteral("NEX_DATA"),
                          QStringLiteral("NEX_NUMERO_RE"),
                          QStringLiteral("NEX_DATA_RE"),
                          QStringLiteral("NEX_CONHECIMENTO"),
                          QStringLiteral("NEX_DATA_CONHECIMENTO"),
                          QStringLiteral("NEX_TIPO_CONHECIMENTO"),
                          QStringLiteral("NEX_DATA_AVERBACAO")};

QString SoLetrasEAlgarismos(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c.isLetterOrNumber()) r += c.toUpper();
    return r;
}

bool PedeDataDe(const QString& titulo, QDate& d, QDate proposta) {
    QDateTime dt(d.isValid() ? d : proposta, QTime());
    if (!PedeData(titulo, dt)) return false;
    d = dt.date();
    return true;
}

} // namespace

QStringList TiposConhecimentoEmbarque() {
    QStringList t;
    for (const char* c : TiposConhecimento)
        t << QString::fromUtf8(c);
    return t;
}

QString FalhaDeclaracaoExportacao(const DeclaracaoExportacao& d, QDate emissao) {
    if (d.tipo != u"0" && d.tipo != u"1" && d.tipo != u"2")
        return QStringLiteral("Escolha o tipo da declaração: DE, DSE ou DU-E.");
    // the DU-E's number: the year's two digits, BR, and ten digits (the last a check digit)
    if (d.tipo == u"2" && !QRegularExpression(QStringLiteral("^\\d{2}BR\\d{10}$")).match(d.numero).hasMatch())
        return QStringLiteral("O número da DU-E tem 14 caracteres: o ano com dois algarismos, BR e dez "
                              "algarismos (por exemplo 24BR0000012345).");
    if (d.numero.isEmpty() || d.numero.size() > 14)
        return QStringLiteral("Informe o número da declaração de exportação, de 1 a 14 caracteres.");
    if (!d.data.isValid()) return QStringLiteral("Informe a data da declaração de exportação.");
    if (d.tipo == u"0") {
        // Guia Prático EFD ICMS/IPI, 1100 campos 06 e 07: the register of a DE only
        if (d.numeroRe.isEmpty() || d.numeroRe.size() > 12 || SoNumeros(d.numeroRe) != d.numeroRe)
            return QStringLiteral("Informe o número do registro de exportação (RE), até 12 algarismos.");
        if (!d.dataRe.isValid()) return QStringLiteral("Informe a data do registro de exportação (RE).");
    }
    if (d.conhecimento.isEmpty() || d.conhecimento.size() > 18)
        return QStringLiteral("Informe o número do conhecimento de embarque, de 1 a 18 caracteres.");
    for (const QChar c : d.conhecimento)
        if (QuebraLinhaSped(c))
            return QStringLiteral("O número do conhecimento de embarque tem um caractere que o arquivo não "
                                  "aceita.");
    if (!d.dataConhecimento.isValid()) return QStringLiteral("Informe a data do conhecimento de embarque.");
    const QStringList tipos = TiposConhecimentoEmbarque();
    if (std::none_of(tipos.begin(), tipos.end(), [&d](const QString& t) {
            return !d.tipoConhecimento.isEmpty() && t.startsWith(d.tipoConhecimento + u' ');
        }))
        return QStringLiteral("Escolha o tipo do conhecimento de embarque.");
    if (!d.averbacao.isValid()) return QStringLiteral("Informe a data da averbação da declaração.");
    // the clearance confirms the shipment of goods already declared and invoiced
    if (d.averbacao < d.data || d.averbacao < emissao)
        return QStringLiteral("A data da averbação (%1) não pode ser anterior à da declaração (%2) nem à "
                              "emissão da nota (%3).")
            .arg(FormataData(d.averbacao), FormataData(d.data), FormataData(emissao));
    return {};
}

std::optional<DeclaracaoExportacao> LeDeclaracaoExportacao(int not_id) {
    TNQuery q(QStringLiteral("select ") + Colunas.join(u',') +
              QStringLiteral(" from NOTAS_EXPORTACAO where NOT_ID=") + NumeroSQL(not_id));
    if (q.Eof()) return std::nullopt;
    const auto t = [&q](const QString& c) { return q.FieldByName(c).AsString().trimmed(); };
    const auto d = [&q](const QString& c) {
        return q.FieldByName(c).IsNull() ? QDate() : q.FieldByName(c).AsDate();
    };
    return DeclaracaoExportacao{t(Colunas[0]), t(Colunas[1]), d(Colunas[2]), t(Colunas[3]), d(Colunas[4]),
                                t(Colunas[5]), d(Colunas[6]), t(Colunas[7]), d(Colunas[8])};
}

bool GravaDeclaracaoExportacao(int not_id, const DeclaracaoExportacao& d,
                               const std::optional<DeclaracaoExportacao>& lida) {
    try {
        TransacaoBanco t;
        // the note held as a valid export of the company's own while its declaration is written
        QVariantList nota;
        if (!t.LeTravando(QStringLiteral("select NOT_ID from NOTAS where NOT_ID=") + NumeroSQL(not_id) +
                              QStringLiteral(" and NOT_ES=\"S\" and NOT_UF=\"EX\" and NOT_LAN_EMI=\"E\" and "
                                             "NOT_SITUACAO=\"N\" and NOT_DH_C is null with lock"),
                          nota))
            t.Recusa(QStringLiteral("A nota não é uma nota de exportação confirmada e válida. A declaração "
                                    "não foi gravada."));
        const QStringList valores = Valores(d);
        if (!lida) {
            // a declaration typed meanwhile elsewhere is refused by the key
            t.Executa(QStringLiteral("insert into NOTAS_EXPORTACAO(NOT_ID,") + Colunas.join(u',') +
                      QStringLiteral(")values(") + NumeroSQL(not_id) + u',' + valores.join(u',') + u')');
        } else {
            QStringList atribui, era;
            const QStringList antes = Valores(*lida);
            for (int i = 0; i < Colunas.size(); ++i) {
                atribui << Colunas[i] + u'=' + valores[i];
                era << (antes[i] == u"null" ? Colunas[i] + QStringLiteral(" is null")
                                            : Colunas[i] + u'=' + antes[i]);
            }
            t.Reivindica(
                QStringLiteral("update NOTAS_EXPORTACAO set ") + atribui.join(u',') +
                    QStringLiteral(" where NOT_ID=") + NumeroSQL(not_id) + QStringLiteral(" and ") +
                    era.join(QStringLiteral(" and ")),
                QStringLiteral("A declaração de exportação desta nota foi alterada em outra estação. "
                               "Nada foi gravado; abra-a de novo."));
        }
        t.Confirma();
    } catch (const AbortaSilencioso&) {
        return false;
    }
    return true;
}

bool PedeDeclaracaoExportacao(int not_id) {
    TNQuery q(QStringLiteral("select NOT_ES,NOT_UF,NOT_LAN_EMI,NOT_SITUACAO,NOT_DH_C,NOT_DH from NOTAS where "
                             "NOT_ID=") +
              NumeroSQL(not_id));
    const auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    if (not_id <= 0 || q.Eof() || !NotaDeExportacao(t("NOT_ES"), t("NOT_UF"), t("NOT_LAN_EMI")) ||
        t("NOT_SITUACAO") != u"N" || !t("NOT_DH_C").isEmpty()) {
        MostraMensagem(QStringLiteral("Escolha uma nota de exportação confirmada e não cancelada."));
        return false;
    }
    const QDate emissao = q.FieldByName(QStringLiteral("NOT_DH")).AsDate();
    const std::optional<DeclaracaoExportacao> lida = LeDeclaracaoExportacao(not_id);
    DeclaracaoExportacao d = lida.value_or(DeclaracaoExportacao{.tipo = QStringLiteral("2")});
    const int tipo = EscolheOpcao(QStringLiteral("Nota de exportação: tipo da declaração de exportação"),
                                  NomesTipos, false, d.tipo.toInt() + 1);
    if (tipo == 0) return false;
    d.tipo = QString::number(tipo - 1);
    if (!PedeTexto(QStringLiteral("Nota de exportação: número da declaração (DU-E: 14 caracteres, como "
                                  "24BR0000012345)"),
                   d.numero))
        return false;
    d.numero = SoLetrasEAlgarismos(d.numero);
    if (!PedeDataDe(QStringLiteral("Nota de exportação: data da declaração"), d.data, emissao)) return false;
    if (d.tipo == u"0") {
        if (!PedeTexto(QStringLiteral("Nota de exportação: número do registro de exportação (RE)"),
                       d.numeroRe))
            return false;
        d.numeroRe = d.numeroRe.trimmed();
        if (!PedeDataDe(QStringLiteral("Nota de exportação: data do registro de exportação (RE)"), d.dataRe,
                        d.data))
            return false;
    } else {
        d.numeroRe.clear();
        d.dataRe = QDate();
    }
    const QStringList tipos = TiposConhecimentoEmbarque();
    int atual = 0;
    for (int i = 0; i < tipos.size(); ++i)
        if (!d.tipoConhecimento.isEmpty() && tipos[i].startsWith(d.tipoConhecimento + u' ')) atual = i + 1;
    const int conhecimento = EscolheOpcaoStrings(
        QStringLiteral("Nota de exportação: tipo do conhecimento de embarque"), tipos, false, atual);
    if (conhecimento == 0) return false;
    d.tipoConhecimento = tipos[conhecimento - 1].left(2);
    if (!PedeTexto(QStringLiteral("Nota de exportação: número do conhecimento de embarque (até 18 "
                                  "caracteres)"),
                   d.conhecimento))
        return false;
    d.conhecimento = d.conhecimento.trimmed();
    if (!PedeDataDe(QStringLiteral("Nota de exportação: data do conhecimento de embarque"),
                    d.dataConhecimento, d.data))
        return false;
    if (!PedeDataDe(QStringLiteral("Nota de exportação: data da averbação (conclusão da exportação)"),
                    d.averbacao, d.dataConhecimento))
        return false;
    if (const QString falha = FalhaDeclaracaoExportacao(d, emissao); !falha.isEmpty()) {
        MostraMensagem(falha + QStringLiteral(" A declaração não foi gravada."));
        return false;
    }
    if (!GravaDeclaracaoExportacao(not_id, d, lida)) return false;
    MostraMensagem(QStringLiteral("Declaração de exportação gravada."));
    return true;
}

QString PaisSiscomex(const QString& codigoBacen) {
    const QString c = SoNumeros(codigoBacen);
    if (c.isEmpty()) return {};
    return c.rightJustified(4, u'0').left(3);
}
