// The recipient copy of a note: NOTAS_DEST and the short copy columns of NOTAS.
#include "notes/notas_dest.h"

#include "core/aborta.h"
#include "core/transacao_banco.h"

#include "tests/notes/nota_apoio.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

TEST(NotaDestinatario, TelefoneEscolhidoPorOrdem) {
    struct Caso {
        const char* nome;
        QString faxDdd, faxNum, telDdd, telNum, celDdd, celNum, fone;
    } casos[] = {
        {"fax primeiro", "71", "33330000", "71", "32220000", "71", "999990000", "(71) 33330000"},
        {"telefone sem fax", "71", "  ", "75", "32220000", "71", "999990000", "(75) 32220000"},
        {"só celular", "", "", "", "", "79", "999990000", "(79) 999990000"},
        {"nenhum", "", "", "", "", "", "", "() "},
        {"cortado em 14", "0071", "333300001", "", "", "", "", "(0071) 3333000"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FoneDestinatario(c.faxDdd, c.faxNum, c.telDdd, c.telNum, c.celDdd, c.celNum), c.fone)
            << c.nome;
    EXPECT_EQ(CepDestinatario("40.140-110"), "40140110");
    EXPECT_EQ(CepDestinatario("4014"), "4014    ");
    EXPECT_EQ(CepDestinatario(""), "        ");
}

using NotaDestinatarioBanco = BancoNota;

struct CasoPessoa {
    const char* nome;
    QString pessoa, colunas, valores;
    QString notaUf;
    // expected NOTAS_DEST values
    QString cnpj, xnome, fone, cep, ie;
    bool cidadeNula;
    bool paisNulo;
};

TEST_F(NotaDestinatarioBanco, CopiaDoCadastroPorTipoDePessoa) {
    const CasoPessoa casos[] = {
        {"pessoa física", "MARIA DA SILVA",
         "p_cpf_cnpj,p_endereco,p_nro,p_complemento,p_bairro,p_cod_cidade,p_cidade,p_uf,p_cep,p_cel_ddd,p_"
         "cel_num",
         "'12345678909','RUA A','10','APTO 2','CENTRO',2927408,'SALVADOR','BA','40140-110','71','988887777'",
         "BA", "12345678909", "MARIA DA SILVA", "(71) 988887777", "40140110", "", false, true},
        {"empresa", "COMERCIO XYZ LTDA",
         "p_cpf_cnpj,p_ie,p_endereco,p_cidade,p_uf,p_cep,p_fax_ddd,p_fax_num,p_tel_ddd,p_tel_num,p_cod_pais",
         "'11222333000181','123456789','AV B','ARACAJU','SE','49000','79','32110000','79','32119999',1058",
         "SE", "11222333000181", "COMERCIO XYZ LTDA", "(79) 32110000", "49000", "123456789", true, false},
        {"estrangeira", "ACME CORPORATION", "p_endereco,p_cidade,p_uf,p_cod_cidade,p_cod_pais",
         "'MAIN STREET','MIAMI','EX',9999999,2496", "EX", "", "ACME CORPORATION", "() ", "", "", false,
         false},
        {"apóstrofo no nome", "JOANA D'ARC O'NEIL", "p_cpf_cnpj,p_endereco", "'12345678909','RUA D''AJUDA'",
         "BA", "12345678909", "JOANA DARC ONEIL", "() ", "", "", true, true},
    };
    int id = 7100;
    int p = 8000;
    for (const CasoPessoa& c : casos) {
        ++id;
        ++p;
        Pessoa(p, c.pessoa, c.colunas, c.valores);
        Nota(id, QStringLiteral("p_id=%1,not_uf='%2'").arg(p).arg(c.notaUf));
        TdmoB::Insere_Notas_Dest(id);
        const QString onde = QStringLiteral(" from notas_dest where not_id=%1").arg(id);
        EXPECT_EQ(Numero("select count(*)" + onde), 1) << c.nome;
        EXPECT_EQ(Texto("select dest_cnpj_cpf" + onde), c.cnpj) << c.nome;
        EXPECT_EQ(Texto("select dest_xnome" + onde), c.xnome) << c.nome;
        EXPECT_EQ(Texto("select dest_fone" + onde), c.fone) << c.nome;
        EXPECT_EQ(TextoChar("select dest_cep" + onde), c.cep) << c.nome;
        EXPECT_EQ(Texto("select dest_ie" + onde), c.ie) << c.nome;
        EXPECT_EQ(TextoChar("select dest_uf" + onde), c.notaUf) << c.nome;
        EXPECT_EQ(Nulo("select dest_cmun" + onde), c.cidadeNula) << c.nome;
        EXPECT_EQ(Nulo("select dest_cpais" + onde), c.paisNulo) << c.nome;
        const QString nota = QStringLiteral(" from notas where not_id=%1").arg(id);
        EXPECT_EQ(TextoChar("select cf_cpf_cnpj" + nota), c.cnpj) << c.nome;
        EXPECT_EQ(Texto("select cf_nome" + nota), c.xnome) << c.nome;
        EXPECT_EQ(TextoChar("select cf_ie" + nota), c.ie) << c.nome;
    }
    EXPECT_EQ(Numero("select dest_cmun from notas_dest where not_id=7101"), 2927408);
    EXPECT_EQ(Numero("select dest_cpais from notas_dest where not_id=7103"), 2496);
    EXPECT_EQ(Texto("select dest_xlgr from notas_dest where not_id=7104"), "RUA DAJUDA");
    EXPECT_EQ(Texto("select dest_xcpl from notas_dest where not_id=7101"), "APTO 2");
    EXPECT_EQ(Texto("select dest_xmun from notas_dest where not_id=7102"), "ARACAJU");
}

TEST_F(NotaDestinatarioBanco, SegundaCopiaReescreveAMesmaLinha) {
    Pessoa(8010, "NOME ANTIGO", "p_endereco,p_tel_ddd,p_tel_num", "'RUA VELHA','71','30000000'");
    Nota(7201, "p_id=8010");
    TdmoB::Insere_Notas_Dest(7201);
    ExecutaTeste(
        "update cliente set p_nome='NOME NOVO',p_endereco='RUA NOVA',p_tel_num=null where p_id=8010");
    TdmoB::Insere_Notas_Dest(7201);
    EXPECT_EQ(Numero("select count(*) from notas_dest where not_id=7201"), 1);
    EXPECT_EQ(Texto("select dest_xnome from notas_dest where not_id=7201"), "NOME NOVO");
    EXPECT_EQ(Texto("select dest_xlgr from notas_dest where not_id=7201"), "RUA NOVA");
    EXPECT_EQ(Texto("select dest_fone from notas_dest where not_id=7201"), "() ");
    EXPECT_TRUE(Nulo("select dest_cmun from notas_dest where not_id=7201"));
    EXPECT_EQ(Texto("select cf_nome from notas where not_id=7201"), "NOME NOVO");
}

TEST_F(NotaDestinatarioBanco, NomesLongosCortados) {
    const QString longo = QString(70, u'A') + "FIM";
    Pessoa(8011, longo, "p_cpf_cnpj", "'11222333000181'");
    Nota(7202, "p_id=8011");
    TdmoB::Insere_Notas_Dest(7202);
    EXPECT_EQ(Texto("select dest_xnome from notas_dest where not_id=7202"), QString(60, u'A'));
    EXPECT_EQ(Texto("select cf_nome from notas where not_id=7202"), QString(60, u'A'));
    EXPECT_EQ(TextoChar("select cf_cpf_cnpj from notas where not_id=7202"), "11222333000181");
}

// A registry CEP of 9 digits is no CEP: refused naming it, nothing copied (it once reached the 8 positions
// of the copy and came back as the engine's own words).
TEST_F(NotaDestinatarioBanco, CepComMaisDeOitoDigitosRecusadoEmPalavras) {
    Pessoa(8012, "CEP LONGO", "p_cpf_cnpj,p_cep", "'11222333000181','401401100'");
    Nota(7204, "p_id=8012");
    Roteiro().EsperaMensagem(QStringLiteral("O CEP do destinatário (401401100) é inválido: um CEP tem 8 "
                                            "dígitos. Corrija o cadastro da pessoa."));
    EXPECT_THROW(TdmoB::Insere_Notas_Dest(7204), AbortaSilencioso);
    EXPECT_FALSE(Roteiro().Pendentes());
    EXPECT_EQ(Numero("select count(*) from notas_dest where not_id=7204"), 0);
    EXPECT_TRUE(Nulo("select cf_nome from notas where not_id=7204"));
}

TEST_F(NotaDestinatarioBanco, SemPessoaOuSemNotaNadaEscreve) {
    Nota(7203); // an NFC-e to an unidentified consumer
    TdmoB::Insere_Notas_Dest(7203);
    TdmoB::Insere_Notas_Dest(7999);
    EXPECT_EQ(Numero("select count(*) from notas_dest where not_id in (7203,7999)"), 0);
    EXPECT_TRUE(Nulo("select cf_nome from notas where not_id=7203"));
    // inside the operation that creates the quote, which goes on and commits
    {
        TransacaoBanco t;
        t.Executa(QStringLiteral("update notas set not_obs='SEGUE' where not_id=7203"));
        TdmoB::Insere_Notas_Dest(7203);
        TdmoB::Insere_Notas_Dest(7999);
        t.Confirma();
    }
    EXPECT_EQ(TextoChar("select not_obs from notas where not_id=7203"), "SEGUE");
}

// The copy follows the registry until the authority receives the document: a quote, and a note confirmed
// and not sent or rejected (corrected in the registry, refreshed, sent again), take it; a note sent, being
// sent, authorised, cancelled or denied, or confirmed without an electronic life, keeps what it states.
TEST_F(NotaDestinatarioBanco, AtualizadaAteASefazReceber) {
    const struct {
        const char* nome;
        const char *situacao, *status;
        const QString* recusa;
    } casos[] = {
        {"orçamento", "O", "null", nullptr},
        {"confirmada, não transmitida ou rejeitada", "N", "1", nullptr},
        {"enviada", "N", "2", &MsgNotaTransmitidaDestinatario},
        {"autorizada", "N", "3", &MsgNotaTransmitidaDestinatario},
        {"sendo transmitida", "N", "4", &MsgNotaTransmitidaDestinatario},
        {"cancelada", "N", "7", &MsgNotaTransmitidaDestinatario},
        {"denegada", "N", "8", &MsgNotaTransmitidaDestinatario},
        {"confirmada sem vida eletrônica", "N", "null", &MsgNotaConfirmadaDestinatario},
    };
    Pessoa(8020, "CLIENTE REJEITADA", "p_cpf_cnpj,p_endereco", "'52998224725','RUA ERRADA'");
    int id = 7210;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        ExecutaTeste("update cliente set p_endereco='RUA ERRADA' where p_id=8020");
        Nota(id, "p_id=8020");
        TdmoB::Insere_Notas_Dest(id);
        AlteraNota(id, QStringLiteral("not_situacao='%1',not_status_xml=%2").arg(c.situacao, c.status));
        ExecutaTeste("update cliente set p_endereco='RUA CERTA' where p_id=8020");
        if (c.recusa) {
            Roteiro().EsperaMensagem(*c.recusa);
            EXPECT_THROW(TdmoB::Insere_Notas_Dest(id), AbortaSilencioso);
            EXPECT_FALSE(Roteiro().Pendentes());
        } else {
            TdmoB::Insere_Notas_Dest(id);
        }
        EXPECT_EQ(Texto(QStringLiteral("select dest_xlgr from notas_dest where not_id=%1").arg(id)),
                  c.recusa ? "RUA ERRADA" : "RUA CERTA");
    }
}

} // namespace
