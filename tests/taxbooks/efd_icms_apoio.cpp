#include "tests/taxbooks/efd_icms_apoio.h"

#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "taxbooks/efd_icms.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "tests/support/banco_teste.h"
#include "tests/support/dialogos_roteiro.h"
#include "tests/taxbooks/banco_livros.h"
#include "tests/taxbooks/efd_contribuicoes_apoio.h"

#include <QDir>
#include <QFile>

namespace {

QString N(double v) {
    return QString::number(v, 'f', 4);
}

} // namespace

void InsereNotaEfd(const NotaEfd& n) {
    ExecutaTeste(
        QStringLiteral("insert into notas(not_id,fis_cfop,not_dh,not_es,not_lan_emi,not_modelo,not_uf,"
                       "not_situacao,not_serie,not_num,p_id,not_vtotal,not_vp,not_desconto,not_frete,"
                       "not_seguro,not_despesa,not_bc_icms,not_v_icms,not_bc_icms_s,not_v_icms_s,not_vipi,"
                       "not_vpis,not_vcofins) values(%1,%2,'%3 10:00:00','%4','%5',%6,'%7','N',%8,%9,%10,")
            .arg(n.id)
            .arg(n.cfop)
            .arg(n.data.toString(QStringLiteral("yyyy-MM-dd")), n.es, n.lanEmi,
                 n.modelo.isEmpty() ? QStringLiteral("null") : u'\'' + n.modelo + u'\'', n.uf)
            .arg(n.serie)
            .arg(N(n.numero))
            .arg(n.pId ? QString::number(n.pId) : QStringLiteral("null")) +
        QStringList({N(n.vtotal), N(n.vp), N(n.desconto), N(n.frete), N(n.seguro), N(n.despesa), N(n.bcIcms),
                     N(n.vIcms), N(n.bcSt), N(n.vSt), N(n.vipi), N(n.vpis), N(n.vcofins)})
            .join(u',') +
        u')');
    if (!n.extra.isEmpty())
        ExecutaTeste(QStringLiteral("update notas set %1 where not_id=%2").arg(n.extra).arg(n.id));
}

void InsereItemEfd(int not_id, const ItemEfd& i) {
    ExecutaTeste(
        QStringLiteral(
            "insert into itemns(itn_id,not_id,itn_pm,mat_id,mat_descricao,itn_cfop,cst_id,itn_quant,"
            "itn_prven,itn_bc_icms,itn_icms,itn_vicms,itn_bc_st,itn_icms_st,itn_vicms_st,itn_vipi,"
            "itn_despesa,mat_rbc_icms,pis_valor,cof_valor,cst_ipi,pis_cst,cof_cst,itn_bc_ipi,"
            "mat_ipi,pis_bc,pis_aliq,cof_bc,cof_aliq,itn_vipidevol,itn_vipi_custo) "
            "values((select coalesce(max(itn_id),0)+1 from itemns),%1,'N','%2','DESCR %2',%3,'%4',")
            .arg(not_id)
            .arg(i.matId)
            .arg(i.cfop)
            .arg(i.cst) +
        QStringList({N(i.quant), N(i.prven), N(i.bcIcms), N(i.aliq), N(i.vIcms), N(i.bcSt), N(i.aliqSt),
                     N(i.vSt), N(i.vipi), N(i.despesa), N(i.rbc), N(i.pis), N(i.cofins)})
            .join(u',') +
        QStringLiteral(",'50','01','01',0,0,0,0,0,0,0,") + N(i.ipiCusto) + u')');
}

void InsereNatureza(int id, const QString& texto) {
    ExecutaTeste(QStringLiteral("update or insert into notas_nat_oper(nat_op_id,nat_op_texto) values(%1,%2) "
                                "matching(nat_op_id)")
                     .arg(id)
                     .arg(LiteralTeste(texto)));
}

void PreparaEmpresaEfd() {
    UFEmpresa = QStringLiteral("SP");
    CNPJEmpresa = QStringLiteral("12345678000195");
    ExecutaTeste(QStringLiteral("update or insert into ta_cidade(codigo,uf,nome) values(3599901,'SP',"
                                "'CIDADE EFD TESTE') matching(codigo)"));
    // The structure alone leaves CONFIG without its row.
    ExecutaTeste(QStringLiteral("insert into config(pro_cnpj,pro_uf) select '12345678000195','SP' from "
                                "rdb$database where not exists(select 1 from config)"));
    ExecutaTeste(QStringLiteral(
        "update config set pro_municipio='Cidade Efd Teste',pro_industrial='N',pro_nome='Empresa Efd Ltda',"
        "pro_ie='111222333444',pro_im='998',pro_suframa=null,nome_fantasia='Efd',pro_cep='01001000',"
        "pro_logradouro='Rua Efd',pro_numero='10',pro_complemento='Sala 2',pro_bairro='Centro',"
        "pro_tel='1133334444',pro_fax=null,pro_email='efd@teste.com',pro_class_contrib_ipi=null"));
    ExecutaTeste(QStringLiteral("delete from contador"));
    ExecutaTeste(QStringLiteral(
        "insert into contador(nome,cpf,crc,cnpj,cep,endereco,numero,complemento,bairro,fone,fax,email,"
        "cod_municipio) values('Contador Um','12345678909','SP123','','01001000','Rua C','5','','Se',"
        "'1122223333','','c@c.com','3550308')"));
}

void InsereApuracaoEfd(int mes, int ano) {
    ExecutaTeste(QStringLiteral("insert into apuracao(apu_id,apu_mes,apu_ano) values((select "
                                "coalesce(max(apu_id),0)+1 from apuracao),%1,%2)")
                     .arg(mes)
                     .arg(ano));
}

void RemoveApuracoesEfd() {
    ExecutaTeste(QStringLiteral("delete from apuracao where apu_ano>=2030 or apu_ano=2015"));
}

void GeraSpedFiscalPeloForm(int mes, int ano) {
    TfrmAF form;
    form.op = QStringLiteral("7");
    form.FormActivate();
    form.updA->setPosition(ano);
    form.updM->setPosition(mes);
    form.cmdOkClick();
}

void InsereEnergiaEfd(int id, const QString& modelo, const QString& chave, int pId) {
    InsereNotaEfd({.id = id,
                   .data = QDate(2025, 4, 10),
                   .es = QStringLiteral("E"),
                   .lanEmi = QStringLiteral("L"),
                   .modelo = modelo,
                   .cfop = 1252,
                   .pId = pId,
                   .numero = 123458,
                   .vtotal = 800,
                   .vp = 800,
                   .bcIcms = 800,
                   .vIcms = 164,
                   .extra = chave.isEmpty() ? QString() : QStringLiteral("not_chave_nfe='%1'").arg(chave)});
}

QStringList CamposDaLinha(const QString& linha) {
    return linha.split(u'|').mid(2, linha.count(u'|') - 2);
}

void ArquivoSpedFiscalTeste::PreparaArquivo(const QDateTime& agora) {
    PreparaBancoLivros();
    Roteiro().Limpa();
    PreparaEmpresaEfd();
    DataHoraServidor = agora;
    antigo_ = EscolheArquivoSpedFiscal();
    arquivo_ = pasta_.filePath(QStringLiteral("sped.txt"));
    EscolheArquivoSpedFiscal() = [this](const QString& proposto) {
        proposto_ = proposto;
        return arquivo_;
    };
}

void ArquivoSpedFiscalTeste::TearDown() {
    EscolheArquivoSpedFiscal() = antigo_;
    RemoveApuracoesEfd();
    EXPECT_FALSE(Roteiro().Pendentes());
}

bool ArquivoSpedFiscalTeste::Gera(int mes, int ano) {
    QFile::remove(arquivo_);
    GeraSpedFiscalPeloForm(mes, ano);
    return QFile::exists(arquivo_);
}

QStringList ArquivoSpedFiscalTeste::Linhas() const {
    return LeArquivoSped(arquivo_);
}

bool PaginaDeAvisosContem(const QString& texto) {
    const QDir pasta(plataforma::PastaTemp());
    for (const QString& nome : pasta.entryList({QStringLiteral("rel*.htm")}, QDir::Files)) {
        QFile f(pasta.filePath(nome));
        // The page holds the warnings as text: "->" as "-&gt;".
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(texto.toHtmlEscaped()))
            return true;
    }
    return false;
}

namespace {

QString CaminhoInstalacao() {
    return plataforma::ArquivoPastaExecutavel(QStringLiteral("ZORB_INSTALACAO.INI"));
}

void GravaInstalacao(const QByteArray& conteudo) {
    QFile f(CaminhoInstalacao());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

} // namespace

InstalacaoDoTeste::InstalacaoDoTeste(const QByteArray& conteudo) {
    QFile f(CaminhoInstalacao());
    if (f.open(QIODevice::ReadOnly)) {
        existia_ = true;
        antes_ = f.readAll();
    }
    GravaInstalacao(conteudo);
}

InstalacaoDoTeste::~InstalacaoDoTeste() {
    if (existia_)
        GravaInstalacao(antes_);
    else
        QFile::remove(CaminhoInstalacao());
}
