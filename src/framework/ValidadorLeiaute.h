#pragma once
// Checks an EFD-Contribuições file against the official layout in one pass:
// a driver splits each line into its fields and hands it to a few checkers,
// each with its own state: structure and Block 9 (line ends, blocks, frames,
// parents, counts), field shapes, references (the codes a line names),
// content rules (allowed codes, required and empty fields, formulas, base x
// rate, keys, dates and access keys of the documents, cross-register rules)
// and the Block M totals that follow from the documents and detail lines.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/LeiauteEfd.h"
#include "framework/ListaErros.h"
#include "framework/RegrasConteudo.h"
#include "framework/TabelasOficiais.h"
#include "support/FilaTarefas.h"

namespace sped {

struct TProblemaLeiaute {
    std::int64_t linha = 0;  // line of the file, from 1; 0 = the file as a whole
    std::string reg;         // register code; empty when the line has none
    int campo = 0;           // field number, from 1 (REG); 0 = the line as a whole
    std::string nomeCampo;
    std::string mensagem;
    std::string contexto;  // what the accountant looks up: the document and item, the Block M code and rate
    std::string tipo;      // the kind it is counted under ("C170.VL_PIS", "formato", "estrutura" ...)
    std::string valor;     // the field's value, for a problem about one field
    TSeveridade severidade = TSeveridade::Erro;
};

// "linha 12: C170 campo 05 VL_ITEM: ... [documento ...]" (Windows-1252 text).
std::string TextoProblema(const TProblemaLeiaute& p);
// The same without the register code, which the error report prints apart.
std::string TextoProblemaSemRegistro(const TProblemaLeiaute& p);

struct TResultadoValidacao {
    std::int64_t linhas = 0;                      // lines read
    std::vector<TProblemaLeiaute> problemas;      // errors and warnings in line order, the file's own last
    std::int64_t omitidos = 0;                    // errors found past the limit, not kept
    std::int64_t avisosOmitidos = 0;              // warnings likewise
    std::map<std::string, std::int64_t> porTipo;  // every problem by kind, those not kept too

    std::int64_t Erros() const;
    std::int64_t Avisos() const;
    // Nothing at all; with no error (warnings allowed).
    bool Limpo() const { return Erros() == 0 && Avisos() == 0; }
    bool SemErros() const { return Erros() == 0; }
    std::int64_t Total() const { return Erros() + Avisos(); }
};

class TValidadorLeiaute {
public:
    // Keeps at most `limite` problems; the rest are only counted.
    explicit TValidadorLeiaute(const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao(), std::size_t limite = 10000);
    // A line longer than this is a problem and is not kept whole.
    static std::size_t MaiorLinha(const TLeiauteEfd& leiaute);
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
    std::string resto_;          // a line not yet ended by the pieces given so far
    std::size_t maiorLinha_;     // the longest line the layout allows
    bool descartando_ = false;   // the rest of a line too long, up to its end
    bool crDescartado_ = false;  // the last byte discarded was a CR
    std::int64_t bytesLongos_ = 0;
};

// One register line without its CR LF, on its own: its bytes, its field count
// for layout `codVer` and each field's shape; nothing that needs the rest of a
// file. For a producer's lines before they are a file.
TResultadoValidacao VerificarLinhaIsolada(std::string_view linha, int codVer = 6,
                                          const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());

// The whole text of a file.
TResultadoValidacao ValidarTexto(std::string_view conteudo, const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());
// A file read in pieces of bounded size. Raises std::runtime_error naming the
// file and saying why when it cannot be read, at once (without waiting on it)
// when it is not a regular file: a folder, a FIFO, a device.
TResultadoValidacao ValidarArquivo(const std::filesystem::path& arquivo,
                                   const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());

// The check at the end of a run: the file just written, each error added to
// the error list's layout section and each warning to its warnings, except a
// problem about a value the run already reported in its data problems.
// Raises like ValidarArquivo.
TResultadoValidacao VerificarArquivoGravado(const std::filesystem::path& arquivo, TListaErros& erros);

// The same check, on the bytes of the file as they are written: they go to a
// thread of its own, which checks them while the writing goes on.
class TVerificacaoEmParalelo {
public:
    explicit TVerificacaoEmParalelo(const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao());
    ~TVerificacaoEmParalelo();
    // The next bytes of the file (copied).
    void Alimentar(std::string_view bytes);
    // Waits for the check of every byte given and adds the result to `erros`
    // as VerificarArquivoGravado does.
    TResultadoValidacao Concluir(TListaErros& erros);

private:
    TValidadorLeiaute validador_;
    TFilaTarefas fila_;  // after the validator: its thread ends first
};

// Adds a check's result to the error list as VerificarArquivoGravado does.
void RelatarVerificacao(const TResultadoValidacao& r, TListaErros& erros);

// "C170.VL_PIS: 3" lines, one per kind, for the end of a report.
std::vector<std::string> ContagemPorTipo(const TResultadoValidacao& r);

}  // namespace sped
