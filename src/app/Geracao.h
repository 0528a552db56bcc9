#pragma once
// One run: one file for the declared establishment and period.
#include <filesystem>
#include <functional>
#include <memory>

#include "framework/ArquivoTxt.h"

namespace sped {

class TdmPrinc;
class TExecucao;

// The file writer's view of the parameter record.
TParametrosArquivo ParametrosArquivo(const TdmPrinc& dm);

// Checks that the file can take its name (VerificarDestinoArquivo), starts a
// new run, calls every producer in the file's order, frames the
// blocks, writes Block 9 and the text file, checks the file against the
// official layout (problems go to the error list's layout section), and
// returns the file's path.
// The parameters must have passed validation. When the error list is not
// empty at the end, `imprimirErros` (if given) shows the report; the caller
// can also read dm.cdsErros itself.
std::filesystem::path GerarArquivoSped(TdmPrinc& dm, const std::function<void(TdmPrinc&)>& imprimirErros = {});

// The run's set-up: error list and store emptied, new generation key, caches
// loaded; returns the new run with its starting values read.
std::unique_ptr<TExecucao> PrepararGeracao(TdmPrinc& dm);

}  // namespace sped
