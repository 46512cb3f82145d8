#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/frmmsgaguarda.h"
#include "core/numerosdatas.h"
#include "core/relogio_empresa.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/instalacao.h"
#include "shell/inventario_fechamento.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_mensal.h"

namespace {

// Another workstation's mark younger than this (0.015 day) means it is still saving.
constexpr qint64 SegundosMarcaViva = 1296;

QDateTime LeDataHora(const QString& texto) {
    QDateTime dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!dh.isValid())
        dh = QDateTime(QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy")), QTime());
    return dh;
}

// This workstation's mark, as the engine wrote it: only that one is ever cleared or relied on.
QString MarcaPropria(const QString& marca) {
    return QStringLiteral(" where cast(DH_INVENTARIO_SENDO_SALVO as varchar(30))=") + TextoSQL(marca);
}

// Nothing is being saved any more; the month stays due.
void LimpaMarca(const QString& marca) {
    Bdfb->ExecSQL(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null") + MarcaPropria(marca));
}

// The month is closed, or being closed: its closing takes its inventory, never a start.
bool MesFechado(int ano, int mes) {
    return Bdfb->SelectUmValor(
               QStringLiteral("select count(*)from(select apu_ano*12+apu_mes as p from apuracao union all "
                              "select apf_ano*12+apf_mes from apuracao_fechamento)where p>=") +
               QString::number(ano * 12 + mes)) != u"0";
}

} // namespace

namespace TdmoB {

void Salva_Inventario_Mensal() {
    QDate inicioMes;
    QString salvo;
    {
        const LeiturasJuntas leituras;
        inicioMes = PrimeiroDiaMes(HojeEmpresa());
        salvo = Bdfb->SelectUmValor(QStringLiteral("select MES_INVENTARIO from config"));
    }
    const QString inicio = DataSQL(inicioMes);
    if (salvo.isEmpty()) {
        // The first start only records the month; another workstation's first start may have done it.
        Bdfb->ExecSQL(QStringLiteral("update config set MES_INVENTARIO=") + inicio +
                      QStringLiteral(" where MES_INVENTARIO is null"));
        return;
    }
    const QDateTime mesSalvo = LeDataHora(salvo);
    if (mesSalvo.isValid() && PrimeiroDiaMes(mesSalvo.date()) >= inicioMes) return;

    // Only the month just ended, however long the program was not started.
    const QDate anterior = inicioMes.addDays(-1);
    const int m = MesDaData(anterior);
    const int y = AnoDaData(anterior);
    const QString devido = QStringLiteral(" MES_INVENTARIO<") + inicio;
    if (MesFechado(y, m)) return;

    // The mark is claimed: only while the month is still due and no other workstation's mark is alive (an
    // old one is an interrupted run, redone). One that met another's claim looks again and finds it.
    QString marca;
    if (!EmTransacaoRepetindo([&](TransacaoBanco& t) {
            if (t.Executa(
                    QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=current_timestamp where") +
                    devido +
                    QStringLiteral(" and (DH_INVENTARIO_SENDO_SALVO is null or DH_INVENTARIO_SENDO_SALVO<"
                                   "dateadd(-") +
                    QString::number(SegundosMarcaViva) + QStringLiteral(" second to current_timestamp))")) >
                0)
                marca = Bdfb->SelectUmValor(
                    QStringLiteral("select cast(DH_INVENTARIO_SENDO_SALVO as varchar(30)) from config"));
        }))
        return;
    if (marca.isEmpty()) {
        // Saved meanwhile, or another workstation is saving it now.
        if (Bdfb->SelectUmValor(QStringLiteral("select count(*)from config where") + devido +
                                QStringLiteral(" and DH_INVENTARIO_SENDO_SALVO is not null")) != u"0") {
            MostraMensagem(QStringLiteral(
                "O inventário está sendo salvo automaticamente. Acesse novamente daqui a 5 minutos"));
            PedeFimAplicacao();
        }
        return;
    }

    QStringList lista;
    {
        AguardeAberto aguarde(QStringLiteral("Aguarde enquanto o inventário está sendo salvo."));
        // The closing's rule, so that the month is the same whether or not a start saved it first.
        lista = ComandosInventarioDoMes(y, m);
    }

    // The month moves and its lines are written together, only while this workstation's mark stands and
    // the month is still due: a run that lost its mark to another one writes nothing. The month's lines
    // the users typed or valued stay, each for its own material.
    const QString mesAno = QString::number(m) + u'/' + QString::number(y);
    if (!EmTransacao([&](TransacaoBanco& t) {
            t.Reivindica(QStringLiteral("update config set DH_INVENTARIO_SENDO_SALVO=null,MES_INVENTARIO=") +
                             inicio + MarcaPropria(marca) + QStringLiteral(" and") + devido,
                         QStringLiteral("O inventário de \"") + mesAno +
                             QStringLiteral("\" foi salvo em outra estação."));
            // A closing begun meanwhile takes the month itself.
            if (MesFechado(y, m)) return;
            t.Executa(lista);
        }))
        // Failed, and told: the month stays due for the next start.
        LimpaMarca(marca);
}

} // namespace TdmoB
