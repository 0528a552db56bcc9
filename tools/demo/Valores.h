#pragma once
// Money of the demo: whole centavos; rates and quantities in ten-thousandths.
#include <cstdint>

namespace sped::demo {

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

}  // namespace sped::demo
