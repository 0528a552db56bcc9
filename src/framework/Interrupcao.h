#pragma once
// A request to stop the run: SIGINT or SIGTERM on the command line. The
// request only raises a flag; the run stops at its next check (a progress
// step, a register added, a line stored or written) with ErroInterrompido,
// which unwinds through the same clean-up as any failure: the temporary file
// is removed, the earlier file stays as it was and the run's SPED_EFD lines
// are deleted.
#include <functional>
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

// Asks the run to stop (the first signal wins): the registered cancellation
// (TCancelamento) runs first, so that a long database statement ends at once,
// then the flag the run's checks see is raised. Not for a signal handler:
// the command line calls it from a thread that waits for the signals.
void PedirInterrupcao(int sinal) noexcept;
// The signal that asked the run to stop; 0 when none.
int SinalInterrupcao() noexcept;
// Raises ErroInterrompido when a stop was asked for.
void VerificarInterrupcao();
// Forgets a request (a new run in the same process, tests).
void LimparInterrupcao() noexcept;

// While it lives, a stop asked for also runs `cancelar` (which stops what the
// run's database connection executes). The object must be gone before what
// `cancelar` uses; one at a time.
class TCancelamento {
public:
    explicit TCancelamento(std::function<void()> cancelar);
    ~TCancelamento();
    TCancelamento(const TCancelamento&) = delete;
    TCancelamento& operator=(const TCancelamento&) = delete;
};

// "SIGINT", "SIGTERM", else "sinal N".
std::string NomeSinal(int sinal);

}  // namespace sped
