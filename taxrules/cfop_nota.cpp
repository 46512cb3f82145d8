#include "taxrules/cfop_nota.h"

#include "core/bdfb.h"
#include "core/varglobal.h"

namespace {

QString ComPonto(const QString& cfop) {
    if (cfop.isEmpty()) return {};
    return cfop.left(1) + u'.' + cfop.mid(1);
}

} // namespace

void TdmoB::CFOPs_NF(int id, QStringList& stl) {
    stl.clear();
    Bdfb->Consulta_Em_StringList(
        QStringLiteral("select distinct itn_cfop from itemns where not_id=%1 order by 1").arg(id), &stl);
    if (stl.isEmpty())
        stl.append(Bdfb->SelectUmValor(QStringLiteral("select fis_cfop from notas where not_id=%1").arg(id)));
}

QString TdmoB::acha_texto_cfop_NF(int id) {
    QStringList cfops;
    CFOPs_NF(id, cfops);
    return TextoCfopsNF(cfops);
}

QString TdmoB::TextoCfopsNF(const QStringList& cfops) {
    if (cfops.isEmpty()) return {};
    QString texto = ComPonto(cfops.at(0));
    if (cfops.size() > 1) texto += u'/' + ComPonto(cfops.at(1));
    return texto;
}

int TdmoB::Primeiro_CFOP_NF(int id) {
    QStringList cfops;
    CFOPs_NF(id, cfops);
    return cfops.at(0).toInt();
}

int TdmoB::Segundo_CFOP_NF(int id) {
    QStringList cfops;
    CFOPs_NF(id, cfops);
    return cfops.value(cfops.size() > 1 ? 1 : 0).toInt();
}
