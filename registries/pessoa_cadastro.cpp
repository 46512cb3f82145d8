#include "registries/pessoa_cadastro.h"

#include "core/documentos.h"
#include "core/tab_cliente.h"
#include "core/textos.h"
#include "core/textosql.h"
#include "core/transacao_banco.h"
#include "core/varglobal.h"

int GravaDadosPessoa(TransacaoBanco& t, DadosPessoa& p, bool confereDocumento) {
    const QString documento = NormalizaCPFCNPJ(p.cpfCnpj);
    if (confereDocumento && !documento.isEmpty()) {
        // The company row as the claim every registration of a document takes: a workstation that
        // waited for another's looks again after it committed.
        t.Trava(QStringLiteral("update config set pro_cnpj=pro_cnpj"));
        QString consulta =
            QStringLiteral("select first 1 P_ID from CLIENTE where P_CPF_CNPJ=") + TextoSQL(documento);
        if (p.p_id != 0) consulta += QStringLiteral(" and P_ID<>") + NumeroSQL(p.p_id);
        const QString outro = Bdfb->SelectUmValor(consulta + QStringLiteral(" order by P_ID")).trimmed();
        if (!outro.isEmpty()) return outro.toInt();
    }
    if (p.p_id == 0) p.p_id = Bdfb->GetGenerator(QStringLiteral("GEN_CLIENTE_P_ID"), true);
    TTab_CLIENTE::Insert_Update(p.p_id, p.nome, p.apelido, p.cpfCnpj, p.ie, p.endereco, p.nro, p.complemento,
                                p.bairro, p.cidade, p.uf, p.cep, p.pais, p.tel, p.fax, p.cel, p.contato,
                                p.email, p.im, p.transportadora, p.cliFor, p.vendedor, p.idVendedor,
                                p.comissao, p.limite, p.prazo, p.distribuidor, p.cadastro, p.abertura,
                                p.ativo, p.versaoLida, p.natRet);
    return 0;
}

int CadastraPessoaUnica(DadosPessoa p) {
    p.p_id = 0;
    TransacaoBanco t;
    const int outro = GravaDadosPessoa(t, p, true);
    t.Confirma();
    return outro != 0 ? outro : p.p_id;
}
