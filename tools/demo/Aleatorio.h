#pragma once
// The demo's random numbers: std::mt19937_64 (its sequence is fixed by the
// standard) with distributions of our own, so that a seed gives the same
// company on every compiler and library.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>

namespace sped::demo {

class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : gerador_(semente) {}

    // Uniform in [a, b].
    std::int64_t entre(std::int64_t a, std::int64_t b) {
        const std::uint64_t faixa = static_cast<std::uint64_t>(b - a) + 1;
        const std::uint64_t maximo = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t limite = maximo - (maximo % faixa + 1) % faixa;
        std::uint64_t x = gerador_();
        while (x > limite) x = gerador_();
        return a + static_cast<std::int64_t>(x % faixa);
    }

    // Uniform in [0, 1).
    double real() { return static_cast<double>(gerador_() >> 11) * 0x1.0p-53; }

    bool chance(double p) { return real() < p; }

    std::size_t indice(std::size_t n) { return static_cast<std::size_t>(entre(0, static_cast<std::int64_t>(n) - 1)); }

    template <class Lista>
    const auto& escolher(const Lista& lista) {
        return lista[indice(std::size(lista))];
    }

private:
    std::mt19937_64 gerador_;
};

}  // namespace sped::demo
