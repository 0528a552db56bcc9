#include "cli/Sinais.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include "framework/Interrupcao.h"

namespace sped::cli {

void TratarSinaisDeInterrupcao(int prazoSegundos) {
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::thread([sinais, prazoSegundos] {
        int primeiro = 0;
        while (sigwait(&sinais, &primeiro) != 0) {
        }
        // Cancelling a statement talks to the database, which may not answer:
        // asked from a thread of its own, so the deadline below still holds.
        std::thread([primeiro] { PedirInterrupcao(primeiro); }).detach();
        // The run stops at its next step and the process ends normally; this
        // thread only ends it when that takes too long or the operator insists.
        timespec fim{};
        clock_gettime(CLOCK_MONOTONIC, &fim);
        fim.tv_sec += prazoSegundos;
        for (;;) {
            timespec agora{};
            clock_gettime(CLOCK_MONOTONIC, &agora);
            timespec resta{fim.tv_sec - agora.tv_sec, fim.tv_nsec - agora.tv_nsec};
            if (resta.tv_nsec < 0) {
                --resta.tv_sec;
                resta.tv_nsec += 1000000000L;
            }
            if (resta.tv_sec < 0) break;
            const int outro = sigtimedwait(&sinais, nullptr, &resta);
            if (outro > 0) break;
            if (errno == EAGAIN) break;
        }
        // UTF-8 for the terminal ("geração").
        static const char aviso[] =
            "sped-efd: encerrado sem concluir a limpeza da gera\xC3\xA7\xC3\xA3o interrompida.\n";
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, aviso, sizeof aviso - 1);
        ::_exit(128 + primeiro);
    }).detach();
}

}  // namespace sped::cli
