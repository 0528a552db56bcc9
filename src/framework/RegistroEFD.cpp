#include "framework/RegistroEFD.h"

#include <algorithm>
#include <stdexcept>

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
    it->nome = nome;
    it->valor = valor;
}

void AtribuirValorPosicao(TRegistroEFD& reg, int posicao, std::string_view valor) {
    auto& entradas = reg.entradas();
    if (posicao < 0) {
        entradas.push_back({std::string(), std::string(valor)});
        return;
    }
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

std::string MontarLinha(const TRegistroEFD& reg) {
    std::string linha = "|";
    std::string limpo;
    for (const auto& e : reg.entradas()) {
        std::string_view v = e.valor;
        if (std::any_of(v.begin(), v.end(), [](char c) { return PrecisaLimpeza(static_cast<unsigned char>(c)); })) {
            limpo.clear();
            AnexarCampo(limpo, v);
            v = limpo;
        }
        while (!v.empty() && Branco(v.front())) v.remove_prefix(1);
        while (!v.empty() && Branco(v.back())) v.remove_suffix(1);
        linha.append(v);
        linha += '|';
    }
    return linha;
}

}  // namespace sped
