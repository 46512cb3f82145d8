#include "reports/rel_notas_listagens.h"
#include "core/textos.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/localiza.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/tab_cliente.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/parcelas_nota.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "taxrules/cfop.h"

namespace {

// "Listagem Saldos Estoques", the right of the stock and customer listings.
constexpr int DireitoListagemSaldos = 11;

QString Titulo(const QString& texto, QDate inicio, QDate fim) {
    return texto + FormataData(inicio) + QStringLiteral(" a ") + FormataData(fim);
}

// The period of the listings: today back to 30 days earlier, unless preset otherwise.
bool PedePeriodo(int retornos, int diasAntes, QDate& inicio, QDate& fim) {
    const QDate hoje = DataHoraServidor.date();
    QDateTime i(hoje.addDays(-diasAntes), QTime(0, 0));
    QDateTime f(hoje, QTime(0, 0));
    if (!PedePeriodoRelatorio(retornos, i, f)) return false;
    inicio = i.date();
    fim = f.date();
    return true;
}

void Mostra(QStringList& linhas, bool completo) {
    if (completo) MostraListagem(linhas);
}

QString Usuario(const TNQuery& q, const QString& id, const QString& login) {
    const QString usu = q.FieldByName(id).AsString();
    return DescricaoColuna(usu + u'-' + q.FieldByName(login).AsString().trimmed(), 16);
}

} // namespace

bool MontaComissaoVendedor(int vendedor, QDate inicio, QDate fim, bool sobreNota, QStringList& linhas) {
    const QString regua(99, u'-');
    linhas << Titulo(QStringLiteral("Relatorio de Comissao de Vendedor no Intervalo de "), inicio, fim)
           << (sobreNota ? QStringLiteral("Comissão calculada sobre o valor total das notas.")
                         : QStringLiteral("Comissão calculada sobre o valor total dos produtos."))
           << QStringLiteral("Vendedor: ") + QString::number(vendedor) + QStringLiteral(" - ") +
                  TTab_CLIENTE::PNOME(vendedor)
           << regua
           << QStringLiteral("   Numero Data  Natureza Op.    Cliente                              UF    "
                             "   Valor   Comissao");
    TNQuery q(
        QStringLiteral("select a.not_num,a.not_dh,a.not_ct,a.not_vtotal,a.not_vp,a.p_com_v,a.p_id,"
                       "a.not_uf,b.nat_op_texto,c.dest_xnome from notas a "
                       "left join notas_nat_oper b on a.nat_op_id=b.nat_op_id "
                       "left join notas_dest c on a.not_id=c.not_id where ") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" and a.not_dh_c is null and a.not_ct in(") +
        TCfopClass::CodigosOperacaoSQL(TCfopClass::Operacoes::Comissionada) + QStringLiteral(") and ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim) + QStringLiteral(" and a.p_id_vend=") +
        QString::number(vendedor) +
        QStringLiteral(" and exists(select 1 from cliente v where v.p_id=a.p_id_vend) order by a.not_dh"));
    const QString base = sobreNota ? QStringLiteral("not_vtotal") : QStringLiteral("not_vp");
    AndamentoRelatorio andamento(QStringLiteral("Comissão de Vendedor"), 0);
    Moeda totalVendas, totalComissao;
    int feitos = 0;
    for (; !q.Eof(); q.Next()) {
        if (!andamento.Continua(++feitos)) return false;
        Moeda valor = q.FieldByName(base).AsMoeda();
        // The 1xx codes of the set are returns: they take the commission back.
        if (q.FieldByName(QStringLiteral("not_ct")).AsInteger() < 200) valor = -valor;
        const Moeda taxa = q.FieldByName(QStringLiteral("p_com_v")).AsMoeda();
        const Moeda comissao = valor * taxa / Moeda(100);
        totalVendas += valor;
        totalComissao += comissao;
        linhas << CampoDireita(q.FieldByName(QStringLiteral("not_num")).AsString(), 9) + u' ' +
                      q.FieldByName(QStringLiteral("not_dh")).AsDate().toString(QStringLiteral("dd/MM")) +
                      u' ' +
                      DescricaoColuna(q.FieldByName(QStringLiteral("nat_op_texto")).AsString().trimmed(), 15,
                                      u'.') +
                      u' ' + CampoDireita(q.FieldByName(QStringLiteral("p_id")).AsString(), 5, u'0') + u' ' +
                      DescricaoColuna(q.FieldByName(QStringLiteral("dest_xnome")).AsString(), 30, u'.') +
                      u' ' + q.FieldByName(QStringLiteral("not_uf")).AsString() + u' ' +
                      CampoDireita(FormataValorVirgula(valor), 11) + u' ' +
                      CampoDireita(FormataValorVirgula(comissao), 10) + u' ' +
                      CampoDireita(FormataValorVirgula(taxa), 6) + u'%';
    }
    linhas << regua
           << QStringLiteral("Total Vendas: ") + FormataValorVirgula(totalVendas) +
                  QStringLiteral("     Valor Comissao: ") + FormataValorVirgula(totalComissao);
    return true;
}

void RelComissaoVendedor() {
    int vendedor = 0;
    if (LocalizaCliente(vendedor, QStringLiteral("o Vendedor:"), QStringLiteral("P_VENDEDOR=\"S\""), false) !=
        u'L')
        return;
    QDate inicio, fim;
    if (!PedePeriodo(2, 30, inicio, fim)) return;
    const bool sobreNota = PerguntaSNTextos(QStringLiteral("Comissão sobre valor?"), QStringLiteral("Nota"),
                                            QStringLiteral("Produtos"), FocoSim);
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    Mostra(linhas, MontaComissaoVendedor(vendedor, inicio, fim, sobreNota, linhas));
}

bool MontaParcelasNotas(QDate inicio, QDate fim, QStringList& linhas) {
    const QString regua(96, u'-');
    linhas << Titulo(QStringLiteral("Relatorio de Parcelas das Notas Fiscaais no Intervalo de "), inicio, fim)
           << regua
           << QStringLiteral("Bo      Nota Emissao  Cliente                              UF  Vencim.    "
                             "Vlr.Parc.   Total Nota");
    TNQuery q(QStringLiteral("select not_id,not_num,not_dh,cf_nome,not_uf,not_vtotal from notas where ") +
              NotaConfirmadaSQL(QString()) + QStringLiteral(" and not_dh_c is null and not_ct in(") +
              TCfopClass::CodigosOperacaoSQL(TCfopClass::Operacoes::Venda) + QStringLiteral(") and ") +
              PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) + QStringLiteral(" order by not_dh"));
    AndamentoRelatorio andamento(QStringLiteral("Parcelas das Notas Fiscais"), 0);
    int feitos = 0;
    for (; !q.Eof(); q.Next()) {
        if (!andamento.Continua(++feitos)) return false;
        const std::vector<ParcelaNota> parcelas =
            ParcelasDaNota(q.FieldByName(QStringLiteral("not_id")).AsInteger());
        const QString nota =
            CampoDireita(q.FieldByName(QStringLiteral("not_num")).AsString(), 9) + u' ' +
            FormataDataCurta(q.FieldByName(QStringLiteral("not_dh")).AsDate()) + u' ' +
            DescricaoColuna(q.FieldByName(QStringLiteral("cf_nome")).AsString().trimmed(), 36, u'.') + u' ' +
            q.FieldByName(QStringLiteral("not_uf")).AsString() + u' ';
        for (std::size_t i = 0; i < parcelas.size(); ++i) {
            QString linha = CampoDireita(QString::number(i + 1), 2) + u' ' + nota +
                            FormataDataCurta(parcelas[i].vencimento) + u' ' +
                            CampoDireita(FormataValorVirgula(parcelas[i].valor), 12) + u' ';
            if (i + 1 == parcelas.size())
                linha += CampoDireita(
                    FormataValorVirgula(q.FieldByName(QStringLiteral("not_vtotal")).AsMoeda()), 12);
            linhas << linha;
        }
        linhas << regua;
    }
    return true;
}

void RelParcelasNotas() {
    QDate inicio, fim;
    if (!PedePeriodo(2, 30, inicio, fim)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    Mostra(linhas, MontaParcelasNotas(inicio, fim, linhas));
}

bool MontaUsuariosNotas(QDate inicio, QDate fim, QStringList& linhas) {
    linhas << Titulo(QStringLiteral("Relatório de Usuários das Notas Fiscais  -  Período: "), inicio, fim)
           << QStringLiteral("<hr>")
           << QStringLiteral("     Nota Data               Valor Criação          Alteração        "
                             "Confirmação      Cancelamento");
    TNQuery q(QStringLiteral("select a.not_num,a.not_dh,a.not_vtotal,a.usu_id_c,a.usu_id_a,a.usu_id_t,"
                             "a.usu_id_x,c.usu_login as login_c,al.usu_login as login_a,t.usu_login as "
                             "login_t,x.usu_login as login_x from notas a "
                             "left join usuario c on c.usu_id=a.usu_id_c "
                             "left join usuario al on al.usu_id=a.usu_id_a "
                             "left join usuario t on t.usu_id=a.usu_id_t "
                             "left join usuario x on x.usu_id=a.usu_id_x where a.not_situacao=\"N\" and ") +
              PeriodoSQL(QStringLiteral("a.not_dh"), inicio, fim));
    AndamentoRelatorio andamento(QStringLiteral("Usuários das Notas Fiscais"), 0);
    int feitos = 0;
    for (; !q.Eof(); q.Next()) {
        if (!andamento.Continua(++feitos)) return false;
        linhas << CampoDireita(q.FieldByName(QStringLiteral("not_num")).AsString(), 9) + u' ' +
                      FormataDataCurta(q.FieldByName(QStringLiteral("not_dh")).AsDate()) + u' ' +
                      CampoDireita(FormataValorMilhar(q.FieldByName(QStringLiteral("not_vtotal")).AsMoeda()),
                                   15) +
                      u' ' + Usuario(q, QStringLiteral("usu_id_c"), QStringLiteral("login_c")) + u' ' +
                      Usuario(q, QStringLiteral("usu_id_a"), QStringLiteral("login_a")) + u' ' +
                      Usuario(q, QStringLiteral("usu_id_t"), QStringLiteral("login_t")) + u' ' +
                      Usuario(q, QStringLiteral("usu_id_x"), QStringLiteral("login_x"));
    }
    return true;
}

void RelUsuariosNotas() {
    QDate inicio, fim;
    if (!PedePeriodo(1, 0, inicio, fim)) return;
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    Mostra(linhas, MontaUsuariosNotas(inicio, fim, linhas));
}

bool MontaMaioresClientes(QDate inicio, QDate fim, int quantos, QStringList& linhas) {
    linhas << QStringLiteral("Listagem dos ") + QString::number(quantos) +
                  Titulo(QStringLiteral(" maiores clientes  -  Período: "), inicio, fim)
           << QStringLiteral("<hr>");
    TNQuery q(QStringLiteral("select p_id,sum(not_vtotal-coalesce(not_vipi,0)) as total from notas where ") +
              NotaConfirmadaSQL(QString()) + QStringLiteral(" and not_es=\"S\" and not_dh_c is null and ") +
              PeriodoSQL(QStringLiteral("not_dh"), inicio, fim) +
              QStringLiteral(" group by p_id order by 2 desc"));
    AndamentoRelatorio andamento(QStringLiteral("Maiores Clientes"), 0);
    Moeda total;
    int posicao = 0;
    for (; !q.Eof(); q.Next()) {
        if (!andamento.Continua(posicao + 1)) return false;
        ++posicao;
        const Moeda soma = q.FieldByName(QStringLiteral("total")).AsMoeda();
        total += soma;
        linhas << CampoDireita(QString::number(posicao), 3) + u' ' +
                      DescricaoColuna(TTab_CLIENTE::PNOME(q.FieldByName(QStringLiteral("p_id")).AsInteger()),
                                      40) +
                      u' ' + CampoDireita(FormataValorMilhar(soma), 20);
        if (posicao == quantos) break;
    }
    linhas << QString()
           << QStringLiteral("Total              ") + CampoDireita(FormataValorMilhar(total), 20);
    return true;
}

void RelMaioresClientes() {
    if (!TestaDireito(DireitoListagemSaldos)) return;
    QDate inicio, fim;
    if (!PedePeriodo(1, 0, inicio, fim)) return;
    Moeda quantos(100);
    // A quantity below one lists nobody: it is refused and asked again.
    for (;;) {
        if (!PedeValor(quantos, QStringLiteral("Informe a quantidade de clientes:"),
                       QStringLiteral("Quantidade inválida"), u'I', 100))
            return;
        if (quantos >= Moeda(1)) break;
        MostraMensagem(QStringLiteral("Quantidade inválida: ") + FormataMoedaCurta(quantos) +
                       QStringLiteral("\r\rInforme ao menos 1 cliente."));
        quantos = Moeda(100);
    }
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    Mostra(linhas,
           MontaMaioresClientes(inicio, fim, static_cast<int>(quantos.Bruto() / Moeda::Escala), linhas));
}
