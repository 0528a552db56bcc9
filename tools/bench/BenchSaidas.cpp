#include "BenchSaidas.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "db/Database.h"
#include "framework/ArmazemRegistros.h"

extern char** environ;

namespace sped::bench {

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using Segundos = std::chrono::duration<double>;

struct Filho {
    int status = -1;
    double segundos = 0;
    double cpu = 0;
    long picoKb = 0;
};

// CPU time of this process (the embedded engine runs in it).
double CpuProcesso() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs a program and waits for it: its exit status, wall time and peak memory.
Filho Executar(const std::vector<std::string>& argv, const fs::path& saidaPadrao) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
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
    f.picoKb = uso.ru_maxrss;
    f.cpu = static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
            static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    return f;
}

fs::path Irmao(const char* nome) { return fs::canonical("/proc/self/exe").parent_path() / nome; }

constexpr const char* kCondicoes =
    "where NS.FILIAL_NS=1 and NS.EMISSAO_NS>=:DATA_INI and NS.EMISSAO_NS<=:DATA_FIM "
    "and ((CFOP_NS>='5000') or (CFOP_NS is null) or (CFOP_NS<'4000' and TPNOTA_NS in ('C', 'N'))) "
    "and ((ESPECIE_DOC_NS <> 'NFE') or (ESPECIE_DOC_NS is null) or (ESPECIE_DOC_NS = 'NFE' and NUM_PROTOC_NFE_NS <> "
    "'')) and ((ESPECIE_DOC_NS <> 'NFS') OR (ESPECIE_DOC_NS IS NULL)) ";

// The columns the run reads of each invoice and each line, with one statement.
std::int64_t LeituraSimples(const fs::path& banco, std::int64_t& bytes) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    auto tx = con.begin(true);
    db::Statement st(con,
                     std::string("select NS.*, I.* from NOTASAI NS inner join ITENSNS I on I.FILIAL_SA = NS.FILIAL_NS "
                                 "and I.DOCTO_SA = NS.DOCTO_NS and I.SERIE_SA = NS.SERIE_NS ") +
                         kCondicoes + "order by NS.FILIAL_NS, NS.EMISSAO_NS, NS.DOCTO_NS, NS.SERIE_NS, I.ITEM_SA");
    st.set("DATA_INI", FazerDataHora(FazerDia(2024, 3, 1)))
        .set("DATA_FIM", FazerDataHora(FazerDia(2024, 3, 31), 23, 59, 59));
    auto c = st.open(tx);
    std::int64_t linhas = 0;
    bytes = 0;
    while (c.next()) {
        ++linhas;
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            const db::Value v = c.get(i);
            if (const auto* t = std::get_if<std::string>(&v)) bytes += static_cast<std::int64_t>(t->size());
        }
    }
    return linhas;
}

std::vector<std::string> LinhasArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::vector<std::string> linhas;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace

int TBenchSaidas::execute(const std::vector<std::string>& args) {
    long long notas = 100000;
    fs::path banco;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--notas" && i + 1 < args.size())
            notas = std::stoll(args[++i]);
        else if (args[i] == "--banco" && i + 1 < args.size())
            banco = args[++i];
        else {
            std::fprintf(stderr, "uso: sped-efd-bench saidas [--notas N] [--banco PATH]\n");
            return 2;
        }
    }
    std::string modelo = (fs::temp_directory_path() / "sped-bench-saidas-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) return 1;
    const fs::path pasta = modelo;
    int resultado = 0;
    try {
        if (banco.empty()) {
            banco = pasta / "demo.fdb";
            std::printf("criando a empresa demo com %lld notas de saida...\n", notas);
            const Filho demo = Executar({Irmao("sped-efd-demo").string(), "--saida", banco.string(), "--notas",
                                         std::to_string(notas), "--seed", "42", "--periodo", "2024-03"},
                                        pasta / "demo.out");
            if (demo.status != 0) throw std::runtime_error("sped-efd-demo falhou");
            std::printf("empresa criada em %.1f s\n", demo.segundos);
        }
        // A first read, not measured, so both sides find the file in the cache.
        std::int64_t bytes = 0;
        LeituraSimples(banco, bytes);

        const auto t0 = Relogio::now();
        const double c0 = CpuProcesso();
        const std::int64_t linhasLidas = LeituraSimples(banco, bytes);
        const double leitura = Segundos(Relogio::now() - t0).count();
        const double cpuLeitura = CpuProcesso() - c0;

        const Filho run = Executar({Irmao("sped-efd").string(),
                                    "generate",
                                    "--database",
                                    banco.string(),
                                    "--filial",
                                    "1",
                                    "--periodo",
                                    "2024-03",
                                    "--saida",
                                    (pasta / "saida").string(),
                                    "--parametros",
                                    (pasta / "parametros.json").string(),
                                    "--set",
                                    "INCID_TRIB=1",
                                    "--set",
                                    "IND_REG_CUM=9",
                                    "--set",
                                    "TIPO_ESCRITURACAO=0",
                                    "--set",
                                    "TIPO_CONTRIB=1",
                                    "--set",
                                    "APROP_CRED=1",
                                    "--set",
                                    "GERAR_ENTRADAS=N",
                                    "--relatorio",
                                    (pasta / "erros.txt").string()},
                                   pasta / "run.out");
        if (run.status != 0 && run.status != 3) throw std::runtime_error("sped-efd generate falhou");
        const auto linhas = LinhasArquivo(pasta / "saida" / "SPED_EFD_2024_03.TXT");
        std::int64_t c100 = 0, c170 = 0;
        for (const auto& l : linhas) {
            c100 += l.starts_with("|C100|");
            c170 += l.starts_with("|C170|");
        }

        // The store's own write of as many lines, on the same database.
        double escrita = 0, cpuEscrita = 0;
        {
            db::ConnectionSettings s;
            s.location = banco.string();
            auto con = db::Connection::open(s);
            TArmazemRegistros armazem(con, [](int) { return std::string("11222333000181"); });
            armazem.LimparRegistros();
            armazem.NovaChaveGeracao();
            const auto t1 = Relogio::now();
            const double c1 = CpuProcesso();
            for (const auto& l : linhas) armazem.AnexarRegistro(l.substr(1, 4), l, "");
            armazem.AplicarRegistros();
            escrita = Segundos(Relogio::now() - t1).count();
            cpuEscrita = CpuProcesso() - c1;
            armazem.LimparRegistros();
        }

        // Wall and CPU time side by side: on a shared machine the wall time
        // also measures the neighbours.
        const double referencia = leitura + escrita, cpuReferencia = cpuLeitura + cpuEscrita;
        std::printf("notas na selecao: C100 %lld, C170 %lld; linhas do arquivo %zu\n", static_cast<long long>(c100),
                    static_cast<long long>(c170), linhas.size());
        std::printf("leitura simples de NOTASAI+ITENSNS (%lld linhas, %.1f MB de texto): %.2f s (CPU %.2f s)\n",
                    static_cast<long long>(linhasLidas), static_cast<double>(bytes) / 1e6, leitura, cpuLeitura);
        std::printf("escrita do armazem de %zu linhas: %.2f s (CPU %.2f s)\n", linhas.size(), escrita, cpuEscrita);
        std::printf("referencia (leitura + escrita): %.2f s (CPU %.2f s)\n", referencia, cpuReferencia);
        std::printf("geracao completa pela linha de comando: %.2f s (CPU %.2f s, saida %d), memoria maxima %.0f MB\n",
                    run.segundos, run.cpu, run.status, static_cast<double>(run.picoKb) / 1024.0);
        std::printf("razao geracao / referencia: %.2f (CPU %.2f) (meta: ate 1,5)\n", run.segundos / referencia,
                    run.cpu / cpuReferencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return resultado;
}

}  // namespace sped::bench
