#pragma once
// The error report as a plain text file: the page model's lines in UTF-8.
#include <filesystem>
#include <ostream>
#include <vector>

#include "framework/RelatorioErros.h"

namespace sped {

// Lines end in "\n" without their trailing blanks; every page after the first
// starts with a form feed, and the empty lines at the foot of a page are left
// out (the form feed does their work).
void EscreverRelatorioTexto(std::ostream& saida, const std::vector<TPaginaRelatorio>& paginas);

// The same into a file, replaced when it exists; the name shows either the
// earlier report or the whole new one, never a partial one. Raises
// std::runtime_error naming the file when it cannot be written.
void GravarRelatorioTexto(const std::filesystem::path& arquivo, const std::vector<TPaginaRelatorio>& paginas);

}  // namespace sped
