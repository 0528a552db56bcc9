#pragma once
// Where the command line may put the error report, and the report of an
// earlier run that a clean run leaves behind.
#include <filesystem>
#include <optional>
#include <string>

namespace sped::cli {

// The file a database location names on this machine: a plain path, or the
// path of "localhost:path", "127.0.0.1/3050:path"; nothing for other servers.
std::optional<std::filesystem::path> ArquivoLocalDoBanco(const std::string& local);

// Why the report may not go to `relatorio`, or nothing: the path (after
// links, "..", relative parts) must not be the database file, the file the
// run writes, or a file in that file's backup folder.
std::optional<std::string> RecusaRelatorio(const std::filesystem::path& relatorio, const std::filesystem::path& arquivo,
                                           const std::filesystem::path& pastaBackup, const std::string& localBanco);

// A clean run moves an earlier report at that path to the backup folder
// (first free "<name>.001" .. ".099"; removed when all are taken), so the
// folder never shows an old report beside a new clean file. Nothing happens
// when there is none; a failure is reported to the caller as a message.
std::optional<std::string> AfastarRelatorioAntigo(const std::filesystem::path& relatorio,
                                                  const std::filesystem::path& pastaBackup);

}  // namespace sped::cli
