#pragma once
// "sped-efd validar ARQUIVO": checks any EFD-Contribuições file against the
// official layout.
#include <iosfwd>
#include <string>
#include <vector>

namespace sped::cli {

class ComandoValidar {
public:
    // One problem a line on `out`; the summary and failures on `err` (UTF-8).
    ComandoValidar(std::ostream& out, std::ostream& err);
    // 0 no problems (warnings may be), 3 with problems (or warnings with
    // --estrito), 1 unreadable, 2 bad arguments.
    int execute(const std::vector<std::string>& args);
    static const char* Ajuda();

private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sped::cli
