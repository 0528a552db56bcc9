#pragma once
// The run's list of data problems: one entry per (register code, message),
// kept in that order for the report.
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace sped {

class TListaErros {
public:
    struct Erro {
        std::string reg;   // at most 4 bytes
        std::string mens;  // at most 500 bytes
        auto operator<=>(const Erro&) const = default;
    };

    // Adds the pair (cut to 4/500 bytes) unless it is already there.
    void AdicionarErro(std::string_view reg, std::string_view mens);
    void Limpar() { erros_.clear(); }
    bool empty() const { return erros_.empty(); }
    std::size_t size() const { return erros_.size(); }
    // In index order: register code, then message.
    const std::set<Erro>& erros() const { return erros_; }

private:
    std::set<Erro> erros_;
};

}  // namespace sped
