#include "core/registros_apuracao.h"

#include "core/bdfb.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

#include <QStringList>

#include <initializer_list>

namespace {

QString Numero(int valor) {
    return QString::number(valor);
}

QString Valor(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

QString Centavos(Moeda valor) {
    return Valor(Arredonda(valor));
}

QString Centavos(double valor) {
    return Valor(Arredonda(valor));
}

QString Lista(std::initializer_list<QString> valores) {
    return QStringList(valores).join(u',');
}

// "A=1,B=2": each column with its value, in order.
QString Atribuicoes(const QStringList& colunas, const QStringList& valores) {
    QStringList partes;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        partes << colunas.at(i) + u'=' + valores.at(i);
    return partes.join(u',');
}

QString TabelaSped(bool sped1500) {
    return sped1500 ? QStringLiteral("APURACAO_SPED_1500") : QStringLiteral("APURACAO_SPED_1100");
}

// The SPED texts: upper case without special characters, cut to the column.
QString TextoSped(const QString& texto, int largura) {
    return TextoSQL(CortaTexto(RemoveCaracteresEspeciais(texto).toUpper(), largura));
}

} // namespace

// APURACAO

void APURACAO_Insert(int& APU_ID, int APU_MES, int APU_ANO, Moeda APU_ENT_VC, Moeda APU_SAI_VC,
                     Moeda APU_ENT_BC_ICMS, Moeda APU_SAI_BC_ICMS, Moeda APU_ENT_V_ICMS, Moeda APU_SAI_V_ICMS,
                     Moeda APU_ENT_BC_IPI, Moeda APU_SAI_BC_IPI, Moeda APU_ENT_V_IPI, Moeda APU_SAI_V_IPI,
                     Moeda E110_VL_SLD_CREDOR_ANT, Moeda E520_VL_SD_ANT_IPI) {
    APU_ID = Bdfb->novo_id(QStringLiteral("APURACAO"), QStringLiteral("APU_ID"));
    Bdfb->ExecSQL(
        QStringLiteral(
            "INSERT INTO APURACAO(APU_ID,APU_MES,APU_ANO,APU_ENT_VC,APU_SAI_VC,APU_ENT_BC_ICMS,"
            "APU_SAI_BC_ICMS,APU_ENT_V_ICMS,APU_SAI_V_ICMS,APU_ENT_BC_IPI,APU_SAI_BC_IPI,APU_ENT_V_IPI,"
            "APU_SAI_V_IPI,E110_VL_AJ_DEBITOS,E110_VL_TOT_AJ_DEBITOS,E110_VL_ESTORNOS_CRED,"
            "E110_VL_AJ_CREDITOS,E110_VL_TOT_AJ_CREDITOS,E110_VL_ESTORNOS_DEB,E110_VL_SLD_CREDOR_ANT,"
            "E110_VL_SLD_APURADO,E110_VL_TOT_DED,E110_VL_ICMS_RECOLHER,E110_VL_SLD_CREDOR_TRANSPORTAR,"
            "E110_DEB_ESP,E520_VL_SD_ANT_IPI,E520_VL_OD_IPI,E520_VL_OC_IPI,E520_VL_SC_IPI,"
            "E520_VL_SD_IPI)VALUES(") +
        Lista({Numero(APU_ID), Numero(APU_MES), Numero(APU_ANO), Centavos(APU_ENT_VC), Centavos(APU_SAI_VC),
               Centavos(APU_ENT_BC_ICMS), Centavos(APU_SAI_BC_ICMS), Centavos(APU_ENT_V_ICMS),
               Centavos(APU_SAI_V_ICMS), Centavos(APU_ENT_BC_IPI), Centavos(APU_SAI_BC_IPI),
               Centavos(APU_ENT_V_IPI), Centavos(APU_SAI_V_IPI)}) +
        QStringLiteral(",0,0,0,0,0,0,") + Centavos(E110_VL_SLD_CREDOR_ANT) + QStringLiteral(",0,0,0,0,0,") +
        Centavos(E520_VL_SD_ANT_IPI) + QStringLiteral(",0,0,0,0)"));
}

void APURACAO_Update(int APU_ID, Moeda APU_ENT_VC, Moeda APU_SAI_VC, Moeda APU_ENT_BC_ICMS,
                     Moeda APU_SAI_BC_ICMS, Moeda APU_ENT_V_ICMS, Moeda APU_SAI_V_ICMS, Moeda APU_ENT_BC_IPI,
                     Moeda APU_SAI_BC_IPI, Moeda APU_ENT_V_IPI, Moeda APU_SAI_V_IPI,
                     Moeda E110_VL_SLD_CREDOR_ANT, Moeda E520_VL_SD_ANT_IPI) {
    Bdfb->ExecSQL(
        QStringLiteral("UPDATE APURACAO SET ") +
        Atribuicoes({"APU_ENT_VC", "APU_SAI_VC", "APU_ENT_BC_ICMS", "APU_SAI_BC_ICMS", "APU_ENT_V_ICMS",
                     "APU_SAI_V_ICMS", "APU_ENT_BC_IPI", "APU_SAI_BC_IPI", "APU_ENT_V_IPI", "APU_SAI_V_IPI",
                     "E110_VL_SLD_CREDOR_ANT", "E520_VL_SD_ANT_IPI"},
                    {Centavos(APU_ENT_VC), Centavos(APU_SAI_VC), Centavos(APU_ENT_BC_ICMS),
                     Centavos(APU_SAI_BC_ICMS), Centavos(APU_ENT_V_ICMS), Centavos(APU_SAI_V_ICMS),
                     Centavos(APU_ENT_BC_IPI), Centavos(APU_SAI_BC_IPI), Centavos(APU_ENT_V_IPI),
                     Centavos(APU_SAI_V_IPI), Centavos(E110_VL_SLD_CREDOR_ANT),
                     Centavos(E520_VL_SD_ANT_IPI)}) +
        // New totals make the computed adjustments and balances stale.
        QStringLiteral(",E110_VL_AJ_DEBITOS=0,E110_VL_TOT_AJ_DEBITOS=0,E110_VL_ESTORNOS_CRED=0,"
                       "E110_VL_AJ_CREDITOS=0,E110_VL_TOT_AJ_CREDITOS=0,E110_VL_ESTORNOS_DEB=0,"
                       "E110_VL_SLD_APURADO=0,E110_VL_TOT_DED=0,E110_VL_ICMS_RECOLHER=0,"
                       "E110_VL_SLD_CREDOR_TRANSPORTAR=0,E110_DEB_ESP=0,E520_VL_OD_IPI=0,E520_VL_OC_IPI=0,"
                       "E520_VL_SC_IPI=0,E520_VL_SD_IPI=0 WHERE APU_ID=") +
        Numero(APU_ID));
}

QString TextoAPURACAO_Update_E110(int APU_ID, Moeda E110_VL_AJ_DEBITOS, Moeda E110_VL_TOT_AJ_DEBITOS,
                                  Moeda E110_VL_ESTORNOS_CRED, Moeda E110_VL_AJ_CREDITOS,
                                  Moeda E110_VL_TOT_AJ_CREDITOS, Moeda E110_VL_ESTORNOS_DEB,
                                  Moeda E110_VL_SLD_APURADO, Moeda E110_VL_TOT_DED,
                                  Moeda E110_VL_ICMS_RECOLHER, Moeda E110_VL_SLD_CREDOR_TRANSPORTAR,
                                  Moeda E110_DEB_ESP, Moeda E520_VL_OD_IPI, Moeda E520_VL_OC_IPI,
                                  Moeda E520_VL_SC_IPI, Moeda E520_VL_SD_IPI) {
    return QStringLiteral("UPDATE APURACAO SET ") +
           Atribuicoes({"E110_VL_AJ_DEBITOS", "E110_VL_TOT_AJ_DEBITOS", "E110_VL_ESTORNOS_CRED",
                        "E110_VL_AJ_CREDITOS", "E110_VL_TOT_AJ_CREDITOS", "E110_VL_ESTORNOS_DEB",
                        "E110_VL_SLD_APURADO", "E110_VL_TOT_DED", "E110_VL_ICMS_RECOLHER",
                        "E110_VL_SLD_CREDOR_TRANSPORTAR", "E110_DEB_ESP", "E520_VL_OD_IPI", "E520_VL_OC_IPI",
                        "E520_VL_SC_IPI", "E520_VL_SD_IPI"},
                       {Valor(E110_VL_AJ_DEBITOS), Valor(E110_VL_TOT_AJ_DEBITOS),
                        Valor(E110_VL_ESTORNOS_CRED), Valor(E110_VL_AJ_CREDITOS),
                        Valor(E110_VL_TOT_AJ_CREDITOS), Valor(E110_VL_ESTORNOS_DEB),
                        Valor(E110_VL_SLD_APURADO), Valor(E110_VL_TOT_DED), Valor(E110_VL_ICMS_RECOLHER),
                        Valor(E110_VL_SLD_CREDOR_TRANSPORTAR), Valor(E110_DEB_ESP), Valor(E520_VL_OD_IPI),
                        Valor(E520_VL_OC_IPI), Valor(E520_VL_SC_IPI), Valor(E520_VL_SD_IPI)}) +
           QStringLiteral(" WHERE APU_ID=") + Numero(APU_ID);
}

void APURACAO_Update_E110(int APU_ID, Moeda E110_VL_AJ_DEBITOS, Moeda E110_VL_TOT_AJ_DEBITOS,
                          Moeda E110_VL_ESTORNOS_CRED, Moeda E110_VL_AJ_CREDITOS,
                          Moeda E110_VL_TOT_AJ_CREDITOS, Moeda E110_VL_ESTORNOS_DEB,
                          Moeda E110_VL_SLD_APURADO, Moeda E110_VL_TOT_DED, Moeda E110_VL_ICMS_RECOLHER,
                          Moeda E110_VL_SLD_CREDOR_TRANSPORTAR, Moeda E110_DEB_ESP, Moeda E520_VL_OD_IPI,
                          Moeda E520_VL_OC_IPI, Moeda E520_VL_SC_IPI, Moeda E520_VL_SD_IPI) {
    Bdfb->ExecSQL(TextoAPURACAO_Update_E110(
        APU_ID, E110_VL_AJ_DEBITOS, E110_VL_TOT_AJ_DEBITOS, E110_VL_ESTORNOS_CRED, E110_VL_AJ_CREDITOS,
        E110_VL_TOT_AJ_CREDITOS, E110_VL_ESTORNOS_DEB, E110_VL_SLD_APURADO, E110_VL_TOT_DED,
        E110_VL_ICMS_RECOLHER, E110_VL_SLD_CREDOR_TRANSPORTAR, E110_DEB_ESP, E520_VL_OD_IPI, E520_VL_OC_IPI,
        E520_VL_SC_IPI, E520_VL_SD_IPI));
}

void APURACAO_Delete(TransacaoBanco& t, const RegistroLido& lido) {
    ReivindicaRegistroLido(t, lido, QStringLiteral("DELETE FROM APURACAO"));
}

// APURACAO_ITEM

void APURACAO_ITEM_Insert(int APU_ID, int API_CFOP, Moeda API_VC, Moeda API_BC_ICMS, Moeda API_V_ICMS,
                          Moeda API_BC_IPI, Moeda API_V_IPI) {
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO APURACAO_ITEM(API_ID,APU_ID,API_CFOP,API_VC,API_BC_ICMS,API_V_ICMS,"
                       "API_BC_IPI,API_V_IPI)VALUES(") +
        Lista({SQLProximoId(QStringLiteral("APURACAO_ITEM"), QStringLiteral("API_ID")), Numero(APU_ID),
               Numero(API_CFOP), Valor(API_VC), Valor(API_BC_ICMS), Valor(API_V_ICMS), Valor(API_BC_IPI),
               Valor(API_V_IPI)}) +
        u')');
}

void APURACAO_ITEM_Delete(int APU_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM APURACAO_ITEM WHERE APU_ID=") + Numero(APU_ID));
}

// APURACAO_SPED_1100 and APURACAO_SPED_1500

const QStringList& ColunasValoresCreditoSped() {
    static const QStringList colunas{
        "ASE_VL_CRED_APU",         "ASE_VL_CRED_EXT_APU",    "ASE_VL_TOT_CRED_APU",
        "ASE_VL_CRED_DESC_PA_ANT", "ASE_VL_CRED_PER_PA_ANT", "ASE_VL_CRED_DCOMP_PA_ANT",
        "ASE_SD_CRED_DISP_EFD",    "ASE_VL_CRED_DESC_EFD",   "ASE_VL_CRED_PER_EFD",
        "ASE_VL_CRED_DCOMP_EFD",   "ASE_VL_CRED_TRANS",      "ASE_VL_CRED_OUT",
        "ASE_SLD_CRED_FIM"};
    return colunas;
}

namespace {

// The columns after the keys, in the order of the arguments.
QStringList ColunasSped() {
    return QStringList{"ASE_PER_APU_CRED", "ASE_ORIG_CRED", "ASE_CNPJ_SUC", "ASE_COD_CRED"} +
           ColunasValoresCreditoSped();
}

} // namespace

int APURACAO_SPED_Insert(bool sped1500, int APU_ID, const QString& ASE_PER_APU_CRED,
                         const QString& ASE_ORIG_CRED, const QString& ASE_CNPJ_SUC,
                         const QString& ASE_COD_CRED, Moeda ASE_VL_CRED_APU, Moeda ASE_VL_CRED_EXT_APU,
                         Moeda ASE_VL_TOT_CRED_APU, Moeda ASE_VL_CRED_DESC_PA_ANT,
                         Moeda ASE_VL_CRED_PER_PA_ANT, Moeda ASE_VL_CRED_DCOMP_PA_ANT,
                         Moeda ASE_SD_CRED_DISP_EFD, Moeda ASE_VL_CRED_DESC_EFD, Moeda ASE_VL_CRED_PER_EFD,
                         Moeda ASE_VL_CRED_DCOMP_EFD, Moeda ASE_VL_CRED_TRANS, Moeda ASE_VL_CRED_OUT,
                         Moeda ASE_SLD_CRED_FIM) {
    const QString tabela = TabelaSped(sped1500);
    const QStringList colunas =
        QStringList{QStringLiteral("ASE_ID"), QStringLiteral("APU_ID")} + ColunasSped();
    const int id = Bdfb->novo_id(tabela, QStringLiteral("ASE_ID"));
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO ") + tabela + u'(' + colunas.join(u',') + QStringLiteral(")VALUES(") +
        Lista({Numero(id), Numero(APU_ID), TextoSQL(CortaTexto(ASE_PER_APU_CRED, 7)),
               TextoSQL(CortaTexto(ASE_ORIG_CRED, 2)), TextoSQL(CortaTexto(ASE_CNPJ_SUC, 14)),
               TextoSQL(CortaTexto(ASE_COD_CRED, 3)), Valor(ASE_VL_CRED_APU), Valor(ASE_VL_CRED_EXT_APU),
               Valor(ASE_VL_TOT_CRED_APU), Valor(ASE_VL_CRED_DESC_PA_ANT), Valor(ASE_VL_CRED_PER_PA_ANT),
               Valor(ASE_VL_CRED_DCOMP_PA_ANT), Valor(ASE_SD_CRED_DISP_EFD), Valor(ASE_VL_CRED_DESC_EFD),
               Valor(ASE_VL_CRED_PER_EFD), Valor(ASE_VL_CRED_DCOMP_EFD), Valor(ASE_VL_CRED_TRANS),
               Valor(ASE_VL_CRED_OUT), Valor(ASE_SLD_CRED_FIM)}) +
        u')');
    return id;
}

RegistroLido APURACAO_SPED_Lido(bool sped1500, int ASE_ID) {
    return RegistroLido(TabelaSped(sped1500), QStringLiteral("ASE_ID"), Numero(ASE_ID));
}

void APURACAO_SPED_Update(const RegistroLido& lido, const QString& ASE_PER_APU_CRED,
                          const QString& ASE_ORIG_CRED, const QString& ASE_CNPJ_SUC,
                          const QString& ASE_COD_CRED, Moeda ASE_VL_CRED_APU, Moeda ASE_VL_CRED_EXT_APU,
                          Moeda ASE_VL_TOT_CRED_APU, Moeda ASE_VL_CRED_DESC_PA_ANT,
                          Moeda ASE_VL_CRED_PER_PA_ANT, Moeda ASE_VL_CRED_DCOMP_PA_ANT,
                          Moeda ASE_SD_CRED_DISP_EFD, Moeda ASE_VL_CRED_DESC_EFD, Moeda ASE_VL_CRED_PER_EFD,
                          Moeda ASE_VL_CRED_DCOMP_EFD, Moeda ASE_VL_CRED_TRANS, Moeda ASE_VL_CRED_OUT,
                          Moeda ASE_SLD_CRED_FIM) {
    TransacaoBanco t;
    ReivindicaRegistroLido(
        t, lido,
        QStringLiteral("UPDATE ") + lido.Tabela() + QStringLiteral(" SET ") +
            Atribuicoes(ColunasSped(),
                        {TextoSQL(CortaTexto(ASE_PER_APU_CRED, 7)), TextoSQL(CortaTexto(ASE_ORIG_CRED, 2)),
                         TextoSQL(CortaTexto(ASE_CNPJ_SUC, 14)), TextoSQL(CortaTexto(ASE_COD_CRED, 3)),
                         Valor(ASE_VL_CRED_APU), Valor(ASE_VL_CRED_EXT_APU), Valor(ASE_VL_TOT_CRED_APU),
                         Valor(ASE_VL_CRED_DESC_PA_ANT), Valor(ASE_VL_CRED_PER_PA_ANT),
                         Valor(ASE_VL_CRED_DCOMP_PA_ANT), Valor(ASE_SD_CRED_DISP_EFD),
                         Valor(ASE_VL_CRED_DESC_EFD), Valor(ASE_VL_CRED_PER_EFD),
                         Valor(ASE_VL_CRED_DCOMP_EFD), Valor(ASE_VL_CRED_TRANS), Valor(ASE_VL_CRED_OUT),
                         Valor(ASE_SLD_CRED_FIM)}));
    t.Confirma();
}

bool APURACAO_SPED_Delete(const RegistroLido& lido) {
    return ReivindicaRegistroLido(lido, QStringLiteral("DELETE FROM ") + lido.Tabela());
}

// E111, E510, E530

QString TextoAPURACAO_SPED_E111_Insert(int APU_ID, const QString& COD_AJ_APUR, const QString& DESCR_COMPL_AJ,
                                       Moeda VL_AJ_APUR) {
    return QStringLiteral(
               "INSERT INTO APURACAO_SPED_E111(ASE_ID,APU_ID,COD_AJ_APUR,DESCR_COMPL_AJ,VL_AJ_APUR)VALUES(") +
           Lista({SQLProximoId(QStringLiteral("APURACAO_SPED_E111"), QStringLiteral("ASE_ID")),
                  Numero(APU_ID), TextoSQL(CortaTexto(COD_AJ_APUR, 8)),
                  TextoSQL(CortaTexto(DESCR_COMPL_AJ, 150)), Centavos(VL_AJ_APUR)}) +
           u')';
}

void APURACAO_SPED_E111_Insert(int APU_ID, const QString& COD_AJ_APUR, const QString& DESCR_COMPL_AJ,
                               Moeda VL_AJ_APUR) {
    Bdfb->ExecSQL(TextoAPURACAO_SPED_E111_Insert(APU_ID, COD_AJ_APUR, DESCR_COMPL_AJ, VL_AJ_APUR));
}

void APURACAO_SPED_E111_Delete(TransacaoBanco& t, int APU_ID, int ASE_ID) {
    t.Reivindica(QStringLiteral("DELETE FROM APURACAO_SPED_E111 WHERE APU_ID=") + Numero(APU_ID) +
                     QStringLiteral(" AND ASE_ID=") + Numero(ASE_ID),
                 MsgRegistroApagadoOutraEstacao);
}

void APURACAO_SPED_E510_Insert(int APU_ID, int CFOP, const QString& CST_IPI, Moeda VL_CONT_IPI,
                               Moeda VL_BC_IPI, Moeda VL_IPI) {
    Bdfb->ExecSQL(
        QStringLiteral(
            "INSERT INTO APURACAO_SPED_E510(ASE_ID,APU_ID,CFOP,CST_IPI,VL_CONT_IPI,VL_BC_IPI,VL_IPI)"
            "VALUES(") +
        Lista({SQLProximoId(QStringLiteral("APURACAO_SPED_E510"), QStringLiteral("ASE_ID")), Numero(APU_ID),
               Numero(CFOP), TextoSQL(PreencheDireita(CST_IPI, 2, u' ')), Centavos(VL_CONT_IPI),
               Centavos(VL_BC_IPI), Centavos(VL_IPI)}) +
        u')');
}

QString APURACAO_SPED_E510_Localiza(int APU_ID, int CFOP, const QString& CST_IPI) {
    return Bdfb->SelectUmValor(QStringLiteral("SELECT ASE_ID FROM APURACAO_SPED_E510 WHERE APU_ID=") +
                               Numero(APU_ID) + QStringLiteral(" AND CFOP=") + Numero(CFOP) +
                               QStringLiteral(" AND CST_IPI=") + TextoSQL(CST_IPI));
}

void APURACAO_SPED_E510_Delete(int APU_ID) {
    Bdfb->ExecSQL(QStringLiteral("DELETE FROM APURACAO_SPED_E510 WHERE APU_ID=") + Numero(APU_ID));
}

QString TextoAPURACAO_SPED_E530_Insert(int APU_ID, QChar IND_AJ, int COD_AJ, Moeda VL_AJ, int IND_DOC,
                                       const QString& NUM_DOC, const QString& DESCR_AJ) {
    return QStringLiteral("INSERT INTO APURACAO_SPED_E530(ASE_ID,APU_ID,IND_AJ,VL_AJ,COD_AJ,IND_DOC,NUM_DOC,"
                          "DESCR_AJ)VALUES(") +
           Lista({SQLProximoId(QStringLiteral("APURACAO_SPED_E530"), QStringLiteral("ASE_ID")),
                  Numero(APU_ID), TextoSQL(QString(IND_AJ)), Valor(VL_AJ), TextoSQL(ZerosEsquerda(COD_AJ, 3)),
                  NumeroSQL(IND_DOC), TextoSQL(CortaTexto(NUM_DOC, 20)),
                  TextoSQL(CortaTexto(DESCR_AJ, 50))}) +
           u')';
}

void APURACAO_SPED_E530_Insert(int APU_ID, QChar IND_AJ, int COD_AJ, Moeda VL_AJ, int IND_DOC,
                               const QString& NUM_DOC, const QString& DESCR_AJ) {
    Bdfb->ExecSQL(TextoAPURACAO_SPED_E530_Insert(APU_ID, IND_AJ, COD_AJ, VL_AJ, IND_DOC, NUM_DOC, DESCR_AJ));
}

void APURACAO_SPED_E530_Delete(TransacaoBanco& t, int APU_ID, int ASE_ID) {
    t.Reivindica(QStringLiteral("DELETE FROM APURACAO_SPED_E530 WHERE APU_ID=") + Numero(APU_ID) +
                     QStringLiteral(" AND ASE_ID=") + Numero(ASE_ID),
                 MsgRegistroApagadoOutraEstacao);
}

// SPED_A170

void SPED_A170_Insert(int SPE_ID, int SPE_NUM_ITEM, const QString& SPE_COD_ITEM,
                      const QString& SPE_DESCR_COMPL, double SPE_VL_ITEM, double SPE_VL_DESC,
                      const QString& SPE_NAT_BC_CRED, const QString& SPE_IND_ORIG_CRED,
                      const QString& SPE_CST_PIS, double SPE_VL_BC_PIS, double SPE_ALIQ_PIS,
                      double SPE_VL_PIS, const QString& SPE_CST_COFINS, double SPE_VL_BC_COFINS,
                      double SPE_ALIQ_COFINS, double SPE_VL_COFINS, const QString& SPE_COD_CTA,
                      const QString& SPE_COD_CCUS) {
    Bdfb->ExecSQL(QStringLiteral(
                      "INSERT INTO SPED_A170(SPE_A170_ID,SPE_ID,SPE_NUM_ITEM,SPE_COD_ITEM,SPE_DESCR_COMPL,"
                      "SPE_VL_ITEM,SPE_VL_DESC,SPE_NAT_BC_CRED,SPE_IND_ORIG_CRED,SPE_CST_PIS,SPE_VL_BC_PIS,"
                      "SPE_ALIQ_PIS,SPE_VL_PIS,SPE_CST_COFINS,SPE_VL_BC_COFINS,SPE_ALIQ_COFINS,SPE_VL_COFINS,"
                      "SPE_COD_CTA,SPE_COD_CCUS)VALUES(") +
                  Lista({SQLProximoId(QStringLiteral("SPED_A170"), QStringLiteral("SPE_A170_ID")),
                         Numero(SPE_ID), Numero(SPE_NUM_ITEM), TextoSped(SPE_COD_ITEM, 13),
                         // The pipe would break the file's fields.
                         TextoSped(RemoveAspas(LimpaTextoSped(SPE_DESCR_COMPL)), 250), NumeroSQL(SPE_VL_ITEM),
                         NumeroSQL(SPE_VL_DESC), TextoSped(SPE_NAT_BC_CRED, 2),
                         TextoSped(SPE_IND_ORIG_CRED, 1), TextoSped(SPE_CST_PIS, 2), Centavos(SPE_VL_BC_PIS),
                         Centavos(SPE_ALIQ_PIS), Centavos(SPE_VL_PIS), TextoSped(SPE_CST_COFINS, 2),
                         Centavos(SPE_VL_BC_COFINS), Centavos(SPE_ALIQ_COFINS), Centavos(SPE_VL_COFINS),
                         TextoSped(SPE_COD_CTA, 15), TextoSped(SPE_COD_CCUS, 15)}) +
                  u')');
}

bool SPED_A170_Delete(const RegistroLido& lido) {
    return ReivindicaRegistroLido(lido, QStringLiteral("DELETE FROM SPED_A170"));
}
