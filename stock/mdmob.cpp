#include "stock/mdmob.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/tab_notas.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/atualizasistema.h"
#include "shell/empresa_regras.h"
#include "shell/modulob_inicio.h"
#include "stock/dmob_estoque.h"
#include "stock/transferencias.h"
#include "taxrules/cfop.h"
#include "taxrules/cfop_nota.h"
#include "taxrules/periodo_fiscal_sql.h"

#include <functional>

namespace {

// A migration stage that still runs reminds the developer to retire it.
void LembreteEtapa() {
    TdmoB::LembreteDesenvolvedor(QStringLiteral("Adcionado em 27/11/2020 tirar."), QDate(2021, 6, 1));
}

bool AlgumaLinha(const QString& deOnde) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from ") + deOnde) != QLatin1String("0");
}

// A note the kind fix may write: a confirmed note of a closed month keeps the kind it was filed with
// (`n`: the alias with its dot).
QString NotaDoPeriodoAberto(const QString& n) {
    return u'(' + n + QStringLiteral("not_situacao is distinct from 'N' or ") + n +
           QStringLiteral("not_dh is null or ") + PeriodoFiscalAbertoSQL(n + QStringLiteral("not_dh")) + u')';
}

// Fills an empty NOT_TIPO from each (note, CFOP) pair the select gives.
void TipoPelosCfops(const QString& select) {
    QStringList notas, cfops;
    Bdfb->Consulta_Em_StringList(select, &notas, &cfops);
    for (qsizetype i = 0; i < notas.size(); ++i) {
        const QString tipo = TCfopClass::DefineNot_Tipo(cfops.at(i).toInt());
        if (tipo.isEmpty()) continue;
        const int id = notas.at(i).toInt();
        // Only while still empty: the note's first CFOP with a kind gives it, and a kind set meanwhile stays;
        // a month closed since the read keeps its note as it is.
        Bdfb->ExecSQL(
            QStringLiteral("UPDATE NOTAS SET NOT_TIPO=") + TextoSQL(tipo) + QStringLiteral(",NOT_CFOP_TXT=") +
            TextoSQL(TdmoB::acha_texto_cfop_NF(id)) + QStringLiteral(" WHERE NOT_ID=") + QString::number(id) +
            QStringLiteral(" and (NOT_TIPO is null or NOT_TIPO=\"\") and ") + NotaDoPeriodoAberto(QString()));
    }
}

// The notes of closed months the kind fix left, in the upkeep's log.
void AnotaTiposDeixados() {
    if (!Bdfb->LogSQL) return;
    const QString deixadas = Bdfb->SelectUmValor(
        QStringLiteral("select count(*) from notas where (not_tipo is null or not_tipo=\"\") and not") +
        NotaDoPeriodoAberto(QString()));
    if (deixadas != QLatin1String("0"))
        AnexaLogSQL(
            QStringLiteral("CorrigeDados: ") + deixadas +
            QStringLiteral(" nota(s) de período fiscal fechado mantida(s) sem tipo; o período fechado "
                           "não é alterado."));
}

void EtiquetasPrimeiraFase() {
    if (!Bdfb->checa_campo_existe(QStringLiteral("ITEMNS"), QStringLiteral("ITN_ETIQUETA"))) return;
    LembreteEtapa();
    if (AlgumaLinha(QStringLiteral("itemns where itn_etiqueta is not null and itn_etiqueta<>\"\" and "
                                   "itn_etiqueta_blob is null")))
        Bdfb->ExecSQL(
            QStringLiteral("update itemns set itn_etiqueta_blob=itn_etiqueta,itn_etiqueta=null where "
                           "itn_etiqueta is not null and itn_etiqueta<>\"\" and itn_etiqueta_blob is "
                           "null"));
    if (AlgumaLinha(QStringLiteral("itemns where itn_etiqueta=\"\"")))
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_etiqueta=null where itn_etiqueta=\"\""));
    if (!AlgumaLinha(QStringLiteral("itemns where itn_etiqueta is not null")))
        Bdfb->ExecSQL(QStringLiteral("alter table itemns drop itn_etiqueta"));
}

void EtiquetasSegundaFase() {
    if (!Bdfb->checa_campo_existe(QStringLiteral("ITEMNS"), QStringLiteral("ITN_ETIQUETA_BLOB"))) return;
    LembreteEtapa();
    // Too short to be a label, or on an entry item, where labels are not kept.
    const QString invalidas = QStringLiteral(
        "char_length(itn_etiqueta_blob)<6 or(itn_etiqueta_blob is not null and itn_cfop<5000)");
    if (AlgumaLinha(QStringLiteral("itemns where ") + invalidas))
        Bdfb->ExecSQL(QStringLiteral("update itemns set itn_etiqueta_blob=null where ") + invalidas);
    QStringList itens, textos;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select itn_id,itn_etiqueta_blob from itemns a where "
                                                "a.itn_etiqueta_blob is not null"),
                                 &itens, &textos);
    for (qsizetype i = 0; i < itens.size(); ++i) {
        // The item's labels and the emptied text together: a text gone meanwhile was moved already.
        TransacaoBanco t;
        TTab_ITEMNS_ETIQUETA::Insert(itens.at(i).toInt(), textos.at(i));
        if (t.Executa(QStringLiteral("update itemns set itn_etiqueta_blob=null where ITN_ID=") +
                      QString::number(itens.at(i).toInt()) +
                      QStringLiteral(" and itn_etiqueta_blob is not null")) > 0)
            t.Confirma();
    }
    if (!AlgumaLinha(QStringLiteral("itemns where itn_etiqueta_blob is not null")))
        Bdfb->ExecSQL(QStringLiteral("alter table itemns drop itn_etiqueta_blob"));
}

void NumeroDaPessoa() {
    if (!Bdfb->checa_campo_existe(QStringLiteral("CLIENTE"), QStringLiteral("P_NUMERO"))) return;
    LembreteEtapa();
    if (AlgumaLinha(QStringLiteral("cliente where p_numero=0")))
        Bdfb->ExecSQL(QStringLiteral("update cliente set p_numero=null where p_numero=0"));
    if (AlgumaLinha(QStringLiteral("cliente where p_numero is not null")))
        Bdfb->ExecSQL(
            QStringLiteral("update cliente set p_nro=p_numero,p_numero=null where p_numero is not null"));
    if (!AlgumaLinha(QStringLiteral("cliente where p_numero is not null")))
        Bdfb->ExecSQL(QStringLiteral("alter table cliente drop p_numero"));
}

} // namespace

void TdmoB::atualiza_materiais() {
    if (!Bdfb->checa_tabela_existe(QStringLiteral("MATERIAL"))) return;
    QStringList codigos;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select a.mat_id from material a where not exists(select 1 "
                       "from materiais b where b.mat_id=a.mat_id) order by a.mat_id"),
        &codigos);
    for (const QString& codigo : codigos)
        MostraMensagem(QStringLiteral("MAT_ID: ") + codigo +
                       QStringLiteral(" sem correspondente em MATERIAIS. Entre em contato com o suporte."));
}

void TdmoB::CorrigeCstMateriais() {
    if (AlgumaLinha(QStringLiteral("materiais where mat_cst_ex<>\"41\"")))
        Bdfb->ExecSQL(QStringLiteral("update materiais set mat_cst_ex=\"41\" where mat_cst_ex<>\"41\""));
    if (UFEmpresa != QLatin1String("BA")) return;
    if (AlgumaLinha(QStringLiteral("materiais where mat_st_cf=\"700\" or mat_cst_int=\"0\" or "
                                   "mat_cst_fora=\"0\""))) {
        Bdfb->ExecSQL(QStringLiteral("update materiais set mat_st_cf=\"0700\" where mat_st_cf=\"700\""));
        Bdfb->ExecSQL(QStringLiteral("update materiais set mat_cst_int=\"00\" where mat_cst_int=\"0\""));
        Bdfb->ExecSQL(QStringLiteral("update materiais set mat_cst_fora=\"00\" where mat_cst_fora=\"0\""));
    }
}

void TdmoB::PublicaExecutavel(const QString& executavel) {
    // An empty or unreadable date counts as the zero date, older than any version.
    QDateTime publicado = QDateTime::fromString(Bdfb->SelectUmValor(QStringLiteral("select data from vadu")),
                                                QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!publicado.isValid()) publicado = QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    if (publicado >= QDateTime(DataVersao, QTime(0, 0))) return;
    // The date and the executable go together: a store that fails leaves the copy published before, not
    // a new date over an empty executable for every client to take.
    EmTransacao([&](TransacaoBanco& t) {
        t.Executa(QStringLiteral("delete from vadu"));
        t.Executa(QStringLiteral("INSERT INTO VADU(DATA)VALUES(") + DataSQL(DataVersao) + u')');
        Bdfb->SalvaArquivo(QStringLiteral("VADU"), QStringLiteral("DATA"), QStringLiteral("EXECUTAVEL"),
                           DataSQL(DataVersao), executavel);
    });
}

void TdmoB::CorrigeDados() {
    // Each fix on its own: one the database refused (the gateway told it) leaves the next ones to run.
    const auto etapa = [](const std::function<void()>& correcao) {
        try {
            correcao();
        } catch (const AbortaSilencioso&) {
            // runs again at the next upgrade
        }
    };
    etapa(CorrigeCstMateriais);
    etapa([] {
        TipoPelosCfops(
            QStringLiteral("select b.not_id,b.itn_cfop from notas a,itemns b where (not_tipo is null or "
                           "not_tipo=\"\")and b.itn_cfop>999 and a.not_id=b.not_id and b.itn_cfop not "
                           "in(5949,6949,1949,2949) and ") +
            NotaDoPeriodoAberto(QStringLiteral("a.")) + QStringLiteral(" group by 1,2"));
        TipoPelosCfops(
            QStringLiteral("select not_id,fis_cfop from notas where (not_tipo is null or not_tipo=\"\")"
                           "and fis_cfop>999 and fis_cfop not in(5949,6949,1949,2949) and ") +
            NotaDoPeriodoAberto(QString()) + QStringLiteral(" group by 1,2"));
        AnotaTiposDeixados();
    });
    etapa(EtiquetasPrimeiraFase);
    etapa(EtiquetasSegundaFase);
    etapa(NumeroDaPessoa);
    LembreteDesenvolvedor(
        QStringLiteral("Em 7/5/2020 tirei o cadastro de clientes da importação de notas de serviço."),
        QDate(2024, 5, 3));
}

bool TdmoB::DataModuleCreate() {
    if (!VerificaEmpresaInicio()) return false;
    try {
        atualiza_materiais();
        if (EstruturaAtualizada) {
            if (!ModoDesenvolvedor)
                MostraMensagem(QStringLiteral("O sistema foi atualizado. Versão atual: ") +
                               FormataData(DataVersao));
            PublicaExecutavel(ExecutavelEmUso());
        }
        Salva_Inventario_Mensal();
        if (EstruturaAtualizada) CorrigeDados();
        BaixaAtualizador();
        LembretesFinaisDesenvolvedor();
    } catch (const AbortaSilencioso&) {
        // The gateway showed the failure; the fixes run again at the next upgrade.
    }
    // The reminder of transfers waiting for confirmation runs for the whole session.
    IniciaTimerTI();
    return true;
}
