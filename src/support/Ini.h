#pragma once
// Read-only INI settings file, read once when the object is made. Section and
// key names are looked up ignoring the case of ASCII letters, as Windows does;
// values are the raw bytes of the file.
//
// As with Windows INI files: blanks around names and values are dropped, a
// value wrapped in a pair of double or single quotes loses them, the first of
// two equal keys in a section wins, lines that are not [section] or key=value
// are ignored and an indented line is an ordinary line. Lines starting with ';'
// or '#' are comments, and so is the rest of a line from a ';' that follows a
// blank ("key = value ; note" gives "value"). Lines are cut after about 200
// bytes.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sped {

class TIni {
public:
    // A missing or unreadable file gives an object where every key is missing.
    explicit TIni(const std::filesystem::path& arquivo);

    // Whether the file was found and read.
    bool Existe() const { return existe_; }

    // The value of the key in the section; padrao when either is missing. A key
    // that is present with nothing after "=" gives an empty text.
    std::string Ler(std::string_view secao, std::string_view chave, std::string_view padrao) const;

private:
    static int GuardarValor(void* ini, const char* secao, const char* chave, const char* valor);

    bool existe_ = false;
    // Lower-case "section\nkey" -> value.
    std::map<std::string, std::string, std::less<>> valores_;
};

}  // namespace sped
