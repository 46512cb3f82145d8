#include "production/serie_avulsa.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/relatorioweb.h"
#include "core/relogio_empresa.h"
#include "core/servicossistema.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/valor_digitado.h"
#include "core/varglobal.h"
#include "production/serie_entrada_regras.h"
#include "production/serie_textos.h"
#include "shell/autorizacao_administrador.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <QHash>
#include <QSet>

namespace SerieAvulsa {

namespace {

// The typed document as the history keeps it: a whole number (a product serial too), else 0.
QString DocumentoHistorico(const QString& documento) {
    qint64 v = 0;
    if (!LeInteiroDigitado(documento, v) || v < 0 || v > MaiorSerie) return QStringLiteral("0");
    return QString::number(v);
}

struct Lido {
    bool existe = false;
    int linhas = 0;
    int mat_pk = 0;
    QString situacao;
};

// A manufacturer serial is its text with its product: two makers may print the same text.
Lido Le(QChar serie, const QString& ns, int mat_pk) {
    Lido l;
    QString sql;
    if (serie == u'C')
        sql = QStringLiteral("select count(*),min(MAT_PK),min(NS_SITUACAO) from NS_COMP where NSC_ID=") + ns;
    else if (serie == u'P')
        sql = QStringLiteral("select count(*),min(MAT_PK),min(NS_SITUACAO) from NS_PROD where NSP_ID=") + ns;
    else
        sql = QStringLiteral("select count(*),min(MAT_PK),min(NS_SITUACAO) from NS_FAB where NS_ID=") +
              TextoSQL(ns) + QStringLiteral(" and MAT_PK=") + QString::number(mat_pk);
    TNQuery q(sql);
    l.linhas = q.Fields(0).AsInteger();
    l.existe = l.linhas == 1;
    l.mat_pk = q.Fields(1).AsInteger();
    l.situacao = q.Fields(2).AsString().trimmed();
    return l;
}

bool TemComponentes(const QString& nsp_id) {
    return !Bdfb->SelectUmValor(
                    QStringLiteral("select first 1 NSC_ID from NS_COMP where NSC_S=\"L\" and LN_ID_S=") +
                    nsp_id)
                .isEmpty();
}

const QString Alterado =
    QStringLiteral(" foi alterado em outra estação enquanto a operação era feita.\rNada foi gravado.");

class Execucao {
public:
    Execucao(const Painel& p) : p_(p) {
        documento_ = p.documento.trimmed();
        if (documento_.isEmpty()) {
            letra_ = QStringLiteral("A");
            link_ = QStringLiteral("null");
        } else {
            letra_ = p.opcao == QStringLiteral("Nota") ? QStringLiteral("N")
                     : p.opcao == QStringLiteral("Lote") || p.opcao == QStringLiteral("Produto")
                         ? QStringLiteral("L")
                         : QStringLiteral("A");
            // Checked by ConfereDocumento before the run.
            qint64 numero = 0;
            LeInteiroDigitado(documento_, numero);
            link_ = QString::number(numero);
        }
        mat_pk_ = TdmoB::mat_pk(p.mat_id);
    }

    QString Linha(const QString& ns, Lido& l) {
        switch (p_.opA.unicode()) {
        case u'C':
            return Cria(ns, l);
        case u'S':
            return Sai(ns, l);
        case u'R':
            return Retorna(ns, l);
        case u'A':
            return Apaga(ns, l);
        case u'1':
            return AlteraEntrada(ns, l);
        case u'2':
            return AlteraSaida(ns, l);
        default:
            return {};
        }
    }

    QSet<QString> criarNaSaida;
    TransacaoBanco* t = nullptr;

private:
    bool Fabricante() const { return p_.serieA != u'C' && p_.serieA != u'P'; }
    QString Chave(const QString& ns) const { return Fabricante() ? TextoSQL(ns) : ns; }
    static QString Recusa(const QString& ns, const QString& texto) {
        return QStringLiteral("O NS  ") + EntreAspas(ns) + texto;
    }

    // History kind of a movement by the typed document: the note, the lot (only on creation), or loose.
    QString TipoHistorico(bool aceitaLote) const {
        if (documento_.isEmpty()) return QStringLiteral("8");
        if (p_.opcao == QStringLiteral("Nota")) return QStringLiteral("1");
        if (aceitaLote && p_.opcao == QStringLiteral("Lote")) return QStringLiteral("3");
        return QStringLiteral("8");
    }

    void Historico(const QString& ns, const QString& es, const QString& tip, const QString& doc) {
        t->Executa(QStringLiteral("insert into NS_FAB_MOV(NS_PK,NS_ES,NS_TIP,NS_DOC,NS_DH) select NS_PK,") +
                   TextoSQL(es) + u',' + TextoSQL(tip) + u',' + doc + QStringLiteral(",") +
                   DataHoraSQL(AgoraEmpresa()) + QStringLiteral(" from NS_FAB where NS_ID=") + TextoSQL(ns) +
                   QStringLiteral(" and MAT_PK=") + QString::number(mat_pk_));
    }

    // Only while the product has no row of that text: the product's lock (taken by Aplica) makes a
    // creation on another workstation wait for this one and then find the row.
    void InsereFabricante(const QString& ns) {
        const QString doProduto = QStringLiteral(" where NS_ID=") + TextoSQL(ns) +
                                  QStringLiteral(" and MAT_PK=") + QString::number(mat_pk_);
        t->Reivindica(
            QStringLiteral("insert into NS_FAB(NS_PK,MAT_PK,NS_ID,NS_SITUACAO,NS_DEFEITO) select ") +
                SQLProximoId(QStringLiteral("NS_FAB"), QStringLiteral("NS_PK")) + u',' +
                QString::number(mat_pk_) + u',' + TextoSQL(ns) +
                QStringLiteral(",\"E\",\"N\" from rdb$database where not exists(select 1 from NS_FAB") +
                doProduto + u')',
            QStringLiteral("O NS ") + ns +
                QStringLiteral(" foi criado em outra estação enquanto a "
                               "operação era feita.\rNada foi gravado."));
    }

    // The exit columns of a component or product serial (a manufacturer serial keeps its exit in
    // its history).
    QString ColunasSaida(const QString& letra, const QString& link) const {
        if (p_.serieA == u'C') return QStringLiteral("NSC_S=") + letra + QStringLiteral(",LN_ID_S=") + link;
        return QStringLiteral("NSP_S=") + letra + QStringLiteral(",NOT_ID_S=") + link;
    }

    // The write that moves the serial, claiming it in the situation it was read in.
    void Reivindica(const QString& ns, const QString& conjunto, const QString& situacao) {
        const QString lida = TextoSQL(situacao);
        QString sql;
        if (p_.serieA == u'C')
            sql = QStringLiteral("update NS_COMP set ") + conjunto + QStringLiteral(" where NSC_ID=") + ns +
                  QStringLiteral(" and NS_SITUACAO=") + lida;
        else if (p_.serieA == u'P')
            sql = QStringLiteral("update NS_PROD set ") + conjunto + QStringLiteral(" where NSP_ID=") + ns +
                  QStringLiteral(" and NS_SITUACAO=") + lida;
        else
            sql = QStringLiteral("update NS_FAB set ") + conjunto + QStringLiteral(" where NS_ID=") +
                  TextoSQL(ns) + QStringLiteral(" and MAT_PK=") + QString::number(mat_pk_) +
                  QStringLiteral(" and NS_SITUACAO=") + lida;
        t->Reivindica(sql, QStringLiteral("O NS ") + ns + Alterado);
    }

    QString Cria(const QString& ns, const Lido& l) {
        if (l.linhas > 0) return Recusa(ns, QStringLiteral("  ja existe e nao foi recriado."));
        CriaEmEstoque(ns, letra_, link_);
        if (Fabricante())
            Historico(ns, QStringLiteral("E"), TipoHistorico(true), DocumentoHistorico(documento_));
        return EntreAspas(ns) + QStringLiteral("  -> CRIADO");
    }

    void CriaEmEstoque(const QString& ns, const QString& letra, const QString& link) {
        if (p_.serieA == u'C')
            t->Executa(
                QStringLiteral("insert into NS_COMP(NSC_ID,MAT_PK,NSC_E,LN_ID_E,NSC_S,LN_ID_S,NS_SITUACAO) "
                               "values(") +
                ns + u',' + QString::number(mat_pk_) + u',' + TextoSQL(letra) + u',' + link +
                QStringLiteral(",null,null,\"E\")"));
        else if (p_.serieA == u'P')
            t->Executa(
                QStringLiteral("insert into NS_PROD(NSP_ID,MAT_PK,NSP_E,LN_ID_E,NS_SITUACAO) values(") + ns +
                u',' + QString::number(mat_pk_) + u',' + TextoSQL(letra) + u',' + link +
                QStringLiteral(",\"E\")"));
        else
            InsereFabricante(ns);
    }

    QString Sai(const QString& ns, Lido& l) {
        if (!l.existe) {
            if (!criarNaSaida.contains(ns))
                return Recusa(ns, QStringLiteral("  não existe. Saida não Confirmada."));
            CriaEmEstoque(ns, QStringLiteral("A"), QStringLiteral("null"));
            if (Fabricante()) Historico(ns, QStringLiteral("E"), QStringLiteral("8"), QStringLiteral("null"));
            l = {true, 1, mat_pk_, QStringLiteral("E")};
        }
        if (l.mat_pk != mat_pk_)
            return Recusa(ns, QStringLiteral("  não é do ítem selecionado. Saida não Confirmada."));
        if (l.situacao != QStringLiteral("E")) return Recusa(ns, QStringLiteral("  já saiu."));
        if (!Fabricante())
            Reivindica(ns, ColunasSaida(TextoSQL(letra_), link_) + QStringLiteral(",NS_SITUACAO=\"A\""),
                       l.situacao);
        else {
            Reivindica(ns, QStringLiteral("NS_SITUACAO=\"S\",NS_TIP=null,NS_DOC=null"), l.situacao);
            Historico(ns, QStringLiteral("S"), TipoHistorico(false), DocumentoHistorico(documento_));
        }
        return EntreAspas(ns) + QStringLiteral("  -> SAIDA CONFIRMADA");
    }

    QString Retorna(const QString& ns, const Lido& l) {
        if (!l.existe) return Recusa(ns, QStringLiteral("  não existe. Retorno não Confirmado."));
        if (l.mat_pk != mat_pk_)
            return Recusa(ns, QStringLiteral("  não é do ítem selecionado. Retorno não Confirmado."));
        if (l.situacao == QStringLiteral("E")) return Recusa(ns, QStringLiteral("  ainda não saiu."));
        if (!Fabricante())
            Reivindica(ns,
                       ColunasSaida(QStringLiteral("null"), QStringLiteral("null")) +
                           QStringLiteral(",NS_SITUACAO=\"E\""),
                       l.situacao);
        else {
            Reivindica(ns, QStringLiteral("NS_SITUACAO=\"E\",NS_TIP=null,NS_DOC=null"), l.situacao);
            Historico(ns, QStringLiteral("E"), TipoHistorico(false), DocumentoHistorico(documento_));
        }
        return EntreAspas(ns) +
               (l.situacao == QStringLiteral("O")
                    ? QStringLiteral(
                          "  -> RETORNO CONFIRMADO (O ÌTEM ESTAVA NAO CONFORME E VOLTOU AO ESTOQUE)")
                    : QStringLiteral("  -> RETORNO CONFIRMADO"));
    }

    QString Apaga(const QString& ns, const Lido& l) {
        if (!l.existe) return Recusa(ns, QStringLiteral("  não existe. Exclusão não Confirmada."));
        if (l.mat_pk != mat_pk_)
            return Recusa(ns, QStringLiteral("  não é do ítem selecionado. Exclusão não Confirmada."));
        if (l.situacao != QStringLiteral("E"))
            return Recusa(ns, QStringLiteral("  não está no estoque. Exclusão não Confirmada."));
        const QString recusa = QStringLiteral("O NS ") + ns + Alterado;
        if (p_.serieA == u'C') {
            // Its lot lists go with it, only while it is in stock (claimed just below).
            t->Executa(
                QStringLiteral("delete from NS_LOTE where NSC_ID=") + ns +
                QStringLiteral(" and exists(select 1 from NS_COMP where NS_SITUACAO=\"E\" and NSC_ID=") + ns +
                u')');
            t->Reivindica(QStringLiteral("delete from NS_COMP where NSC_ID=") + ns +
                              QStringLiteral(" and NS_SITUACAO=\"E\""),
                          recusa);
        } else if (p_.serieA == u'P') {
            if (TemComponentes(ns))
                return Recusa(ns,
                              QStringLiteral("  tem componentes ligados a ele. Exclusão não Confirmada."));
            t->Reivindica(QStringLiteral("delete from NS_PROD where NSP_ID=") + ns +
                              QStringLiteral(" and NS_SITUACAO=\"E\""),
                          recusa);
        } else {
            t->Reivindica(QStringLiteral("delete from NS_FAB where NS_ID=") + TextoSQL(ns) +
                              QStringLiteral(" and MAT_PK=") + QString::number(mat_pk_) +
                              QStringLiteral(" and NS_SITUACAO=\"E\""),
                          recusa);
        }
        return EntreAspas(ns) + QStringLiteral("  -> EXCLUSAO CONFIRMADA");
    }

    QString AlteraEntrada(const QString& ns, const Lido& l) {
        if (!l.existe) return Recusa(ns, QStringLiteral("  não existe. Alteracao não Confirmada."));
        if (l.mat_pk != mat_pk_)
            return Recusa(ns, QStringLiteral("  não é do ítem selecionado. Alteracao não Confirmada."));
        if (p_.serieA == u'C') {
            Reivindica(ns, QStringLiteral("NSC_E=") + TextoSQL(letra_) + QStringLiteral(",LN_ID_E=") + link_,
                       l.situacao);
        } else if (p_.serieA == u'P') {
            if (p_.opcao != QStringLiteral("Lote") && TemComponentes(ns))
                return Recusa(ns,
                              QStringLiteral("  tem componentes ligados a ele. Alteracao não Confirmada."));
            Reivindica(ns, QStringLiteral("NSP_E=") + TextoSQL(letra_) + QStringLiteral(",LN_ID_E=") + link_,
                       l.situacao);
        } else {
            // A manufacturer serial's entry is its history, which a hand change must not rewrite.
            return Recusa(ns, QStringLiteral("  é de fabricante. Alteracao não Confirmada."));
        }
        return EntreAspas(ns) + QStringLiteral("  -> ALTERACAO CONFIRMADA");
    }

    QString AlteraSaida(const QString& ns, const Lido& l) {
        if (!l.existe) return Recusa(ns, QStringLiteral("  não existe. Alteracao não Confirmada."));
        if (l.mat_pk != mat_pk_)
            return Recusa(ns, QStringLiteral("  não é do ítem selecionado. Alteracao não Confirmada."));
        if (l.situacao == QStringLiteral("E")) return Recusa(ns, QStringLiteral("  ainda não saiu."));
        if (Fabricante()) return Recusa(ns, QStringLiteral("  é de fabricante. Alteracao não Confirmada."));
        Reivindica(ns, ColunasSaida(TextoSQL(letra_), link_), l.situacao);
        return EntreAspas(ns) + QStringLiteral("  -> ALTERACAO CONFIRMADA");
    }

    const Painel& p_;
    QString documento_, letra_, link_;
    int mat_pk_ = 0;
};

// The serial of a memo line, or empty when the line is not valid for the kind.
QString SerieDaLinha(QChar serieA, const QString& linha) {
    if (serieA == u'C' || serieA == u'P') {
        qint64 v = 0;
        return LeInteiroDigitado(linha, v) && v >= 1 && v <= MaiorSerie ? QString::number(v) : QString();
    }
    return linha.trimmed().toUpper();
}

} // namespace

QString Titulo(QChar opA, QChar serieA) {
    QString tipo;
    if (serieA == u'C')
        tipo = QStringLiteral("Componentes");
    else if (serieA == u'P')
        tipo = QStringLiteral("Produtos");
    else if (serieA == u'F')
        tipo = QStringLiteral("Fabricantes");
    switch (opA.unicode()) {
    case u'C':
        return QStringLiteral("Criação de NS Avulso de ") + tipo;
    case u'S':
        return QStringLiteral("Saida de NS Avulso de ") + tipo;
    case u'R':
        return QStringLiteral("Retorno de NS Avulso de ") + tipo;
    case u'A':
        return QStringLiteral("Apagar NS Avulso de ") + tipo;
    case u'1':
        return QStringLiteral("Alteração de Entrada de NS Avulso de ") + tipo;
    case u'2':
        return QStringLiteral("Alteração de Saida de NS Avulso de ") + tipo;
    default:
        return {};
    }
}

bool TemDocumento(QChar opA, QChar serieA, bool& entrada) {
    entrada = opA != u'S' && opA != u'2';
    if (opA == u'A') return false;
    if (opA == u'R') return serieA == u'F';
    return true;
}

QString RotuloDocumento(const QString& opcao) {
    if (opcao == QStringLiteral("Lote")) return QStringLiteral("Nº Lote");
    if (opcao == QStringLiteral("Produto")) return QStringLiteral("Nº Série Produto");
    if (opcao == QStringLiteral("Avulso")) return QStringLiteral("Nº Movimentação");
    return QStringLiteral("ID da Nota");
}

bool AdicionaIntervalo(QString& inicial, QString& final, QStringList& memo) {
    if (final.trimmed().isEmpty()) final = inicial;
    inicial = inicial.trimmed();
    final = final.trimmed();
    const qint64 i = SerieDigitada(inicial);
    const qint64 f = SerieDigitada(final);
    if (i < 1) {
        MostraMensagem(QStringLiteral("NS inicial inválido."));
        return false;
    }
    if (f < 1) {
        MostraMensagem(QStringLiteral("NS final inválido."));
        return false;
    }
    if (f < i || f - i > 10000) {
        MostraMensagem(QStringLiteral("Intervalo inválido."));
        return false;
    }
    QSet<QString> presentes(memo.cbegin(), memo.cend());
    for (qint64 n = i; n <= f; ++n) {
        const QString linha = QString::number(n);
        if (presentes.contains(linha)) continue;
        presentes.insert(linha);
        memo << linha;
    }
    inicial.clear();
    final.clear();
    return true;
}

bool ConfereDocumento(const Painel& p, std::optional<Autorizacao>& autorizacao) {
    if (!p.comDocumento || p.documento.trimmed().isEmpty()) return true;
    qint64 v = 0;
    const bool ok = LeInteiroDigitado(p.documento, v);
    const QString id = QString::number(v);
    const int indice = p.opcao == QStringLiteral("Nota") ? 0 : p.opcao == QStringLiteral("Avulso") ? 2 : 1;
    if (!ok || v < 1) {
        static const char* const entrada[] = {"ID da Nota de Entrada inválido.", "Lote de Entrada inválido.",
                                              "Nº de Movimentação inválido."};
        static const char* const saida[] = {"ID da Nota de Saída inválido.",
                                            "Nº Série do Produto de Saída inválido.",
                                            "Nº de Movimentação inválido."};
        MostraMensagem(QString::fromUtf8(p.entrada ? entrada[indice] : saida[indice]));
        return false;
    }
    auto recusa = [](const char* texto) {
        MostraMensagem(QString::fromUtf8(texto));
        return false;
    };
    if (indice == 0) {
        TNQuery q(QStringLiteral("select NOT_CT from NOTAS where NOT_ID=") + id);
        if (q.Eof()) return recusa(p.entrada ? "Nota de Entrada não existe." : "Nota de Saída não existe.");
        bool numero = false;
        int ct = q.FieldByName("NOT_CT").AsString().trimmed().toInt(&numero);
        if (!numero) ct = 200;
        if (p.entrada && ct > 200) return recusa("Essa Nota não é de Entrada.");
        if (!p.entrada && ct < 200) return recusa("Essa Nota não é de Saída.");
        const bool temItem =
            !Bdfb->SelectUmValor(QStringLiteral("select first 1 ITN_ID from ITEMNS where NOT_ID=") + id +
                                 QStringLiteral(" and MAT_ID=") + TextoSQL(p.mat_id))
                 .isEmpty();
        if (!temItem) {
            MostraMensagem(QStringLiteral("Essa Nota não contem o ítem selecionado."));
            if (!p.entrada) return false;
            autorizacao = PedeAutorizacao(OperacaoGuardada::SerieAvulsaDeNotaSemItem,
                                          QStringLiteral("Nota NOT_ID ") + id);
            return autorizacao.has_value();
        }
        return true;
    }
    if (indice == 2) {
        if (Bdfb->SelectUmValor(QStringLiteral("select NSA_ID from NSAVULSO where NSA_ID=") + id).isEmpty())
            return recusa("Movimentação não existe.");
        return true;
    }
    if (p.entrada) {
        const QString mat =
            Bdfb->SelectUmValor(QStringLiteral("select MAT_ID from LOTEP where LOP_ID=") + id);
        if (mat.isEmpty() &&
            Bdfb->SelectUmValor(QStringLiteral("select LOP_ID from LOTEP where LOP_ID=") + id).isEmpty())
            return recusa("Lote de Entrada não existe.");
        if (mat.trimmed() != p.mat_id.trimmed()) return recusa("Esse Lote não é do ítem selecionado.");
        return true;
    }
    if (Bdfb->SelectUmValor(QStringLiteral("select NSP_ID from NS_PROD where NSP_ID=") + id).isEmpty())
        return recusa("Nº Série do Produto de Saída não existe.");
    return true;
}

QStringList Aplica(const Painel& p, const QStringList& memo) {
    Execucao ex(p);
    const int produto = TdmoB::mat_pk(p.mat_id);
    // The questions come before the run, so that no row stays claimed while the operator reads.
    QList<QPair<QString, QString>> linhas; // (memo line, serial or empty when invalid)
    for (const QString& linha : memo)
        linhas.append({linha, SerieDaLinha(p.serieA, linha)});
    if (p.opA == u'S') {
        for (const auto& [linha, ns] : linhas) {
            if (ns.isEmpty() || ex.criarNaSaida.contains(ns) || Le(p.serieA, ns, produto).existe) continue;
            if (PerguntaSN(QStringLiteral("O NS  ") + EntreAspas(ns) +
                               QStringLiteral("  não existe. Deseja criar avulso?"),
                           FocoNao))
                ex.criarNaSaida.insert(ns);
        }
    }
    QStringList stl;
    TdmoB::CabecarioEmpresa(stl);
    stl << Titulo(p.opA, p.serieA) << QStringLiteral("<hr>")
        << QStringLiteral("Ítem: ") + p.mat_id + QStringLiteral(" - ") + p.descricao
        << p.rotulo + QStringLiteral(": ") + p.documento << QString();
    // Read before writing: each write claims the serial in the situation read here.
    QHash<QString, Lido> lidos;
    for (const auto& par : linhas)
        if (!par.second.isEmpty() && !lidos.contains(par.second))
            lidos.insert(par.second, Le(p.serieA, par.second, produto));
    QSet<QString> feitos;
    TransacaoBanco t;
    ex.t = &t;
    // Manufacturer serials have no key of their own: creations of the product's serials wait for each
    // other. The first write, so that a wait ends with this run seeing the other's rows.
    if ((p.opA == u'C' || !ex.criarNaSaida.isEmpty()) && p.serieA != u'C' && p.serieA != u'P')
        TdmoB::TravaProduto(t, produto);
    for (const auto& [linha, ns] : linhas) {
        if (ns.isEmpty()) {
            stl << QStringLiteral("NS ") + EntreAspas(linha) + QStringLiteral("  -> INVALIDO");
            continue;
        }
        // A serial listed twice meets what this run already did to it.
        Lido l = feitos.contains(ns) ? Le(p.serieA, ns, produto) : lidos.value(ns);
        feitos.insert(ns);
        stl << ex.Linha(ns, l);
    }
    t.Confirma();
    return stl;
}

} // namespace SerieAvulsa
