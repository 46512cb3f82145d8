#include "tests/support/escrita_aberta.h"

#include "core/conexao.h"
#include "tests/support/banco_teste.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <future>

EscritaAberta::EscritaAberta(QStringList comandos, QString espera, bool confirma) {
    std::promise<void> escrita;
    std::future<void> pronta = escrita.get_future();
    linha_ = std::thread([this, comandos = std::move(comandos), espera = std::move(espera), confirma,
                          escrita = std::move(escrita)]() mutable {
        QSqlDatabase conexao = NovaConexaoTeste();
        QSqlDatabase monitor = NovaConexaoTeste();
        {
            QSqlQuery q(conexao);
            QString propria;
            if (q.exec(QStringLiteral("select current_connection from rdb$database")) && q.next())
                propria = q.value(0).toString();
            escrita_ = !propria.isEmpty() && conexao.transaction();
            for (const QString& c : comandos) {
                if (!escrita_) break;
                escrita_ = q.exec(c);
                if (!escrita_) falha_ = c + QStringLiteral(": ") + q.lastError().text();
            }
            escrita.set_value();
            // Ended once a statement of another connection waits on it, or when the test is done.
            while (escrita_ && !esperada_ && !terminou_) {
                QSqlQuery m(monitor);
                esperada_ = m.exec(QStringLiteral("select count(*) from mon$statements where mon$state=1 and "
                                                  "mon$attachment_id not in(current_connection,%1) and "
                                                  "mon$sql_text containing '%2'")
                                       .arg(propria, QString(espera).replace(u'\'', QStringLiteral("''")))) &&
                            m.next() && m.value(0).toInt() > 0;
                if (!esperada_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (confirma)
                conexao.commit();
            else
                conexao.rollback();
        }
        FechaConexaoFirebird(monitor);
        FechaConexaoFirebird(conexao);
    });
    pronta.wait();
}

EscritaAberta::~EscritaAberta() {
    Termina();
}

void EscritaAberta::Termina() {
    terminou_ = true;
    if (linha_.joinable()) linha_.join();
}
