#include "tests/taxbooks/banco_livros.h"

#include "shell/estrutura_bd.h"
#include "tests/support/banco_teste.h"
#include "tests/support/estrutura_teste.h"

namespace {

const bool preparado = (RegistraPreparoBancoTeste([] {
                            const ModoDaExecucao comum(QString{});
                            EstruturaBD();
                        }),
                        true);

} // namespace

QString LiteralTeste(const QString& texto) {
    return texto.isNull() ? QStringLiteral("null") : u'\'' + QString(texto).replace(u'\'', "''") + u'\'';
}

void InsereItemVendaTeste(int id) {
    ExecutaTeste(
        QStringLiteral("insert into itemns(itn_id,not_id,itn_pm,itn_cfop,itn_quant,itn_prven,itn_vipi,"
                       "itn_bc_ipi,itn_bc_icms,itn_vicms,pis_valor,cof_valor,cst_ipi,itn_icms_st,"
                       "itn_despesa,itn_fret_seg,itn_vicms_st) values(%1,%1,'N',5102,1,100,0,0,100,10,"
                       "0,0,'53',0,0,0,0)")
            .arg(id));
}

void PreparaBancoLivros() {
    BancoTeste();
}

void InsereParticipante(const ParticipanteTeste& p) {
    ExecutaTeste(
        QStringLiteral("insert into cliente(p_id,p_nome,p_ativo,p_pfpj,p_cpf_cnpj,p_ie,p_uf,p_cidade,"
                       "p_endereco,p_nro,p_complemento,p_bairro,p_cod_pais,p_vendedor) "
                       "values(%1,%2,'S',%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,'N')")
            .arg(p.id)
            .arg(LiteralTeste(p.nome), LiteralTeste(p.pfpj), LiteralTeste(p.documento), LiteralTeste(p.ie),
                 LiteralTeste(p.uf), LiteralTeste(p.cidade), LiteralTeste(p.endereco), LiteralTeste(p.numero),
                 LiteralTeste(p.complemento))
            .arg(LiteralTeste(p.bairro), p.pais.isEmpty() ? QStringLiteral("null") : p.pais));
}

void InsereMaterialSped(int mat_pk, const QString& mat_id, const QString& descricao, const QString& unidade,
                        const QString& ncm, const QString& tipop) {
    ExecutaTeste(
        QStringLiteral("insert into materiais(mat_pk,mat_id,mat_descricao,mat_ativo,mat_origem,"
                       "mat_cst_int,mat_cst_fora,mat_cst_ex,mat_bc_int,mat_bc_fora,mat_bc_ex,mat_mva_int,"
                       "mat_mva_fora,mat_unid,mat_ncm,mat_tipop) "
                       "values(%1,%2,%3,'S','0','00','00','00',1,1,1,0,0,%4,%5,%6)")
            .arg(mat_pk)
            .arg(LiteralTeste(mat_id), LiteralTeste(descricao), LiteralTeste(unidade), LiteralTeste(ncm),
                 LiteralTeste(tipop)));
}

void InsereUnidade(const QString& un_id, const QString& nome) {
    ExecutaTeste(QStringLiteral("insert into unidade_m(un_id,un_nome) values(%1,%2)")
                     .arg(LiteralTeste(un_id), LiteralTeste(nome)));
}

void InsereCidade(int codigo, const QString& uf, const QString& nome) {
    ExecutaTeste(QStringLiteral("insert into ta_cidade(codigo,uf,nome) values(%1,%2,%3)")
                     .arg(codigo)
                     .arg(LiteralTeste(uf), LiteralTeste(nome)));
}

void InsereServicoSped(const QString& codigo, const QString& descricao) {
    ExecutaTeste(QStringLiteral("insert into sped_0200_serv(cod_item,descr_item) values(%1,%2)")
                     .arg(LiteralTeste(codigo), LiteralTeste(descricao)));
}

void GaranteServicosSped() {
    for (const char* codigo : {"SERV1", "SERV7", "SERV8", "SERV9"})
        ExecutaTeste(QStringLiteral("update or insert into sped_0200_serv(cod_item,descr_item) values('%1',"
                                    "'SERVICO DE TESTE %1') matching(cod_item)")
                         .arg(QLatin1String(codigo)));
}

void InsereContaSped(int spe_id, const QString& cod_cta, const QString& nome) {
    ExecutaTeste(
        QStringLiteral("insert into sped_0500(spe_id,dt_alt,cod_nat_cc,ind_cta,nivel,cod_cta,nome_cta,"
                       "cnpj_est) values(%1,'2023-01-15','01','A',5,%2,%3,'12345678000199')")
            .arg(spe_id)
            .arg(LiteralTeste(cod_cta), LiteralTeste(nome)));
}
