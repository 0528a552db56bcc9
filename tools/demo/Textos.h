#pragma once
// Complementary texts of invoices as operators type them: short ones, long ones
// (over 255 characters, with "|" and line breaks) and the empty element that an
// electronic invoice leaves behind.
#include <string>

#include "Aleatorio.h"

namespace sped::demo {

std::string TextoComplementar(Aleatorio& rnd);

}  // namespace sped::demo
