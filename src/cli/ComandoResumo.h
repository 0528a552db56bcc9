#pragma once
// "sped-efd resumo [--json] ARQUIVO": what a month's file says is due, for
// reconciling with the payment slips.
#include <iosfwd>
#include <string>
#include <vector>

namespace sped::cli {

class ComandoResumo {
public:
    ComandoResumo(std::ostream& out, std::ostream& err);
    // 0 summary written, 1 unreadable file, 2 bad arguments.
    int execute(const std::vector<std::string>& args);
    static const char* Ajuda();

private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sped::cli
