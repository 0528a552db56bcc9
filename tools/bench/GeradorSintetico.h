#pragma once
// A reproducible stream of registers shaped like a run: Block 0 opening
// registers, invoices of several establishments with their participants,
// items, units, natures, notes and accounts (most of them repeats that the
// store drops), C100 and C170 lines.
#include <cstdint>
#include <functional>
#include <random>

#include "framework/RegistroEFD.h"

namespace sped::bench {

class TGeradorSintetico {
public:
    static constexpr int kFiliais = 4;

    // Called for every register with the establishment it belongs to.
    using Destino = std::function<void(int filial, const TRegistroEFD& reg)>;

    explicit TGeradorSintetico(std::uint64_t semente = 20240601) : aleatorio_(semente) {}

    // Produces `registros` registers (duplicates included).
    void Gerar(std::int64_t registros, const Destino& destino);

    // CGC_FI of establishment 1..kFiliais (branch number = code).
    static std::string CnpjFilial(int filial);

private:
    int Sorteio(int n) { return static_cast<int>(aleatorio_() % static_cast<std::uint64_t>(n)); }
    void Emitir(int filial, const TRegistroEFD& reg);
    void Abertura();
    void Nota(int filial);
    void Item(int filial, int numItem);

    std::mt19937_64 aleatorio_;
    const Destino* destino_ = nullptr;
    std::int64_t restantes_ = 0;
    std::int64_t numeroNota_ = 0;
    bool filialAberta_[kFiliais + 1] = {};
    TRegistroEFD r0150_, rC100_, r0200_, r0190_, rC170_, r0400_, r0450_, r0500_, rOutro_;
};

}  // namespace sped::bench
