// The head office's EFD-Contribuições file takes in its branches' files (each made by the branch's own
// run and left in c:\Sped_Contrib_Filiais\): their revenue totals, their block 0 registrations and, under
// each branch's establishment line, their lines of blocks A, C, D, F and P and their exempt revenue.
#include "taxbooks/efd_contribuicoes_filiais.h"

#include "core/arquivostexto.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/textos.h"
#include "core/varglobal.h"
#include "platform/codepage.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_linhas.h"

#include <QDate>

#include <algorithm>

namespace {

using Filial = FilialSpedContribuicoes;

QDate DataSped(const QString& campo) {
    return QDate::fromString(campo.trimmed(), QStringLiteral("ddMMyyyy"));
}

QString DataTexto(QDate data) {
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// Why the lines read under the branch's name are not its file of the month, empty when they are. The
// branch's own run writes its CNPJ in 0000 (and in its one 0140); a file made as the Guia Prático has the
// company's, the head office's CNPJ, in 0000 and the branch in its 0140 lines.
QString RecusaArquivoFilial(const QByteArray& bytes, const QStringList& linhas, const Filial& f,
                            const ExecucaoSpedContribuicoes& e) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral(
            "O arquivo começa pela marca de texto UTF-8 (BOM): um arquivo da EFD-Contribuições "
            "é gravado em Windows-1252 e começa pelo registro 0000.");
    const auto primeira =
        std::find_if(linhas.cbegin(), linhas.cend(), [](const QString& l) { return !l.trimmed().isEmpty(); });
    if (primeira == linhas.cend()) return QStringLiteral("O arquivo está vazio.");
    if (!primeira->startsWith(QLatin1String("|0000|")))
        return QStringLiteral("O arquivo não começa pelo registro 0000 (a primeira linha é \"") +
               primeira->left(40) + QStringLiteral("\"): não é um arquivo da EFD-Contribuições.");
    // The whole file is the branch's: a second file joined to it (another company's, another month's) or
    // a character no record takes would be merged as the branch's own.
    bool depoisDo9999 = false;
    for (auto linha = primeira + 1; linha != linhas.cend(); ++linha) {
        const QString numero = QString::number(linha - linhas.cbegin() + 1);
        if (depoisDo9999 && !linha->trimmed().isEmpty())
            return QStringLiteral("O arquivo continua depois do registro 9999 (linha ") + numero +
                   QStringLiteral("): há outro arquivo juntado a ele.");
        if (linha->startsWith(QLatin1String("|0000|")))
            return QStringLiteral("O arquivo tem um segundo registro 0000 (linha ") + numero +
                   QStringLiteral("): há outro arquivo juntado a ele.");
        depoisDo9999 = depoisDo9999 || linha->startsWith(QLatin1String("|9999|"));
    }
    for (qsizetype i = 0; i < linhas.size(); ++i)
        for (const QChar c : linhas.at(i))
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("O arquivo tem o caractere de controle U+") +
                       QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') +
                       QStringLiteral(" na linha ") + QString::number(i + 1) +
                       QStringLiteral(", que nenhum registro da EFD-Contribuições aceita.");
    QStringList campos;
    SeparaTexto(*primeira, u'|', campos);
    const QString cnpj = campos.value(9).trimmed();
    bool daFilial = cnpj == f.cnpj.trimmed();
    if (!daFilial && cnpj == CNPJEmpresa.trimmed()) {
        QStringList estabelecimentos;
        for (const QString& linha : linhas)
            if (linha.startsWith(QLatin1String("|0140|"))) {
                SeparaTexto(linha, u'|', campos);
                estabelecimentos << campos.value(4).trimmed();
            }
        estabelecimentos.removeDuplicates();
        daFilial = estabelecimentos == QStringList{f.cnpj.trimmed()};
    }
    if (!daFilial)
        return QStringLiteral("O arquivo é do CNPJ ") + (cnpj.isEmpty() ? QStringLiteral("(vazio)") : cnpj) +
               QStringLiteral(", não desta filial.");
    const QDate inicioMes(e.ano.toInt(), e.mes.toInt(), 1);
    const QDate fimMes = inicioMes.addMonths(1).addDays(-1);
    SeparaTexto(*primeira, u'|', campos);
    const QDate ini = DataSped(campos.value(6)), fim = DataSped(campos.value(7));
    if (!ini.isValid() || !fim.isValid() || ini > fim || ini < inicioMes || fim > fimMes)
        return QStringLiteral("O arquivo é do período ") +
               (ini.isValid() ? DataTexto(ini) : u'"' + campos.value(6) + u'"') + QStringLiteral(" a ") +
               (fim.isValid() ? DataTexto(fim) : u'"' + campos.value(7) + u'"') +
               QStringLiteral(", não de ") + inicioMes.toString(QStringLiteral("MM/yyyy")) + u'.';
    return {};
}

// The branch's lines, or none with the reason in `f.causa`: a file missing, empty, too large, or anything
// but a regular file (a pipe, a link, a folder) is told as what it is, and so is a file that is not the
// branch's of the month (another establishment's, another month's, another file joined to it, a control
// character in a record, no EFD-Contribuições file at all).
void LeArquivoFilial(Filial& f, const ExecucaoSpedContribuicoes& e) {
    QByteArray bytes;
    if (!LeArquivoComum(PastaArquivosFiliais + QStringLiteral("Sped_Contrib_Filial_") + f.cnpj + u'_' +
                            e.ano + u'_' + e.mes.rightJustified(2, u'0') + QStringLiteral(".txt"),
                        bytes, &f.causa))
        return;
    const QStringList linhas = LinhasDoTexto(plataforma::DeWin1252(bytes));
    f.causa = RecusaArquivoFilial(bytes, linhas, f, e);
    if (f.causa.isEmpty()) f.linhas = linhas;
}

// Row 1 of SPED_0140 is the head office itself. Read once per run, with each branch's file.
const QList<Filial>& Filiais(ExecucaoSpedContribuicoes& e) {
    if (e.filiais) return *e.filiais;
    QList<Filial> filiais;
    TNQuery q(
        QStringLiteral("select cnpj,cod_est,nome,uf,ie,cod_mun,im,suframa from sped_0140 where spe_id<>1 "
                       "order by cnpj"));
    for (; !q.Eof(); q.Next()) {
        Filial f;
        QString* campos[] = {&f.cnpj, &f.codEst, &f.nome, &f.uf, &f.ie, &f.codMun, &f.im, &f.suframa};
        for (int i = 0; i < 8; ++i)
            *campos[i] = q.Fields(i).AsString().trimmed();
        LeArquivoFilial(f, e);
        filiais << f;
    }
    return *(e.filiais = std::move(filiais));
}

bool EhRegistro(const QString& linha, const QString& registro) {
    return linha.left(6) == u'|' + registro + u'|';
}

QString NomeFilial(const Filial& f) {
    return u'"' + f.cnpj + QStringLiteral(" - ") + f.codEst + u'"';
}

// The branch's file for the imports that report a missing one.
const QStringList& ArquivoFilialAvisado(const Filial& f) {
    if (f.linhas.isEmpty())
        MostraMensagem(QStringLiteral("Arquivo da filial ") + NomeFilial(f) +
                       QStringLiteral("\nnão lido em \"") + PastaArquivosFiliais + QStringLiteral("\": ") +
                       f.causa);
    return f.linhas;
}

// The establishment line, then the lines of each group of registers in file order, a pass per group.
void ImportaBloco(ExecucaoSpedContribuicoes& e, QStringList& destino, const QString& estabelecimento,
                  const QList<QStringList>& passadas) {
    for (const Filial& f : Filiais(e)) {
        const QStringList& linhas = f.linhas;
        if (linhas.isEmpty()) continue;
        destino << u'|' + estabelecimento + u'|' + f.cnpj + u'|' +
                       (estabelecimento == u"C010" ? QStringLiteral("2|") : QString());
        for (const QStringList& registros : passadas)
            for (const QString& linha : linhas)
                if (registros.contains(linha.mid(1, 4)) && EhRegistro(linha, linha.mid(1, 4)))
                    destino << linha;
    }
}

} // namespace

QString FiliaisSemArquivoSpedContribuicoes(ExecucaoSpedContribuicoes& e) {
    QStringList faltam;
    for (const Filial& f : Filiais(e))
        if (f.linhas.isEmpty()) faltam << NomeFilial(f) + QStringLiteral(": ") + f.causa;
    if (faltam.isEmpty()) return {};
    return QStringLiteral("O arquivo da matriz não será gerado: não foram lidos em \"") +
           PastaArquivosFiliais + QStringLiteral("\" os arquivos das filiais:\n") + faltam.join(u'\n');
}

void ImportaFilial0111(ExecucaoSpedContribuicoes& e) {
    QStringList campos;
    for (const Filial& f : Filiais(e)) {
        for (const QString& linha : f.linhas) {
            if (!EhRegistro(linha, QStringLiteral("0111"))) continue;
            SeparaTexto(linha, u'|', campos);
            const QString registro = QStringLiteral("0111");
            e.receitaTotal += ValorCampoSped(campos, 6, registro);
            e.receitaNaoTributada += ValorCampoSped(campos, 3, registro);
            e.receitaExportacao += ValorCampoSped(campos, 4, registro);
            break;
        }
    }
}

int ImportaFilial0140(ExecucaoSpedContribuicoes& e) {
    int linhas = 0;
    for (const Filial& f : Filiais(e)) {
        const QStringList& arquivo = ArquivoFilialAvisado(f);
        if (arquivo.isEmpty()) continue;
        e.arquivo << LinhaSped(QStringLiteral("0140"),
                               {f.codEst, f.nome, f.cnpj, f.uf, f.ie, f.codMun, f.im, f.suframa});
        ++linhas;
        for (const QString& registro :
             {QStringLiteral("0150"), QStringLiteral("0190"), QStringLiteral("0200"), QStringLiteral("0400"),
              QStringLiteral("0450")})
            for (qsizetype i = arquivo.size() - 1; i >= 0; --i)
                if (EhRegistro(arquivo[i], registro)) {
                    e.arquivo << arquivo[i];
                    ++linhas;
                }
    }
    return linhas;
}

int ImportaFilial0500(ExecucaoSpedContribuicoes& e) {
    int linhas = 0;
    for (const Filial& f : Filiais(e)) {
        const QStringList& arquivo = ArquivoFilialAvisado(f);
        if (arquivo.isEmpty()) continue;
        for (qsizetype i = arquivo.size() - 1; i >= 0; --i) {
            if (!EhRegistro(arquivo[i], QStringLiteral("0500"))) continue;
            if (e.colecoes.contas.contains(arquivo[i].trimmed(), Qt::CaseInsensitive)) continue;
            e.colecoes.contas << arquivo[i];
            ++linhas;
        }
    }
    return linhas;
}

void ImportaFilialBlocoA(ExecucaoSpedContribuicoes& e) {
    ImportaBloco(e, e.blocoA, QStringLiteral("A010"), {{QStringLiteral("A100"), QStringLiteral("A170")}});
}

void ImportaFilialBlocoC(ExecucaoSpedContribuicoes& e) {
    ImportaBloco(e, e.blocoC, QStringLiteral("C010"),
                 {{"C100", "C101", "C110", "C120", "C170", "C175"},
                  {"C400", "C405", "C481", "C485"},
                  {"C500", "C501", "C505"}});
}

void ImportaFilialBlocoD(ExecucaoSpedContribuicoes& e) {
    ImportaBloco(e, e.blocoD, QStringLiteral("D010"), {{"D100", "D101", "D105"}});
}

void ImportaFilialBlocoF(ExecucaoSpedContribuicoes& e) {
    ImportaBloco(e, e.blocoF, QStringLiteral("F010"), {{QStringLiteral("F100"), QStringLiteral("F600")}});
    // What was withheld from the branches is the company's to deduct, with the head office's own, in
    // M200/M600 and 1300/1700.
    QStringList campos;
    const QString registro = QStringLiteral("F600");
    for (const Filial& f : Filiais(e))
        for (const QString& linha : f.linhas) {
            if (!EhRegistro(linha, registro)) continue;
            SeparaTexto(linha, u'|', campos);
            const Moeda pis = ValorCampoSped(campos, 9, registro),
                        cofins = ValorCampoSped(campos, 10, registro);
            auto& natureza = e.retidoPorNatureza[campos.value(2).trimmed()];
            natureza.first += pis;
            natureza.second += cofins;
        }
}

void ImportaFilialBlocoP(ExecucaoSpedContribuicoes& e) {
    ImportaBloco(e, e.blocoP, QStringLiteral("P010"), {{QStringLiteral("P100")}});
}

void ImportaFilialM400(ExecucaoSpedContribuicoes& e) {
    QStringList campos;
    for (const Filial& f : Filiais(e)) {
        QString cst;
        for (const QString& linha : f.linhas) {
            if (EhRegistro(linha, QStringLiteral("M400"))) {
                cst = linha.mid(6, 2);
                continue;
            }
            if (!EhRegistro(linha, QStringLiteral("M410"))) continue;
            SeparaTexto(linha, u'|', campos);
            SomaReceitaIsenta(e, campos.value(2) + u' ' + cst,
                              ValorCampoSped(campos, 3, QStringLiteral("M410")));
        }
    }
}
