#pragma once
// Whole runs of the generator form's EFD-Contribuições jobs in a test: the company of the test month,
// the file written to a temporary folder and read back.
#include "core/varglobal.h"
#include "platform/codepage.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/relogio_fixo.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"
#include "tests/taxbooks/efd_icms_apoio.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

inline const QString MatrizContribuicoesTeste = QStringLiteral("12345678000195");

inline QStringList LeLinhas(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = plataforma::DeWin1252(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

inline QString Linha(const QStringList& linhas, const QString& registro) {
    for (const QString& l : linhas)
        if (RegistroDaLinha(l) == registro) return l;
    return {};
}

// Whole runs of the generator form's jobs "9", "19" and "20", the file read back.
class ArquivoSpedContribuicoes : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoLivros();
        Roteiro().Limpa();
        PreparaEmpresaEfd();
        ContasContribuicoesTeste();
        DataHoraServidor = QDateTime(QDate(2045, 8, 10), QTime(9, 0));
        // The company's calendar at the same moment: the month a clerk closes is the one before it.
        relogio_.emplace(QDateTime(QDate(2045, 8, 10), QTime(12, 0), Qt::UTC), UFEmpresa);
        antigoDialogo_ = EscolheArquivoSpedFiscal();
        antigoEnvio_ = EnviaArquivoSpedContribuicoes();
        antigasEtapas_ = EtapasFormSpedContribuicoes();
        EtapasFormSpedContribuicoes() = EtapasPadraoSpedContribuicoes();
        arquivo_ = pasta_.filePath(QStringLiteral("contrib.txt"));
        EscolheArquivoSpedFiscal() = [this](const QString& proposto) {
            proposto_ = proposto;
            return arquivo_;
        };
        EnviaArquivoSpedContribuicoes() = [this](const QString& arquivo) {
            enviados_ << arquivo;
            return false; // an upload that fails changes nothing
        };
    }
    void TearDown() override {
        EscolheArquivoSpedFiscal() = antigoDialogo_;
        EnviaArquivoSpedContribuicoes() = antigoEnvio_;
        EtapasFormSpedContribuicoes() = antigasEtapas_;
        CNPJEmpresa = MatrizContribuicoesTeste;
        relogio_.reset();
        EXPECT_FALSE(Roteiro().Pendentes());
    }

    // Runs "Gerar" of job "9" for the month; true when a file was written.
    // `tipo`: the form's choice of file, 0 normal, 1 rectifying.
    bool Gera(int mes, int ano, int tipo = 0) {
        QFile::remove(arquivo_);
        TfrmAF form;
        form.op = QStringLiteral("9");
        form.FormActivate();
        form.cboT->setCurrentIndex(tipo);
        form.updA->setPosition(ano);
        form.updM->setPosition(mes);
        form.cmdOkClick();
        return QFile::exists(arquivo_);
    }
    QStringList Linhas() const { return LeLinhas(arquivo_); }

    QTemporaryDir pasta_;
    QString arquivo_, proposto_;
    QStringList enviados_;

private:
    std::function<QString(const QString&)> antigoDialogo_;
    std::function<bool(const QString&)> antigoEnvio_;
    EtapasSpedContribuicoes antigasEtapas_;

private:
    std::optional<RelogioFixo> relogio_;
};
