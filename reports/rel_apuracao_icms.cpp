#include "reports/rel_apuracao_icms.h"

#include "core/consulta.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "reports/quadro_relatorios.h"
#include "shell/instalacao.h"
#include "taxrules/categoria_icms.h"
#include "taxrules/consumidor_final.h"

#include <QDateTime>

#include <array>
#include <span>

namespace {

const QString CabecalhoColunas = QStringLiteral("Numero Data     CFOP  CST UF Val.Produtos  Fre+Seg+Des      "
                                                "BC.ICMS AL.ICMS       V.ICMS      CREDITO    "
                                                "  A PAGAR          IPI     TOTAL NF");

// The groups in the order of the listing, by the split's category digit.
struct Grupo {
    int categoria;
    const char* titulo;
};
const Grupo Grupos[] = {
    {1, "COMPUTADORES - NCM 8471.50.10"},
    {2, "TECLADOS ACOMPANHANDO COMPUTADORES - NCM 8471.60.52"},
    {3, "MOUSES ACOMPANHANDO COMPUTADORES - NCM 8471.60.53"},
    {4, "MONITORES ACOMPANHANDO COMPUTADORES - NCM 8471.60.7*, 8528.41.20, 8528.51.20, 8528.42.20, "
        "8528.52.00"},
    {5, "CAIXAS DE SOM ACOMPANHANDO COMPUTADORES - NCM 8518.21.00, 8518.22.00, 8518.29.00"},
    {9, "NOTEBOOKS - NCM 8471.30.12, 8471.30.19"},
    {6, "OUTROS PRODUTOS INDUSTRIALIZADOS "},
    {7, "PRODUTOS IMPORTADOS"},
    {8, "OUTROS"},
};

// Without the incentive every line goes to one group, under the category that has no heading of its own.
const int GrupoUnico = 8;

// The eight sums of a category, in the order of the totals line.
struct Somas {
    Moeda vp, fsd, bc, vicms, credito, pagar, vipi, vt;

    Somas& operator+=(const Somas& o) {
        vp += o.vp;
        fsd += o.fsd;
        bc += o.bc;
        vicms += o.vicms;
        credito += o.credito;
        pagar += o.pagar;
        vipi += o.vipi;
        vt += o.vt;
        return *this;
    }
};

// The presumed credit of a split line by its credit code.
Moeda Credito(const QString& codigo, const QString& aliquota, Moeda vp, Moeda vicms, Moeda vipi) {
    const Moeda carga = TdmoB::CargaEfetivaCreditoPresumido(ValorDeTexto(aliquota));
    if (codigo == QLatin1String("xxx")) return vicms - vp * carga;
    if (codigo == QLatin1String("iii")) return vicms - (vp + vipi) * carga;
    if (codigo == QLatin1String("yyy")) return vicms;
    if (codigo == QLatin1String("zzz")) return Moeda();
    return vp * ValorDeTexto(codigo) / Moeda(100);
}

QString LinhaTotais(const QString& rotulo, const Somas& s) {
    return PreencheDireita(rotulo, 29, u' ') + ColunaValor(s.vp, 12) + u' ' + ColunaValor(s.fsd, 12) + u' ' +
           ColunaValor(s.bc, 12) + u' ' + QString(8, u' ') +
           QStringList{ColunaValor(s.vicms, 12), ColunaValor(s.credito, 12), ColunaValor(s.pagar, 12),
                       ColunaValor(s.vipi, 12), ColunaValor(s.vt, 12)}
               .join(u' ');
}

} // namespace

bool IncentivoInformaticaEmpresa() {
    return InterruptorDaEmpresa(InterruptorIncentivoInformatica);
}

void MontaApuracaoIcms(QDate inicio, QDate fim, QStringList& linhas) {
    const bool incentivo = IncentivoInformaticaEmpresa();
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("<hr>")
           << QStringLiteral("Apuracao ICMS no Intervalo de ") + FormataData(inicio) + QStringLiteral(" a ") +
                  FormataData(fim)
           << QStringLiteral("<hr>") << CabecalhoColunas << QString();

    std::array<QStringList, 10> porCategoria;
    std::array<Somas, 10> somas;

    TNQuery q(QStringLiteral("select not_id,not_dh,not_num,not_uf,cf_ie from notas where ") +
              NotaConfirmadaSQL(QString()) +
              QStringLiteral(" "
                             "and (not_posicao<>\"T\" or not_posicao is null) and not_dh_c is null and ") +
              PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_dh"));
    QStringList cfop, cst, indus, bc, vicms, vp, fsd, vipi, vt, aliq, aliq_cr, categoria;
    for (; !q.Eof(); q.Next()) {
        for (QStringList* l :
             {&cfop, &cst, &indus, &bc, &vicms, &vp, &fsd, &vipi, &vt, &aliq, &aliq_cr, &categoria})
            l->clear();
        TdmoB::acha_divisao_icms(q.FieldByName(QStringLiteral("NOT_ID")).AsInteger(), cfop, cst, indus, bc,
                                 vicms, vp, fsd, vipi, vt, aliq, aliq_cr, categoria);
        const QString marca = SemInscricaoEstadual(q.FieldByName(QStringLiteral("CF_IE")).AsString())
                                  ? QStringLiteral("ISENTO")
                                  : QString();
        const QString numero =
            PreencheEsquerda(u'0', q.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed(), 6);
        const QString data = FormataDataCurta(q.FieldByName(QStringLiteral("NOT_DH")).AsDate());
        const QString uf = q.FieldByName(QStringLiteral("NOT_UF")).AsString().trimmed();

        for (qsizetype i = 0; i < cfop.size(); ++i) {
            Somas s;
            s.vp = ValorDeTexto(vp.value(i));
            s.fsd = ValorDeTexto(fsd.value(i));
            s.bc = ValorDeTexto(bc.value(i));
            s.vicms = ValorDeTexto(vicms.value(i));
            s.vipi = ValorDeTexto(vipi.value(i));
            s.vt = ValorDeTexto(vt.value(i));
            // Only the incentive's company presumes a credit.
            if (incentivo) s.credito = Credito(aliq_cr.value(i), aliq.value(i), s.vp, s.vicms, s.vipi);
            s.pagar = s.vicms - s.credito;

            const QString linha = QStringList{numero,
                                              data,
                                              PreencheDireita(cfop.value(i), 5, u' '),
                                              PreencheDireita(cst.value(i), 3, u' '),
                                              uf,
                                              ColunaValor(s.vp, 12),
                                              ColunaValor(s.fsd, 12),
                                              ColunaValor(s.bc, 12),
                                              AlinhaDireita(aliq.value(i), 7),
                                              ColunaValor(s.vicms, 12),
                                              ColunaValor(s.credito, 12),
                                              ColunaValor(s.pagar, 12),
                                              ColunaValor(s.vipi, 12),
                                              ColunaValor(s.vt, 12),
                                              QString(QChar(u'A' + static_cast<int>(i % 26))),
                                              marca}
                                      .join(u' ');
            // The split guarantees a digit from 1 to 9; anything else would have no group to show it.
            const int c = incentivo ? categoria.value(i).toInt() : GrupoUnico;
            if (c < 1 || c > 9) continue;
            porCategoria[c] << linha;
            somas[c] += s;
        }
    }

    Somas geral;
    const Grupo saidas[] = {{GrupoUnico, "SAIDAS"}};
    for (const Grupo& g : incentivo ? std::span<const Grupo>(Grupos) : std::span<const Grupo>(saidas)) {
        linhas << QString::fromUtf8(g.titulo);
        linhas << porCategoria[g.categoria];
        linhas << QString() << LinhaTotais(QStringLiteral("TOTAIS"), somas[g.categoria])
               << QStringLiteral("<hr>");
        geral += somas[g.categoria];
    }
    linhas << LinhaTotais(QStringLiteral("TOTAL GERAL"), geral);
}

void RelApuracaoIcms() {
    QDateTime inicio = DataHoraServidor, fim = DataHoraServidor;
    if (!PedePeriodoRelatorio(1, inicio, fim)) return;
    QStringList linhas;
    MontaApuracaoIcms(inicio.date(), fim.date(), linhas);
    MostraListagem(linhas);
}
