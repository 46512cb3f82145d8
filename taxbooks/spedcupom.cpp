// The run of the coupon file: company registers, the note reconciliation, transport documents, the
// February inventory total, the fiscal printers, block 0 from the collections, blocks C to 1 and 9.
#include "taxbooks/spedcupom.h"

#include "core/bdfb.h"
#include "core/consulta.h"
#include "core/dialogos.h"
#include "core/numerosdatas.h"
#include "core/relatorioweb.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/varglobal.h"
#include "notes/nota_vs_itens.h"
#include "platform/caminhos.h"
#include "taxbooks/apuracao_fundo_proprio.h"
#include "taxbooks/arquivos_exportacao.h"
#include "taxbooks/efd_blocos.h"
#include "taxbooks/efd_campos.h"
#include "taxbooks/efd_codigos_receita.h"
#include "taxbooks/efd_icms_bloco_d.h"
#include "taxbooks/efd_icms_bloco_e.h"
#include "taxbooks/efd_linhas.h"
#include "taxbooks/frmaf.h"
#include "taxbooks/updown.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// 0000, 0001, 0005 and 0100; false when the run is to end (told already).
bool RegistrosEmpresa(ExecucaoSpedCupom& e) {
    TNQuery cfg(QStringLiteral("select pro_municipio,pro_industrial,pro_nome,pro_ie,pro_im,pro_suframa,"
                               "nome_fantasia,pro_cep,pro_logradouro,pro_numero,pro_complemento,pro_bairro,"
                               "pro_tel,pro_fax,pro_email from config"));
    const QString codMun = CodigoMunicipioEmpresa(CampoSped(cfg, "PRO_MUNICIPIO"));
    if (codMun.isEmpty()) return false;
    const QString indAtiv =
        CampoSped(cfg, "PRO_INDUSTRIAL").trimmed() == u"S" ? QStringLiteral("0") : QStringLiteral("1");
    const QString nome = LimpaTextoSped(CampoSped(cfg, "PRO_NOME"));
    e.arquivo << LinhaSped(QStringLiteral("0000"),
                           {VersaoLeiauteSpedCupom(e.fim), e.codFin, SpedData(e.ini), SpedData(e.fim),
                            CortaTexto(nome, 100), CNPJEmpresa, QString(), UFEmpresa,
                            TextoSped(cfg, "PRO_IE"), codMun, TextoSped(cfg, "PRO_IM"),
                            TextoSped(cfg, "PRO_SUFRAMA"), QStringLiteral("B"), indAtiv})
              << QStringLiteral("|0001|0|");
    QString fantasia = TextoSped(cfg, "NOME_FANTASIA");
    if (fantasia.isEmpty()) fantasia = CortaTexto(nome, 60);
    e.arquivo << LinhaSped(QStringLiteral("0005"),
                           {fantasia, CortaTexto(TextoSped(cfg, "PRO_CEP"), 8),
                            CortaTexto(TextoSped(cfg, "PRO_LOGRADOURO"), 60), TextoSped(cfg, "PRO_NUMERO"),
                            TextoSped(cfg, "PRO_COMPLEMENTO"), TextoSped(cfg, "PRO_BAIRRO"),
                            TelefoneSped(CampoSped(cfg, "PRO_TEL")), TelefoneSped(CampoSped(cfg, "PRO_FAX")),
                            TextoSped(cfg, "PRO_EMAIL")});

    return LinhaContabilistaSped(e.arquivo);
}

// The note reconciliation of the interval; it adds lines to the listing only, those of the roundings and
// corrections a note needs among them: the file writes no note.
void ConfereNotas(ExecucaoSpedCupom& e, TfrmAF& form) {
    std::vector<int> notas;
    {
        TNQuery q(
            QStringLiteral("select not_id from notas where ") + NotaConfirmadaSQL(QString()) +
            QStringLiteral(" and ") + PeriodoSQL(QStringLiteral("not_dh"), e.ini, e.fim) +
            QStringLiteral(" and (not_lan_emi='E' or not_dh_c is null) and (not_posicao<>'T' or not_es='S' "
                           "or not_posicao is null) and (not_ct is null or not_ct<>240) order by not_dh"));
        for (; !q.Eof(); q.Next())
            notas.push_back(q.Fields(0).AsInteger());
    }
    int feitas = 0;
    for (const int id : notas) {
        form.setWindowTitle(TituloProgressoAF(form.op, ++feitas));
        TdmoB::Nota_VS_ItensSemGravar(id, e.avisos, e.avisos);
    }
}

void InventarioAnual(ExecucaoSpedCupom& e) {
    TNQuery q(
        QStringLiteral("select a.*,b.mat_unid from inventario a,materiais b where a.mat_id=b.mat_id and "
                       "inv_mes=12 and inv_ano=") +
        NumeroSQL(e.ano - 1));
    for (; !q.Eof(); q.Next()) {
        AdicionaColecao(e.colecoes.itens, CampoSped(q, "MAT_ID"));
        if (const QString p = CampoSped(q, "P_ID").trimmed(); !p.isEmpty())
            AdicionaColecao(e.colecoes.participantes, p);
        e.inventario += Arredonda(q.FieldByName(QStringLiteral("INV_SALDO")).AsFloat() *
                                  q.FieldByName(QStringLiteral("INV_CUSTO")).AsFloat());
    }
}

void AnexaBloco(QStringList& arquivo, const QString& bloco, const QStringList& linhas) {
    arquivo << u'|' + bloco + (linhas.isEmpty() ? QStringLiteral("001|1|") : QStringLiteral("001|0|"));
    arquivo << linhas;
    arquivo << u'|' + bloco + QStringLiteral("990|") + QString::number(linhas.size() + 2) + u'|';
}

} // namespace

QString VersaoLeiauteSpedCupom(QDate fim) {
    if (fim < QDate(2009, 1, 1)) return QStringLiteral("001");
    if (fim < QDate(2010, 1, 1)) return QStringLiteral("002");
    if (fim < QDate(2011, 1, 1)) return QStringLiteral("003");
    if (fim < QDate(2012, 1, 1)) return QStringLiteral("004");
    if (fim < QDate(2012, 7, 1)) return QStringLiteral("005");
    return QStringLiteral("006");
}

void RegistrosCTCSpedCupom(ExecucaoSpedCupom& e) {
    TNQuery q(SelecaoCtcDosLivros() + PeriodoSQL(QStringLiteral("ctc_data"), e.ini, e.fim) +
              QStringLiteral(" order by ctc_data,ctc_numero"));
    for (; !q.Eof(); q.Next()) {
        if (const QString p = CampoSped(q, "P_ID").trimmed(); !p.isEmpty())
            AdicionaColecao(e.colecoes.participantes, p);
        // The document as the EFD file books it: a paper model 08 is no CT-e, and DT_DOC is its emission.
        e.blocoD << LinhaSped(QStringLiteral("D100"), CamposD100DoConhecimento(q, CampoSped(q, "P_ID")));
        e.blocoD << LinhaD190Sped(q);
    }
}

void BlocoESpedCupom(ExecucaoSpedCupom& e) {
    QStringList& b = e.blocoE;
    b << QStringLiteral("|E001|0|") << LinhaSped(QStringLiteral("E100"), {SpedData(e.ini), SpedData(e.fim)});
    TNQuery apu(QStringLiteral("select * from apuracao where apu_mes=") + NumeroSQL(e.mes) +
                QStringLiteral(" and apu_ano=") + NumeroSQL(e.ano));
    // A month without apportionment writes zeros.
    auto valor = [&apu](const char* coluna) {
        return apu.Eof() ? QStringLiteral("0") : DinheiroSped(apu, coluna);
    };
    const QString chave =
        apu.Eof() ? QString() : NumeroSQL(apu.FieldByName(QStringLiteral("APU_ID")).AsInteger());

    QStringList e110;
    for (const char* coluna :
         {"APU_SAI_V_ICMS", "E110_VL_AJ_DEBITOS", "E110_VL_TOT_AJ_DEBITOS", "E110_VL_ESTORNOS_CRED",
          "APU_ENT_V_ICMS", "E110_VL_AJ_CREDITOS", "E110_VL_TOT_AJ_CREDITOS", "E110_VL_ESTORNOS_DEB",
          "E110_VL_SLD_CREDOR_ANT", "E110_VL_SLD_APURADO", "E110_VL_TOT_DED", "E110_VL_ICMS_RECOLHER",
          "E110_VL_SLD_CREDOR_TRANSPORTAR", "E110_DEB_ESP"})
        e110 << valor(coluna);
    b << LinhaSped(QStringLiteral("E110"), e110);
    if (!chave.isEmpty())
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e111 where apu_id=") + chave); !q.Eof();
             q.Next())
            b << LinhaSped(
                QStringLiteral("E111"),
                {TextoSped(q, "COD_AJ_APUR"), TextoSped(q, "DESCR_COMPL_AJ"), DinheiroSped(q, "VL_AJ_APUR")});
    const CodigoReceitaEfd codRec = CodigoReceitaEfdDaEmpresa(ObrigacaoEfd::IcmsProprio);
    const CodigoReceitaEfd codEspecial = CodigoReceitaEfdDaEmpresa(ObrigacaoEfd::DebitoEspecial);
    if (e.recusa.isEmpty()) e.recusa = codRec.falta;
    if (e.recusa.isEmpty()) e.recusa = codEspecial.falta;
    // The month's ICMS falls due after the month, as in the EFD file, whatever days the interval takes.
    b << LinhasObrigacoesE116(valor("E110_VL_ICMS_RECOLHER"), valor("E110_DEB_ESP"), e.ini,
                              UltimoDiaMes(e.ini).addDays(9), codRec.codigo, codEspecial.codigo,
                              chave.isEmpty() ? Moeda() : FundoProprioDosDebitosEspeciais(chave.toInt()));

    b << LinhaSped(QStringLiteral("E500"), {QStringLiteral("0"), SpedData(e.ini), SpedData(e.fim)});
    if (!chave.isEmpty())
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e510 where apu_id=") + chave +
                       QStringLiteral(" order by cfop,cst_ipi"));
             !q.Eof(); q.Next())
            b << LinhaSped(QStringLiteral("E510"),
                           {CampoSped(q, "CFOP").trimmed(), CampoSped(q, "CST_IPI").trimmed(),
                            DinheiroSped(q, "VL_CONT_IPI"), DinheiroSped(q, "VL_BC_IPI"),
                            DinheiroSped(q, "VL_IPI")});
    QStringList e520;
    for (const char* coluna : {"E520_VL_SD_ANT_IPI", "APU_SAI_V_IPI", "APU_ENT_V_IPI", "E520_VL_OD_IPI",
                               "E520_VL_OC_IPI", "E520_VL_SC_IPI", "E520_VL_SD_IPI"})
        e520 << valor(coluna);
    b << LinhaSped(QStringLiteral("E520"), e520);
    if (!chave.isEmpty())
        for (TNQuery q(QStringLiteral("select * from apuracao_sped_e530 where apu_id=") + chave); !q.Eof();
             q.Next())
            b << LinhaSped(QStringLiteral("E530"),
                           {TextoSped(q, "IND_AJ"), DinheiroSped(q, "VL_AJ"), TextoSped(q, "COD_AJ"),
                            TextoSped(q, "IND_DOC"), TextoSped(q, "NUM_DOC"), TextoSped(q, "DESCR_AJ")});
    b << QStringLiteral("|E990|") + QString::number(b.size() + 1) + u'|';
}

bool GeraSpedCupom(TfrmAF& form) {
    const QString proposto = QStringLiteral("SpedCupom_") + CNPJEmpresa + u'_' + form.TextoAno() + u'_' +
                             form.TextoMes() + QStringLiteral(".txt");
    const QString escolhido =
        EscolheArquivoExportacao()(proposto, QStringLiteral("Arquivo Texto|*.txt"), QStringLiteral("txt"));
    if (escolhido.isEmpty()) return false;
    ExecucaoSpedCupom e;
    if (!IntervaloDiasAF(form, e.ini, e.fim)) return false;
    e.mes = form.updM->Position();
    e.ano = form.updA->Position();
    e.codFin = form.CodFin();
    if (!RegistrosEmpresa(e)) return false;

    ConfereNotas(e, form);
    RegistrosCTCSpedCupom(e);
    if (e.mes == 2) InventarioAnual(e);
    RegistrosECFSpedCupom(e);

    ColecoesSped& c = e.colecoes;
    form.GeraBloco0Cadastros(c.participantes, c.itens, c.unidades, c.naturezas, c.textos, c.servicos,
                             c.contas, e.fim);
    e.arquivo << c.participantes << c.unidades << c.itens << c.naturezas;
    e.arquivo << QStringLiteral("|0990|") + QString::number(e.arquivo.size() + 1) + u'|';

    AnexaBloco(e.arquivo, QStringLiteral("C"), e.blocoC);
    AnexaBloco(e.arquivo, QStringLiteral("D"), e.blocoD);
    BlocoESpedCupom(e);
    // Refused before anything is written: no copy or chosen file is left behind.
    if (!e.recusa.isEmpty()) {
        MostraMensagem(e.recusa);
        return false;
    }
    if (const QString divergencia = DivergenciaObrigacoesE116(e.blocoE); !divergencia.isEmpty()) {
        MostraMensagem(divergencia);
        return false;
    }
    e.arquivo << e.blocoE;
    if (e.ini > QDate(2010, 12, 31)) e.arquivo << QStringLiteral("|G001|1|") << QStringLiteral("|G990|2|");
    if (e.mes == 2) {
        // The inventory of 31 December, whatever day the interval starts on. Its items are in block 0; no
        // H010 is written, so H990 counts three lines. The layout of July 2012 (COD_VER 006) asks its
        // reason, MOT_INV: "01", the end of the period, as in the EFD file.
        QStringList h005{SpedData(QDate(e.ano - 1, 12, 31)), SpedValor(e.inventario)};
        if (VersaoLeiauteSpedCupom(e.fim) >= u"006") h005 << QStringLiteral("01");
        e.arquivo << QStringLiteral("|H001|0|") << LinhaSped(QStringLiteral("H005"), h005)
                  << QStringLiteral("|H990|3|");
    } else {
        e.arquivo << QStringLiteral("|H001|1|") << QStringLiteral("|H990|2|");
    }
    e.arquivo << QStringLiteral("|1001|0|") << QStringLiteral("|1010|N|N|N|N|N|N|N|N|N|")
              << QStringLiteral("|1990|3|");
    TfrmAF::GeraBloco9(e.arquivo);

    // The copy for the accounting system's work folder, then the chosen place; announced only when both
    // are whole.
    const QString pasta = QStringLiteral("c:\\tempzorb\\Prosoft");
    QDir().mkpath(plataforma::MapeiaCaminho(pasta));
    bool gravou = true;
    for (const QString& destino : {pasta + u'\\' + QFileInfo(escolhido).fileName(), escolhido})
        if (!GravaListaArquivoCompleto(destino, e.arquivo)) {
            AvisaArquivoNaoGravado(destino);
            gravou = false;
        }
    if (gravou) MostraMensagem(QStringLiteral("Arquivo gerado."));
    if (!e.avisos.isEmpty()) TdmoB::TelaRelatorioWeb(e.avisos);
    return gravou;
}
