#include "stock/declaracoes_importacao.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/frmpedevalor.h"
#include "core/numerosdatas.h"
#include "core/reivindica_registro.h"
#include "core/relogio_empresa.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "stock/dmob_estoque.h"
#include "stock/quantidades.h"
#include "taxrules/aliquotas_contribuicoes.h"

#include <array>

namespace DI {

namespace {

ServicosDI& Servicos() {
    static ServicosDI servicos;
    return servicos;
}

QString N(int valor) {
    return QString::number(valor);
}

QString V(Moeda valor) {
    return NumeroSQL(valor.ParaDouble());
}

} // namespace

Moeda LeDinheiroCampo(const QString& texto) {
    Moeda valor;
    if (!LeCentavosDigitados(texto, valor)) return Moeda(-1);
    return valor;
}

Moeda LeValorCampo(const QString& texto) {
    Moeda valor;
    if (!LeValorDigitado(texto, valor)) return Moeda(-1);
    return valor;
}

// Written as a quantity is: decimal comma, up to four places, no trailing zeros.
QString TextoCampo(Moeda valor) {
    return QuantidadeTexto(valor);
}

QString TextoCampo(double valor) {
    return TextoCampo(Moeda::DeDouble(valor));
}

int NovaDI() {
    const int id = Bdfb->novo_id(QStringLiteral("DI"), QStringLiteral("DI_ID"));
    Bdfb->ExecSQL(
        QStringLiteral("INSERT INTO DI(DI_ID,DI_NUMERO,DI_DATA,DI_PESO,DI_FRETE,DI_SEGURO,DI_VMLD,DI_"
                       "PIS,DI_COFINS,DI_TAXA,DI_CAPATAZIA,DI_SISCOMEX,DI_TOTAL_PRODUTOS,DI_TOTAL_"
                       "IPI,DI_TOTAL)VALUES(") +
        N(id) + QStringLiteral(",null,") + DataSQL(HojeEmpresa()) +
        QStringLiteral(",0,0,0,0,0,0,0,0,0,0,0,0)"));
    return id;
}

int DIInicial() {
    int id =
        Bdfb->SelectUmValor(
                QStringLiteral("select max(di_id)from di where di_situacao =\"A\" or di_situacao is null"))
            .toInt();
    if (id <= 0) id = Bdfb->SelectUmValor(QStringLiteral("select max(di_id)from di")).toInt();
    if (id <= 0) id = NovaDI();
    return id;
}

bool Calculada(int di_id) {
    return Bdfb->SelectUmValor(QStringLiteral("select di_situacao from di where di_id=") + N(di_id))
               .trimmed() == QStringLiteral("F");
}

namespace {

// The declaration of a row, for GravaNaDIAberta.
QString DIDe(const RegistroLido& di) {
    return QStringLiteral("(select di_id from di where ") + di.PelaChave() + u')';
}

QString DIDaAdicao(const QString& adicao) {
    return QStringLiteral("(select di_id from di_adicao where ") + adicao + u')';
}

QString DIDaAdicao(const RegistroLido& adicao) {
    return DIDaAdicao(adicao.PelaChave());
}

QString DIDoItem(const DI_ITEM_Lido& item) {
    return DIDaAdicao(QStringLiteral("ad_id=(select ad_id from di_item where dii_id=") + N(item.Chave()) +
                      u')');
}

// The header values as typed: the index of the first one below 0 with its message in `recusa`, or -1 with
// `valores` read.
int ConfereCabecalho(const CamposDI& c, std::array<Moeda, 9>& valores, QString& recusa) {
    const std::array<QString, 9> textos = {c.peso,   c.frete, c.seguro,    c.vmld,    c.pis,
                                           c.cofins, c.taxa,  c.capatazia, c.siscomex};
    static const std::array<const char*, 9> mensagens = {
        "Peso inválido.",       "Frete inválido.",     "Seguro inválido.",
        "VMLD inválido.",       "Pis inválido.",       "Cofins inválida.",
        "Taxa dolar inválida.", "Capatazia inválida.", "Taxa siscomex inválida.",
    };
    for (int i = 0; i < 9; ++i) {
        // The weight and the dollar's rate keep their decimals; the rest is money.
        const bool dinheiro = i != 0 && i != 6;
        valores[i] = dinheiro ? LeDinheiroCampo(textos[i]) : LeValorCampo(textos[i]);
        if (valores[i] < Moeda(0)) {
            recusa = dinheiro ? MotivoCentavosRecusados(textos[i], QString::fromUtf8(mensagens[i]))
                              : QString::fromUtf8(mensagens[i]);
            return i;
        }
    }
    return -1;
}

// The header's write, without WHERE: the claim names the row as it was read.
QString GravacaoCabecalho(const CamposDI& c, const std::array<Moeda, 9>& valores) {
    // The read-only totals hold what the calculation showed; anything else counts as 0.
    const auto total = [](const QString& t) {
        const Moeda m = LeValorCampo(t);
        return m < Moeda(0) ? Moeda(0) : m;
    };
    return QStringLiteral("UPDATE DI SET DI_NUMERO=") + TextoSQL(c.numero) + QStringLiteral(",DI_DATA=") +
           DataSQL(c.data) + QStringLiteral(",DI_PESO=") + V(valores[0]) + QStringLiteral(",DI_FRETE=") +
           V(valores[1]) + QStringLiteral(",DI_SEGURO=") + V(valores[2]) + QStringLiteral(",DI_VMLD=") +
           V(valores[3]) + QStringLiteral(",DI_PIS=") + V(valores[4]) + QStringLiteral(",DI_COFINS=") +
           V(valores[5]) + QStringLiteral(",DI_TAXA=") + V(valores[6]) + QStringLiteral(",DI_CAPATAZIA=") +
           V(valores[7]) + QStringLiteral(",DI_SISCOMEX=") + V(valores[8]) +
           QStringLiteral(",DI_TOTAL_PRODUTOS=") + V(total(c.totalProdutos)) +
           QStringLiteral(",DI_TOTAL_IPI=") + V(total(c.totalIpi)) + QStringLiteral(",DI_TOTAL=") +
           V(total(c.total));
}

} // namespace

RegistroLido DILida(int di_id) {
    return RegistroLido(QStringLiteral("DI"), QStringLiteral("DI_ID"), N(di_id));
}

RegistroLido AdicaoLida(int ad_id) {
    return RegistroLido(QStringLiteral("DI_ADICAO"), QStringLiteral("AD_ID"), N(ad_id));
}

DI_ITEM_Lido ItemLido(int dii_id) {
    return DI_ITEM_Lido(dii_id);
}

bool GravaNaDIAberta(const QString& di, const std::function<void(TransacaoBanco&)>& grava) {
    return EmTransacao([&](TransacaoBanco& t) {
        // Held until the operation ends: every write of a declaration's rows takes it first, and a
        // calculation closes it through the same row.
        if (t.Trava(QStringLiteral("update di set di_id=di_id where di_id=") + di +
                    QStringLiteral(" and di_situacao is distinct from \"F\"")) == 0)
            t.Recusa(Bdfb->SelectUmValor(QStringLiteral("select count(*)from di where di_id=") + di).toInt() >
                             0
                         ? MsgDICalculadaOutraEstacao
                         : MsgRegistroApagadoOutraEstacao);
        grava(t);
    });
}

bool GravaNaDIAberta(const QString& di, const QString& comando) {
    return GravaNaDIAberta(di,
                           [&](TransacaoBanco& t) { t.Reivindica(comando, MsgRegistroApagadoOutraEstacao); });
}

bool ApagaDI(const RegistroLido& di) {
    return GravaNaDIAberta(DIDe(di), [&](TransacaoBanco& t) {
        ReivindicaRegistroLido(t, di, QStringLiteral("delete from di"));
    });
}

int SalvaCabecalho(const RegistroLido& di, const CamposDI& c) {
    std::array<Moeda, 9> valores;
    QString recusa;
    const int falho = ConfereCabecalho(c, valores, recusa);
    if (falho >= 0) {
        MostraMensagem(recusa);
        return falho;
    }
    return GravaNaDIAberta(
               DIDe(di),
               [&](TransacaoBanco& t) { ReivindicaRegistroLido(t, di, GravacaoCabecalho(c, valores)); })
               ? -1
               : CabecalhoRecusado;
}

int SalvaCabecalho(TransacaoBanco& t, const RegistroLido& di, const CamposDI& c) {
    std::array<Moeda, 9> valores;
    QString recusa;
    const int falho = ConfereCabecalho(c, valores, recusa);
    if (falho >= 0) {
        // Told once the operation ends: the declaration is not held while the user reads it.
        t.AposConfirmar([recusa] { MostraMensagem(recusa); });
        return falho;
    }
    ReivindicaRegistroLido(t, di, GravacaoCabecalho(c, valores));
    return -1;
}

const QStringList& ViasTransporte() {
    static const QStringList vias{
        QStringLiteral("Marítima"),       QStringLiteral("Fluvial"),
        QStringLiteral("Lacustre"),       QStringLiteral("Aérea"),
        QStringLiteral("Postal"),         QStringLiteral("Ferroviária"),
        QStringLiteral("Rodoviária"),     QStringLiteral("Conduto / Rede de transmissão"),
        QStringLiteral("Meios próprios"), QStringLiteral("Entrada / Saída ficta"),
        QStringLiteral("Courier"),        QStringLiteral("Em mãos"),
        QStringLiteral("Por reboque")};
    return vias;
}

const QStringList& FormasImportacao() {
    static const QStringList formas{QStringLiteral("Por conta própria"),
                                    QStringLiteral("Por conta e ordem de terceiro"),
                                    QStringLiteral("Por encomenda")};
    return formas;
}

bool SalvaDesembaraco(const RegistroLido& di, const Desembaraco& d) {
    const QString uf = d.uf.trimmed().toUpper(), ufAdquirente = d.ufAdquirente.trimmed().toUpper();
    // the alphanumeric CNPJ (IN RFB 2.229/2024) keeps its letters
    const QString cnpj = NormalizaCPFCNPJ(d.cnpjAdquirente);
    // what the NF-e's vAFRMM carries (TDec_1302): 13 integer digits, 2 decimals
    Moeda afrmm;
    if (!d.afrmm.trimmed().isEmpty() &&
        (!LeValorDigitado(d.afrmm, afrmm, 2) || afrmm >= Moeda::DeBruto(10000000000000LL * Moeda::Escala)))
        afrmm = Moeda(-1);
    QString recusa;
    if (d.local.trimmed().size() > 60)
        recusa = QStringLiteral("O local do desembaraço cabe em 60 caracteres.");
    else if (!uf.isEmpty() && (!UFValida(uf) || uf == u"EX"))
        recusa = QStringLiteral("UF do desembaraço inválida.");
    else if (d.via < 0 || d.via > ViasTransporte().size())
        recusa = QStringLiteral("Via de transporte inválida.");
    else if (afrmm < Moeda())
        recusa = QStringLiteral("Valor do AFRMM inválido: a NF-e o leva com até 13 algarismos inteiros e 2 "
                                "casas decimais.");
    else if (d.intermedio < 1 || d.intermedio > FormasImportacao().size())
        recusa = QStringLiteral("Forma de importação inválida.");
    else if (d.intermedio != 1 && !ValidaCNPJ(cnpj))
        recusa = QStringLiteral("CNPJ do adquirente ou encomendante inválido.");
    else if (d.intermedio != 1 && (!UFValida(ufAdquirente) || ufAdquirente == u"EX"))
        recusa = QStringLiteral("UF do adquirente ou encomendante inválida.");
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa);
        return false;
    }
    const bool terceiro = d.intermedio != 1;
    return ReivindicaRegistroLido(
        di, QStringLiteral("update DI set DI_LOCAL_DESEMB=") + TextoSQL(d.local.trimmed()) +
                QStringLiteral(",DI_UF_DESEMB=") + TextoSQL(uf) + QStringLiteral(",DI_DATA_DESEMB=") +
                (d.data.isValid() ? DataSQL(d.data) : QStringLiteral("null")) +
                QStringLiteral(",DI_VIA_TRANSP=") + N(d.via) + QStringLiteral(",DI_AFRMM=") + V(afrmm) +
                QStringLiteral(",DI_INTERMEDIO=") + N(d.intermedio) + QStringLiteral(",DI_CNPJ_ADQUIRENTE=") +
                TextoSQL(terceiro ? cnpj : QString()) + QStringLiteral(",DI_UF_ADQUIRENTE=") +
                TextoSQL(terceiro ? ufAdquirente : QString()));
}

bool AlteraDadosNFeAdicao(const RegistroLido& adicao, const QString& fabricante, Moeda desconto,
                          const QString& drawback) {
    if (fabricante.trimmed().size() > 60) {
        MostraMensagem(QStringLiteral("O código do fabricante cabe em 60 caracteres."));
        return false;
    }
    const QString ato = SoNumeros(drawback);
    // MOC 4.00 I29a nDraw (NT 2013.005): the act of suspension has 11 digits (AAAANNNNNND), that of
    // exemption 9 (AANNNNNND); the schema's 1 to 20 characters take any, and the authority none other.
    const bool soZeros = !ato.isEmpty() && ato.count(u'0') == ato.size();
    if (ato.size() != drawback.trimmed().size() || !(ato.isEmpty() || ato.size() == 9 || ato.size() == 11) ||
        soZeros) {
        MostraMensagem(
            QStringLiteral("Número do ato concessório de drawback inválido: são 11 algarismos no "
                           "drawback suspensão (AAAANNNNNND) ou 9 no drawback isenção (AANNNNNND), "
                           "sem pontos nem barras, e não só zeros. Deixe vazio se não houver."));
        return false;
    }
    if (desconto < Moeda()) {
        MostraMensagem(QStringLiteral("Desconto inválido."));
        return false;
    }
    // no value of the calculation changes with them: kept on a calculated declaration too
    return ReivindicaRegistroLido(adicao, QStringLiteral("UPDATE DI_ADICAO SET AD_FABRICANTE=") +
                                              TextoSQL(fabricante.trimmed()) +
                                              QStringLiteral(",AD_DESCONTO=") + V(desconto) +
                                              QStringLiteral(",AD_DRAWBACK=") + TextoSQL(ato));
}

QString RegimeApuracao() {
    return Bdfb->SelectUmValor(QStringLiteral("select real_presumido from config")) == QStringLiteral("R")
               ? QStringLiteral("LUCRO REAL")
               : QStringLiteral("LUCRO PRESUMIDO");
}

AliquotasPisCofins AliquotasPorData(QDate data) {
    const Moeda cofins = AliquotaCofinsImportacao(data);
    const Moeda comAdicional = cofins + AdicionalCofinsImportacao(data);
    return {AliquotaPisImportacao(data), cofins, comAdicional, FormataMoedaCurta(cofins) + u'%',
            FormataMoedaCurta(comAdicional) + u'%'};
}

Moeda PisSugerido(Moeda cofins, Moeda pisAliq, Moeda cofinsAliq) {
    if (cofinsAliq == Moeda(0)) return Moeda(0);
    return TruncaCentavos(cofins * pisAliq / cofinsAliq);
}

bool PesoAdicaoValido(Moeda peso) {
    return peso > Moeda(0) && peso <= Moeda(999999);
}

bool PercentualValido(Moeda percentual) {
    return percentual >= Moeda(0) && percentual <= Moeda(100);
}

Moeda PercentualArredondado(Moeda percentual) {
    return Arredonda(percentual);
}

int ProximoNumeroAdicao(int di_id, int* ultimoFornecedor) {
    TNQuery q(QStringLiteral("select ad_numero,p_id from di_adicao where di_id=") + N(di_id) +
              QStringLiteral(" order by ad_numero desc"));
    if (ultimoFornecedor) *ultimoFornecedor = q.Eof() ? 0 : q.FieldByName(QStringLiteral("P_ID")).AsInteger();
    return q.Eof() ? 1 : q.FieldByName(QStringLiteral("AD_NUMERO")).AsInteger() + 1;
}

int InsereAdicao(const Adicao& a) {
    int id = 0;
    const bool gravou = GravaNaDIAberta(N(a.di_id), [&](TransacaoBanco& t) {
        id = Bdfb->novo_id(QStringLiteral("DI_ADICAO"), QStringLiteral("AD_ID"));
        t.Executa(
            QStringLiteral("INSERT INTO DI_ADICAO(AD_ID,DI_ID,AD_NUMERO,P_ID,AD_NCM,AD_PESO,AD_II,AD_IPI,"
                           "AD_PIS,AD_COFINS,AD_PIS_ALIQ,AD_COFINS_ALIQ)VALUES(") +
            N(id) + u',' + N(a.di_id) + u',' + N(a.numero) + u',' +
            (a.p_id > 0 ? N(a.p_id) : QStringLiteral("null")) + u',' + N(a.ncm) + u',' + V(a.peso) + u',' +
            V(a.ii) + u',' + V(a.ipi) + u',' + V(a.pis) + u',' + V(a.cofins) + u',' + V(a.pisAliq) + u',' +
            V(a.cofinsAliq) + u')');
    });
    return gravou ? id : 0;
}

bool AlteraFornecedor(const RegistroLido& adicao, int p_id) {
    return GravaNaDIAberta(DIDaAdicao(adicao), [&](TransacaoBanco& t) {
        ReivindicaRegistroLido(t, adicao, QStringLiteral("UPDATE DI_ADICAO SET P_ID=") + N(p_id));
        // The exporter's other additions of the declaration take the same supplier.
        TNQuery q(QStringLiteral("select di_id,ad_exportador from di_adicao where ") + adicao.PelaChave());
        const QString exportador = q.FieldByName(QStringLiteral("AD_EXPORTADOR")).AsString().trimmed();
        if (!exportador.isEmpty())
            t.Executa(QStringLiteral("UPDATE DI_ADICAO SET P_ID=") + N(p_id) + QStringLiteral(" WHERE ") +
                      CampoIgualTexto(QStringLiteral("ad_exportador"), exportador) +
                      QStringLiteral(" and di_id=") + N(q.FieldByName(QStringLiteral("DI_ID")).AsInteger()));
    });
}

bool AlteraValores(const RegistroLido& adicao, Moeda peso, Moeda ii, Moeda ipi, Moeda pisAliq, Moeda pis,
                   Moeda cofinsAliq, Moeda cofins) {
    return GravaNaDIAberta(DIDaAdicao(adicao), [&](TransacaoBanco& t) {
        ReivindicaRegistroLido(t, adicao,
                               QStringLiteral("UPDATE DI_ADICAO SET AD_PESO=") + V(peso) +
                                   QStringLiteral(",AD_II=") + V(ii) + QStringLiteral(",AD_IPI=") + V(ipi) +
                                   QStringLiteral(",AD_PIS_ALIQ=") + V(pisAliq) + QStringLiteral(",AD_PIS=") +
                                   V(pis) + QStringLiteral(",AD_COFINS_ALIQ=") + V(cofinsAliq) +
                                   QStringLiteral(",AD_COFINS=") + V(cofins));
    });
}

bool RemoveAdicao(const RegistroLido& adicao) {
    return GravaNaDIAberta(DIDaAdicao(adicao), [&](TransacaoBanco& t) {
        ReivindicaRegistroLido(t, adicao, QStringLiteral("delete from di_adicao"));
    });
}

bool ZeraIPI(int di_id) {
    return GravaNaDIAberta(N(di_id), QStringLiteral("update di_adicao set AD_IPI=0 where di_id=") + N(di_id));
}

bool InsereItem(int ad_id, const QString& mat_id, Moeda quant, double vucv) {
    return GravaNaDIAberta(DIDaAdicao(QStringLiteral("ad_id=") + N(ad_id)), [&](TransacaoBanco&) {
        TTab_DI_ITEM::Insert(ad_id, mat_id, QString(), quant, vucv);
    });
}

bool AlteraItem(const DI_ITEM_Lido& item, Moeda quant, double vucv) {
    return GravaNaDIAberta(DIDoItem(item),
                           [&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, item, quant, vucv); });
}

double VucvDoItem(int dii_id) {
    TNQuery q(QStringLiteral("select dii_vucv from di_item where dii_id=") + N(dii_id));
    return q.Eof() ? 0 : q.Fields(0).AsFloat();
}

bool AlteraCodigoItem(const DI_ITEM_Lido& item, const QString& mat_id) {
    return GravaNaDIAberta(DIDoItem(item), [&](TransacaoBanco& t) { TTab_DI_ITEM::Update(t, item, mat_id); });
}

bool RemoveItem(const DI_ITEM_Lido& item) {
    return GravaNaDIAberta(DIDoItem(item), [&](TransacaoBanco& t) { TTab_DI_ITEM::Delete(t, item); });
}

bool QuantidadeItemValida(Moeda quantidade) {
    return quantidade > Moeda(0) && quantidade <= Moeda(9999999);
}

bool ValorItemValido(double vucv) {
    return vucv > 0 && vucv <= 9999999;
}

bool ProdutoImportadoOuAvisa(const QString& mat_id) {
    const QString origem = Bdfb->SelectUmValor(
        QStringLiteral("select mat_origem from materiais where mat_id=") + TextoSQL(mat_id));
    if (origem == QStringLiteral("1") || origem == QStringLiteral("6")) return true;
    MostraMensagem(QStringLiteral("O ítem \"") + mat_id + QStringLiteral(" - ") +
                   TdmoB::MATDESCRICAO(mat_id) +
                   QStringLiteral("\" não pode ser inserido nessa DI porque ele não está cadastrado como "
                                  "importado."));
    return false;
}

// The NCM is written with its leading zeros kept, as products store it.
QString SQLProdutosDaNCM(int ncm) {
    return QStringLiteral("select mat_id,mat_descricao from materiais where MAT_NCM=") +
           TextoSQL(MascaraNCM(ncm));
}

QString SQLProdutosImportadosDaNCM(int ncm) {
    return QStringLiteral(
               "select mat_id,mat_descricao from materiais where mat_origem in (\"1\",\"6\") and MAT_NCM=") +
           TextoSQL(MascaraNCM(ncm));
}

ServicosDI InstalaServicosDI(ServicosDI servicos) {
    std::swap(Servicos(), servicos);
    return servicos;
}

const ServicosDI& ServicosInstaladosDI() {
    return Servicos();
}

} // namespace DI
