#pragma once
// Checks an EFD-Contribuições file against the official layout in one pass:
// line ends, pipes, bytes, block order and frames, Block 9 counts, the field
// list of the file's layout version, each field's shape, the parent of every
// register, the codes a register refers to, the period's dates and the
// Block M totals that follow from their detail lines.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/LeiauteEfd.h"
#include "framework/ListaErros.h"

namespace sped {

struct TProblemaLeiaute {
    std::int64_t linha = 0;  // line of the file, from 1; 0 = the file as a whole
    std::string reg;         // register code; empty when the line has none
    int campo = 0;           // field number, from 1 (REG); 0 = the line as a whole
    std::string nomeCampo;
    std::string mensagem;
};

// "linha 12: C170 campo 05 VL_ITEM: ..." (Windows-1252 text).
std::string TextoProblema(const TProblemaLeiaute& p);
// The same without the register code, which the error report prints apart.
std::string TextoProblemaSemRegistro(const TProblemaLeiaute& p);

struct TResultadoValidacao {
    std::int64_t linhas = 0;                  // lines read
    std::vector<TProblemaLeiaute> problemas;  // in line order, the file's own last
    std::int64_t omitidos = 0;                // problems found past the limit, not kept
    bool Limpo() const { return problemas.empty() && omitidos == 0; }
    std::int64_t Total() const { return static_cast<std::int64_t>(problemas.size()) + omitidos; }
};

class TValidadorLeiaute {
public:
    // Keeps at most `limite` problems; the rest are only counted.
    explicit TValidadorLeiaute(const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao(), std::size_t limite = 10000);
    ~TValidadorLeiaute();
    TValidadorLeiaute(const TValidadorLeiaute&) = delete;
    TValidadorLeiaute& operator=(const TValidadorLeiaute&) = delete;

    // The file's bytes, in pieces of any size and in order.
    void Alimentar(std::string_view bytes);
    // Ends the file: the checks that need all of it, then the result.
    TResultadoValidacao Concluir();

    class TVerificador;

private:
    std::unique_ptr<TVerificador> v_;
    std::string resto_;  // a line not yet ended by the pieces given so far
};

// One register line without its CR LF, on its own: its bytes, its field count
// for layout `codVer` and each field's shape; nothing that needs the rest of a
// file. For a producer's lines before they are a file.
TResultadoValidacao VerificarLinhaIsolada(std::string_view linha, int codVer = 6,
                                          const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());

// The whole text of a file.
TResultadoValidacao ValidarTexto(std::string_view conteudo, const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());
// A file read in pieces. Raises std::runtime_error naming the file when it
// cannot be read.
TResultadoValidacao ValidarArquivo(const std::filesystem::path& arquivo,
                                   const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());

// The check at the end of a run: the file just written, each problem added to
// the error list's layout section. Raises like ValidarArquivo.
TResultadoValidacao VerificarArquivoGravado(const std::filesystem::path& arquivo, TListaErros& erros);

}  // namespace sped
