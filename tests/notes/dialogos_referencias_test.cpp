#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/frmreferencias.h"
#include "notes/frmreferencias_regras.h"

#include "tests/notes/dialogos_nota_apoio.h"
#include "tests/notes/formularios_valores.h"
#include "tests/support/administrador_teste.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/support/falha_injetada.h"
#include "tests/support/segunda_estacao.h"

#include <optional>

namespace {

const QString ChaveBoa = "29240512345678000195550010000001231123456789";
const QString ChaveResto0 = "29240512345678000195550010000001231000000000";
const QString ChaveNFCe = "29240512345678000195650010000001231123456781";
const QString ChaveCTe = "29240512345678000195570010000001231123456786";

class DialogoReferencias : public BancoDialogos {
protected:
    void SetUp() override {
        BancoDialogos::SetUp();
        Nota(7650);
    }
    static std::unique_ptr<TfrmNotasDocRef> Abre() {
        auto f = std::make_unique<TfrmNotasDocRef>();
        f->not_id_local = 7650;
        f->FormActivate();
        return f;
    }
    static int Refs() { return Conta("select count(*) from notas_nfref where not_id=7650"); }
    // A confirmed note to refer to, with its recipient's document.
    static void NotaReferida(int id, const QString& atribuicoes, const QString& documento) {
        Nota(id, "not_situacao='N',not_num=123" + (atribuicoes.isEmpty() ? QString() : "," + atribuicoes));
        ExecutaTeste(QStringLiteral("insert into notas_dest(not_id,dest_cnpj_cpf)values(%1,'%2')")
                         .arg(id)
                         .arg(documento));
    }
};

TEST(ChaveAcesso, DigitoEModelo) {
    EXPECT_EQ(DigitoChaveAcesso(ChaveBoa.left(43)), 9);
    EXPECT_EQ(DigitoChaveAcesso(ChaveResto0.left(43)), 0);
    EXPECT_EQ(ConfereChaveNFe(ChaveBoa), "");
    EXPECT_EQ(ConfereChaveNFe(ChaveBoa.left(43)), "Tamanha da chave diferente de 44 dígitos.");
    EXPECT_EQ(ConfereChaveNFe(ChaveBoa.left(43) + "8"), "Chave inválida. Dígito verificador não confere.");
    // A returned NFC-e sale is referred to by its own key.
    EXPECT_EQ(ConfereChaveNFe(ChaveNFCe), "");
    EXPECT_EQ(ConfereChaveNFe(ChaveCTe), "Chave inválida. Modelo da chave diferente de NFe e NFCe.");
}

TEST_F(DialogoReferencias, ChaveDigitadaComPontosEDuplicadaRecusada) {
    auto f = Abre();
    QString pontuada;
    for (int i = 0; i < 44; i += 4)
        pontuada += ChaveBoa.mid(i, 4) + (i < 40 ? ". " : "");
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, pontuada, "Informe a chave de acesso da NFe:");
    f->InformarchavedeacessonaNFe1Click();
    EXPECT_EQ(Texto("select ref_tipo||'|'||ref_id_doc||'|'||ref_texto from notas_nfref where not_id=7650"),
              "CHV|0|" + ChaveBoa);
    EXPECT_EQ(f->Linhas(), 1);
    struct Caso {
        QString digitado, mensagem;
    };
    const Caso casos[] = {
        {ChaveBoa, "Este documento já está referenciado."},
        {ChaveBoa.left(43), "Tamanha da chave diferente de 44 dígitos."},
        {ChaveCTe, "Chave inválida. Modelo da chave diferente de NFe e NFCe."},
    };
    for (const Caso& c : casos) {
        Roteiro().RespondeTexto(TipoDialogo::PedeObs, c.digitado);
        Roteiro().EsperaMensagem(c.mensagem);
        f->InformarchavedeacessonaNFe1Click();
    }
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, ChaveResto0);
    f->InformarchavedeacessonaNFe1Click();
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, ChaveNFCe);
    f->InformarchavedeacessonaNFe1Click();
    EXPECT_EQ(Refs(), 3);
}

TEST_F(DialogoReferencias, OutraNotaPorIdComSeusTextos) {
    NotaReferida(7651, "not_status_xml=3,not_dh_emi='2024-05-21 10:00:00'", "52998224725");
    NotaReferida(7652, "not_dh_emi='1999-01-01 00:00:00'", "11222333000181");
    NotaReferida(7653, {}, "52998224725");
    NotaReferida(7654, "not_dh_c='2024-05-22 10:00:00'", "11222333000181");
    auto f = Abre();
    RespondeValor(7651, "Digite o ID da Nota Procurada:");
    f->InformarIDnaNFe1Click();
    EXPECT_EQ(Texto("select ref_tipo||'|'||ref_texto from notas_nfref where ref_id_doc=7651"),
              "NFE|UF: BA  Emissão: 21/05/2024  Cnpj/Cpf: 52998224725  Número: 123");
    RespondeValor(7652);
    f->InformarIDnaNFe1Click();
    EXPECT_EQ(Texto("select ref_tipo||'|'||ref_texto from notas_nfref where ref_id_doc=7652"),
              "NF|UF: BA  Emissão: 20/05/2024  Cnpj/Cpf: 11222333000181  Número: 123");
    struct Caso {
        double id;
        QString mensagem;
    };
    const Caso casos[] = {
        {7651, "Este documento já está referenciado."},
        {7653, "Não é possível referenciar essa nota. Não é pessoa jurídica."},
        {7654, "Nota não encontrada."},
        {7699, "Nota não encontrada."},
        {0, "ID Inválido."},
    };
    for (const Caso& c : casos) {
        RespondeValor(c.id);
        Roteiro().EsperaMensagem(c.mensagem);
        f->InformarIDnaNFe1Click();
    }
    CancelaValor();
    f->InformarIDnaNFe1Click();
    EXPECT_EQ(Refs(), 2);

    // Removal asks first, "no" keeps the row.
    f->SelecionaLinha(0);
    Roteiro().RespondeSN(false, "Tem certeza que deseja remover o registro selecionado?");
    f->Button4Click();
    EXPECT_EQ(Refs(), 2);
    Roteiro().RespondeSN(true);
    f->Button4Click();
    EXPECT_EQ(Refs(), 1);
}

// A future sale's delivery names its billing note, an x.922 one (RICMS/BA art. 338 IV): no reference, or a
// sale's, won't do; other notes are not asked for one.
TEST_F(DialogoReferencias, EntregaFuturaPedeANotaDoFaturamento) {
    const QString falta =
        "Na remessa de venda para entrega futura é obrigatório referenciar a nota de simples "
        "faturamento.";
    NotaReferida(7657, "fis_cfop=5102", "11222333000181");
    NotaReferida(7658, "fis_cfop=5922", "11222333000181");
    struct Caso {
        int cfop;
        QString sem, comVenda, comFaturamento;
    };
    const Caso casos[] = {
        {5117, falta, falta, {}}, {5116, falta, falta, {}}, {6116, falta, falta, {}},
        {6117, falta, falta, {}}, {5098, falta, falta, {}}, {6098, falta, falta, {}},
        {5102, {}, {}, {}},       {5922, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfop);
        ExecutaTeste("delete from notas_nfref where not_id=7650");
        EXPECT_EQ(FaltaReferenciaObrigatoria(7650, c.cfop), c.sem);
        ASSERT_TRUE(InsereNFrefNota(7650, 7657, true));
        EXPECT_EQ(FaltaReferenciaObrigatoria(7650, c.cfop), c.comVenda);
        ASSERT_TRUE(InsereNFrefNota(7650, 7658, true));
        EXPECT_EQ(FaltaReferenciaObrigatoria(7650, c.cfop), c.comFaturamento);
    }
    // a billing note of another system's, by its key
    ExecutaTeste("delete from notas_nfref where not_id=7650");
    Roteiro().RespondeTexto(TipoDialogo::PedeObs, ChaveBoa, "Informe a chave de acesso da NFe:");
    Abre()->InformarchavedeacessonaNFe1Click();
    ASSERT_EQ(Refs(), 1);
    EXPECT_EQ(FaltaReferenciaObrigatoria(7650, 5117), "");
}

// The text holds 70 characters: a nine-digit number of a company's note lost its last two there.
TEST_F(DialogoReferencias, NumeroLongoCabeInteiroNoTexto) {
    Nota(7656, "not_situacao='N',not_num=123456789");
    ExecutaTeste("insert into notas_dest(not_id,dest_cnpj_cpf)values(7656,'11222333000181')");
    auto f = Abre();
    RespondeValor(7656, "Digite o ID da Nota Procurada:");
    f->InformarIDnaNFe1Click();
    EXPECT_EQ(Texto("select ref_texto from notas_nfref where ref_id_doc=7656"),
              "UF: BA Emissão: 20/05/2024 Cnpj/Cpf: 11222333000181 Número: 123456789");
}

TEST_F(DialogoReferencias, NotaComOMesmoIdDeOutroDocumentoReferidoAceita) {
    // A coupon and an access key already referred to, the coupon's id equal to the note's.
    ExecutaTeste("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)values((select "
                 "coalesce(max(ref_id),0)+1 from notas_nfref),7650,'ECF',7655,'Caixa: 1  Coo: 7')");
    NotaReferida(7655, "not_status_xml=3", "11222333000181");
    NotaReferida(7656, {}, "11222333000181");
    auto f = Abre();
    const struct {
        double id;
        const char* mensagem; // empty: accepted
    } casos[] = {
        {7655, ""},
        {7655, "Este documento já está referenciado."},
        {7656, ""},
        {7656, "Este documento já está referenciado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        RespondeValor(c.id);
        if (*c.mensagem) Roteiro().EsperaMensagem(c.mensagem);
        f->InformarIDnaNFe1Click();
        EXPECT_FALSE(Roteiro().Pendentes());
    }
    EXPECT_EQ(Texto("select list(ref_tipo||':'||ref_id_doc,' ') from (select ref_tipo,ref_id_doc from "
                    "notas_nfref where not_id=7650 order by ref_id)"),
              "ECF:7655 NFE:7655 NF:7656");
}

TEST_F(DialogoReferencias, NotaEnviadaNaoMudaSemAviso) {
    ExecutaTeste("insert into notas_nfref(ref_id,not_id,ref_tipo,ref_id_doc,ref_texto)values((select "
                 "coalesce(max(ref_id),0)+1 from notas_nfref),7650,'CHV',0,'X')");
    // 4: being transmitted; a reference added now would be told saved and missing from the authorised
    // NF-e (4 used to be allowed).
    for (int status : {2, 3, 4}) {
        SCOPED_TRACE(status);
        AlteraNota(7650, QStringLiteral("not_status_xml=%1").arg(status));
        auto f = Abre();
        f->InformarIDnaNFe1Click();
        f->InformarchavedeacessonaNFe1Click();
        f->Button2Click();
        f->Button4Click();
        EXPECT_EQ(Refs(), 1);
    }
    for (const char* status : {"null", "1"}) {
        AlteraNota(7650, QStringLiteral("not_status_xml=%1").arg(QLatin1String(status)));
        EXPECT_TRUE(ReferenciasAlteraveis(7650)) << status;
    }
}

// The note sent to transmission on another workstation while the reference's id was typed: not added.
TEST_F(DialogoReferencias, NotaEmTransmissaoEmOutraEstacaoNaoMuda) {
    NotaReferida(7655, "not_status_xml=3", "11222333000181");
    AlteraNota(7650, "not_status_xml=1");
    auto f = Abre();
    RespondeValor(7655);
    SegundaEstacao b;
    Roteiro().Durante(
        [&b] { b.Faz([] { Bdfb->ExecSQL("update notas set not_status_xml=4 where not_id=7650"); }); });
    Roteiro().EsperaMensagem("A nota foi transmitida ou apagada em outra estação");
    f->InformarIDnaNFe1Click();
    EXPECT_EQ(Refs(), 0);
}

TEST_F(DialogoReferencias, CupomComAutorizacaoPodeRepetir) {
    ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(761,'BE0001')");
    ExecutaTeste("insert into ecf(cf_id,num_equip,cf_coo)values(765,761,4321)");
    auto f = Abre();
    {
        AutorizacaoAutomatica errada(false);
        Roteiro().EsperaMensagem(MsgAdministradorInvalido);
        f->Button2Click();
    }
    EXPECT_EQ(Refs(), 0);
    AutorizacaoAutomatica certa(true);
    FormulariosRoteiro formularios;
    for (int vez = 0; vez < 2; ++vez) {
        QString titulo;
        formularios.Busca("761", &titulo);
        RespondeValor(4321, "Digite o COO");
        f->Button2Click();
        EXPECT_TRUE(titulo.contains("Selecione o Equipamento"));
    }
    EXPECT_EQ(
        Conta("select count(*) from notas_nfref where not_id=7650 and ref_tipo='ECF' and ref_id_doc=765 and "
              "ref_texto='Caixa: 761  Coo: 4321'"),
        2);
    formularios.Busca("761");
    RespondeValor(99);
    Roteiro().EsperaMensagem("Cupom não encontrado.");
    f->Button2Click();
    formularios.Busca("761");
    RespondeValor(0);
    Roteiro().EsperaMensagem("COO Inválido.");
    f->Button2Click();
    EXPECT_EQ(Refs(), 2);
}

// The coupon's reference records its authorization only with its own insert: a wrong password, a coupon
// not found after it or an insert that fails leave no record and no reference; the reference made leaves
// one.
TEST_F(DialogoReferencias, ReferenciarCupomFiscalRegistraAutorizacaoSoComAReferencia) {
    ExecutaTeste("insert into ecf_equip(num_equip,num_ns)values(761,'BE0001')");
    ExecutaTeste("insert into ecf(cf_id,num_equip,cf_coo)values(765,761,4321)");
    const QString nome = NomeOperacao(OperacaoGuardada::ReferenciarCupomFiscal);
    enum class Fim { SenhaErrada, Recusada, Falhou, Feita };
    for (const Fim fim : {Fim::SenhaErrada, Fim::Recusada, Fim::Falhou, Fim::Feita}) {
        SCOPED_TRACE(int(fim));
        ExecutaTeste("delete from autorizacao_operacao");
        auto f = Abre();
        {
            FormulariosRoteiro formularios;
            AutorizacaoAutomatica administrador(fim != Fim::SenhaErrada);
            std::optional<FalhaNaLinha> falha;
            if (fim == Fim::SenhaErrada) {
                Roteiro().EsperaMensagem(MsgAdministradorInvalido);
            } else {
                formularios.Busca("761");
                RespondeValor(fim == Fim::Recusada ? 99 : 4321, "Digite o COO");
                if (fim == Fim::Recusada) Roteiro().EsperaMensagem("Cupom não encontrado.");
                if (fim == Fim::Falhou) {
                    falha.emplace(QStringLiteral("NOTAS_NFREF"), 1, QStringLiteral("insert"));
                    Roteiro().EsperaMensagem();
                }
            }
            f->Button2Click();
            EXPECT_EQ(administrador.operacoes, QStringList{nome});
        }
        EXPECT_FALSE(Roteiro().Pendentes());
        const bool feita = fim == Fim::Feita;
        EXPECT_EQ(
            Conta("select count(*) from notas_nfref where not_id=7650 and ref_tipo='ECF' and ref_id_doc=765"),
            feita ? 1 : 0);
        EXPECT_EQ(Conta("select count(*) from autorizacao_operacao"), feita ? 1 : 0);
        EXPECT_EQ(
            Conta(QStringLiteral("select count(*) from autorizacao_operacao where auo_operacao='%1' and "
                                 "auo_motivo containing '7650'")
                      .arg(nome)),
            feita ? 1 : 0);
    }
}

} // namespace
