#include "core/localiza_apoio.h"

#include "core/bdfb.h"
#include "core/dialogos.h"
#include "core/frmmsgzorb.h"
#include "core/moeda.h"
#include "core/textosql.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "core/zorbdbgrid.h"
#include "platform/caminhos.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

bool AbreConsultaLocaliza(QSqlQueryModel& modelo, const QSqlDatabase& conexao, const QString& sql) {
    if (Bdfb && Bdfb->LogSQL) AnexaLogSQL(QStringLiteral("TNQuery"), LinhasDoComando(sql));
    QString comando = sql;
    TrocaCaracter(comando, u'"', u'\'');
    modelo.setQuery(comando, conexao);
    if (!modelo.lastError().isValid()) return true;
    const QSqlError erro = modelo.lastError();
    modelo.clear();
    MostraMensagem(MensagemErroSQL(erro, comando));
    return false;
}

bool LinhaExiste(QAbstractItemModel& modelo, int linha) {
    if (linha < 0) return false;
    while (linha >= modelo.rowCount() && modelo.canFetchMore(QModelIndex()))
        modelo.fetchMore(QModelIndex());
    return linha < modelo.rowCount();
}

int ColunaDoCampo(const QSqlQueryModel& modelo, const QString& campo) {
    return modelo.record().indexOf(campo.trimmed());
}

QString TextoCelulaLocaliza(const QAbstractItemModel& modelo, int linha, int coluna) {
    return TZorbDBGrid::TextoDoValorGrade(modelo.data(modelo.index(linha, coluna)));
}

int LinhaProcurada(QAbstractItemModel& modelo, int atual, const std::function<int(int linha)>& compara) {
    if (!LinhaExiste(modelo, 0)) return -1;
    int linha = LinhaExiste(modelo, atual) ? atual : 0;
    if (compara(linha) < 0) linha = 0;
    while (compara(linha) > 0 && LinhaExiste(modelo, linha + 1))
        ++linha;
    return linha;
}

int LinhaProcuradaNumero(QAbstractItemModel& modelo, int coluna, int atual, qint64 procurado) {
    return LinhaProcurada(modelo, atual, [&](int linha) {
        const qint64 valor = modelo.data(modelo.index(linha, coluna)).toLongLong();
        return procurado < valor ? -1 : procurado > valor ? 1 : 0;
    });
}

int LinhaProcuradaTexto(QAbstractItemModel& modelo, int coluna, int atual, const QString& procurado,
                        bool maiusculas) {
    return LinhaProcurada(modelo, atual, [&](int linha) {
        const QString valor = TextoCelulaLocaliza(modelo, linha, coluna);
        return procurado.compare(maiusculas ? valor.toUpper() : valor);
    });
}

qint64 NumeroDigitado(const QString& texto) {
    Moeda numero;
    return LeValorDigitado(texto, numero, 0) ? numero.Bruto() / Moeda::Escala : 0;
}

int LinhaAtual(const TZorbDBGrid& grade) {
    const QModelIndex atual = grade.currentIndex();
    return atual.isValid() ? atual.row() : -1;
}

void PosicionaLinha(TZorbDBGrid& grade, int linha) {
    QAbstractItemModel* modelo = grade.model();
    if (!modelo || !LinhaExiste(*modelo, linha)) return;
    int coluna = grade.currentIndex().isValid() ? grade.currentIndex().column() : -1;
    if (coluna >= 0 && grade.isColumnHidden(coluna)) coluna = -1;
    for (int visual = 0; coluna < 0 && visual < grade.horizontalHeader()->count(); ++visual) {
        const int logica = grade.horizontalHeader()->logicalIndex(visual);
        if (!grade.isColumnHidden(logica)) coluna = logica;
    }
    grade.setCurrentIndex(modelo->index(linha, std::max(coluna, 0)));
    grade.scrollTo(grade.currentIndex());
}

void MoveLinha(TZorbDBGrid& grade, int passo) {
    QAbstractItemModel* modelo = grade.model();
    const int atual = LinhaAtual(grade);
    if (!modelo || atual < 0) return;
    int linha = std::max(atual + passo, 0);
    if (!LinhaExiste(*modelo, linha)) linha = modelo->rowCount() - 1; // every row is fetched by now
    PosicionaLinha(grade, linha);
}

void CentraBotoes(QWidget& formulario, std::initializer_list<QPushButton*> botoes, int topo, int largura,
                  int altura) {
    constexpr int Espaco = 8;
    const auto visiveis =
        std::count_if(botoes.begin(), botoes.end(), [](QPushButton* b) { return !b->isHidden(); });
    int esquerda = (formulario.width() - int(visiveis) * (largura + Espaco) + Espaco) / 2;
    for (QPushButton* b : botoes) {
        if (b->isHidden()) continue;
        b->setGeometry(esquerda, topo, largura, altura);
        esquerda += largura + Espaco;
    }
}

void GradeSemFoco(TZorbDBGrid& grade) {
    grade.setFocusPolicy(Qt::NoFocus);
    grade.OnMouseWheelDown = [&grade](Qt::KeyboardModifiers, QPoint, bool& Handled) {
        MoveLinha(grade, 1);
        Handled = true;
    };
    grade.OnMouseWheelUp = [&grade](Qt::KeyboardModifiers, QPoint, bool& Handled) {
        MoveLinha(grade, -1);
        Handled = true;
    };
}

bool TeclaDigitavel(const QKeyEvent& tecla, bool soDigitos) {
    if (tecla.key() == Qt::Key_Backspace) return true;
    if (tecla.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString texto = tecla.text();
    if (texto.isEmpty() || !texto.front().isPrint()) return false;
    if (!soDigitos) return true;
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void MenuExportaPlanilha(TZorbDBGrid& grade) {
    auto* acao = new QAction(QStringLiteral("Exportar para Excel"), &grade);
    acao->setObjectName(QStringLiteral("mnuExcel"));
    QObject::connect(acao, &QAction::triggered, &grade, [&grade] {
        const QString libre =
            Bdfb ? Bdfb->SelectUmValor(QStringLiteral("select k_planilha_libre from kernel")) : QString();
        grade.ParaPlanilha(libre);
    });
    grade.addAction(acao);
    grade.setContextMenuPolicy(Qt::ActionsContextMenu);
}

void SaidaEmergenciaLocaliza() {
    QFile::remove(plataforma::MapeiaCaminho(QStringLiteral("c:\\tempzorb\\") +
                                            QCoreApplication::applicationName() +
                                            QStringLiteral(".instancia")));
    // The exit the message box would take (tests put one that returns); read without replacing it.
    std::function<void()> fim = InstalaFimEmergencia(nullptr);
    InstalaFimEmergencia(fim);
    if (fim) fim();
}

QPushButton* BotaoLocaliza(QWidget& formulario, const char* nome, const QString& texto,
                           QStyle::StandardPixmap icone) {
    auto* b = new QPushButton(texto, &formulario);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    b->setIcon(formulario.style()->standardIcon(icone));
    return b;
}
