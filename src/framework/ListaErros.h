#pragma once
// The run's list of data problems: one entry per (register code, message),
// kept in that order for the report.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // A layout problem of the written file (cut to 4/500 bytes), kept apart
    // from the data problems and in the order of the file's lines.
    void AdicionarProblemaLeiaute(std::string_view reg, std::string_view mens);
    void Limpar() {
        erros_.clear();
        leiaute_.clear();
    }
    // Both kinds.
    bool empty() const { return erros_.empty() && leiaute_.empty(); }
    std::size_t size() const { return erros_.size() + leiaute_.size(); }
    // In index order: register code, then message.
    const std::set<Erro>& erros() const { return erros_; }
    const std::vector<Erro>& problemasLeiaute() const { return leiaute_; }

private:
    std::set<Erro> erros_;
    std::vector<Erro> leiaute_;
};

}  // namespace sped
