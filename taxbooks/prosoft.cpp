// The run of the accounting-system export: the pending check, then the entries, exits and participants
// files, each kept under a temporary name until the whole run is through.
#include "taxbooks/prosoft.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/gravaarquivo.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "fiscaldocs/modnota.h"
#include "notes/nota_vs_itens.h"
#include "platform/caminhos.h"
#include "shell/autorizacao_administrador.h"
#include "shell/instalacao.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"
#include "taxrules/cfop.h"
#include "taxrules/consumidor_final.h"
#include "taxrules/divisao_cfop.h"
#include "taxrules/moeda_lista.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

namespace {

struct NotaProsoft {
    int id = 0;
    QString statusXml, es, modelo, uf, lanEmi, serie, numero, ic, fpcT;
    bool naoAutorizada = false; // by the books' own rule: listed as pending, never exported
    QString pId;                // empty when the note has none
    QString destCmun, destDocumento, destIe;
    QDate dh, dhEmi;

    bool Consumidor() const { return modelo.trimmed() == u"65"; }
    bool NaoAutorizada() const { return naoAutorizada; }
};

// Only well-formed ids of the typed filter reach the statement.
QString FiltroIds(const QString& ids) {
    QStringList numeros;
    for (const QString& pedaco : ids.split(u',')) {
        bool ok = false;
        const int id = pedaco.trimmed().toInt(&ok);
        if (ok) numeros << NumeroSQL(id);
    }
    return QStringLiteral(" and a.not_id in(") +
           (numeros.isEmpty() ? QStringLiteral("-1") : numeros.join(u',')) + u')';
}

std::vector<NotaProsoft> NotasDoPeriodo(QDate ini, QDate fim, const QString& ids) {
    // A note without operation type is no service note: it is exported.
    QString sql =
        QStringLiteral("select a.not_id,a.not_status_xml,a.not_es,a.not_modelo,a.p_id,a.not_uf,a.not_dh_emi,"
                       "a.not_dh,a.not_num,a.not_lan_emi,a.not_serie,a.not_ic,a.not_fpc_t,b.dest_cmun,"
                       "b.dest_cnpj_cpf,b.dest_ie,iif(") +
        NotaConfirmadaSQL(QStringLiteral("a.")) +
        QStringLiteral(",0,1) as nao_autorizada from notas a left join notas_dest b on a.not_id=b.not_id "
                       "where (a.not_posicao<>'T' or a.not_es='S' or a.not_posicao is null) and (") +
        NotaConfirmadaSQL(QStringLiteral("a.")) + QStringLiteral(" or a.not_situacao='N' and ") +
        NotaNaoAutorizadaSQL(QStringLiteral("a.")) + QStringLiteral(") and ") +
        PeriodoSQL(QStringLiteral("a.not_dh"), ini, fim) +
        QStringLiteral(" and a.not_dh_c is null and (a.not_ct is null or a.not_ct<>240)");
    if (!ids.trimmed().isEmpty()) sql += FiltroIds(ids);
    sql += QStringLiteral(" order by a.not_dh,a.not_id");
    std::vector<NotaProsoft> notas;
    for (TNQuery q(sql); !q.Eof(); q.Next()) {
        auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
        NotaProsoft n;
        n.id = campo("NOT_ID").AsInteger();
        n.statusXml = campo("NOT_STATUS_XML").AsString().trimmed();
        n.naoAutorizada = campo("NAO_AUTORIZADA").AsInteger() == 1;
        n.es = campo("NOT_ES").AsString().trimmed();
        n.modelo = campo("NOT_MODELO").AsString();
        n.uf = campo("NOT_UF").AsString().trimmed();
        n.lanEmi = campo("NOT_LAN_EMI").AsString().trimmed();
        n.serie = campo("NOT_SERIE").AsString().trimmed();
        n.numero = QString::number(static_cast<qint64>(campo("NOT_NUM").AsFloat()));
        n.ic = campo("NOT_IC").AsString();
        n.fpcT = campo("NOT_FPC_T").AsString();
        n.pId = campo("P_ID").IsNull() ? QString() : campo("P_ID").AsString();
        n.destCmun = campo("DEST_CMUN").AsString();
        n.destDocumento = campo("DEST_CNPJ_CPF").AsString().trimmed();
        n.destIe = campo("DEST_IE").AsString();
        n.dh = campo("NOT_DH").AsDate();
        n.dhEmi = campo("NOT_DH_EMI").IsNull() ? QDate() : campo("NOT_DH_EMI").AsDate();
        notas.push_back(n);
    }
    return notas;
}

// What holds the export back; `naoGravadas` gets the roundings and corrections of notes the export leaves
// to the note's own check (it writes no note), which hold nothing back.
QStringList Pendencias(const std::vector<NotaProsoft>& notas, QStringList& naoGravadas) {
    QStringList pendencias;
    for (const NotaProsoft& n : notas) {
        TdmoB::Nota_VS_ItensSemGravar(n.id, pendencias, naoGravadas);
        if (n.NaoAutorizada())
            pendencias << QStringLiteral("Nota ID: ") + PreencheEsquerda(u' ', QString::number(n.id), 7) +
                              QStringLiteral("  ") + n.es +
                              QStringLiteral("  Nota eletrônica não autorizada.");
    }
    return pendencias;
}

QString Chave(int not_id) {
    int dv = 0;
    try {
        return TModNotaClass::Chave_Acesso_NFE(not_id, dv, false);
    } catch (const ErroConversao&) {
        // A note whose data can't make a key goes without one rather than stopping the export.
        return {};
    }
}

// One file in the work folder and its copy in the chosen folder, fed with the same lines.
struct ParArquivos {
    ParArquivos(const QString& trabalho, const QString& escolhido)
        : trabalho(trabalho), escolhido(escolhido) {}
    ArquivoEmConstrucao trabalho, escolhido;
    QStringList pendentes;

    bool Cria() { return trabalho.Cria() && escolhido.Cria(); }
    void Descarrega() {
        trabalho.Anexa(pendentes);
        escolhido.Anexa(pendentes);
        pendentes.clear();
    }
    // The name of a file whose writing failed; empty when both are whole so far.
    QString Falha() const {
        if (!trabalho.Ok()) return trabalho.Nome();
        if (!escolhido.Ok()) return escolhido.Nome();
        return {};
    }
    // Both moved to their places; the name of the one that could not be, else empty.
    QString Conclui() {
        if (!trabalho.Conclui()) return trabalho.Nome();
        if (!escolhido.Conclui()) return escolhido.Nome();
        return {};
    }
};

struct ValoresPartes {
    QStringList cfop, bc, vicms, outrasIcms, vp, fs, vipi, bcIpi, outrasIpi, vpis, vcofins, vt, aliq, cc,
        despesa, bcSt, vicmsSt;
};

} // namespace

QString CodigoEmpresaProsoft() {
    return CampoFixoEsquerda(u'0',
                             Bdfb->SelectUmValor(QStringLiteral("select cod_prosoft from config")).trimmed(),
                             3, QStringLiteral("código da empresa"));
}

bool GeraProsoft(TfrmAF& form) {
    QString ext;
    try {
        ext = CodigoEmpresaProsoft();
    } catch (const CampoNaoCabe& e) {
        MostraMensagem(e.Mensagem() + QStringLiteral(" Os arquivos não foram gerados."));
        return false;
    }
    const QString escolhido = EscolheArquivoExportacao()(
        QStringLiteral("P.") + ext, QStringLiteral("Arquivo Texto Prosoft|*.") + ext, ext);
    if (escolhido.isEmpty()) return false;
    QDate ini, fim;
    if (!IntervaloDiasAF(form, ini, fim)) return false;

    const std::vector<NotaProsoft> notas = NotasDoPeriodo(ini, fim, form.ids_filtragem);
    QStringList naoGravadas;
    const QStringList pendencias = Pendencias(notas, naoGravadas);
    // The files are written outside the database: recorded once they were.
    std::optional<Autorizacao> autorizacao;
    if (pendencias.isEmpty() && !naoGravadas.isEmpty()) TdmoB::TelaRelatorioWeb(naoGravadas);
    if (!pendencias.isEmpty()) {
        TdmoB::TelaRelatorioWeb(pendencias + naoGravadas);
        MostraMensagem(
            QStringLiteral("Não foi possível gerar os arquivos. Relatório de pendências foi gerado."));
        autorizacao = PedeAutorizacao(OperacaoGuardada::ExportarProsoftComPendencias);
        if (!autorizacao) return false;
    }

    const QString pastaTrabalho = QStringLiteral("c:\\tempzorb\\Prosoft");
    if (!CriaPastas(pastaTrabalho)) {
        AvisaPastaNaoCriada(pastaTrabalho);
        return false;
    }
    const QString prefixo = pastaTrabalho + QStringLiteral("\\P_") + QString::number(form.updA->Position()) +
                            u'_' + ZerosEsquerda(form.updM->Position(), 2) + u'_';
    const QString pastaEscolhida = QFileInfo(escolhido).absolutePath() + u'/';
    ParArquivos entradas(prefixo + QStringLiteral("ENTRADA.") + ext,
                         pastaEscolhida + QStringLiteral("ENTRADA.") + ext);
    ParArquivos saidas(prefixo + QStringLiteral("SAIDA.") + ext,
                       pastaEscolhida + QStringLiteral("SAIDA.") + ext);
    ParArquivos terceiros(prefixo + QStringLiteral("TERCEIROS.TXT"),
                          pastaEscolhida + QStringLiteral("TERCEIROS.TXT"));
    const std::array<ParArquivos*, 3> pares{&entradas, &saidas, &terceiros};
    for (ParArquivos* par : pares)
        if (!par->Cria()) {
            AvisaArquivoNaoGravado(par->trabalho.Ok() ? par->escolhido.Nome() : par->trabalho.Nome());
            return false;
        }

    const bool grupo = LeDadosInstalacao().EhDoGrupo(CNPJEmpresa);
    const QDate hoje = DataHoraServidor.date();
    QSet<QString> participantes, sequencias;
    int contador = 0;
    for (const NotaProsoft& n : notas) {
        try {
            form.setWindowTitle(TituloProgressoAF(form.op, contador++));
            ParteProsoft p;
            const bool eletronica = grupo && !n.statusXml.isEmpty();
            p.modelo = !eletronica ? QStringLiteral("NF   ")
                                   : (n.Consumidor() ? QStringLiteral("NFC-E") : QStringLiteral("NF-E "));
            p.chave = eletronica ? Chave(n.id) : QString();

            if (!n.Consumidor()) {
                const QString chave = ZerosEsquerda(n.pId.toLongLong(), 10) + n.destIe + n.uf;
                if (!participantes.contains(chave)) {
                    participantes.insert(chave);
                    GeraTerceirosProsoft(n.pId.toInt(), n.id, n.destIe, terceiros.pendentes, hoje,
                                         [&terceiros](QStringList&) { terceiros.Descarrega(); });
                }
            }

            ValoresPartes v;
            TdmoB::acha_divisao_impostos(n.id, v.cfop, v.bc, v.vicms, v.outrasIcms, v.vp, v.fs, v.vipi,
                                         v.bcIpi, v.outrasIpi, v.vpis, v.vcofins, v.vt, v.aliq, v.cc,
                                         v.despesa, v.bcSt, v.vicmsSt);
            if (!n.Consumidor()) {
                p.documento = n.uf == u"EX" ? QStringLiteral("00000000000000") : n.destDocumento;
                p.ie = NormalizaIE(n.destIe);
                p.municipio = n.destCmun;
            }
            p.uf = n.uf;
            p.serie = n.serie;
            p.numero = n.numero;
            p.ic = n.ic;
            p.fpcT = n.fpcT;
            p.dh = n.dh;
            p.dhEmi = n.dhEmi;
            p.emissor = n.lanEmi == u"E" ? QStringLiteral("15 ") : QStringLiteral("   ");
            const bool entrada = n.es == u"E";
            for (qsizetype i = 0; i < v.cfop.size(); ++i) {
                p.cfop = v.cfop[i];
                p.cc = v.cc.value(i);
                p.vp = MoedaDaLista(v.vp.value(i));
                p.bc = MoedaDaLista(v.bc.value(i));
                p.vicms = MoedaDaLista(v.vicms.value(i));
                p.outrasIcms = MoedaDaLista(v.outrasIcms.value(i));
                p.aliq = MoedaDaLista(v.aliq.value(i));
                p.bcIpi = MoedaDaLista(v.bcIpi.value(i));
                p.vipi = MoedaDaLista(v.vipi.value(i));
                p.outrasIpi = MoedaDaLista(v.outrasIpi.value(i));
                p.vt = MoedaDaLista(v.vt.value(i));
                p.isentoIpi = SemInscricaoEstadual(n.destIe) && p.vipi > Moeda() ? QStringLiteral("1")
                                                                                 : QStringLiteral("0");
                const bool dentroPisCofins = TCfopClass::CFOP_Inside_Pis_Cofins(p.cfop.toInt());
                if (!grupo)
                    p.operacao = QStringLiteral("      ");
                else if (!dentroPisCofins)
                    p.operacao = QStringLiteral("000103");
                else
                    p.operacao =
                        entrada && n.uf == u"AM" ? QStringLiteral("000102") : QStringLiteral("000001");

                if (entrada) {
                    // The digit is taken also by a part left out below, as the numbering always did.
                    const QString base =
                        PreencheEsquerda(u'0', n.pId, 10) + PreencheEsquerda(u'0', n.numero, 9);
                    p.sequencia = 4;
                    for (int k = 0; k <= 3; ++k)
                        if (!sequencias.contains(base + QString::number(k))) {
                            sequencias.insert(base + QString::number(k));
                            p.sequencia = k;
                            break;
                        }
                    if (!n.NaoAutorizada()) entradas.pendentes << RegistroEntradaProsoft(p);
                    if (entradas.pendentes.size() > 100) entradas.Descarrega();
                } else {
                    p.sequencia = int(i);
                    if (!n.NaoAutorizada()) saidas.pendentes << RegistroSaidaProsoft(p);
                    if (saidas.pendentes.size() > 100) saidas.Descarrega();
                }
            }
        } catch (CampoNaoCabe& e) {
            // The temporary files go with their objects: nothing of the run is left.
            e.NoRegistro(QStringLiteral("Nota ID ") + QString::number(n.id) + u' ' + n.es +
                         QStringLiteral(" nº ") + n.numero);
            MostraMensagem(e.Mensagem() + QStringLiteral(" Os arquivos não foram gerados."));
            return false;
        }
    }

    // All six in place or none: a file that failed is named and the others keep their last version.
    QString falhou;
    for (ParArquivos* par : pares) {
        par->Descarrega();
        if (falhou.isEmpty()) falhou = par->Falha();
    }
    for (ParArquivos* par : pares)
        if (falhou.isEmpty()) falhou = par->Conclui();
    if (!falhou.isEmpty()) {
        for (ParArquivos* par : pares) {
            par->trabalho.Descarta();
            par->escolhido.Descarta();
        }
        AvisaArquivoNaoGravado(falhou);
        return false;
    }
    if (autorizacao) autorizacao->RegistraSo();
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso:\r") + escolhido);
    return true;
}
