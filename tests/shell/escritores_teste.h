#pragma once
// What the tests of the table writers share: the real schema once per test binary, a signed-in user
// that the rows can refer to, the company's state, a product, and reading columns back without the
// gateway under test.
#include "core/bdfb.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// Keys from 8100 to 8199 belong to these tests in every table.
inline constexpr int UsuarioEscritores = 8101;
inline constexpr int OutroUsuarioEscritores = 8102;
inline const QString ProdutoEscritores = QStringLiteral("ESCRITOR-1");
inline const QString OutroProdutoEscritores = QStringLiteral("ESCRITOR-2");

inline void ExecutaTodos(std::initializer_list<const char*> comandos) {
    for (const char* comando : comandos)
        ExecutaTeste(QString::fromUtf8(comando));
}

inline TBdfb& BancoEscritores() {
    static const bool pronto = [] {
        BancoTeste();
        const ModoDaExecucao comum(QString{});
        EstruturaBD();
        ExecutaTodos({
            "update or insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA)"
            "values(8101,'ESCRITORES',0,current_timestamp)matching(USU_ID)",
            "update or insert into USUARIO(USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA)"
            "values(8102,'ESCRITORES 2',0,current_timestamp)matching(USU_ID)",
        });
        for (const auto& [pk, id] : {std::pair{8101, "ESCRITOR-1"}, std::pair{8102, "ESCRITOR-2"}})
            ExecutaTeste(
                QStringLiteral("update or insert into MATERIAIS(MAT_PK,MAT_ID,MAT_DESCRICAO,MAT_ORIGEM,"
                               "MAT_CST_INT,MAT_CST_FORA,MAT_CST_EX,MAT_BC_INT,MAT_BC_FORA,MAT_BC_EX,"
                               "MAT_MVA_INT,MAT_MVA_FORA)values(") +
                QString::number(pk) + QStringLiteral(",'") + id +
                QStringLiteral("','PRODUTO','0','00','00','00',1,1,1,0,0)matching(MAT_PK)"));
        return true;
    }();
    (void)pronto;
    IdUsuario = UsuarioEscritores;
    UFEmpresa = QStringLiteral("SP");
    return BancoTeste();
}

// The stored text without the padding of CHAR columns; empty for NULL and for no row.
inline QString Coluna(const QString& consulta) {
    const QVariant valor = ValorTeste(consulta);
    return valor.isNull() ? QString() : valor.toString().trimmed();
}

inline bool Nula(const QString& consulta) {
    return ValorTeste(consulta).isNull();
}

inline int Inteiro(const QString& consulta) {
    return ValorTeste(consulta).toInt();
}
