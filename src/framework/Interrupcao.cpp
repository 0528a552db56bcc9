/*
 * Holds the process-wide stop request: an atomic flag with the first signal and, under a mutex,
 * the cancellation that a TCancelamento registers. PedirInterrupcao runs the cancellation and then
 * stores the signal. VerificarInterrupcao turns a stored signal into ErroInterrompido at the run's
 * checks.
 */
#include "framework/Interrupcao.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include <fmt/format.h>

namespace sped {

namespace {

std::atomic<int> g_sinal{0};
std::mutex g_mutex;                // guards g_cancelar and its call
std::function<void()> g_cancelar;  // the registered cancellation, if any

}  // namespace

ErroInterrompido::ErroInterrompido(int sinal)
    : std::runtime_error(fmt::format("Geração interrompida ({}).", NomeSinal(sinal))), sinal_(sinal) {}

void PedirInterrupcao(int sinal) noexcept {
    std::lock_guard trava(g_mutex);
    // The check and the store share the lock, so only the first request runs the cancellation and
    // sets the signal.
    if (g_sinal.load(std::memory_order_relaxed) != 0) return;
    if (g_cancelar) {
        try {
            g_cancelar();
        } catch (...) {
            // The flag still stops the run at its next check.
        }
    }
    g_sinal.store(sinal, std::memory_order_relaxed);
}

TCancelamento::TCancelamento(std::function<void()> cancelar) {
    std::lock_guard trava(g_mutex);
    // Replaces any earlier registration.
    g_cancelar = std::move(cancelar);
}

TCancelamento::~TCancelamento() {
    std::lock_guard trava(g_mutex);
    // Cleared under the lock, so once the destructor returns the cancellation can no longer start.
    g_cancelar = nullptr;
}

int SinalInterrupcao() noexcept { return g_sinal.load(std::memory_order_relaxed); }

void VerificarInterrupcao() {
    if (const int sinal = SinalInterrupcao(); sinal != 0) throw ErroInterrompido(sinal);
}

// Clears only the flag; a registered cancellation stays.
void LimparInterrupcao() noexcept { g_sinal.store(0, std::memory_order_relaxed); }

std::string NomeSinal(int sinal) {
    if (sinal == SIGINT) return "SIGINT";
    if (sinal == SIGTERM) return "SIGTERM";
    return fmt::format("sinal {}", sinal);
}

}  // namespace sped
