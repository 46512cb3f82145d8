#include "notes/orcamento_novo.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documento_xml.h"
#include "core/documentos.h"
#include "core/formularios.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/tab_notas.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "finance/dmob_financeiro.h"
#include "fiscaldocs/modnota.h"
#include "notes/estoque_nota.h"
#include "notes/frmentrada.h"
#include "notes/frmreferencias_regras.h"
#include "notes/importa_xml_recebido.h"
#include "notes/notas_dest.h"
#include "notes/notas_estados.h"
#include "notes/tef_discado.h"
#include "notes/webvesko_pessoa.h"
#include "notes/xml_nota_arquivos.h"
#include "shell/autorizacao_administrador.h"
#include "taxrules/cfop.h"
#include "taxrules/isencao_regras.h"
#include "taxrules/situacao_icms.h"

#include <QDateTime>

#include <utility>

namespace {

constexpr int DireitoConsultaEntrada = 25; // USU_C_NF_E
constexpr int DireitoConsultaSaida = 26;   // USU_C_NF_S
constexpr int DireitoNotasEntrada = 27;    // USU_IA_NF_E
constexpr int DireitoNotasSaida = 28;      // USU_IA_NF_S

bool Em(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

bool Transferencia(int CT) {
    return Em(CT, {103, 104, 118, 218});
}

QString Raiz(const QString& cnpj) {
    return NormalizaCPFCNPJ(cnpj).left(8);
}

QString CondicaoPessoas(int CT, bool drawback) {
    if (drawback) return QStringLiteral("P_uf=\"EX\"");
    if (Em(CT, {101, 102, 107, 108, 111, 117, 119, 122, 123, 212, 213, 217, 233, 237, 240, 241})) return {};
    if (Transferencia(CT))
        return QStringLiteral("P_uf<>\"EX\" and P_CPF_CNPJ starting with ") + TextoSQL(Raiz(CNPJEmpresa));
    return QStringLiteral("P_uf<>\"EX\"");
}

bool TemContasVencidas(int p_id) {
    if (isencao_pc::GrupoVesko() || UsaFinanceiro == u'N') return false;
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from conta_pr where cpr_tipo=\"R\" and "
                                              "cpr_situacao in (\"A\",\"P\") and p_id=") +
                               NumeroSQL(p_id) + QStringLiteral(" and cpr_vencimento<") +
                               DataSQL(DataHoraServidor.date())) != QStringLiteral("0");
}

// A whole number of the text, 0 when it is none.
qint64 Inteiro(const QString& texto) {
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QString NumeroOuNulo(int v) {
    return v == 0 ? QStringLiteral("null") : NumeroSQL(v);
}

QString TextoPedido(const ElementoXML& pedido, const char* tag) {
    return RemoveCaracteresEspeciais(ValorXML(&pedido, QString::fromLatin1(tag))).toUpper();
}

} // namespace

QString TipoNotaDaOperacao(int CT, const QString& nome_menu) {
    if (nome_menu == QStringLiteral("NFC-e")) return QStringLiteral("VC");
    if (CT == 217 || CT == 203) return QStringLiteral("V");
    if (CT == 111 || CT == 108) return QStringLiteral("DV");
    if (CT == 218) return QStringLiteral("T");
    if (CT == 101) return QStringLiteral("C");
    if (CT == 103) return QStringLiteral("TE");
    if (CT == 212) return QStringLiteral("DC");
    if (CT == 245) return QStringLiteral("I");
    return {};
}

bool ChecaDestinatarioNota(int CT, bool drawback, int& p_id, QString& nome, QString& uf, QString& ie,
                           bool baixa) {
    int id = p_id;
    if (id == 0) {
        // A person registered from the search is the one the operation goes on with.
        if (LocalizaClienteCadastrando(id, QStringLiteral("a Pessoa:"), CondicaoPessoas(CT, drawback)) !=
                u'L' ||
            id == 0)
            return false;
    }
    const QString doc =
        Bdfb->SelectUmValor(QStringLiteral("select p_cpf_cnpj from cliente where p_id=") + NumeroSQL(id))
            .trimmed();
    if (!baixa && !doc.isEmpty()) {
        if (NormalizaCPFCNPJ(doc) == NormalizaCPFCNPJ(CNPJEmpresa)) {
            MostraMensagem(QStringLiteral("A pessoa escolhida tem o mesmo CNPJ deste estabelecimento."));
            if (!PerguntaSN(
                    QStringLiteral("Deseja mesmo inserir essa nota em nome do próprio estabelecimento?"),
                    FocoNao))
                return false;
        } else if (!Transferencia(CT) && Raiz(doc).size() == 8 && Raiz(doc) == Raiz(CNPJEmpresa)) {
            MostraMensagem(
                QStringLiteral("Foi escolhida uma filial para uma nota que não é de TRANSFERÊNCIA."));
            if (!PerguntaSN(QStringLiteral("Deseja mesmo inserir essa nota em nome da filial?"), FocoNao))
                return false;
        }
    }
    if (!TdmoB::Checa_Inativo(id)) return false;
    if (TemContasVencidas(id) &&
        !PerguntaSN(QStringLiteral("Atenção, essa pessoa tem contas vencidas.\rDeseja continuar?"), FocoNao))
        return false;
    TNQuery q(QStringLiteral("select P_nome,P_uf,P_ie,P_pfpj,p_cpf_cnpj from cliente where P_id=") +
              NumeroSQL(id));
    if (q.Eof()) return false;
    p_id = id;
    nome = q.Fields(0).AsString().trimmed();
    uf = q.Fields(1).AsString().trimmed();
    if (uf == QStringLiteral("EX")) {
        ie = QStringLiteral("ISENTO");
        return true;
    }
    // A person with a CPF and a registration (a rural producer) is a contributor as well.
    ie = q.Fields(2).AsString().toUpper().trimmed();
    if (ie.isEmpty()) ie = QStringLiteral("ISENTO");
    if (!ValidaIE(ie, uf, true)) return false;
    const QString cpfCnpj = q.Fields(4).AsString().trimmed();
    if (cpfCnpj.size() == 11 && !ValidaCPF(cpfCnpj)) {
        MostraMensagem(QStringLiteral("CPF Inválido."));
        return false;
    }
    if (cpfCnpj.size() == 14 && !ValidaCNPJ(cpfCnpj)) {
        MostraMensagem(QStringLiteral("CNPJ Inválido."));
        return false;
    }
    return true;
}

int NaturezaOperacaoId(const QString& texto) {
    const QString t = TCfopClass::natureza_guardada(texto);
    const QString busca = QStringLiteral("select first 1 nat_op_id from notas_nat_oper where nat_op_texto=") +
                          TextoSQL(t) + QStringLiteral(" order by nat_op_id");
    QString id = Bdfb->SelectUmValor(busca);
    if (id.isEmpty()) {
        Bdfb->ExecSQL(QStringLiteral("insert into notas_nat_oper(nat_op_id,nat_op_texto)values(") +
                      SQLProximoId(QStringLiteral("NOTAS_NAT_OPER"), QStringLiteral("NAT_OP_ID")) + u',' +
                      TextoSQL(CortaTexto(t, 60)) + u')');
        id = Bdfb->SelectUmValor(busca);
    }
    return Inteiro(id);
}

namespace {

std::function<void(TransacaoBanco&)>& DocumentoReivindicado() {
    static std::function<void(TransacaoBanco&)> reivindica;
    return reivindica;
}

} // namespace

ReivindicacaoDocumento::ReivindicacaoDocumento(std::function<void(TransacaoBanco&)> reivindica)
    : anterior_(std::exchange(DocumentoReivindicado(), std::move(reivindica))) {}

ReivindicacaoDocumento::~ReivindicacaoDocumento() {
    DocumentoReivindicado() = std::move(anterior_);
}

void ReivindicacaoDocumento::Reivindica(TransacaoBanco& t) {
    // Taken out first: the claim is the creation's once, whatever becomes of it.
    if (const auto reivindica = std::exchange(DocumentoReivindicado(), {})) reivindica(t);
}

OrcamentoNovo CriaOrcamento(const PedidoOrcamento& p, CamposPedidoTela& campos) {
    OrcamentoNovo o;
    const OrcamentoNovo parado;
    // The administrator who let a number be repeated: the quote's own transaction records it, and no write
    // on the way (a new nature of operation) does.
    std::optional<AdministradorAutorizante> numeroRepetido;
    int CT = p.CT;
    o.nome_menu = p.nome_menu.isEmpty() ? QStringLiteral("m") + QString::number(CT) : p.nome_menu;
    const bool nfce = p.nome_menu == QStringLiteral("NFC-e");
    const QString rotinaSQL = p.rotina > 0 ? NumeroSQL(p.rotina) : QStringLiteral("null");
    o.tipo = TipoNotaDaOperacao(CT, p.nome_menu);
    // The web order's fields from its parsed document: a tag in a comment or CDATA is no field.
    const ElementoXML pedido = LeDocumentoXML(p.xml_pedido);

    // Direction and rights; an import has chosen its party already.
    const bool entrada = CT < 200;
    const QString es = entrada ? NotaCodigos::Entrada : NotaCodigos::Saida;
    if (campos.p_id_pedido == 0) {
        const int consulta = entrada ? DireitoConsultaEntrada : DireitoConsultaSaida;
        const int altera = entrada ? DireitoNotasEntrada : DireitoNotasSaida;
        if (!TemDireito(consulta) || !TemDireito(altera)) {
            MostraMensagem(MsgSemAcesso);
            return parado;
        }
    }
    int p_id = campos.p_id_pedido;
    campos.p_id_pedido = 0;

    QString comissao = QStringLiteral("0");
    QString vendedor = QStringLiteral("null");
    QString modelo;
    if (!nfce) {
        if (!ChecaDestinatarioNota(CT, p.drawback, p_id, o.nome, o.uf, o.ie, p.rotina == 11)) return parado;
        // the import asked about a registry that says otherwise
        if (!campos.uf_documento.isEmpty()) o.uf = campos.uf_documento;
        if (!UFValida(o.uf)) {
            MostraMensagem(QStringLiteral("Estado inválido: ") + o.uf);
            return parado;
        }
        if (o.nome.left(10) == QStringLiteral("CONSUMIDOR")) {
            MostraMensagem(
                QStringLiteral("Não é possível emitir notas fiscais em nome de CONSUMIDOR FINAL."));
            return parado;
        }
        // nothing more is asked or written for an operation without a CFOP at this person's place
        if (!p.drawback) {
            if (const QString recusa = TCfopClass::RecusaCfop(CT, o.uf, u'A'); !recusa.isEmpty()) {
                MostraMensagem(recusa);
                return parado;
            }
        }
        if (CT == 123) {
            int terceiro = 0;
            if (LocalizaCliente(terceiro, QStringLiteral("a pessoa para controle do estoque de terceiros:"),
                                QStringLiteral("p_id<>") + NumeroSQL(p_id), false) != u'L' ||
                terceiro == 0)
                return parado;
            o.p_id_est_ter = terceiro;
        }
        if (Em(CT, {217, 219, 111})) {
            TNQuery q(QStringLiteral("select P_COM_V,p_id_vend from cliente where p_id=") + NumeroSQL(p_id));
            if (!q.Eof()) {
                Moeda c;
                if (Moeda::DeTexto(q.Fields(0).AsString().trimmed(), c)) comissao = c.Texto();
                if (!q.Fields(1).IsNull() && q.Fields(1).AsInteger() != 0)
                    vendedor = NumeroSQL(q.Fields(1).AsInteger());
            }
        }
        if (o.ie == QStringLiteral("ISENTO")) {
            if (CT == 217)
                CT = 220;
            else if (CT == 219)
                CT = 221;
        }
        modelo = NotaCodigos::ModeloNFe;
    } else {
        p_id = 0;
        modelo = NotaCodigos::ModeloNFCe;
        o.uf = UFEmpresa;
    }
    o.p_id = p_id;

    // Issued by this system or entered from another party's document.
    if (p.xml_proprio) {
        o.lanEmi = NotaCodigos::Emitida;
    } else if (Inteiro(campos.str_pedido_not_num) > 0) {
        o.lanEmi = NotaCodigos::Lancada;
    } else if (!entrada || o.uf == QStringLiteral("EX")) {
        o.lanEmi = NotaCodigos::Emitida;
    } else if (o.ie == QStringLiteral("ISENTO")) {
        if (o.tipo != QStringLiteral("DV") &&
            !PerguntaSN(QStringLiteral("Atenção. Esta pessoa está cadastrada como ISENTA de ICMS.\rSe você "
                                       "continuar, esta nota será emitida por este sistema.\r\rDeseja "
                                       "continuar?"),
                        FocoSim))
            return parado;
        o.lanEmi = NotaCodigos::Emitida;
    } else if (campos.str_pedido.size() > 9) {
        o.lanEmi = NotaCodigos::Lancada;
    } else {
        o.lanEmi =
            PerguntaSNTextos(QStringLiteral("Esta nota será lançada nesse sistema ou emitida por ele?"),
                             QStringLiteral("Lançada"), QStringLiteral("Emitida"), FocoSim)
                ? NotaCodigos::Lancada
                : NotaCodigos::Emitida;
    }
    const bool lancada = o.lanEmi == NotaCodigos::Lancada;

    // Key and model of an entered document.
    QString chave;
    qint64 numero = 0;
    if (!campos.str_pedido_chave.isEmpty()) {
        chave = campos.str_pedido_chave;
        campos.str_pedido_chave.clear();
        modelo = NotaCodigos::ModeloNFe;
    } else if (lancada) {
        // An electricity bill's NF3e has no XML to import: its way is told where the user chooses it.
        if (!PerguntaSN(QStringLiteral("Esse lançamento é de uma nota fiscal eletrônica?\r\rConta de energia "
                                       "elétrica com chave NF3e: responda Sim e depois Não à importação "
                                       "do XML, para digitar a chave."),
                        FocoNao)) {
            modelo = NotaCodigos::ModeloPapel;
        } else {
            // The import reads the items, values and instalments from the supplier's XML; only without it
            // are they typed by hand.
            if (PerguntaSN(
                    QStringLiteral("Deseja importar o XML dessa NFe?\r\rOs itens, os valores e as "
                                   "duplicatas são lidos do arquivo. Sem o XML, a chave de acesso e os "
                                   "itens são digitados.\r\rConta de energia elétrica (NF3e): responda "
                                   "Não e digite a chave da conta."),
                    FocoSim)) {
                OrcamentoNovo importa;
                importa.importaXML = true;
                return importa;
            }
            modelo = NotaCodigos::ModeloNFe;
            QString digitada;
            if (!PedeObs(QStringLiteral("Informe a chave de acesso dessa NFe:"), digitada)) return parado;
            chave = NormalizaChaveAcesso(digitada);
            const QString ufParte =
                Bdfb->SelectUmValor(QStringLiteral("select p_uf from cliente where p_id=") + NumeroSQL(p_id))
                    .trimmed();
            const QString docParte =
                Bdfb->SelectUmValor(QStringLiteral("select p_cpf_cnpj from cliente where p_id=") +
                                    NumeroSQL(p_id))
                    .trimmed();
            if (const QString recusa = RecusaChaveDeEntrada(chave, ufParte, docParte); !recusa.isEmpty()) {
                MostraMensagem(recusa);
                return parado;
            }
            // an electricity bill's NF3e keeps its own model, for the books' C500
            if (chave.mid(20, 2) == NotaCodigos::ModeloNF3e) modelo = NotaCodigos::ModeloNF3e;
            if (const QString repetida = NotaJaTemAChave(chave); !repetida.isEmpty()) {
                MostraMensagem(repetida);
                return parado;
            }
            numero = chave.mid(25, 9).toLongLong();
        }
    }

    // Number and issue date of an entered document.
    QString emissaoSQL = QStringLiteral("null");
    QDate emissao;
    if (lancada || p.xml_proprio) {
        if (Inteiro(campos.str_pedido_not_num) > 0) {
            numero = Inteiro(campos.str_pedido_not_num);
            campos.str_pedido_not_num = QStringLiteral("0");
        } else if (numero == 0) {
            Moeda digitado;
            if (!PedeValor(digitado, QStringLiteral("Digite o Número da Nota de Entrada:"),
                           QStringLiteral("Número Inválido"), u'I', 0))
                return parado;
            numero = digitado.Bruto() / Moeda::Escala;
        }
        if (numero < 1 || numero > 999999999) {
            MostraMensagem(QStringLiteral("Número de Nota Fiscal Inválido."));
            return parado;
        }
        const QString doc = Bdfb->SelectUmValor(QStringLiteral("select p_cpf_cnpj from cliente where p_id=") +
                                                NumeroSQL(p_id))
                                .trimmed();
        const QString repetidas = Bdfb->SelectUmValor(
            QStringLiteral("select count(*)from notas a left join notas_dest b on a.not_id=b.not_id where "
                           "not_num=") +
            TextoSQL(QString::number(numero)) + QStringLiteral(" and b.dest_cnpj_cpf=") + TextoSQL(doc) +
            QStringLiteral(" and not_lan_emi=") + TextoSQL(o.lanEmi) + QStringLiteral(" and not_dh>") +
            DataSQL(DataHoraServidor.date().addDays(-365)) + QStringLiteral(" and not_dh_c is null"));
        if (repetidas != QStringLiteral("0")) {
            if (!PerguntaSN(QStringLiteral("Já foi lançada outra nota fiscal com esse número (") +
                                QString::number(numero) +
                                QStringLiteral(") e dessa pessoa. Deseja continuar?"),
                            FocoNao))
                return parado;
            numeroRepetido = AdministradorDigitado(NomeOperacao(OperacaoGuardada::RepetirNumeroDeNota));
            if (!numeroRepetido) return parado;
        }
        if (entrada) {
            if (!campos.str_pedido_emissao.trimmed().isEmpty()) {
                emissao =
                    QDate::fromString(campos.str_pedido_emissao.trimmed(), QStringLiteral("dd/MM/yyyy"));
            } else {
                QDateTime data(DataHoraServidor.date(), QTime(0, 0));
                if (!PedeData(QStringLiteral("Digite a data de emissão:"), data)) return parado;
                emissao = data.date();
            }
            if (!emissao.isValid() || emissao < QDate(2000, 1, 1) || emissao > DataHoraServidor.date()) {
                MostraMensagem(QStringLiteral("Data Inválida."));
                return parado;
            }
            emissaoSQL = DataSQL(emissao);
        }
        o.numero = QString::number(numero);
    }

    // CFOP and nature of operation.
    if (p.drawback) {
        o.cfop = 7127;
        o.textoCfop = QStringLiteral("7.127");
        o.natureza = QStringLiteral("EXPORTACAO DRAWBACK");
    } else {
        o.cfop = TCfopClass::acha_cfop(CT, o.uf, u'A', o.nome_menu);
        if (o.cfop == 0) return parado; // the operation is not allowed with that party's place
        // every sale and future-delivery billing, whichever the finance flag made of the menu's code
        if (TCfopClass::OperacaoEh(TCfopClass::Operacoes::Venda, CT) && o.ie != QStringLiteral("ISENTO") &&
            MunicipioZonaFrancaOuLivreComercio(Inteiro(Bdfb->SelectUmValor(
                QStringLiteral("select p_cod_cidade from cliente where p_id=") + NumeroSQL(p_id))))) {
            MostraMensagem(QStringLiteral(
                "A venda a um contribuinte da Zona Franca de Manaus é isenta do ICMS (Convênio ICMS 65/88), "
                "como a um das Áreas de Livre Comércio (Convênio ICMS 52/92), e a nota deve dizer o ICMS "
                "dispensado (vICMSDeson, motivo 7) e a inscrição do destinatário na SUFRAMA; este sistema "
                "não "
                "emite essa nota. Nada foi numerado nem gravado."));
            return parado;
        }
        if (campos.str_pedido.size() > 24 && !campos.str_pedido.at(24).trimmed().isEmpty()) {
            o.cfop = o.cfop / 1000 * 1000 + 929;
            o.tipo = QStringLiteral("VIN");
        }
        o.textoCfop = TCfopClass::acha_texto_cfop(o.cfop);
        o.natureza = TCfopClass::acha_no_padrao(o.cfop, CT, o.uf);
    }
    if (p.rotina == 11) {
        o.cfop = 5927;
        o.textoCfop = QStringLiteral("5.927");
        o.natureza = QStringLiteral("BAIXA DE ESTOQUE");
    }
    o.CT = CT;

    // Payment condition and down payment.
    Moeda entradaValor;
    qint64 prazo = -1;
    if (!nfce) {
        const QString prazoTexto = RemoveCaracteresEspeciais(ValorXML(&pedido, u"PRAZO_PAGAMENTO"));
        bool ok = false;
        const qint64 lido = prazoTexto.trimmed().toLongLong(&ok);
        QChar ondeGera, sinal;
        if (ok && lido >= 0) {
            prazo = lido;
            o.fp_id = 1;
        } else if (!TCfopClass::ChecaSeGeraFinanceiro(o.cfop, CT, ondeGera, sinal)) {
            o.fp_id = 0;
        } else {
            const int ativas =
                Inteiro(Bdfb->SelectUmValor(QStringLiteral("select count(*) from fp where fp_ativo=\"S\"")));
            if (ativas == 1) {
                // The one condition registered is not every sale's: a sale at sight is said here.
                const int unica =
                    Inteiro(Bdfb->SelectUmValor(QStringLiteral("select fp_id from fp where fp_ativo=\"S\"")));
                const QString descricao =
                    Bdfb->SelectUmValor(QStringLiteral("select fp_descricao from fp where fp_id=") +
                                        NumeroSQL(unica))
                        .trimmed();
                if (PerguntaSN(
                        QStringLiteral("Esta venda é a prazo, na condição de pagamento \"") + descricao +
                            QStringLiteral("\"?\r\r\"Não\": a venda é à vista, uma parcela do total no "
                                           "dia da nota."),
                        FocoNao))
                    o.fp_id = unica;
            } else if (ativas > 1) {
                entradaValor = NotaS::AbreLimiteCredito(p_id, entrada ? u'E' : u'S', Moeda(0));
                int fp = 0;
                if (Localiza2(fp, Bdfb->FDCon, QStringLiteral("fp_ID"), QStringLiteral("fp_descricao"),
                              QStringLiteral("select fp_id,fp_descricao from fp where fp_ativo=\"S\""),
                              QStringLiteral("Selecione a Condição de Pagamento\rda Parte a Prazo:"),
                              false) != u'L' ||
                    fp == 0)
                    return parado;
                o.fp_id = fp;
            }
        }
    }

    // Order number of the customer group.
    QString pedidoSQL =
        campos.numero_pedido.trimmed().isEmpty() ? QStringLiteral("null") : TextoSQL(campos.numero_pedido);
    if (isencao_pc::GrupoVesko() && !p.xml_proprio && TCfopClass::CFOP_Eh_Venda_ou_Transf(o.cfop)) {
        Moeda pedido;
        if (PedeValor(pedido, QStringLiteral("Informe o Pedido / Requisição:"),
                      QStringLiteral("Número inválido."), u'I', 0) &&
            pedido > Moeda(0))
            pedidoSQL = TextoSQL(QString::number(pedido.Bruto() / Moeda::Escala));
    }

    if (p_id == 0) {
        o.nome = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        o.ie = QStringLiteral("ISENTO");
    }

    QString serie = p.serie;
    if (serie.isEmpty())
        serie = Bdfb->SelectUmValor(nfce ? QStringLiteral("select serie_nfc from config")
                                         : QStringLiteral("select serie_nf from config"))
                    .trimmed();
    if (serie.isEmpty()) {
        MostraMensagem(QStringLiteral("Série da nota não definida."));
        return parado;
    }

    o.infComplementar = TextoPedido(pedido, "INF_COMPLEMENTARES");
    o.observacao = TextoPedido(pedido, "OBSERVACOES");
    // An NF-e's own (issued here or the supplier's) brings its freight, insurance, discount and who pays
    // the freight; an order its freight value.
    const NFeRecebida nfe = p.xml_proprio || (lancada && p.not_id_ref == 0 && !p.lista.isEmpty())
                                ? LeNFeRecebida(p.lista.join(u'\n'))
                                : NFeRecebida{};
    const bool daNFe = p.xml_proprio || !nfe.chave.isEmpty();
    Moeda frete = nfe.frete;
    if (!daNFe && !Moeda::DeTexto(ValorXML(&pedido, u"VALOR_FRETE"), frete)) frete = Moeda(0);

    // The nature key before the row's key, so a nature that fails draws no key.
    const int natureza = NaturezaOperacaoId(o.natureza);
    if (natureza == 0) return parado;

    const int key = p.not_id != 0 ? p.not_id : Bdfb->GetGenerator(QStringLiteral("GEN_NOTAS_NOT_ID"), true);
    const auto sim = [&](const char* tag) {
        return ValorXML(&pedido, QString::fromLatin1(tag)).toUpper() == QStringLiteral("SIM")
                   ? NotaCodigos::Sim
                   : NotaCodigos::Nao;
    };
    QString importado, protocolo = QStringLiteral("null"), protocoloDh = QStringLiteral("null");
    if (p.xml_proprio) {
        importado = NotaCodigos::Sim;
        protocolo = TextoSQL(CortaTexto(p.protocolo, 15));
        const QDateTime dh = HoraDaEmpresaDoTexto(p.protocolo_dh);
        if (dh.isValid()) protocoloDh = DataHoraSQL(dh);
    }
    QStringList colunas = {"NOT_ID",
                           "NOT_UF",
                           "NAT_OP_ID",
                           "NOT_ES",
                           "NOT_TIPO",
                           "NOT_CT",
                           "NOT_MODELO",
                           "NOT_SERIE",
                           "NOT_NUM",
                           "NOT_DH",
                           "NOT_DH_EMI",
                           "FIS_CFOP",
                           "P_ID",
                           "P_ID_EST_TER",
                           "NOT_SITUACAO",
                           "NOT_BC_ICMS_S",
                           "NOT_V_ICMS_S",
                           "NOT_FRETE",
                           "NOT_SEGURO",
                           "NOT_DESPESA",
                           "NOT_BC_ICMS",
                           "NOT_V_ICMS",
                           "NOT_VIPI",
                           "NOT_LAN_EMI",
                           "FP_ID",
                           "NOT_MAQUINA",
                           "NOT_CONEXAO",
                           "NOT_D_EXTRA",
                           "NOT_VP",
                           "NOT_VTOTAL",
                           "USU_ID_C",
                           "USU_ID_A",
                           "NOT_VS",
                           "NOT_ISS",
                           "P_ID_VEND",
                           "P_COM_V",
                           "NOT_ENTRADA",
                           "EST_ID",
                           "NOT_ROTINA",
                           "NOT_PEDIDO",
                           "NOT_DESCONTO",
                           "NOT_NFE_VERSAO",
                           "NOT_VISS",
                           "NCX_ID",
                           "NOT_PEDIDO_WEB_VESKO",
                           "NOT_PEDIDO_MARKETPLACE",
                           "NOT_XML_IMPORTADO",
                           "NOT_PEDIDO_AUTOMATICO",
                           "NOT_PROTOCOLO_NFE",
                           "NOT_PROTOCOLO_NFE_DH",
                           "NOT_UNIDADE_EXPEDICAO",
                           "NOT_CHAVE_NFE",
                           "NOT_FPC_T"};
    const QString zero = QStringLiteral("0");
    QStringList valores = {
        NumeroSQL(key),
        TextoSQL(o.uf),
        NumeroSQL(natureza),
        TextoSQL(es),
        TextoSQL(o.tipo),
        NumeroSQL(CT),
        TextoSQL(modelo),
        TextoSQL(serie),
        o.numero.isEmpty() ? QStringLiteral("null") : TextoSQL(o.numero),
        DataHoraSQL(AgoraEmpresa()),
        emissaoSQL,
        NumeroSQL(o.cfop),
        NumeroOuNulo(p_id),
        NumeroOuNulo(o.p_id_est_ter),
        TextoSQL(NotaCodigos::SituacaoOrcamento),
        zero,
        zero,
        frete.Texto(),
        nfe.seguro.Texto(),
        zero,
        zero,
        zero,
        zero,
        TextoSQL(o.lanEmi),
        NumeroSQL(o.fp_id),
        TextoSQL(MaquinaBloqueio(NomeComputador())),
        QStringLiteral("CURRENT_CONNECTION"),
        zero,
        zero,
        zero,
        NumeroSQL(IdUsuario),
        NumeroSQL(IdUsuario),
        zero,
        zero,
        vendedor,
        comissao,
        entradaValor.Texto(),
        NumeroSQL(DefineEstoqueNota(o.cfop, CT)),
        rotinaSQL,
        pedidoSQL,
        nfe.desconto.Texto(),
        TextoSQL(QStringLiteral("4")),
        zero,
        NumeroSQL(campos.ncx_id),
        TextoSQL(sim("PEDIDO_WEB_VESKO")),
        TextoSQL(sim("PEDIDO_MARKETPLACE")),
        TextoSQL(importado),
        p.pedido_automatico ? TextoSQL(NotaCodigos::Sim) : QStringLiteral("null"),
        protocolo,
        protocoloDh,
        TextoSQL(CortaTexto(ValorXML(&pedido, u"CD_UNIDADE_EXPEDICAO"), 3)),
        TextoSQL(chave),
        nfe.pagadorFrete.isEmpty() ? QStringLiteral("null") : TextoSQL(nfe.pagadorFrete),
    };
    // the carrier and volumes the supplier's document states fill the note's transport box
    for (const auto& [coluna, valor] : ColunasTransporte(nfe.transporte)) {
        colunas << coluna;
        valores << valor;
    }
    // The quote and the rows that come with it are written together or not at all, also outside an
    // import's transaction.
    TransacaoBanco t;
    ReivindicacaoDocumento::Reivindica(t);
    Bdfb->ExecSQL(QStringLiteral("INSERT INTO NOTAS(") + colunas.join(u',') + QStringLiteral(")VALUES(") +
                  valores.join(u',') + u')');
    o.not_id = key;
    o.modelo = modelo.toInt();

    if (!nfce) {
        TdmoB::Insere_Notas_Dest(key);
    } else {
        // a consumer sale from an order carries its consumer and its payments
        TdmoB::CadastraPessoaXML_vesko(p.xml_pedido, p.rotina, key);
        NotaS::PagamentosXML(key, p.xml_pedido);
    }
    // a supplier's NF-e typed by hand: its XML is asked for at once (cancelling leaves it for later), once
    // the quote is stored, so that no row waits on the user's choice of a file
    if ((lancada || p.xml_proprio) && modelo == NotaCodigos::ModeloNFe) {
        if (p.lista.isEmpty())
            t.AposConfirmar([key] { ArmazenaXMLNota(key, {}); });
        else
            ArmazenaXMLNota(key, p.lista);
    }
    if (p.xml_pedido.size() > 20)
        Bdfb->SalvaTexto(QStringLiteral("NOTAS"), QStringLiteral("NOT_ID"), QStringLiteral("NOT_XML_PEDIDO"),
                         QString::number(key), RemoveAcentos(p.xml_pedido));
    std::vector<const ElementoXML*> mensagens;
    TodosXML(pedido, u"TEXTO_MENSAGEM", mensagens);
    for (const ElementoXML* m : mensagens) {
        const QString linha = RemoveCaracteresEspeciais(m->texto).toUpper().trimmed();
        if (!linha.isEmpty()) LMSG_NOTAS_Insert(key, linha);
    }
    // a supplier's document brings its own instalments: their due dates and values stand, not our
    // payment condition's nor a term beside them
    std::vector<ParcelaNota> duplicatas;
    if (daNFe && !p.xml_proprio) duplicatas = nfe.duplicatas;
    if (prazo >= 0 && duplicatas.empty())
        Bdfb->ExecSQL(QStringLiteral("insert into parcelanota(pn_id,not_id,pn_percentual,pn_dias)values(") +
                      SQLProximoId(QStringLiteral("PARCELANOTA"), QStringLiteral("PN_ID")) + u',' +
                      NumeroSQL(key) + QStringLiteral(",100,") + NumeroSQL(double(prazo)) + u')');
    if (!duplicatas.empty()) {
        Moeda soma;
        for (const ParcelaNota& d : duplicatas)
            soma += d.valor;
        for (const ParcelaNota& d : duplicatas)
            Bdfb->ExecSQL(QStringLiteral("insert into parcelanota(pn_id,not_id,pn_percentual,pn_dias,"
                                         "pn_vencimento,pn_valor)values(") +
                          SQLProximoId(QStringLiteral("PARCELANOTA"), QStringLiteral("PN_ID")) + u',' +
                          NumeroSQL(key) + u',' +
                          NumeroSQL(soma > Moeda() ? (d.valor * Moeda(100) / soma).ParaDouble() : 0.0) +
                          u',' + NumeroSQL(int(emissao.daysTo(d.vencimento))) + u',' + DataSQL(d.vencimento) +
                          u',' + NumeroSQL(d.valor.ParaDouble()) + u')');
    }
    if (p.not_id_ref != 0) InsereNFrefNota(key, p.not_id_ref, true);
    // the counterpart's return names the sale it gives back: the note keeps the document's own references
    else if (lancada)
        for (const QString& chave : nfe.referenciadas)
            Bdfb->ExecSQL(InsereNFrefChaveSQL(key, chave));
    if (numeroRepetido)
        Autorizacao(OperacaoGuardada::RepetirNumeroDeNota, *numeroRepetido,
                    QStringLiteral("Número ") + o.numero)
            .Registra(t);
    t.Confirma();
    campos.numero_pedido.clear();
    return o;
}
