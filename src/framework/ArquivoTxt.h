#pragma once
// The text file of a run: "SPED_EFD_" [establishment "_"] yyyy_mm ".TXT" in
// the output folder, one stored line per line with CR LF, the bytes of each
// line as the database returns them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "framework/ArmazemRegistros.h"
#include "framework/ArquivoTemporario.h"
#include "framework/Progresso.h"
#include "support/DataHora.h"

namespace sped {

// What the writer needs of the run's parameters.
struct TParametrosArquivo {
    std::filesystem::path dirGeracao;  // DIR_GERACAO
    bool separarArqPorFilial = false;  // SEPARAR_ARQ_POR_FILIAL
    int filial = 0;                    // FILIAL
    Dia dataIni{};                     // DATA_INI
};

// "Não Existe Arquivo Gerado para o Mês/Ano "mm/yyyy"."
class ErroArquivoNaoGerado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::filesystem::path NomeArquivoTxt(const TParametrosArquivo& params);
// backup/<file name>.001, .002 ... beside the file (three digits at least).
std::filesystem::path NomeBackup(const TParametrosArquivo& params, int numero);
// The last backup number tried before the run gives up.
inline constexpr int kMaiorNumeroBackup = 999999;

// Keeps the period's earlier file under the first free backup name (.001,
// .002, ..., past .099 as far as needed) and returns that name; nothing when
// there is no earlier file. The backup is a second name of the same bytes
// where the folder allows it (no room needed), else a complete copy that
// appears only once whole. Any failure raises ErroArquivoTxt with the reason:
// the writer then stops before the earlier file is replaced.
std::optional<std::filesystem::path> GuardarArquivoAnterior(const TParametrosArquivo& params);

// Raises ErroArquivoTxt with the reason when the period's file cannot be
// written safely: the name is taken by a folder, a FIFO, a device or a socket
// (which are never opened), the backup folder's name by something that is not
// a folder, or the output folder cannot be created or written. Cheap: the run
// asks before it starts, the writer again before it writes.
void VerificarDestinoArquivo(const TParametrosArquivo& params);

// The run's lines in SPED_EFD are not the ones it stored (another program
// deleted or added rows of its key): no file is written.
class ErroLinhasGeracao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the lines of a key (SPED_EFD, ordered by ORDEM_SE) to the period's
// file. The lines are read in one snapshot transaction and must number
// `linhasGravadas` (what the run stored), else ErroLinhasGeracao. They go to
// a temporary file in the same folder; once it is complete the earlier file
// of that name is kept under the first free backup name, and only then does
// the new file take the name. A failure at any point (a backup that cannot be
// made included) leaves the earlier file as it was and adds no backup.
// Progress: 0 to the line count, "Gravando registros no arquivo TXT ...".
// `copia`, when given, receives the file's bytes in order as they are written.
using CopiaBytes = std::function<void(std::string_view bytes)>;
void GerarArquivoTxt(db::Connection& con, std::int64_t chaveGeracao, std::int64_t linhasGravadas,
                     const TParametrosArquivo& params, TProgresso& progresso);
// The same for lines read range by range: each range of ORDEM_SE in turn,
// by ascending ORDEM_SE inside it.
void GerarArquivoTxt(db::Connection& con, std::int64_t chaveGeracao, std::int64_t linhasGravadas,
                     const std::vector<TFaixaOrdem>& faixas, const TParametrosArquivo& params, TProgresso& progresso,
                     const CopiaBytes& copia = {});
// The run's lines as the store placed them (its key, count and ranges).
void GerarArquivoTxt(db::Connection& con, const TArmazemRegistros& armazem, const TParametrosArquivo& params,
                     TProgresso& progresso, const CopiaBytes& copia = {});

// The writing itself, from any source of lines (false: no more lines).
// `antesDeColocar` runs once the content is complete and durable, just before
// it takes the final name; what it raises leaves the name as it was.
using FonteLinhas = std::function<bool(std::string& linha)>;
void GravarArquivoTxt(const std::filesystem::path& arquivo, const FonteLinhas& fonte, TProgresso& progresso,
                      const std::function<void()>& antesDeColocar = {}, const CopiaBytes& copia = {});

// Shows a file to the user without waiting for the program that shows it.
using AbridorArquivo = std::function<void(const std::filesystem::path&)>;

// Opens the period's file; ErroArquivoNaoGerado when there is none.
void AbrirArquivoGerado(const TParametrosArquivo& params, const AbridorArquivo& abridor);

}  // namespace sped
