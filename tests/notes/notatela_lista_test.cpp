// The note screen's list: which rows each filter leaves, and the calculated columns of a row.
#include "core/textosql.h"
#include "notes/notas_lista.h"
#include "tests/notes/notatela_apoio.h"
#include "tests/support/banco_teste.h"

#include <QSqlQuery>

#include <functional>

namespace {

class ListaNotas : public TelaNotas {
protected:
    void SetUp() override {
        TelaNotas::SetUp();
        Escreve({7001, "O", {}, "2024-05-20 08:00:00", "usu_id_c=7901"});
        Escreve({7002, "O", {}, "2024-05-19 08:00:00", "usu_id_c=7902"});
        Escreve({7010, "N", 3, "2024-05-19 10:00:00", "not_auditoria='S',est_id=1,not_num=123,p_id=8001"});
        Escreve({7011, "N", 1, "2024-01-10 09:00:00"});
        Escreve({7012, "N", 3, "2024-01-10 09:00:00", "not_auditoria='S',est_id=1"});
        Escreve({7013, "N", 3, "2024-01-10 09:00:00", "est_id=1"});
        Escreve({7014, "N", 3, "2019-06-01 09:00:00", "est_id=1"});
        Escreve({7015,
                 "N",
                 {},
                 "2024-05-20 09:00:00",
                 "not_es='E',not_ct=113,not_tipo='',not_lan_emi='L',p_id=8002"});
        Escreve({7016,
                 "N",
                 {},
                 "2024-05-20 10:00:00",
                 "not_es='E',not_ct=101,not_tipo='C',not_lan_emi='L',not_posicao='T'"});
        Escreve({7020, "N", 7, "2024-03-01 09:00:00", "not_dh_c='2024-03-02 10:00:00'"});
        Escreve({7021, "N", 7, "2023-06-01 09:00:00", "not_dh_c='2023-06-02 10:00:00'"});
    }

    static QList<int> Lista(const FiltroListaNotas& f) {
        QSqlQuery q(BancoTeste().FDCon);
        EXPECT_TRUE(q.exec(ConsultaListaNotas(f))) << ConsultaListaNotas(f).toStdString();
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
};

FiltroListaNotas Filtro(TipoListaNotas tipo, const std::function<void(FiltroListaNotas&)>& ajuste = {}) {
    FiltroListaNotas f;
    f.tipo = tipo;
    f.inicio = tipo == TipoListaNotas::Canceladas ? QDate(2023, 12, 22) : QDate(2024, 5, 17);
    if (ajuste) ajuste(f);
    return f;
}

TEST_F(ListaNotas, CadaFiltroDeixaSuasLinhas) {
    using T = TipoListaNotas;
    const struct {
        const char* caso;
        FiltroListaNotas filtro;
        QList<int> ids;
    } casos[] = {
        {"orçamentos", Filtro(T::Orcamentos), {7002, 7001}},
        {"orçamentos do usuário", Filtro(T::Orcamentos, [](auto& f) { f.usuario = UsuarioA; }), {7001}},
        {"orçamentos ignoram número",
         Filtro(T::Orcamentos, [](auto& f) { f.notNumFil = 123; }),
         {7002, 7001}},
        {"notas desde a data, pendentes e sem auditoria", Filtro(T::Notas), {7011, 7013, 7010, 7015, 7016}},
        {"só entradas", Filtro(T::Notas, [](auto& f) { f.es = FiltroES::SoEntradas; }), {7015, 7016}},
        {"só saídas", Filtro(T::Notas, [](auto& f) { f.es = FiltroES::SoSaidas; }), {7011, 7013, 7010}},
        {"só lançadas", Filtro(T::Notas, [](auto& f) { f.el = FiltroEL::SoLancadas; }), {7015, 7016}},
        {"só emitidas", Filtro(T::Notas, [](auto& f) { f.el = FiltroEL::SoEmitidas; }), {7011, 7013, 7010}},
        {"da pessoa", Filtro(T::Notas, [](auto& f) { f.pessoa = 8002; }), {7015}},
        {"pelo número", Filtro(T::Notas, [](auto& f) { f.notNumFil = 123; }), {7010}},
        {"o ID vence o número",
         Filtro(T::Notas,
                [](auto& f) {
                    f.notNumFil = 123;
                    f.notIdFil = 7013;
                }),
         {7013}},
        {"sem Venda", Filtro(T::Notas, [](auto& f) { f.tipos.clb1[1] = false; }), {7015, 7016}},
        {"sem Compra", Filtro(T::Notas, [](auto& f) { f.tipos.clb1[0] = false; }), {7011, 7013, 7010, 7015}},
        {"nada marcado deixa o tipo vazio de código sem grupo",
         Filtro(T::Notas,
                [](auto& f) {
                    f.tipos = {{}, {}, {}};
                }),
         {7015}},
        {"só em trânsito",
         Filtro(T::Notas,
                [](auto& f) {
                    f.tipos = {
                        {true, true, false, false}, {false, false, false, true}, {false, false, false, true}};
                }),
         {7016}},
        {"canceladas desde a data", Filtro(T::Canceladas), {7020}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Lista(c.filtro), c.ids) << c.caso << "\n" << SelectListaNotas(c.filtro).toStdString();
}

TEST_F(ListaNotas, ComandoDosOrcamentos) {
    EXPECT_EQ(
        SelectListaNotas(Filtro(TipoListaNotas::Orcamentos, [](auto& f) { f.usuario = 5; })),
        "select a.NOT_ID,dest_xnome,NOT_CFOP_TXT,FIS_CFOP,not_auditoria,est_id,not_posicao,not_status_xml,"
        "NOT_SITUACAO,not_modelo,not_xml_armazenado,not_contingencia,NOT_DH,not_serie,NOT_NUM,not_UF,"
        "not_vtotal as valor,P_COM_V,not_ct,not_tipo,P_ID from notas a left join notas_dest b on "
        "a.not_id=b.not_id where NOT_SITUACAO=\"O\"  and usu_id_c=5 order by NOT_DH,a.NOT_id");
    const QString notas = SelectListaNotas(Filtro(TipoListaNotas::Notas));
    EXPECT_TRUE(notas.contains(" and not_dh_c is null  and(not_dh>='05/17/2024' or not_status_xml=1"));
    EXPECT_TRUE(notas.contains("or (not_auditoria is null and est_id>0 and not_dh+0>='1/1/2020'))"));
    EXPECT_TRUE(notas.contains("where NOT_SITUACAO||\"\"=\"N\" "));
}

TEST_F(ListaNotas, ColunasCalculadasDeCadaLinha) {
    ExecutaTeste("delete from estoques where est_id=77");
    ExecutaTeste("insert into estoques(est_id,est_nome)values(77,'LOJA CENTRO')");
    const auto linha = [](const std::function<void(LinhaListaNotas&)>& ajuste) {
        LinhaListaNotas l;
        l.notSituacao = "N";
        l.notModelo = "55";
        l.fisCfop = 5102;
        l.estId = 0;
        ajuste(l);
        return CalculaLinhaNota(l);
    };
    using C = CalculadasListaNotas;
    const struct {
        const char* caso;
        std::function<void(LinhaListaNotas&)> ajuste;
        std::function<QString(const C&)> coluna;
        QString esperado;
    } casos[] = {
        {"consumidor", [](auto&) {}, [](const C& c) { return c.nome; },
         ">>>>>>>>>>>>>>>>> CONSUMIDOR <<<<<<<<<<<<<<<<<"},
        {"nome", [](auto& l) { l.destXnome = "ANA"; }, [](const C& c) { return c.nome; }, "ANA"},
        {"cfop armazenado", [](auto&) {}, [](const C& c) { return c.cfop; }, "5.102"},
        {"cfop em texto", [](auto& l) { l.notCfopTxt = "5.102/6.102"; }, [](const C& c) { return c.cfop; },
         "5.102/6.102"},
        {"sem auditoria com estoque",
         [](auto& l) {
             l.estId = 1;
             l.notAuditoria = "N";
         },
         [](const C& c) { return c.auditoria; }, "??"},
        {"auditada",
         [](auto& l) {
             l.estId = 1;
             l.notAuditoria = "S";
         },
         [](const C& c) { return c.auditoria; }, "OK"},
        {"sem estoque próprio", [](auto& l) { l.estId = -1; }, [](const C& c) { return c.auditoria; }, "OK"},
        {"saiu", [](auto& l) { l.notPosicao = "S"; }, [](const C& c) { return c.posicao; }, "Saiu"},
        {"entrou", [](auto& l) { l.notPosicao = "E"; }, [](const C& c) { return c.posicao; }, "Entrou"},
        {"trânsito", [](auto& l) { l.notPosicao = "T"; }, [](const C& c) { return c.posicao; }, "Trânsito"},
        {"sem posição", [](auto&) {}, [](const C& c) { return c.posicao; }, ""},
        {"terceiros", [](auto& l) { l.estId = -1; }, [](const C& c) { return c.estoque; }, "EST. TERCEIROS"},
        {"sem movimentação", [](auto&) {}, [](const C& c) { return c.estoque; }, "SEM MOVIMENTAÇÃO"},
        {"local", [](auto& l) { l.estId = 77; }, [](const C& c) { return c.estoque; }, "LOJA CENTRO"},
        {"orçamento", [](auto& l) { l.notSituacao = "O"; }, [](const C& c) { return c.statusXml; },
         "Orçamento"},
        {"nfce off",
         [](auto& l) {
             l.statusXml = 2;
             l.notModelo = "65";
         },
         [](const C& c) { return c.situacao; }, "NFCe OFF"},
        {"xml pelo status", [](auto& l) { l.statusXml = 3; }, [](const C& c) { return c.xmlArmazenado; },
         "Sim"},
        {"xml armazenado", [](auto& l) { l.notXmlArmazenado = "S"; },
         [](const C& c) { return c.xmlArmazenado; }, "Sim"},
        {"sem xml", [](auto&) {}, [](const C& c) { return c.xmlArmazenado; }, "Não"},
        {"contingência", [](auto& l) { l.notContingencia = "S"; }, [](const C& c) { return c.contingencia; },
         "Sim"},
        {"normal", [](auto& l) { l.notContingencia = "N"; }, [](const C& c) { return c.contingencia; }, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.coluna(linha(c.ajuste)), c.esperado) << c.caso;
}

} // namespace
