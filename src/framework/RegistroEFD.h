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

// One value as MontarLinha writes it in its field. Whatever groups or compares
// values that end up in the file (the store's grouping keys, the item codes
// of 0200, the CSTs of M400/M800) compares these, so that " DUP2", "DUP2\t"
// and "DUP2" are one code, as the file shows them.
std::string ValorEscrito(std::string_view valor);

// Whether two values as given are the same as the database compares text:
// trailing blanks do not count (a CHAR column pads its values).
bool MesmoValorDado(std::string_view a, std::string_view b);

// A value as a message shows it: control bytes, DEL and the undefined bytes
// as "\xHH", so that two values that differ only there can be told apart.
std::string ValorVisivel(std::string_view valor);

// The error entry for two values of a field (`primeiro`, `outro`, as the ERP
// gives them) that the file writes the same (`escrito`), so that one register
// `cod` stands for both.
std::string MensagemColisao(std::string_view cod, std::string_view campo, std::string_view escrito,
                            std::string_view primeiro, std::string_view outro);

}  // namespace sped
