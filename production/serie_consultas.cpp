/*
 * Builds the text listings of the serial-number queries as lines appended to the caller's string
 * list, reading the component, product and manufacturer tables with plain selects. A query for one
 * serial reads its row, writes the company header, then follows the type letter and link of the
 * entry and of the exit to a note, a lot, a product serial or a loose movement. The stock and
 * per-material listings format one padded line per row and hand each family's lines to a common
 * section writer. The query functions return false when there is nothing to show, leaving the list
 * untouched, so a caller should test the result before displaying it.
 */
#include "production/serie_consultas.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "production/serie_textos.h"
#include "stock/dmob_estoque.h"

namespace {

QString Espacos(int n) {
    return QString(n, u' ');
}

// The value is trimmed so that a caller can test for a missing one with isEmpty(), even when the
// column holds blanks.
QString Campo(const QString& sql) {
    return Bdfb->SelectUmValor(sql).trimmed();
}

// The fields stay empty when the note isn't found. The callers print them without testing, so a
// missing note gives a line with blanks instead of an error.
struct NotaInfo {
    QString num, dh, p_id, nome;
};

// The id is cut down to its digits before it joins the SQL text, and an id without digits returns
// early because the where clause would end at the equals sign. The left join keeps a note that has
// no NOTAS_DEST row: number, date and person code are filled and only the name stays empty.
NotaInfo Nota(const QString& not_id) {
    NotaInfo n;
    if (SoNumeros(not_id).isEmpty()) return n;
    TNQuery q(
        QStringLiteral("select n.NOT_NUM,n.NOT_DH,n.P_ID,d.DEST_XNOME from NOTAS n left join NOTAS_DEST d "
                       "on d.NOT_ID=n.NOT_ID where n.NOT_ID=") +
        SoNumeros(not_id));
    if (q.Eof()) return n;
    n.num = q.FieldByName("NOT_NUM").AsString().trimmed();
    n.dh = q.FieldByName("NOT_DH").AsString();
    n.p_id = q.FieldByName("P_ID").AsString();
    n.nome = q.FieldByName("DEST_XNOME").AsString().trimmed();
    return n;
}

// Same guard as in Nota: without digits there is no query and the date is empty text. The date
// comes back as the database layer formats it, since it is only printed.
QString DataLote(const QString& lop_id) {
    if (SoNumeros(lop_id).isEmpty()) return {};
    return Bdfb->SelectUmValor(QStringLiteral("select LOP_DATA from LOTEP where LOP_ID=") +
                               SoNumeros(lop_id));
}

// " Num NF: 123       Data NF: 05/03/24" of an entry note.
QString DetalhesNotaEntrada(const QString& not_id) {
    // Filled only when the note is found; the fallback line at the end does not use it.
    QDate data;
    if (!SoNumeros(not_id).isEmpty()) {
        TNQuery q(QStringLiteral("select NOT_NUM,NOT_DH from NOTAS where NOT_ID=") + SoNumeros(not_id));
        if (!q.Eof()) {
            data = q.FieldByName("NOT_DH").AsDate();
            return QStringLiteral(" Num NF: ") +
                   PreencheDireita(q.FieldByName("NOT_NUM").AsString().trimmed(), 9, u' ') +
                   QStringLiteral(" Data NF: ") + FormataDataCurta(data);
        }
    }
    // Without a usable id or a row the line keeps its shape: nine blanks in the number column and
    // 30 December 1899, day zero of the TDateTime scale, as the date.
    return QStringLiteral(" Num NF: ") + PreencheDireita(QString(), 9, u' ') + QStringLiteral(" Data NF: ") +
           FormataDataCurta(QDate(1899, 12, 30));
}

// The movement and remark lines of a loose movement document.
void LinhasAvulso(const QString& nsa_id, QStringList& stl) {
    // Both lines are written even when the document has no row; the movement line then shows the
    // number with an empty date, and the remark is blank.
    TNQuery q(QStringLiteral("select NSA_DATA,P_ID,NSA_OBS from NSAVULSO where NSA_ID=") + SoNumeros(nsa_id));
    const QString data = q.Eof() ? QString() : q.FieldByName("NSA_DATA").AsString();
    // Person 1 stands in when the document is missing or has no person. The end-of-data test comes
    // first so that the field is not read from an empty result.
    const int p_id = q.Eof() || q.FieldByName("P_ID").IsNull() ? 1 : q.FieldByName("P_ID").AsInteger();
    stl << Espacos(13) + QStringLiteral("Movimentação: ") + nsa_id + QStringLiteral(" de ") + data +
               Espacos(6) + TTab_CLIENTE::PNOME(p_id);
    stl << Espacos(13) + QStringLiteral("Obs: ") +
               (q.Eof() ? QString() : q.FieldByName("NSA_OBS").AsString().trimmed());
}

// The product a serial was built into: "Numero de Série" line with its lot, or loose entry.
struct ProdutoInfo {
    bool existe = false;
    // lote is filled only for a serial that entered through a lot; nsp_s and not_id_s hold the
    // exit type and the exit note, which let a component be followed one step further, to the note
    // its product left on.
    QString mat_id, descricao, lote, nsp_s, not_id_s;
};

// Returns an empty structure for an id without digits or without a row. The join to MATERIAIS is
// an inner one, so a product serial whose material no longer exists also comes back empty.
ProdutoInfo Produto(const QString& nsp_id) {
    ProdutoInfo p;
    if (SoNumeros(nsp_id).isEmpty()) return p;
    TNQuery q(
        QStringLiteral("select m.MAT_ID,p.NSP_E,p.LN_ID_E,p.NSP_S,p.NOT_ID_S from NS_PROD p join MATERIAIS m "
                       "on m.MAT_PK=p.MAT_PK where p.NSP_ID=") +
        SoNumeros(nsp_id));
    if (q.Eof()) return p;
    p.existe = true;
    p.mat_id = q.FieldByName("MAT_ID").AsString().trimmed();
    p.descricao = TdmoB::MATDESCRICAO(p.mat_id);
    // The link is taken as a lot only when the entry type is L, because for other types the same
    // column points to another kind of document. LinhaNumeroSerieProduto picks its wording by
    // whether this field is empty.
    if (q.FieldByName("NSP_E").AsString().trimmed() == QStringLiteral("L"))
        p.lote = q.FieldByName("LN_ID_E").AsString().trimmed();
    p.nsp_s = q.FieldByName("NSP_S").AsString().trimmed();
    p.not_id_s = q.FieldByName("NOT_ID_S").AsString().trimmed();
    return p;
}

// recuo is the left indent in characters, which differs by caller: 13 in the component query, 16
// in the manufacturer's situation and 6 in the history.
void LinhaNumeroSerieProduto(int recuo, const QString& nsp_id, const ProdutoInfo& p, QStringList& stl) {
    if (!p.lote.isEmpty())
        stl << Espacos(recuo) + QStringLiteral("Numero de Série: ") + EntreAspas(nsp_id) +
                   QStringLiteral(" produzido no lote ") + EntreAspas(p.lote) + QStringLiteral(" de ") +
                   DataLote(p.lote);
    else
        stl << Espacos(recuo) + QStringLiteral("Numero de Série: ") + EntreAspas(nsp_id) +
                   QStringLiteral(" de Entrada AVULSA");
}

// Whether the material exists and is serial-controlled by one of `tipos`; tells the user otherwise.
bool MaterialControlado(const QString& mat_id, const QString& tipos, QString& mat_pk) {
    // mat_pk is written only on success, and the callers put it straight into their SQL, so it
    // must not be used after a false return.
    TNQuery q(QStringLiteral("select MAT_PK,MAT_NS from MATERIAIS where MAT_ID=") + TextoSQL(mat_id));
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("Ítem Inexistente."));
        return false;
    }
    const QString ns = q.FieldByName("MAT_NS").AsString().trimmed();
    // The empty test is needed because QString::contains answers true for an empty string, which
    // would let an uncontrolled material through. With tipos "CPF" a material marked F passes;
    // with "CP" it is refused.
    if (ns.isEmpty() || !tipos.contains(ns)) {
        MostraMensagem(QStringLiteral("Este ítem não é controlado por Numeros de Serie."));
        return false;
    }
    mat_pk = q.FieldByName("MAT_PK").AsString().trimmed();
    return true;
}

// The letter L means different things by direction: on entry the link is a production lot, on exit
// it is the product serial the component went into. So L with link 57 reads "LP: 57" as an entry
// and "PROD: 57" as an exit.
QString Prefixo(const QString& tipo, const QString& link, bool saida, bool produto) {
    if (tipo == QStringLiteral("N")) return QStringLiteral("NF ID: ");
    if (tipo == QStringLiteral("L")) return saida ? QStringLiteral("PROD: ") : QStringLiteral("LP: ");
    if (tipo == QStringLiteral("A") && !link.isEmpty()) return QStringLiteral("MOV: ");
    return produto && !saida ? Espacos(4) : QString();
}

// A family without rows leaves no trace, not even its heading. The listings rely on this: they run
// every family's query and let the empty ones drop out here.
void Secao(const QString& titulo, const QString& colunas, const QStringList& linhas, QStringList& stl) {
    if (linhas.isEmpty()) return;
    stl << QStringLiteral("<hr>") << titulo << QString() << colunas;
    stl << linhas;
}

// Company header, title and the serial's item line; tells the user when the serial is unknown.
bool CabecalhoConsulta(TNQuery& q, const QString& texto, const QString& tipo, QStringList& stl) {
    // Expects q freshly opened and does not advance it, so the caller goes on reading the same
    // first row. The test comes before any output, which keeps stl unchanged for an unknown
    // serial.
    if (q.Eof()) {
        MostraMensagem(QStringLiteral("O número de série  ") + EntreAspas(texto) +
                       QStringLiteral("  não existe."));
        return false;
    }
    const QString mat_id = q.FieldByName("MAT_ID").AsString().trimmed();
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Consulta de Número de Série - ") + tipo << QStringLiteral("<hr>");
    stl << QStringLiteral("NS: ") + EntreAspas(texto) + QStringLiteral("   Ítem: ") + mat_id +
               QStringLiteral(" - ") + TdmoB::MATDESCRICAO(mat_id);
    stl << QString();
    return true;
}

// Shared by the component and product sections, whose rows begin alike: 14 characters for the
// serial, a space, 45 for the item and a space. A change of those widths must be repeated here.
const QString ColunasEstoque =
    QStringLiteral("  Numero Serie Item                                          Entrada");

} // namespace

namespace SerieConsultas {

// texto is reduced to its digits in place, so the caller sees the number actually searched. Empty
// input returns false silently, while an unknown serial returns false after a message.
bool ConsultaNSComponente(QString& texto, QStringList& stl) {
    texto = SoNumeros(texto);
    if (texto.isEmpty()) return false;
    // The left join lets a serial be shown even if its material row is gone; the item part of the
    // header then has no code.
    TNQuery q(
        QStringLiteral("select c.MAT_PK,m.MAT_ID,c.NSC_E,c.LN_ID_E,c.NSC_S,cast(c.LN_ID_S as bigint) LN_ID_S,"
                       "c.NS_SITUACAO from NS_COMP c left join MATERIAIS m on m.MAT_PK=c.MAT_PK where "
                       "c.NSC_ID=") +
        texto);
    if (!CabecalhoConsulta(q, texto, QStringLiteral("Componente"), stl)) return false;

    const QString e = q.FieldByName("NSC_E").AsString().trimmed().left(1);
    const QString le = q.FieldByName("LN_ID_E").AsString().trimmed();
    // An empty link counts as a loose entry whatever the type says: type N without a link prints
    // AVULSA and looks up no note. The movement lines need both type A and a link, since the link
    // is the document's key. A type letter that no branch knows writes no entry line.
    if (e == QStringLiteral("A") || le.isEmpty()) {
        stl << QStringLiteral("Entrada:     ...AVULSA... ");
        if (e == QStringLiteral("A") && !le.isEmpty()) LinhasAvulso(le, stl);
    } else if (e == QStringLiteral("N")) {
        const NotaInfo n = Nota(le);
        stl << QStringLiteral("Entrada:     Nota Fiscal: ") + EntreAspas(n.num) + QStringLiteral(" (id ") +
                   EntreAspas(le) + QStringLiteral(") de ") + n.dh;
        stl << Espacos(13) + QStringLiteral("Pessoa: ") + n.p_id + QStringLiteral(" - ") + n.nome;
    } else if (e == QStringLiteral("L")) {
        const QString obs =
            Bdfb->SelectUmValor(QStringLiteral("select LOP_OBS from LOTEP where LOP_ID=") + SoNumeros(le));
        const QString obs2 =
            Bdfb->SelectUmValor(QStringLiteral("select LOP_OBS2 from LOTEP where LOP_ID=") + SoNumeros(le));
        stl << QStringLiteral("Entrada:     Lote de Producao: ") + EntreAspas(le) + QStringLiteral(" de ") +
                   DataLote(le);
        stl << Espacos(13) + QStringLiteral("Obs do Lote: ") + obs;
        // The second remark continues under the first: 13 characters of indent plus the 13 of "Obs
        // do Lote: " make 26.
        stl << Espacos(26) + obs2;
    }

    stl << QString();
    const QString s = q.FieldByName("NSC_S").AsString().trimmed().left(1);
    const QString ls = q.FieldByName("LN_ID_S").AsString().trimmed();
    // A blank exit type means the component has not left, so this test must precede the one for an
    // empty link, which would otherwise report a loose exit. Situation O prints as nonconforming
    // and any other as in stock.
    if (s.isEmpty()) {
        stl << Espacos(13) + (q.FieldByName("NS_SITUACAO").AsString().trimmed() == QStringLiteral("O")
                                  ? QStringLiteral("Componente Nao Conforme")
                                  : QStringLiteral("Componente em Estoque"));
    } else if (s == QStringLiteral("A") || ls.isEmpty()) {
        // As on the entry side, a missing link wins over the type: R or L without one also prints
        // as a loose exit.
        stl << QStringLiteral("Saida:       ...AVULSA... ");
        if (s == QStringLiteral("A") && !ls.isEmpty()) LinhasAvulso(ls, stl);
    } else if (s == QStringLiteral("N")) {
        const NotaInfo n = Nota(ls);
        stl << QStringLiteral("Saida:       Nota Fiscal: ") + EntreAspas(n.num) + QStringLiteral(" (id ") +
                   EntreAspas(ls) + QStringLiteral(") de ") + n.dh;
        stl << Espacos(13) + QStringLiteral("Pessoa: ") + n.p_id + QStringLiteral(" - ") + n.nome;
    } else if (s == QStringLiteral("L")) {
        // For a component's exit the L link is the number of the product serial it was built into,
        // not a lot, so it goes through Produto, which in turn yields the lot of that product.
        const ProdutoInfo p = Produto(ls);
        stl << QStringLiteral("Saida:       Producao: ") + p.mat_id + QStringLiteral(" - ") + p.descricao;
        LinhaNumeroSerieProduto(13, ls, p, stl);
        stl << QString();
        // Follows the component one step further: when the product itself left on a note, that
        // note and its person are shown. This uses the product's exit note, not the component's
        // link.
        if (p.nsp_s == QStringLiteral("N") && !p.not_id_s.isEmpty()) {
            const NotaInfo n = Nota(p.not_id_s);
            stl << QStringLiteral("Saida Produto:    Nota Fiscal: ") + n.num + QStringLiteral(" de ") + n.dh;
            stl << Espacos(18) + QStringLiteral("Pessoa: ") + n.p_id + QStringLiteral(" - ") + n.nome;
        } else {
            stl << Espacos(13) + QStringLiteral("Produto em Estoque");
        }
    } else if (s == QStringLiteral("R")) {
        stl << QStringLiteral("Saida:       RMA: ") + ls;
    }
    return true;
}

// With a blank code the operator is asked whether to list everything, with the focus on No because
// the answer may be very long. The three filters then stay empty and the queries run over all
// materials.
bool ListaNSEmEstoque(const QString& mat_id, QStringList& stl) {
    QString filtroC, filtroP, filtroF;
    QStringList cabeca;
    if (mat_id.trimmed().isEmpty()) {
        if (!PerguntaSN(
                QStringLiteral("Não foi definido um código de ítem.\rDeseja selecionar todos os Produtos?"),
                FocoNao))
            return false;
    } else {
        QString mat_pk;
        // F is accepted here because this listing also reads NS_FAB, unlike the per-material one.
        if (!MaterialControlado(mat_id.trimmed(), QStringLiteral("CPF"), mat_pk)) return false;
        // The same condition is written three times because each query gives its table another
        // alias. For a material of one family the other queries normally find nothing and Secao
        // leaves them out.
        filtroC = QStringLiteral(" and c.MAT_PK=") + mat_pk;
        filtroP = QStringLiteral(" and p.MAT_PK=") + mat_pk;
        filtroF = QStringLiteral(" and f.MAT_PK=") + mat_pk;
        cabeca << QStringLiteral("Ítem: ") + mat_id.trimmed() + QStringLiteral(" - ") +
                      TdmoB::MATDESCRICAO(mat_id.trimmed());
    }
    TdmoB::CabecarioEmpresa(stl);
    // cabeca is a list, so when no material was chosen it adds nothing, not even a blank line.
    stl << QStringLiteral("Consulta de Numeros de Serie Em Estoque") << QStringLiteral("<hr>") << cabeca;

    QStringList linhas;
    // The query lives in the loop header, so it is closed before the next family's query is
    // opened.
    for (TNQuery q(QStringLiteral(
                       "select cast(c.NSC_ID as bigint) NSC_ID,m.MAT_ID,m.MAT_DESCRICAO,c.NSC_E,c.LN_ID_E "
                       "from NS_COMP c join MATERIAIS m on m.MAT_PK=c.MAT_PK where c.NS_SITUACAO=\"E\"") +
                   filtroC + QStringLiteral(" order by c.NSC_ID"));
         !q.Eof(); q.Next()) {
        const QString tipo = q.FieldByName("NSC_E").AsString().trimmed();
        const QString link = q.FieldByName("LN_ID_E").AsString().trimmed();
        // The two padding helpers take their arguments in different orders: PreencheEsquerda wants
        // the fill character first, PreencheDireita wants it last. The serial is aligned to the
        // right so that numbers line up.
        QString l = PreencheEsquerda(u' ', q.FieldByName("NSC_ID").AsString(), 14) + u' ' +
                    PreencheDireita(q.FieldByName("MAT_ID").AsString().trimmed() + u'-' +
                                        q.FieldByName("MAT_DESCRICAO").AsString().trimmed(),
                                    45, u' ') +
                    u' ' + PreencheDireita(Prefixo(tipo, link, false, false) + link, 22, u' ');
        // Runs one more query for each serial that came in on a note, so a long stock listing
        // costs about as many lookups as it has such rows.
        if (tipo == QStringLiteral("N")) l += DetalhesNotaEntrada(link);
        linhas << l;
    }
    Secao(QStringLiteral("Serie de Componentes"), ColunasEstoque, linhas, stl);

    linhas.clear();
    for (TNQuery q(QStringLiteral(
                       "select cast(p.NSP_ID as bigint) NSP_ID,m.MAT_ID,m.MAT_DESCRICAO,p.NSP_E,p.LN_ID_E "
                       "from NS_PROD p join MATERIAIS m on m.MAT_PK=p.MAT_PK where p.NS_SITUACAO=\"E\"") +
                   filtroP + QStringLiteral(" order by p.NSP_ID"));
         !q.Eof(); q.Next()) {
        const QString tipo = q.FieldByName("NSP_E").AsString().trimmed();
        const QString link = q.FieldByName("LN_ID_E").AsString().trimmed();
        // Products choose the prefix here instead of through Prefixo: types other than N and L get
        // four blanks, the length of "LP: ", which keeps their links aligned with the lot numbers.
        const QString prefixo = tipo == QStringLiteral("N")   ? QStringLiteral("NF ID: ")
                                : tipo == QStringLiteral("L") ? QStringLiteral("LP: ")
                                                              : Espacos(4);
        QString l = PreencheEsquerda(u' ', q.FieldByName("NSP_ID").AsString(), 14) + u' ' +
                    PreencheDireita(q.FieldByName("MAT_ID").AsString().trimmed() + u'-' +
                                        q.FieldByName("MAT_DESCRICAO").AsString().trimmed(),
                                    45, u' ') +
                    u' ' + PreencheDireita(prefixo + link, 20, u' ');
        if (tipo == QStringLiteral("N")) l += DetalhesNotaEntrada(link);
        linhas << l;
    }
    Secao(QStringLiteral("Serie de Produtos"), ColunasEstoque, linhas, stl);

    linhas.clear();
    for (TNQuery q(QStringLiteral(
                       "select f.NS_PK,f.NS_ID,m.MAT_ID,m.MAT_DESCRICAO from NS_FAB f join MATERIAIS m on "
                       "m.MAT_PK=f.MAT_PK where f.NS_SITUACAO=\"E\"") +
                   filtroF + QStringLiteral(" order by f.NS_ID"));
         !q.Eof(); q.Next()) {
        // Manufacturer serials are text, so they are aligned to the left in 30 characters and need
        // a column heading of their own.
        QString l = PreencheDireita(q.FieldByName("NS_ID").AsString().trimmed(), 30, u' ') + u' ' +
                    PreencheDireita(q.FieldByName("MAT_ID").AsString().trimmed() + u'-' +
                                        q.FieldByName("MAT_DESCRICAO").AsString().trimmed(),
                                    45, u' ');
        // NS_FAB is read here without an entry link, so the note comes from the movement table: an
        // entry (E) by note (type 1). It is searched by NS_PK because the printed serial text can
        // repeat between materials. A serial that entered some other way has no such row and its
        // line ends at the item.
        const QString nota = Campo(
            QStringLiteral("select first 1 cast(NS_DOC as bigint) from NS_FAB_MOV where NS_ES=\"E\" and "
                           "NS_TIP=\"1\" and NS_PK=") +
            q.FieldByName("NS_PK").AsString());
        if (!nota.isEmpty())
            l += u' ' + PreencheDireita(QStringLiteral("NF ID: ") + nota, 20, u' ') +
                 DetalhesNotaEntrada(nota);
        linhas << l;
    }
    Secao(QStringLiteral("Serie de Fabricante"),
          QStringLiteral(
              "Numero Serie                   Item                                          Entrada"),
          linhas, stl);
    return true;
}

// Lists the serials of one material in every situation, with entry and exit side by side, as
// neither query filters by NS_SITUACAO.
bool ListaNSMaterial(const QString& mat_id, QStringList& stl) {
    const QString codigo = mat_id.trimmed();
    if (codigo.isEmpty()) {
        MostraMensagem(QStringLiteral("Defina o código do ítem."));
        return false;
    }
    QString mat_pk;
    // Only C and P are accepted because the loop below reads just NS_COMP and NS_PROD.
    if (!MaterialControlado(codigo, QStringLiteral("CP"), mat_pk)) return false;
    TdmoB::CabecarioEmpresa(stl);
    stl << QStringLiteral("Consulta de Numeros de Serie de Um Item") << QStringLiteral("<hr>");
    stl << QStringLiteral("Ítem: ") + codigo + QStringLiteral(" - ") + TdmoB::MATDESCRICAO(codigo);
    const QString colunas = QStringLiteral(
        "  Numero Serie Item                                          Entrada                Saida");
    // Built once, since every row of both families belongs to this same material.
    const QString item = PreencheDireita(codigo + u'-' + TdmoB::MATDESCRICAO(codigo), 45, u' ');
    // Lets one loop serve two tables: each sql renames its columns to NS, E, LE, S and LS, the
    // names the loop reads, and takes the material key at %1. largura is the width of both link
    // columns. A new family needs the same five names.
    struct Familia {
        const char* titulo;
        const char* sql;
        int largura;
    };
    const Familia familias[] = {
        {"Serie de Componentes",
         "select cast(NSC_ID as bigint) NS,NSC_E E,LN_ID_E LE,NSC_S S,cast(LN_ID_S as bigint) LS from "
         "NS_COMP "
         "where MAT_PK=%1 order by NSC_ID",
         22},
        {"Serie de Produtos",
         "select cast(NSP_ID as bigint) NS,NSP_E E,LN_ID_E LE,NSP_S S,NOT_ID_S LS from NS_PROD where "
         "MAT_PK=%1 "
         "order by NSP_ID",
         20},
    };
    for (const Familia& f : familias) {
        QStringList linhas;
        for (TNQuery q(QString::fromLatin1(f.sql).arg(mat_pk)); !q.Eof(); q.Next()) {
            const QString e = q.FieldByName("E").AsString().trimmed(),
                          le = q.FieldByName("LE").AsString().trimmed();
            const QString s = q.FieldByName("S").AsString().trimmed(),
                          ls = q.FieldByName("LS").AsString().trimmed();
            const QString pe =
                e == QStringLiteral("A") && le.isEmpty() ? QString() : Prefixo(e, le, false, false);
            // The true argument selects the exit meaning of L: S = L with LS = 812 gives "PROD:
            // 812", padded to 22 for a component. A loose exit without a document leaves the
            // column blank.
            const QString ps =
                s == QStringLiteral("A") && ls.isEmpty() ? QString() : Prefixo(s, ls, true, false);
            linhas << PreencheEsquerda(u' ', q.FieldByName("NS").AsString(), 14) + u' ' + item + u' ' +
                          PreencheDireita(pe + le, f.largura, u' ') + u' ' +
                          PreencheDireita(ps + ls, f.largura, u' ');
        }
        Secao(QLatin1String(f.titulo), colunas, linhas, stl);
    }
    return true;
}

// The situation and history of the manufacturer serial at `q`'s row.
void SituacaoNSFabricante(TNQuery& q, QStringList& stl);

// Unlike the component query, the text is trimmed but not reduced to digits, because a
// manufacturer's serial may contain letters; TextoSQL turns it into a literal for the where
// clause.
bool ConsultaNSFabricante(QString& texto, QStringList& stl) {
    texto = texto.trimmed();
    if (texto.isEmpty()) return false;
    TNQuery q(
        QStringLiteral("select f.NS_PK,f.NS_SITUACAO,f.NS_TIP,cast(f.NS_DOC as bigint) NS_DOC,m.MAT_ID from "
                       "NS_FAB f left join MATERIAIS m on m.MAT_PK=f.MAT_PK where f.NS_ID=") +
        TextoSQL(texto) + QStringLiteral(" order by m.MAT_ID,f.NS_PK"));
    if (!CabecalhoConsulta(q, texto, QStringLiteral("Fabricante"), stl)) return false;
    // Two makers may print the same text: each product's serial is shown, none taken for another's.
    for (bool primeiro = true; !q.Eof(); q.Next(), primeiro = false) {
        // CabecalhoConsulta has already written the item line of the first row, so it is repeated
        // only from the second row on, after a rule that separates the products.
        if (!primeiro) {
            const QString mat_id = q.FieldByName("MAT_ID").AsString().trimmed();
            stl << QString() << QStringLiteral("<hr>")
                << QStringLiteral("NS: ") + EntreAspas(texto) + QStringLiteral("   Ítem: ") + mat_id +
                       QStringLiteral(" - ") + TdmoB::MATDESCRICAO(mat_id)
                << QString();
        }
        SituacaoNSFabricante(q, stl);
    }
    return true;
}

// Reads the current row of q without moving it, because the caller's loop does the advancing. The
// history is appended at the end in every case, even for a situation code that the table doesn't
// list.
void SituacaoNSFabricante(TNQuery& q, QStringList& stl) {
    const QString sit = q.FieldByName("NS_SITUACAO").AsString().trimmed();
    // direcao is null for the settled situations E and S, which print one line. The two-letter
    // codes are movements under way and name the side that the document line must mention.
    struct Texto {
        const char* sit;
        const char* texto;
        const char* direcao;
    };
    static const Texto textos[] = {
        {"E", "Situação Atual: ÍTEM EM ESTOQUE", nullptr},
        {"S", "Situação Atual: ÍTEM JA SAIU", nullptr},
        {"0E", "Situação Atual: ÍTEM ENTRANDO (CRIACAO)", "Entrada"},
        {"0S", "Situação Atual: ÍTEM SAINDO (CRIACAO)", "Saida"},
        {"SE", "Situação Atual: ÍTEM ENTRANDO (RETORNO)", "Entrada"},
        {"ES", "Situação Atual: ÍTEM SAINDO", "Saida"},
    };
    for (const Texto& t : textos) {
        if (sit != QLatin1String(t.sit)) continue;
        stl << QString::fromUtf8(t.texto);
        // Leaves only the table loop, so the history below is still written.
        if (!t.direcao) break;
        const QString direcao = QLatin1String(t.direcao);
        const QString tip = q.FieldByName("NS_TIP").AsString().trimmed();
        const QString doc = q.FieldByName("NS_DOC").AsString().trimmed();
        if (tip == QStringLiteral("1")) {
            const NotaInfo n = Nota(doc);
            stl << QStringLiteral("---") + direcao + QStringLiteral(" via Nota Fiscal: ID ") + doc +
                       QStringLiteral("   Nota Nº ") + n.num + QStringLiteral(" de ") + n.dh;
            stl << Espacos(3) + n.p_id + QStringLiteral(" - ") + n.nome;
            stl << QString();
        } else if (tip == QStringLiteral("3") && direcao == QStringLiteral("Entrada")) {
            stl << QStringLiteral("Entrada:     Lote de Producao ") + EntreAspas(doc) +
                       QStringLiteral(" de ") + DataLote(doc);
        } else if (tip == QStringLiteral("5")) {
            // The document of type 5 is a product serial, which is resolved to its material and
            // lot in the same way as a component's exit.
            const ProdutoInfo p = Produto(doc);
            stl << Espacos(16) + QStringLiteral("Producao: ") + p.mat_id + QStringLiteral(" - ") +
                       p.descricao;
            LinhaNumeroSerieProduto(16, doc, p, stl);
        } else {
            stl << Espacos(6) + direcao + QStringLiteral(" - Tipo não identificado.");
        }
        break;
    }
    HistoricoNSFabricante(q.FieldByName("NS_PK").AsInteger(), stl);
}

// Lists the movements from oldest to newest by NS_DH. A serial without movements gets no heading
// either.
void HistoricoNSFabricante(int ns_pk, QStringList& stl) {
    TNQuery q(QStringLiteral("select NS_ES,NS_TIP,cast(NS_DOC as bigint) NS_DOC,NS_DH from NS_FAB_MOV where "
                             "NS_PK=%1 order by NS_DH")
                  .arg(ns_pk));
    if (q.Eof()) return;
    stl << QString() << QStringLiteral("   Historico:");
    for (; !q.Eof(); q.Next()) {
        // Anything other than E is shown as an exit, a blank direction included.
        const bool entrada = q.FieldByName("NS_ES").AsString().trimmed() == QStringLiteral("E");
        const QString direcao = entrada ? QStringLiteral("Entrada") : QStringLiteral("Saida");
        const QString tip = q.FieldByName("NS_TIP").AsString().trimmed();
        const QString doc = q.FieldByName("NS_DOC").AsString().trimmed();
        stl << QString();
        // Types 1 and 2 both carry a note id and differ only in wording: 2 is the cancellation of
        // the note, so its direction is that of the reversal.
        if (tip == QStringLiteral("1") || tip == QStringLiteral("2")) {
            const NotaInfo n = Nota(doc);
            stl << Espacos(6) + direcao +
                       (tip == QStringLiteral("1")
                            ? QStringLiteral(" via Nota Fiscal: ID ")
                            : QStringLiteral(" via Cancelamento de Nota Fiscal: ID ")) +
                       doc + QStringLiteral("   Nota Nº ") + n.num + QStringLiteral(" de ") + n.dh;
            stl << Espacos(6) + n.p_id + QStringLiteral(" - ") + n.nome +
                       QStringLiteral(" Data Historico: ") + q.FieldByName("NS_DH").AsString();
        } else if (tip == QStringLiteral("3") && entrada) {
            stl << QStringLiteral("Entrada:     Lote de Producao ") + EntreAspas(doc) +
                       QStringLiteral(" de ") + DataLote(doc);
        } else if (tip == QStringLiteral("4") && !entrada) {
            // A lot's cancellation takes back what the lot brought in: its document is the lot.
            stl << Espacos(6) + direcao + QStringLiteral(" via cancelamento do Lote de Producao ") +
                       EntreAspas(doc) + QStringLiteral(" de ") + DataLote(doc);
        } else if (tip == QStringLiteral("5") || tip == QStringLiteral("4")) {
            // Type 4 arrives here only as an entry, because the branch above took its exits:
            // undoing a production gives the serial back, and the document is then a product
            // serial. Swapping the two branches would look up a lot number as a product serial.
            const ProdutoInfo p = Produto(doc);
            stl << Espacos(6) + direcao +
                       (tip == QStringLiteral("5") ? QStringLiteral(" via Producao: ")
                                                   : QStringLiteral(" via cancelamento Producao: ")) +
                       p.mat_id + QStringLiteral(" - ") + p.descricao;
            LinhaNumeroSerieProduto(6, doc, p, stl);
            // The product's exit note is shown for a production but not for its cancellation,
            // since after that the serial is no longer part of the product.
            if (tip == QStringLiteral("5") && p.nsp_s == QStringLiteral("N") && !p.not_id_s.isEmpty()) {
                const NotaInfo n = Nota(p.not_id_s);
                stl << Espacos(12) + QStringLiteral("Saida Produto: Nota Fiscal: ") + n.num +
                           QStringLiteral(" de ") + n.dh;
                stl << Espacos(12) + QStringLiteral("Pessoa: ") + n.p_id + QStringLiteral(" - ") + n.nome;
            }
        } else {
            stl << Espacos(6) + direcao + QStringLiteral(" - Tipo não identificado.");
        }
    }
}

} // namespace SerieConsultas

RelatoriosNumeroSerie& RelatoriosNS() {
    // One object for the whole program, built on the first call and kept until exit. Callers
    // receive a reference to it, so whatever one changes in it the others see.
    static RelatoriosNumeroSerie r;
    return r;
}
