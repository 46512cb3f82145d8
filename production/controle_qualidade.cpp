#include "production/controle_qualidade.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/listas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace ControleQualidade {

namespace {

QString NumeroColuna(const QString& t, int largura) {
    return PreencheEsquerda(u' ', t, largura);
}

// "id-login" and the four counts, as the user totals and the report write them.
QString LinhaTotais(const QString& rotulo, int mon, int tes, int emb, int ret) {
    return PreencheDireita(rotulo, 25, u' ') + u' ' + NumeroColuna(QString::number(mon), 9) + u' ' +
           NumeroColuna(QString::number(tes), 13) + u' ' + NumeroColuna(QString::number(emb), 14) + u' ' +
           NumeroColuna(QString::number(ret), 19);
}

QString RotuloNcm(const QString& ncm) {
    if (ncm == QStringLiteral("8471.50.10")) return QStringLiteral("COMPUTADOR");
    if (ncm == QStringLiteral("8471.30.12")) return QStringLiteral("NOTEBOOK");
    return QString(21, u'?');
}

QString Login(const QString& usu_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select USU_LOGIN from USUARIO where USU_ID=") + usu_id)
        .trimmed();
}

// Conformity and remark of a stage; the remark cut to `largura`.
void PedeConformidade(const QString& pergunta, const QString& etapa, QString& conforme, QString& obs) {
    conforme = PerguntaSNTextos(pergunta, QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), FocoSim)
                   ? QStringLiteral("S")
                   : QStringLiteral("N");
    obs.clear();
    if (!PedeObs(QStringLiteral("Observação ") + etapa + u':', obs)) obs.clear();
    obs = CortaTexto(obs, 30);
}

bool Recusa(const QString& texto) {
    MostraMensagem(texto);
    return false;
}

} // namespace

bool EscolheLote(int lop_id, Lote& lote) {
    TNQuery q(
        QStringLiteral(
            "select l.MAT_ID,l.LOP_QUANT,l.LOP_OBS,l.LOP_OBS2,m.MAT_NS from LOTEP l left join MATERIAIS m "
            "on m.MAT_ID=l.MAT_ID where l.LOP_ID=%1")
            .arg(lop_id));
    if (q.Eof()) return Recusa(QStringLiteral("Lote não existe."));
    if (q.FieldByName("MAT_NS").AsString().trimmed() != QStringLiteral("P"))
        return Recusa(QStringLiteral("O produto desse lote não é da série de produtos."));
    lote.lop_id = lop_id;
    lote.mat_id = q.FieldByName("MAT_ID").AsString().trimmed();
    lote.descricao = TdmoB::MATDESCRICAO(lote.mat_id);
    lote.quantidade = q.FieldByName("LOP_QUANT").AsString();
    lote.estrutura.clear();
    lote.estrutura << QStringLiteral("Obs.: ") + q.FieldByName("LOP_OBS").AsString();
    lote.estrutura << QString(6, u' ') + q.FieldByName("LOP_OBS2").AsString();
    for (TNQuery i(
             QStringLiteral("select i.MAT_ID,m.MAT_DESCRICAO,i.ILP_QUANT from ITEMLP i join MATERIAIS m on "
                            "m.MAT_ID=i.MAT_ID where i.LOP_ID=%1 order by i.MAT_ID")
                 .arg(lop_id));
         !i.Eof(); i.Next())
        lote.estrutura << PreencheDireita(i.Fields(0).AsString().trimmed(), 20, u' ') + u' ' +
                              PreencheDireita(i.Fields(1).AsString().trimmed(), 50, u' ') + u' ' +
                              PreencheEsquerda(u' ', i.Fields(2).AsString(), 10);
    return true;
}

bool RegistraEtapa(const QString& funcao, const Lote& lote, const QString& serie) {
    const QString texto = serie.trimmed();
    if (texto.isEmpty()) return false;
    bool numero = false;
    const qint64 n = texto.toLongLong(&numero);
    TNQuery p(
        QStringLiteral("select NSP_E,LN_ID_E,MAT_PK from NS_PROD where NSP_ID=%1").arg(numero ? n : -1));
    if (!numero || p.Eof()) return Recusa(QStringLiteral("Número de Série não existe."));
    if (p.Fields(0).AsString().trimmed() != QStringLiteral("L") || p.Fields(1).AsInteger() != lote.lop_id)
        return Recusa(
            QStringLiteral("Este Número de Série não está vinculado ao lote de produção selecionado."));
    if (p.Fields(2).AsInteger() != TdmoB::mat_pk(lote.mat_id))
        return Recusa(QStringLiteral("Erro grave. Produto do Lote diferente do ítem do Numero de Série."));

    const QString ns = QString::number(n);
    TNQuery t(
        QStringLiteral(
            "select USU_ID_TES,USU_ID_EMB,USU_ID_RET,NSP_DH_S_RET,NSP_CONF_MON,NSP_CONF_TES,NSP_CONF_EMB,"
            "NSP_OBS_RET from NS_PROD_TESTE where NSP_ID=") +
        ns);
    const bool existe = !t.Eof();
    const bool testado = existe && !t.Fields(0).IsNull();
    const bool embalado = existe && !t.Fields(1).IsNull();
    const bool emRetrabalho = existe && !t.Fields(2).IsNull();
    const bool saiuRetrabalho = existe && !t.Fields(3).IsNull();
    bool falhou = false;
    for (int c = 4; existe && c <= 6; ++c)
        falhou = falhou || t.Fields(c).AsString().trimmed() == QStringLiteral("N");
    const QString usuario = QString::number(IdUsuario);
    const QString jaGravada =
        QStringLiteral("A etapa foi registrada em outra estação enquanto esta era definida.");

    QString conforme, obs;
    TransacaoBanco tr;
    if (funcao == QStringLiteral("MONTAGEM")) {
        if (existe) return Recusa(QStringLiteral("Montagem já foi definida."));
        PedeConformidade(QStringLiteral("Defina a opção em relação à MONTAGEM:"), QStringLiteral("MONTAGEM"),
                         conforme, obs);
        tr.Executa(
            QStringLiteral(
                "insert into NS_PROD_TESTE(NSP_ID,USU_ID_MON,NSP_DH_MON,NSP_CONF_MON,NSP_OBS_MON,LOP_ID) "
                "values(") +
            ns + u',' + usuario + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") +
            TextoSQL(conforme) + u',' + TextoSQL(obs) + u',' + QString::number(lote.lop_id) + u')');
    } else if (funcao == QStringLiteral("TESTE") || funcao == QStringLiteral("EMBALAGEM")) {
        const bool teste = funcao == QStringLiteral("TESTE");
        if (!existe) return Recusa(QStringLiteral("Montagem não foi definida."));
        if (teste && testado) return Recusa(QStringLiteral("Teste já foi definido."));
        if (!teste && !testado) return Recusa(QStringLiteral("Teste não foi definido."));
        if (!teste && embalado) return Recusa(QStringLiteral("Embalagem já foi definido."));
        PedeConformidade(teste ? QStringLiteral("Defina a opção em relação ao TESTE:")
                               : QStringLiteral("Defina a opção em relação à EMBALAGEM:"),
                         funcao, conforme, obs);
        const QString s = teste ? QStringLiteral("TES") : QStringLiteral("EMB");
        tr.Reivindica(QStringLiteral("update NS_PROD_TESTE set USU_ID_%1=").arg(s) + usuario +
                          QStringLiteral(",NSP_DH_%1=").arg(s) + DataHoraSQL(AgoraEmpresa()) +
                          QStringLiteral(",NSP_CONF_%1=").arg(s) + TextoSQL(conforme) +
                          QStringLiteral(",NSP_OBS_%1=").arg(s) + TextoSQL(obs) +
                          QStringLiteral(" where NSP_ID=") + ns +
                          QStringLiteral(" and USU_ID_%1 is null").arg(s),
                      jaGravada);
    } else if (funcao == QStringLiteral("RE-TRABALHO")) {
        if (!existe) return Recusa(QStringLiteral("Montagem não foi definida."));
        if (!emRetrabalho) {
            if (!falhou) return Recusa(QStringLiteral("Todas as etapas estiveram em conformidade."));
            if (!PedeObs(QStringLiteral("Observação RETRABALHO:"), obs)) obs.clear();
            tr.Reivindica(QStringLiteral("update NS_PROD_TESTE set USU_ID_RET=") + usuario +
                              QStringLiteral(",NSP_DH_E_RET=") + DataHoraSQL(AgoraEmpresa()) +
                              QStringLiteral(",NSP_OBS_RET=") + TextoSQL(CortaTexto(obs, 40)) +
                              QStringLiteral(" where NSP_ID=") + ns +
                              QStringLiteral(" and USU_ID_RET is null"),
                          jaGravada);
        } else if (saiuRetrabalho) {
            return Recusa(QStringLiteral("Retrabalho já foi definido."));
        } else {
            if (!PerguntaSN(QStringLiteral("Deseja informar a saida do retrabalho?"), FocoSim)) return false;
            obs = t.Fields(7).AsString();
            if (!PedeObs(QStringLiteral("Observação RETRABALHO:"), obs)) obs = t.Fields(7).AsString();
            tr.Reivindica(QStringLiteral("update NS_PROD_TESTE set NSP_DH_S_RET=") +
                              DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",NSP_OBS_RET=") +
                              TextoSQL(CortaTexto(obs, 40)) + QStringLiteral(" where NSP_ID=") + ns +
                              QStringLiteral(" and NSP_DH_S_RET is null"),
                          jaGravada);
        }
    } else {
        return false;
    }
    tr.Confirma();
    return true;
}

Resumo AtualizaResumo(int lop_id) {
    Resumo r;
    const QString lote = QString::number(lop_id);
    TNQuery c(
        QStringLiteral("select count(USU_ID_MON),count(USU_ID_TES),count(USU_ID_EMB),count(USU_ID_RET) from "
                       "NS_PROD_TESTE where LOP_ID=") +
        lote);
    r.montadas = c.Fields(0).AsInteger();
    r.testadas = c.Fields(1).AsInteger();
    r.embaladas = c.Fields(2).AsInteger();
    r.retrabalhadas = c.Fields(3).AsInteger();
    QStringList ids;
    std::map<QString, std::array<int, 4>> contagens;
    for (TNQuery q(QStringLiteral(
                       "select cast(p.NSP_ID as bigint),t.USU_ID_MON,t.USU_ID_TES,t.USU_ID_EMB,t.USU_ID_RET,"
                       "t.NSP_OBS_MON,t.NSP_OBS_TES,t.NSP_OBS_EMB,t.NSP_OBS_RET from NS_PROD p left join "
                       "NS_PROD_TESTE t on t.NSP_ID=p.NSP_ID where p.NSP_E=\"L\" and p.LN_ID_E=") +
                   lote + QStringLiteral(" order by p.NSP_ID"));
         !q.Eof(); q.Next()) {
        QString linha = NumeroColuna(q.Fields(0).AsString(), 14);
        for (int i = 1; i <= 4; ++i) {
            const QString u = q.Fields(i).AsString().trimmed();
            linha += u' ' + NumeroColuna(u, 9);
            if (u.isEmpty()) continue;
            if (!ids.contains(u)) ids << u;
            ++contagens[u][i - 1];
        }
        QStringList obs;
        for (int i = 5; i <= 8; ++i)
            obs << q.Fields(i).AsString().trimmed();
        r.linhas << linha + u' ' + obs.join(QStringLiteral(" - "));
    }
    for (const QString& u : ids) {
        const auto& k = contagens[u];
        r.usuarios << LinhaTotais(u + u'-' + Login(u), k[0], k[1], k[2], k[3]);
    }
    return r;
}

bool ApagaEtapas(Apaga qual, const QString& linha) {
    if (!TestaDireito(0)) return false;
    const QString ns = SoNumeros(linha.left(14));
    if (ns.isEmpty()) return false;
    QString sql;
    switch (qual) {
    case Apaga::Tudo:
        sql = QStringLiteral("delete from NS_PROD_TESTE");
        break;
    case Apaga::TesteEmbalagem:
        sql = QStringLiteral(
            "update NS_PROD_TESTE set USU_ID_TES=null,NSP_DH_TES=null,NSP_CONF_TES=null,NSP_OBS_TES=null,"
            "USU_ID_EMB=null,NSP_DH_EMB=null,NSP_CONF_EMB=null,NSP_OBS_EMB=null");
        break;
    case Apaga::Embalagem:
        sql = QStringLiteral(
            "update NS_PROD_TESTE set USU_ID_EMB=null,NSP_DH_EMB=null,NSP_CONF_EMB=null,NSP_OBS_EMB=null");
        break;
    case Apaga::Retrabalho:
        sql = QStringLiteral(
            "update NS_PROD_TESTE set USU_ID_RET=null,NSP_DH_E_RET=null,NSP_DH_S_RET=null,NSP_OBS_RET=null");
        break;
    }
    Bdfb->ExecSQL(sql + QStringLiteral(" where NSP_ID=") + ns);
    return true;
}

QStringList Relatorio(QDate inicio, QDate fim) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Relatorio de Controle de Qualidade no Intervalo de ") +
               inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               fim.toString(QStringLiteral("dd/MM/yyyy"));
    const QString regua(118, u'-');
    stl << regua;
    stl << QStringLiteral(
        "Usuario                Qtd. Montada  Qtd. Testada  Qtd. Embalada  Qtd. Re-trabalhada  NCM");
    QStringList usuarios, ncms, logins;
    std::vector<std::array<int, 4>> contagens;
    static const char* const etapas[][2] = {{"USU_ID_MON", "NSP_DH_MON"},
                                            {"USU_ID_TES", "NSP_DH_TES"},
                                            {"USU_ID_EMB", "NSP_DH_EMB"},
                                            {"USU_ID_RET", "NSP_DH_E_RET"}};
    for (int e = 0; e < 4; ++e) {
        const QString usu = QLatin1String(etapas[e][0]);
        for (TNQuery q(
                 QStringLiteral(
                     "select t.%1,u.USU_LOGIN,m.MAT_NCM,count(*) from NS_PROD_TESTE t join USUARIO u on "
                     "u.USU_ID=t.%1 join NS_PROD p on p.NSP_ID=t.NSP_ID join MATERIAIS m on "
                     "m.MAT_PK=p.MAT_PK "
                     "where ")
                     .arg(usu) +
                 PeriodoSQL(QStringLiteral("t.") + QLatin1String(etapas[e][1]), inicio, fim) +
                 QStringLiteral(" group by t.%1,u.USU_LOGIN,m.MAT_NCM order by u.USU_LOGIN").arg(usu));
             !q.Eof(); q.Next()) {
            const QString id = q.Fields(0).AsString().trimmed(), ncm = q.Fields(2).AsString().trimmed();
            int i = IndiceParListas(usuarios, ncms, id, ncm);
            if (i < 0) {
                usuarios << id;
                ncms << ncm;
                logins << q.Fields(1).AsString().trimmed();
                contagens.push_back({0, 0, 0, 0});
                i = static_cast<int>(usuarios.size()) - 1;
            }
            contagens[i][e] += q.Fields(3).AsInteger();
        }
    }
    std::vector<int> ordem(usuarios.size());
    for (int i = 0; i < static_cast<int>(ordem.size()); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) { return logins[a] < logins[b]; });
    std::map<QString, std::array<int, 4>> porNcm;
    std::array<int, 4> total{0, 0, 0, 0};
    for (int i : ordem) {
        const auto& k = contagens[i];
        stl << LinhaTotais(usuarios[i] + u'-' + logins[i], k[0], k[1], k[2], k[3]) + QStringLiteral("  ") +
                   ncms[i] + u' ' + RotuloNcm(ncms[i]);
        for (int e = 0; e < 4; ++e) {
            porNcm[ncms[i]][e] += k[e];
            total[e] += k[e];
        }
    }
    stl << regua;
    stl << QStringLiteral(
        "Totais por NCM         Qtd. Montada  Qtd. Testada  Qtd. Embalada  Qtd. Re-trabalhada  NCM");
    for (const auto& [ncm, k] : porNcm)
        stl << LinhaTotais(QString(), k[0], k[1], k[2], k[3]) + QStringLiteral("  ") + ncm + u' ' +
                   RotuloNcm(ncm);
    stl << regua;
    stl << LinhaTotais(QStringLiteral("Total Geral"), total[0], total[1], total[2], total[3]);
    return stl;
}

} // namespace ControleQualidade
