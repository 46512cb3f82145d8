#pragma once
// What the main window, tree and self-update tests share: the schema with KERNEL and CONFIG rows, users
// of their own key range, a session module on a connection of its own, and the session's globals put
// back after each test.
#include "core/formularios.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "shell/estrutura_bd.h"
#include "shell/marcainstancia.h"
#include "shell/mdmo.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/estrutura_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace principal_teste {

// Users of these tests: keys 8100 on, logins starting with "TP".
inline constexpr int IdAdministrador = 8101;
inline constexpr int IdPoucosDireitos = 8102;
inline const QString LoginAdministrador = QStringLiteral("TPADM");
inline const QString LoginPoucosDireitos = QStringLiteral("TPPOUCO");
inline const QString SenhaTeste = QStringLiteral("SEN12");

inline void PreparaBanco() {
    BancoTeste();
    static const bool estrutura = [] {
        if (ValorTeste("select count(*) from rdb$relations where rdb$relation_name='KERNEL'").toInt() == 0) {
            const ModoDaExecucao comum(QString{});
            EstruturaBD();
        }
        return true;
    }();
    (void)estrutura;
}

// Every right 'S' for the administrator; only `direitos` for the other.
inline void CriaUsuario(int id, const QString& login, bool administrador,
                        std::initializer_list<int> direitos = {}) {
    ExecutaTeste(QString("delete from USUARIO where USU_ID=%1 or USU_LOGIN='%2'").arg(id).arg(login));
    QString colunas = "USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,USU_SENHA,USU_ATIVO";
    QString valores = QString("%1,'%2',0,'1/1/2024','%2','%3','S'").arg(id).arg(login, SenhaTeste);
    for (int k = 0; k < QuantidadeDireitos; ++k) {
        bool concedido = administrador;
        for (int d : direitos)
            concedido = concedido || d == k;
        colunas += QString(",") + TabelaDireitos[k].Coluna;
        valores += concedido ? ",'S'" : ",'N'";
    }
    ExecutaTeste("insert into USUARIO(" + colunas + ")values(" + valores + ")");
}

// The one KERNEL row: titles, colours (NULL when negative) and the last backup (NULL when empty, else
// an SQL expression such as "current_timestamp - 1", where current_timestamp stands for the company's
// clock, which the backup's age is measured by, not the server's).
inline void KernelTeste(QString ultimoBackup, int cor = -1, int corFonte = -1) {
    ultimoBackup.replace("current_timestamp", "cast(" + DataHoraSQL(AgoraEmpresa()) + " as timestamp)");
    ExecutaTeste("delete from KERNEL");
    const auto numero = [](int v) { return v < 0 ? QString("NULL") : QString::number(v); };
    ExecutaTeste(QString("insert into KERNEL(K_ROTULO1,K_ROTULO2,K_DH_EXE,K_COR1,K_COR_F,K_DH_BACKUP)values("
                         "'ZORB COMÉRCIO LTDA','Filial Aracaju','%1',%2,%3,%4)")
                     .arg(DataVersaoPrograma().toString("MM/dd/yyyy"), numero(cor), numero(corFonte),
                          ultimoBackup.isEmpty() ? QString("NULL") : ultimoBackup));
}

inline void CupomTeste(const QString& cupom) {
    if (ValorTeste("select count(*) from CONFIG").toInt() == 0)
        ExecutaTeste("insert into CONFIG(PRO_CNPJ,PRO_UF)values('','SE')");
    ExecutaTeste(cupom.isNull() ? QString("update CONFIG set CUPOM=NULL")
                                : "update CONFIG set CUPOM='" + cupom + "'");
}

// A file of the executable's folder, removed at the end of the scope.
class ArquivoExe {
public:
    explicit ArquivoExe(const QString& nome, const QByteArray& conteudo = "x", bool executavel = false)
        : caminho_(plataforma::ArquivoPastaExecutavel(nome)) {
        QFile f(caminho_);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho_.toStdString();
        f.write(conteudo);
        f.close();
        if (executavel) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    ~ArquivoExe() { QFile::remove(caminho_); }
    ArquivoExe(const ArquivoExe&) = delete;
    ArquivoExe& operator=(const ArquivoExe&) = delete;
    const QString& Caminho() const { return caminho_; }

private:
    QString caminho_;
};

// A program that leaves `sinal` behind when it runs.
inline QByteArray ScriptQueMarca(const QString& sinal) {
    return "#!/bin/sh\ntouch '" + sinal.toUtf8() + "'\n";
}

inline bool EsperaArquivo(const QString& caminho, int ms = 5000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!QFileInfo::exists(caminho) && relogio.elapsed() < ms)
        QThread::msleep(20);
    return QFileInfo::exists(caminho);
}

inline void CriaMarcaInstancia() {
    QDir().mkpath(QFileInfo(ArquivoMarcaInstancia()).absolutePath());
    QFile f(ArquivoMarcaInstancia());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1");
}

// The session's globals, the settings' logon values and the opener's interceptor as a test found them,
// put back at its end; a session module on a connection of its own is `dmo` meanwhile.
class SessaoTeste : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBanco();
        direitos_ = Direitos;
        tipo_ = TipoInstalacao;
        versao_ = DataVersao;
        usuario_ = UsuarioAtual;
        id_ = IdUsuario;
        agora_ = DataHoraServidor;
        grupo_ = EmpresaDoGrupo;
        financeiro_ = UsaFinanceiro;
        desenvolvedor_ = ModoDesenvolvedor;
        uf_ = UFEmpresa;
        cnpj_ = CNPJEmpresa;
        fim_ = PedeFimAplicacao;
        interceptador_ = InstalaInterceptadorFormularios({});
        InstalaInterceptadorFormularios(interceptador_);

        TipoInstalacao = QChar('S');
        DataVersao = DataVersaoPrograma();
        ModoDesenvolvedor = false;
        EmpresaDoGrupo = QChar('N');
        UsaFinanceiro = QChar('S');
        UFEmpresa = QStringLiteral("SE");
        CNPJEmpresa = QStringLiteral("11222333000181");
        FimAplicacaoPedido = false;
        PedidosDeFim = 0;
        PedeFimAplicacao = [this] {
            FimAplicacaoPedido = true;
            ++PedidosDeFim;
        };

        modulo = std::make_unique<Tdmo>();
        modulo->FDCon = NovaConexaoTeste();
        dmo = modulo.get();
    }

    void TearDown() override {
        modulo.reset();
        dmo = nullptr;
        Direitos = direitos_;
        TipoInstalacao = tipo_;
        DataVersao = versao_;
        UsuarioAtual = usuario_;
        IdUsuario = id_;
        DataHoraServidor = agora_;
        EmpresaDoGrupo = grupo_;
        UsaFinanceiro = financeiro_;
        ModoDesenvolvedor = desenvolvedor_;
        UFEmpresa = uf_;
        CNPJEmpresa = cnpj_;
        PedeFimAplicacao = fim_;
        FimAplicacaoPedido = false;
        InstalaInterceptadorFormularios(interceptador_);
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), QString());
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), QString());
        QFile::remove(ArquivoMarcaInstancia());
    }

    // The silent logon of `login` with the test password.
    static void LogonGuardado(const QString& login, const QString& senha = SenhaTeste) {
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("USU"), login);
        GravaRegistro(ChaveRegistroZorb, QStringLiteral("SENHA"), senha);
    }

    std::unique_ptr<Tdmo> modulo;
    int PedidosDeFim = 0;

private:
    std::array<QChar, QuantidadeDireitos> direitos_;
    QChar tipo_, grupo_, financeiro_;
    QDate versao_;
    QString usuario_, uf_, cnpj_;
    int id_ = 0;
    QDateTime agora_;
    bool desenvolvedor_ = false;
    std::function<void()> fim_;
    InterceptadorFormularios interceptador_;
};

} // namespace principal_teste
