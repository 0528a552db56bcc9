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

// "|v1|v2|...|": each value without leading/trailing bytes <= 32.
std::string MontarLinha(const TRegistroEFD& reg);

}  // namespace sped
