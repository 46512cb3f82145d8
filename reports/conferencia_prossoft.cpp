#include "reports/conferencia_prossoft.h"

#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/planilha.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <vector>

namespace {

// A line of the accounting report split at its tabs.
struct LinhaProssoft {
    QStringList campos;
    QString Campo(int n) const { return campos.value(n - 1); }
    QString Documento() const { return Campo(1).mid(1, 10); }
    bool NotaFiscal() const { return Campo(8).mid(1, 2) == QLatin1String("NF"); }
    bool Conhecimento() const { return Campo(8).mid(1, 4) == QLatin1String("CT-E"); }
    // The accounting value; anything that is not a number counts as 0.
    Moeda Valor() const {
        double v = 0;
        if (!LeNumeroRegional(Campo(10), v)) return Moeda();
        return Moeda::DeDouble(v);
    }
};

bool LeDocumento(const LinhaProssoft& l, qint64& numero) {
    bool ok = false;
    numero = l.Documento().trimmed().toLongLong(&ok);
    if (!ok)
        MostraMensagem(QStringLiteral("'") + l.Documento() + QStringLiteral("' não é um número válido."));
    return ok;
}

} // namespace

bool ConfereNotasProssoft(QDate mes, const QString& es, QStringList linhas) {
    std::vector<LinhaProssoft> ativas;
    for (const QString& texto : linhas) {
        LinhaProssoft l;
        SeparaTexto(texto, u'\t', l.campos);
        if (l.campos.size() >= 22 && l.Campo(22) == QStringLiteral("NÃO")) ativas.push_back(l);
    }
    if (ativas.empty()) {
        MostraMensagem(QStringLiteral("Nenhuma nota ativa no relatório prossoft."));
        return true;
    }
    // the notes the export writes: a note the authority never received or denied is none
    TNQuery q(QStringLiteral("select not_num,not_vtotal from notas where ") + NotaConfirmadaSQL({}) +
              QStringLiteral(" and not_es=") + TextoSQL(es) +
              QStringLiteral(" and (not_posicao<>\"T\" or not_posicao is null or not_es=\"S\") and ") +
              PeriodoSQL(QStringLiteral("not_dh"), PrimeiroDiaMes(mes), UltimoDiaMes(mes)) +
              QStringLiteral(" and not_dh_c is null and (not_ct is null or not_ct<>240) order by not_dh"));
    for (; !q.Eof(); q.Next()) {
        const qint64 numero = q.FieldByName(QStringLiteral("NOT_NUM")).AsLargeInt();
        const Moeda total = q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda();
        Moeda soma;
        for (auto it = ativas.end(); it != ativas.begin();) {
            --it;
            qint64 documento = 0;
            if (!LeDocumento(*it, documento)) return false;
            if (documento != numero || !it->NotaFiscal()) continue;
            soma += it->Valor();
            it = ativas.erase(it);
        }
        if (total != soma)
            MostraMensagem(QStringLiteral("Valor Contábil\r\rNota: ") + QString::number(numero) +
                           QStringLiteral("\r\rZORB: ") +
                           q.FieldByName(QStringLiteral("NOT_VTOTAL")).AsString() +
                           QStringLiteral("\r\rProssoft: ") + FormataMoedaCurta(soma));
    }
    for (const LinhaProssoft& l : ativas) {
        // Transport documents are not notes of this system.
        if (l.Conhecimento()) continue;
        qint64 documento = 0;
        if (!LeDocumento(l, documento)) return false;
        MostraMensagem(QStringLiteral("Valor Contábil\r\rNota: ") + QString::number(documento) +
                       QStringLiteral(" não consta no ZORB nesse período.\r\rZORB: 0\r\rProssoft: ") +
                       FormataMoedaCurta(l.Valor()));
    }
    MostraMensagem(QStringLiteral("Fim da conferência."));
    return true;
}

void ConferenciaProssoft() {
    QDateTime mes(PrimeiroDiaMes(SomaMeses(-1, DataHoraServidor.date())), QTime(0, 0));
    if (!PedeMesAno(QStringLiteral("Defina o mês:"), mes)) return;
    const QString es = PerguntaSNTextos(QStringLiteral("Escolha:"), QStringLiteral("Entradas"),
                                        QStringLiteral("Saídas"), FocoSim)
                           ? QStringLiteral("E")
                           : QStringLiteral("S");
    QStringList linhas;
    if (!PedeStringList(QStringLiteral("Informe o texto:"), linhas)) return;
    if (linhas.join(QString()).trimmed().isEmpty()) return;
    ConfereNotasProssoft(mes.date(), es, linhas);
}
