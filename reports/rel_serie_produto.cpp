// The trace of one product serial: where it came from, where it went, what was bound into it and what
// its batch still lacks, closed by the blank verification form.
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/moeda.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "reports/listagem_apoio.h"
#include "reports/quadro_relatorios.h"
#include "reports/rel_series.h"
#include "stock/dmob_estoque.h"
#include "stock/movimenta_estoque.h"

#include <vector>

namespace {

QString EntreAspas(const QString& t) {
    return u'"' + t + u'"';
}

// The batch's components still to be bound: code, remaining quantity, serial kind.
struct Componente {
    QString codigo;
    Moeda resta;
    QString tipo;
};

// One bound serial counts a unit off its component; a component whose remainder is not above 1 when it
// is counted leaves the list.
void Conta(std::vector<Componente>& lista, const QString& codigo) {
    for (auto i = lista.begin(); i != lista.end(); ++i)
        if (i->codigo.trimmed() == codigo.trimmed()) {
            if (i->resta <= Moeda(1))
                lista.erase(i);
            else
                i->resta -= Moeda(1);
            return;
        }
}

QString LinhaSerie(const TNQuery& q) {
    return CampoEsquerda(q.Fields(0).AsString(), 30) + QStringLiteral("  ") +
           q.Fields(1).AsString().trimmed() + QStringLiteral(" - ") + q.Fields(2).AsString();
}

// The loose movement's lines: when, with whom, and its remark.
void Avulsa(const QString& id, QStringList& linhas) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    TNQuery q(QStringLiteral("select nsa_data,p_id,nsa_obs from nsavulso where nsa_id=") +
              QString::number(ok ? n : 0));
    const QString p = q.Fields(1).AsString().trimmed();
    bool pessoaOk = false;
    int pessoa = p.toInt(&pessoaOk);
    if (!pessoaOk) pessoa = 1;
    linhas << QStringLiteral("             Movimentação: ") + id + QStringLiteral(" de ") +
                  TextoColuna(q.Fields(0)).trimmed() + QString(6, u' ') + TTab_CLIENTE::PNOME(pessoa)
           << QStringLiteral("             Obs: ") + q.Fields(2).AsString().trimmed();
}

// "Nota Fiscal: "…"(id …) de …" and the person line of an entry or exit note.
void Nota(const QString& rotulo, const QString& id, QStringList& linhas) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    TNQuery q(
        QStringLiteral("select a.not_num,a.not_dh,a.p_id,b.dest_xnome from notas a left join notas_dest b "
                       "on a.not_id=b.not_id where a.not_id=") +
        QString::number(ok ? n : 0));
    linhas << rotulo + EntreAspas(q.Fields(0).AsString()) + QStringLiteral(" (id ") + EntreAspas(id) +
                  QStringLiteral(") de ") + TextoColuna(q.Fields(1)).trimmed()
           << QStringLiteral("             Pessoa: ") + q.Fields(2).AsString() + QStringLiteral(" - ") +
                  q.Fields(3).AsString();
}

const char* const FormularioVerificacao[] = {
    "<hr>",
    "",
    "VERIFICACAO DO PRODUTO ACABADO",
    "",
    "MONTADO POR:  _________________ DATA: ___/___/______ HORA: ___:___  ASS.:_________________",
    "",
    "QUALIDADE         (  )CONFORME  (  )NAO-CONFORME",
    "PADRONIZACAO      (  )CONFORME  (  )NAO-CONFORME",
    "SOFTWARES         (  )CONFORME  (  )NAO-CONFORME",
    "",
    "TESTADO POR:  _________________ DATA: ___/___/______ HORA: ___:___  ASS.:_________________",
    "",
    "ACABAMENTO        (  )CONFORME  (  )NAO-CONFORME",
    "CONTEUDO          (  )CONFORME  (  )NAO-CONFORME",
    "",
    "EMBALADO POR: _________________ DATA: ___/___/______ HORA: ___:___  ASS.:_________________",
};

struct Serie {
    QString produto, descricao, entrada, saida, ln_id_e, not_id_s;
};

// The serial's row; false (and the message) when there is none.
bool LeSerie(const QString& serie, Serie& s) {
    bool existe = false;
    if (!serie.isEmpty()) {
        TNQuery q(QStringLiteral("select mat_pk,nsp_e,nsp_s,ln_id_e,not_id_s from ns_prod where nsp_id=") +
                  serie);
        if (!q.Eof()) {
            existe = true;
            const int pk = q.Fields(0).AsInteger();
            s.produto = TdmoB::mat_id(pk);
            s.descricao = TdmoB::MATDESCRICAO(pk);
            s.entrada = q.Fields(1).AsString().left(1);
            s.saida = q.Fields(2).AsString().left(1);
            if (s.entrada.isEmpty()) s.entrada = QStringLiteral(" ");
            if (s.saida.isEmpty()) s.saida = QStringLiteral(" ");
            s.ln_id_e = q.Fields(3).AsString().trimmed();
            s.not_id_s = q.Fields(4).AsString().trimmed();
        }
    }
    if (!existe)
        MostraMensagem(QStringLiteral("O número de série  ") + EntreAspas(serie) +
                       QStringLiteral("  não existe."));
    return existe;
}

// The trace with the batch question asked by `pergunta` when the serial came from a batch.
bool Monta(const QString& ns, const std::function<bool()>& pergunta, QStringList& linhas) {
    const QString serie = SoNumeros(ns);
    Serie s;
    if (!LeSerie(serie, s)) return false;
    linhas << QStringLiteral("Consulta de Número de Série - Produto") << QStringLiteral("<hr>")
           << QStringLiteral("NS: ") + EntreAspas(serie) + QStringLiteral("   ítem: ") + s.produto +
                  QStringLiteral(" - ") + s.descricao
           << QString();

    bool informacoesLote = false;
    QString lote;
    std::vector<Componente> componentes;
    if (s.entrada == QStringLiteral("A") || s.entrada == QStringLiteral(" ") || s.ln_id_e.isEmpty()) {
        linhas << QStringLiteral("Entrada:     ...AVULSA... ");
        if (s.entrada == QStringLiteral("A") && !s.ln_id_e.isEmpty()) Avulsa(s.ln_id_e, linhas);
    } else if (s.entrada == QStringLiteral("L")) {
        lote = QString::number(s.ln_id_e.toLongLong());
        TNQuery q(QStringLiteral("select lop_data,lop_obs,lop_obs2,p_id from lotep where lop_id=") + lote);
        linhas << QStringLiteral("Entrada:     Lote de Producao ") + EntreAspas(s.ln_id_e) +
                      QStringLiteral(" de ") + TextoColuna(q.Fields(0)).trimmed();
        informacoesLote = pergunta();
        if (informacoesLote) {
            if (!q.Fields(1).AsString().isEmpty())
                linhas << QStringLiteral("Observações: ") + q.Fields(1).AsString();
            if (!q.Fields(2).AsString().isEmpty()) linhas << q.Fields(2).AsString();
            if (q.Fields(3).AsInteger() != 0) {
                const int p = q.Fields(3).AsInteger();
                linhas << QStringLiteral("Cliente       : ") + QString::number(p) + QStringLiteral(" - ") +
                              TTab_CLIENTE::PNOME(p);
            }
            TNQuery c(QStringLiteral("select a.mat_id,a.ilp_quant,b.mat_ns from itemlp a,materiais b where "
                                     "a.mat_id=b.mat_id and lop_id=") +
                      lote);
            for (; !c.Eof(); c.Next())
                componentes.push_back(
                    {c.Fields(0).AsString(), c.Fields(1).AsMoeda(), c.Fields(2).AsString()});
        }
    } else if (s.entrada == QStringLiteral("N")) {
        Nota(QStringLiteral("Entrada:     Nota Fiscal: "), s.ln_id_e, linhas);
    }

    linhas << QString();
    if (s.not_id_s.isEmpty()) {
        linhas << QStringLiteral("             Produto em Estoque");
    } else if (s.saida == QStringLiteral("N")) {
        Nota(QStringLiteral("Saida:       Nota Fiscal: "), s.not_id_s, linhas);
    } else if (s.saida == QStringLiteral("A")) {
        linhas << QStringLiteral("Saida:     ...AVULSA... ");
        Avulsa(s.not_id_s, linhas);
    }

    linhas << QStringLiteral("<hr>") << QStringLiteral("Composicao:")
           << QStringLiteral("Numero Serie                    Componentes");
    {
        TNQuery q(QStringLiteral("select a.nsc_id,b.mat_id,b.mat_descricao from NS_COMP a,materiais b where "
                                 "a.mat_pk=b.mat_pk and a.NSC_S=\"L\" and a.LN_ID_S=") +
                  serie + QStringLiteral(" order by b.mat_id"));
        for (; !q.Eof(); q.Next()) {
            linhas << LinhaSerie(q);
            Conta(componentes, q.Fields(1).AsString());
        }
    }
    linhas << QString();
    {
        TNQuery q(QStringLiteral("select a.ns_id,b.mat_id,b.mat_descricao from NS_FAB a, materiais b where "
                                 "a.mat_pk=b.mat_pk and a.NS_tip=5 and a.ns_doc=") +
                  serie + QStringLiteral(" order by b.mat_id"));
        for (; !q.Eof(); q.Next()) {
            linhas << LinhaSerie(q);
            Conta(componentes, q.Fields(1).AsString());
        }
    }
    {
        // A type-4 movement takes back the maker serial a type-5 one listed.
        QStringList historico;
        TNQuery q(
            QStringLiteral("select a.ns_id,b.mat_id,b.mat_descricao,c.NS_tip from NS_FAB a, materiais b,"
                           "NS_FAB_MOV c where a.ns_pk=c.ns_pk and a.mat_pk=b.mat_pk and (c.NS_tip=5 or "
                           "c.NS_tip=4 and c.NS_ES='E') and c.ns_doc=") +
            serie + QStringLiteral(" order by b.mat_id,ns_dh"));
        for (; !q.Eof(); q.Next()) {
            const QString linha = LinhaSerie(q);
            if (q.Fields(3).AsString().trimmed() == QStringLiteral("5"))
                historico << linha;
            else
                historico.removeOne(linha);
            Conta(componentes, q.Fields(1).AsString());
        }
        linhas << historico;
    }
    if (informacoesLote) {
        linhas << QString();
        for (const Componente& c : componentes)
            if (c.tipo.trimmed() != QStringLiteral("N"))
                linhas << QStringLiteral("_______________________________ ") + c.codigo +
                              QStringLiteral(" - ") + TdmoB::MATDESCRICAO(c.codigo) +
                              QStringLiteral("    Quantidade: ") + FormataMoedaCurta(c.resta);
        linhas << QString();
        for (const Componente& c : componentes)
            if (c.tipo.trimmed() == QStringLiteral("N"))
                linhas << QStringLiteral("         **NAO CONT**           ") + c.codigo +
                              QStringLiteral(" - ") + TdmoB::MATDESCRICAO(c.codigo) +
                              QStringLiteral("    Quantidade: ") + FormataMoedaCurta(c.resta);
        TNQuery q(
            QStringLiteral("select distinct(b.mat_pk)from ns_lote a,ns_comp b where a.nsc_id=b.nsc_id and "
                           "lop_id=") +
            lote);
        if (!q.Eof())
            linhas << QString() << QStringLiteral("Outros Materiais Vinculados ao lote:") << QString();
        for (; !q.Eof(); q.Next()) {
            const int pk = q.Fields(0).AsInteger();
            linhas << QStringLiteral("_______________________________ ") + TdmoB::mat_id(pk) +
                          QStringLiteral(" - ") + TdmoB::MATDESCRICAO(pk);
        }
    }
    for (const char* l : FormularioVerificacao)
        linhas << QString::fromUtf8(l);
    return true;
}

} // namespace

bool MontaNumeroSerie(const QString& ns, bool informacoesLote, QStringList& linhas) {
    return Monta(
        ns, [informacoesLote] { return informacoesLote; }, linhas);
}

void RelNumeroSerie(const QString& ns) {
    QStringList linhas;
    TdmoB::CabecarioEmpresa(linhas);
    if (Monta(
            ns,
            [] {
                return PerguntaSN(QStringLiteral("Deseja inserir informações do Lote de Produção?"), FocoSim);
            },
            linhas))
        MostraListagem(linhas);
}
