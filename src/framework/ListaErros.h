#pragma once
// The run's list of data problems: one entry per (register code, message),
// kept in that order for the report; and the problems and warnings the
// layout check found in the written file, kept in the file's order.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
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
    // The same for a problem about a value written as it is into field
    // `campo` of register `reg`: the layout check of the written file does
    // not report that value a second time.
    void AdicionarErro(std::string_view reg, std::string_view mens, std::string_view campo, std::string_view valor);
    bool ValorInformado(std::string_view reg, std::string_view campo, std::string_view valor) const;

    // What a layout problem names apart from its text, for a view that sorts
    // and groups them: the document (and item), the field and its value.
    struct Detalhe {
        std::string documento, campo, valor;
    };
    // A layout problem of the written file (cut to 4/500 bytes), kept apart
    // from the data problems and in the order of the file's lines; `tipo` is
    // the kind it is counted under.
    void AdicionarProblemaLeiaute(std::string_view reg, std::string_view mens, std::string_view tipo = {},
                                  Detalhe detalhe = {});
    // A warning of the layout check: listed under its own heading, it does
    // not make the run one with problems.
    void AdicionarAvisoLeiaute(std::string_view reg, std::string_view mens, std::string_view tipo = {},
                               Detalhe detalhe = {});
    void Limpar() {
        erros_.clear();
        leiaute_.clear();
        avisos_.clear();
        detalhesLeiaute_.clear();
        detalhesAvisos_.clear();
        tipos_.clear();
        informados_.clear();
    }
    // Nothing at all to report (no data problem, no layout problem, no warning).
    bool empty() const { return erros_.empty() && leiaute_.empty() && avisos_.empty(); }
    std::size_t size() const { return erros_.size() + leiaute_.size() + avisos_.size(); }
    // Data or layout problems: the run ends with problems.
    bool TemProblemas() const { return !erros_.empty() || !leiaute_.empty(); }
    // In index order: register code, then message.
    const std::set<Erro>& erros() const { return erros_; }
    const std::vector<Erro>& problemasLeiaute() const { return leiaute_; }
    const std::vector<Erro>& avisosLeiaute() const { return avisos_; }
    // The details of each layout problem and warning, in the same order.
    const std::vector<Detalhe>& detalhesLeiaute() const { return detalhesLeiaute_; }
    const std::vector<Detalhe>& detalhesAvisos() const { return detalhesAvisos_; }
    // Layout problems and warnings by kind, for the report's last lines: those
    // listed, or the counts the check gives (those past its limit included).
    const std::map<std::string, int>& tiposLeiaute() const { return tipos_; }
    void DefinirTiposLeiaute(std::map<std::string, int> tipos) { tipos_ = std::move(tipos); }

private:
    std::set<Erro> erros_;
    std::vector<Erro> leiaute_, avisos_;
    std::vector<Detalhe> detalhesLeiaute_, detalhesAvisos_;
    std::map<std::string, int> tipos_;
    std::set<std::tuple<std::string, std::string, std::string>, std::less<>> informados_;
};

}  // namespace sped
