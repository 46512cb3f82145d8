#include "shell/base_nova.h"

#include "shell/estrutura_bd.h"
#include "shell/senhas_usuario.h"

#include "core/bdfb.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/varglobal.h"

#include <QStringList>

bool PreencheBaseNova(const QString& uf, QDate versao, bool financeiro) {
    QStringList comandos;
    // LENG_MAT_ID is the longest product code the product screen lets one type.
    comandos << QStringLiteral("INSERT INTO CONFIG(PRO_CNPJ,PRO_UF,LENG_MAT_ID,QUANT_FRAC,FINANCEIRO,"
                               "REAL_PRESUMIDO,SERIE_NF,SERIE_NFC,FILIAL,COD_PROSOFT,AMB_NFE)VALUES(\"\",") +
                    TextoSQL(uf) + QStringLiteral(",20,\"N\",") +
                    TextoSQL(financeiro ? QStringLiteral("S") : QStringLiteral("N")) +
                    QStringLiteral(",\"P\",\"1\",\"1\",0,0,2)");
    // No screen creates stock places, and every movement needs the row of its place.
    for (const LocalEstoque& local : LocaisEstoqueIniciais)
        comandos << QStringLiteral("INSERT INTO ESTOQUES(EST_ID,EST_NOME)VALUES(") + NumeroSQL(local.codigo) +
                        u',' + TextoSQL(QString::fromUtf8(local.nome)) + u')';
    // Only LibreOffice Calc exists here; the version stamp lets the start-up accept the database. An empty
    // database has nothing to lose yet, so it counts as backed up when made: its first start isn't
    // locked to the backup item.
    comandos << QStringLiteral("INSERT INTO KERNEL(K_ROTULO1,K_ROTULO2,K_DH_EXE,K_DH_BACKUP,K_PLANILHA_LIBRE,"
                               "K_NIVEL_ESTRUTURA)VALUES(\"ZORB\",\"\",") +
                    DataSQL(versao) + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) +
                    QStringLiteral(",\"S\",") + QString::number(NivelEstruturaPrograma) + u')';

    QString colunas =
        QStringLiteral("USU_ID,USU_NOME,USU_TIPO,USU_DH_ATUALIZA,USU_LOGIN,USU_SENHA,USU_ATIVO");
    QString valores = QStringLiteral("1,\"ADMINISTRADOR\",0,") + DataHoraSQL(AgoraEmpresa()) +
                      QStringLiteral(",") + TextoSQL(LoginAdministradorInicial) + u',' +
                      TextoSQL(SenhaADefinir) + QStringLiteral(",\"S\"");
    for (const TDireito& direito : TabelaDireitos) {
        colunas += u',' + QLatin1String(direito.Coluna);
        valores += QStringLiteral(",\"S\"");
    }
    comandos << QStringLiteral("INSERT INTO USUARIO(") + colunas + QStringLiteral(")VALUES(") + valores +
                    u')';
    if (const QString fuso = Bdfb->ComandoFusoDoMotor(); !fuso.isEmpty()) comandos << fuso;
    return Bdfb->ExecSQLList(comandos);
}
