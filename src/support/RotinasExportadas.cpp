#include "support/RotinasExportadas.h"

#include <string>
#include <string_view>

#include "support/URotinas.h"

// Callers are foreign programs: no exception may leave these functions. Only
// a failed allocation could be thrown here; it gives the empty/false answer.

namespace {

std::string_view Texto(const char* text) { return text == nullptr ? std::string_view{} : std::string_view{text}; }

}  // namespace

extern "C" int CgcCpfValido(const char* text) {
    try {
        return sped::CgcCpfValido(Texto(text)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" char* des(char* buffer) {
    if (buffer == nullptr) return nullptr;
    char* destino = buffer;
    for (const char* origem = buffer; *origem != '\0'; ++origem)
        if (*origem >= '0' && *origem <= '9') *destino++ = *origem;
    *destino = '\0';
    return buffer;
}

extern "C" const char* desFormataCGCCPF(const char* text) {
    thread_local std::string resultado;
    try {
        resultado = sped::desFormataCGCCPF(Texto(text));
    } catch (...) {
        resultado.clear();
    }
    return resultado.c_str();
}

extern "C" const char* formataCGCCPF(const char* text) {
    thread_local std::string resultado;
    try {
        resultado = sped::formataCGCCPF(Texto(text));
    } catch (...) {
        resultado.clear();
    }
    return resultado.c_str();
}
