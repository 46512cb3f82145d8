#include "notes/transporte_transf_listas.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/fabricante.h"
#include "core/localiza.h"
#include "core/reivindica_registro.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "core/web.h"
#include "shell/autorizacao_administrador.h"

namespace {

struct DefinicaoLista {
    QString tabela, coluna;
    int largura;
    QString pedido, titulo, existe, incluido, removido;
};

DefinicaoLista Definicao(ListaTransporte lista) {
    switch (lista) {
    case ListaTransporte::Transportadoras:
        return {QStringLiteral("VESKO_INF_TRANSP_T"),
                QStringLiteral("nome"),
                100,
                QStringLiteral("Informe nova transportadora:"),
                QStringLiteral("Escolha a transportadora a ser removida:"),
                QStringLiteral("Já existe."),
                QStringLiteral("Inserida."),
                QStringLiteral(" removida.")};
    case ListaTransporte::Motoristas:
        return {QStringLiteral("VESKO_INF_TRANSP_MOT"),
                QStringLiteral("nome"),
                100,
                QStringLiteral("Informe o novo motorista:"),
                QStringLiteral("Escolha o motorista a ser removido:"),
                QStringLiteral("Já existe."),
                QStringLiteral("Inserido."),
                QStringLiteral(" removido.")};
    case ListaTransporte::Placas:
        break;
    }
    return {QStringLiteral("VESKO_INF_TRANSP_VEI"),
            QStringLiteral("placa"),
            10,
            QStringLiteral("Informe a placa do veículo:"),
            QStringLiteral("Escolha a placa a ser removida:"),
            QStringLiteral("Já existe."),
            QStringLiteral("Inserido."),
            QStringLiteral(" removida.")};
}

bool Existe(const QString& tabela, const QString& coluna, const QString& valor) {
    return Bdfb->SelectUmValor(QStringLiteral("select count(*) from ") + tabela + QStringLiteral(" where ") +
                               coluna + u'=' + TextoSQL(valor))
               .toInt() > 0;
}

// The lines between "INICIO" and "FIM", each trimmed; false (after its message, or silently for an empty
// download) when the file is not whole. Blank lines after "FIM" are only the file's ending.
bool LinhasDoArquivo(const QString& caminho, QStringList& entre) {
    QStringList linhas;
    AbrePaginaWeb(EnderecoFabricante(caminho), false, linhas);
    for (QString& l : linhas)
        l = l.trimmed();
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    if (linhas.isEmpty()) return false;
    if (linhas.first() != QStringLiteral("INICIO")) {
        MostraMensagem(QStringLiteral("INICIO não encontrado"));
        return false;
    }
    if (linhas.size() < 2 || linhas.last() != QStringLiteral("FIM")) {
        MostraMensagem(QStringLiteral("FIM não encontrado"));
        return false;
    }
    entre = linhas.mid(1, linhas.size() - 2);
    return true;
}

} // namespace

QString ConsultaListaTransporte(ListaTransporte lista) {
    const DefinicaoLista d = Definicao(lista);
    return QStringLiteral("select ") + d.coluna + QStringLiteral(" from ") + d.tabela +
           QStringLiteral(" order by 1");
}

QString CpfDoMotorista(const QString& nome) {
    if (nome.trimmed().isEmpty()) return {};
    return Bdfb->SelectUmValor(QStringLiteral("select cpf from VESKO_INF_TRANSP_MOT where nome=") +
                               TextoSQL(nome));
}

std::optional<Autorizacao> AutorizaListasTransporte() {
    return PedeAutorizacao(OperacaoGuardada::AlterarListasDeTransporte);
}

QString IncluiNaListaTransporte(ListaTransporte lista) {
    const auto autorizacao = AutorizaListasTransporte();
    if (!autorizacao) return {};
    const DefinicaoLista d = Definicao(lista);
    QString texto;
    if (!PedeTexto(d.pedido, texto)) return {};
    texto = texto.left(d.largura);
    QString cpf;
    if (lista == ListaTransporte::Motoristas) {
        if (!PedeTexto(QStringLiteral("Informe o cpf do motorista:"), cpf)) return {};
        cpf = SoNumeros(cpf).left(11);
    }
    if (Existe(d.tabela, d.coluna, texto)) {
        MostraMensagem(d.existe);
        return {};
    }
    if (lista == ListaTransporte::Motoristas && !ValidaCPF(cpf)) {
        MostraMensagem(QStringLiteral("CPF Inválido."));
        return {};
    }
    if (lista == ListaTransporte::Motoristas)
        Bdfb->ExecSQL(QStringLiteral("insert into VESKO_INF_TRANSP_MOT(nome,cpf)values(") + TextoSQL(texto) +
                      u',' + TextoSQL(cpf) + u')');
    else
        Bdfb->ExecSQL(QStringLiteral("insert into ") + d.tabela + u'(' + d.coluna +
                      QStringLiteral(")values(") + TextoSQL(texto) + u')');
    MostraMensagem(d.incluido);
    return texto;
}

QString RemoveDaListaTransporte(ListaTransporte lista) {
    const auto autorizacao = AutorizaListasTransporte();
    if (!autorizacao) return {};
    const DefinicaoLista d = Definicao(lista);
    const QString escolhido =
        Localiza(Bdfb->FDCon, d.coluna, d.coluna, ConsultaListaTransporte(lista), d.titulo);
    if (escolhido == QStringLiteral("0") || escolhido.isEmpty()) return {};
    // Removed on another workstation meanwhile: nothing changed here, the authorization not recorded.
    if (!ReivindicaRegistro(QStringLiteral("delete from ") + d.tabela + QStringLiteral(" where ") + d.coluna +
                            u'=' + TextoSQL(escolhido)))
        return {};
    MostraMensagem(u'"' + escolhido + u'"' + d.removido);
    return escolhido;
}

void AtualizaListasTransporte() {
    QStringList motoristas;
    if (!LinhasDoArquivo(QStringLiteral("/zorb/ta_vesko_inf_transp_mot.txt"), motoristas)) return;
    for (const QString& linha : motoristas) {
        if (linha.isEmpty()) continue;
        const QStringList campos = linha.split(u'|');
        const QString nome = campos.value(0).trimmed().left(100);
        const QString cpf = SoNumeros(campos.value(1).trimmed()).left(11);
        // A driver already listed, by CPF or by name, keeps what this installation holds: a name is one
        // driver.
        if (Existe(QStringLiteral("VESKO_INF_TRANSP_MOT"), QStringLiteral("cpf"), cpf) ||
            Existe(QStringLiteral("VESKO_INF_TRANSP_MOT"), QStringLiteral("nome"), nome))
            continue;
        Bdfb->ExecSQL(QStringLiteral("insert into VESKO_INF_TRANSP_MOT(nome,cpf)values(") + TextoSQL(nome) +
                      u',' + TextoSQL(cpf) + u')');
    }
    QStringList placas;
    if (!LinhasDoArquivo(QStringLiteral("/zorb/ta_vesko_inf_transp_vei.txt"), placas)) return;
    for (const QString& linha : placas) {
        if (linha.isEmpty()) continue;
        const QString placa = linha.trimmed().left(10);
        if (Existe(QStringLiteral("VESKO_INF_TRANSP_VEI"), QStringLiteral("placa"), placa)) continue;
        Bdfb->ExecSQL(QStringLiteral("insert into VESKO_INF_TRANSP_VEI(placa)values(") + TextoSQL(placa) +
                      u')');
    }
}
