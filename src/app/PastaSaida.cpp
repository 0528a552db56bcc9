#include "app/PastaSaida.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/Codificacao.h"

namespace sped {

std::optional<std::string> RecusaPastaSaida(const std::filesystem::path& pasta) {
    // Messages are in the core's code page; the path is the file system's (UTF-8).
    const std::string nome = Utf8ParaCp1252(pasta.string());
    if (pasta.empty()) return std::string("Informe a pasta onde o arquivo será gravado.");
    auto recusa = [&](const std::string& motivo) {
        return fmt::format("O arquivo não pode ser gravado na pasta \"{}\": {}; escolha outra pasta.", nome, motivo);
    };
    std::filesystem::path p = pasta;
    for (;;) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return recusa(p == pasta ? std::string("não é uma pasta")
                                         : fmt::format("\"{}\" não é uma pasta", Utf8ParaCp1252(p.string())));
            if (::access(p.c_str(), W_OK | X_OK) != 0)
                return recusa(p == pasta ? fmt::format("a pasta não permite gravar ({})", std::strerror(errno))
                                         : fmt::format("a pasta \"{}\", onde ela seria criada, não permite gravar ({})",
                                                       Utf8ParaCp1252(p.string()), std::strerror(errno)));
            return std::nullopt;
        }
        // Not there, or a file where a folder of the path should be: the
        // folder above tells which.
        if (errno != ENOENT && errno != ENOTDIR)
            return recusa(fmt::format("ela não pode ser examinada ({})", std::strerror(errno)));
        if (!p.has_parent_path() || p.parent_path() == p) break;
        p = p.parent_path();
        if (p.empty()) p = ".";
    }
    return recusa("nenhuma pasta acima dela existe");
}

}  // namespace sped
