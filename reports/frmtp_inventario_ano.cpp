// "Inventário a partir do inicio do ano": every product's own stock rebuilt at a date from the previous
// December's inventory and the year's movements, listed in four groups; for today it can adjust the
// normal stock to the rebuilt balances, for a past month's last day store them as that month's
// inventory. Each of the two writes commits whole or not at all.
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/rotina_em_curso.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "reports/frmtp.h"
#include "reports/inventario_ano.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "reports/tabela_produtos.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "stock/custos.h"
#include "stock/dmob_estoque.h"
#include "stock/inventario_tela.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

#include <QHash>

namespace {

constexpr int DireitoRelatorioSaidas = 44;

// A quantity right-aligned in `largura`, its fraction shown (2,5 kg is not 3).
QString CampoQuantidade(Moeda quant, int largura) {
    return CampoDireita(QuantidadeTexto(quant), largura);
}

// Adds each product's summed quantity of `select` (code, sum) to its counter, as it is (`sinal` -1: its
// opposite).
void SomaMovimentos(const QString& select, const QHash<QString, std::size_t>& porCodigo,
                    std::vector<InventarioAno>& produtos, Moeda InventarioAno::*contador, int sinal) {
    TNQuery q(select);
    for (; !q.Eof(); q.Next()) {
        const auto achado = porCodigo.constFind(q.Fields(0).AsString().trimmed());
        if (achado == porCodigo.cend()) continue;
        const Moeda quant = q.Fields(1).AsMoeda();
        produtos[*achado].*contador += sinal < 0 ? -quant : quant;
    }
}

// December's own-stock inventory of `ano` as one row per product: a product entered twice that month
// counts its balances together, at their cost weighted by them.
QString DezembroPorProduto(int ano) {
    return QStringLiteral("(select mat_id,sum(inv_saldo) as inv_saldo,case when sum(inv_saldo)<>0 then "
                          "sum(inv_saldo*inv_custo)/sum(inv_saldo) else max(inv_custo) end as inv_custo "
                          "from inventario where inv_ano=%1 and inv_mes=12 and inv_propriedade=\"0\" "
                          "group by mat_id)")
        .arg(ano);
}

} // namespace

std::vector<InventarioAno> MontaInventarioAno(QDate referencia, bool hoje,
                                              const std::function<void(int)>& progresso) {
    const int ano = referencia.year();
    const QString periodo = PeriodoSQL(QStringLiteral("%1"), QDate(ano, 1, 1), referencia);
    auto noPeriodo = [&periodo](const QString& campo) {
        return QString(periodo).replace(QStringLiteral("%1"), campo);
    };
    std::vector<InventarioAno> produtos;
    QHash<QString, std::size_t> porCodigo;
    const bool doGrupo = EmpresaDoGrupoClientes();
    {
        TNQuery q(
            QStringLiteral("select f.FM_NOME,m.MAT_PK,m.MAT_ID,m.MAT_DESCRICAO,i.INV_SALDO,i.INV_CUSTO,"
                           "u.CUSTO_UNIT from materiais m left join ") +
            DezembroPorProduto(ano - 1) +
            QStringLiteral(" i on i.mat_id=m.mat_id left join fmaterial f on f.fm_id=m.fm_id left "
                           "join temp_ultimo_custo u on u.mat_id=m.mat_id order by f.fm_nome,m.mat_id"));
        for (; !q.Eof(); q.Next()) {
            InventarioAno p;
            p.codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
            if (ExcluidoPeloGrupo(p.codigo, doGrupo)) continue;
            p.familia = q.FieldByName(QStringLiteral("FM_NOME")).AsString().trimmed();
            p.descricao = q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed();
            p.saldoInicial = q.FieldByName(QStringLiteral("INV_SALDO")).AsMoeda();
            p.custoInicial = q.FieldByName(QStringLiteral("INV_CUSTO")).AsMoeda();
            p.custoCompras = q.FieldByName(QStringLiteral("CUSTO_UNIT")).AsString().trimmed();
            if (hoje) p.proprio = TdmoB::SaldoEstoque(q.FieldByName(QStringLiteral("MAT_PK")).AsInteger());
            porCodigo.insert(p.codigo, produtos.size());
            produtos.push_back(p);
        }
    }
    if (referencia.month() == 12 && referencia.day() == 31) {
        TNQuery q(QStringLiteral("select MAT_ID,INV_SALDO,INV_CUSTO from ") + DezembroPorProduto(ano) +
                  QStringLiteral(" d"));
        for (; !q.Eof(); q.Next()) {
            const auto achado = porCodigo.constFind(q.Fields(0).AsString().trimmed());
            if (achado == porCodigo.cend()) continue;
            produtos[*achado].saldoAno = q.Fields(1).AsMoeda();
            produtos[*achado].custoAno = q.Fields(2).AsMoeda();
        }
    }
    // A note whose denial undid its confirmation (not_desfeita) moves no stock, like a cancelled one.
    const QString notas =
        QStringLiteral("select i.mat_id,sum(i.itn_quant) from notas n join itemns i on "
                       "i.not_id=n.not_id where n.not_situacao=\"N\" and n.est_id<>0 and n.not_dh_c "
                       "is null and n.not_desfeita is null and n.not_vinculada is null and ") +
        noPeriodo(QStringLiteral("n.not_dh"));
    SomaMovimentos(
        notas + QStringLiteral(" and n.not_es=\"E\" and n.not_posicao is distinct from \"T\" and "
                               "i.itn_cfop not in(1551,2551,3551,1552,2552,3552,1553,2553,3553,1554,2554,"
                               "3554,1555,2555,3555,1901,2901) group by i.mat_id"),
        porCodigo, produtos, &InventarioAno::entNF, 1);
    SomaMovimentos(
        notas + QStringLiteral(" and n.not_es=\"S\" and i.itn_cfop not in(5551,6551,7551,5552,6552,7552,"
                               "5553,6553,7553,5554,6554,7554,5555,6555,7555,5922,6922,7922,5902,6902,5903,"
                               "6903,5124,6124) group by i.mat_id"),
        porCodigo, produtos, &InventarioAno::saiNF, -1);
    SomaMovimentos(notas + QStringLiteral(" and i.itn_cfop=5927 group by i.mat_id"), porCodigo, produtos,
                   &InventarioAno::baixa, -1);
    SomaMovimentos(
        QStringLiteral("select i.mat_id,sum(i.icf_quant) from ecf c join item_ecf i on i.cf_id=c.cf_id "
                       "where c.cf_cancelado is null and i.icf_cancelado is null and ") +
            noPeriodo(QStringLiteral("c.cf_dh")) + QStringLiteral(" group by i.mat_id"),
        porCodigo, produtos, &InventarioAno::saiECF, -1);
    const QString lotes =
        QStringLiteral(" l.lop_situacao=\"C\" and l.lop_posse is null and l.lop_data_c is null and ") +
        noPeriodo(QStringLiteral("l.lop_data"));
    SomaMovimentos(QStringLiteral("select l.mat_id,sum(l.lop_quant) from lotep l where l.lop_quant>0 and") +
                       lotes + QStringLiteral(" group by l.mat_id"),
                   porCodigo, produtos, &InventarioAno::entLP, 1);
    SomaMovimentos(
        QStringLiteral("select i.mat_id,sum(-i.ilp_quant*l.lop_quant) from lotep l join itemlp i on "
                       "i.lop_id=l.lop_id where l.lop_quant<0 and") +
            lotes + QStringLiteral(" group by i.mat_id"),
        porCodigo, produtos, &InventarioAno::entLP, 1);
    SomaMovimentos(QStringLiteral("select l.mat_id,sum(l.lop_quant) from lotep l where l.lop_quant<0 and") +
                       lotes + QStringLiteral(" group by l.mat_id"),
                   porCodigo, produtos, &InventarioAno::saiLP, 1);
    SomaMovimentos(
        QStringLiteral("select i.mat_id,sum(-i.ilp_quant*l.lop_quant) from lotep l join itemlp i on "
                       "i.lop_id=l.lop_id where l.lop_quant>0 and") +
            lotes + QStringLiteral(" group by i.mat_id"),
        porCodigo, produtos, &InventarioAno::saiLP, 1);
    if (!InterruptorEmpresa(QStringLiteral("InventarioAnoSemTI"), CNPJEmpresa)) {
        const QString ti =
            QStringLiteral("select i.mat_id,sum(i.iti_quant) from ti_lote t join ti_lote_item i on "
                           "i.ti_id=t.ti_id where t.ti_situacao=\"C\" and ") +
            noPeriodo(QStringLiteral("t.ti_dh"));
        SomaMovimentos(ti + QStringLiteral(" and t.ti_destino=5 group by i.mat_id"), porCodigo, produtos,
                       &InventarioAno::ti, -1);
        SomaMovimentos(ti + QStringLiteral(" and t.ti_origem=5 and t.ti_destino<>5 group by i.mat_id"),
                       porCodigo, produtos, &InventarioAno::ti, 1);
    }
    for (std::size_t feitos = 0; feitos < produtos.size(); ++feitos) {
        if (progresso) progresso(static_cast<int>(feitos));
        InventarioAno& p = produtos[feitos];
        p.final = p.saldoInicial + p.entNF + p.entLP + p.saiLP + p.saiNF + p.saiECF + p.ti;
        p.custo = TdmoB::busca_ultimo_custo(p.codigo, QDateTime(referencia, QTime(0, 0)));
        p.custoTI = p.custo * p.ti;
        p.custoBaixa = p.custo * p.baixa;
        if (p.final > Moeda(0) && p.custo == Moeda(0) && p.saldoInicial > Moeda(0)) {
            p.custo = p.custoInicial;
            if (p.custo == Moeda(0)) {
                TNQuery q(QStringLiteral("select first 1 inv_custo from inventario where mat_id=") +
                          TextoSQL(p.codigo) +
                          QStringLiteral(
                              " and inv_propriedade=\"0\" and (inv_ano<%1 or (inv_ano=%1 and inv_mes<%2)) "
                              "order by inv_ano desc,inv_mes desc")
                              .arg(ano)
                              .arg(referencia.month()));
                if (!q.Eof()) p.custo = q.Fields(0).AsMoeda();
            }
        }
    }
    return produtos;
}

void TfrmTP::xxxxx1Click() {
    if (!TestaDireito(DireitoRelatorioSaidas)) return;
    QDateTime data(DataHoraServidor.date().addDays(-1), QTime(0, 0));
    if (!PedeData(QStringLiteral("Digite a Data de Referência:"), data)) return;
    const QDate referencia = data.date();
    const QDate hoje = DataHoraServidor.date();
    const bool ehHoje = referencia == hoje;
    const int ano = referencia.year();
    const QString titulo = windowTitle();
    std::vector<InventarioAno> produtos = MontaInventarioAno(referencia, ehHoje, [this](int feitos) {
        setWindowTitle(QString::number(feitos));
        ProcessaEventosDaRotina();
    });
    setWindowTitle(titulo);

    const QString d0 = FormataDataCurta(QDate(ano - 1, 12, 31)), d1 = FormataDataCurta(QDate(ano, 12, 31));
    const QString cabecalho =
        QStringLiteral(
            "Familia              Codigo               Descricao                                Saldo ") +
        d0 + QStringLiteral(" Custo ") + d0 +
        QStringLiteral(
            " Ent.NF Ent.LP Sai.LP  Sai.NF Sai.ECF      TI    Final     Custo Uni    Cus.Tot. TI   Baixa "
            "    Custo Baixa") +
        (ehHoje ? QStringLiteral("     Sal.Est.Próprio Diferença") : QString()) + QStringLiteral(" Saldo ") +
        d1 + QStringLiteral(" Custo ") + d1 + QStringLiteral("  Custo Compras");
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Registro de Inventário          Ref.: ") + FormataData(referencia)
           << QStringLiteral("<hr>");
    const QString titulos[] = {QStringLiteral("Materiais com saldo final negativo."),
                               QStringLiteral("Materiais com saldo final positivo e custo zerado."),
                               QStringLiteral("Materiais com saldo final positivo e com custo."),
                               QStringLiteral("Materiais com saldo final zerado.")};
    auto secao = [](const InventarioAno& p) {
        return p.final < Moeda(0) ? 0 : p.final == Moeda(0) ? 3 : p.custo == Moeda(0) ? 1 : 2;
    };
    Moeda totalQuantidade, totalValor, totalTI, totalBaixa, totalDiferenca;
    for (const InventarioAno& p : produtos) {
        totalTI += p.custoTI;
        totalBaixa += p.custoBaixa;
        if (p.final > Moeda(0)) {
            totalQuantidade += p.final;
            totalValor += p.final * p.custo;
        }
        if (ehHoje) {
            const Moeda diferenca = p.final - p.proprio;
            totalDiferenca += diferenca < Moeda(0) ? -diferenca : diferenca;
        }
    }
    for (int s = 0; s < 4; ++s) {
        if (s > 0) linhas << QStringLiteral("<hr>");
        linhas << QString() << titulos[s] << cabecalho;
        for (const InventarioAno& p : produtos) {
            if (secao(p) != s) continue;
            QString linha = DescricaoColuna(p.familia, 20) + u' ' + CampoEsquerda(p.codigo, 20) + u' ' +
                            DescricaoColuna(p.descricao, 48) + u' ' + CampoQuantidade(p.saldoInicial, 6) +
                            u' ' + ColunaValor(p.custoInicial, 14) + u' ' + CampoQuantidade(p.entNF, 6) +
                            u' ' + CampoQuantidade(p.entLP, 6) + u' ' + CampoQuantidade(p.saiLP, 6) + u' ' +
                            CampoQuantidade(p.saiNF, 7) + u' ' + CampoQuantidade(p.saiECF, 7) + u' ' +
                            CampoQuantidade(p.ti, 7) + u' ' + CampoQuantidade(p.final, 8) + u' ' +
                            AlinhaDireita(FormataValor4Virgula(p.custo), 13) + ColunaValor(p.custoTI, 15) +
                            u' ' + CampoQuantidade(p.baixa, 7) + u' ' + ColunaValor(p.custoBaixa, 15) + u' ';
            if (ehHoje)
                linha += QString(8, u' ') + ColunaSimples(p.proprio, 12) + u' ' +
                         ColunaSimples(p.final - p.proprio, 9);
            linha += QString(8, u' ') + CampoQuantidade(p.saldoAno, 6) + u' ' + ColunaValor(p.custoAno, 14) +
                     u' ' + AlinhaDireita(p.custoCompras, 14);
            linhas << linha;
        }
    }
    linhas << QString()
           << CampoEsquerda(QStringLiteral("Total"), 138) + ColunaSimples(totalQuantidade, 13) + u' ' +
                  ColunaValor(totalValor, 13) + QStringLiteral("  ") + ColunaValor(totalTI, 13) +
                  QString(11, u' ') + ColunaValor(totalBaixa, 13) + QString(17, u' ') +
                  ColunaSimples(totalDiferenca, 13);
    MostraListagem(linhas);

    if (ehHoje) {
        AjustaEstoqueInventarioAno(produtos);
        return;
    }
    if (referencia != UltimoDiaMes(referencia) || referencia >= hoje) return;
    const int mes = referencia.month();
    if (PerguntaSN(QStringLiteral("Deseja formatar esse relatório como inventário?"), FocoNao)) {
        QStringList registro;
        TdmoB::CabecarioEmpresa(registro);
        registro << QStringLiteral("Registro de Inventário          Mes: %1/%2").arg(mes).arg(ano)
                 << QStringLiteral("<hr>")
                 << QStringLiteral(
                        "Codigo               Descricao                                                  "
                        "      Saldo  Custo Medio   Valor Total");
        for (const InventarioAno& p : produtos)
            if (p.final > Moeda(0))
                registro << CampoEsquerda(p.codigo, 20) + u' ' + DescricaoColuna(p.descricao, 60) + u' ' +
                                CampoQuantidade(p.final, 8) + u' ' +
                                AlinhaDireita(FormataValor4Virgula(p.custo), 13) + u' ' +
                                AlinhaDireita(FormataValor4Virgula(p.final * p.custo), 13);
        registro << QString()
                 << CampoEsquerda(QStringLiteral("Total"), 69) + ColunaSimples(totalQuantidade, 13) +
                        QString(15, u' ') + AlinhaDireita(FormataValor4Virgula(totalValor), 13);
        MostraListagem(registro);
    }
    GravaInventarioAno(produtos, ano, mes);
}

void GravaInventarioAno(const std::vector<InventarioAno>& produtos, int ano, int mes) {
    const QString doMes =
        QStringLiteral(" from inventario where inv_ano=%1 and inv_mes=%2 and inv_propriedade=\"0\"")
            .arg(ano)
            .arg(mes);
    if (Bdfb->SelectUmValor(QStringLiteral("select count(*)") + doMes).toInt() > 0) return;
    if (!InventarioTela::InventarioAberto({ano, mes}, false)) return;
    if (!PerguntaSN(QStringLiteral("Deseja inserir o resultado desse relatório no módulo de inventário?"),
                    FocoNao))
        return;
    // The whole month or nothing, and only while no other workstation has filled it since the question:
    // the company row is the claim that serialises the fillers.
    EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(QStringLiteral("update config set pro_cnpj=pro_cnpj where not exists(select 1") + doMes +
                         u')',
                     QStringLiteral("O inventário de %1/%2 foi gravado em outra estação enquanto esta "
                                    "listagem estava aberta. Nada foi gravado.")
                         .arg(mes)
                         .arg(ano));
        for (const InventarioAno& p : produtos)
            if (p.final > Moeda(0))
                t.Executa(
                    QStringLiteral(
                        "INSERT INTO INVENTARIO(INV_ID,INV_ANO,INV_MES,INV_PROPRIEDADE,MAT_ID,INV_SALDO,"
                        "INV_CUSTO)VALUES(GEN_ID(GEN_INVENTARIO_INV_ID,1),%1,%2,\"0\",")
                        .arg(ano)
                        .arg(mes) +
                    TextoSQL(p.codigo) + u',' + p.final.Texto(4) + u',' + ValorSQL(p.custo.ParaDouble()) +
                    u')');
    });
}

void AjustaEstoqueInventarioAno(const std::vector<InventarioAno>& produtos) {
    // Recorded by the first adjustment's write.
    const auto autorizacao = PedeAutorizacao(OperacaoGuardada::AjustarEstoqueDoInventarioAnual);
    if (!autorizacao) return;
    struct Ajuste {
        QString codigo;
        int mat_pk;
        Moeda quantidade, proprio, normal;
    };
    std::vector<Ajuste> ajustes;
    for (const InventarioAno& p : produtos) {
        const Moeda diferenca = p.final - p.proprio;
        if (diferenca == Moeda(0)) continue;
        MostraMensagem(p.codigo + QStringLiteral("   ") + FormataMoedaCurta(diferenca));
        const int mat_pk = TdmoB::mat_pk(p.codigo);
        const Moeda normal = TdmoB::SaldoEstoque(mat_pk, 1);
        // The difference as it is: 6,5 kg missing moves 6,5, not 6.
        const Moeda quantidade = normal + diferenca >= Moeda(0) ? diferenca : -normal;
        if (quantidade != Moeda(0)) ajustes.push_back({p.codigo, mat_pk, quantidade, p.proprio, normal});
    }
    // Every product moves or none does, and only by differences worked out from the stock it still has:
    // a move made meanwhile by another workstation would be undone by them.
    TransacaoBanco t;
    auto soma = [](int mat_pk, const QString& lugares) {
        return QStringLiteral("(select cast(coalesce(sum(ms_saldo),0) as numeric(18,4)) from materiais_saldo "
                              "where mat_pk=%1 and %2)")
            .arg(mat_pk)
            .arg(lugares);
    };
    for (const Ajuste& a : ajustes)
        t.Reivindica(QStringLiteral("update materiais set mat_pk=mat_pk where mat_pk=%1 and ").arg(a.mat_pk) +
                         soma(a.mat_pk, QStringLiteral("est_id<>999")) + u'=' + a.proprio.Texto() +
                         QStringLiteral(" and ") + soma(a.mat_pk, QStringLiteral("est_id=1")) + u'=' +
                         a.normal.Texto(),
                     QStringLiteral("O estoque de \"") + a.codigo +
                         QStringLiteral("\" mudou em outra estação depois da listagem. Nenhum produto foi "
                                        "ajustado; refaça a listagem."));
    for (const Ajuste& a : ajustes)
        if (!TdmoB::Movimenta_Estoque(t, 1, a.codigo, a.quantidade, Moeda(0), false, 11, 0, -1, -1,
                                      QString()))
            return;
    t.Confirma();
}
