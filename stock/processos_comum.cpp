#include "stock/processos_comum.h"

#include "core/aborta.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/quantidade_por_unidade.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "stock/dmob_estoque.h"
#include "stock/estoque_processos.h"
#include "stock/quantidades.h"

#include <cmath>

namespace {

const QString QuantidadeInvalida = QStringLiteral("Quantidade Inválida.");

// A typed quantity of the product: above 0 with fractions where the company sells by weight, otherwise
// whole units; goods counted by their serial numbers only whole, one serial each.
bool QuantidadeAceita(const QString& mat_id, Moeda quant) {
    const bool fracionavel = QuantidadeFracionavel(mat_id);
    return quant >= MenorQuantidade(fracionavel) && (fracionavel || SemFracao(quant));
}

QString Unitario(Moeda valor) {
    return FormataValor4Virgula(valor);
}

QString Total(Moeda valor) {
    return FormataValorVirgula(valor);
}

// The moves between processes that enter (`entradas`) or leave the process.
void Transferencias(int processo, bool entradas, QStringList& stl) {
    // the product's description and the user's login with the moves, not a query per line
    TNQuery q(
        QStringLiteral("select t.*,m.mat_descricao,u.usu_login from industrializacao_trans t left join "
                       "materiais m on m.mat_id=t.mat_id left join usuario u on u.usu_id=t.usu_id where ") +
        (entradas ? QStringLiteral("t.ind_id_d=") : QStringLiteral("t.ind_id_o=")) +
        QString::number(processo) + QStringLiteral(" order by t.ind_trans"));
    if (q.Eof()) return;
    stl << QStringLiteral("<hr>")
        << (entradas ? QStringLiteral("Transferências entre processos - Entradas:")
                     : QStringLiteral("Transferências entre processos - Saídas:"))
        << (entradas ? QStringLiteral("Processo Origem  Data        Material             Descrição      "
                                      "                                    Quantidade     Val.Unitário    "
                                      "Val. Total   Usuário")
                     : QStringLiteral("Processo Destino  Data        Material             Descrição     "
                                      "                                     Quantidade     Val.Unitário    "
                                      "Val. Total   Usuário"));
    for (; !q.Eof(); q.Next()) {
        const QString outro =
            entradas ? PreencheEsquerda(
                           u' ', QString::number(q.FieldByName(QStringLiteral("IND_ID_O")).AsInteger()), 15)
                     : PreencheEsquerda(
                           u' ', QString::number(q.FieldByName(QStringLiteral("IND_ID_D")).AsInteger()), 16);
        const QString codigo = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        const Moeda quant = q.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda();
        const Moeda custo = q.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda();
        const int usu = q.FieldByName(QStringLiteral("USU_ID")).AsInteger();
        stl << outro + QStringLiteral("  ") + FormataData(q.FieldByName(QStringLiteral("IND_DH")).AsDate()) +
                   QStringLiteral("  ") +
                   Processos::LinhaMaterial(codigo, q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(),
                                            quant, custo) +
                   QStringLiteral("   ") + QString::number(usu) + u'-' +
                   q.FieldByName(QStringLiteral("USU_LOGIN")).AsString().trimmed();
    }
}

} // namespace

namespace Processos {

bool Autoriza(std::optional<Autorizacao>& autorizado) {
    if (!autorizado) autorizado = PedeAutorizacao(OperacaoGuardada::AlterarProcessosDeIndustrializacao);
    return autorizado.has_value();
}

std::optional<Processo> LeProcesso(int numero) {
    TNQuery q(
        QStringLiteral("select a.ind_processo,a.ind_tipo,a.p_id,a.ind_cfop,a.ind_situacao,b.p_nome from "
                       "industrializacao_pro a left join cliente b on a.p_id=b.p_id where "
                       "a.ind_processo=") +
        QString::number(numero));
    if (q.Eof()) return std::nullopt;
    Processo p;
    p.numero = numero;
    p.tipo = q.FieldByName(QStringLiteral("IND_TIPO")).AsString().trimmed();
    p.p_id = q.FieldByName(QStringLiteral("P_ID")).AsInteger();
    p.p_nome = q.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed();
    p.cfop = q.FieldByName(QStringLiteral("IND_CFOP")).AsInteger();
    p.situacao = q.FieldByName(QStringLiteral("IND_SITUACAO")).AsString().trimmed();
    return p;
}

std::optional<MaterialProcesso> LeMaterial(int processo, const QString& mat_id) {
    TNQuery q(
        QStringLiteral("select a.mat_pk,a.ind_quant,a.ind_custo from industrializacao a,materiais b where "
                       "a.mat_pk=b.mat_pk and a.ind_processo=") +
        QString::number(processo) + QStringLiteral(" and ") +
        CampoIgualTexto(QStringLiteral("b.mat_id"), mat_id));
    if (q.Eof()) return std::nullopt;
    return MaterialProcesso{mat_id.trimmed(), q.FieldByName(QStringLiteral("MAT_PK")).AsInteger(),
                            q.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda(),
                            q.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda()};
}

bool AdicionaMaterial(const Movimento& m, const QString& mat_id) {
    Moeda quant;
    if (!PedeValor(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida"), u'F',
                   1))
        return false;
    if (!QuantidadeAceita(mat_id, quant)) {
        MostraMensagem(QuantidadeInvalida);
        return false;
    }
    Moeda custo;
    if (!PedeValor(custo, QStringLiteral("Digite o Custo Unitário:"), QStringLiteral("Custo Inválido."), u'F',
                   0))
        return false;
    if (custo < Moeda(0)) {
        MostraMensagem(QStringLiteral("Custo Inválido."));
        return false;
    }
    return TdmoB::Movimenta_Est_Indust(m.processo.cfop, m.tipo, m.processo.numero, m.processo.p_id, mat_id,
                                       quant, custo, TdmoB::FluxoRemessaManual, 0);
}

bool RemoveMaterial(const Movimento& m, const QString& mat_id, Moeda quantLinha) {
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover diretamente esse produto do processo?"),
                    FocoNao))
        return false;
    Moeda quant;
    if (!PedeValor(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida"), u'F',
                   QuantidadeFracionavel(mat_id) ? quantLinha.ParaDouble()
                                                 : std::trunc(quantLinha.ParaDouble())))
        return false;
    if (!QuantidadeAceita(mat_id, quant)) {
        MostraMensagem(QuantidadeInvalida);
        return false;
    }
    if (!TdmoB::Checa_Saldo_Indust(m.processo.cfop, m.tipo, m.processo.numero, m.processo.p_id, {mat_id},
                                   {quant.Texto(4)}))
        return false;
    return TdmoB::Movimenta_Est_Indust(m.processo.cfop, m.tipo, m.processo.numero, m.processo.p_id, mat_id,
                                       -quant, Moeda(), TdmoB::FluxoRemessaManual, 0);
}

std::optional<Processo> ConfereDestino(const Processo& origem, int destino, const RegrasDestino& regras,
                                       std::optional<Autorizacao>& daPessoa) {
    if (destino == origem.numero) {
        MostraMensagem(QStringLiteral("Erro: processo de destino igual ao de origem."));
        return std::nullopt;
    }
    const auto d = LeProcesso(destino);
    if (!d) {
        MostraMensagem(QStringLiteral("O processo de destino não existe."));
        return std::nullopt;
    }
    if ((regras.mesmoTipo && d->tipo != origem.tipo) || (regras.tipoRemessa && d->tipo != u"R")) {
        MostraMensagem(QStringLiteral("O tipo do processo de origem é diferente do de destino."));
        return std::nullopt;
    }
    if (d->p_id != origem.p_id) {
        // The companies of the switch may move between persons, each move authorized by an administrator.
        if (!regras.pessoaComSenha ||
            !InterruptorEmpresa(TdmoB::InterruptorProcessosOutraPessoa, CNPJEmpresa)) {
            MostraMensagem(QStringLiteral("O processo informado não é de ") + origem.p_nome + u'.');
            return std::nullopt;
        }
        // Recorded by the move's write; the caller keeps it only until then.
        daPessoa = PedeAutorizacao(OperacaoGuardada::AlterarProcessosDeIndustrializacao,
                                   QStringLiteral("Processo %1 para o processo %2, de outra pessoa")
                                       .arg(origem.numero)
                                       .arg(d->numero));
        if (!daPessoa) return std::nullopt;
    }
    if (d->cfop != origem.cfop) {
        MostraMensagem(QStringLiteral("Cfop diferente entre os processos."));
        return std::nullopt;
    }
    return d;
}

bool MoveEntreProcessos(const Movimento& origem, const Processo& destino, const QString& mat_id, Moeda quant,
                        Moeda custo) {
    const Processo& o = origem.processo;
    // The exit, the entry and their record stand or fall together; what the origin holds is checked in
    // the same transaction, as another workstation may have moved it since the screen showed it.
    return EmTransacao([&](TransacaoBanco& t) {
        if (!TdmoB::Checa_Saldo_Indust(o.cfop, origem.tipo, o.numero, o.p_id, {mat_id}, {quant.Texto(4)}) ||
            !TdmoB::Movimenta_Est_Indust(o.cfop, origem.tipo, o.numero, o.p_id, mat_id, -quant, Moeda(),
                                         TdmoB::FluxoRemessaManual, 0) ||
            // The destination is moved with the origin's kind: both must agree for the process check.
            !TdmoB::Movimenta_Est_Indust(destino.cfop, origem.tipo, destino.numero, destino.p_id, mat_id,
                                         quant, custo, TdmoB::FluxoRemessaManual, 0))
            throw AbortaSilencioso{};
        t.Executa(
            QStringLiteral("INSERT INTO INDUSTRIALIZACAO_TRANS(IND_TRANS,IND_ID_O,IND_ID_D,IND_DH,MAT_ID,"
                           "IND_QUANT,IND_CUSTO,USU_ID)VALUES(") +
            SQLProximoId(QStringLiteral("INDUSTRIALIZACAO_TRANS"), QStringLiteral("IND_TRANS")) + u',' +
            QString::number(o.numero) + u',' + QString::number(destino.numero) + QStringLiteral(",") +
            DataHoraSQL(AgoraEmpresa()) + QStringLiteral(",") + TextoSQL(mat_id) + u',' + quant.Texto(4) +
            u',' + custo.Texto(4) + u',' + QString::number(IdUsuario) + u')');
    });
}

bool TransfereMaterial(const Movimento& origem, const QString& mat_id, Moeda quantLinha, Moeda custo,
                       const RegrasDestino& regras) {
    if (!PerguntaSN(
            QStringLiteral("Tem certeza que deseja transferir o material selecionado para outro processo?"),
            FocoNao))
        return false;
    // Within a key's range: a number beyond it used to wrap into another process (4294967320 into 24).
    int numero = 0;
    if (!PedeInteiroNaFaixa(numero, QStringLiteral("Digite o Número do Processo de Destino:"),
                            QStringLiteral("Processo Inválido"), 1, MaiorNumeroChave, 0))
        return false;
    // The move to another person's process, authorized for this move alone: refused or abandoned before
    // its write, the authorization goes with it, never recorded by another write of the screen.
    std::optional<Autorizacao> daPessoa;
    const auto destino = ConfereDestino(origem.processo, numero, regras, daPessoa);
    if (!destino) return false;
    Moeda quant;
    if (!PedeValor(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida"), u'F',
                   QuantidadeFracionavel(mat_id) ? quantLinha.ParaDouble()
                                                 : std::trunc(quantLinha.ParaDouble())))
        return false;
    if (!QuantidadeAceita(mat_id, quant) || quant > quantLinha) {
        MostraMensagem(QuantidadeInvalida);
        return false;
    }
    return MoveEntreProcessos(origem, *destino, mat_id, quant, custo);
}

bool FechaProcesso(int numero) {
    // Emptiness is checked by the closing statement itself: another workstation may have put material
    // into the process since it was shown.
    const QString p = QString::number(numero);
    int fechados = 0;
    if (!EmTransacao([&](TransacaoBanco& t) {
            fechados = t.Executa(
                QStringLiteral("update industrializacao_pro set ind_situacao=\"F\" where ind_processo=") + p +
                QStringLiteral(" and ind_situacao=\"A\"") + TdmoB::SoProcessoVazio(p));
        }))
        return false;
    if (fechados > 0) return true;
    MostraMensagem(QStringLiteral("Esse processo não pode ser fechado."));
    return false;
}

void FechaProcessosVazios() {
    EmTransacao([](TransacaoBanco& t) {
        t.Executa(QStringLiteral("update industrializacao_pro a set a.ind_situacao=\"F\" where "
                                 "a.ind_situacao=\"A\"") +
                  TdmoB::SoProcessoVazio(QStringLiteral("a.ind_processo")));
    });
}

QString ColunasMaterial() {
    return QStringLiteral("Material                                                                "
                          "Quantidade     Val.Unitário    Val. Total");
}

QString LinhaMaterial(const QString& codigo, const QString& descricao, Moeda quant, Moeda unitario) {
    return PreencheDireita(codigo.trimmed(), 20, u' ') + u' ' +
           DescricaoColuna(descricao.trimmed(), 50, u' ') + u' ' +
           PreencheEsquerda(u' ', QuantidadeTexto(quant), 10) + u' ' +
           PreencheEsquerda(u' ', Unitario(unitario), 16) + u' ' +
           PreencheEsquerda(u' ', Total(quant * unitario), 13);
}

QStringList LinhasEstoqueProcesso(int processo) {
    QStringList stl;
    const QString proc = QString::number(processo);
    TNQuery cab(
        QStringLiteral("select a.*,b.p_nome,c.not_id as not_id,c.not_num,c.not_dh from "
                       "industrializacao_pro a left join notas c on a.not_id=c.not_id ,cliente b where "
                       "a.p_id=b.p_id and a.ind_processo=") +
        proc);
    if (cab.Eof()) return stl;
    const QString tipo = cab.FieldByName(QStringLiteral("IND_TIPO")).AsString().trimmed();
    const QString tipoTexto = tipo == u"P"   ? QStringLiteral("Prestação de Serviço de Industrialização")
                              : tipo == u"C" ? QStringLiteral("Contratação de Serviço de Industrialização")
                                             : QStringLiteral("Remessa");
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Processo: ") + proc + QStringLiteral("      Tipo: ") + tipoTexto +
               QStringLiteral("      Cfop: ") +
               cab.FieldByName(QStringLiteral("IND_CFOP")).AsString().trimmed() +
               QStringLiteral("      Situacao: ") +
               (cab.FieldByName(QStringLiteral("IND_SITUACAO")).AsString().trimmed() == u"A"
                    ? QStringLiteral("Aberto")
                    : QStringLiteral("Fechado"))
        << QStringLiteral("Pessoa:   ") + cab.FieldByName(QStringLiteral("P_ID")).AsString().trimmed() +
               QStringLiteral(" - ") + cab.FieldByName(QStringLiteral("P_NOME")).AsString().trimmed()
        << QStringLiteral("<hr>") << QStringLiteral("Estoque do Processo:") << ColunasMaterial();
    for (TNQuery q(
             QStringLiteral("select a.*,b.mat_id,b.mat_descricao from industrializacao a,materiais b where "
                            "a.mat_pk=b.mat_pk and ind_processo=") +
             proc + QStringLiteral(" order by b.mat_id"));
         !q.Eof(); q.Next())
        stl << LinhaMaterial(q.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                             q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(),
                             q.FieldByName(QStringLiteral("IND_QUANT")).AsMoeda(),
                             q.FieldByName(QStringLiteral("IND_CUSTO")).AsMoeda());

    bool primeira = true;
    for (TNQuery n(QStringLiteral("select not_id,not_num,not_dh,fis_cfop,not_vtotal from notas where "
                                  "not_situacao=\"N\" and not_dh_c is null and ind_processo=") +
                   proc + QStringLiteral(" order by not_dh"));
         !n.Eof(); n.Next()) {
        if (primeira)
            stl << QStringLiteral("<hr>") << QStringLiteral("Notas Fiscais do Processo:") << QString();
        primeira = false;
        const QString id = QString::number(n.FieldByName(QStringLiteral("NOT_ID")).AsInteger());
        stl << QStringLiteral("ID Nota: ") + id + QStringLiteral("     Num. Nota: ") +
                   n.FieldByName(QStringLiteral("NOT_NUM")).AsString().trimmed() +
                   QStringLiteral("     Data Nota: ") +
                   FormataData(n.FieldByName(QStringLiteral("NOT_DH")).AsDate()) +
                   QStringLiteral("     CFOP: ") +
                   n.FieldByName(QStringLiteral("FIS_CFOP")).AsString().trimmed() +
                   QStringLiteral("     Valor Total: ") +
                   FormataValorVirgula(n.FieldByName(QStringLiteral("NOT_VTOTAL")).AsMoeda());
        bool primeiroItem = true;
        for (TNQuery i(QStringLiteral("select * from itemns where not_id=") + id); !i.Eof(); i.Next()) {
            if (primeiroItem) stl << ColunasMaterial();
            primeiroItem = false;
            stl << LinhaMaterial(i.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                                 i.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(),
                                 i.FieldByName(QStringLiteral("ITN_QUANT")).AsMoeda(),
                                 i.FieldByName(QStringLiteral("ITN_PRVEN")).AsMoeda());
        }
        stl << QString();
    }

    primeira = true;
    for (TNQuery l(
             QStringLiteral("select lop_id,lop_data,a.mat_id,lop_quant,b.mat_descricao from lotep a,"
                            "materiais b where a.mat_id=b.mat_id and lop_situacao=\"C\" and lop_data_c is "
                            "null and ind_processo=") +
             proc + QStringLiteral(" order by lop_data"));
         !l.Eof(); l.Next()) {
        if (primeira)
            stl << QStringLiteral("<hr>") << QStringLiteral("Lotes de Produção do Processo:") << QString();
        primeira = false;
        const QString lote = QString::number(l.FieldByName(QStringLiteral("LOP_ID")).AsInteger());
        const Moeda quantLote = l.FieldByName(QStringLiteral("LOP_QUANT")).AsMoeda();
        QStringList componentes;
        Moeda valor;
        for (TNQuery c(QStringLiteral("select a.*,b.mat_descricao from itemlp a,materiais b where "
                                      "a.mat_id=b.mat_id and lop_id=") +
                       lote + QStringLiteral(" order by a.ilp_id"));
             !c.Eof(); c.Next()) {
            const Moeda quant =
                QuantidadePorUnidade::Lida(c.FieldByName(QStringLiteral("ILP_QUANT")).Valor()) * quantLote;
            const Moeda custo = c.FieldByName(QStringLiteral("ILP_CUSTO")).AsMoeda();
            valor = valor + quant * custo;
            componentes << LinhaMaterial(c.FieldByName(QStringLiteral("MAT_ID")).AsString(),
                                         c.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString(), quant,
                                         custo);
        }
        stl << PreencheDireita(QStringLiteral("Lote: ") + lote + QStringLiteral("     Data: ") +
                                   FormataData(l.FieldByName(QStringLiteral("LOP_DATA")).AsDate()),
                               40, u' ') +
                   QStringLiteral("Produto: ") +
                   l.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed() + QStringLiteral(" - ") +
                   DescricaoColuna(l.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString().trimmed(), 50,
                                   u' ')
            << QString(40, u' ') + QStringLiteral("Quantidade: ") + QuantidadeTexto(quantLote) +
                   QStringLiteral("      Val.Unitário: ") +
                   Unitario(quantLote == Moeda(0) ? Moeda() : valor / quantLote) +
                   QStringLiteral("      Valor Total: ") + Total(valor)
            << ColunasMaterial() << componentes << QString();
    }

    Transferencias(processo, true, stl);
    Transferencias(processo, false, stl);
    return stl;
}

void ListaEstoqueProcesso(int processo) {
    const QStringList stl = LinhasEstoqueProcesso(processo);
    if (!stl.isEmpty()) TdmoB::TelaRelatorioWeb(stl);
}

} // namespace Processos
