#pragma once
// Conversions between the Windows-1252 text of the core and the UTF-8 of the
// terminal, the report text file and the window.
#include <string>
#include <string_view>

namespace sped {

// Every byte becomes its Windows-1252 character in UTF-8. The five bytes that
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control of the same number (U+0081...), as Windows converts them, so that
// Utf8ParaCp1252 gives the original bytes back.
std::string Cp1252ParaUtf8(std::string_view texto);

// Every UTF-8 character becomes its Windows-1252 byte; a character the code
// page lacks, and each byte of a malformed sequence, becomes "?".
std::string Utf8ParaCp1252(std::string_view texto);

}  // namespace sped
