#pragma once
// A request to stop the run: SIGINT or SIGTERM on the command line. The
// request only raises a flag; the run stops at its next check (a progress
// step, a register added, a line stored or written) with ErroInterrompido,
// which unwinds through the same clean-up as any failure: the temporary file
// is removed, the earlier file stays as it was and the run's SPED_EFD lines
// are deleted.
#include <stdexcept>
#include <string>

namespace sped {

class ErroInterrompido : public std::runtime_error {
public:
    explicit ErroInterrompido(int sinal);
    int sinal() const { return sinal_; }

private:
    int sinal_;
};

// Async-signal-safe: a relaxed store of the signal number (the first one wins).
void PedirInterrupcao(int sinal) noexcept;
// The signal that asked the run to stop; 0 when none.
int SinalInterrupcao() noexcept;
// Raises ErroInterrompido when a stop was asked for.
void VerificarInterrupcao();
// Forgets a request (a new run in the same process, tests).
void LimparInterrupcao() noexcept;

// "SIGINT", "SIGTERM", else "sinal N".
std::string NomeSinal(int sinal);

}  // namespace sped
