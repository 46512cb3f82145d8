#include "stock/remessas.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/errobanco.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/estoque_processos.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

namespace {

QString Um(const QString& sql) {
    return Bdfb->SelectUmValor(sql).trimmed();
}

QString Texto(int n) {
    return QString::number(n);
}

// Inserts a row in the operation's transaction and answers the key its statement drew.
int InsereComChave(const QString& insercao, const QString& chave) {
    TransacaoBanco t;
    int valor = 0;
    try {
        TNQuery q(insercao + QStringLiteral(" RETURNING ") + chave);
        valor = q.Eof() ? 0 : q.Fields(0).AsInteger();
    } catch (const ErroBanco& e) {
        t.Condena();
        MostraMensagem(e.Mensagem());
        throw AbortaSilencioso{};
    }
    if (valor <= 0) {
        t.Condena();
        MostraMensagem(QStringLiteral("A chave do novo registro não foi obtida. Nada foi gravado."));
        throw AbortaSilencioso{};
    }
    t.Confirma();
    return valor;
}

// What leaves the process must still be there, read in the operation's transaction.
void ConfereProcesso(const Processos::Processo& p, const QString& mat_id, Moeda quant) {
    if (!TdmoB::Checa_Saldo_Indust(p.cfop, u'R', p.numero, p.p_id, {mat_id}, {quant.Texto(4)}))
        throw AbortaSilencioso{};
}

// Process and own-stock movements of the operation: a refusal (told where it happened) undoes all of it.
void MoveProcesso(const Processos::Processo& p, const QString& mat_id, Moeda quant, Moeda custo, int rs_id) {
    if (!TdmoB::Movimenta_Est_Indust(p.cfop, u'R', p.numero, p.p_id, mat_id, quant, custo,
                                     TdmoB::FluxoRemessaSubstituicao, rs_id))
        throw AbortaSilencioso{};
}

void MoveProprio(TransacaoBanco& t, int est_id, const QString& mat_id, Moeda quant, Moeda custo,
                 bool customedio, int rs_id) {
    if (!TdmoB::Movimenta_Estoque(t, est_id, mat_id, quant, custo, customedio,
                                  Remessas::FluxoSubstituicaoRemessa, rs_id, -1, -1, QString()))
        throw AbortaSilencioso{};
}

} // namespace

namespace Remessas {

const std::vector<TipoRemessa>& Tipos() {
    static const std::vector<TipoRemessa> tipos = {
        {QStringLiteral("Todos"), QString(), 0, u'R'},
        {QStringLiteral("Todos de terceiros em poder da empresa"), QStringLiteral(" and ind_cfop<5000 "), 0,
         u'R'},
        {QStringLiteral("Todos da empresa em poder de terceiros "), QStringLiteral(" and ind_cfop>5000 "), 0,
         u'R'},
        {QStringLiteral("Recebimento para conserto"), QStringLiteral(" and ind_cfop in(1915,2915)"), 1915,
         u'R'},
        {QStringLiteral("Recebimento para troca em garantia"),
         QStringLiteral(" and ind_cfop in(1949,2949,3949)"), 1949, u'R'},
        {QStringLiteral("Recebimento para demonstração"), QStringLiteral(" and ind_cfop in(1912,2912)"), 1912,
         u'R'},
        {QStringLiteral("Recebimento em Consiguinação"), QStringLiteral(" and ind_cfop in(1917,2917)"), 1917,
         u'R'},
        {QStringLiteral("Recebimento para depósito"), QStringLiteral(" and ind_cfop in(1905,2905)"), 1905,
         u'R'},
        {QStringLiteral("Recebimento de ativo de terceiros"), QStringLiteral(" and ind_cfop in(1555,2555)"),
         1555, u'R'},
        {QStringLiteral("Recebimento em comodato"), QStringLiteral(" and ind_cfop in(1908,2908)"), 1908,
         u'R'},
        {QStringLiteral("Recebimento para industrialização"), QStringLiteral(" and ind_cfop in(1901,2901)"),
         1901, u'P'},
        {QStringLiteral("Envio para conserto"), QStringLiteral(" and ind_cfop in(5915,6915)"), 5915, u'R'},
        {QStringLiteral("Envio para troca em garantia"), QStringLiteral(" and ind_cfop in(5949,6949,7949)"),
         5949, u'R'},
        {QStringLiteral("Envio para demonstração"), QStringLiteral(" and ind_cfop in(5912,6912)"), 5912,
         u'R'},
        {QStringLiteral("Envio para exposição"), QStringLiteral(" and ind_cfop in(5914,6914)"), 5914, u'R'},
        {QStringLiteral("Envio em consiguinação"), QStringLiteral(" and ind_cfop in(5917,6917)"), 5917, u'R'},
        {QStringLiteral("Envio para depósito"), QStringLiteral(" and ind_cfop in(5905,6905)"), 5905, u'R'},
        {QStringLiteral("Envio de ativo próprio"), QStringLiteral(" and ind_cfop in(5554,6554)"), 5554, u'R'},
        {QStringLiteral("Envio em comodato"), QStringLiteral(" and ind_cfop in(5908,6908)"), 5908, u'R'},
        {QStringLiteral("Envio para industrialização"), QStringLiteral(" and ind_cfop in(5901,6901)"), 5901,
         u'C'},
    };
    return tipos;
}

QString FiltroTipo(int indice) {
    return indice >= 0 && indice < static_cast<int>(Tipos().size()) ? Tipos()[indice].filtro : QString();
}

QString SqlProcessos(int tipo, int situacao, int p_id, int not_id, int not_num, bool porPessoa) {
    QString filtro = FiltroTipo(tipo);
    if (situacao == 1) filtro += QStringLiteral(" and ind_situacao=\"A\" ");
    if (situacao == 2) filtro += QStringLiteral(" and ind_situacao=\"F\" ");
    if (p_id != 0) filtro += QStringLiteral(" and a.p_id=") + Texto(p_id);
    if (not_id != 0)
        filtro += QStringLiteral(" and c.not_id=") + Texto(not_id);
    else if (not_num != 0)
        filtro += QStringLiteral(" and not_num=") + Texto(not_num);
    return QStringLiteral(
               "select a.*,b.p_nome,c.not_id as nota_id,c.not_num,c.not_dh from industrializacao_pro "
               "a left join notas c on a.not_id=c.not_id ,cliente b where a.p_id=b.p_id ") +
           filtro + QStringLiteral(" order by ") +
           (porPessoa ? QStringLiteral("b.p_nome") : QStringLiteral("ind_processo"));
}

QString SqlMateriais(int processo) {
    return QStringLiteral("select a.*,b.mat_id,b.mat_descricao,a.ind_quant*a.ind_custo as valor_total from "
                          "industrializacao a,materiais b where a.mat_pk=b.mat_pk and ind_processo=") +
           Texto(processo) + QStringLiteral(" order by b.mat_id");
}

QString SqlTransferidos(int processo) {
    return QStringLiteral(
               "select a.*,b.mat_id,b.mat_descricao,c.usu_login,a.rs_quant_pen*a.rs_custo as "
               "valor_total from remessa_subs a left join usuario c on a.usu_id=c.usu_id,materiais b "
               "where a.mat_pk=b.mat_pk and ind_processo=") +
           Texto(processo) + QStringLiteral(" and rs_quant_pen>0 order by 1");
}

bool DeTerceiros(const Processos::Processo& p) {
    return p.cfop < 5000;
}

Processos::Movimento MovimentoRemessa(const Processos::Processo& p) {
    return {p, u'R'};
}

bool PedeQuantidade(Moeda maximo, const QString& mat_id, Moeda& quant) {
    // What the process holds can always be moved whole, fractions switched off since or not.
    const bool fracionavel = QuantidadeFracionavel(mat_id) || !SemFracao(maximo);
    return ::PedeQuantidade(quant, QStringLiteral("Informe a quantidade:"),
                            QStringLiteral("Quantidade Inválida."), fracionavel, maximo, maximo);
}

// A remittance of the process's material, `pendente` of it owed back, to stock place `estoque` (SQL
// text); its key.
static int InsereRemessa(const Processos::Processo& p, const MaterialProcesso& linha, Moeda quant,
                         Moeda pendente, const QString& estoque) {
    return InsereComChave(
        QStringLiteral("INSERT INTO REMESSA_SUBS(RS_ID,IND_PROCESSO,RS_DH,MAT_PK,RS_QUANT,RS_QUANT_PEN,"
                       "EST_ID,RS_CUSTO,USU_ID)VALUES(") +
            SQLProximoId(QStringLiteral("REMESSA_SUBS"), QStringLiteral("RS_ID")) + u',' + Texto(p.numero) +
            QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") + Texto(linha.mat_pk) +
            u',' + quant.Texto(4) + u',' + pendente.Texto(4) + u',' + estoque + u',' + linha.custo.Texto(4) +
            u',' + Texto(IdUsuario) + u')',
        QStringLiteral("RS_ID"));
}

int CadastraSubstituicao(const Processos::Processo& p, const MaterialProcesso& linha, Moeda quant,
                         int destino, int origem, const QString& substituto) {
    const bool terceiros = DeTerceiros(p);
    const QString q = quant.Texto(4);
    if (terceiros && !TdmoB::Checa_Saldo_Saida(origem, {substituto}, {q})) return 0;
    const int subPk = TdmoB::mat_pk(substituto);
    if (subPk < 0) return 0;
    const QString custo = linha.custo.Texto(4);
    int rs_id = 0;
    // The record, both process movements and both own-stock movements stand only together.
    if (!EmTransacao([&](TransacaoBanco& t) {
            ConfereProcesso(p, linha.mat_id, quant);
            rs_id =
                InsereRemessa(p, linha, quant, Moeda(), terceiros ? Texto(destino) : QStringLiteral("null"));
            MoveProcesso(p, linha.mat_id, -quant, Moeda(), rs_id);
            if (terceiros) MoveProprio(t, destino, linha.mat_id, quant, linha.custo, true, rs_id);
            t.Executa(
                QStringLiteral("INSERT INTO REMESSA_SUBS_DEV(RSD_ID,RS_ID,RSD_DH,MAT_PK,RSD_QUANT,EST_ID,"
                               "RSD_CUSTO,USU_ID)VALUES(") +
                SQLProximoId(QStringLiteral("REMESSA_SUBS_DEV"), QStringLiteral("RSD_ID")) + u',' +
                Texto(rs_id) + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") +
                Texto(subPk) + u',' + q + u',' + (terceiros ? Texto(origem) : QStringLiteral("null")) + u',' +
                custo + u',' + Texto(IdUsuario) + u')');
            MoveProcesso(p, substituto, quant, linha.custo, rs_id);
            if (terceiros) MoveProprio(t, origem, substituto, -quant, Moeda(), false, rs_id);
        }))
        return 0;
    return rs_id;
}

int TransfereParaProprio(const Processos::Processo& p, const MaterialProcesso& linha, Moeda quant,
                         int destino) {
    if (!DeTerceiros(p)) return 0;
    int rs_id = 0;
    // What the process gives and what is owed back go together.
    if (!EmTransacao([&](TransacaoBanco& t) {
            ConfereProcesso(p, linha.mat_id, quant);
            rs_id = InsereRemessa(p, linha, quant, quant, Texto(destino));
            MoveProcesso(p, linha.mat_id, -quant, Moeda(), rs_id);
            MoveProprio(t, destino, linha.mat_id, quant, linha.custo, true, rs_id);
        }))
        return 0;
    return rs_id;
}

bool DevolveTransferencia(const Processos::Processo& p, int rs_id, int origem, const QString& mat_id,
                          Moeda quant) {
    if (!DeTerceiros(p)) return false;
    if (!TdmoB::Checa_Saldo_Saida(origem, {mat_id}, {quant.Texto(4)})) return false;
    const int pk = TdmoB::mat_pk(mat_id);
    return EmTransacao([&](TransacaoBanco& t) {
        // Only while that much is still pending: another workstation may have returned part of it. The
        // rest is worked out in fixed point and written over the pending quantity as read.
        const Moeda pendente =
            QuantidadeDe(QStringLiteral("select rs_quant_pen from remessa_subs where rs_id=") + Texto(rs_id));
        if (pendente < quant) t.Recusa(QStringLiteral("Quantidade Inválida."));
        t.Reivindica(QStringLiteral("UPDATE REMESSA_SUBS SET RS_QUANT_PEN=") + (pendente - quant).Texto(4) +
                         QStringLiteral(" where rs_id=") + Texto(rs_id) + QStringLiteral(" and ") +
                         QuantidadeComoLida(QStringLiteral("rs_quant_pen"), pendente),
                     QStringLiteral("Quantidade Inválida."));
        TNQuery transferencia(QStringLiteral("select rs_custo from remessa_subs where rs_id=") +
                              Texto(rs_id));
        const Moeda custo = transferencia.Eof() ? Moeda() : transferencia.Fields(0).AsMoeda();
        t.Executa(QStringLiteral("INSERT INTO REMESSA_SUBS_DEV(RSD_ID,RS_ID,RSD_DH,MAT_PK,RSD_QUANT,EST_ID,"
                                 "RSD_CUSTO,USU_ID)VALUES(") +
                  SQLProximoId(QStringLiteral("REMESSA_SUBS_DEV"), QStringLiteral("RSD_ID")) + u',' +
                  Texto(rs_id) + QStringLiteral(",") + DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") +
                  Texto(pk) + u',' + quant.Texto(4) + u',' + Texto(origem) + u',' + custo.Texto(4) + u',' +
                  Texto(IdUsuario) + u')');
        MoveProcesso(p, mat_id, quant, custo, rs_id);
        MoveProprio(t, origem, mat_id, -quant, Moeda(), false, rs_id);
    });
}

bool TransfereTodos(const Processos::Processo& origem, int destino) {
    Processos::RegrasDestino regras;
    regras.tipoRemessa = true;
    regras.pessoaComSenha = true;
    // A move to another person's process is authorized for this move alone (ConfereDestino).
    std::optional<Autorizacao> daPessoa;
    const auto d = Processos::ConfereDestino(origem, destino, regras, daPessoa);
    if (!d) return false;
    // Every material or none: the rows are read in the transaction that moves them.
    return EmTransacao([&](TransacaoBanco&) {
        std::vector<MaterialProcesso> linhas;
        for (TNQuery q(SqlMateriais(origem.numero)); !q.Eof(); q.Next())
            linhas.push_back({q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(),
                              q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(),
                              q.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda(),
                              q.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda()});
        for (const MaterialProcesso& l : linhas)
            if (!Processos::MoveEntreProcessos(MovimentoRemessa(origem), *d, l.mat_id, l.quant, l.custo))
                throw AbortaSilencioso{};
    });
}

int CriaProcessoAvulso(int tipo, int p_id) {
    if (tipo < 3) {
        MostraMensagem(QStringLiteral("É necessário filtrar um tipo de pocesso."));
        return 0;
    }
    if (tipo >= static_cast<int>(Tipos().size())) {
        MostraMensagem(QStringLiteral("Erro."));
        return 0;
    }
    const TipoRemessa& t = Tipos()[tipo];
    const QString uf = Um(QStringLiteral("select p_uf from cliente where p_id=") + Texto(p_id));
    int cfop = t.cfop;
    if (uf == u"EX")
        cfop += 2000;
    else if (uf != UFEmpresa.trimmed())
        cfop += 1000;
    int numero = 0;
    // The number is drawn by the statement that stores it: another workstation may be creating one too.
    if (!EmTransacao([&](TransacaoBanco&) {
            numero = InsereComChave(
                QStringLiteral("INSERT INTO INDUSTRIALIZACAO_PRO(IND_PROCESSO,IND_TIPO,P_ID,IND_SITUACAO,"
                               "IND_CFOP)VALUES(") +
                    SQLProximoId(QStringLiteral("INDUSTRIALIZACAO_PRO"), QStringLiteral("IND_PROCESSO")) +
                    QStringLiteral(",\"") + t.tipo + QStringLiteral("\",") + Texto(p_id) +
                    QStringLiteral(",\"A\",") + Texto(cfop) + u')',
                QStringLiteral("IND_PROCESSO"));
        }))
        return 0;
    return numero;
}

QStringList LinhasProcessosUmAUm(const QList<int>& processos) {
    QStringList stl;
    if (processos.isEmpty()) return stl;
    TdmoB::CabecarioEmpresa(stl);
    for (const int numero : processos) {
        TNQuery c(
            QStringLiteral("select a.*,b.p_nome,c.not_id as nota_id,c.not_num,c.not_dh from "
                           "industrializacao_pro a left join notas c on a.not_id=c.not_id ,cliente b where "
                           "a.p_id=b.p_id and a.ind_processo=") +
            Texto(numero));
        if (c.Eof()) continue;
        const QDate data = c.FieldByName(QStringLiteral("NOT_DH")).AsDate();
        stl << QStringLiteral("Processo: ") + Texto(numero) + QStringLiteral("      Tipo: ") +
                   QStringLiteral("Remessa") + QStringLiteral("      Cfop: ") +
                   c.FieldByName(QStringLiteral("IND_CFOP")).AsString().trimmed() +
                   QStringLiteral("      Situacao: ") +
                   (c.FieldByName(QStringLiteral("IND_SITUACAO")).AsString().trimmed() == u"A"
                        ? QStringLiteral("Aberto")
                        : QStringLiteral("Fechado"))
            << QStringLiteral("Pessoa:   ") + c.FieldByName(QStringLiteral("P_ID")).AsString().trimmed() +
                   QStringLiteral(" - ") +
                   DescricaoColuna(c.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed(), 35, u' ') +
                   QStringLiteral("    ID Nota: ") +
                   c.FieldByName(QStringLiteral("NOTA_ID")).AsString().trimmed() +
                   QStringLiteral("    Num Nota: ") +
                   c.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed() +
                   QStringLiteral("    Data Nota: ") + (data.isValid() ? FormataData(data) : QString())
            << QStringLiteral("<br>") << QStringLiteral("Estoque do Processo:")
            << Processos::ColunasMaterial();
        for (TNQuery q(SqlMateriais(numero)); !q.Eof(); q.Next())
            stl << Processos::LinhaMaterial(q.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                                            q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(),
                                            q.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda(),
                                            q.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda());
        stl << QStringLiteral("<hr>");
    }
    return stl;
}

QStringList LinhasEstoqueTotal(int tipo, const QString& tipoTexto, int p_id) {
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Filtragem por TIPO: ") + tipoTexto;
    if (p_id != 0)
        stl << QStringLiteral("Filtragem por Pessoa: ") + Texto(p_id) + QStringLiteral(" - ") +
                   TTab_CLIENTE::PNOME(p_id);
    stl << QStringLiteral("<hr>");
    Moeda total;
    for (TNQuery q(QStringLiteral("select a.mat_pk,b.mat_id,b.mat_descricao,sum(ind_quant) as sss,"
                                  "sum(ind_quant*ind_custo) as custo from industrializacao a,materiais b, "
                                  "industrializacao_pro c where a.mat_pk=b.mat_pk and "
                                  "a.ind_processo=c.ind_processo ") +
                   FiltroTipo(tipo) +
                   (p_id != 0 ? QStringLiteral(" and p_id=") + Texto(p_id) + u' ' : QString()) +
                   QStringLiteral(" group by 1,2,3 order by 2"));
         !q.Eof(); q.Next()) {
        const Moeda quant = q.FieldByName(QStringLiteral("SSS")).AsMoeda();
        const Moeda custo = q.FieldByName(QStringLiteral("CUSTO")).AsMoeda();
        total += custo;
        stl << PreencheDireita(q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed(), 20, u' ') +
                   u' ' +
                   DescricaoColuna(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(), 50,
                                   u' ') +
                   u' ' + PreencheEsquerda(u' ', QuantidadeTexto(quant), 10) + u' ' +
                   PreencheEsquerda(u' ', FormataValor4Virgula(quant == Moeda(0) ? Moeda() : custo / quant),
                                    16) +
                   u' ' + PreencheEsquerda(u' ', FormataValorVirgula(custo), 13);
    }
    stl << QString()
        << QStringLiteral("Total:        ") + PreencheEsquerda(u' ', FormataValorVirgula(total), 99);
    return stl;
}

} // namespace Remessas
