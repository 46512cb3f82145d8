#include "finance/contas_por_data.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/gravaarquivo.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textobusca.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"

namespace ContasPorData {

namespace {

bool Definido(QDate inicio) {
    return inicio.isValid() && inicio != SemPeriodo;
}

QString Direita(const QString& texto, int largura) {
    return PreencheDireita(texto, largura, u' ');
}

QString Esquerda(const QString& texto, int largura) {
    return AlinhaDireita(texto, largura);
}

QString Valor(Moeda valor) {
    return Esquerda(FormataValorVirgula(valor), 9);
}

bool Aberta(const FiltroPorData& f) {
    return f.listagem != u'P';
}

QString CampoBaixa(const FiltroPorData& f) {
    return Aberta(f) ? QStringLiteral("a.cpr_dt_baixa") : QStringLiteral("b.cb_data_bx");
}

QString CampoGrupo(const FiltroPorData& f) {
    if (f.agrupa == u'L') return QStringLiteral("a.cpr_dh_lanc");
    if (f.agrupa == u'B') return CampoBaixa(f);
    return QStringLiteral("a.cpr_vencimento");
}

QString CampoGrupoNome(const FiltroPorData& f) {
    if (f.agrupa == u'L') return QStringLiteral("CPR_DH_LANC");
    if (f.agrupa == u'B') return Aberta(f) ? QStringLiteral("CPR_DT_BAIXA") : QStringLiteral("CB_DATA_BX");
    return QStringLiteral("CPR_VENCIMENTO");
}

// "dd/mm/yy", blanks for an empty date so the columns stay in place.
QString DataCurta(TCampo campo) {
    return campo.IsNull() ? QString(8, u' ') : FormataDataCurta(campo.AsDate());
}

// "dd/mm/yyyy"; an empty date shows the zero date as spreadsheets know it.
QString DataLonga(TCampo campo) {
    const QDate dia = campo.IsNull() ? QDate(1899, 12, 30) : campo.AsDate();
    return dia.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Texto(TNQuery& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
}

Moeda ValorCampo(TNQuery& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsMoeda();
}

QString Parcela(TNQuery& q) {
    return Texto(q, "CPR_PARCELA") + u'/' + Texto(q, "CPR_NPARCELAS");
}

QString CodigoNome(TNQuery& q, const char* codigo, const char* nome) {
    const QString cod = Texto(q, codigo);
    return cod.isEmpty() ? QString() : cod + QStringLiteral(" - ") + Texto(q, nome);
}

QString TotalLinha(const QString& rotulo, int recuo, Moeda total) {
    return Direita(rotulo, 59) + QString(recuo, u' ') + QStringLiteral("R$ ") +
           Esquerda(FormataValorMilhar(total), 15);
}

Moeda SomaAdicionais(int cpr_id, bool positivos) {
    TNQuery q(QStringLiteral("select sum(cad_valor) from conta_pr_ad where cpr_id=") + NumeroSQL(cpr_id) +
              (positivos ? QStringLiteral(" and cad_valor>0") : QStringLiteral(" and cad_valor<0")));
    return q.Eof() ? Moeda() : q.Fields(0).AsMoeda();
}

} // namespace

bool TemPeriodo(const FiltroPorData& f) {
    return Definido(f.lancIni) || Definido(f.vencIni) || Definido(f.baixaIni);
}

QString SQLSelecao(const FiltroPorData& f) {
    const bool aberta = Aberta(f);
    QString sql = QStringLiteral(
        "select a.cpr_id,a.p_id,p.p_nome,p.p_apelido,a.cpr_dh_lanc,a.cpr_vencimento,a.cpr_dt_baixa,"
        "a.cpr_situacao,a.cpr_num_titulo,a.cpr_valor,a.cpr_acres_desc,a.cpr_valor_pago,a.cpr_parcela,"
        "a.cpr_nparcelas,a.cpr_historico,c.cc_cod,c.cc_nome,s.cod_cta,s.nome_cta");
    if (aberta)
        sql += QStringLiteral(" from conta_pr a left join cliente p on p.p_id=a.p_id");
    else
        // Only what came in: a write-off registered but not yet confirmed is no payment.
        sql +=
            QStringLiteral(",b.cb_id,b.cb_data_bx,b.cb_valor,b.cb_obs,b.cxm_id from conta_pr a join "
                           "cliente p on p.p_id=a.p_id left join conta_pr_baixa b on b.cpr_id=a.cpr_id and "
                           "b.cb_situacao=\"C\"");
    sql += QStringLiteral(" left join centro_custo c on c.cc_id=a.cc_id left join sped_0500 s on "
                          "s.spe_id=a.spe_id_sped_0500 where a.cpr_tipo=") +
           TextoSQL(QString(f.pr == u'P' ? u'P' : u'R'));
    sql += aberta ? QStringLiteral(" and a.CPR_SITUACAO IN(\"A\",\"P\")")
                  : QStringLiteral(" and a.CPR_SITUACAO IN(\"P\",\"B\",\"D\")");
    if (!f.centros.isEmpty()) {
        QStringList testes;
        for (const QString& cod : f.centros)
            testes << ComecaComTextoSQL(QStringLiteral("c.cc_cod"), cod.trimmed());
        sql += QStringLiteral(" and (") + testes.join(QStringLiteral(" or ")) + u')';
    }
    if (Definido(f.lancIni))
        sql += QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("a.cpr_dh_lanc"), f.lancIni, f.lancFim);
    if (Definido(f.vencIni))
        sql += QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("a.cpr_vencimento"), f.vencIni, f.vencFim);
    if (Definido(f.baixaIni))
        sql += QStringLiteral(" and ") + PeriodoSQL(CampoBaixa(f), f.baixaIni, f.baixaFim);
    if (f.pessoa != 0) sql += QStringLiteral(" and a.p_id=") + NumeroSQL(f.pessoa) + u' ';
    sql += QStringLiteral(" order by ") + CampoGrupo(f) + QStringLiteral(",a.p_id,a.cpr_id");
    if (!aberta) sql += QStringLiteral(",b.cb_id");
    return sql;
}

QStringList LinhasRelatorio(const FiltroPorData& f) {
    const bool aberta = Aberta(f);
    const bool pagar = f.pr == u'P';
    const QString palavraBaixa = pagar ? QStringLiteral("Pagamento") : QStringLiteral("Recebimento");
    const QString rotulo = DescricaoColuna(f.agrupa == u'L'   ? QStringLiteral("Lancamento")
                                           : f.agrupa == u'B' ? palavraBaixa
                                                              : QStringLiteral("Vencimento"),
                                           8);
    const bool colVenc = f.agrupa != u'V';
    const bool colBaixa = !aberta && f.agrupa != u'B';
    const QString palavraVenc = colVenc ? QStringLiteral("Vencimen ") : QString();
    const QString palavraBx =
        colBaixa ? (pagar ? QStringLiteral("Pagament ") : QStringLiteral("Recebime ")) : QString();
    const QString cabecalho =
        QStringLiteral("Codigo ") + rotulo + u' ' + palavraVenc + QStringLiteral(" SIT ") + palavraBx +
        Direita(QStringLiteral("Pessoa"), 25) +
        (aberta
             ? QStringLiteral(" N.Fis.      Valor    Aberto Parcela Descricao")
             : QStringLiteral(" N.Fis.      Valor Parcela Descricao                            Observação"));
    const int recuo = int(palavraVenc.size());

    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    Moeda dia, total;
    QString grupo;
    bool primeiro = true;
    TNQuery q(SQLSelecao(f));
    for (; !q.Eof(); q.Next()) {
        const QString valorGrupo = DataCurta(q.FieldByName(CampoGrupoNome(f)));
        const bool novo = primeiro || valorGrupo != grupo;
        if (novo) {
            if (!primeiro) {
                stl << QString() << TotalLinha(QStringLiteral("TOTAL DO DIA:"), recuo, dia);
                if (aberta) stl << QStringLiteral("<hr>");
            }
            stl << cabecalho;
            dia = Moeda();
            grupo = valorGrupo;
            primeiro = false;
        }
        const QString numero = Texto(q, "CPR_NUM_TITULO");
        const QString titulo = numero.isEmpty() ? QStringLiteral("------  ")
                                                : PreencheEsquerda(u'0', numero, 6) + QStringLiteral("  ");
        QString linha =
            Esquerda(Texto(q, "CPR_ID"), 6) + u' ' + (novo ? valorGrupo : QString(8, u' ')) + u' ';
        if (colVenc) linha += DataCurta(q.FieldByName(QStringLiteral("CPR_VENCIMENTO"))) + u' ';
        linha += QStringLiteral(" (") + Texto(q, "CPR_SITUACAO") + QStringLiteral(") ");
        if (colBaixa) linha += DataCurta(q.FieldByName(QStringLiteral("CB_DATA_BX"))) + u' ';
        linha += DescricaoColuna(Texto(q, "P_NOME"), 25) + u' ' + titulo;
        Moeda soma;
        if (aberta) {
            const Moeda valor = ValorCampo(q, "CPR_VALOR") + ValorCampo(q, "CPR_ACRES_DESC");
            soma = valor - ValorCampo(q, "CPR_VALOR_PAGO");
            linha += Valor(valor) + u' ' + Valor(soma) + u' ' + Direita(Parcela(q), 7) + u' ' +
                     DescricaoColuna(Texto(q, "CPR_HISTORICO"), 36);
        } else {
            soma = ValorCampo(q, "CB_VALOR");
            linha += Valor(soma) + u' ' + Direita(Parcela(q), 7) + u' ' +
                     DescricaoColuna(Texto(q, "CPR_HISTORICO"), 36) + u' ' +
                     DescricaoColuna(Texto(q, "CB_OBS"), 36);
        }
        stl << linha;
        dia += soma;
        total += soma;
    }
    stl << QString() << TotalLinha(QStringLiteral("TOTAL DO DIA:"), recuo, dia) << QStringLiteral("<hr>");
    const QString contas = pagar ? (aberta ? QStringLiteral("A PAGAR") : QStringLiteral("PAGAS"))
                                 : (aberta ? QStringLiteral("A RECEBER") : QStringLiteral("RECEBIDAS"));
    stl << TotalLinha(QStringLiteral("TOTAL DE CONTAS ") + contas + u':', recuo, total);
    return stl;
}

QStringList LinhasRelatorioHtml(const FiltroPorData& f) {
    const bool aberta = Aberta(f);
    QStringList stl;
    stl << QStringLiteral("<html><head><title>Relatório Financeiro</title></head><body>");
    if (aberta)
        stl << QStringLiteral(
            "<table border=1><tr bgcolor=\"FF0000\"><td><b>Codigo</td><td><b>Id Pessoa</td><td><b>Pessoa</td>"
            "<td><b>Título</td><td><b>Parcela</td><td><b>Situação</td><td><b>Valor Título</td><td><b>Valor "
            "Acrécimo</td><td><b>Valor Desconto</td><td><b>Valor Baixado</td><td><b>Valor Em "
            "Aberto</td><td><b>"
            "Vencimento</td><td><b>Descricao</td><td><b>Centro de Custo</td><td><b>Código "
            "Contábil</td></tr>");
    else
        stl << QStringLiteral(
            "<table border=1><tr bgcolor=\"FF0000\"><td><b>Codigo</td><td><b>Id Pessoa</td><td><b>Pessoa</td>"
            "<td><b>Títilo</td><td><b>Parcela</td><td><b>Situação</td><td><b>Valor Título</td><td><b>Valor "
            "Acrécimo</td><td><b>Valor Desconto</td><td><b>Valor Baixa</td><td><b>Data Baixa</td><td><b>"
            "Vencimento</td><td><b>Banco</td><td><b>Descricao</td><td><b>Observação</td><td><b>Centro de "
            "Custo</td><td><b>Código Contábil</td></tr>");
    TNQuery q(SQLSelecao(f));
    for (; !q.Eof(); q.Next()) {
        const int cpr_id = q.FieldByName(QStringLiteral("CPR_ID")).AsInteger();
        Moeda acrescimos, descontos;
        if (ValorCampo(q, "CPR_ACRES_DESC") != Moeda()) {
            acrescimos = SomaAdicionais(cpr_id, true);
            descontos = -SomaAdicionais(cpr_id, false);
        }
        const QString apelido = Texto(q, "P_APELIDO");
        const QString numero = Texto(q, "CPR_NUM_TITULO");
        QStringList c;
        c << QString::number(cpr_id) << Texto(q, "P_ID") << (apelido.isEmpty() ? Texto(q, "P_NOME") : apelido)
          << (numero.isEmpty() ? QStringLiteral("------  ") : numero) << u'\'' + Parcela(q)
          << Texto(q, "CPR_SITUACAO") << FormataValorVirgula(ValorCampo(q, "CPR_VALOR"))
          << FormataValorVirgula(acrescimos) << FormataValorVirgula(descontos);
        if (aberta) {
            const Moeda valor = ValorCampo(q, "CPR_VALOR") + ValorCampo(q, "CPR_ACRES_DESC");
            c << FormataValorVirgula(ValorCampo(q, "CPR_VALOR_PAGO"))
              << FormataValorVirgula(valor - ValorCampo(q, "CPR_VALOR_PAGO"))
              << DataLonga(q.FieldByName(QStringLiteral("CPR_VENCIMENTO"))) << Texto(q, "CPR_HISTORICO");
        } else {
            QString banco;
            const TCampo mov = q.FieldByName(QStringLiteral("CXM_ID"));
            if (!mov.IsNull())
                banco =
                    Bdfb->SelectUmValor(
                            QStringLiteral(
                                "select cx_nome from caixa_mov a,caixa b where a.cx_id=b.cx_id and cxm_id=") +
                            NumeroSQL(mov.AsInteger()))
                        .trimmed();
            c << FormataValorVirgula(ValorCampo(q, "CB_VALOR"))
              << DataLonga(q.FieldByName(QStringLiteral("CB_DATA_BX")))
              << DataLonga(q.FieldByName(QStringLiteral("CPR_VENCIMENTO"))) << banco
              << Texto(q, "CPR_HISTORICO") << Texto(q, "CB_OBS");
        }
        c << CodigoNome(q, "CC_COD", "CC_NOME") << CodigoNome(q, "COD_CTA", "NOME_CTA");
        stl << TdmoB::LinhaTabelaHtml(c, QStringLiteral("<td><b>"));
    }
    stl << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    return stl;
}

namespace {

bool TemDireitoRelatorio(const FiltroPorData& f) {
    return TestaDireito(f.pr == u'P' ? DireitoRelatorioCP : DireitoRelatorioCR);
}

} // namespace

bool RelatorioPorData(const FiltroPorData& filtro) {
    if (!TemDireitoRelatorio(filtro)) return false;
    if (!TemPeriodo(filtro)) {
        MostraMensagem(MsgSemPeriodo);
        return false;
    }
    TdmoB::TelaRelatorioWeb(LinhasRelatorio(filtro));
    return true;
}

bool RelatorioPorDataHtml(const FiltroPorData& filtro) {
    if (!TemDireitoRelatorio(filtro)) return false;
    QString arquivo = QStringLiteral("Rel_Financeiro.xls");
    if (!SalvaArquivo(QStringLiteral("Planilha|*.xls"), QStringLiteral("xls"), arquivo)) return false;
    if (!TemPeriodo(filtro)) {
        MostraMensagem(MsgSemPeriodo);
        return false;
    }
    if (!SalvaListaArquivo(arquivo, LinhasRelatorioHtml(filtro))) {
        AvisaArquivoNaoGravado(arquivo);
        return false;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado."));
    return true;
}

} // namespace ContasPorData
