#include "shell/estacoes_anteriores.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/relogio_empresa.h"
#include "core/varglobal.h"
#include "shell/estrutura_bd.h"

QStringList EstacoesDeVersaoAnterior() {
    const auto variavel = [](const char* nome) {
        return QStringLiteral("(select first 1 cast(v.mon$variable_value as varchar(60)) from "
                              "mon$context_variables v where v.mon$attachment_id=a.mon$attachment_id and "
                              "v.mon$transaction_id is null and v.mon$variable_name='") +
               QLatin1String(nome) + QStringLiteral("')");
    };
    TNQuery q(QStringLiteral("select ") + variavel("ZORB_NIVEL_ESTRUTURA") + u',' + variavel("ZORB_ESTACAO") +
              QStringLiteral(",trim(a.mon$remote_host),trim(a.mon$remote_address),trim(a.mon$remote_process),"
                             "a.mon$timestamp from mon$attachments a where "
                             "a.mon$attachment_id<>current_connection and coalesce(a.mon$system_flag,0)=0 "
                             "order by a.mon$timestamp"));
    QStringList estacoes;
    for (; !q.Eof(); q.Next()) {
        const QString nivel = q.Fields(0).AsString().trimmed();
        if (!nivel.isEmpty() && nivel.toInt() >= NivelEstruturaPrograma) continue;
        QString nome = q.Fields(1).AsString().trimmed();
        if (nome.isEmpty()) nome = q.Fields(2).AsString().trimmed();
        const QString endereco = q.Fields(3).AsString().trimmed();
        const QString programa = q.Fields(4).AsString().trimmed();
        QString linha = nome.isEmpty() ? QStringLiteral("uma conexão do próprio servidor")
                                       : QStringLiteral("a estação ") + nome;
        if (!endereco.isEmpty()) linha += QStringLiteral(" (endereço ") + endereco + u')';
        // the engine stamps the attachment on the server machine's clock
        const QDateTime desde = HoraDaEmpresa(InstanteDoMotor(q.Fields(5).AsDateTime()));
        linha +=
            QStringLiteral(", conectada desde ") +
            (desde.isValid() ? desde.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QStringLiteral("—")) +
            QStringLiteral(", ");
        if (!nivel.isEmpty())
            linha += QStringLiteral("com uma versão anterior do programa");
        else
            linha += QStringLiteral("com uma versão anterior do programa ou outro programa") +
                     (programa.isEmpty() ? QString() : QStringLiteral(" (") + programa + u')');
        estacoes << linha;
    }
    return estacoes;
}

namespace {

void MarcaEmCurso(const char* valor) {
    Bdfb->SelectUmValor(QStringLiteral("select rdb$set_context('USER_SESSION','ZORB_ESTRUTURA_EM_CURSO',") +
                        QLatin1String(valor) + QStringLiteral(")from rdb$database"));
}

} // namespace

EstruturaEmCurso::EstruturaEmCurso() {
    MarcaEmCurso("'1'");
}

EstruturaEmCurso::~EstruturaEmCurso() {
    try {
        MarcaEmCurso("null");
    } catch (...) {
        // a connection lost meanwhile holds no session to clear
    }
}

bool EstruturaEmCursoEmOutraEstacao() {
    return Bdfb->SelectUmValor(QStringLiteral(
               "select count(*) from mon$context_variables where mon$attachment_id<>current_connection and "
               "mon$transaction_id is null and mon$variable_name='ZORB_ESTRUTURA_EM_CURSO'")) !=
           QLatin1String("0");
}

QString MsgEstacoesDeVersaoAnterior(const QStringList& estacoes) {
    return QStringLiteral(
               "A estrutura do banco de dados não foi atualizada para esta versão do programa, pois "
               "estas conexões a ele continuariam gravando pela estrutura anterior:\r\r- ") +
           estacoes.join(QStringLiteral(";\r- ")) +
           QStringLiteral(
               ".\r\rFeche o programa nessas estações e abra-o aqui de novo: a atualização é feita "
               "com as outras estações fora do sistema.");
}
