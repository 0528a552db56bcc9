/*
 * Checks an electronic document's access key against the document's own fields.
 * DivergenciasChaveAcesso first tests the length and digits, then recomputes the check digit with
 * DigitoChaveAcesso, then compares the model, series, number and issuer read at fixed offsets.
 * ConferirChaveAcesso joins those phrases into a single error under the register.
 */
#include "blockc/ChaveAcesso.h"

#include <algorithm>

#include <fmt/format.h>

#include "framework/ListaErros.h"

namespace sped {
namespace {

constexpr std::size_t kTamanhoChave = 44;

bool EhDigito(char c) { return c >= '0' && c <= '9'; }
bool DigitosOuVazio(std::string_view s) { return std::all_of(s.begin(), s.end(), EhDigito); }

std::string Digitos(std::string_view s) {
    std::string d;
    for (char c : s)
        if (EhDigito(c)) d += c;
    return d;
}

// Trims spaces only, so a field with tabs or other blanks keeps them and fails the digit test.
std::string_view SemBrancos(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A number as digits without leading zeros ("000123" and "123" agree; "" and
// "0" too); nothing when it is not a number.
bool MesmoNumero(std::string_view daChave, std::string_view doDocumento) {
    // Only the document's side is trimmed and tested; the key's side is a slice of a key already
    // known to be all digits. Key series "001" and document "1" agree, and a blank document series
    // and "000" both reduce to empty and agree.
    doDocumento = SemBrancos(doDocumento);
    if (!DigitosOuVazio(doDocumento)) return false;
    auto semZeros = [](std::string_view s) {
        while (!s.empty() && s.front() == '0') s.remove_prefix(1);
        return s;
    };
    return semZeros(daChave) == semZeros(doDocumento);
}

}  // namespace

char DigitoChaveAcesso(std::string_view chave43) {
    int soma = 0;
    int peso = 2;
    // Weights run from 2 to 9 starting at the rightmost digit, then restart at 2. For a tail "12"
    // the sum is 2×2 + 1×3 = 7, the remainder is 7 and the digit is 11 − 7 = 4. The input is
    // assumed to hold digits only.
    for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 or 10, so they map to digit 0.
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

std::vector<std::string> DivergenciasChaveAcesso(std::string_view chave, const TDocumentoChave& doc) {
    std::vector<std::string> d;
    // Returns early because the offsets below and the check digit need exactly 44 digits.
    if (chave.size() != kTamanhoChave || !DigitosOuVazio(chave)) {
        d.push_back(fmt::format("a chave não tem {} dígitos", kTamanhoChave));
        return d;
    }
    if (const char dv = DigitoChaveAcesso(chave.substr(0, kTamanhoChave - 1)); dv != chave.back())
        d.push_back(fmt::format("o dígito verificador {} não confere (o correto é {})", chave.back(), dv));
    const std::string_view cnpj = chave.substr(6, 14), modelo = chave.substr(20, 2), serie = chave.substr(22, 3),
                           numero = chave.substr(25, 9);
    if (modelo != SemBrancos(doc.modelo))
        d.push_back(fmt::format("modelo {} na chave, {} no documento", modelo, doc.modelo));
    if (!MesmoNumero(serie, doc.serie))
        d.push_back(fmt::format("série {} na chave, {} no documento", serie, doc.serie));
    if (!MesmoNumero(numero, doc.numero))
        d.push_back(fmt::format("número {} na chave, {} no documento", numero, doc.numero));
    if (std::string emitente = Digitos(doc.emitente); !emitente.empty()) {
        // An 11-digit issuer is padded to 14 so it can match the key's field; any other length is
        // compared as it is.
        if (emitente.size() == 11) emitente.insert(0, "000");  // a CPF
        if (emitente != cnpj)
            d.push_back(fmt::format("CNPJ do emitente {} na chave, {} no documento", cnpj, doc.emitente));
    }
    return d;
}

void ConferirChaveAcesso(TListaErros& erros, std::string_view reg, std::string_view descricao, std::string_view chave,
                         const TDocumentoChave& doc) {
    if (chave.empty()) return;
    const std::vector<std::string> d = DivergenciasChaveAcesso(chave, doc);
    if (d.empty()) return;
    std::string mens = fmt::format("{}: a chave de acesso \"{}\" não confere com o documento: ", descricao, chave);
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0) mens += "; ";
        mens += d[i];
    }
    mens += '.';
    erros.AdicionarErro(reg, mens);
}

}  // namespace sped
