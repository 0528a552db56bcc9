#pragma once
#include "support/Valor.h"

namespace sped {

// An amount written as the file writes it ("1,65").
inline TValor V(const char* t) { return *TValor::Ler(t); }

}  // namespace sped
