#include "core/localiza.h"

#include "core/dialogos.h"
#include "core/formularios.h"
#include "core/frmlocaliza.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/frmlocalizamat.h"
#include "core/frmtopo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

std::function<void()>& CarregaReservado() {
    static std::function<void()> carrega;
    return carrega;
}

const QString NenhumaOpcao = QStringLiteral("Nenhuma opção cadastrada.");

// Shows the prepared form through the form opener, so that tests can intercept it, and hands it to `le`
// when it closes (a form never closed leaves the caller's answer as it was).
template <class Formulario, class Leitura> void Mostra(std::unique_ptr<Formulario> formulario, Leitura le) {
    Formulario* f = formulario.get();
    QObject::connect(f, &QDialog::finished, f, [f, le] { le(*f); });
    AbreFormModal([&formulario]() -> std::unique_ptr<QDialog> { return std::move(formulario); });
}

} // namespace

std::function<void()> InstalaCarregaReservado(std::function<void()> carrega) {
    return std::exchange(CarregaReservado(), std::move(carrega));
}

void CarregaReservadoInstalado() {
    if (CarregaReservado()) CarregaReservado()();
}

QString Localiza(const QSqlDatabase& conexao, const QString& campo, const QString& campoMostrado,
                 const QString& con, const QString& titulo) {
    auto f = std::make_unique<TfrmLocaliza>();
    if (!f->Abre(conexao, campo, campoMostrado, con, titulo)) return QStringLiteral("0");
    if (f->Vazia()) {
        MostraMensagem(NenhumaOpcao);
        return QStringLiteral("0");
    }
    QString id = QStringLiteral("0");
    Mostra(std::move(f), [&id](TfrmLocaliza& fechado) { id = fechado.id; });
    return id;
}

RetornoLocaliza Localiza2(int& id, const QSqlDatabase& conexao, const QString& campo, const QString& campoM,
                          const QString& con, const QString& titulo, bool cadastro) {
    auto f = std::make_unique<TfrmLocaliza2>();
    f->Prepara(conexao, campo, campoM, con, titulo);
    if (!f->AbrePorDescricao()) {
        id = 0;
        return u'A';
    }
    f->cmdCadastro->setVisible(cadastro);
    f->id = QString::number(id);
    RetornoLocaliza op = u'A';
    id = 0;
    Mostra(std::move(f), [&](TfrmLocaliza2& fechado) {
        op = fechado.op;
        id = fechado.id.trimmed().toInt();
    });
    return op;
}

RetornoLocaliza Localiza2Texto(QString& id, const QSqlDatabase& conexao, const QString& campo,
                               const QString& campoM, const QString& con, const QString& titulo,
                               bool cadastro) {
    auto f = std::make_unique<TfrmLocaliza2>();
    f->Prepara(conexao, campo, campoM, con, titulo);
    id = QStringLiteral("0");
    if (!f->AbrePorCodigo()) return u'A';
    if (!cadastro && f->Vazia()) {
        MostraMensagem(NenhumaOpcao);
        return u'A';
    }
    f->cmdCadastro->setVisible(cadastro);
    RetornoLocaliza op = u'A';
    Mostra(std::move(f), [&](TfrmLocaliza2& fechado) {
        op = fechado.op;
        id = fechado.id.trimmed();
    });
    return op;
}

RetornoLocaliza LocalizaCliente(int& id, const QString& titulo, const QString& whereLocal, bool cadastro) {
    auto f = std::make_unique<TfrmLocalizaCli>();
    f->cmdCadastro->setVisible(cadastro);
    if (!titulo.trimmed().isEmpty()) f->frmTopo->labTopo->setText(QStringLiteral("Selecione ") + titulo);
    f->whereLocal = whereLocal;
    f->id = id;
    RetornoLocaliza op = u'A';
    id = 0;
    Mostra(std::move(f), [&](TfrmLocalizaCli& fechado) {
        op = fechado.op;
        id = fechado.id;
    });
    return op;
}

namespace {

std::function<int()>& CadastroPessoaNova() {
    static std::function<int()> cadastra;
    return cadastra;
}

} // namespace

std::function<int()> InstalaCadastroPessoaNova(std::function<int()> cadastra) {
    return std::exchange(CadastroPessoaNova(), std::move(cadastra));
}

RetornoLocaliza LocalizaClienteCadastrando(int& id, const QString& titulo, const QString& whereLocal) {
    const RetornoLocaliza r = LocalizaCliente(id, titulo, whereLocal, true);
    if (r != u'C') return r;
    id = CadastroPessoaNova() ? CadastroPessoaNova()() : 0;
    return LocalizaCliente(id, titulo, whereLocal, false);
}

RetornoLocaliza LocalizaMaterial(QString& id, const QString& filtro, const QString& titulo, bool cadastro,
                                 const QString& codigoInicial, int processo) {
    auto f = std::make_unique<TfrmLocalizaMat>();
    if (processo == 0) f->CarregaReservas();
    if (!titulo.trimmed().isEmpty()) f->lab->setText(titulo);
    id = QStringLiteral("0");
    if (!f->Abre(filtro, processo)) return u'A';
    if (!cadastro && f->Vazia()) {
        MostraMensagem(NenhumaOpcao);
        return u'A';
    }
    f->cmdCadastro->setVisible(cadastro);
    f->edt1->setText(codigoInicial);
    RetornoLocaliza op = u'A';
    Mostra(std::move(f), [&](TfrmLocalizaMat& fechado) {
        op = fechado.op;
        id = fechado.id.trimmed();
    });
    return op;
}
