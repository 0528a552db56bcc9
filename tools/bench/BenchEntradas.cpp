#include "BenchEntradas.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
    long picoKb = 0;
};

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
    return f;
}

fs::path Irmao(const char* nome) { return fs::canonical("/proc/self/exe").parent_path() / nome; }

constexpr const char* kCondicoes =
    "where NE.FILIAL_NE=1 and NE.ENTRADA_NE>=:DATA_INI and NE.ENTRADA_NE<=:DATA_FIM "
    "and (((NE.TPDOC_NE <> 'NFS') AND (NE.TPDOC_NE <> 'CTRS')) OR (NE.TPDOC_NE IS NULL)) ";

std::int64_t Ler(db::Connection& con, db::Transaction& tx, const std::string& sql, std::int64_t& bytes) {
    db::Statement st(con, sql);
    st.set("DATA_INI", FazerDataHora(FazerDia(2024, 3, 1)))
        .set("DATA_FIM", FazerDataHora(FazerDia(2024, 3, 31), 23, 59, 59));
    auto c = st.open(tx);
    std::int64_t linhas = 0;
    while (c.next()) {
        ++linhas;
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            const db::Value v = c.get(i);
            if (const auto* t = std::get_if<std::string>(&v)) bytes += static_cast<std::int64_t>(t->size());
        }
    }
    return linhas;
}

// The period's documents with their lines of both tables, one statement each.
std::int64_t LeituraSimples(const fs::path& banco, std::int64_t& bytes) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    auto tx = con.begin(true);
    bytes = 0;
    const std::string chave =
        " on {0}.FILIAL_{1} = NE.FILIAL_NE and {0}.FORNEC_{1} = NE.FORNEC_NE and {0}.DOCTO_{1} = "
        "NE.DOCTO_NE and {0}.SERIE_{1} = NE.SERIE_NE ";
    std::int64_t linhas = Ler(con, tx,
                              "select NE.*, EMP.* from NOTAENT NE left join ENTRADAMP EMP" +
                                  fmt::format(fmt::runtime(chave), "EMP", "EMP") + kCondicoes +
                                  "order by NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, EMP.ITEM_EMP, EMP.TAMANHO_EMP",
                              bytes);
    linhas +=
        Ler(con, tx,
            "select EP.* from NOTAENT NE inner join ENTRADAPROD EP" + fmt::format(fmt::runtime(chave), "EP", "EP") +
                kCondicoes + "order by NE.FILIAL_NE, NE.ENTRADA_NE, NE.DOCTO_NE, EP.ITEM_EP",
            bytes);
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

int TBenchEntradas::execute(const std::vector<std::string>& args) {
    long long notas = 100000;
    fs::path banco;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--notas" && i + 1 < args.size())
            notas = std::stoll(args[++i]);
        else if (args[i] == "--banco" && i + 1 < args.size())
            banco = args[++i];
        else {
            std::fprintf(stderr, "uso: sped-efd-bench entradas [--notas N] [--banco PATH]\n");
            return 2;
        }
    }
    std::string modelo = (fs::temp_directory_path() / "sped-bench-entradas-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) return 1;
    const fs::path pasta = modelo;
    int resultado = 0;
    try {
        if (banco.empty()) {
            banco = pasta / "demo.fdb";
            std::printf("criando a empresa demo com %lld notas...\n", notas);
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
        const std::int64_t linhasLidas = LeituraSimples(banco, bytes);
        const double leitura = Segundos(Relogio::now() - t0).count();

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
                                    "GERAR_SAIDAS=N",
                                    "--set",
                                    "GERAR_ENTRADAS=S",
                                    "--relatorio",
                                    (pasta / "erros.txt").string()},
                                   pasta / "run.out");
        if (run.status != 0 && run.status != 3) throw std::runtime_error("sped-efd generate falhou");
        const auto linhas = LinhasArquivo(pasta / "saida" / "SPED_EFD_2024_03.TXT");
        std::int64_t c100 = 0, c170 = 0, m100 = 0;
        for (const auto& l : linhas) {
            c100 += l.starts_with("|C100|");
            c170 += l.starts_with("|C170|");
            m100 += l.starts_with("|M100|") || l.starts_with("|M105|");
        }

        // The store's own write of as many lines, on the same database.
        double escrita = 0;
        {
            db::ConnectionSettings s;
            s.location = banco.string();
            auto con = db::Connection::open(s);
            TArmazemRegistros armazem(con, [](int) { return std::string("11222333000181"); });
            armazem.LimparRegistros();
            armazem.NovaChaveGeracao();
            const auto t1 = Relogio::now();
            for (const auto& l : linhas) armazem.AnexarRegistro(l.substr(1, 4), l, "");
            armazem.AplicarRegistros();
            escrita = Segundos(Relogio::now() - t1).count();
            armazem.LimparRegistros();
        }

        const double referencia = leitura + escrita;
        std::printf("entradas declaradas: C100 %lld, C170 %lld, M100/M105 %lld; linhas do arquivo %zu\n",
                    static_cast<long long>(c100), static_cast<long long>(c170), static_cast<long long>(m100),
                    linhas.size());
        std::printf("leitura simples de NOTAENT+ENTRADAMP+ENTRADAPROD (%lld linhas, %.1f MB de texto): %.2f s\n",
                    static_cast<long long>(linhasLidas), static_cast<double>(bytes) / 1e6, leitura);
        std::printf("escrita do armazem de %zu linhas: %.2f s\n", linhas.size(), escrita);
        std::printf("referencia (leitura + escrita): %.2f s\n", referencia);
        std::printf("geracao completa pela linha de comando: %.2f s (saida %d), memoria maxima %.0f MB\n", run.segundos,
                    run.status, static_cast<double>(run.picoKb) / 1024.0);
        std::printf("razao geracao / referencia: %.2f (meta: ate 1,5)\n", run.segundos / referencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
    return resultado;
}

}  // namespace sped::bench
