#include "taxbooks/efd_blocos.h"

#include "core/arquivostexto.h"
#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "platform/caminhos.h"
#include "platform/codepage.h"
#include "taxbooks/efd_campos.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/gravacao_sped.h"
#include "taxrules/aliquotas_icms.h"
#include "taxrules/consumidor_final.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <iterator>

namespace {

// Where each collected value sits, by its upper-case form (collections ignore case).
QHash<QString, int> IndiceColecao(const QStringList& colecao) {
    QHash<QString, int> indice;
    for (int i = 0; i < colecao.size(); ++i)
        indice.insert(colecao[i].trimmed().toUpper(), i);
    return indice;
}

// Entries the registry has no row for would reach the file as bare codes: they are reported and left
// out, so every line of the file stays a register line.
void RetiraNaoCadastrados(QStringList& colecao, const QList<bool>& feitos, const QString& mensagem) {
    QStringList ficam;
    for (int i = 0; i < colecao.size(); ++i) {
        if (feitos[i])
            ficam << colecao[i];
        else
            MostraMensagem(mensagem + colecao[i]);
    }
    colecao = ficam;
}

// The city table holds names without accents or quotes, in upper case.
QString NomeMunicipio(const QString& cidade) {
    return RemoveAcentos(RemoveAspas(cidade.trimmed())).toUpper();
}

QString BuscaCodigoMunicipio(const QString& uf, const QString& nome) {
    return Bdfb->SelectUmValor(QStringLiteral("select codigo from ta_cidade where ") +
                               CampoIgualTexto(QStringLiteral("uf"), uf) + QStringLiteral(" and ") +
                               CampoIgualTexto(QStringLiteral("nome"), nome));
}

QString CodigoMunicipio(const QString& uf, const QString& cidade, QHash<QString, QString>& cache) {
    const QString nome = NomeMunicipio(cidade);
    const QString chave = uf + u'|' + nome;
    auto achado = cache.constFind(chave);
    if (achado != cache.constEnd()) return *achado;
    const QString codigo = BuscaCodigoMunicipio(uf, nome);
    cache.insert(chave, codigo);
    return codigo;
}

void Participantes(QStringList& participantes) {
    if (participantes.isEmpty()) return;
    const QHash<QString, int> indice = IndiceColecao(participantes);
    QList<bool> feitos(participantes.size(), false);
    QHash<QString, QString> municipios;
    TNQuery q(QStringLiteral("select p_id,p_uf,p_pfpj,p_cpf_cnpj,p_IE,p_cidade,p_endereco,p_nome,p_cod_pais,"
                             "p_nro,p_complemento,p_bairro from cliente"));
    for (; !q.Eof(); q.Next()) {
        const QString id = q.FieldByName(QStringLiteral("P_ID")).AsString().trimmed();
        const auto posicao = indice.constFind(id.toUpper());
        if (posicao == indice.constEnd()) continue;
        const QString uf = q.FieldByName(QStringLiteral("P_UF")).AsString().trimmed();
        const QString pfpj = q.FieldByName(QStringLiteral("P_PFPJ")).AsString().trimmed();
        const QString documento = q.FieldByName(QStringLiteral("P_CPF_CNPJ")).AsString().trimmed();
        const bool exterior = uf == u"EX";
        const bool empresa = pfpj == u"J" && !exterior;
        // A person registered for ICMS (a rural producer) has an IE as a company has (Guia Prático EFD
        // ICMS/IPI, 0150 field 07); abroad there is none.
        QString ie;
        if (!exterior) {
            ie = NormalizaIE(q.FieldByName(QStringLiteral("P_IE")).AsString());
            if (SemInscricaoEstadual(ie)) ie.clear();
        }
        QString pais = q.FieldByName(QStringLiteral("P_COD_PAIS")).AsString().trimmed();
        if (pais.isEmpty()) pais = QStringLiteral("1058");
        QString endereco = LimpaTextoSped(q.FieldByName(QStringLiteral("P_ENDERECO")).AsString()).trimmed();
        if (endereco.isEmpty()) endereco = QStringLiteral(".");
        participantes[*posicao] = LinhaSped(
            QStringLiteral("0150"),
            {id, LimpaTextoSped(q.FieldByName(QStringLiteral("P_NOME")).AsString()).trimmed(), pais,
             empresa ? documento : QString(), pfpj == u"F" && !exterior ? documento : QString(), ie,
             CodigoMunicipio(uf, q.FieldByName(QStringLiteral("P_CIDADE")).AsString(), municipios), QString(),
             CortaTexto(endereco, 60),
             CortaTexto(LimpaTextoSped(q.FieldByName(QStringLiteral("P_NRO")).AsString()), 10),
             CortaTexto(LimpaTextoSped(q.FieldByName(QStringLiteral("P_COMPLEMENTO")).AsString()), 60),
             CortaTexto(LimpaTextoSped(q.FieldByName(QStringLiteral("P_BAIRRO")).AsString()), 60)});
        feitos[*posicao] = true;
    }
    RetiraNaoCadastrados(participantes, feitos, QStringLiteral("Participante não cadastrado: "));
}

// The units already written, and their 0190 lines.
struct Unidades {
    QStringList escritas;
    QStringList& linhas;
    QStringList* avisos;

    // DESCR is obligatory: a unit the registry doesn't name is described by its own code.
    void Garante(const QString& unidade, const QString& nome) {
        if (escritas.contains(unidade)) return;
        escritas << unidade;
        const QString descricao = LimpaTextoSped(nome).trimmed();
        linhas << LinhaSped(QStringLiteral("0190"), {unidade, descricao.isEmpty() ? unidade : descricao});
    }

    void Avisa(const QString& aviso) const {
        if (avisos)
            *avisos << aviso;
        else
            MostraMensagem(aviso);
    }
};

// The company's own state's internal rate for a product on `dia`, from the dated tax rules; read once per
// NCM and PPB mark in one file (`lidas`), for the month's products share a few of them.
QString AliquotaInterna(QHash<QString, QString>& lidas, const QString& ncm, bool ppb, QDate dia) {
    const QString chave = ncm + (ppb ? QStringLiteral("|S") : QStringLiteral("|N"));
    if (const auto lida = lidas.constFind(chave); lida != lidas.constEnd()) return *lida;
    Moeda fcp, baseDifal;
    const QString aliquota =
        SpedValor(TdmoB::AliqIcmsInterna(UFEmpresa, ppb, ncm, fcp, QDateTime(dia, QTime(0, 0)), baseDifal));
    lidas.insert(chave, aliquota);
    return aliquota;
}

void Itens(QStringList& itens, Unidades& unidades, bool cest, QDate fim) {
    if (itens.isEmpty()) return;
    const QHash<QString, int> indice = IndiceColecao(itens);
    QList<bool> feitos(itens.size(), false);
    QHash<QString, QString> aliquotas;
    TNQuery q(QStringLiteral(
        "select mat_id,mat_tipop,mat_unid,mat_ncm,mat_descricao,mat_ppb,mat_cest from materiais"));
    for (; !q.Eof(); q.Next()) {
        const QString id = q.FieldByName(QStringLiteral("MAT_ID")).AsString().trimmed();
        const auto posicao = indice.constFind(id.toUpper());
        if (posicao == indice.constEnd() || feitos[*posicao]) continue;
        const QString unidade = q.FieldByName(QStringLiteral("MAT_UNID")).AsString().toUpper().trimmed();
        if (!unidades.escritas.contains(unidade)) {
            const QString nome = Bdfb->SelectUmValor(QStringLiteral("select un_nome from unidade_m where ") +
                                                     CampoIgualTexto(QStringLiteral("un_id"), unidade))
                                     .trimmed();
            if (nome.isEmpty())
                unidades.Avisa(QStringLiteral("Unidade de medida não cadastrada: ") + id +
                               QStringLiteral(" -> ") + unidade);
            unidades.Garante(unidade, nome);
        }
        const QString ncm = SoNumeros(q.FieldByName(QStringLiteral("MAT_NCM")).AsString());
        // the genre is the NCM's chapter (table 4.2.1: 00 services, 01 to 97): none for a product without
        // an NCM (99999999 here), whose "99" the validator refuses
        const bool semNcm = ncm == u"99999999";
        const QString genero = !semNcm && ncm.size() == 8 ? ncm.left(2) : QString();
        QStringList campos{
            id,
            LimpaTextoSped(q.FieldByName(QStringLiteral("MAT_DESCRICAO")).AsString()).trimmed(),
            QString(),
            QString(),
            unidade,
            TipoItemSped(q.FieldByName(QStringLiteral("MAT_TIPOP")).AsString()),
            semNcm ? QString() : ncm,
            QString(),
            genero,
            QString(),
            AliquotaInterna(aliquotas, ncm,
                            q.FieldByName(QStringLiteral("MAT_PPB")).AsString().trimmed() == u"S", fim)};
        // field 13: the product's own CEST, the one its notes state
        if (cest) campos << q.FieldByName(QStringLiteral("MAT_CEST")).AsString().trimmed();
        itens[*posicao] = LinhaSped(QStringLiteral("0200"), campos);
        feitos[*posicao] = true;
    }
    // The two items that are not products.
    const QString sufixo = cest ? QStringLiteral("|") : QString();
    if (const int p = PosicaoColecao(itens, QStringLiteral("SEMITEM")); p && !feitos[p - 1]) {
        unidades.Garante(QStringLiteral("UN"), QStringLiteral("UNIDADE"));
        itens[p - 1] = QStringLiteral("|0200|SEMITEM|SEM ITEM|||UN|99|||00||") +
                       AliquotaInterna(aliquotas, {}, false, fim) + u'|' + sufixo;
        feitos[p - 1] = true;
    }
    if (const int p = PosicaoColecao(itens, QStringLiteral("ALUGUEL")); p && !feitos[p - 1]) {
        unidades.Garante(QStringLiteral("UN"), QStringLiteral("UNIDADE"));
        itens[p - 1] = QStringLiteral("|0200|ALUGUEL|ALUGUEL|||UN|99|||00||0|") + sufixo;
        feitos[p - 1] = true;
    }
    RetiraNaoCadastrados(itens, feitos, QStringLiteral("Produto não cadastrado: "));
}

// Services carry the unit "UN", whose 0190 line is written with them, so their 0200 never names a
// unit the file doesn't describe. A service is TIPO_ITEM 09 "Serviços" of genre 00 "Serviço" (table
// 4.2.1), not 99 "Outras".
void Servicos(QStringList& servicos, Unidades& unidades, bool cest) {
    QList<bool> feitos(servicos.size(), false);
    for (int i = 0; i < servicos.size(); ++i) {
        const QString codigo = servicos[i].trimmed();
        TNQuery q(QStringLiteral("select descr_item from sped_0200_serv where ") +
                  CampoIgualTexto(QStringLiteral("cod_item"), codigo));
        if (q.Eof()) continue;
        unidades.Garante(QStringLiteral("UN"), QStringLiteral("UNIDADE"));
        QStringList campos{codigo,
                           LimpaTextoSped(q.FieldByName(QStringLiteral("DESCR_ITEM")).AsString()).trimmed(),
                           QString(),
                           QString(),
                           QStringLiteral("UN"),
                           QStringLiteral("09"),
                           QString(),
                           QString(),
                           QStringLiteral("00"),
                           QString(),
                           QStringLiteral("0")};
        if (cest) campos << QString();
        servicos[i] = LinhaSped(QStringLiteral("0200"), campos);
        feitos[i] = true;
    }
    RetiraNaoCadastrados(servicos, feitos, QStringLiteral("Serviço não cadastrado: "));
}

void Contas(QStringList& contas) {
    if (contas.isEmpty()) return;
    const QHash<QString, int> indice = IndiceColecao(contas);
    QList<bool> feitos(contas.size(), false);
    TNQuery q(
        QStringLiteral("select dt_alt,cod_nat_cc,ind_cta,nivel,cod_cta,nome_cta,cnpj_est from sped_0500"));
    for (; !q.Eof(); q.Next()) {
        const QString codigo = q.FieldByName(QStringLiteral("COD_CTA")).AsString();
        const auto posicao = indice.constFind(codigo.trimmed().toUpper());
        if (posicao == indice.constEnd() || feitos[*posicao]) continue;
        contas[*posicao] = LinhaSped(
            QStringLiteral("0500"), {SpedData(q.FieldByName(QStringLiteral("DT_ALT")).AsDate()),
                                     q.FieldByName(QStringLiteral("COD_NAT_CC")).AsString(),
                                     q.FieldByName(QStringLiteral("IND_CTA")).AsString().trimmed(),
                                     q.FieldByName(QStringLiteral("NIVEL")).AsString(), codigo,
                                     q.FieldByName(QStringLiteral("NOME_CTA")).AsString().trimmed().toUpper(),
                                     QString(), q.FieldByName(QStringLiteral("CNPJ_EST")).AsString()});
        feitos[*posicao] = true;
    }
    RetiraNaoCadastrados(contas, feitos, QStringLiteral("Conta contábil não cadastrada: "));
}

} // namespace

void GeraBloco0Cadastros(const QString& op, QStringList& participantes, QStringList& itens,
                         QStringList& unidades, QStringList& naturezas, QStringList& textos,
                         QStringList& servicos, QStringList& contas, QDate fim, QStringList* avisos) {
    const bool cest = op == u"7" && fim >= QDate(2017, 1, 1);
    Participantes(participantes);
    Unidades escritas{{}, unidades, avisos};
    Itens(itens, escritas, cest, fim);
    // A bar inside a text would split its field.
    for (int i = 0; i < naturezas.size(); ++i)
        naturezas[i] = LinhaSped(QStringLiteral("0400"),
                                 {QString::number(i + 1), LimpaTextoSped(naturezas[i].trimmed())});
    for (int i = 0; i < textos.size(); ++i)
        textos[i] = LinhaSped(QStringLiteral("0450"), {QString::number(i + 1), LimpaTextoSped(textos[i])});
    Servicos(servicos, escritas, cest);
    Contas(contas);
}

void GeraBloco0Cadastros(const QString& op, ColecoesSped& c, QDate fim, QStringList* avisos) {
    GeraBloco0Cadastros(op, c.participantes, c.itens, c.unidades, c.naturezas, c.textos, c.servicos, c.contas,
                        fim, avisos);
}

QString CodigoMunicipioEmpresa(const QString& municipio) {
    const QString nome = NomeMunicipio(municipio);
    const QString codigo = nome.isEmpty() ? QString() : BuscaCodigoMunicipio(UFEmpresa, nome);
    if (codigo.isEmpty()) MostraMensagem(QStringLiteral("Cidade Inexistente"));
    return codigo;
}

void GeraBloco9(QStringList& arquivo) {
    ContagemRegistros contagem;
    for (const QString& linha : std::as_const(arquivo))
        contagem.Conta(linha);
    arquivo << LinhasBloco9(contagem, arquivo.size());
}

bool LinhaContabilistaSped(QStringList& arquivo) {
    TNQuery contador(QStringLiteral("select * from contador"));
    if (contador.Eof()) {
        MostraMensagem(
            QStringLiteral("É necessário definir os dados do CONTABILISTA.\nO arquivo não será gerado."));
        return false;
    }
    QStringList campos;
    for (const char* coluna : {"NOME", "CPF", "CRC", "CNPJ", "CEP", "ENDERECO", "NUMERO", "COMPLEMENTO",
                               "BAIRRO", "FONE", "FAX", "EMAIL", "COD_MUNICIPIO"}) {
        const bool telefone = qstrcmp(coluna, "FONE") == 0 || qstrcmp(coluna, "FAX") == 0;
        campos << (telefone ? TelefoneSped(CampoSped(contador, coluna)) : TextoSped(contador, coluna));
    }
    arquivo << LinhaSped(QStringLiteral("0100"), campos);
    return true;
}

QString TipoItemSped(const QString& tipop) {
    static const char* const tipos[] = {"01", "00", "01", "04", "07", "02", "08", "06", "99"};
    bool ok = true;
    const int tipo = tipop.trimmed().isEmpty() ? 0 : tipop.trimmed().toInt(&ok);
    if (!ok || tipo < 0 || tipo >= int(std::size(tipos))) return QStringLiteral("99");
    return QLatin1String(tipos[tipo]);
}
