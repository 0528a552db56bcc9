/*
 * Checks an establishment's identification the way the validation program would, adding a message
 * for each failing field to the error list. Blank tests treat every character up to the space as
 * blank. The CNPJ is checked on its digits for length and check digits. A branch CNPJ is reported
 * together with the head office's CNPJ, rebuilt from the same root with check digits computed
 * here.
 */
#include "block0/ConferenciaEstabelecimento.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "support/URotinas.h"

namespace sped {
namespace {

bool SoBrancos(std::string_view s) {
    // Every character at or below code 32 counts as blank, and an empty string counts as blank
    // too.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The 14 digits of a CNPJ from its first 12: the two check digits computed.
std::string CompletarCnpj(std::string doze) {
    for (int n = 0; n < 2; ++n) {
        int soma = 0;
        // Weights run down to 2 and then wrap to 9: with 12 digits they start at 5 (5, 4, 3, 2, 9,
        // …, 2), with 13 digits at 6. A remainder below 2 gives the digit 0, otherwise the digit
        // is 11 minus the remainder.
        int peso = static_cast<int>(doze.size()) - 7;
        for (char c : doze) {
            soma += (c - '0') * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int resto = soma % 11;
        doze += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return doze;
}

}  // namespace

bool UfValida(std::string_view uf) {
    static constexpr std::array<std::string_view, 27> kUfs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                              "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                              "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return std::find(kUfs.begin(), kUfs.end(), uf) != kUfs.end();
}

void ConferirEstabelecimento(TListaErros& erros, std::string_view reg, const TFilial& fil) {
    auto erro = [&](std::string_view campo, const std::string& problema) {
        erros.AdicionarErro(reg, fmt::format("Filial {}: campo {} {}", fil.COD_FI, campo, problema));
    };
    if (SoBrancos(fil.NOME_FI)) erro("NOME", "(razão social) não informado.");
    const std::string cnpj = desFormataCGCCPF(fil.CGC_FI);
    if (SoBrancos(fil.CGC_FI))
        erro("CNPJ", "não informado.");
    else if (cnpj.size() != 14)
        erro("CNPJ", fmt::format("\"{}\" não tem 14 dígitos.", fil.CGC_FI));
    else if (!CgcCpfValido(cnpj))
        erro("CNPJ", fmt::format("\"{}\" tem dígitos verificadores errados.", fil.CGC_FI));
    if (SoBrancos(fil.UF_FI))
        erro("UF", "não informado.");
    else if (!UfValida(fil.UF_FI))
        erro("UF", fmt::format("\"{}\" não é a sigla de um estado.", fil.UF_FI));
    const std::string& mun = fil.CODMUNICIPIO_FI;
    // COD_MUN must be seven characters that desFormataCGCCPF leaves unchanged, the same reduction
    // that is applied to the CNPJ.
    if (SoBrancos(mun))
        erro("COD_MUN", "(código do município) não informado.");
    else if (mun.size() != 7 || desFormataCGCCPF(mun) != mun)
        erro("COD_MUN", fmt::format("\"{}\" não é um código de município do IBGE (7 dígitos).", mun));
}

void ConferirMatriz(TListaErros& erros, const TFilial& fil) {
    const std::string cnpj = desFormataCGCCPF(fil.CGC_FI);
    // Digits 9 to 12 are the establishment number, and anything but "0001" is a branch. The head
    // office's CNPJ keeps the first eight digits, takes "0001" and gets its two check digits from
    // CompletarCnpj.
    if (cnpj.size() != 14 || cnpj.substr(8, 4) == "0001") return;
    erros.AdicionarErro("0000",
                        fmt::format("Filial {}: o estabelecimento declarado é a filial {} do CNPJ {}, não a matriz; a "
                                    "escrituração é apresentada pelo CNPJ da matriz ({}).",
                                    fil.COD_FI, cnpj.substr(8, 4), formataCGCCPF(cnpj),
                                    formataCGCCPF(CompletarCnpj(cnpj.substr(0, 8) + "0001"))));
}

}  // namespace sped
