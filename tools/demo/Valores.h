#pragma once
// Money of the demo: whole centavos; rates and quantities in ten-thousandths.
#include <cstdint>

#include "support/DataHora.h"

namespace sped::demo {

// A literal as the 64-bit integer the inserts bind.
inline std::int64_t I(long long v) { return static_cast<std::int64_t>(v); }

// valor × aliquota / 100, with the rate in ten-thousandths of a percent point
// (1,65 % is 16500), rounded half away from zero.
inline std::int64_t Percentual(std::int64_t centavos, std::int64_t aliquota4) {
    const std::int64_t p = centavos * aliquota4;
    return p >= 0 ? (p + 500000) / 1000000 : -((-p + 500000) / 1000000);
}

// quantidade (ten-thousandths) × preço (centavos), in centavos.
inline std::int64_t Total(std::int64_t quantidade4, std::int64_t precoCentavos) {
    return (quantidade4 * precoCentavos + 5000) / 10000;
}

inline constexpr std::int64_t kAliqPis = 16500;     // 1,65 %
inline constexpr std::int64_t kAliqCofins = 76000;  // 7,6 %

// The window in which the ICMS leaves the PIS/COFINS base, as the demo's
// PARAM declares it (DT_INI_ABAT_ICMS_BC_PIS_COFINS / DT_FIM_...).
inline constexpr const char* kInicioExclusaoIcmsTexto = "15/03/2017";
inline constexpr const char* kFimExclusaoIcmsTexto = "31/12/2030";
inline Dia InicioExclusaoIcms() { return FazerDia(2017, 3, 15); }
inline Dia FimExclusaoIcms() { return FazerDia(2030, 12, 31); }

// The PIS/COFINS base the ERP stores for a line or document of that day: its
// value, less its ICMS inside the window.
inline std::int64_t BaseContribuicoes(Dia dia, std::int64_t valor, std::int64_t icms) {
    const bool janela = dia >= InicioExclusaoIcms() && dia <= FimExclusaoIcms();
    return janela ? valor - icms : valor;
}

}  // namespace sped::demo
