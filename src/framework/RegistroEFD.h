#pragma once
// The description of one register: an ordered list of name=value entries, REG
// first. Values are text already formatted by the routines of Formatacao.h.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sped {

class TRegistroEFD {
public:
    struct Entrada {
        std::string nome;
        std::string valor;
    };

    const std::vector<Entrada>& entradas() const { return entradas_; }
    std::vector<Entrada>& entradas() { return entradas_; }
    std::size_t size() const { return entradas_.size(); }
    void clear() { entradas_.clear(); }

private:
    std::vector<Entrada> entradas_;
};

// Sets the entry with that name (names compared ignoring letter case); a new
// name is appended at the end. An empty value keeps the entry.
void AtribuirValor(TRegistroEFD& reg, std::string_view nome, std::string_view valor);
// Replaces the value at a 0-based position, keeping its name; a negative
// position appends an entry with an empty name.
void AtribuirValorPosicao(TRegistroEFD& reg, int posicao, std::string_view valor);
// The value of the entry with that name, or empty text.
std::string LerValor(const TRegistroEFD& reg, std::string_view nome);

// "|v1|v2|...|". Every value is made safe for its field first, whatever its
// source (database, command line, saved record): control bytes (1 to 31)
// become blanks and "|" becomes "/", as LimparTexto does, and NUL, DEL and the
// bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are
// dropped; then leading and trailing bytes <= 32 go. A value without such
// bytes is written byte for byte.
std::string MontarLinha(const TRegistroEFD& reg);

}  // namespace sped
