#pragma once
// The text tests every layer needs, header-only so that the
// database layer can use them and still link nothing of this folder.
#include <string>
#include <string_view>

namespace sped {

// Bytes 0 to 32 (blanks and control characters), as the ERP's Trim sees them.
constexpr bool BrancoOuControle(char c) { return static_cast<unsigned char>(c) <= 32; }

// `s` without BrancoOuControle bytes at either end.
constexpr std::string_view ApararVista(std::string_view s) {
    while (!s.empty() && BrancoOuControle(s.front())) s.remove_prefix(1);
    while (!s.empty() && BrancoOuControle(s.back())) s.remove_suffix(1);
    return s;
}
inline std::string Aparar(std::string_view s) { return std::string(ApararVista(s)); }

// A code as the database compares text: trailing blanks do not count ("AB"
// equals "AB  ").
constexpr std::string_view SemBrancosFinais(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Not empty and nothing but the digits 0 to 9.
constexpr bool SoDigitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Equal when compared byte by byte with ASCII letters folded to upper case
// (other bytes, accented letters of the code page included, must match).
constexpr bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (maiuscula(a[i]) != maiuscula(b[i])) return false;
    return true;
}

}  // namespace sped
