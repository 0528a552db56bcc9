#pragma once
// sped-efd-demo: creates the ERP database of a demonstration company.
#include <ostream>
#include <string>
#include <vector>

namespace sped::demo {

class ComandoDemo {
public:
    // Exit codes.
    static constexpr int kOk = 0;
    static constexpr int kConferenciaFalhou = 1;
    static constexpr int kUsoInvalido = 2;
    static constexpr int kErro = 3;

    ComandoDemo(std::vector<std::string> args, std::ostream& out, std::ostream& err)
        : args_(std::move(args)), out_(out), err_(err) {}
    int execute();

private:
    std::vector<std::string> args_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sped::demo
