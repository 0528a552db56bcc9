#include "framework/Interrupcao.h"

#include <atomic>
#include <csignal>

#include <fmt/format.h>

namespace sped {

namespace {

std::atomic<int> g_sinal{0};

}  // namespace

ErroInterrompido::ErroInterrompido(int sinal)
    : std::runtime_error(fmt::format("Geração interrompida ({}).", NomeSinal(sinal))), sinal_(sinal) {}

void PedirInterrupcao(int sinal) noexcept {
    int nenhum = 0;
    g_sinal.compare_exchange_strong(nenhum, sinal, std::memory_order_relaxed);
}

int SinalInterrupcao() noexcept { return g_sinal.load(std::memory_order_relaxed); }

void VerificarInterrupcao() {
    if (const int sinal = SinalInterrupcao(); sinal != 0) throw ErroInterrompido(sinal);
}

void LimparInterrupcao() noexcept { g_sinal.store(0, std::memory_order_relaxed); }

std::string NomeSinal(int sinal) {
    if (sinal == SIGINT) return "SIGINT";
    if (sinal == SIGTERM) return "SIGTERM";
    return fmt::format("sinal {}", sinal);
}

}  // namespace sped
