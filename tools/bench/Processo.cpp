/*
 * Starts child programs with posix_spawn and measures them through wait4, reads this process's CPU
 * clock, finds sibling executables through /proc/self/exe, and loads a text file as lines.
 */
#include "Processo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace sped::bench {

Filho Executar(const std::vector<std::string>& argv, const std::filesystem::path& saidaPadrao) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Opened on descriptor 1 first and then copied onto 2, so standard output and error share one
    // truncated file; the reverse order would leave error on the old descriptor.
    posix_spawn_file_actions_addopen(&acoes, 1, saidaPadrao.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    const auto t0 = Relogio::now();
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) throw std::runtime_error("nao foi possivel executar " + argv[0]);
    int status = 0;
    rusage uso{};
    ::wait4(pid, &status, 0, &uso);
    Filho f;
    f.segundos = Segundos(Relogio::now() - t0).count();
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // wait4 fills in the usage of this child alone; on Linux ru_maxrss is in kilobytes.
    f.picoKb = uso.ru_maxrss;
    // CPU is user plus system time; the microsecond parts are summed before dividing, so a sum
    // above one million still comes out right.
    f.cpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
            static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    return f;
}

double CpuProcesso() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::filesystem::path Irmao(const char* nome) {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / nome;
}

std::vector<std::string> LinhasArquivo(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::vector<std::string> linhas;
    for (std::string l; std::getline(in, l);) {
        // Binary mode keeps the CR, removed here; a file that cannot be opened yields an empty
        // vector.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace sped::bench
