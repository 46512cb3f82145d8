#include "notes/notas_itens_entrada.h"
#include "taxrules/situacao_icms.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/documentos.h"
#include "core/ncmestados.h"
#include "core/numerosdatas.h"
#include "core/preco_unitario.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/dialogos_nota_apoio.h"
#include "notes/notas_itens_alteracoes.h"
#include "notes/notas_itens_totais.h"
#include "notes/trava_orcamento.h"
#include "shell/instalacao.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/cfop.h"
#include "taxrules/isencao_informatica.h"
#include "taxrules/situacao_ipi.h"
#include "taxrules/tributacao_estados.h"

#include <initializer_list>

namespace {

const Moeda Cem = Moeda(100);

bool Um(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

bool Um(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (v == QLatin1String(x)) return true;
    return false;
}

// The code's first digit: the character after the origin digit.
QChar Digito(const QString& cst) {
    return cst.size() >= 2 ? cst.at(1) : QChar(u' ');
}

bool DigitoEm(const QString& cst, const char* digitos) {
    return QString::fromLatin1(digitos).contains(Digito(cst));
}

QString Codigo(QChar origem, const char* codigo) {
    return QString(origem) + QLatin1String(codigo);
}

bool SemSubstituicaoAoConsumidor(const ContextoEntrada& c) {
    return c.cfop > 5000 && c.cfop < 6000 && c.NoEstado() && (c.NFCe() || c.NaoContribuinte());
}

// The situation without its substitution: 10 taxed (00), 30 exempt (40), 70 with a reduced base (20).
QString SemSubstituicao(const QString& cst) {
    const QChar d = Digito(cst);
    return cst.left(1) + QLatin1String(d == u'1' ? "00" : d == u'3' ? "40" : "20");
}

bool OrigemImportada(QChar o) {
    return o == u'1' || o == u'6';
}

QString Num(Moeda m) {
    return NumeroSQL(m.ParaDouble());
}

// The received document's value of the line where the note must keep it: quantity × price gives another
// within the one cent the authority lets through (a price changed since, Tira IPI, is no longer the
// document's line).
std::optional<Moeda> ValorDoDocumentoGuardado(const ItemInserido& it) {
    if (it.valorDocumento < Moeda(0)) return std::nullopt;
    const double preco = it.precoExato.isEmpty() ? it.preco.ParaDouble() : it.precoExato.toDouble();
    const Moeda calculado = Arredonda(ValorDoItem(it.quant, preco));
    const Moeda diferenca = it.valorDocumento - calculado;
    if (diferenca == Moeda() || diferenca > Moeda::DeBruto(100) || diferenca < Moeda::DeBruto(-100))
        return std::nullopt;
    return it.valorDocumento;
}

} // namespace

void LeGrupoEntrada(ContextoEntrada& c, const QString& cnpjEmpresa) {
    c.grupo = InterruptorEmpresa(QStringLiteral("GrupoVesko"), cnpjEmpresa);
    c.filialA = InterruptorEmpresa(QStringLiteral("GrupoFilialA"), cnpjEmpresa);
    c.filialB = InterruptorEmpresa(QStringLiteral("GrupoFilialB"), cnpjEmpresa);
    c.filialC = InterruptorEmpresa(QStringLiteral("GrupoFilialC"), cnpjEmpresa);
    c.matriz = InterruptorEmpresa(QStringLiteral("GrupoMatriz"), cnpjEmpresa);
    c.semChecagemEstoque = InterruptorEmpresa(QStringLiteral("SemChecagemEstoqueItem"), cnpjEmpresa);
    c.parceiroFilialA = c.parceiroFilialB = false;
    if ((c.filialA || c.filialB) && c.p_id > 0) {
        const QString cnpj = NormalizaCPFCNPJ(Bdfb->SelectUmValor(
            QStringLiteral("select p_cpf_cnpj from cliente where p_id=") + QString::number(c.p_id)));
        if (!cnpj.isEmpty()) {
            c.parceiroFilialA = InterruptorEmpresa(QStringLiteral("GrupoFilialA"), cnpj);
            c.parceiroFilialB = InterruptorEmpresa(QStringLiteral("GrupoFilialB"), cnpj);
        }
    }
}

QString ProdutoEntrada::NcmDigitos() const {
    return SoNumeros(ncm);
}

bool LeProdutoEntrada(const QString& mat_id, ProdutoEntrada& p) {
    TNQuery q(QStringLiteral("select * from materiais where mat_id=") + TextoSQL(mat_id.trimmed()));
    if (q.Eof()) return false;
    auto t = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsString().trimmed(); };
    auto m = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).AsMoeda(); };
    p.id = t("MAT_ID");
    p.pk = q.FieldByName(QStringLiteral("MAT_PK")).AsInteger();
    p.ativo = t("MAT_ATIVO");
    p.ncm = t("MAT_NCM");
    p.descricao = t("MAT_DESCRICAO");
    p.descCF = t("MAT_DESC_CF");
    p.cstInt = t("MAT_CST_INT");
    p.cstFora = t("MAT_CST_FORA");
    p.pm = t("MAT_PM");
    p.cdStBa = t("MAT_CD_ST_BA");
    p.ns = t("MAT_NS");
    const QString origem = t("MAT_ORIGEM");
    // An origin that is not a digit is read as national.
    p.origem = !origem.isEmpty() && origem.at(0).isDigit() ? origem.at(0) : QChar(u'0');
    p.prven = m("MAT_PRVEN");
    p.rbc = m("MAT_RBC_ICMS");
    p.mvaInt = m("MAT_MVA_INT");
    p.mvaFora = m("MAT_MVA_FORA");
    p.tipop = q.FieldByName(QStringLiteral("MAT_TIPOP")).AsInteger();
    return true;
}

QString ProdutoDoNumeroSerie(const QString& codigo) {
    bool ok = false;
    const qlonglong n = codigo.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return {};
    const QString pk =
        Bdfb->SelectUmValor(QStringLiteral("select mat_pk from ns_comp where nsc_id=") + QString::number(n));
    return pk.isEmpty() ? QString() : TdmoB::mat_id(pk.toInt());
}

void SituacaoIcmsItem(const ContextoEntrada& c, const ProdutoEntrada& p, PreparoItem& r) {
    const QChar o = p.origem;
    const int cfop = c.cfop;
    const int resto = cfop % 1000;
    const QString ncm = p.NcmDigitos();
    QString& cst = r.cst;
    // From the partner's state.
    if (c.NoEstado())
        cst = QString(o) + p.cstInt;
    else if (c.ufParceiro == QStringLiteral("EX"))
        cst = Codigo(o, "41");
    else
        cst = QStringLiteral("CAD");
    // By CFOP, first rule that applies. A bonus, gift or giveaway (x910) is an exit at any title, taxed as
    // a sale is (LC 87/1996 art. 12 I), and so is a free sample outside its exemption's conditions.
    if (c.amostraIsenta)
        cst = Codigo(o, "40");
    else if (resto > 900 &&
             !Um(cfop, {1910, 1917, 1918, 1949, 2910, 2912, 2913, 2917, 2918, 2949, 5910, 5911,
                        5917, 5918, 5927, 5928, 5949, 6910, 6911, 6912, 6913, 6917, 6918, 6949}))
        cst = Codigo(o, SuspensaoConsertoBA(c.ufEmpresa, cfop) ||
                                !IncisoSuspensaoBA(c.ufEmpresa, cfop, c.data.date()).isEmpty()
                            ? "50"
                            : "41");
    else if (cfop < 5000 && Um(resto, {406, 407, 551, 556}))
        cst = Codigo(o, "90");
    else if (Um(resto, {552, 554, 555, 557}))
        cst = Codigo(o, "41");
    else if (TCfopClass::Eh_Cfop_Ressarcimento_St(cfop))
        cst = Codigo(o, "90"); // a ressarcimento of ST: no own tax, the ST withheld stated apart
    else if (cfop == 5124)
        cst = Codigo(o, "51");
    else if (cfop == 6124)
        cst = Codigo(o, "00");
    else if (Um(cfop, {3101, 3102, 3126, 7201, 7202, 7210, 7553, 7556}))
        cst = Codigo(o, c.diferimento ? "51" : "00");
    if (cst == QStringLiteral("CAD")) {
        if (c.ufEmpresa == QStringLiteral("SE") && cfop < 5000 && p.cstInt == QStringLiteral("60"))
            cst = Codigo(o, "60");
        else
            cst = QString(o) + p.cstFora;
    }
    // Computer goods in Bahia.
    if (c.ufEmpresa == QStringLiteral("BA") &&
        Um(cfop, {1151, 1152, 1200, 1201, 1202, 1949, 2151, 2152, 2200, 2201, 2202, 2949}) &&
        Um(ncm, {"84715010", "84713012", "84713019", "84713090"}) && p.tipop == 3)
        cst = Codigo(o, "41");
    // Inside the state a transfer to another establishment of the owner is no taxable event any more.
    // (5150 is the note's code for the pair 5151/5152)
    if (cfop >= 5150 && cfop <= 5152 && TransferenciaSemFatoGerador(c.data.date())) cst = Codigo(o, "41");
    // Transfers inside the group.
    if ((cfop >= 1150 && cfop <= 1152) || (cfop >= 5150 && cfop <= 5152))
        if (c.filialA && c.parceiroFilialB) cst = Codigo(o, "41");
    if (c.filialB && c.parceiroFilialA) cst = Codigo(o, "41");

    r.mva = Moeda(-1);
    r.aliqSt = Moeda(-1);
    const bool filialAComSt = c.filialA && p.cdStBa != QStringLiteral("S");
    const bool isento = c.NaoContribuinte();
    if (DigitoEm(cst, "016") && Um(ncm, {"85171300", "85171431", "85235200"}) &&
        c.ufEmpresa != QStringLiteral("BA")) {
        // Telephone and media goods outside Bahia.
        auto comoImportado = [&] {
            r.aliqSt = TdmoB::AliqIcmsInterestadual(c.ufParceiro, c.ufParceiro, c.data);
            r.mva = MvaCelular(c.data.date());
            cst = Codigo(o, "10");
        };
        if (c.NFCe()) {
            cst = Codigo(o, "60");
        } else if (cfop > 6000 && cfop < 7000 && !isento) {
            if (c.ufEmpresa == QStringLiteral("SE") ||
                Um(c.ufParceiro, {"AC", "CE", "ES", "MG", "PR", "RS", "RO", "SC", "DF", "AM", "SP"})) {
                cst = Codigo(o, "00");
            } else {
                const Moeda operacao =
                    AliqIcmsInterestadualDaMercadoria(o, c.ufEmpresa, c.ufParceiro, c.data.date());
                r.aliqSt = TdmoB::AliqIcmsInterestadual(c.ufParceiro, c.ufParceiro, c.data);
                const double mva = ((1 - operacao.ParaDouble() / 100) / (1 - r.aliqSt.ParaDouble() / 100) *
                                        (1 + MvaCelular(c.data.date()).ParaDouble() / 100) -
                                    1) *
                                   100;
                r.mva = Moeda::DeDouble(mva);
                cst = Codigo(o, "10");
            }
        } else if (cfop > 5000 && cfop < 6000 && !isento) {
            if (OrigemImportada(o)) {
                comoImportado();
            } else if (o == u'2' || o == u'7') {
                if (filialAComSt)
                    comoImportado();
                else
                    cst = Codigo(o, "60");
            } else if (p.pm == QStringLiteral("S")) {
                r.aliqSt = Moeda(0);
                r.mva = MvaCelular(c.data.date());
                cst = Codigo(o, "10");
            } else if (filialAComSt) {
                comoImportado();
            } else {
                cst = Codigo(o, "60");
            }
        } else if (cfop > 5000 && cfop < 6000) {
            if (OrigemImportada(o))
                cst = Codigo(o, "00");
            else if (o == u'2' || o == u'7')
                cst = Codigo(o, filialAComSt ? "00" : "60");
            else if (p.pm == QStringLiteral("S"))
                cst = Codigo(o, "00");
            else
                cst = Codigo(o, filialAComSt ? "00" : "60");
        } else if (cfop < 2000) {
            cst = Codigo(o, filialAComSt ? "00" : "60");
        }
    } else if (DigitoEm(cst, "01") && cfop >= 5001 && c.ufEmpresa == QStringLiteral("BA") &&
               c.ufParceiro == QStringLiteral("SE") && !isento && (c.matriz || c.filialC || c.filialA)) {
        // Sales from Bahia to Sergipe.
        if (NcmSubstituicaoSE(ncm)) {
            const Moeda operacao = AliqIcmsInterestadualImportado(o, c.data.date())
                                       .value_or(AliqIcmsInterestadualGeral(c.data.date()));
            Moeda interna;
            r.mva = TdmoB::MVA_Sergipe_novo(ncm, operacao, interna, c.data);
            r.aliqSt = interna;
            if (r.mva == Moeda(-1)) {
                r.recusa = QStringLiteral("O ítem \"") + p.id + QStringLiteral(" - ") + p.descricao +
                           QStringLiteral("\" não pode ser inserido nessa nota.\rMVA SE não encontrado.\r") +
                           MascaraNCM(ncm.toInt()) + QStringLiteral("\r\rTente atualizar tabelas.");
                r.limpaCodigo = r.limpaDescricao = true;
                return;
            }
            cst = Codigo(o, "10");
        } else {
            cst = Codigo(o, "00");
        }
    }
    if (cst.mid(1) == QStringLiteral("10") && !c.NoEstado() && isento) cst = Codigo(o, "60");
    // A sale to the final consumer inside the state (the counter's NFC-e, a buyer without registration) has
    // no later operation whose tax a substitution would anticipate (LC 87/1996 art. 6º and art. 8º, II): the
    // seller's own ICMS alone, and the CFOP of an ordinary sale (the NFC-e takes no 5.401/5.403).
    if (SemSubstituicaoAoConsumidor(c) && DigitoEm(cst, "137")) cst = SemSubstituicao(cst);
    if (c.incidImp == u'N') cst = Codigo(o, "41");
    if (cfop < 5000 && c.tipo != QStringLiteral("DV") && DigitoEm(cst, "137")) cst[1] = u'6';
    r.rbc = DigitoEm(cst, "27") || (Digito(cst) == u'9' && cfop > 5000)
                ? ReducaoBaseIcmsItem(c.ufEmpresa, c.ufParceiro, cst, cfop, ncm, c.data.date(), p.rbc)
                : Moeda(0);
}

PreparoItem PreparaItem(const ContextoEntrada& c, const ProdutoEntrada& p) {
    PreparoItem r;
    const QString ncm = p.NcmDigitos();
    const QString nome = QStringLiteral("O ítem \"") + p.id + QStringLiteral(" - ") + p.descricao;
    if (p.ativo == QStringLiteral("N")) {
        r.recusa = QStringLiteral("Produto inativo.");
        r.limpaCodigo = true;
        return r;
    }
    if (c.ufEmpresa == QStringLiteral("BA") && c.NoEstado() && !ncm.startsWith(QStringLiteral("85232")) &&
        !ncm.startsWith(QStringLiteral("85234"))) {
        const QChar reduzida =
            NcmCargaReduzidaBA(ncm, p.descricao, c.data, QDateTime(DataInicioMidiaBA, QTime(0, 0)));
        if (reduzida == u'N' && p.cstInt == QStringLiteral("20")) {
            r.recusa =
                QStringLiteral("Esse NCM não tem redução de base de cálculo de ICMS pois não faz parte do "
                               "Artigo 266. Corrija o cadastro antes de continuar.");
            return r;
        }
        if (reduzida == u'S' && p.cstInt == QStringLiteral("00")) {
            r.recusa =
                QStringLiteral("Esse NCM tem redução de base de cálculo de ICMS pois está no Artigo 266. "
                               "Corrija o cadastro antes de continuar.");
            return r;
        }
    }
    r.loteVisivel = !c.NFCe() && p.pm == QStringLiteral("S");
    if ((c.cfop == 3101 || c.cfop == 3102) && !OrigemImportada(p.origem)) {
        r.recusa =
            nome + QStringLiteral("\" não pode ser inserido nessa nota porque ele não está cadastrado como "
                                  "importado.");
        return r;
    }
    if (Um(c.cfop, {1101, 1102, 2101, 2102}) && OrigemImportada(p.origem)) {
        r.recusa =
            nome +
            QStringLiteral("\" não pode ser inserido nessa nota porque ele está cadastrado como importado.");
        return r;
    }
    r.descricao = c.NFCe() && !p.descCF.isEmpty() ? p.descCF : p.descricao;
    r.ipi = Moeda(0);
    if (c.cfop >= 5001 && c.cfop <= 6999 && (OrigemImportada(p.origem) || p.pm == QStringLiteral("S")) &&
        TCfopClass::CFOP_Inside_Ipi(c.cfop)) {
        const Moeda tipi = AliquotaDaTipi(ncm);
        if (tipi == Moeda(-1)) {
            r.recusa = QStringLiteral("O NCM \"") + MascaraNCM(ncm.toInt()) +
                       QStringLiteral("\" não foi encontrado na Tabela do IPI (TIPI).\r\r") + nome +
                       QStringLiteral("\" não pode ser inserido nessa nota.\r\rTente atualizar tabelas.");
            r.limpaCodigo = r.limpaDescricao = true;
            r.ipi = Moeda(0);
            return r;
        }
        r.ipi = tipi;
    }
    if (c.cfop > 5000 && c.grupo && !c.filialA && !c.filialC) r.ipi = Moeda(0);
    if (c.NFCe() && r.ipi > Moeda(0)) {
        r.recusa = QStringLiteral("Esse ítem não pode ser inserido numa NFCe pois tem incidência de IPI.");
        r.limpaCodigo = true;
        return r;
    }
    if (c.CT >= 200 && !Um(c.CT, {212, 213, 231, 232, 233, 234, 238, 239, 243}))
        r.preco = Arredonda(p.prven * (Moeda(1) + c.variacaoPreco / Cem));
    else
        r.preco = Moeda(0);
    SituacaoIcmsItem(c, p, r);
    return r;
}

QString QuantidadeDigitada(const QString& texto, bool fracionada) {
    Moeda q;
    if (!LeValorDigitado(texto.trimmed(), q)) q = Moeda(0);
    if (fracionada) return FormataMoedaCurta(q);
    return QString::number(q.Bruto() / Moeda::Escala);
}

Moeda QuantidadeInsercao(const QString& texto, bool fracionada) {
    Moeda q;
    if (!LeValorDigitado(texto.trimmed(), q)) return Moeda(0);
    if (!fracionada && q.Bruto() % Moeda::Escala != 0) return Moeda(0);
    return q;
}

Moeda PrecoDigitado(const QString& texto) {
    // Typed with the decimals the item keeps; this four-decimal copy serves only the checks of limits.
    const QString exato = PrecoDigitadoExato(texto);
    Moeda p;
    return !exato.isEmpty() && Moeda::DeTexto(exato, p) ? p : Moeda(0);
}

QString PrecoDigitadoExato(const QString& texto) {
    QString decimal;
    return LeDecimalDigitado(texto, CasasPrecoUnitario, decimal) ? decimal : QString();
}

QString ValoresItemForaDoLimite(Moeda quant, Moeda preco) {
    if (quant > Moeda(999999999)) return QStringLiteral("Quantidade acima do limite de 999.999.999.");
    if (preco > Moeda::DeBruto(99999999999LL * Moeda::Escala))
        return QStringLiteral("Preço acima do limite de 99.999.999.999,00.");
    // Multiplied apart from Moeda, whose product would wrap long before this limit is reached.
    const __int128 total = static_cast<__int128>(quant.Bruto()) * preco.Bruto();
    const __int128 limite = static_cast<__int128>(9999999999999) * Moeda::Escala * Moeda::Escala;
    if (total > limite) return QStringLiteral("Valor total do ítem acima do limite de 9.999.999.999.999,00.");
    return {};
}

QString AvisoValorAlto(int CT, Moeda quant, Moeda preco) {
    const Moeda valor = quant * preco;
    if (CT >= 200 && valor > Moeda(50000))
        return QStringLiteral("ATENÇÃO\r\rFoi informado um \"Valor Total do Ítem\" superior a R$ 50.000,00 "
                              "(Cinquenta mil reais).\r\rVerifique se está correto.");
    if (CT < 200 && valor > Moeda(150000))
        return QStringLiteral("ATENÇÃO\r\rFoi informado um \"Valor Total do Ítem\" superior a R$ 150.000,00 "
                              "(Cento e cinquenta mil reais).\r\rVerifique se está correto.");
    if (preco > Moeda(10000))
        return QStringLiteral(
            "ATENÇÃO\r\rFoi informado um \"Valor Unitário do Ítem\" superior a R$ 10.000,00 "
            "(Dez mil reais).\r\rVerifique se está correto.");
    return {};
}

IpiItem CalculaIpiItem(const ContextoEntrada& c, QChar finalidade, Moeda quant, double preco, Moeda aliq,
                       Moeda despesa, bool tiraIpi, const IpiDoDocumento& documento) {
    IpiItem r;
    r.aliq = aliq;
    r.despesa = despesa;
    r.preco = Moeda::DeDouble(preco);
    const Moeda valor = ValorDoItem(quant, preco);
    const bool doDocumento = documento.ValeParaProdutos(Arredonda(valor));
    // An IPI the document states by unit (qUnid × vUnid) has no rate: it is taken as stated.
    const bool porUnidade = aliq <= Moeda(0) && doDocumento && documento.valor > Moeda(0);
    if ((aliq > Moeda(0) || porUnidade) && c.tipo != QStringLiteral("DV") &&
        ((c.cfop < 3000 && finalidade != u'I') || (c.grupo && !c.filialC && !c.filialA))) {
        // A document's line keeps the other charges it states beside its IPI.
        r.ipiNaDespesa = doDocumento ? documento.valor : valor * aliq / Cem;
        r.despesa = doDocumento ? despesa + documento.valor : r.ipiNaDespesa;
        r.despesaDoIpi = true;
        r.aliq = Moeda(0);
    }
    // Without a rate there is no IPI to take out: the price keeps its decimals.
    if (tiraIpi && r.aliq != Moeda(0)) {
        r.preco = r.preco / (Moeda(1) + r.aliq / Cem);
        r.precoSemIpi = true;
    }
    const Moeda valorSemIpi = r.precoSemIpi ? quant * r.preco : valor;
    r.base = r.aliq > Moeda(0) ? Arredonda(valorSemIpi) : Moeda(0);
    r.valor = valorSemIpi * r.aliq / Cem;
    if ((r.aliq > Moeda(0) || (porUnidade && !r.despesaDoIpi)) && doDocumento) {
        r.base = documento.base >= Moeda(0) ? documento.base : r.base;
        r.valor = documento.valor;
    }
    r.cst = CstIpiItem(c.cfop, r.valor > Moeda(0) ? Moeda(1) : r.aliq, QString());
    return r;
}

Moeda IcmsDoDocumentoDigitado(const IpiItem& ipi, QChar finalidade, Moeda valor, Moeda rbc, Moeda aliqIcms) {
    if (!ipi.despesaDoIpi || finalidade != u'C' || aliqIcms <= Moeda(0)) return Moeda(0);
    return IcmsDaOperacao(valor, rbc, aliqIcms);
}

Moeda ReducaoBaseSt(const ContextoEntrada& c, const ProdutoEntrada& p) {
    const bool internaReduzida = p.cstInt == QStringLiteral("20") || p.cstInt == QStringLiteral("70");
    return internaReduzida && c.NoEstado() ? p.rbc : Moeda(0);
}

Moeda BaseStItem(Moeda despesa, Moeda quant, Moeda preco, Moeda aliqIpi, Moeda mva, Moeda rbc) {
    return BaseStItem(despesa, quant * preco, aliqIpi, mva, rbc);
}

Moeda BaseStItem(Moeda despesa, Moeda valor, Moeda aliqIpi, Moeda mva, Moeda rbc) {
    // each percentage multiplied before it is divided, so that no factor is cut to four decimals
    return (despesa + valor + valor * aliqIpi / Cem) * (Cem + mva) / Cem * (Cem - rbc) / Cem;
}

bool ItemPisCofinsImportacao(const ContextoEntrada& c) {
    return (c.ufParceiro == QStringLiteral("EX") && c.cfop < 5000) || Um(c.cfop, {7201, 7202, 7553, 7556});
}

QString AtoDrawbackDoItemDI(int dii_id) {
    if (dii_id <= 0) return {};
    return SoNumeros(
        Bdfb->SelectUmValor(QStringLiteral("select a.ad_drawback from di_item i join di_adicao a on "
                                           "a.ad_id=i.ad_id where i.dii_id=") +
                            QString::number(dii_id)));
}

Moeda BasePisCofinsImportacao(Moeda cofValor, Moeda cofAliq) {
    // Without a COFINS rate there is no base to go back to.
    if (cofAliq == Moeda(0)) return Moeda(0);
    return cofValor / cofAliq * Cem;
}

Moeda PisPropostoImportacao(Moeda cofValor, Moeda pisAliq, Moeda cofAliq) {
    if (cofAliq == Moeda(0)) return Moeda(0);
    return TruncaCentavos(cofValor * pisAliq / cofAliq);
}

bool ChecaEstoqueItem(const ContextoEntrada& c, bool carregadaArquivo) {
    if (c.semChecagemEstoque || carregadaArquivo || c.CT <= 200) return false;
    const int ct = c.CT;
    return !((ct >= 207 && ct <= 210) || ct == 216 || ct == 219 || (ct >= 221 && ct <= 223) ||
             (ct >= 225 && ct <= 231) || ct == 234 || (ct >= 237 && ct <= 239) || (ct >= 243 && ct <= 245));
}

Moeda DisponivelItem(const ProdutoEntrada& p, int itemAlterado) {
    Moeda propria;
    if (itemAlterado > 0) {
        // The item's quantity as the committed sum counts it: reserved on an open sale quote of place 1.
        const QString quant = Bdfb->SelectUmValor(
            QStringLiteral("select i.itn_quant from itemns i join notas n on n.not_id=i.not_id where "
                           "i.itn_id=") +
            QString::number(itemAlterado) + QStringLiteral(" and i.mat_id=") + TextoSQL(p.id) +
            QStringLiteral(" and i.itn_reservado=\"S\" and n.not_situacao=\"O\" and n.not_dh_c is null "
                           "and n.not_es=\"S\" and n.est_id=1"));
        if (!quant.isEmpty() && !Moeda::DeTexto(quant, propria)) propria = Moeda();
    }
    return TdmoB::SaldoEstoque(p.pk, 1) - Moeda(TdmoB::SaldoLinhaMontagem(p.id)) + propria;
}

int TextoProdutoNota(const QString& tipo, const QString& mat_id) {
    if (!Um(tipo, {"V", "VC", "T", "I"})) return 0;
    const QString texto =
        Bdfb->SelectUmValor(QStringLiteral("select mat_msg_nf from materiais where mat_id=") +
                            TextoSQL(mat_id))
            .trimmed();
    if (texto.isEmpty()) return 0;
    const QString busca =
        QStringLiteral("select first 1 txt_id from texto where txt_texto=") + TextoSQL(texto);
    QString id = Bdfb->SelectUmValor(busca);
    if (id.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("INSERT INTO TEXTO(TXT_ID,TXT_TEXTO)VALUES(") +
                      SQLProximoId(QStringLiteral("TEXTO"), QStringLiteral("TXT_ID")) + u',' +
                      TextoSQL(texto) + u')');
        id = Bdfb->SelectUmValor(busca);
    }
    return id.toInt();
}

int InsereItemNota(int not_id, int cfopArmazenado, const ItemInserido& it,
                   const std::function<void()>& totais) {
    int chave = it.itn_id;
    // An altered item of this note is replaced under its key; a key held by another note is not taken.
    bool alterado = false;
    if (chave != 0) {
        const QString dono = Bdfb->SelectUmValor(QStringLiteral("select not_id from itemns where itn_id=") +
                                                 QString::number(chave));
        if (dono == QString::number(not_id))
            alterado = true;
        else if (!dono.isEmpty())
            chave = 0;
    }
    if (chave == 0)
        chave = Bdfb->SelectUmValor(QStringLiteral("select gen_id(gen_itemns_itn_id,1) from rdb$database"))
                    .toInt();
    if (chave <= 0) throw AbortaSilencioso{};
    QStringList colunas = {
        "ITN_ID",    "NOT_ID",       "MAT_ID",       "MAT_DESCRICAO", "ITN_CFOP",   "ITN_QUANT", "ITN_PRVEN",
        "CST_ID",    "MAT_RBC_ICMS", "ITN_BC_ICMS",  "ITN_ICMS",      "ITN_VICMS",  "ITN_MVA",   "MAT_RBC_ST",
        "ITN_BC_ST", "ITN_ICMS_ST",  "ITN_VICMS_ST", "CST_IPI",       "ITN_BC_IPI", "MAT_IPI",   "ITN_VIPI"};
    QStringList valores = {QString::number(chave),
                           QString::number(not_id),
                           TextoSQL(it.mat_id),
                           TextoSQL(CortaTexto(it.descricao.trimmed(), 100)),
                           QString::number(it.cfop),
                           Num(it.quant),
                           it.precoExato.isEmpty() ? Num(it.preco) : it.precoExato,
                           TextoSQL(it.cst),
                           Num(it.rbc),
                           FormataValorPonto(it.baseIcms),
                           Num(it.aliqIcms),
                           FormataValorPonto(it.valorIcms),
                           Num(it.mva),
                           Num(it.rbcSt),
                           FormataValorPonto(it.baseSt),
                           Num(it.aliqSt),
                           FormataValorPonto(it.valorSt),
                           TextoSQL(it.cstIpi),
                           FormataValorPonto(it.baseIpi),
                           FormataValorPonto(it.aliqIpi),
                           FormataValorPonto(it.valorIpi)};
    if (it.importacao) {
        colunas << "PIS_CST"
                << "PIS_BC"
                << "PIS_ALIQ"
                << "PIS_VALOR"
                << "COF_CST"
                << "COF_BC"
                << "COF_ALIQ"
                << "COF_VALOR";
        valores << TextoSQL(it.cstPis) << FormataValorPonto(it.pisBase) << Num(it.pisAliq)
                << FormataValorPonto(it.pisValor) << TextoSQL(it.cstPis) << FormataValorPonto(it.cofBase)
                << Num(it.cofAliq) << FormataValorPonto(it.cofValor);
    }
    colunas << "LOP_ID"
            << "ITN_COMP"
            << "ITN_PM"
            << "ITN_RESERVADO"
            << "ITN_DESPESA"
            << "ITN_FRET_SEG"
            << "TXT_ID"
            << "ITN_AICMS_DESTACADO"
            << "ITN_VICMS_DESTACADO"
            << "ITN_ST_PAGO";
    valores << (it.lote > 0 ? QString::number(it.lote) : QStringLiteral("null"))
            << (it.componentes ? QStringLiteral("'S'") : QStringLiteral("' '"))
            << TextoSQL(QString(it.produzido))
            << (it.reservado ? QStringLiteral("'S'") : QStringLiteral("null")) << Num(it.despesa)
            << QStringLiteral("0") << (it.txt_id > 0 ? QString::number(it.txt_id) : QStringLiteral("null"))
            << Num(it.aliqIcmsDest) << Num(it.icmsDest) << Num(it.stPago);
    if (it.pDevol > Moeda()) {
        colunas << "ITN_PDEVOL";
        valores << FormataValorPonto(it.pDevol);
    }
    if (it.valorIpiDevol > Moeda()) {
        colunas << "ITN_VIPIDEVOL";
        valores << FormataValorPonto(it.valorIpiDevol);
    }
    if (it.ipiCusto > Moeda()) {
        colunas << "ITN_VIPI_CUSTO";
        valores << FormataValorPonto(it.ipiCusto);
    }
    if (it.diItem > 0) {
        colunas << "DII_ID";
        valores << QString::number(it.diItem);
    }
    if (const std::optional<Moeda> v = ValorDoDocumentoGuardado(it)) {
        colunas << "ITN_VPROD";
        valores << FormataValorPonto(*v);
    }
    const QString insercao = QStringLiteral("INSERT INTO ITEMNS(") + colunas.join(u',') +
                             QStringLiteral(")VALUES(") + valores.join(u',') + u')';
    // The quote claimed, the item, its labels and the totals that follow it stand or fall together: a
    // quote confirmed or taken by another workstation meanwhile is not changed.
    TransacaoBanco t;
    // A reservation is the balance as the item is written: the product's stock held first and its
    // availability read again, so two workstations never both reserve the last units.
    if (it.reservado) {
        ProdutoEntrada p;
        p.id = it.mat_id;
        p.pk = TdmoB::mat_pk(it.mat_id);
        TdmoB::TravaProduto(t, p.pk);
        if (it.quant > DisponivelItem(p, alterado ? chave : 0))
            t.Recusa(
                QStringLiteral("O estoque disponível deste ítem foi reservado em outra estação. Confira a "
                               "quantidade e insira o ítem novamente."));
    }
    ReivindicaOrcamento(t, not_id);
    if (!alterado) {
        t.Executa(insercao);
    } else {
        // The old row goes only with the new one written.
        const QString id = QString::number(chave);
        t.Executa(QStringList{QStringLiteral("delete from itemns_etiqueta where itn_id=") + id,
                              QStringLiteral("delete from itemns where itn_id=") + id +
                                  QStringLiteral(" and not_id=") + QString::number(not_id),
                              insercao});
    }
    TTab_ITEMNS_ETIQUETA::Insert(chave, it.etiquetas);
    TdmoB::aplicar_isencao_PC_periodo(not_id, cfopArmazenado);
    if (totais) totais();
    t.Confirma();
    return chave;
}
