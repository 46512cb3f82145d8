#include "tests/taxbooks/exportacao_apoio.h"

#include "platform/codepage.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/taxbooks/banco_livros.h"

#include <QFile>

#include <gtest/gtest.h>

DialogoSalvarTeste::DialogoSalvarTeste(const QString& arquivo)
    : arquivo(arquivo), antigo_(EscolheArquivoExportacao()) {
    EscolheArquivoExportacao() = [this](const QString& p, const QString& f, const QString& e) {
        proposto = p;
        filtro = f;
        extensao = e;
        return this->arquivo;
    };
}

DialogoSalvarTeste::~DialogoSalvarTeste() {
    EscolheArquivoExportacao() = antigo_;
}

void PreparaFormAF(TfrmAF& form, const QString& op, int mes, int ano, const QString& di, const QString& df) {
    form.op = op;
    form.FormActivate();
    form.updA->setPosition(ano);
    form.updM->setPosition(mes);
    if (!di.isEmpty()) form.edtDI->setText(di);
    if (!df.isEmpty()) form.edtDF->setText(df);
}

QByteArray BytesArquivo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList LinhasWin1252(const QString& arquivo) {
    const QByteArray bytes = BytesArquivo(arquivo);
    if (bytes.isEmpty()) return {};
    EXPECT_TRUE(bytes.endsWith("\r\n")) << arquivo.toStdString();
    QStringList linhas = plataforma::DeWin1252(bytes).split(QStringLiteral("\r\n"));
    linhas.removeLast();
    for (const QString& l : linhas)
        EXPECT_FALSE(l.contains(u'\r') || l.contains(u'\n')) << l.toStdString();
    return linhas;
}

void InsereDestino(int not_id, const DestinoTeste& d) {
    ExecutaTeste(
        QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf,dest_xnome,dest_xlgr,dest_xbairro,"
                       "dest_cmun,dest_xmun,dest_uf,dest_cep,dest_cpais,dest_fone,dest_ie) "
                       "values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12)")
            .arg(not_id)
            .arg(LiteralTeste(d.documento), LiteralTeste(d.nome), LiteralTeste(d.logradouro),
                 LiteralTeste(d.bairro))
            .arg(d.cmun)
            .arg(LiteralTeste(d.municipio), LiteralTeste(d.uf), LiteralTeste(d.cep))
            .arg(d.pais)
            .arg(LiteralTeste(d.fone), LiteralTeste(d.ie)));
}
