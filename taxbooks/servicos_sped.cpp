#include "taxbooks/servicos_sped.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/registros_apuracao.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxrules/bloqueio_fiscal.h"

#include <QList>

#include <algorithm>

#include <vector>

namespace {

const QString MsgServicoNaoCadastrado = QStringLiteral(
    "A EFD-Contribuições só aceita no ítem um código de serviço descrito no seu Registro 0200: cadastre-o em "
    "Cadastros... > Serviços Sped e lance o ítem de novo.");

// The panel's values are money, reais and centavos with the decimal comma; any other text counts as -1.
Moeda LeValor(const QString& texto) {
    Moeda valor;
    if (!LeCentavosDigitados(texto, valor)) return Moeda(-1);
    return valor;
}

// The one document a typed number means: the open-period documents with that number, the user choosing
// between several (each shown with its party and date). A document on or before the fiscal lock is never
// offered. False when nothing is to be marked for the number (the user told why) or the choice cancelled.
bool EscolheDocumento(const QString& numero, const QDate& bloqueio, RegistroLido& escolhido) {
    TNQuery q(
        QStringLiteral("select a.spe_id,a.spe_dt_doc,a.spe_ind_oper,coalesce(c.p_nome,\"\") from "
                       "sped_a100 a left join cliente c on c.p_id=a.spe_cod_part where a.spe_doc_num=") +
        TextoSQL(numero) + QStringLiteral(" and a.spe_dt_doc>") + DataSQL(bloqueio) +
        QStringLiteral(" order by a.spe_dt_doc,a.spe_id"));
    QList<int> ids;
    QStringList opcoes;
    for (; !q.Eof(); q.Next()) {
        ids << q.Fields(0).AsInteger();
        opcoes << FormataData(q.Fields(1).AsDate()) + QStringLiteral(" - ") +
                      (q.Fields(2).AsString().trimmed() == u"0" ? QStringLiteral("Contratação")
                                                                : QStringLiteral("Prestação")) +
                      QStringLiteral(" - ") + q.Fields(3).AsString().trimmed();
    }
    int escolha = 1;
    if (ids.isEmpty()) {
        const bool fechada =
            Bdfb->SelectUmValor(QStringLiteral("select count(*) from sped_a100 where spe_doc_num=") +
                                TextoSQL(numero)) != u"0";
        MostraMensagem(QStringLiteral("Nota ") + numero +
                       (fechada ? QStringLiteral(": período fiscal fechado e bloqueado.")
                                : QStringLiteral(" não encontrada.")));
        return false;
    }
    if (ids.size() > 1) {
        escolha = EscolheOpcao(QStringLiteral("Escolha a nota ") + numero + u':', opcoes, false, 0);
        if (escolha < 1 || escolha > ids.size()) return false;
    }
    escolhido =
        RegistroLido(QStringLiteral("sped_a100"), QStringLiteral("spe_id"), NumeroSQL(ids[escolha - 1]));
    return true;
}

// Every number typed names one document of an open period; all are written together, each as it was
// chosen, or none (the lock moved or a document changed on another workstation meanwhile).
bool MarcaNotas(const QString& titulo, const QString& atribuicoes) {
    QStringList linhas;
    if (!PedeStringList(titulo, linhas)) return false;
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    std::vector<RegistroLido> escolhidos;
    for (const QString& linha : linhas) {
        const QString numero = linha.trimmed();
        if (numero.isEmpty()) continue;
        RegistroLido lido;
        if (!EscolheDocumento(numero, bloqueio.date(), lido)) return false;
        escolhidos.push_back(lido);
    }
    if (escolhidos.empty()) return false;
    TransacaoBanco transacao;
    if (TdmoB::DataBloqueioFiscal() != bloqueio)
        transacao.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
    for (const RegistroLido& lido : escolhidos)
        ReivindicaRegistroLido(transacao, lido, QStringLiteral("update sped_a100 set ") + atribuicoes);
    transacao.Confirma();
    return true;
}

} // namespace

ResultadoServico SalvaServico(int spe_id, const EntradaServico& e) {
    ResultadoServico r;
    r.numero = SoNumeros(e.numero);
    const auto recusa = [&r](const QString& texto, CampoServico campo) {
        MostraMensagem(texto);
        r.campo = campo;
        return r;
    };
    if (r.numero.isEmpty() || r.numero.size() > 20)
        return recusa(QStringLiteral("Número inválido."), CampoServico::Numero);
    if (!e.dtDoc.isValid() || e.dtDoc < QDate(2011, 1, 1))
        return recusa(QStringLiteral("Data inválida."), CampoServico::DataDocumento);
    if (!PeriodoFiscalAberto(QDateTime(e.dtDoc, QTime()))) {
        r.campo = CampoServico::DataDocumento;
        return r;
    }
    const Moeda total = LeValor(e.total), iss = LeValor(e.iss), pisRet = LeValor(e.pisRetido),
                cofRet = LeValor(e.cofinsRetido), csllRet = LeValor(e.csllRetido);
    if (total <= Moeda())
        return recusa(MotivoCentavosRecusados(e.total, QStringLiteral("Valor inválido.")),
                      CampoServico::Total);
    if (iss < Moeda())
        return recusa(MotivoCentavosRecusados(e.iss, QStringLiteral("Valor ISS inválido.")),
                      CampoServico::Iss);
    if (pisRet < Moeda())
        return recusa(MotivoCentavosRecusados(e.pisRetido, QStringLiteral("Valor PIS retido inválido.")),
                      CampoServico::PisRetido);
    if (cofRet < Moeda())
        return recusa(
            MotivoCentavosRecusados(e.cofinsRetido, QStringLiteral("Valor COFINS retido inválido.")),
            CampoServico::CofinsRetido);
    if (csllRet < Moeda())
        return recusa(MotivoCentavosRecusados(e.csllRetido, QStringLiteral("Valor CSLL retido inválido.")),
                      CampoServico::CsllRetido);

    const QString indOper = e.prestacao ? QStringLiteral("1") : QStringLiteral("0");
    const QString indEmit = e.prestacao ? QStringLiteral("0") : QStringLiteral("1");
    // A service taken gives a credit only outside the cumulative regime.
    const bool cumulativo = EmpresaCumulativaContribuicoes(e.dtDoc);
    // the screen offers the credit by today's regime; the document's year may be in the other one
    if (!e.prestacao && e.credito && cumulativo)
        return recusa(QStringLiteral("A empresa está no regime cumulativo do PIS e da COFINS no ano deste "
                                     "documento: o serviço tomado não dá crédito.\nEscolha \"Não\" em "
                                     "Crédito Pis/Cofins."),
                      CampoServico::Nenhum);
    const bool credito = e.credito && !cumulativo;
    if (!e.prestacao && credito && e.cod_part > 0 && !PessoaDaCreditoContribuicoes(e.cod_part))
        return recusa(MsgSemCreditoPessoaFisica(QStringLiteral("O serviço tomado")) +
                          QStringLiteral("\nEscolha \"Não\" em Crédito Pis/Cofins."),
                      CampoServico::Nenhum);
    const Moeda baseMoeda = !e.prestacao && !credito ? Moeda() : total;
    const double base = baseMoeda.ParaDouble();
    const QString pgto = e.pagamento == 0   ? QStringLiteral("0")
                         : e.pagamento == 1 ? QStringLiteral("1")
                                            : QStringLiteral("9");
    const QString valores = QStringLiteral(",") + NumeroSQL(total.ParaDouble()) + u',' + TextoSQL(pgto);
    const TdmoB::AliquotasPisCofins aliquotas = AliquotasContribuicoesDocumentos(cumulativo, e.dtDoc);
    const QString pis = FormataValorPonto(Arredonda(baseMoeda * aliquotas.pis / Moeda(100)));
    const QString cofins = FormataValorPonto(Arredonda(baseMoeda * aliquotas.cofins / Moeda(100)));
    const QString parte = e.cod_part > 0 ? NumeroSQL(e.cod_part) : QStringLiteral("null");
    // A change may not carry the number onto another document's either; the number's unique key refuses,
    // in the same words, what another workstation saved meanwhile.
    QString duplicado =
        QStringLiteral("select count(*) from SPED_A100 where SPE_IND_OPER=") + TextoSQL(indOper);
    if (!e.prestacao)
        duplicado += QStringLiteral(" and coalesce(SPE_COD_PART,0)=") + NumeroSQL(std::max(e.cod_part, 0));
    duplicado += QStringLiteral(" and trim(spe_doc_num)=") + TextoSQL(r.numero) +
                 QStringLiteral(" and spe_id<>") + NumeroSQL(spe_id);
    if (Bdfb->SelectUmValor(duplicado) != u"0")
        return recusa(QStringLiteral("Existe outra nota lançada com esse número."), CampoServico::Nenhum);
    if (spe_id == 0) {
        // A service invoice has no series (its RPS has) and the screen asks none: none is stated.
        r.spe_id = Bdfb->novo_id(QStringLiteral("SPED_A100"), QStringLiteral("SPE_ID"));
        TransacaoBanco t;
        t.Executa(QStringLiteral(
                      "insert into sped_a100(spe_id,spe_ind_oper,spe_ind_emit,spe_cod_part,spe_cod_sit,"
                      "spe_ser,spe_sub,spe_doc_num,spe_chv_nfse,spe_dt_doc,spe_dt_exe_serv,spe_vl_doc,"
                      "spe_ind_pgto,spe_vl_desc,spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,"
                      "spe_vl_pis_ret,spe_vl_cofins_ret,spe_vl_csll_ret,spe_vl_iss,spe_servico_ti) values(") +
                  NumeroSQL(r.spe_id) + u',' + TextoSQL(indOper) + u',' + TextoSQL(indEmit) + u',' + parte +
                  u',' + TextoSQL(e.cancelada ? QStringLiteral("02") : QStringLiteral("00")) +
                  QStringLiteral(",'','',") + TextoSQL(r.numero) + u',' +
                  TextoSQL(CortaTexto(LimpaTextoSped(e.chave).trimmed(), 44)) + u',' + DataSQL(e.dtDoc) +
                  u',' + DataSQL(e.dtExe) + valores + QStringLiteral(",0,") + NumeroSQL(base) + u',' + pis +
                  u',' + NumeroSQL(base) + u',' + cofins + u',' + NumeroSQL(pisRet.ParaDouble()) + u',' +
                  NumeroSQL(cofRet.ParaDouble()) + u',' + NumeroSQL(csllRet.ParaDouble()) + u',' +
                  NumeroSQL(iss.ParaDouble()) + u',' +
                  TextoSQL(e.ti ? QStringLiteral("S") : QStringLiteral("N")) + u')');
        t.Confirma();
    } else {
        r.spe_id = spe_id;
        TransacaoBanco t;
        ReivindicaRegistroLido(
            t, e.lido,
            QStringLiteral("update sped_a100 set spe_ind_oper=") + TextoSQL(indOper) +
                QStringLiteral(",spe_ind_emit=") + TextoSQL(indEmit) + QStringLiteral(",spe_cod_part=") +
                parte + QStringLiteral(",spe_cod_sit=") +
                TextoSQL(e.cancelada ? QStringLiteral("02") : QStringLiteral("00")) +
                QStringLiteral(",spe_doc_num=") + TextoSQL(r.numero) + QStringLiteral(",spe_chv_nfse=") +
                TextoSQL(CortaTexto(LimpaTextoSped(e.chave).trimmed(), 44)) + QStringLiteral(",spe_dt_doc=") +
                DataSQL(e.dtDoc) + QStringLiteral(",spe_dt_exe_serv=") + DataSQL(e.dtExe) +
                QStringLiteral(",spe_vl_doc=") + NumeroSQL(total.ParaDouble()) +
                QStringLiteral(",spe_ind_pgto=") + TextoSQL(pgto) + QStringLiteral(",spe_vl_bc_pis=") +
                NumeroSQL(base) + QStringLiteral(",spe_vl_pis=") + pis +
                QStringLiteral(",spe_vl_bc_cofins=") + NumeroSQL(base) + QStringLiteral(",spe_vl_cofins=") +
                cofins + QStringLiteral(",spe_vl_pis_ret=") + NumeroSQL(pisRet.ParaDouble()) +
                QStringLiteral(",spe_vl_cofins_ret=") + NumeroSQL(cofRet.ParaDouble()) +
                QStringLiteral(",spe_vl_csll_ret=") + NumeroSQL(csllRet.ParaDouble()) +
                QStringLiteral(",spe_vl_iss=") + NumeroSQL(iss.ParaDouble()) +
                QStringLiteral(",spe_servico_ti=") +
                TextoSQL(e.ti ? QStringLiteral("S") : QStringLiteral("N")));
        t.Confirma();
    }
    r.gravado = true;
    return r;
}

bool LeServicoParaAlterar(int spe_id, EntradaServico& e) {
    e.lido = RegistroLido(QStringLiteral("sped_a100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    TNQuery d(QStringLiteral("select * from sped_a100 where spe_id=") + NumeroSQL(spe_id));
    if (d.Eof() ||
        !PeriodoFiscalAberto(QDateTime(d.FieldByName(QStringLiteral("SPE_DT_DOC")).AsDate(), QTime())))
        return false;
    if (ServicoTemItem(spe_id)) {
        MostraMensagem(QStringLiteral(
            "Para alterar essa nota, romova o ítem e, depoois da alteração, insira novamente."));
        return false;
    }
    const auto texto = [&d](const char* c) { return d.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    const auto valor = [&d](const char* c) {
        return FormataValorVirgula(d.FieldByName(QLatin1String(c)).AsFloat());
    };
    e.cod_part = d.FieldByName(QStringLiteral("SPE_COD_PART")).AsInteger();
    e.numero = texto("SPE_DOC_NUM");
    e.chave = texto("SPE_CHV_NFSE");
    e.dtDoc = d.FieldByName(QStringLiteral("SPE_DT_DOC")).AsDate();
    e.dtExe = d.FieldByName(QStringLiteral("SPE_DT_EXE_SERV")).AsDate();
    e.total = valor("SPE_VL_DOC");
    e.iss = valor("SPE_VL_ISS");
    e.pisRetido = valor("SPE_VL_PIS_RET");
    e.cofinsRetido = valor("SPE_VL_COFINS_RET");
    e.csllRetido = valor("SPE_VL_CSLL_RET");
    e.prestacao = texto("SPE_IND_OPER") == u"1";
    e.cancelada = texto("SPE_COD_SIT") != u"00";
    const QString pgto = texto("SPE_IND_PGTO");
    e.pagamento = pgto == u"0" ? 0 : pgto == u"1" ? 1 : 2;
    e.ti = texto("SPE_SERVICO_TI") == u"S";
    return true;
}

bool ServicoTemItem(int spe_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from sped_a170 where spe_id=") +
                               NumeroSQL(spe_id)) != u"0";
}

bool LancaItemServico(int spe_id) {
    if (ServicoTemItem(spe_id)) {
        MostraMensagem(QStringLiteral("Ítem já inserido."));
        return false;
    }
    // The document as its figures are read for the item: corrected on another workstation while the
    // answers are typed, no item is written from the figures read here.
    const RegistroLido lido(QStringLiteral("sped_a100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    TNQuery d(QStringLiteral(
                  "select spe_ind_oper,spe_vl_doc,spe_vl_bc_pis,spe_vl_pis,spe_vl_bc_cofins,spe_vl_cofins,"
                  "spe_dt_doc from sped_a100 where spe_id=") +
              NumeroSQL(spe_id));
    if (d.Eof()) return false;
    if (!PeriodoFiscalAberto(QDateTime(d.Fields(6).AsDate(), QTime()))) return false;
    const QDateTime bloqueio = TdmoB::DataBloqueioFiscal();
    // The EFD-Contribuições refuses an item whose code its register 0200 doesn't describe, and 0200 is
    // written from the registered services only.
    QStringList codigos, descricoes;
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select trim(cod_item),trim(descr_item) from sped_0200_serv order by 1"), &codigos,
        &descricoes);
    if (codigos.isEmpty()) {
        MostraMensagem(MsgServicoNaoCadastrado);
        return false;
    }
    QString codigo = codigos.size() == 1 ? codigos.first() : QString();
    if (!PedeTexto(QStringLiteral("Informe o código do serviço:"), codigo) || codigo.trimmed().isEmpty())
        return false;
    const qsizetype cadastrado = codigos.indexOf(codigo.trimmed());
    if (cadastrado < 0) {
        MostraMensagem(QStringLiteral("O código \"") + codigo.trimmed() +
                       QStringLiteral("\" não está em Serviços Sped. Códigos cadastrados: ") +
                       codigos.join(QStringLiteral(", ")) + QStringLiteral(".\n\n") +
                       MsgServicoNaoCadastrado);
        return false;
    }
    QString descricao = descricoes.value(cadastrado);
    if (!PedeTexto(QStringLiteral("Informe a descrição do serviço:"), descricao) ||
        descricao.trimmed().isEmpty())
        return false;
    const bool prestacao = d.Fields(0).AsString().trimmed() != u"0";
    const double basePis = d.Fields(2).AsFloat();
    QString cst = QStringLiteral("01"), nat, orig;
    const bool cumulativo = EmpresaCumulativaContribuicoes(d.Fields(6).AsDate());
    const TdmoB::AliquotasPisCofins aliquotas =
        AliquotasContribuicoesDocumentos(cumulativo, d.Fields(6).AsDate());
    double aliqPis = aliquotas.pis.ParaDouble(), aliqCofins = aliquotas.cofins.ParaDouble();
    if (!prestacao) {
        orig = QStringLiteral("0");
        if (cumulativo) {
            // The cumulative regime takes no credit on the services it buys.
            cst = CstAquisicaoSemCredito;
            aliqPis = aliqCofins = 0;
        } else if (basePis != 0) {
            cst = QStringLiteral("56");
            // a service taken gives a credit only as an input (Lei 10.637/2002 and 10.833/2003, art. 3º II)
            nat = QStringLiteral("03");
        } else {
            cst = QStringLiteral("98");
            aliqPis = aliqCofins = 0;
        }
    }
    TransacaoBanco t;
    // The document as it was read, still without an item: deleted, changed or given one on another
    // workstation while the answers were typed, nothing is written.
    ReivindicaRegistroLido(t, lido);
    // The month closed on another workstation while the answers were typed.
    if (TdmoB::DataBloqueioFiscal() != bloqueio)
        t.Recusa(MsgPeriodoFiscalFechado(TdmoB::DataBloqueioFiscal().date()));
    if (ServicoTemItem(spe_id)) {
        t.Condena();
        MostraMensagem(QStringLiteral("Ítem já inserido."));
        return false;
    }
    SPED_A170_Insert(spe_id, 1, codigo.trimmed(), descricao.trimmed(), d.Fields(1).AsFloat(), 0, nat, orig,
                     cst, basePis, aliqPis, d.Fields(3).AsFloat(), cst, d.Fields(4).AsFloat(), aliqCofins,
                     d.Fields(5).AsFloat(), QString(), QString());
    t.Confirma();
    return true;
}

bool RemoveItemServico(int spe_id, int spe_a170_id) {
    TNQuery d(QStringLiteral("select spe_dt_doc from sped_a100 where spe_id=") + NumeroSQL(spe_id));
    if (d.Eof()) return false;
    if (!PeriodoFiscalAberto(QDateTime(d.Fields(0).AsDate(), QTime()))) return false;
    const RegistroLido lido(QStringLiteral("sped_a170"), QStringLiteral("spe_a170_id"),
                            NumeroSQL(spe_a170_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover o ítem selecionado?"), FocoNao))
        return false;
    return SPED_A170_Delete(lido);
}

bool ApagaServico(int spe_id) {
    TNQuery d(QStringLiteral("select spe_dt_doc from sped_a100 where spe_id=") + NumeroSQL(spe_id));
    if (d.Eof() || !PeriodoFiscalAberto(QDateTime(d.Fields(0).AsDate(), QTime()))) return false;
    const RegistroLido lido(QStringLiteral("sped_a100"), QStringLiteral("spe_id"), NumeroSQL(spe_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar \no registro selecionado?"), FocoSim))
        return false;
    return ReivindicaRegistroLido(lido, QStringLiteral("delete from sped_a100"));
}

bool InformaNotasTI() {
    return MarcaNotas(QStringLiteral("Informe as notas de pestação de serviço de TI:"),
                      QStringLiteral("spe_servico_ti='S'"));
}

bool InformaRetencoes() {
    return MarcaNotas(QStringLiteral("Informe as notas com retenção de Pis e Cofins:"),
                      QStringLiteral("spe_vl_pis_ret=spe_vl_pis,spe_vl_cofins_ret=spe_vl_cofins"));
}
