#pragma once
// The program's command line: which command runs, the usage and the
// version, and the options common to every command.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sped::cli {

// "--opção=valor" becomes "--opção", "valor"; every other argument stays.
std::vector<std::string> SepararIgual(const std::vector<std::string>& args);

// The short usage (bare "sped-efd", standard error) and the full help.
std::string UsoCurto();
std::string AjudaCompleta();

// Runs the command line (without the program's name). Text to the streams is
// UTF-8. `antesDeGerar` runs before a generation starts (main sets the signal
// handling there).
int ExecutarLinhaComando(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal,
                         const std::function<void()>& antesDeGerar = {});

}  // namespace sped::cli
