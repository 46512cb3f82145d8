#include "taxbooks/creditos_pis_cofins.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"

#include <QDate>

namespace {

QString Tabela(bool cofins) {
    return cofins ? QStringLiteral("APURACAO_SPED_1500") : QStringLiteral("APURACAO_SPED_1100");
}

// Money in cents; a text that is not (a fraction of a cent too) counts as -1, failing like a negative amount.
Moeda LeValor(const QString& texto) {
    Moeda valor;
    if (!LeCentavosDigitados(texto, valor)) return Moeda(-1);
    return valor;
}

} // namespace

const QStringList& OrigensCreditoPisCofins() {
    static const QStringList origens = {
        QStringLiteral("01 – Crédito decorrente de operações próprias"),
        QStringLiteral("02 – Crédito transferido por pessoa jurídica sucedida")};
    return origens;
}

const QStringList& TiposCreditoPisCofins() {
    static const QStringList tipos = [] {
        QStringList t;
        const QStringList finais = {QStringLiteral("Alíquota Básica"),
                                    QStringLiteral("Alíquotas Diferenciadas"),
                                    QStringLiteral("Alíquota por Unidade de Produto"),
                                    QStringLiteral("Estoque de Abertura"),
                                    QStringLiteral("Aquisição Embalagens para revenda"),
                                    QStringLiteral("Presumido da Agroindústria"),
                                    QStringLiteral("Importação")};
        const QStringList codigos1 = {"101", "102", "103", "104", "105", "106", "108"};
        const QString interno = QStringLiteral("Crédito vinculado à receita tributada no mercado interno - ");
        for (int i = 0; i < 7; ++i)
            t << codigos1[i] + QStringLiteral(" - ") + interno + finais[i];
        t << QStringLiteral("109 - ") + interno + QStringLiteral("Atividade Imobiliária");
        t << QStringLiteral("199 - ") + interno + QStringLiteral("Outros");
        for (const auto& [centena, texto] :
             {std::pair{2, QStringLiteral("Crédito vinculado à receita não tributada no mercado interno - ")},
              std::pair{3, QStringLiteral("Crédito vinculado à receita de exportação - ")}}) {
            for (int i = 0; i < 7; ++i)
                t << QString::number(centena * 100 + codigos1[i].right(2).toInt()) + QStringLiteral(" - ") +
                         texto + finais[i];
            t << QString::number(centena * 100 + 99) + QStringLiteral(" - ") + texto +
                     QStringLiteral("Outros");
        }
        return t;
    }();
    return tipos;
}

QString PeriodoApuracaoCredito(int apu_id) {
    TNQuery q(QStringLiteral("select apu_mes,apu_ano from apuracao where apu_id=") + NumeroSQL(apu_id));
    if (q.Eof()) return {};
    const QString texto =
        QString::number(q.Fields(0).AsInteger()) + u'/' + QString::number(q.Fields(1).AsInteger());
    return texto.size() < 7 ? u'0' + texto : texto;
}

ResultadoCreditoPisCofins SalvaCreditoPisCofins(bool cofins, int apu_id, int ase_id,
                                                const EntradaCreditoPisCofins& entrada) {
    ResultadoCreditoPisCofins r;
    const auto recusa = [&r](const QString& texto, CampoCreditoPisCofins campo, int valor = -1) {
        MostraMensagem(texto);
        r.campo = campo;
        r.valor = valor;
        return r;
    };
    bool okAno = false, okMes = false;
    const int ano = entrada.ano.trimmed().toInt(&okAno), mes = entrada.mes.trimmed().toInt(&okMes);
    if (!okAno || !okMes || ano < 2005 || ano > 2100 || mes < 1 || mes > 12)
        return recusa(QStringLiteral("Período de Apuração do Crédito Inválido."), CampoCreditoPisCofins::Mes);
    r.mes = QString::number(mes).rightJustified(2, u'0');
    TNQuery apu(QStringLiteral("select apu_mes,apu_ano from apuracao where apu_id=") + NumeroSQL(apu_id));
    if (!apu.Eof() && QDate(ano, mes, 1) > QDate(apu.Fields(1).AsInteger(), apu.Fields(0).AsInteger(), 1))
        return recusa(
            QStringLiteral("Período de Apuração do Crédito não pode ser posterior ao Mês de Apuração."),
            CampoCreditoPisCofins::Mes);
    QString origem, cnpj;
    if (entrada.origem == 0) {
        origem = QStringLiteral("01");
    } else if (entrada.origem == 1) {
        cnpj = NormalizaCPFCNPJ(entrada.cnpj);
        if (!ValidaCNPJ(cnpj)) return recusa(QStringLiteral("CNPJ Inválido."), CampoCreditoPisCofins::Cnpj);
        origem = QStringLiteral("02");
    } else {
        return recusa(QStringLiteral("Defina a origem do crédito."), CampoCreditoPisCofins::Origem);
    }
    if (entrada.tipo.trimmed().isEmpty())
        return recusa(QStringLiteral("Defina a tipo do crédito."), CampoCreditoPisCofins::Tipo);
    std::array<Moeda, 13> v;
    for (int i = 0; i < 13; ++i) {
        v[i] = LeValor(entrada.valores[i]);
        // The balance available this period must be positive; the other amounts may be 0. Money in cents:
        // a fraction of a cent is told, never rounded away.
        if (v[i] < Moeda() || (i == 6 && v[i] == Moeda()))
            return recusa(MotivoCentavosRecusados(entrada.valores[i], QStringLiteral("Valor inválido.")),
                          CampoCreditoPisCofins::Valor, i);
    }
    const QString periodo = r.mes + u'/' + QString::number(ano);
    const QString tipo = entrada.tipo.trimmed();
    if (ase_id == 0) {
        r.ase_id = APURACAO_SPED_Insert(cofins, apu_id, periodo, origem, cnpj, tipo, v[0], v[1], v[2], v[3],
                                        v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    } else {
        APURACAO_SPED_Update(entrada.lido, periodo, origem, cnpj, tipo, v[0], v[1], v[2], v[3], v[4], v[5],
                             v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
        r.ase_id = ase_id;
    }
    r.gravado = true;
    return r;
}

void RepeteCreditosMesAnterior(int apu_id) {
    TNQuery apu(QStringLiteral("select apu_mes,apu_ano from apuracao where apu_id=") + NumeroSQL(apu_id));
    if (apu.Eof()) return;
    const QDate anterior = QDate(apu.Fields(1).AsInteger(), apu.Fields(0).AsInteger(), 1).addMonths(-1);
    TNQuery ant(QStringLiteral("select apu_id from apuracao where apu_mes=") + NumeroSQL(anterior.month()) +
                QStringLiteral(" and apu_ano=") + NumeroSQL(anterior.year()));
    if (ant.Eof()) return;
    const int idAnterior = ant.Fields(0).AsInteger();
    ant.Next();
    if (!ant.Eof()) return; // more than one: no month to copy from
    const auto conta = [](const QString& tabela, int id) {
        return Bdfb
            ->SelectUmValor(QStringLiteral("select count(*) from ") + tabela +
                            QStringLiteral(" where apu_id=") + NumeroSQL(id))
            .toInt();
    };
    const QString jaExistem = QStringLiteral("Já existem créditos fiscais lançados para o mês selecionado.");
    if (conta(Tabela(false), apu_id) > 0 || conta(Tabela(true), apu_id) > 0) {
        MostraMensagem(jaExistem);
        return;
    }
    if (conta(Tabela(false), idAnterior) == 0 && conta(Tabela(true), idAnterior) == 0) {
        MostraMensagem(
            QStringLiteral("Não existem créditos fiscais lançados no mês anterior ao selecionado."));
        return;
    }
    const bool copiou = EmTransacao([&](TransacaoBanco& transacao) {
        // Two workstations copying at once: the month's apportionment is held, then its rows are counted
        // again, so the later one finds the copy made and copies nothing.
        transacao.Trava(QStringLiteral("update apuracao set apu_id=apu_id where apu_id=") +
                        NumeroSQL(apu_id));
        if (conta(Tabela(false), apu_id) > 0 || conta(Tabela(true), apu_id) > 0) transacao.Recusa(jaExistem);
        for (const bool cofins : {false, true}) {
            TNQuery q(QStringLiteral("select * from ") + Tabela(cofins) + QStringLiteral(" where apu_id=") +
                      NumeroSQL(idAnterior) + QStringLiteral(" order by ase_id"));
            for (; !q.Eof(); q.Next()) {
                std::array<Moeda, 13> v;
                for (int i = 0; i < 13; ++i)
                    v[i] = q.FieldByName(ColunasValoresCreditoSped()[i]).AsMoeda();
                const auto t = [&q](const char* c) {
                    return q.FieldByName(QLatin1String(c)).AsString().trimmed();
                };
                APURACAO_SPED_Insert(cofins, apu_id, t("ASE_PER_APU_CRED"), t("ASE_ORIG_CRED"),
                                     t("ASE_CNPJ_SUC"), t("ASE_COD_CRED"), v[0], v[1], v[2], v[3], v[4], v[5],
                                     v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
            }
        }
    });
    if (copiou) MostraMensagem(QStringLiteral("Créditos fiscais importados com sucesso."));
}
