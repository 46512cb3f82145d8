#include "tests/taxbooks/efd_contribuicoes_apoio.h"

#include "core/moeda.h"
#include "platform/codepage.h"
#include "tests/support/banco_teste.h"
#include "tests/taxbooks/banco_livros.h"

#include <QFile>

#include <gtest/gtest.h>

void ContasContribuicoesTeste(const QList<int>& cfops) {
    ExecutaTeste(
        QStringLiteral("update or insert into sped_0500(spe_id,dt_alt,cod_nat_cc,ind_cta,nivel,cod_cta,"
                       "nome_cta,cnpj_est) values(27001,'2023-01-15','04','A',5,'3.01.27','RECEITAS "
                       "CONTRIB','12345678000195') matching(spe_id)"));
    QList<int> todos = {8000, 8001, 8002, 1352, 5102, 1252};
    todos << cfops;
    for (int cfop : todos)
        ExecutaTeste(
            QStringLiteral("update or insert into sped_0500_cfop(id,spe_id,cfop) values(%1,27001,%2) "
                           "matching(id)")
                .arg(270000 + cfop)
                .arg(cfop));
}

ExecucaoSpedContribuicoes ExecucaoDoMesTeste(QDate inicio) {
    ExecucaoSpedContribuicoes e;
    e.ini = inicio;
    e.fim = inicio.addMonths(1).addDays(-1);
    e.ano = QString::number(inicio.year());
    e.mes = QString::number(inicio.month());
    e.matriz = true;
    e.cstCredito = QStringLiteral("50");
    return e;
}

QStringList LeArquivoSped(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = plataforma::DeWin1252(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

QString RegistroSped(const QString& linha) {
    return linha.mid(1, 4);
}

QStringList LinhasDoRegistro(const QStringList& linhas, const QString& registro) {
    QStringList achadas;
    for (const QString& l : linhas)
        if (RegistroSped(l) == registro) achadas << l;
    return achadas;
}

QString CampoSped(const QString& linha, int posicao) {
    return linha.split(u'|').value(posicao);
}

namespace {

// Fields after the register code, as the layout of the period has them.
int CamposDoRegistro(const QString& r, QDate fim) {
    static const QHash<QString, int> campos = {
        {"0000", 13}, {"0001", 1},  {"0100", 13}, {"0110", 4},  {"0111", 5},  {"0140", 8},  {"0145", 5},
        {"0150", 12}, {"0190", 2},  {"0200", 11}, {"0400", 2},  {"0450", 2},  {"0500", 8},  {"0990", 1},
        {"A001", 1},  {"A010", 1},  {"A100", 20}, {"A170", 17}, {"A990", 1},  {"C001", 1},  {"C010", 2},
        {"C100", 28}, {"C110", 2},  {"C120", 5},  {"C170", 36}, {"C175", 17}, {"C400", 4},  {"C405", 6},
        {"C481", 9},  {"C485", 9},  {"C500", 13}, {"C501", 7},  {"C505", 7},  {"C990", 1},  {"D001", 1},
        {"D010", 1},  {"D100", 22}, {"D101", 8},  {"D105", 8},  {"D990", 1},  {"F001", 1},  {"F010", 1},
        {"F100", 18}, {"F600", 10}, {"F990", 1},  {"I001", 1},  {"I990", 1},  {"M001", 1},  {"M100", 14},
        {"M200", 12}, {"M210", 12}, {"M220", 6},  {"M400", 4},  {"M410", 4},  {"M600", 12}, {"M610", 12},
        {"M620", 6},  {"M800", 4},  {"M810", 4},  {"M990", 1},  {"P001", 1},  {"P010", 1},  {"P100", 11},
        {"P200", 6},  {"P990", 1},  {"1001", 1},  {"1100", 17}, {"1300", 7},  {"1500", 17}, {"1700", 7},
        {"1990", 1},  {"9001", 1},  {"9900", 2},  {"9990", 1},  {"9999", 1}};
    int n = campos.value(r, -1);
    if (r == u"0110" && fim < QDate(2012, 7, 1)) n = 3;
    if ((r == u"M210" || r == u"M610") && fim >= QDate(2019, 1, 1)) n = 15;
    if (r == u"C500" && fim >= QDate(2020, 1, 1)) n = 14;
    return n;
}

} // namespace

void ConfereLeiauteContribuicoes(const QStringList& linhas, QDate fim) {
    for (const QString& l : linhas) {
        ASSERT_TRUE(l.startsWith(u'|') && l.endsWith(u'|')) << l.toStdString();
        const QString r = RegistroSped(l);
        const int esperado = CamposDoRegistro(r, fim);
        EXPECT_GE(esperado, 0) << "registro desconhecido: " << l.toStdString();
        EXPECT_EQ(int(l.count(u'|')) - 2, esperado) << l.toStdString();
    }
}

void ConfereContagensContribuicoes(const QStringList& linhas) {
    QHash<QString, int> porRegistro, porBloco;
    for (const QString& l : linhas) {
        ++porRegistro[RegistroSped(l)];
        ++porBloco[RegistroSped(l).left(1)];
    }
    for (const QString& l : linhas) {
        const QString r = RegistroSped(l);
        if (r == u"9900") {
            EXPECT_EQ(CampoSped(l, 3).toInt(), porRegistro.value(CampoSped(l, 2))) << l.toStdString();
        } else if (r.mid(1) == u"990") {
            EXPECT_EQ(CampoSped(l, 2).toInt(), porBloco.value(r.left(1))) << l.toStdString();
        }
    }
    // One 9900 per register present, 9990 and 9999 closing.
    QStringList declarados;
    for (const QString& l : LinhasDoRegistro(linhas, QStringLiteral("9900")))
        declarados << CampoSped(l, 2);
    for (auto it = porRegistro.cbegin(); it != porRegistro.cend(); ++it)
        EXPECT_TRUE(declarados.contains(it.key())) << it.key().toStdString();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.last(), QStringLiteral("|9999|%1|").arg(linhas.size()));
}

namespace {

Moeda Valor(const QString& texto) {
    Moeda m;
    if (!texto.isEmpty()) EXPECT_TRUE(Moeda::DeTexto(texto, m)) << texto.toStdString();
    return m;
}

Moeda Soma(const QStringList& linhas, const QString& registro, int posicao) {
    Moeda s;
    for (const QString& l : LinhasDoRegistro(linhas, registro))
        s += Valor(CampoSped(l, posicao));
    return s;
}

} // namespace

void ConfereApuracaoM(const QStringList& linhas) {
    const QStringList m200 = LinhasDoRegistro(linhas, QStringLiteral("M200"));
    const QStringList m600 = LinhasDoRegistro(linhas, QStringLiteral("M600"));
    ASSERT_EQ(m200.size(), 1);
    ASSERT_EQ(m600.size(), 1);
    // VL_RET_NC (field 06) or VL_RET_CUM (field 10), by the regime, carries what the month deducts of the
    // withholdings 1300/1700 control: no more than they had deducted in all, each line's balance what is left
    // of it (field 08 = 04 - 05 - 06 - 07), and the month's F600 withholdings among them.
    const Moeda pis = Valor(CampoSped(m200[0], 6)) + Valor(CampoSped(m200[0], 10));
    const Moeda cofins = Valor(CampoSped(m600[0], 6)) + Valor(CampoSped(m600[0], 10));
    EXPECT_LE(pis, Soma(linhas, QStringLiteral("1300"), 5));
    EXPECT_LE(cofins, Soma(linhas, QStringLiteral("1700"), 5));
    EXPECT_LE(Soma(linhas, QStringLiteral("F600"), 9), Soma(linhas, QStringLiteral("1300"), 4));
    EXPECT_LE(Soma(linhas, QStringLiteral("F600"), 10), Soma(linhas, QStringLiteral("1700"), 4));
    for (const char* registro : {"1300", "1700"})
        for (const QString& l : LinhasDoRegistro(linhas, QLatin1String(registro)))
            EXPECT_EQ(Valor(CampoSped(l, 8)), Valor(CampoSped(l, 4)) - Valor(CampoSped(l, 5)) -
                                                  Valor(CampoSped(l, 6)) - Valor(CampoSped(l, 7)))
                << l.toStdString();
    // The contributions of the period (fields 2 and 9) are those of M210/M610, none written here.
    const int ultimo210 = LinhasDoRegistro(linhas, QStringLiteral("M210")).value(0).count(u'|') - 1;
    EXPECT_EQ(Valor(CampoSped(m200[0], 2)) + Valor(CampoSped(m200[0], 9)),
              Soma(linhas, QStringLiteral("M210"), ultimo210));
    const int ultimo610 = LinhasDoRegistro(linhas, QStringLiteral("M610")).value(0).count(u'|') - 1;
    EXPECT_EQ(Valor(CampoSped(m600[0], 2)) + Valor(CampoSped(m600[0], 9)),
              Soma(linhas, QStringLiteral("M610"), ultimo610));
}
