#pragma once
// What the users screen tests share: the schema, users of their own key range, the session's rights.
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "shell/usuarios_regras.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>

namespace usuarios_teste {

// Users of these tests: keys 7001 on, logins starting with "TU".
inline void PreparaBanco() {
    BancoTeste();
    static const bool estrutura = [] {
        if (ValorTeste("select count(*) from rdb$relations where rdb$relation_name='USUARIO'").toInt() == 0) {
            const ModoDaExecucao comum(QString{});
            EstruturaBD();
        }
        return true;
    }();
    (void)estrutura;
    ExecutaTeste("delete from USUARIO_UNIDADE where USU_ID between 7000 and 7999");
    ExecutaTeste("delete from USUARIO where USU_ID between 7000 and 7999 or USU_LOGIN starting with 'TU'");
}

struct Usuario {
    int id;
    QString nome;
    QString login;
    QString senha = {};
    QString ativo = QStringLiteral("S");
    int tipo = 0;
    // Right index → value; NULL for "~", the other columns 'N'.
    std::map<int, QString> direitos = {};
};

inline void CriaUsuario(const Usuario& u) {
    QString colunas = "USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,USU_SENHA,USU_ATIVO";
    QString valores = QString("%1,'%2',%3,'1/1/2024','%4','%5',%6")
                          .arg(u.id)
                          .arg(u.nome)
                          .arg(u.tipo)
                          .arg(u.login, u.senha, u.ativo == "~" ? "NULL" : "'" + u.ativo + "'");
    for (int k = 0; k < QuantidadeDireitos; ++k) {
        const auto d = u.direitos.find(k);
        const QString valor = d == u.direitos.end() ? "'N'"
                              : d->second == "~"    ? "NULL"
                                                    : "'" + d->second + "'";
        colunas += QString(",") + TabelaDireitos[k].Coluna;
        valores += "," + valor;
    }
    ExecutaTeste("insert into USUARIO(" + colunas + ")values(" + valores + ")");
}

inline QString Coluna(int id, const QString& coluna) {
    return ValorTeste(QString("select %1 from USUARIO where USU_ID=%2").arg(coluna).arg(id))
        .toString()
        .trimmed();
}

// The rights as stored, one character per right ('-' for NULL).
inline QString DireitosGravados(int id) {
    QString colunas;
    for (int k = 0; k < QuantidadeDireitos; ++k)
        colunas += QString(k ? "||" : "") + "coalesce(" + TabelaDireitos[k].Coluna + ",'-')";
    return Coluna(id, colunas);
}

inline QList<int> IdsDaGrade(QTableView* grade) {
    QList<int> ids;
    const auto* modelo = static_cast<const QSqlQueryModel*>(grade->model());
    for (int i = 0; i < modelo->rowCount(); ++i) {
        const QSqlRecord r = modelo->record(i);
        ids << r.value(r.indexOf("USU_ID")).toInt();
    }
    return ids;
}

// The signed-in user's rights for one test; every right refused but those given.
class SessaoComDireitos {
public:
    explicit SessaoComDireitos(std::initializer_list<int> concedidos) : antes_(Direitos) {
        Direitos.fill(QChar('N'));
        for (int k : concedidos)
            Direitos[k] = QChar('S');
    }
    ~SessaoComDireitos() { Direitos = antes_; }
    SessaoComDireitos(const SessaoComDireitos&) = delete;
    SessaoComDireitos& operator=(const SessaoComDireitos&) = delete;

private:
    std::array<QChar, QuantidadeDireitos> antes_;
};

// What the screen asked the search for, and the answer it gets.
struct Busca {
    Busca(QChar r, int i) : resposta(r), id(i) {}
    QChar resposta;
    int id;
    int chamadas = 0;
    QString campo, campoM, con, titulo;

    BuscaDoisCampos Funcao() {
        return [this](int& escolhido, const QString& c, const QString& cM, const QString& sql,
                      const QString& t) {
            ++chamadas;
            campo = c;
            campoM = cM;
            con = sql;
            titulo = t;
            escolhido = id;
            return resposta;
        };
    }
};

inline const QString SemAcesso = QStringLiteral("Você não tem acesso a esta opção do sistema.");

} // namespace usuarios_teste
