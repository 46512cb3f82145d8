#include "taxrules/drawback.h"

int CfopImportacaoDrawback(int cfop) {
    return cfop == 3101 || cfop == 3102 ? 3127 : cfop;
}
