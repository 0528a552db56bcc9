#pragma once
// cdsReg1011: the operations whose contribution base excludes the ICMS under
// the judicial process of 1010, in the order the item lines met them.
#include <optional>
#include <string>
#include <vector>

#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

struct TReg1011 {
    std::string REG_REF;
    std::string CHAVE_NFE;
    std::string COD_PART;
    std::string COD_ITEM;
    std::optional<DataHora> DT_OPER;
    TValor VL_OPER;
    std::string CST_PIS;
    TValor VL_BC_PIS, ALIQ_PIS, VL_PIS;
    std::string CST_PIS_SUSP;
    TValor VL_BC_PIS_SUSP, ALIQ_PIS_SUSP, VL_PIS_SUSP;
    std::string CST_COFINS;
    TValor VL_BC_COFINS, ALIQ_COFINS, VL_COFINS;
    std::string CST_COFINS_SUSP;
    TValor VL_BC_COFINS_SUSP, ALIQ_COFINS_SUSP, VL_COFINS_SUSP;
    std::string COD_CTA;
    std::string COD_CCUS;
    std::string DESC_DOC_OPER;
};

struct TEstadoBloco1 {
    std::vector<TReg1011> cdsReg1011;
    int linhasBloco = 0;  // Block 1 keeps its own line count
};

}  // namespace sped
