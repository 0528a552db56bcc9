#pragma once
// cdsReg1011: the operations whose contribution base excludes the ICMS under
// the judicial process of 1010, in the order the item lines met them.
#include <optional>
#include <string>
#include <vector>

#include "support/DataHora.h"

namespace sped {

struct TReg1011 {
    std::string REG_REF;
    std::string CHAVE_NFE;
    std::string COD_PART;
    std::string COD_ITEM;
    std::optional<DataHora> DT_OPER;
    double VL_OPER = 0;
    std::string CST_PIS;
    double VL_BC_PIS = 0, ALIQ_PIS = 0, VL_PIS = 0;
    std::string CST_PIS_SUSP;
    double VL_BC_PIS_SUSP = 0, ALIQ_PIS_SUSP = 0, VL_PIS_SUSP = 0;
    std::string CST_COFINS;
    double VL_BC_COFINS = 0, ALIQ_COFINS = 0, VL_COFINS = 0;
    std::string CST_COFINS_SUSP;
    double VL_BC_COFINS_SUSP = 0, ALIQ_COFINS_SUSP = 0, VL_COFINS_SUSP = 0;
    std::string COD_CTA;
    std::string COD_CCUS;
    std::string DESC_DOC_OPER;
};

struct TEstadoBloco1 {
    std::vector<TReg1011> cdsReg1011;
    int linhasBloco = 0;  // Block 1 keeps its own line count
};

}  // namespace sped
