#pragma once
// Where the command line may put the error report and the parameter record,
// checked before the run, and the report of an earlier run that a clean run
// leaves behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sped {

// The file a database location names on this machine: a plain path, or the
// path of "localhost:path", "127.0.0.1/3050:path"; nothing for other servers.
// Only a first guard: a location this does not recognise (another name of
// this machine, "inet://...") is still caught by RecusaRelatorio's content
// test.
std::optional<std::filesystem::path> ArquivoLocalDoBanco(const std::string& local);

// The report beside the file: its name without the extension and "_erros.txt".
std::filesystem::path RelatorioPadrao(const std::filesystem::path& arquivo);

// The first bytes of every error report this program writes.
inline constexpr std::string_view kInicioRelatorio = "Gerador do arquivo SPED EFD";

// Why the report may not go to `relatorio`, or nothing. A report only ever
// replaces a report: an existing target must be a regular file that begins
// as our reports begin (so no database by any name, parameter record, device,
// FIFO, folder or other file is ever replaced). By name (after links, "..",
// relative parts) it may not be the file the run writes, its backup folder or
// a file in it, the parameter record or the database file, even when they do
// not exist yet. Its folder (or the nearest one that exists) must take
// files.
std::optional<std::string> RecusaRelatorio(const std::filesystem::path& relatorio, const std::filesystem::path& arquivo,
                                           const std::filesystem::path& pastaBackup, const std::string& localBanco,
                                           const std::filesystem::path& registro);

// Why the parameter record cannot be saved at `registro` at the end of the
// run, or nothing: an existing target must be a regular file, not the file
// the run writes, and its folder (or the nearest one that exists) must take
// files.
std::optional<std::string> RecusaRegistro(const std::filesystem::path& registro, const std::filesystem::path& arquivo);

// A clean run moves an earlier report at that path to the backup folder
// (first free "<name>.001", ".002" ...), so the folder never shows an old
// report beside a new clean file. Nothing happens when there is none; a
// failure is reported to the caller as a message and the report stays.
std::optional<std::string> AfastarRelatorioAntigo(const std::filesystem::path& relatorio,
                                                  const std::filesystem::path& pastaBackup);

}  // namespace sped
