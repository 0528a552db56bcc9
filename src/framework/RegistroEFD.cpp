/*
 * Stores register entries and writes them: look-ups by name ignore ASCII letter case, and
 * MontarLinha and ValorEscrito both pass values through Escrito. Escrito first replaces or drops
 * the bytes a field cannot hold, then trims blanks. Because both share it, a value compared
 * through ValorEscrito is exactly what the line holds, and values that differ only in those bytes
 * or in outer blanks become one value in the file.
 */
#include "framework/RegistroEFD.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace sped {

namespace {

char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Field names are plain ASCII; accented bytes are compared as they are.
bool MesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return MinusculaAscii(x) == MinusculaAscii(y); });
}

template <typename Entradas>
auto ProcurarEntrada(Entradas& entradas, std::string_view nome) {
    return std::find_if(entradas.begin(), entradas.end(), [&](const auto& e) { return MesmoNome(e.nome, nome); });
}

bool Branco(char c) { return static_cast<unsigned char>(c) <= 32; }

// NUL, DEL and the five bytes Windows-1252 leaves undefined: no reader of the
// file can tell what they were.
bool Indefinido(unsigned char c) {
    return c == 0x00 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool PrecisaLimpeza(unsigned char c) { return c < 32 || c == '|' || Indefinido(c); }

// The value as a field can hold it: control bytes become blanks and "|"
// becomes "/" (as LimparTexto does), undefined bytes are dropped.
void AnexarCampo(std::string& linha, std::string_view v) {
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        // Worked through: "a|b", a tab, "c" and a 0x81 byte become "a/b c": the pipe turns to a
        // slash, the tab to a blank, and the undefined byte is dropped.
        if (!PrecisaLimpeza(u))
            linha += c;
        else if (u == '|')
            linha += '/';
        else if (!Indefinido(u))
            linha += ' ';
    }
}

}  // namespace

void AtribuirValor(TRegistroEFD& reg, std::string_view nome, std::string_view valor) {
    auto& entradas = reg.entradas();
    auto it = ProcurarEntrada(entradas, nome);
    if (it == entradas.end()) {
        entradas.push_back({std::string(nome), std::string(valor)});
        return;
    }
    // The stored name takes this call's spelling, so setting "cst" over an entry named "CST"
    // renames it.
    it->nome = nome;
    it->valor = valor;
}

void AtribuirValorPosicao(TRegistroEFD& reg, int posicao, std::string_view valor) {
    auto& entradas = reg.entradas();
    if (posicao < 0) {
        entradas.push_back({std::string(), std::string(valor)});
        return;
    }
    // A position at or past the end throws rather than growing the list.
    if (static_cast<std::size_t>(posicao) >= entradas.size())
        throw std::out_of_range("AtribuirValorPosicao: posição " + std::to_string(posicao) + " fora do registro de " +
                                std::to_string(entradas.size()) + " campos");
    entradas[static_cast<std::size_t>(posicao)].valor = valor;
}

std::string LerValor(const TRegistroEFD& reg, std::string_view nome) {
    const auto& entradas = reg.entradas();
    auto it = ProcurarEntrada(entradas, nome);
    return it == entradas.end() ? std::string() : it->valor;
}

namespace {

// The value as its field holds it; `limpo` is the room for a cleaned copy.
std::string_view Escrito(std::string_view v, std::string& limpo) {
    // Copies only when some byte needs cleaning; otherwise the view still points into the caller's
    // value. Cleaning comes before trimming, so a trailing tab becomes a blank and is then cut:
    // "DUP2" plus a tab gives "DUP2".
    if (std::any_of(v.begin(), v.end(), [](char c) { return PrecisaLimpeza(static_cast<unsigned char>(c)); })) {
        limpo.clear();
        AnexarCampo(limpo, v);
        v = limpo;
    }
    while (!v.empty() && Branco(v.front())) v.remove_prefix(1);
    while (!v.empty() && Branco(v.back())) v.remove_suffix(1);
    return v;
}

}  // namespace

std::string MontarLinha(const TRegistroEFD& reg) {
    std::string linha = "|";
    std::string limpo;
    for (const auto& e : reg.entradas()) {
        // Each returned view may point into `limpo`; it is appended before the next entry reuses
        // that buffer.
        linha.append(Escrito(e.valor, limpo));
        linha += '|';
    }
    return linha;
}

std::string ValorEscrito(std::string_view valor) {
    std::string limpo;
    return std::string(Escrito(valor, limpo));
}

// Only the space character is stripped, and only at the end, so a leading blank or a trailing tab
// still makes two values differ.
bool MesmoValorDado(std::string_view a, std::string_view b) {
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    return a == b;
}

std::string ValorVisivel(std::string_view valor) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(valor.size());
    for (char c : valor) {
        const auto u = static_cast<unsigned char>(c);
        // Each such byte is shown as two hexadecimal digits, high half first, so a tab shows as
        // \x09.
        if (u < 32 || Indefinido(u)) {
            r += "\\x";
            r += kHex[u >> 4];
            r += kHex[u & 15];
        } else {
            r += c;
        }
    }
    return r;
}

std::string MensagemColisao(std::string_view cod, std::string_view campo, std::string_view escrito,
                            std::string_view primeiro, std::string_view outro) {
    return fmt::format(
        "Os valores \"{}\" e \"{}\" do campo {} ficam iguais no arquivo (\"{}\"), que troca \"|\" por \"/\", "
        "caracteres de controle por espaço e tira os espaços das pontas: um só registro {} é gravado para os dois. "
        "Corrija um deles no cadastro.",
        ValorVisivel(primeiro), ValorVisivel(outro), campo, escrito, cod);
}

}  // namespace sped
