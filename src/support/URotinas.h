#pragma once
// General text, document-number (CNPJ/CPF), version and table routines. Text is
// single-byte Windows-1252, as it comes from the ERP database.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/DataHora.h"

namespace sped {

// A text that should hold a number does not.
class ErroConversao : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The digits "0" to "9" of the text, in order.
std::string desFormataCGCCPF(std::string_view texto);

// The digits of the text punctuated as a CPF (11 digits: 123.456.789-01) or a
// CNPJ (14 digits: 12.345.678/0001-95); any other count gives the bare digits.
std::string formataCGCCPF(std::string_view texto);

// True when the digits of the text form an 11-digit CPF or a 14-digit CNPJ with
// correct check digits.
bool CgcCpfValido(std::string_view texto);

// The text without any character other than "0" to "9".
std::string des(std::string_view texto);

// Replaces the Portuguese accented letters (á, â, ã, à, é, ê, í, ó, õ, ô, ú, ü,
// ç and their capitals) by their plain letters; every other byte stays.
std::string RemoveAcentos(std::string_view texto);

// Item descriptions: trimmed, line breaks turned into single blanks, other
// control characters and doubled blanks dropped, accents removed, the XML
// special characters and every byte from 127 up written as entities.
std::string NormalizaTextoXml(std::string_view texto);

// The stream cipher of stored settings. A 16-bit state starts at estadoInicial;
// each byte is XORed with the state's high byte and the enciphered byte is fed
// back: estado = ((estado + cifrado) * multiplicador + somador) mod 65536.
std::string DecifraTexto(std::string_view texto, int estadoInicial, int multiplicador, int somador);
std::string CifraTexto(std::string_view texto, int estadoInicial, int multiplicador, int somador);

// True when version a ("major.minor.release") is newer than version b. Raises
// ErroConversao unless both have exactly three numeric parts.
bool VersaoMaior(std::string_view a, std::string_view b);

// The folder of the running executable, without a trailing separator.
std::string PastaPrograma();

// The first n characters of the text (all of it when shorter).
std::string TruncaTexto(std::string_view texto, std::size_t n);

// The date of the value at the given time of day, with no fraction of a second.
DataHora ParaTimestamp(DataHora data, int hora, int minuto, int segundo);

// The value with at least minDigitos digits, zeros on the left, "-" before a
// negative one: (7, 3) gives "007", (-7, 3) gives "-007".
std::string FormatarPadrao000(int valor, int minDigitos);

// In-memory tables are standard containers.
template <class Tabela>
std::size_t QtdeRegistros(const Tabela& tabela) {
    return tabela.size();
}

// Empties the whole table; nested tables held by its records go with them.
template <class Tabela>
void EsvaziarDataSet(Tabela& tabela) {
    tabela.clear();
}

// Deletes only the record at atual (nothing at the end position); returns the
// position of the record that followed it.
template <class Tabela>
typename Tabela::iterator EsvaziarDataSet(Tabela& tabela, typename Tabela::const_iterator atual) {
    if (atual == tabela.cend()) return tabela.end();
    return tabela.erase(atual);
}

}  // namespace sped
