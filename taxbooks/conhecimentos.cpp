#include "taxbooks/conhecimentos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/resposta_motor_chaves.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "shell/instalacao.h"
#include "taxbooks/aliquotas_documentos.h"
#include "taxbooks/efd_contribuicoes.h"
#include "taxrules/aliquotas_contribuicoes.h"
#include "taxrules/bloqueio_fiscal.h"
#include "taxrules/piscofins_itens.h"

namespace {

bool Fechado(QDate data) {
    return PeriodoFiscalFechado(QDateTime(data, QTime(0, 0)));
}

// A typed amount of money, reais and centavos; `invalido` when the text is not one.
Moeda LeValor(const QString& texto, Moeda invalido) {
    Moeda m;
    return LeCentavosDigitados(texto, m) ? m : invalido;
}

QString Num(Moeda v) {
    return FormataValorPonto(v);
}

QString Municipio(const QString& codigo) {
    return codigo.trimmed().isEmpty() ? QStringLiteral("null") : NumeroSQL(codigo.trimmed().toInt());
}

} // namespace

const QStringList& ModelosCTC() {
    static const QStringList l{QStringLiteral("08 - Rodoviário"), QStringLiteral("09 - Aquaviário"),
                               QStringLiteral("10 - Aéreo"), QStringLiteral("11 - Ferroviário"),
                               QStringLiteral("57 - Eletrônico")};
    return l;
}

const QStringList& TiposFreteCTC() {
    static const QStringList l{QStringLiteral("0 - Por conta do emitente"),
                               QStringLiteral("1 - Por conta do destinatário/remetente"),
                               QStringLiteral("2 - Por conta de terceiros"),
                               QStringLiteral("9 - Sem cobrança de frete")};
    return l;
}

const QStringList& OperacoesCTC() {
    static const QStringList l{QStringLiteral("0 - Venda"), QStringLiteral("2 - Compra"),
                               QStringLiteral("4 - Transferência"), QStringLiteral("9 - Outros")};
    return l;
}

QStringList CfopsDaTransportadora(const QString& ufTransportadora) {
    const QChar d = ufTransportadora.trimmed() == UFEmpresa ? u'1' : u'2';
    return {d + QStringLiteral("351"), d + QStringLiteral("352"), d + QStringLiteral("353")};
}

RegrasCreditoCTC RegrasCreditoCTCDaEmpresa(const QString& cnpjEmpresa, QDate dia) {
    return {EmpresaCumulativaContribuicoes(dia),
            InterruptorEmpresa(InterruptorCTCOutrosComCredito, cnpjEmpresa)};
}

QString NaturezaCreditoFreteCompra(const QString& cfop) {
    const QString t = cfop.trimmed();
    if (t.size() == 4 && t.mid(1) == u"352") return QStringLiteral("02");
    return QStringLiteral("01");
}

CreditoCTC CreditoDaOperacao(const QString& operacao, Moeda total, Moeda icms, QDate data,
                             const RegrasCreditoCTC& regras, const QString& cfop) {
    const QChar tipo = operacao.isEmpty() ? u'9' : operacao.at(0);
    CreditoCTC c;
    c.indNatFrt = QString(tipo == u'0' || tipo == u'2' || tipo == u'4' ? tipo : u'9');
    bool credito = true;
    if (regras.cumulativo) {
        // The cumulative regime takes no credit on the freight it buys.
        c.cstPis = CstAquisicaoSemCredito;
        credito = false;
    } else if (tipo == u'0') {
        c.cstPis = QStringLiteral("56");
        c.natBcCred = QStringLiteral("07");
    } else if (tipo == u'2' || (tipo == u'9' && regras.outrosComCredito)) {
        c.cstPis = QStringLiteral("56");
        c.natBcCred = NaturezaCreditoFreteCompra(cfop);
    } else {
        c.cstPis = QStringLiteral("98");
        credito = false;
    }
    if (credito) {
        c.base = Arredonda(IcmsForaDaBaseCredito(data) ? total - icms : total);
        // the non-cumulative regime's, the only one with a credit
        c.aliqPis = AliquotaPisRegime(false, data);
        c.aliqCofins = AliquotaCofinsRegime(false, data);
        c.vPis = Arredonda(c.base * c.aliqPis / Moeda(100));
        c.vCofins = Arredonda(c.base * c.aliqCofins / Moeda(100));
    }
    return c;
}

QString FigurasIcmsRecusadas(Moeda total, Moeda base, Moeda icms, Moeda aliquota) {
    if (base > total)
        return QStringLiteral("A base de cálculo do ICMS (") + FormataValorVirgula(base) +
               QStringLiteral(") é maior que o valor total do serviço (") + FormataValorVirgula(total) +
               QStringLiteral(").");
    if (icms > base)
        return QStringLiteral("O valor do ICMS (") + FormataValorVirgula(icms) +
               QStringLiteral(") é maior que a sua base de cálculo (") + FormataValorVirgula(base) +
               QStringLiteral(").");
    if (aliquota > Moeda()) {
        const Moeda calculado = Arredonda(base * aliquota / Moeda(100));
        const Moeda diferenca = calculado > icms ? calculado - icms : icms - calculado;
        if (diferenca > Moeda::DeDouble(0.01))
            return QStringLiteral("O valor do ICMS (") + FormataValorVirgula(icms) +
                   QStringLiteral(") não é o da base de cálculo (") + FormataValorVirgula(base) +
                   QStringLiteral(") à alíquota de ") + FormataValorVirgula(aliquota) +
                   QStringLiteral("% (") + FormataValorVirgula(calculado) + QStringLiteral(").");
    }
    return {};
}

namespace {

const QStringList& ColunasCTC() {
    static const QStringList colunas{
        "P_ID",       "CTC_MODELO",  "CTC_SERIE",   "CTC_NUMERO",      "CTC_CHAVE",       "CTC_DATA_EMI",
        "CTC_DATA",   "CTC_VT",      "CTC_CIF_FOB", "CTC_CFOP",        "CTC_BC_ICMS",     "CTC_V_ICMS",
        "CTC_OUTRAS", "IND_NAT_FRT", "CST_PIS",     "NAT_BC_CRED",     "VL_BC_PIS",       "ALIQ_PIS",
        "VL_PIS",     "ALIQ_COFINS", "VL_COFINS",   "CTC_COD_MUN_ORG", "CTC_COD_MUN_DEST"};
    return colunas;
}

// In the order of ColunasCTC.
QStringList ValoresCTC(const LinhaCTC& l) {
    const CreditoCTC& c = l.credito;
    return {NumeroSQL(l.p_id),
            TextoSQL(l.modelo),
            TextoSQL(l.serie),
            NumeroSQL(double(l.numero)),
            TextoSQL(l.chave),
            DataSQL(l.emissao),
            DataSQL(l.data),
            Num(l.total),
            TextoSQL(l.cifFob),
            TextoSQL(l.cfop),
            Num(l.baseIcms),
            Num(l.icms),
            Num(l.total - l.baseIcms),
            TextoSQL(c.indNatFrt),
            TextoSQL(c.cstPis),
            TextoSQL(c.natBcCred),
            Num(c.base),
            Num(c.aliqPis),
            Num(c.vPis),
            Num(c.aliqCofins),
            Num(c.vCofins),
            Municipio(l.munOrigem),
            Municipio(l.munDestino)};
}

} // namespace

QString SQLInsereConhecimento(int ctc_id, const LinhaCTC& l) {
    return QStringLiteral("insert into ctc(ctc_id,") + ColunasCTC().join(u',') +
           QStringLiteral(",ctc_aliq_icms,ctc_cst,ctc_tp_cte) values(") + NumeroSQL(ctc_id) + u',' +
           ValoresCTC(l).join(u',') + u',' +
           (l.aliquotaIcms > Moeda() ? Num(l.aliquotaIcms) : QStringLiteral("null")) + u',' +
           (l.cstIcms.isEmpty() ? QStringLiteral("null") : TextoSQL(l.cstIcms)) + u',' +
           (l.tipoCTe.isEmpty() ? QStringLiteral("null") : TextoSQL(l.tipoCTe)) + u')';
}

QString SQLAlteraConhecimento(const LinhaCTC& l) {
    const QStringList valores = ValoresCTC(l);
    QStringList pares;
    for (int i = 0; i < ColunasCTC().size(); ++i)
        pares << ColunasCTC()[i] + u'=' + valores[i];
    // the values as stored (the SET reads the row before the change)
    return QStringLiteral("update ctc set ctc_cst=iif(ctc_bc_icms=") + Num(l.baseIcms) +
           QStringLiteral(" and ctc_v_icms=") + Num(l.icms) + QStringLiteral(",ctc_cst,null),") +
           pares.join(u',');
}

QString MsgConhecimentoJaExiste(const QString& chave) {
    // The same words as the database's refusal of the key.
    return MensagemChaveConhecida(QStringLiteral("UN_CTC_CHAVE"), chave);
}

int ConhecimentoComAChave(const QString& chave, int ctc_id) {
    if (chave.trimmed().isEmpty()) return 0;
    // The same expression as the unique key's, so that the index answers.
    return Bdfb
        ->SelectUmValor(QStringLiteral("select first 1 ctc_id from ctc where iif(trim(ctc_chave)<>\"\","
                                       "trim(ctc_chave),null)=") +
                        TextoSQL(chave.trimmed()) + QStringLiteral(" and ctc_id<>") + NumeroSQL(ctc_id))
        .toInt();
}

namespace {

// The checks and completions of a typed document (key digits, series, operation, credit) into the row it
// writes; the refusal's text with `campo` set, empty when it passes.
QString ConfereDocumento(DocumentoCTC& d, CampoCTC& campo, LinhaCTC& l) {
    campo = CampoCTC::Nenhum;
    const auto recusa = [&campo](const QString& texto, CampoCTC refusado) {
        campo = refusado;
        return texto;
    };
    if (Fechado(d.data)) return recusa(MsgPeriodoFiscalFechado(d.data), CampoCTC::Data);
    bool ok = false;
    const qint64 numero = d.numero.trimmed().toLongLong(&ok);
    if (!ok || numero < 1 || numero >= 1000000000)
        return recusa(QStringLiteral("Número Inválido."), CampoCTC::Numero);
    if (d.tipoFrete.isEmpty()) return recusa(QStringLiteral("Defina se é CIF ou FOB."), CampoCTC::TipoFrete);
    const QString modelo = d.modelo.left(2);
    if (modelo == u"57") {
        d.chave = NormalizaChaveAcesso(d.chave);
        if (!TModNotaClass::Valida_Chave_Acesso_CTE(d.chave))
            return recusa(QStringLiteral("Chave de acesso Inválida."), CampoCTC::Chave);
        const QString cnpj = Bdfb->SelectUmValor(
            QStringLiteral("select p_cpf_cnpj from cliente where p_id=") + NumeroSQL(d.p_id));
        if (PreencheEsquerda(u'0', NormalizaCPFCNPJ(cnpj), 14) != d.chave.mid(6, 14))
            return recusa(QStringLiteral("CNPJ do emitente diverge da chave de acesso."), CampoCTC::Nenhum);
        if (d.chave.mid(25, 9).toLongLong() != numero)
            return recusa(QStringLiteral("Número diverge da chave de acesso."), CampoCTC::Numero);
        d.serie = QString::number(d.chave.mid(22, 3).toInt());
    } else {
        d.chave.clear();
    }
    const Moeda total = LeValor(d.total, Moeda(-1));
    if (total <= Moeda())
        return recusa(MotivoCentavosRecusados(d.total, QStringLiteral("Valor Total Inválido.")),
                      CampoCTC::Total);
    Moeda base = LeValor(d.baseIcms, Moeda(-1));
    if (base < Moeda())
        return recusa(
            MotivoCentavosRecusados(d.baseIcms, QStringLiteral("Valor Base Cálculo ICMS Inválido.")),
            CampoCTC::Base);
    Moeda icms = LeValor(d.icms, Moeda(-1));
    if (icms < Moeda())
        return recusa(MotivoCentavosRecusados(d.icms, QStringLiteral("Valor ICMS Inválido.")),
                      CampoCTC::Icms);
    if (const QString figuras = FigurasIcmsRecusadas(total, base, icms, Moeda()); !figuras.isEmpty())
        return recusa(figuras, base > total ? CampoCTC::Base : CampoCTC::Icms);

    const QString ufTransportadora =
        Bdfb->SelectUmValor(QStringLiteral("select p_uf from cliente where p_id=") + NumeroSQL(d.p_id))
            .trimmed();
    // The group's units take no ICMS credit on freight within their own state.
    if (LeDadosInstalacao().EhDoGrupo(CNPJEmpresa) && ufTransportadora == UFEmpresa) {
        base = Moeda();
        icms = Moeda();
        d.baseIcms = d.icms = QStringLiteral("0");
    }
    if (InterruptorEmpresa(InterruptorCTCTransferencia, CNPJEmpresa)) d.operacao = OperacoesCTC().at(2);
    const RegrasCreditoCTC regras = RegrasCreditoCTCDaEmpresa(CNPJEmpresa, d.data);
    if (regras.outrosComCredito && d.operacao.startsWith(u'4')) d.operacao = OperacoesCTC().at(3);
    const CreditoCTC c = CreditoDaOperacao(d.operacao, total, icms, d.data, regras, d.cfop);

    if (d.data > QDate(2017, 12, 31) && (modelo == u"57" || modelo == u"63" || modelo == u"67")) {
        if (d.munOrigem.trimmed().isEmpty())
            return recusa(QStringLiteral("Defina o código do município de origem."), CampoCTC::MunOrigem);
        if (d.munDestino.trimmed().isEmpty())
            return recusa(QStringLiteral("Defina o código do município de destino."), CampoCTC::MunDestino);
    }

    l.p_id = d.p_id;
    l.modelo = modelo;
    l.serie = d.serie.trimmed();
    l.numero = numero;
    l.chave = d.chave;
    l.emissao = d.emissao;
    l.data = d.data;
    l.total = total;
    l.cifFob = d.tipoFrete.left(1);
    l.cfop = d.cfop.trimmed();
    l.baseIcms = base;
    l.icms = icms;
    l.credito = c;
    l.munOrigem = d.munOrigem;
    l.munDestino = d.munDestino;
    d.total = FormataValorVirgula(total);
    return {};
}

} // namespace

bool ConfirmaConhecimento(DocumentoCTC& d, int& ctc_id, CampoCTC& campo) {
    LinhaCTC l;
    if (const QString recusa = ConfereDocumento(d, campo, l); !recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    const auto chaveDeOutro = [&] {
        campo = CampoCTC::Chave;
        MostraMensagem(MsgConhecimentoJaExiste(l.chave));
        return false;
    };
    // Before any question; looked for again when writing.
    if (ConhecimentoComAChave(l.chave, ctc_id) != 0) return chaveDeOutro();
    if (ctc_id == 0) {
        const QString existente = Bdfb->SelectUmValor(
            QStringLiteral("select first 1 ctc_id from ctc where p_id=") + NumeroSQL(d.p_id) +
            QStringLiteral(" and ctc_numero=") + NumeroSQL(double(l.numero)));
        if (!existente.isEmpty()) {
            MostraMensagem(
                QStringLiteral("Já existe outro registro dessa transportadora com esse número no id \"") +
                existente + QStringLiteral("\"."));
            if (!PerguntaSN(QStringLiteral("Deseja lançar mesmo assim?"), FocoNao)) return false;
        }
    }
    const int id = ctc_id == 0 ? Bdfb->novo_id(QStringLiteral("ctc"), QStringLiteral("ctc_id")) : ctc_id;
    bool repetida = false;
    {
        // The key looked for again in the write's own transaction (another workstation may have typed or
        // imported it meanwhile); the unique key has the last word, in the same words.
        TransacaoBanco t;
        repetida = ConhecimentoComAChave(l.chave, id) != 0;
        if (!repetida) {
            if (ctc_id == 0)
                t.Executa(SQLInsereConhecimento(id, l));
            else
                ReivindicaRegistroLido(t, d.lido, SQLAlteraConhecimento(l));
            t.Confirma();
        }
    }
    if (repetida) return chaveDeOutro();
    ctc_id = id;
    d.lido = RegistroLido(QStringLiteral("ctc"), QStringLiteral("ctc_id"), NumeroSQL(id));
    return true;
}

int ReconfirmaConhecimentos(const QList<int>& ids) {
    // Refusals are told after the commit, so that no row stays locked while a message is up.
    QStringList recusas;
    int gravados = 0;
    TransacaoBanco t;
    for (const int id : ids) {
        DocumentoCTC d;
        // Read in the transaction that writes it back.
        if (!LeConhecimento(id, d)) continue;
        CampoCTC campo = CampoCTC::Nenhum;
        LinhaCTC l;
        if (const QString recusa = ConfereDocumento(d, campo, l); !recusa.isEmpty()) {
            recusas << recusa;
            continue;
        }
        ReivindicaRegistroLido(t, d.lido, SQLAlteraConhecimento(l));
        ++gravados;
    }
    t.Confirma();
    for (const QString& recusa : std::as_const(recusas))
        MostraMensagem(recusa);
    return gravados;
}

bool LeConhecimento(int ctc_id, DocumentoCTC& d) {
    TNQuery q(QStringLiteral("select a.*,b.p_uf from ctc a join cliente b on b.p_id=a.p_id where a.ctc_id=") +
              NumeroSQL(ctc_id));
    if (q.Eof()) return false;
    d.lido = RegistroLido(QStringLiteral("ctc"), QStringLiteral("ctc_id"), NumeroSQL(ctc_id));
    const auto campo = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    d.numero = campo("CTC_NUMERO");
    d.emissao = q.FieldByName(QStringLiteral("CTC_DATA_EMI")).AsDate();
    d.data = q.FieldByName(QStringLiteral("CTC_DATA")).AsDate();
    d.total = FormataValorVirgula(q.FieldByName(QStringLiteral("CTC_VT")).AsFloat());
    const int frete = campo("CTC_CIF_FOB").toInt();
    d.tipoFrete.clear();
    for (const QString& t : TiposFreteCTC())
        if (t.left(1).toInt() == frete && !campo("CTC_CIF_FOB").isEmpty()) d.tipoFrete = t;
    d.baseIcms = FormataValorVirgula(q.FieldByName(QStringLiteral("CTC_BC_ICMS")).AsFloat());
    d.icms = FormataValorVirgula(q.FieldByName(QStringLiteral("CTC_V_ICMS")).AsFloat());
    const QString modelo = campo("CTC_MODELO");
    d.modelo = ModelosCTC().last();
    for (const QString& m : ModelosCTC())
        if (m.startsWith(modelo) && !modelo.isEmpty()) d.modelo = m;
    d.serie = campo("CTC_SERIE");
    d.p_id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
    // The stored CFOP stays chosen while it is one of the carrier's state; else the second, as on a new one.
    const QStringList cfops = CfopsDaTransportadora(campo("P_UF"));
    d.cfop = cfops.contains(campo("CTC_CFOP")) ? campo("CTC_CFOP") : cfops.at(1);
    const QString nat = campo("IND_NAT_FRT");
    d.operacao = nat == u"0"   ? OperacoesCTC().at(0)
                 : nat == u"2" ? OperacoesCTC().at(1)
                 : nat == u"4" ? OperacoesCTC().at(2)
                               : OperacoesCTC().at(3);
    d.chave = campo("CTC_CHAVE");
    d.munOrigem = campo("CTC_COD_MUN_ORG");
    d.munDestino = campo("CTC_COD_MUN_DEST");
    return true;
}

bool ConhecimentoAberto(int ctc_id) {
    const TNQuery q(QStringLiteral("select ctc_data from ctc where ctc_id=") + NumeroSQL(ctc_id));
    if (q.Eof()) return false;
    if (Fechado(q.Fields(0).AsDate())) {
        MostraMensagem(MsgPeriodoFiscalFechado(q.Fields(0).AsDate()));
        return false;
    }
    return true;
}

bool ApagaConhecimento(int ctc_id) {
    if (!ConhecimentoAberto(ctc_id)) return false;
    const RegistroLido lido(QStringLiteral("ctc"), QStringLiteral("ctc_id"), NumeroSQL(ctc_id));
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar \ro registro selecionado?"), FocoSim))
        return false;
    return ReivindicaRegistroLido(lido, QStringLiteral("delete from ctc"));
}

bool DefineMunicipioConhecimento(int ctc_id, bool destino, int codigo) {
    const QString coluna = destino ? QStringLiteral("ctc_cod_mun_dest") : QStringLiteral("ctc_cod_mun_org");
    // Only a code still empty is set: another workstation may have set it meanwhile.
    TransacaoBanco t;
    const int linhas = t.Executa(QStringLiteral("update ctc set ") + coluna + u'=' + NumeroSQL(codigo) +
                                 QStringLiteral(" where ctc_id=") + NumeroSQL(ctc_id) +
                                 QStringLiteral(" and ") + coluna + QStringLiteral(" is null"));
    t.Confirma();
    return linhas > 0;
}
