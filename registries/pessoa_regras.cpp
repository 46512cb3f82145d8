// The persons registry's rules: loading a person, the insert panel, the country, state and city lists,
// the seller, the walk through the last search and the checks and save of a person.
#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/errobanco.h"
#include "core/formularios.h"
#include "core/frmpedevalor.h"
#include "core/labeledcombobox.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "registries/frmpessoa.h"
#include "registries/pessoa_cadastro.h"
#include "taxrules/retencao_fonte.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int DireitoInserirAlterar = 2;
constexpr int DireitoAlterarVendedor = 3;

const QString Brasil = QStringLiteral("BRASIL");
const QString Exterior = QStringLiteral("EX");
const QString Isento = QStringLiteral("ISENTO");

const QStringList Estados = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                             "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                             "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// A typed number; anything that doesn't read as one (the empty text included) is -1, which every box
// refuses.
double NumeroOuMenosUm(const QString& texto) {
    double valor = 0;
    return LeValorDigitado(texto, valor) ? valor : -1;
}

int InteiroOuMenosUm(const QString& texto) {
    int valor = 0;
    return LeInteiroDigitado(texto, valor) ? valor : -1;
}

QString Chave(int id) {
    return QString::number(id);
}

QDateTime Dia(const QDate& data) {
    return QDateTime(data, QTime(0, 0));
}

} // namespace

void TfrmPessoa::SelecionaTexto(QComboBox* lista, const QString& texto) {
    const bool antes = preenchendo_;
    preenchendo_ = true;
    lista->setCurrentIndex(lista->findText(texto, Qt::MatchFixedString));
    preenchendo_ = antes;
}

QString TfrmPessoa::TextoPais() const {
    return cboPais->currentText().trimmed();
}

QString TfrmPessoa::TextoUF() const {
    return cboUF->currentText().trimmed();
}

void TfrmPessoa::PreencheUFs() {
    const bool antes = preenchendo_;
    preenchendo_ = true;
    cboUF->clear();
    cboUF->addItems(Estados);
    cboUF->setCurrentIndex(-1);
    preenchendo_ = antes;
}

void TfrmPessoa::PreenchePaisesEstrangeiros() {
    QStringList nomes;
    Bdfb->Consulta_Em_StringList(QStringLiteral("select nome from ta_pais where codigo<>1058 order by 1"),
                                 &nomes);
    const bool antes = preenchendo_;
    preenchendo_ = true;
    cboPais->clear();
    cboPais->addItems(nomes);
    cboPais->setCurrentIndex(-1);
    preenchendo_ = antes;
}

void TfrmPessoa::cboPaisChange() {
    const QString pais = TextoPais();
    if (pais != Brasil) {
        const bool antes = preenchendo_;
        preenchendo_ = true;
        cboUF->clear();
        cboUF->addItem(Exterior);
        cboUF->setCurrentIndex(0);
        cboCidade->clear();
        cboCidade->setCurrentIndex(-1);
        cboCidade->setEditText(QString());
        preenchendo_ = antes;
        edtCod_Cidade->setText(QStringLiteral("9999999"));
        edtCod_Pais->setText(
            Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_pais where nome=") + TextoSQL(pais)));
        return;
    }
    PreencheUFs();
    edtCod_Pais->setText(QStringLiteral("1058"));
    SelecionaTexto(cboUF, UFEmpresa);
    cboUFChange();
    cboCidade->setEditText(Bdfb->SelectUmValor(QStringLiteral("select pro_municipio from config")).trimmed());
}

void TfrmPessoa::cboUFChange() {
    if (cboUF->currentIndex() < 0) {
        panCidade->setEnabled(false);
        return;
    }
    const bool antes = preenchendo_;
    preenchendo_ = true;
    cboCidade->clear();
    if (panUF->isEnabled()) {
        QStringList cidades;
        Bdfb->Consulta_Em_StringList(QStringLiteral("select nome from ta_cidade where uf=") +
                                         TextoSQL(TextoUF()) + QStringLiteral(" order by nome"),
                                     &cidades);
        cboCidade->addItems(cidades);
        cboCidade->setCurrentIndex(-1);
    }
    preenchendo_ = antes;
    panCidade->setEnabled(panUF->isEnabled());
}

bool TfrmPessoa::CarregaPessoa() {
    if (cli_consulta == 0) {
        int id = 0;
        const RetornoLocaliza resposta = LocalizaCliente(id, QString(), QString(), true);
        if (resposta == u'C') {
            cmdNovo1Click();
            return false;
        }
        if (resposta != u'L' || id == 0) return false;
        prox_ant.clear();
        Bdfb->Consulta_Em_StringList(
            QStringLiteral("select P_id from cliente where p_ativo=\"S\" order by P_nome"), &prox_ant);
        cli_consulta = id;
    }
    const int chave = cli_consulta;
    cli_consulta = 0;
    const TNQuery q(QStringLiteral("select * from cliente where P_ID=") + Chave(chave));
    if (q.Eof()) return false;
    // A save of what is shown now claims the person as it is now.
    versaoLida_ = q.FieldByName(QStringLiteral("VERSAO_REGISTRO")).AsInteger();
    const auto texto = [&q](const char* coluna) {
        return q.FieldByName(QString::fromLatin1(coluna)).AsString().trimmed();
    };

    LimpaCampos();
    edtCodigo->setText(texto("P_ID"));
    edtNome->setText(texto("P_NOME"));
    const QString uf = texto("P_UF");
    const QString documento = texto("P_CPF_CNPJ");
    preenchendo_ = true;
    cboPais->clear();
    if (uf != Exterior) {
        edtCpfCnpj->setText(FormataCPFCNPJ(documento));
        cboPais->addItem(Brasil);
        cboPais->setCurrentIndex(0);
        if (documento.size() == 14) {
            edtPessoa->setText(QStringLiteral("JURÍDICA"));
            labCpfCnpj->setText(QStringLiteral("CNPJ"));
            edtA->setText(texto("P_APELIDO"));
            edtIE->setText(texto("P_IE"));
            edtIM->setText(texto("P_IM"));
            DefineRevendedor(texto("CLI_DISTRIBUIDOR") == u"S");
        } else {
            edtPessoa->setText(QStringLiteral("FÍSICA"));
            labCpfCnpj->setText(QStringLiteral("CPF"));
            edtIE->setText(texto("P_IE"));
        }
    } else {
        edtPessoa->setText(QStringLiteral("ESTRANGEIRO"));
        const QString pais = texto("P_PAIS");
        if (pais != Brasil) {
            cboPais->addItem(pais);
            cboPais->setCurrentIndex(0);
        }
    }
    preenchendo_ = false;
    edtEndereco->setText(texto("P_ENDERECO"));
    edtNum->setText(texto("P_NRO"));
    edtComplem->setText(texto("P_COMPLEMENTO"));
    edtBairro->setText(texto("P_BAIRRO"));
    cboPaisChange();
    SelecionaTexto(cboUF, uf);
    cboUFChange();
    cboCidade->setEditText(texto("P_CIDADE"));
    edtCod_Cidade->setText(texto("P_COD_CIDADE"));
    edtCod_Pais->setText(texto("P_COD_PAIS"));
    edtCep->setText(texto("P_CEP"));
    edtTelDDD->setText(texto("P_TEL_DDD"));
    edtTel->setText(texto("P_TEL_NUM"));
    edtFaxDDD->setText(texto("P_FAX_DDD"));
    edtFax->setText(texto("P_FAX_NUM"));
    edtCelDDD->setText(texto("P_CEL_DDD"));
    edtCel->setText(texto("P_CEL_NUM"));
    edtEmail->setText(texto("P_EMAIL"));
    edtContato->setText(texto("CLI_CONTATO"));

    edtLC->setText(FormataValorVirgula(q.FieldByName(QStringLiteral("P_LIMITE")).AsMoeda()));
    // An empty column would be refused by the next save, though nobody typed it.
    const auto numero = [&texto](const char* coluna) {
        const QString t = texto(coluna);
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    edtPD->setText(numero("P_PRAZO"));
    cboAtivo->setItemIndex(texto("P_ATIVO") == u"S" ? 0 : 1);

    const QString vendedor = texto("P_ID_VEND");
    if (!vendedor.isEmpty()) {
        edtV->setText(vendedor);
        edtNV->setText(Bdfb->SelectUmValor(QStringLiteral("select p_nome from cliente where p_id=") +
                                           Chave(vendedor.toInt())));
    } else {
        edtV->clear();
        edtNV->clear();
    }
    edtCV->setText(numero("P_COM_V"));

    const QDateTime cadastro = q.FieldByName(QStringLiteral("P_DT_CAD")).AsDateTime();
    const QDateTime abertura = q.FieldByName(QStringLiteral("P_DT_ABER")).AsDateTime();
    if (cadastro.isValid()) cboDT_CAD->setDate(cadastro.date());
    cboDT_ABER->setDate(abertura.isValid() ? abertura.date() : SemNascimento);

    const QString cliFor = texto("P_CLI_FOR");
    cboCF->setItemIndex(cliFor == u"F" ? 1 : cliFor == u"CF" ? 2 : 0);
    cboV->setItemIndex(texto("P_VENDEDOR") == u"S" ? 1 : 0);
    cboT->setItemIndex(texto("P_TRANSPORTADORA") == u"S" ? 1 : 0);
    const auto naturezas = NaturezasRetencaoFonte();
    natRetGuardada_ = texto("P_NAT_RET");
    const NaturezaRetencaoFonte* natureza = NaturezaRetencao(natRetGuardada_);
    natRetMostrada_ = natureza ? int(natureza - naturezas.data()) + 1 : 0;
    cboNatRet->setItemIndex(natRetMostrada_);

    const auto usuario = [](const QString& id) {
        return id + QStringLiteral(" - ") +
               Bdfb->SelectUmValor(QStringLiteral("select usu_login from usuario where usu_id=") +
                                   Chave(id.toInt()));
    };
    const QString cadastrou = texto("USU_ID_C");
    const QString alterou = texto("USU_ID_A");
    labUsuC->setText(cadastrou.isEmpty() ? QStringLiteral("Usuário que cadastrou: NÃO DEFINIDO")
                                         : QStringLiteral("Usuário que cadastrou: ") + usuario(cadastrou));
    labUsuA->setText(alterou.isEmpty() ? QStringLiteral("Usuário que alterou:  NÃO DEFINIDO")
                                       : QStringLiteral("Usuário que alterou: ") + usuario(alterou));
    acao = u'C';
    AjustaTela();
    return true;
}

void TfrmPessoa::cmdConsClick() {
    cli_consulta = 0;
    CarregaPessoa();
}

void TfrmPessoa::cmdNovo1Click() {
    if (!TestaDireito(DireitoInserirAlterar)) return;
    edtInsertCpfCnpj->clear();
    panInsert->move((width() - panInsert->width()) / 2, (height() - panInsert->height()) / 2);
    panInsert->show();
    panInsert->raise();
    panBot->hide();
    panForm1->hide();
    DefineOpcaoFJE(1);
    radFJEClick();
}

void TfrmPessoa::radFJEClick() {
    const int opcao = OpcaoFJE();
    if (opcao == 2) {
        cmdInsertOkClick();
        return;
    }
    const bool fisica = opcao == 0;
    labInsertCpfCnpj->setText(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    const QSignalBlocker quieto(edtInsertCpfCnpj);
    edtInsertCpfCnpj->setInputMask(fisica ? QStringLiteral("000.000.000-00;_") : MascaraCNPJ);
    edtInsertCpfCnpj->clear();
    edtInsertCpfCnpj->setFocus();
}

void TfrmPessoa::edtInsertCpfCnpjChange() {
    if (panInsert->isHidden()) return;
    const int digitos = NormalizaCPFCNPJ(edtInsertCpfCnpj->text()).size();
    const int opcao = OpcaoFJE();
    if ((opcao == 0 && digitos == 11) || (opcao == 1 && digitos == 14)) cmdInsertOkClick();
}

void TfrmPessoa::cmdInsertOkClick() {
    const int opcao = OpcaoFJE();
    const QString digitos = NormalizaCPFCNPJ(edtInsertCpfCnpj->text());
    if (opcao == 0 && !ValidaCPF(digitos)) {
        Recusa(QStringLiteral("CPF Inválido."), edtInsertCpfCnpj);
        return;
    }
    if (opcao == 1 && !ValidaCNPJ(digitos)) {
        Recusa(QStringLiteral("CNPJ Inválido."), edtInsertCpfCnpj);
        return;
    }
    panInsert->hide();
    LimpaCampos();
    if (opcao == 2) {
        int pais = 0;
        if (Localiza2(pais, Bdfb->FDCon, QStringLiteral("codigo"), QStringLiteral("NOME"),
                      QStringLiteral("select * from ta_pais where codigo<>1058"),
                      QStringLiteral("Escolha o País:"), false) != u'L' ||
            pais == 0) {
            acao = u'X';
            AjustaTela();
            return;
        }
        PreenchePaisesEstrangeiros();
        edtPessoa->setText(QStringLiteral("ESTRANGEIRO"));
        SelecionaTexto(cboPais, Bdfb->SelectUmValor(QStringLiteral("select nome from ta_pais where codigo=") +
                                                    Chave(pais)));
    } else {
        const QString achado = Bdfb->SelectUmValor(
            QStringLiteral("select first 1 P_id from cliente where P_CPF_CNPJ=") + TextoSQL(digitos));
        if (!achado.isEmpty()) {
            cli_consulta = achado.toInt();
            CarregaPessoa();
            MostraMensagem(QStringLiteral("Pessoa já cadastrada."));
            return;
        }
        preenchendo_ = true;
        cboPais->clear();
        cboPais->addItem(Brasil);
        cboPais->setCurrentIndex(0);
        preenchendo_ = false;
        edtCpfCnpj->setText(FormataCPFCNPJ(digitos));
        edtPessoa->setText(opcao == 0 ? QStringLiteral("FÍSICA") : QStringLiteral("JURÍDICA"));
        labCpfCnpj->setText(opcao == 0 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    }
    cboPaisChange();
    acao = u'I';
    AjustaTela();
    edtNome->setFocus();
}

int CadastroPessoaNaHora() {
    if (!TestaDireito(DireitoInserirAlterar)) return 0;
    int cadastrada = 0;
    AbreFormModal(QStringLiteral("TfrmPessoa"), {}, [&cadastrada](QDialog& f) {
        auto* p = qobject_cast<TfrmPessoa*>(&f);
        if (!p) return;
        p->cmdNovo1Click();
        QObject::connect(p, &TfrmPessoa::PessoaCadastrada, p, [&cadastrada](int novo) { cadastrada = novo; });
    });
    return cadastrada;
}

void TfrmPessoa::cmdInsertCancelaClick() {
    acao = u'X';
    AjustaTela();
    panInsert->hide();
}

void TfrmPessoa::cmdModificar1Click() {
    if (!TestaDireito(DireitoInserirAlterar)) return;
    int codigo = 0;
    const bool numero = LeInteiroDigitado(edtCodigo->text(), codigo);
    cli_consulta = !panForm1->isHidden() && numero ? codigo : 0;
    if (!CarregaPessoa()) return;
    if (TextoUF() == Exterior) {
        const QString pais = TextoPais();
        PreenchePaisesEstrangeiros();
        SelecionaTexto(cboPais, pais);
    }
    acao = u'A';
    AjustaTela();
    edtNome->setFocus();
}

void TfrmPessoa::cmdOk1Click() {
    if (acao == u'I' || acao == u'A') GravaPessoa();
}

void TfrmPessoa::cmdC1Click() {
    acao = u'X';
    AjustaTela();
}

void TfrmPessoa::VaiPara(int passo) {
    if (prox_ant.size() <= 1) return;
    const QString atual = edtCodigo->text().trimmed();
    for (int i = 0; i < prox_ant.size(); ++i) {
        if (prox_ant[i].trimmed() != atual) continue;
        const int destino = i + passo;
        if (destino < 0 || destino >= prox_ant.size()) return;
        cli_consulta = prox_ant[destino].trimmed().toInt();
        CarregaPessoa();
        return;
    }
}

void TfrmPessoa::cmdAClick() {
    VaiPara(-1);
}

void TfrmPessoa::cmdPClick() {
    VaiPara(1);
}

void TfrmPessoa::cmdVClick() {
    if (acao != u'I' && acao != u'A') return;
    if (acao == u'A' && !edtV->text().trimmed().isEmpty() && !TestaDireito(DireitoAlterarVendedor)) return;
    int id = 0;
    if (LocalizaCliente(id, QStringLiteral("o Vendedor:"), QStringLiteral("P_vendedor=\"S\""), false) !=
            u'L' ||
        id == 0)
        return;
    edtV->setText(Chave(id));
    edtNV->setText(Bdfb->SelectUmValor(QStringLiteral("select p_nome from cliente where p_id=") + Chave(id)));
}

void TfrmPessoa::cmdLVClick() {
    if (acao != u'I' && acao != u'A') return;
    edtV->clear();
    edtNV->clear();
}

void TfrmPessoa::Recusa(const QString& mensagem, QWidget* foco) {
    MostraMensagem(mensagem);
    if (foco) foco->setFocus();
}

bool TfrmPessoa::GravaPessoa() {
    if (edtNome->text().trimmed().isEmpty()) {
        Recusa(QStringLiteral("O preenchimento do campo Nome / Empresa é obrigatório."), edtNome);
        return false;
    }
    const QString uf = TextoUF();
    if (uf != Exterior) {
        const QString cidade = RemoveAcentos(RemoveAspas(cboCidade->currentText().trimmed())).toUpper();
        cboCidade->setEditText(cidade);
        const QString codigo =
            Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_cidade where uf=") + TextoSQL(uf) +
                                QStringLiteral(" and nome=") + TextoSQL(cidade));
        edtCod_Cidade->setText(codigo.trimmed());
        if (codigo.trimmed().isEmpty()) {
            Recusa(QStringLiteral("Cidade \"") + cidade + QStringLiteral("\" inexistente em \"") + uf +
                       QStringLiteral("\"."),
                   cboCidade);
            return false;
        }
    } else {
        edtCod_Cidade->setText(QStringLiteral("9999999"));
        const QString pais = RemoveAcentos(RemoveAspas(TextoPais())).toUpper();
        const QString codigo =
            Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_pais where nome=") + TextoSQL(pais))
                .trimmed();
        if (codigo.isEmpty()) {
            edtCod_Pais->clear();
            Recusa(QStringLiteral("País inexistente."), cboPais);
            return false;
        }
        if (cboPais->currentIndex() >= 0) cboPais->setItemText(cboPais->currentIndex(), pais);
        edtCod_Pais->setText(codigo);
    }

    const bool ativo = cboAtivo->ItemIndex() == 0;
    if (ativo) {
        if (uf != Exterior) {
            const QString digitos = NormalizaCPFCNPJ(edtCpfCnpj->text());
            if (digitos.size() == 11) {
                if (!ValidaCPF(digitos)) {
                    Recusa(QStringLiteral("CPF Inválido."), edtCpfCnpj);
                    return false;
                }
                // Most natural persons have none; a rural producer's registration is checked as a company's.
                const QString ie = edtIE->text().trimmed();
                if (!ie.isEmpty() && ie.toUpper() != Isento) {
                    edtIE->setText(NormalizaIE(ie));
                    if (!ValidaIE(edtIE->text(), uf, true)) {
                        edtIE->setFocus();
                        return false;
                    }
                }
            } else {
                if (!ValidaCNPJ(digitos)) {
                    Recusa(QStringLiteral("CNPJ Inválido."), edtCpfCnpj);
                    return false;
                }
                if (edtIE->text().trimmed().isEmpty()) edtIE->setText(Isento);
                if (edtIE->text().trimmed() == Isento) {
                    if (!PerguntaSN(
                            QStringLiteral("Tem certeza que esta empresa é  ISENTA (não tem Inscrição "
                                           "Estadual)?"),
                            FocoNao)) {
                        edtIE->setFocus();
                        return false;
                    }
                } else {
                    edtIE->setText(NormalizaIE(edtIE->text()));
                    if (!ValidaIE(edtIE->text(), uf, true)) {
                        edtIE->setFocus();
                        return false;
                    }
                }
            }
        } else {
            edtCpfCnpj->clear();
            edtIE->setText(Isento);
        }
    }

    const struct {
        QLineEdit *ddd, *numero;
        const char* nome;
    } fones[] = {{edtTelDDD, edtTel, "Telefone"}, {edtFaxDDD, edtFax, "Fax"}, {edtCelDDD, edtCel, "Celular"}};
    for (const auto& f : fones) {
        QString ddd = f.ddd->text(), numero = f.numero->text();
        if (!ConfereTelefone(ddd, numero)) {
            Recusa(
                QString::fromLatin1(f.nome) +
                    QStringLiteral(" inválido: informe o DDD com 2 dígitos e o número com 8 ou 9 dígitos."),
                SoNumeros(f.numero->text()).size() < 8 ? f.numero : f.ddd);
            return false;
        }
        f.ddd->setText(ddd);
        f.numero->setText(numero);
    }

    // A credit limit is money: reais and centavos, a fraction of a cent told in words.
    Moeda limite;
    if (const bool lido = LeCentavosDigitados(edtLC->text(), limite); !lido || limite < Moeda()) {
        const QString invalido = QStringLiteral("Limíte de Crédito Inválido.");
        Recusa(lido ? invalido : MotivoCentavosRecusados(edtLC->text(), invalido), edtLC);
        return false;
    }
    const double comissao = NumeroOuMenosUm(edtCV->text());
    if (comissao < 0) {
        Recusa(QStringLiteral("Comissão do Vendedor Inválida."), edtCV);
        return false;
    }
    const int prazo = InteiroOuMenosUm(edtPD->text());
    if (prazo < 0) {
        Recusa(QStringLiteral("Prazo Inválido."), edtPD);
        return false;
    }

    const QString documento = NormalizaCPFCNPJ(edtCpfCnpj->text());
    const bool novo = edtCodigo->text().trimmed().isEmpty();
    const QChar situacao = novo || ativo ? u'S' : u'N';
    const auto digitos = [](QLineEdit* ddd, QLineEdit* numero) { return ddd->text() + numero->text(); };
    int vendedor = 0;
    const bool numeroVendedor = LeInteiroDigitado(edtV->text(), vendedor);
    const int cliFor = cboCF->ItemIndex();
    DadosPessoa p;
    p.p_id = novo ? 0 : InteiroDigitado(edtCodigo->text());
    p.nome = edtNome->text();
    p.apelido = edtA->text();
    p.cpfCnpj = edtCpfCnpj->text();
    p.ie = edtIE->text();
    p.endereco = edtEndereco->text();
    p.nro = edtNum->text();
    p.complemento = edtComplem->text();
    p.bairro = edtBairro->text();
    p.cidade = cboCidade->currentText();
    p.uf = uf;
    p.cep = edtCep->text();
    p.pais = TextoPais();
    p.tel = digitos(edtTelDDD, edtTel);
    p.fax = digitos(edtFaxDDD, edtFax);
    p.cel = digitos(edtCelDDD, edtCel);
    p.contato = edtContato->text();
    p.email = edtEmail->text();
    p.im = edtIM->text();
    p.transportadora = cboT->ItemIndex() == 1 ? u'S' : u'N';
    p.cliFor = cliFor == 1 ? QStringLiteral("F") : cliFor == 2 ? QStringLiteral("CF") : QStringLiteral("C");
    p.vendedor = cboV->ItemIndex() == 1 ? u'S' : u'N';
    p.idVendedor = numeroVendedor && vendedor != 0 ? vendedor : ValorNulo;
    p.comissao = comissao;
    p.limite = limite.ParaDouble();
    p.prazo = prazo;
    p.distribuidor = Revendedor() ? u'S' : u'N';
    p.cadastro = Dia(cboDT_CAD->date());
    // A natural person's birth date not given is kept as none; a legal person's hidden one, as before, the
    // registration's.
    const bool semNascimento = cboDT_ABER->date() <= SemNascimento;
    p.abertura = !semNascimento                       ? Dia(cboDT_ABER->date())
                 : edtPessoa->text().startsWith(u'F') ? QDateTime()
                                                      : p.cadastro;
    p.ativo = situacao;
    const int natureza = cboNatRet->ItemIndex();
    const bool natRetMudou = novo || natureza != natRetMostrada_;
    if (natRetMudou)
        p.natRet =
            natureza > 0 ? QString::fromLatin1(NaturezasRetencaoFonte()[natureza - 1].codigo) : QString();
    p.versaoLida = novo ? -1 : versaoLida_;
    // An inactive person may share its document with another; an active or new one may not.
    const bool confere = !documento.isEmpty() && (novo || ativo);
    QString outro;
    try {
        const bool gravou = EmTransacaoRepetindo([&](TransacaoBanco& t) {
            const int dono = GravaDadosPessoa(t, p, confere);
            outro = dono != 0 ? QString::number(dono) : QString();
        });
        if (gravou && outro.isEmpty()) edtCodigo->setText(Chave(p.p_id));
        if (!outro.isEmpty()) {
            if (novo) edtCodigo->clear();
            Recusa(QStringLiteral("Este CNPJ ou CPF já foi definido para o Cliente de código ") + outro +
                       QStringLiteral("."),
                   edtCpfCnpj);
            return false;
        }
        if (!gravou) {
            // Told why already; the typed person stays on the screen, still new when it was.
            if (novo) edtCodigo->clear();
            return false;
        }
    } catch (const ErroBanco& erro) {
        if (novo) edtCodigo->clear();
        MostraMensagem(erro.Mensagem());
        return false;
    }
    if (!novo && natRetMudou && !natRetGuardada_.isEmpty() && !NaturezaRetencao(natRetGuardada_))
        MostraMensagem(QStringLiteral("A natureza da retenção na fonte que estava gravada (\"") +
                       natRetGuardada_ +
                       QStringLiteral("\") não é uma das da lista e foi trocada pela escolhida."));
    cli_consulta = InteiroDigitado(edtCodigo->text());
    CarregaPessoa();
    if (novo) emit PessoaCadastrada(p.p_id);
    return true;
}
