// The item editor and the per-note dialogs while another workstation confirms, cancels, sends or changes
// the same note: each write finds the note as it was read or is refused in words, and nothing of it
// lands on the note the other workstation left.
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "notes/frmdestinatario.h"
#include "notes/frmitem_impostos.h"
#include "notes/frmmensagens.h"
#include "notes/frmnotas_itens.h"
#include "notes/frmnotas_itens_alteracoes.h"
#include "notes/frmnotas_itens_lote.h"
#include "notes/frmreferencias.h"
#include "notes/frmtransporte.h"
#include "tests/notes/editor_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/escrita_aberta.h"
#include "tests/support/segunda_estacao.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

constexpr int Nota1 = 7890;

class CorridaEditor : public BancoEditor {
protected:
    void SetUp() override {
        BancoEditor::SetUp();
        for (const char* tabela : {"notas_nfref", "notas_pag"})
            ExecutaTeste(QStringLiteral("delete from %1 where not_id between 7890 and 7899")
                             .arg(QLatin1String(tabela)));
        ufAntes_ = UFEmpresa;
        UFEmpresa = QStringLiteral("BA");
        ExecutaTeste("update or insert into ta_cidade(codigo,uf,nome)values(2927408,'BA','SALVADOR')"
                     "matching(codigo)");
    }
    void TearDown() override {
        UFEmpresa = ufAntes_;
        Roteiro().Limpa();
        BancoEditor::TearDown();
    }

public:
    static std::unique_ptr<TfrmNotaS_Itens> EditorDe(int nota) { return Editor(nota); }

protected:
    static std::unique_ptr<TfrmNotaS_Itens> Editor(int nota, bool consulta = false) {
        auto f = std::make_unique<TfrmNotaS_Itens>();
        if (consulta) f->ModoConsulta();
        f->PreparaDaNota(nota);
        f->FormActivate();
        return f;
    }
    static void Valor(double v, const QString& contem) {
        RespostaDialogo r;
        r.confirmado = true;
        r.valor = v;
        Roteiro().Responde(TipoDialogo::PedeValor, r, contem);
    }
    static QString Coluna(const QString& consulta) { return TextoChar(consulta); }

private:
    QString ufAntes_;
};

// What the other workstation commits between this one's reading and its write.
const QString Confirma =
    QStringLiteral("update notas set not_situacao='N',not_num=%1,not_maquina='' where not_id=%1");
const QString Cancela = QStringLiteral("update notas set not_dh_c=current_timestamp where not_id=%1");
const QString Transmite = QStringLiteral("update notas set not_status_xml=2 where not_id=%1");
const QString OutraTransportadora = QStringLiteral("update notas set not_nome_t='DA OUTRA' where not_id=%1");

const QString Confirmada = QStringLiteral("Esta é uma nota confirmada e não pode ser alterada.");
const QString OutraAliquota = QStringLiteral("update itemns set itn_icms=7 where not_id=%1");

// The item's tax detail opened from the editor (ICMS 18 on 20), then the rate typed over: 12.
std::function<void()> ImpostosDoItem(int nota, int item) {
    ExecutaTeste(QStringLiteral("update itemns set itn_icms=18,itn_bc_icms=20,itn_vicms=3.6 where itn_id=%1")
                     .arg(item));
    std::shared_ptr<TfrmNotaS_Itens> f = CorridaEditor::EditorDe(nota);
    auto it = std::make_shared<TfrmNotaS_Itens_it>();
    it->CarregaItem(item);
    it->FormActivate();
    it->ReivindicaNota = [f](TransacaoBanco& t) { ReivindicaNotaDoEditor(t, *f); };
    Roteiro().Responde(TipoDialogo::PedeValor, {.confirmado = true, .valor = 12}, "Informe o Valor:");
    return [f, it] { it->cmdICMS_AliqClick(); };
}

// The transport dialog read, then the carrier typed over and saved.
std::function<void()> Transporte(int nota, int) {
    auto t = std::make_shared<TfrmTransporte>();
    t->Not_id = nota;
    t->FormActivate();
    return [t] {
        t->edtN->setText(QStringLiteral("DESTA ESTACAO"));
        t->Grava();
    };
}

// Each write of the editor and its dialogs while another workstation confirms, cancels, sends or changes
// the same note, its transaction still open: the write waits for it, then is refused with what changed.
TEST_F(CorridaEditor, DuasEstacoesEscritaDoEditorNaoCaiEmNotaQueMudou) {
    struct Caso {
        const char* nome;
        const QString* outra;    // the other workstation's write
        const char* atribuicoes; // the note's columns before
        // This workstation's screen opened (it reads the note) and its answers queued; then the write.
        std::function<std::function<void()>(int nota, int item)> abre;
        QString aviso;        // what this one is told
        const char* consulta; // what must have stayed
        const char* esperado;
    };
    const Caso casos[] = {
        {"CFOP do ítem, nota confirmada", &Confirma, "",
         [](int nota, int item) -> std::function<void()> {
             std::shared_ptr<TfrmNotaS_Itens> f = Editor(nota);
             PosicionaItem(*f, item);
             Roteiro().RespondeSN(true, "alterar o CFOP dessa Ítem?");
             Valor(5101, "Informe o novo CFOP desse Ítem:");
             return [f] { TrocaCfopItemSelecionado(*f); };
         },
         Confirmada, "select itn_cfop from itemns where not_id=%1", "5102"},
        {"CFOP da nota, nota confirmada", &Confirma, "",
         [](int nota, int) -> std::function<void()> {
             std::shared_ptr<TfrmNotaS_Itens> f = Editor(nota);
             Roteiro().RespondeSN(true, "alterar o CFOP dessa Nota?");
             Valor(5101, "Informe nove CFOP dessa Nota:");
             return [f] { TrocaCfopNota(*f); };
         },
         Confirmada,
         "select fis_cfop||'/'||itn_cfop from notas a join itemns b on a.not_id=b.not_id where "
         "a.not_id=%1",
         "5102/5102"},
        {"transporte, nota confirmada", &Confirma, "not_nome_t='LIDA'", Transporte, Confirmada,
         "select not_nome_t from notas where not_id=%1", "LIDA"},
        {"transporte, transportadora mudada", &OutraTransportadora, "not_nome_t='LIDA'", Transporte,
         QStringLiteral("Os dados de transporte foram alterados em outra estação."),
         "select not_nome_t from notas where not_id=%1", "DA OUTRA"},
        {"mensagem, nota confirmada", &Confirma, "",
         [](int nota, int) -> std::function<void()> {
             auto m = std::make_shared<TfrmLMN>();
             m->NOT_ID = nota;
             m->FormActivate();
             m->cmdIClick();
             return [m] {
                 m->edtN->setText(QStringLiteral("MENSAGEM DESTA ESTACAO"));
                 m->cmdOkClick();
             };
         },
         Confirmada, "select count(*) from lmsg_notas where not_id=%1", "0"},
        {"consumidor, nota confirmada", &Confirma, "not_modelo='65'",
         [](int nota, int) -> std::function<void()> {
             auto d = std::make_shared<TfrmNotas_Dest>();
             d->not_id = nota;
             d->tipo = u'3';
             d->FormActivate();
             d->edtCPF_CNPF->setText(QStringLiteral("52998224725"));
             d->edtXNOME->setText(QStringLiteral("CONSUMIDOR DESTA ESTACAO"));
             d->cboXMUN->setCurrentText(QStringLiteral("SALVADOR"));
             return [d] { d->SalvaConsumidor(); };
         },
         QStringLiteral("Esta nota foi confirmada ou apagada em outra estação."),
         "select coalesce(cf_nome,'')||'/'||(select count(*) from notas_dest b where b.not_id=a.not_id) "
         "from notas a where not_id=%1",
         "/0"},
        {"referência removida, nota transmitida", &Transmite, "",
         [](int nota, int) -> std::function<void()> {
             ExecutaTeste(
                 QStringLiteral("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)"
                                "values((select coalesce(max(ref_id),0)+1 from notas_nfref),%1,'CHV',"
                                "0,'CHAVE LIDA')")
                     .arg(nota));
             auto r = std::make_shared<TfrmNotasDocRef>();
             r->not_id_local = nota;
             r->FormActivate();
             r->SelecionaLinha(0);
             Roteiro().RespondeSN(true, "remover o registro selecionado?");
             return [r] { r->Button4Click(); };
         },
         QStringLiteral("A nota foi transmitida ou apagada em outra estação"),
         "select count(*) from notas_nfref where not_id=%1", "1"},
        {"impostos do ítem, nota confirmada", &Confirma, "", ImpostosDoItem, Confirmada,
         "select itn_icms from itemns where not_id=%1", "18"},
        {"impostos do ítem, alíquota mudada", &OutraAliquota, "", ImpostosDoItem,
         QStringLiteral("O ítem foi alterado ou removido em outra estação."),
         "select itn_icms from itemns where not_id=%1", "7"},
        {"grau de isenção, nota consultada e cancelada", &Cancela,
         "not_situacao='N',not_num=7899,not_dh='2015-06-10 10:00:00'",
         [](int nota, int item) -> std::function<void()> {
             std::shared_ptr<TfrmNotaS_Itens> f = Editor(nota, true);
             PosicionaItem(*f, item);
             Roteiro().RespondeSN(true, "grau de isenção de Pis/Cofins?");
             Valor(1, "Digite o número:");
             return
                 [f] { f->findChild<QAction*>(QStringLiteral("AlterarGraudeIsenodePisCofins1"))->trigger(); };
         },
         QStringLiteral("A nota foi cancelada, descancelada ou apagada em outra estação."),
         "select coalesce(itn_ipc_quant,0) from itemns where not_id=%1", "0"},
    };
    int nota = Nota1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        Nota(nota, QStringLiteral("not_frete=0,not_seguro=0,fis_cfop=5102,not_cfop_txt='5.102'"));
        if (*c.atribuicoes) AlteraNota(nota, QString::fromUtf8(c.atribuicoes));
        const int item = ItemEditorNota(nota, {.quant = 2, .prven = 10});
        const std::function<void()> escreve = c.abre(nota, item);
        SegundaEstacao b;
        // its transaction open while this one writes: this one's claim of the same row waits for it
        b.AbertaAntesDaEscrita({c.outra->arg(nota)}, c.outra == &OutraAliquota
                                                         ? QStringLiteral("update itemns")
                                                         : QStringLiteral("update notas"));
        Roteiro().EsperaMensagem(c.aviso);
        escreve();
        EXPECT_TRUE(b.Termina());
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Coluna(QString::fromUtf8(c.consulta).arg(nota)), QString::fromUtf8(c.esperado));
        ++nota;
    }
}

// Only the transport fields changed here are written, each where it still holds what was read: another
// workstation's change of another field, its transaction open while this one writes, stays.
TEST_F(CorridaEditor, DuasEstacoesTransporteGravaSoOQueMudouAqui) {
    Nota(Nota1, QStringLiteral("not_nome_t='LIDA',not_pv_t='AAA1111'"));
    SegundaEstacao b;
    b.AbertaAntesDaEscrita({QStringLiteral("update notas set not_pv_t='BBB2222' where not_id=7890")},
                           QStringLiteral("update notas"));
    TfrmTransporte t;
    t.Not_id = Nota1;
    t.FormActivate();
    t.edtN->setText(QStringLiteral("DESTA ESTACAO"));
    EXPECT_TRUE(t.Grava());
    EXPECT_TRUE(b.Termina());
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Coluna("select trim(not_nome_t)||'/'||trim(not_pv_t) from notas where not_id=7890"),
              "DESTA ESTACAO/BBB2222");
}

// The product of an item of a note in transit swapped while another workstation moves the note's stock,
// cancels it, sends it or swaps the item, its transaction still open: the swap waits for it, the item keeps
// the product the stock moved with, and this one is told.
TEST_F(CorridaEditor, DuasEstacoesTrocaDeProdutoEmTransitoNaoCaiEmNotaQueMudou) {
    for (const char* produto : {"TNTRC1", "TNTRC2", "TNTRC3"})
        ExecutaTeste(
            QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ncm,mat_origem,mat_cst_int,"
                           "mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                           "mat_mva_fora,mat_prven,mat_pm,mat_ativo)values(gen_id(gen_materiais_mat_pk,1),"
                           "'%1','DESC %1','8471.50.10','0','00','00','41',1,1,1,0,0,20,'N','S')")
                .arg(QLatin1String(produto)));
    struct Caso {
        const char* nome;
        const char* outra;  // the other workstation's write
        const char* fica;   // the item's product afterwards
        const char* espera; // this workstation's statement that waits for the other's
    } const casos[] = {
        {"estoque movido", "update notas set not_posicao='S' where not_id=%1", "TNTRC1", "update notas"},
        {"nota cancelada", "update notas set not_dh_c=current_timestamp where not_id=%1", "TNTRC1",
         "update notas"},
        {"nota autorizada", "update notas set not_status_xml=3 where not_id=%1", "TNTRC1", "update notas"},
        {"ítem trocado", "update itemns set mat_id='TNTRC3' where not_id=%1", "TNTRC3", "update itemns"},
    };
    int nota = Nota1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro().Limpa();
        Nota(nota, QStringLiteral("not_posicao='T',not_situacao='N',not_num=%1").arg(nota));
        const int item = ItemEditorNota(nota, {.quant = 2, .prven = 10, .mat = "TNTRC1"});
        auto f = Editor(nota);
        PosicionaItem(*f, item);
        QStringList oferecidos;
        FormulariosRoteiro formularios;
        formularios.Produto(QStringLiteral("TNTRC2"), oferecidos);
        Roteiro().RespondeSN(true, "trocar o código do ítem selecionado?");
        EscritaAberta outra({QString::fromUtf8(c.outra).arg(nota)}, QString::fromUtf8(c.espera));
        ASSERT_TRUE(outra.Escrita()) << outra.Falha().toStdString();
        Roteiro().EsperaMensagem(MsgTrocaProdutoRecusada);
        f->cmdTransito->click();
        outra.Termina();
        EXPECT_TRUE(outra.Esperada());
        EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
        EXPECT_EQ(Coluna(QStringLiteral("select mat_id from itemns where itn_id=%1").arg(item)), c.fica);
        ++nota;
    }
    // Already authorised when asked: its signed XML names the product, so nothing is asked.
    Roteiro().Limpa();
    Nota(nota, QStringLiteral("not_posicao='T',not_situacao='N',not_num=%1,not_status_xml=3").arg(nota));
    const int item = ItemEditorNota(nota, {.quant = 2, .prven = 10, .mat = "TNTRC1"});
    auto f = Editor(nota);
    PosicionaItem(*f, item);
    Roteiro().EsperaMensagem(MsgTrocaProdutoNotaAutorizada);
    f->cmdTransito->click();
    EXPECT_FALSE(Roteiro().Pendentes()) << Roteiro().Mensagens().join(" | ").toStdString();
    EXPECT_EQ(Coluna(QStringLiteral("select mat_id from itemns where itn_id=%1").arg(item)), "TNTRC1");
}

} // namespace
