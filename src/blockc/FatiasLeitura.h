#pragma once
// The slices a reader of documents walks: each establishment of the selection
// in ascending code and, within it, each day of the period. Documents are
// ordered by establishment and then date, so the slices come in the file's
// order, and the engine sorts one day's rows at a time whatever the size of
// the month.
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "support/DataHora.h"

namespace sped {

class TFatiasFilialDia {
public:
    // `filiais` in ascending code, without repeats.
    TFatiasFilialDia(std::vector<int> filiais, Dia inicio, Dia fim)
        : filiais_(std::move(filiais)), inicio_(inicio), fim_(fim), dia_(inicio) {}

    // Moves to the next slice (to the first on the first call); false after
    // the last.
    bool Proxima() {
        if (aberta_) {
            dia_ += std::chrono::days{1};
            if (dia_ > fim_) {
                dia_ = inicio_;
                ++filial_;
            }
        }
        aberta_ = true;
        return filial_ < filiais_.size() && inicio_ <= fim_;
    }

    int Filial() const { return filiais_[filial_]; }
    Dia DiaAtual() const { return dia_; }
    bool UltimoDia() const { return dia_ == fim_; }

private:
    std::vector<int> filiais_;
    Dia inicio_{}, fim_{};
    std::size_t filial_ = 0;
    Dia dia_{};
    bool aberta_ = false;
};

}  // namespace sped
