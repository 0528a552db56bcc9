#pragma once
// Opens a file or folder with the desktop's program for it (xdg-open), and
// says so when nothing opened it.
#include <filesystem>

namespace sped::gui {

// Raises std::runtime_error (Windows-1252 text) naming the path and what to
// do when the desktop has no program for it or the program failed.
void AbrirNoDesktop(const std::filesystem::path& caminho);

}  // namespace sped::gui
