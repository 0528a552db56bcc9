/*
 * Builds document numbers by appending computed check digits to the given digit strings, and
 * formats them for display. Every check digit except EAN-13's comes from the one modulo-11 routine
 * below.
 */
#include "Documentos.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <utility>

namespace sped::demo {

namespace {

// Weighted sum modulo 11 with weights 2..max from the right, as CNPJ, CPF and
// the access key use it.
int DigitoModulo11(std::string_view digitos, int pesoMaximo) {
    int soma = 0;
    int peso = 2;
    // Weights run from the rightmost digit: for "12", the 2 gets weight 2 and the 1 weight 3, soma
    // 7, resto 7, digit 4. A resto of 0 or 1 gives 0.
    for (std::size_t i = digitos.size(); i-- > 0;) {
        soma += (digitos[i] - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string GerarCnpj(std::string_view raiz, int filial) {
    std::string cnpj = fmt::format("{}{:04}", raiz, filial);
    // The first digit is appended before the second is computed, so the second covers 13 digits.
    cnpj += static_cast<char>('0' + DigitoModulo11(cnpj, 9));
    cnpj += static_cast<char>('0' + DigitoModulo11(cnpj, 9));
    return cnpj;
}

std::string GerarCpf(std::string_view base) {
    std::string cpf(base);
    cpf += static_cast<char>('0' + DigitoModulo11(cpf, 11));
    cpf += static_cast<char>('0' + DigitoModulo11(cpf, 11));
    return cpf;
}

std::string ChaveAcesso(int codigoUf, int ano, int mes, std::string_view cnpjEmitente, std::string_view modelo,
                        int serie, long long numero, long long codigoNumerico) {
    // Field widths sum to 43 and the check digit makes 44. Widths are minimums, so an oversized
    // field lengthens the key; a CPF is zero-padded to 14 digits.
    std::string chave = fmt::format("{:02}{:02}{:02}{:0>14}{:0>2}{:03}{:09}1{:08}", codigoUf, ano % 100, mes,
                                    cnpjEmitente, modelo, serie, numero, codigoNumerico);
    chave += static_cast<char>('0' + DigitoModulo11(chave, 9));
    return chave;
}

std::string CompletarEan13(std::string_view doze) {
    int soma = 0;
    // Weights run from the left, 1 on even and 3 on odd positions: "000000000001" gives soma 3 and
    // digit 7.
    for (std::size_t i = 0; i < doze.size(); ++i) soma += (doze[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return fmt::format("{}{}", doze, (10 - soma % 10) % 10);
}

int CodigoUf(std::string_view uf) {
    static constexpr std::array<std::pair<std::string_view, int>, 27> kUfs{{
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
        {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
        {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
    }};
    for (const auto& [sigla, codigo] : kUfs) {
        if (sigla == uf) return codigo;
    }
    return 0;
}

std::string Pontuar(std::string_view d) {
    if (d.size() == 14) {
        return fmt::format("{}.{}.{}/{}-{}", d.substr(0, 2), d.substr(2, 3), d.substr(5, 3), d.substr(8, 4),
                           d.substr(12));
    }
    if (d.size() == 11) return fmt::format("{}.{}.{}-{}", d.substr(0, 3), d.substr(3, 3), d.substr(6, 3), d.substr(9));
    return std::string(d);
}

}  // namespace sped::demo
