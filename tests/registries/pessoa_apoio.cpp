#include "tests/registries/pessoa_apoio.h"

#include "core/formularios.h"
#include "core/frmlocaliza2.h"
#include "core/frmlocalizacli.h"
#include "core/frmtopo.h"
#include "core/varglobal.h"

#include <QLabel>

const QDateTime AgoraTeste(QDate(2026, 3, 10), QTime(9, 30));

void Pessoas::SetUp() {
    BancoCadastros::SetUp();
    for (const char* comando :
         {"delete from fmat_for", "delete from pessoa_his", "delete from conta_for",
          "delete from notas where not_id>=90000", "delete from sped_a100 where spe_id>=90000",
          "update cliente set p_id_vend=null", "delete from cliente", "delete from ta_cidade",
          "delete from ta_pais"})
        Executa(QString::fromLatin1(comando));
    Executa("insert into ta_cidade(codigo,uf,nome) values(3509502,'SP','CAMPINAS')");
    Executa("insert into ta_cidade(codigo,uf,nome) values(3550308,'SP','SAO PAULO')");
    Executa("insert into ta_cidade(codigo,uf,nome) values(3304557,'RJ','RIO DE JANEIRO')");
    Executa("insert into ta_pais(codigo,nome) values(1058,'BRASIL')");
    Executa("insert into ta_pais(codigo,nome) values(2496,'ESTADOS UNIDOS')");
    Executa("insert into ta_pais(codigo,nome) values(1600,'CHINA')");
    if (Contagem("select count(*) from config") == 0)
        Executa("insert into config(pro_cnpj) values('11222333000181')");
    Executa("update config set pro_municipio='CAMPINAS'");
    UFEmpresa = QStringLiteral("SP");
    EmpresaDoGrupo = u'N';
    DataHoraServidor = AgoraTeste;
    IdUsuario = 1;
    MsgSemAcesso = QStringLiteral("Acesso negado.");
}

void Pessoas::TearDown() {
    Direitos.fill(QChar('S'));
    BancoCadastros::TearDown();
}

void InserePessoa(const PessoaTeste& p) {
    const auto texto = [](const QString& t) { return u'\'' + t + u'\''; };
    Executa(QStringLiteral(
                "insert into cliente(p_id,p_nome,p_cpf_cnpj,p_uf,p_cidade,p_pais,p_ativo,p_apelido,"
                "p_cli_for,p_vendedor,p_id_vend,p_pfpj,p_dt_cad) values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,"
                "%12,'03/01/2026')")
                .arg(p.id)
                .arg(texto(p.nome), texto(p.documento), texto(p.uf), texto(p.cidade),
                     texto(p.uf == u"EX" ? QStringLiteral("ESTADOS UNIDOS") : QStringLiteral("BRASIL")),
                     texto(p.ativo), p.apelido.isNull() ? QStringLiteral("null") : texto(p.apelido),
                     p.cliFor.isNull() ? QStringLiteral("null") : texto(p.cliFor))
                .arg(texto(p.vendedor), p.idVend ? QString::number(p.idVend) : QStringLiteral("null"),
                     texto(p.documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F"))));
}

QString ColunaPessoa(int id, const QString& coluna) {
    return Valor(QStringLiteral("select ") + coluna + QStringLiteral(" from cliente where p_id=") +
                 QString::number(id))
        .toString()
        .trimmed();
}

Buscas::Buscas() {
    InstalaInterceptadorFormularios([this](QDialog& f, const QString& nome) -> int {
        auto* cli = qobject_cast<TfrmLocalizaCli*>(&f);
        auto* dois = qobject_cast<TfrmLocaliza2*>(&f);
        if (!cli && !dois) {
            if (outros) return outros(f);
            ADD_FAILURE() << "unexpected form " << nome.toStdString();
            return 0;
        }
        if (fila_.empty()) {
            ADD_FAILURE() << "unexpected search " << nome.toStdString();
            f.reject();
            return 0;
        }
        const auto [op, id] = fila_.front();
        fila_.pop_front();
        if (cli) {
            titulos << cli->frmTopo->labTopo->text();
            condicoes << cli->whereLocal;
            cli->op = op;
            cli->id = id;
        } else {
            titulos << dois->lab->text();
            condicoes << dois->con;
            dois->op = op;
            dois->id = QString::number(id);
        }
        f.done(QDialog::Accepted);
        return QDialog::Accepted;
    });
}

Buscas::~Buscas() {
    EXPECT_TRUE(fila_.empty()) << "searches expected but not opened";
    InstalaInterceptadorFormularios({});
}
