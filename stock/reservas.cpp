#include "stock/reservas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/pede_faixa.h"
#include "core/reivindica_registro.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"
#include "stock/compromissos.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"
#include "stock/quantidades.h"

namespace Reservas {

namespace {

QString Chave(int id) {
    return QString::number(id);
}

const QString MsgItemAlterado = QStringLiteral(
    "O ítem da reserva foi alterado ou removido em outra estação enquanto a quantidade era informada. Nada "
    "foi alterado.");

const QString MsgItemIncluido = QStringLiteral(
    "Esse ítem foi incluído nessa reserva em outra estação enquanto a quantidade era informada. Nada foi "
    "alterado.");

// The free normal stock of the product: place 1 less every commitment (this reservation's included).
Moeda Livre(int pk, const QString& mat_id) {
    return TdmoB::SaldoEstoque(pk, TdmoB::EstoqueNormal) - Moeda(TdmoB::SaldoLinhaMontagem(mat_id));
}

bool Administrador() {
    return TemDireito(0);
}

// The reservation counted by its key alone: whether a refused claim met it changed or deleted.
QString ContaReserva(int res_id) {
    return QStringLiteral("select count(*)from reserva where res_id=") + Chave(res_id);
}

} // namespace

QString NomeUsuarioAtual() {
    return CortaTexto(Bdfb->Select_Campo(QStringLiteral("usu_nome"), QStringLiteral("usuario"),
                                         QStringLiteral("usu_id"), IdUsuario),
                      20);
}

QString ReservaLida::Condicao() const {
    return existe ? condicao : QStringLiteral("1=0");
}

ReservaLida LeReserva(int res_id) {
    ReservaLida r;
    r.res_id = res_id;
    TNQuery q(QStringLiteral("select res_obs,res_usuario,res_usuario_c from reserva where res_id=") +
              Chave(res_id));
    if (q.Eof()) return r;
    r.existe = true;
    r.obs = q.Fields(0).AsString().trimmed();
    r.usuario = q.Fields(1).AsString().trimmed();
    r.usuario2 = q.Fields(2).AsString().trimmed();
    r.condicao = QStringLiteral("res_id=") + Chave(res_id);
    const char* colunas[] = {"res_obs", "res_usuario", "res_usuario_c"};
    for (int i = 0; i < 3; ++i)
        r.condicao +=
            QStringLiteral(" and ") + QLatin1String(colunas[i]) +
            (q.Fields(i).IsNull() ? QStringLiteral(" is null")
                                  : QStringLiteral("=") + TextoSQL(q.Fields(i).AsString().trimmed()));
    return r;
}

bool DonoDaReserva(const ReservaLida& reserva) {
    if (Administrador()) return true;
    const QString eu = NomeUsuarioAtual();
    if (!eu.isEmpty() && (reserva.usuario.trimmed() == eu || reserva.usuario2.trimmed() == eu)) return true;
    MostraMensagem(MsgOutroUsuario);
    return false;
}

int NovaReserva() {
    QString obs;
    if (!PedeTexto(QStringLiteral("Observações:"), obs) || obs.trimmed().isEmpty()) return 0;
    // Drawn from the generator: no other workstation gets it, so the row is found by it.
    const int chave = Bdfb->novo_id(QStringLiteral("RESERVA"), QStringLiteral("RES_ID"));
    Bdfb->ExecSQL(QStringLiteral("INSERT INTO RESERVA(RES_ID,RES_DATA,RES_USUARIO,RES_OBS)VALUES(") +
                  Chave(chave) + QStringLiteral(",") + DataSQL(HojeEmpresa()) + QStringLiteral(",") +
                  TextoSQL(NomeUsuarioAtual()) + u',' + TextoSQL(CortaTexto(obs.toUpper(), 100)) + u')');
    return chave;
}

bool AlteraReserva(int res_id) {
    const ReservaLida lida = LeReserva(res_id);
    if (!DonoDaReserva(lida)) return false;
    QString obs = lida.obs;
    if (!PedeTexto(QStringLiteral("Observações:"), obs) || obs.trimmed().isEmpty()) return false;
    return ReivindicaRegistroLido(QStringLiteral("update reserva set res_data=") + DataSQL(HojeEmpresa()) +
                                      QStringLiteral(",res_usuario=") + TextoSQL(NomeUsuarioAtual()) +
                                      QStringLiteral(",res_obs=") + TextoSQL(CortaTexto(obs.toUpper(), 100)) +
                                      QStringLiteral(" where ") + lida.Condicao(),
                                  ContaReserva(res_id));
}

bool ApagaReserva(int res_id) {
    const ReservaLida lida = LeReserva(res_id);
    if (!DonoDaReserva(lida)) return false;
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja apagar a Reserva de ítem selecionada?"), FocoNao))
        return false;
    return ReivindicaRegistroLido(QStringLiteral("delete from reserva where ") + lida.Condicao(),
                                  ContaReserva(res_id));
}

bool InsereItem(int res_id, const QString& mat_id) {
    if (!DonoDaReserva(LeReserva(res_id))) return false;
    const int pk = TdmoB::mat_pk(mat_id);
    if (pk < 0) return false;
    Moeda quant;
    if (!PedeQuantidade(quant, QStringLiteral("Digite a Quantidade:"), QStringLiteral("Quantidade Inválida"),
                        QuantidadeFracionavel(mat_id), Moeda(MaiorNumeroChave), Moeda(1)))
        return false;
    if (quant > Livre(pk, mat_id)) {
        MostraMensagem(MsgSemEstoque + QStringLiteral(" essa reserva. "));
        return false;
    }
    const QString onde = QStringLiteral(" and mat_pk=") + Chave(pk);
    const QString contagem =
        QStringLiteral("select count(*)from ITEMRE where res_id=") + Chave(res_id) + onde;
    const bool jaHa = Bdfb->SelectUmValor(contagem).toInt() > 0;
    Moeda preco;
    if (!jaHa) {
        if (!PedeValor(preco, QStringLiteral("Digite o Valor:"), QStringLiteral("Valor Inválido"), u'F', 0))
            preco = Moeda();
    } else if (!PerguntaSN(
                   QStringLiteral(
                       "Essa reserva já possui esse ítem. Deseja acrescentar a quantidade infromada?"),
                   FocoSim)) {
        return false;
    }
    // Every addition locks the product and the reservation and reads its item and the free stock again:
    // two workstations adding the same product never both insert it nor both take the last free units.
    return EmTransacao([&](TransacaoBanco& t) {
        TdmoB::TravaProduto(t, pk);
        if (t.Trava(QStringLiteral("update reserva set res_obs=res_obs where res_id=") + Chave(res_id)) == 0)
            t.Recusa(MsgRegistroApagadoOutraEstacao);
        if ((Bdfb->SelectUmValor(contagem).toInt() > 0) != jaHa)
            t.Recusa(jaHa ? MsgItemAlterado : MsgItemIncluido);
        if (quant > Livre(pk, mat_id)) t.Recusa(MsgSemEstoque + QStringLiteral(" essa reserva. "));
        if (!jaHa) {
            t.Executa(QStringLiteral("INSERT INTO ITEMRE(IRE_ID,RES_ID,MAT_PK,IRE_QUANT,IRE_PRVEN)VALUES(") +
                      SQLProximoId(QStringLiteral("ITEMRE"), QStringLiteral("IRE_ID")) + u',' +
                      Chave(res_id) + u',' + Chave(pk) + u',' + quant.Texto(4) + u',' + preco.Texto(4) +
                      u')');
            return;
        }
        // The sum made in fixed point, written over the quantity as read: a double added in SQL would
        // leave 0,30000000000000004 where 0,3 was meant, and no later claim would meet it.
        const QString doItem = QStringLiteral(" WHERE res_id=") + Chave(res_id) + onde;
        const Moeda atual = QuantidadeDe(QStringLiteral("select ire_quant from itemre") + doItem);
        t.Reivindica(QStringLiteral("update itemre set ire_quant=") + (atual + quant).Texto(4) + doItem +
                         QStringLiteral(" and ") + QuantidadeComoLida(QStringLiteral("ire_quant"), atual),
                     MsgItemAlterado);
    });
}

bool RemoveItem(int res_id, int ire_id) {
    if (!DonoDaReserva(LeReserva(res_id))) return false;
    QString mat_id;
    Moeda atual;
    {
        // The product and its quantity from the same reading of the item.
        TNQuery q(QStringLiteral("select b.mat_id,a.ire_quant from itemre a join materiais b on "
                                 "b.mat_pk=a.mat_pk where a.ire_id=") +
                  Chave(ire_id));
        mat_id = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        atual = q.FieldByName(QStringLiteral("IRE_QUANT")).AsMoeda();
    }
    if (!PerguntaSN(QStringLiteral("Tem certeza que deseja remover da reserva o ítem selecionado?"), FocoNao))
        return false;
    // What the item holds can always be taken out whole, fractions switched off since or not.
    const bool fracionavel = QuantidadeFracionavel(mat_id) || !SemFracao(atual);
    Moeda quant;
    if (!PedeQuantidade(quant, QStringLiteral("Informe a quantidade:"),
                        QStringLiteral("Quantidade Inválida."), fracionavel, atual, atual))
        return false;
    // Only from the quantity the user was shown: another workstation may have changed it since, and a
    // quantity never goes below zero.
    const QString comoLido = QStringLiteral(" WHERE ire_id=") + Chave(ire_id) + QStringLiteral(" and ") +
                             QuantidadeComoLida(QStringLiteral("ire_quant"), atual);
    return EmTransacao([&](TransacaoBanco& t) {
        t.Reivindica(quant == atual ? QStringLiteral("delete from itemre") + comoLido
                                    : QStringLiteral("update itemre set ire_quant=") +
                                          (atual - quant).Texto(4) + comoLido,
                     MsgItemAlterado);
    });
}

bool Separa(int res_id, bool separar) {
    if (!TemDireito(DireitoSeparacao)) {
        MostraMensagem(QStringLiteral("Você não tem acesso à separaração."));
        return false;
    }
    Bdfb->ExecSQL(QStringLiteral("update itemre set ire_sep=") +
                  (separar ? QStringLiteral("\"S\"") : QStringLiteral("null")) +
                  QStringLiteral(" where res_id=") + Chave(res_id));
    return true;
}

bool PodeDefinirUsuario2(const ReservaLida& reserva) {
    if (Administrador()) return true;
    const QString eu = NomeUsuarioAtual();
    if (!eu.isEmpty() && reserva.usuario.trimmed() == eu) return true;
    MostraMensagem(MsgOutroUsuario);
    return false;
}

bool GravaUsuario2(const ReservaLida& reserva, int usu_id) {
    const QString nome = CortaTexto(Bdfb->Select_Campo(QStringLiteral("usu_nome"), QStringLiteral("usuario"),
                                                       QStringLiteral("usu_id"), usu_id),
                                    20);
    return ReivindicaRegistroLido(QStringLiteral("update reserva set res_usuario_c=") + TextoSQL(nome) +
                                      QStringLiteral(" where ") + reserva.Condicao(),
                                  ContaReserva(reserva.res_id));
}

QStringList LinhasRelatorio(const QList<int>& reservas) {
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    linhas << QStringLiteral("Relatório de Reservas de Estoque") << QStringLiteral("<hr>");
    for (const int res_id : reservas) {
        TNQuery r(QStringLiteral("select res_id,res_data,res_usuario,res_obs from reserva where res_id=") +
                  Chave(res_id));
        if (r.Eof()) continue;
        linhas << QStringLiteral("ID    Data       Usuario              Observacao");
        linhas << PreencheDireita(r.FieldByName(QStringLiteral("res_id")).AsString(), 5, u' ') + u' ' +
                      FormataData(r.FieldByName(QStringLiteral("res_data")).AsDate()) + u' ' +
                      PreencheDireita(r.FieldByName(QStringLiteral("res_usuario")).AsString(), 20, u' ') +
                      u' ' + r.FieldByName(QStringLiteral("res_obs")).AsString().trimmed();
        linhas << QString();
        linhas << QStringLiteral(
            "Ítem                                                       Quantidade       Valor");
        TNQuery i(
            QStringLiteral("select b.mat_id,b.mat_descricao,a.ire_quant,a.ire_prven from itemre a,materiais "
                           "b where a.mat_pk=b.mat_pk and a.res_id=") +
            Chave(res_id) + QStringLiteral(" order by b.mat_id"));
        for (; !i.Eof(); i.Next())
            linhas << PreencheDireita(i.FieldByName(QStringLiteral("mat_id")).AsString().trimmed(), 20,
                                      u' ') +
                          u' ' +
                          DescricaoColuna(i.FieldByName(QStringLiteral("mat_descricao")).AsString().trimmed(),
                                          40, u' ') +
                          u' ' +
                          PreencheEsquerda(
                              u' ', QuantidadeTexto(i.FieldByName(QStringLiteral("ire_quant")).AsMoeda()),
                              7) +
                          u' ' +
                          PreencheEsquerda(
                              u' ', FormataValorMilhar(i.FieldByName(QStringLiteral("ire_prven")).AsMoeda()),
                              11);
        linhas << QStringLiteral("<hr>");
    }
    return linhas;
}

} // namespace Reservas
