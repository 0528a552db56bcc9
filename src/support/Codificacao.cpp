#include "support/Codificacao.h"

#include <array>
#include <cstdint>

namespace sped {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t PontoDeCodigo(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F ? kFaixa80[byte - 0x80] : byte; }

void AcrescentaUtf8(std::string& saida, char32_t cp) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Nothing of the code page lies beyond the Basic Multilingual Plane.
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte of a code point, or '?' when the code page has none.
char ByteCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kFaixa80.size(); ++i)
        if (kFaixa80[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

bool EhContinuacao(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at the start of texto; returns its length, 0 when the
// sequence there is malformed (overlong, surrogate, beyond U+10FFFF, cut short).
std::size_t Decodifica(std::string_view texto, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(texto[0]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // Lead bytes C0, C1 and F5 up could only start overlong or too large values.
    std::size_t tamanho = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) tamanho = 2;
    if (b0 >= 0xE0 && b0 <= 0xEF) tamanho = 3;
    if (b0 >= 0xF0 && b0 <= 0xF4) tamanho = 4;
    if (tamanho == 0) return 0;
    constexpr std::array<char32_t, 5> kMinimo = {0, 0, 0x80, 0x800, 0x10000};
    cp = b0 & (0x7F >> tamanho);
    if (texto.size() < tamanho) return 0;
    for (std::size_t i = 1; i < tamanho; ++i) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (!EhContinuacao(b)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < kMinimo[tamanho] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return tamanho;
}

}  // namespace

std::string Cp1252ParaUtf8(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size() + texto.size() / 8);
    for (char c : texto) AcrescentaUtf8(saida, PontoDeCodigo(static_cast<unsigned char>(c)));
    return saida;
}

std::string Utf8ParaCp1252(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    while (!texto.empty()) {
        char32_t cp = 0;
        const std::size_t tamanho = Decodifica(texto, cp);
        saida += tamanho == 0 ? '?' : ByteCp1252(cp);
        texto.remove_prefix(tamanho == 0 ? 1 : tamanho);
    }
    return saida;
}

}  // namespace sped
