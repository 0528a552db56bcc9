/*
 * Text, check-digit, cipher, version and date helpers that work byte by byte and share no state.
 * The document-number routines all start from the digits desFormataCGCCPF keeps. NormalizaTextoXml
 * chains trimming, blank folding, accent removal and entity writing in that order. The cipher pair
 * shares one state step, fed with the enciphered byte in both directions.
 */
#include "support/URotinas.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <filesystem>

namespace sped {

namespace {

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

int Valor(char digito) { return digito - '0'; }

char Digito(int valor) { return static_cast<char>('0' + valor); }

// A remainder below 2 gives 0, otherwise 11 minus the remainder.
int DigitoModulo11(int soma) {
    const int resto = soma % 11;
    // Sum 210 leaves remainder 1, giving 0; sum 255 leaves 2, giving 9.
    return resto < 2 ? 0 : 11 - resto;
}

// CPF: weights 10..2 over the 9 base digits, then 11..2 over those and the
// first check digit.
std::string DigitosCpf(std::string_view base) {
    std::string numero{base};
    for (int peso = 10; peso <= 11; ++peso) {
        int soma = 0;
        // Weights are peso minus position: 10..2 over nine digits, then 11..2 over ten. Base
        // 123456789 gives sums 210 and 255, so the result is 12345678909.
        for (std::size_t i = 0; i < numero.size(); ++i) soma += Valor(numero[i]) * (peso - static_cast<int>(i));
        numero += Digito(DigitoModulo11(soma));
    }
    return numero;
}

// CNPJ: weights 2..9 repeating from the rightmost digit leftwards.
std::string DigitosCnpj(std::string_view base) {
    std::string numero{base};
    for (int vez = 0; vez < 2; ++vez) {
        int soma = 0;
        int peso = 2;
        for (auto it = numero.rbegin(); it != numero.rend(); ++it) {
            soma += Valor(*it) * peso;
            // Twelve digits take weights 2..9 then 2..5 going leftwards; the second pass over
            // thirteen goes 2..9 then 2..6.
            peso = peso == 9 ? 2 : peso + 1;
        }
        numero += Digito(DigitoModulo11(soma));
    }
    return numero;
}

// Accented letters and their plain forms, pair by pair. The literals are
// Windows-1252, one byte per letter (the assertion catches any other charset).
constexpr std::string_view kComAcento = "áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇ";
constexpr std::string_view kSemAcento = "aAaAaAaAeEeEiIoOoOoOuUuUcC";
static_assert(kComAcento.size() == kSemAcento.size());

// Byte -> its replacement (0 = unchanged).
constexpr std::array<char, 256> TabelaAcentos() {
    std::array<char, 256> t{};
    // Pairs match by index, so each accented letter must be exactly one byte, as its plain letter
    // is.
    for (std::size_t i = 0; i < kComAcento.size(); ++i) t[static_cast<unsigned char>(kComAcento[i])] = kSemAcento[i];
    return t;
}

constexpr std::array<char, 256> kAcentos = TabelaAcentos();

// Blanks and control characters: every byte up to 32.
bool EhBrancoOuControle(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Apara(std::string_view t) {
    while (!t.empty() && EhBrancoOuControle(t.front())) t.remove_prefix(1);
    while (!t.empty() && EhBrancoOuControle(t.back())) t.remove_suffix(1);
    return t;
}

// Line breaks become one blank; other control characters and repeated blanks go.
std::string JuntaEspacos(std::string_view t) {
    std::string saida;
    saida.reserve(t.size());
    char ultimo = ' ';
    for (char c : t) {
        if (c == '\r') {
            // A CR after a blank is dropped, and LF and tab vanish in the next branch, so
            // a\r\n\r\nb gives "a b" and a\tb gives "ab".
            if (ultimo == ' ') continue;
            c = ' ';
        } else if (static_cast<unsigned char>(c) < 32) {
            continue;
        } else if (c == ' ' && ultimo == ' ') {
            continue;
        }
        saida += c;
        ultimo = c;
    }
    return saida;
}

std::string Entidades(std::string_view t) {
    std::string saida;
    saida.reserve(t.size() + t.size() / 4);
    for (char c : t) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            case '"':
                saida += "&quot;";
                break;
            case '\'':
                saida += "&#39;";
                break;
            default:
                // Byte 127 and up is written as its own number: byte 200 gives "&#200;".
                if (byte >= 127)
                    saida += fmt::format("&#{};", byte);
                else
                    saida += c;
        }
    }
    return saida;
}

// Keeps the low 16 bits of the two's-complement value: -1 gives 65535.
std::uint32_t Estado16(int valor) { return static_cast<std::uint32_t>(valor) & 0xFFFFu; }

std::array<int, 3> PartesVersao(std::string_view versao) {
    std::array<int, 3> partes{};
    std::size_t qtde = 0;
    std::string_view resto = versao;
    while (true) {
        const auto ponto = resto.find('.');
        const std::string_view parte = resto.substr(0, ponto);
        int numero = 0;
        const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), numero);
        // Rejects an empty part ("1..3"), text after the digits ("1a"), a number beyond int, and a
        // fourth part when three are already held.
        if (parte.empty() || erro != std::errc{} || fim != parte.data() + parte.size() || qtde == partes.size())
            throw ErroConversao(fmt::format("Versão inválida: \"{}\"", versao));
        partes[qtde++] = numero;
        if (ponto == std::string_view::npos) break;
        resto.remove_prefix(ponto + 1);
    }
    // Fewer than three parts, as in "1.2", also fail.
    if (qtde != partes.size()) throw ErroConversao(fmt::format("Versão inválida: \"{}\"", versao));
    return partes;
}

}  // namespace

std::string desFormataCGCCPF(std::string_view texto) {
    std::string digitos;
    digitos.reserve(texto.size());
    for (char c : texto)
        if (EhDigito(c)) digitos += c;
    return digitos;
}

std::string formataCGCCPF(std::string_view texto) {
    const std::string d = desFormataCGCCPF(texto);
    if (d.size() == 11) return fmt::format("{}.{}.{}-{}", d.substr(0, 3), d.substr(3, 3), d.substr(6, 3), d.substr(9));
    if (d.size() == 14)
        return fmt::format("{}.{}.{}/{}-{}", d.substr(0, 2), d.substr(2, 3), d.substr(5, 3), d.substr(8, 4),
                           d.substr(12));
    return d;
}

bool CgcCpfValido(std::string_view texto) {
    const std::string d = desFormataCGCCPF(texto);
    if (d.size() < 9) return false;
    // Any count but 11 or 14 fails on length alone. With 9 or 10 digits the text is compared with
    // an 11-digit result; with 12, 13 or more than 14 it is compared with a 14-digit one.
    if (d.size() <= 11) return d == DigitosCpf(std::string_view{d}.substr(0, 9));
    return d == DigitosCnpj(std::string_view{d}.substr(0, 12));
}

std::string des(std::string_view texto) { return desFormataCGCCPF(texto); }

std::string RemoveAcentos(std::string_view texto) {
    std::string saida{texto};
    for (char& c : saida)
        if (const char troca = kAcentos[static_cast<unsigned char>(c)]) c = troca;
    return saida;
}

// Trimming first keeps a trailing CR from becoming a trailing blank. Accents go before Entidades,
// so plain letters are not written as entities.
std::string NormalizaTextoXml(std::string_view texto) { return Entidades(RemoveAcentos(JuntaEspacos(Apara(texto)))); }

std::string DecifraTexto(std::string_view texto, int estadoInicial, int multiplicador, int somador) {
    std::uint32_t estado = Estado16(estadoInicial);
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        const auto cifrado = static_cast<unsigned char>(c);
        // The input is XORed with the high byte. The state then takes the input, which is the
        // enciphered byte here, so CifraTexto with the same three numbers undoes it.
        saida += static_cast<char>(cifrado ^ (estado >> 8));
        // The product can pass 2^32 and wrap, which leaves the 16 bits kept unchanged.
        estado = ((estado + cifrado) * Estado16(multiplicador) + Estado16(somador)) & 0xFFFFu;
    }
    return saida;
}

std::string CifraTexto(std::string_view texto, int estadoInicial, int multiplicador, int somador) {
    std::uint32_t estado = Estado16(estadoInicial);
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        const auto cifrado = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ (estado >> 8));
        saida += static_cast<char>(cifrado);
        estado = ((estado + cifrado) * Estado16(multiplicador) + Estado16(somador)) & 0xFFFFu;
    }
    return saida;
}

// The arrays compare part by part as numbers, so "1.10.0" is newer than "1.9.9".
bool VersaoMaior(std::string_view a, std::string_view b) { return PartesVersao(a) > PartesVersao(b); }

// Reads the Linux /proc/self/exe link; read_symlink throws filesystem_error when it cannot.
std::string PastaPrograma() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// Counts bytes; substr clamps an n beyond the end.
std::string TruncaTexto(std::string_view texto, std::size_t n) { return std::string{texto.substr(0, n)}; }

DataHora ParaTimestamp(DataHora data, int hora, int minuto, int segundo) {
    // Flooring to days drops the old time and any milliseconds before the new time is added.
    return FazerDataHora(std::chrono::floor<std::chrono::days>(data), hora, minuto, segundo);
}

std::string FormatarPadrao000(int valor, int minDigitos) {
    // Widened to long long so negating the smallest int cannot overflow.
    const long long v = valor;
    const std::string digitos = std::to_string(v < 0 ? -v : v);
    const std::size_t zeros =
        minDigitos > static_cast<int>(digitos.size()) ? static_cast<std::size_t>(minDigitos) - digitos.size() : 0;
    // (-7, 3) gives digitos "7" and two zeros, so "-007"; (1234, 3) adds none.
    return (v < 0 ? "-" : "") + std::string(zeros, '0') + digitos;
}

}  // namespace sped
