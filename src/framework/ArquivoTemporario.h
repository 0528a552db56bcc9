#pragma once
// Files that appear under their name only once complete: the bytes go to a
// temporary file beside the final name ("." + name + "." + machine + "." +
// process + ".tmp"), made durable, then renamed. A name therefore shows
// either its earlier content or the whole new one, never a partial file.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sped {

// The file that cannot be created, written, read or put in place.
class ErroArquivoTxt : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The temporary file for a final name; removed unless put in place. Creating
// it first removes the temporary files of that name left by processes of this
// machine that no longer exist (a killed run).
class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const std::filesystem::path& final);
    ~ArquivoTemporario();
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;

    void Escrever(std::string_view dados);
    // Makes the content durable and closes it (Colocar does it when not done).
    void Concluir();
    // Makes the content durable, then gives it the final name (replacing a
    // file of that name).
    void Colocar();
    // The same, but only when no file has the final name yet; false (and the
    // temporary file removed) when one has.
    bool ColocarSemSubstituir();

    const std::filesystem::path& caminho() const { return caminho_; }

private:
    void Fechar();
    [[noreturn]] void Falhar(std::string_view acao, int erro) const;

    std::filesystem::path final_;
    std::filesystem::path caminho_;
    int fd_ = -1;
    bool colocado_ = false;
};

// Writes the bytes under that name through a temporary file. Raises
// ErroArquivoTxt naming the file.
void GravarArquivoInteiro(const std::filesystem::path& arquivo, std::string_view conteudo);
// The bytes of a file; ErroArquivoTxt naming it when it cannot be read.
std::string LerArquivoInteiro(const std::filesystem::path& arquivo);
// Hands the file's bytes to `usar` a block at a time.
void LerEmBlocos(const std::filesystem::path& arquivo, const std::function<void(std::string_view)>& usar);

}  // namespace sped
