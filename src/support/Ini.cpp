#include "support/Ini.h"

#include <ini.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sped {

namespace {

std::string Chave(std::string_view secao, std::string_view chave) {
    std::string texto;
    texto.reserve(secao.size() + chave.size() + 1);
    texto.append(secao).append(1, '\n').append(chave);
    for (char& c : texto)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return texto;
}

std::string_view SemAspas(std::string_view valor) {
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        return valor.substr(1, valor.size() - 2);
    return valor;
}

// Hands the parser one line at a time. Leading blanks are dropped first so that
// an indented line is never taken for the continuation of the previous value;
// a line too long for the parser's buffer is cut there rather than split in two.
char* LerLinha(char* destino, int capacidade, void* fonte) {
    auto& resto = *static_cast<std::string_view*>(fonte);
    if (resto.empty() || capacidade < 2) return nullptr;
    const auto fim = resto.find('\n');
    std::string_view linha = resto.substr(0, fim);
    resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
    linha.remove_prefix(std::min(linha.size(), linha.find_first_not_of(" \t\r\v\f")));
    // A NUL would end the parser's line early; so does the end of our copy.
    linha = linha.substr(0, std::min({linha.size(), static_cast<std::size_t>(capacidade) - 2, linha.find('\0')}));
    std::memcpy(destino, linha.data(), linha.size());
    destino[linha.size()] = '\n';
    destino[linha.size() + 1] = '\0';
    return destino;
}

}  // namespace

TIni::TIni(const std::filesystem::path& arquivo) {
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro)) return;
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return;
    const std::string conteudo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    if (entrada.bad()) return;
    existe_ = true;
    std::string_view resto = conteudo;
    // Malformed lines are skipped, as Windows does; the parser reports only
    // their line number, which nobody needs.
    ini_parse_stream(LerLinha, &resto, GuardarValor, this);
}

int TIni::GuardarValor(void* ini, const char* secao, const char* chave, const char* valor) {
    auto& self = *static_cast<TIni*>(ini);
    self.valores_.try_emplace(Chave(secao, chave), SemAspas(valor));
    return 1;
}

std::string TIni::Ler(std::string_view secao, std::string_view chave, std::string_view padrao) const {
    const auto it = valores_.find(Chave(secao, chave));
    return std::string{it == valores_.end() ? padrao : std::string_view{it->second}};
}

}  // namespace sped
