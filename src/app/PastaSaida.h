#pragma once
// The folder the file goes to, checked before a run: a run that could not
// write its file at the end costs the operator the whole run.
#include <filesystem>
#include <optional>
#include <string>

namespace sped {

// Why the file cannot be written into `pasta`, or nothing: the folder (or,
// when it does not exist yet, the nearest folder above it that does) must be
// a folder that takes new files. The message ends "escolha outra pasta".
std::optional<std::string> RecusaPastaSaida(const std::filesystem::path& pasta);

}  // namespace sped
