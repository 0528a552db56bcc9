/*
 * Runs the store benchmark. It generates n synthetic registers and stores them with
 * TArmazemRegistros in a new database, then closes the blocks, applies them and writes the TXT
 * file. It compares the store with two references, each in a new database beside the store's: one
 * prepared insert per stored row in a single transaction, and TArmazemLiteral on n/100 registers.
 * execute reads the options, makes a temporary folder, and runs Executar. Afterwards it removes
 * the reference databases and the folder, whether Executar succeeded or threw. Each step is
 * reported as wall time and process CPU time, and the generator's own CPU time is subtracted from
 * the storing loops.
 */
#include "BenchArmazem.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "ArmazemLiteral.h"
#include "GeradorSintetico.h"
#include "db/Database.h"
#include "db/SqlScript.h"
#include "framework/ArmazemRegistros.h"
#include "framework/ArquivoTxt.h"
#include "framework/Enquadramento.h"
#include "framework/Formatacao.h"

namespace sped::bench {

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using Segundos = std::chrono::duration<double>;

const Dia kDataIni = FazerDia(2021, 3, 1);

using Opcoes = TBenchArmazem::Opcoes;

Opcoes LerOpcoes(const std::vector<std::string>& args) {
    Opcoes o;
    o.esquema = SPED_ESQUEMA_ERP;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Advances i past the value so the loop does not read it as an option; throws when the
        // option is the last argument.
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument("falta o valor de " + args[i]);
            return args[++i];
        };
        if (args[i] == "--linhas")
            o.registros = std::stoll(valor());
        else if (args[i] == "--banco")
            o.banco = valor();
        else if (args[i] == "--sem-forced-writes")
            o.forcedWrites = false;
        else if (args[i] == "--esquema")
            o.esquema = valor();
        else
            throw std::invalid_argument("opcao desconhecida: " + args[i]);
    }
    // With at least 100 registers, the line-by-line reference gets at least n/100 = 1 register.
    if (o.registros < 100) throw std::invalid_argument("--linhas deve ser pelo menos 100");
    return o;
}

// Forced writes stay on unless asked: a company's database keeps the engine's
// default, under which every commit waits for the disk.
db::Connection NovoBanco(const fs::path& arquivo, const Opcoes& opcoes) {
    // An existing file is refused, so every measurement starts from an empty database.
    if (fs::exists(arquivo)) throw std::runtime_error("o banco " + arquivo.string() + " ja existe");
    db::ConnectionSettings s;
    s.location = arquivo.string();
    s.forcedWrites = opcoes.forcedWrites;
    return db::CriarBancoDeScripts(s, {opcoes.esquema});
}

// Peak resident memory of the process, from /proc (kB).
long PicoMemoriaKb() {
    std::ifstream in("/proc/self/status");
    for (std::string linha; std::getline(in, linha);)
        if (linha.rfind("VmHWM:", 0) == 0) return std::strtol(linha.c_str() + 6, nullptr, 10);
    return 0;
}

struct LinhaGravada {
    std::int64_t ordem;
    std::string cod, conteudo, chaveAgrup;
    DataHora data;
};

// Rows come back in ORDEM_SE order, so the first reference inserts the stored rows in stored
// order.
std::vector<LinhaGravada> LerLinhas(db::Connection& con, std::int64_t chave) {
    std::vector<LinhaGravada> linhas;
    auto tx = con.begin(true);
    db::Statement sql(con,
                      "select ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, DATA_GERACAO_SE from SPED_EFD "
                      "where CHAVE_SE=:CHAVE order by ORDEM_SE");
    auto c = sql.set("CHAVE", chave).open(tx);
    while (c.next()) linhas.push_back({c.getInt(0), c.getString(1), c.getString(2), c.getString(3), c.getTimestamp(4)});
    return linhas;
}

// The frames and closing blocks of a run, with a small Block M and Block 1.
void Fechar(TArmazemRegistros& armazem) {
    AbrirBlocoC(armazem);
    EnquadrarBlocoA(armazem);
    EnquadrarBlocoD(armazem);
    EnquadrarBlocoF(armazem);
    EnquadrarBlocoI(armazem, kDataIni);
    AbrirBloco(armazem, 'M', "0");
    TRegistroEFD r;
    for (const char* cod : {"M200", "M210", "M400", "M410", "M600", "M610", "M800", "M810"}) {
        for (int i = 0; i < 5; ++i) {
            r.clear();
            AtribuirValor(r, "REG", cod);
            // Codes 01 to 05, with VL_REC_BRT at 12345.67 times the code.
            AtribuirValor(r, "COD_CONT", fmt::format("{:02}", i + 1));
            AtribuirValor(r, "VL_REC_BRT", FormatarValor(2, 12345.67 * (i + 1)));
            armazem.GravarRegistro(r);
        }
    }
    FecharBloco(armazem, 'M', "QTD_LIN_M");
    AbrirBloco(armazem, '1', "1");
    FecharBloco(armazem, '1', "QTD_LIN_1");
    GerarBloco9(armazem);
}

// Wall-clock and process CPU time (the embedded engine runs in-process).
struct Tempo {
    double parede = 0;
    double cpu = 0;
    Tempo operator+(Tempo o) const { return {parede + o.parede, cpu + o.cpu}; }
    Tempo operator-(Tempo o) const { return {parede - o.parede, cpu - o.cpu}; }
};

Tempo Agora() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // The steady clock gives wall time. CLOCK_PROCESS_CPUTIME_ID counts every thread of the
    // process, the engine's included.
    return {Segundos(Relogio::now().time_since_epoch()).count(),
            static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9};
}

template <typename F>
Tempo Medir(F&& f) {
    Tempo t0 = Agora();
    f();
    return Agora() - t0;
}

// Producing the registers alone, to take its CPU time out of the figures.
Tempo TempoGeracao(std::int64_t registros) {
    std::size_t campos = 0;
    // The callback only sums field counts, so this time approximates the generator's share of a
    // storing loop.
    return Medir(
        [&] { TGeradorSintetico().Gerar(registros, [&](int, const TRegistroEFD& r) { campos += r.size(); }); });
}

std::string Mostrar(Tempo t) { return fmt::format("{:.2f} s (CPU {:.2f} s)", t.parede, t.cpu); }

// Prints "-" when the denominator is zero or negative.
std::string Razao(double a, double b) { return b > 0 ? fmt::format("{:.2f}", a / b) : "-"; }

// Beside the store's database, so that the references use the same disk.
fs::path BancoReferencia(const fs::path& banco, std::string_view sufixo) {
    // Example: /tmp/x/armazem.fdb with "-bare" gives /tmp/x/armazem-bare.fdb.
    return banco.parent_path() / (banco.stem().string() + std::string(sufixo) + ".fdb");
}

}  // namespace

int TBenchArmazem::execute(const std::vector<std::string>& args) {
    Opcoes opcoes;
    try {
        opcoes = LerOpcoes(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\nuso: sped-efd-bench store --linhas N [--banco PATH] [--sem-forced-writes]\n",
                     e.what());
        return 2;
    }
    std::string modelo = (fs::temp_directory_path() / "sped-bench-XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) {
        std::fprintf(stderr, "erro: mkdtemp %s\n", modelo.c_str());
        return 1;
    }
    fs::path pasta = modelo;
    // A --banco path is used as given; otherwise the database goes inside the temporary folder.
    fs::path banco = opcoes.banco.empty() ? pasta / "armazem.fdb" : opcoes.banco;
    // The reference paths are collected before Executar, so they are removed even when it throws
    // midway.
    std::vector<fs::path> criados = {BancoReferencia(banco, "-bare"), BancoReferencia(banco, "-literal")};
    int resultado = 0;
    try {
        Executar(opcoes, banco, pasta);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        resultado = 1;
    }
    std::error_code ec;
    // The error_code overloads keep a failed removal from throwing during cleanup.
    for (const auto& f : criados) fs::remove(f, ec);
    fs::remove_all(pasta, ec);
    return resultado;
}

void TBenchArmazem::Executar(const Opcoes& opcoes, const fs::path& banco, const fs::path& pasta) {
    // Maps a branch number to the generator's CNPJ for that branch.
    auto cnpj = [](int filial) { return TGeradorSintetico::CnpjFilial(filial); };
    const std::int64_t n = opcoes.registros;
    std::printf(
        "registros gerados: %lld (Block 0 com repeticoes, C100/C170 de %d estabelecimentos); forced writes %s\n",
        static_cast<long long>(n), TGeradorSintetico::kFiliais, opcoes.forcedWrites ? "ligado" : "desligado");
    Tempo geracao = TempoGeracao(n);

    // Our store: GravarRegistro, the frames and Block 9, AplicarRegistros.
    auto con = NovoBanco(banco, opcoes);
    TArmazemRegistros armazem(con, cnpj);
    double somaPis = 0;
    // Clearing, a new generation key and opening the buffer come before the first GravarRegistro.
    armazem.LimparRegistros();
    armazem.NovaChaveGeracao();
    armazem.AbrirBufferRegistros(DataHora{kDataIni});
    // Wall time per call (the machine may be busy elsewhere); CPU time as
    // the loop's less the generation's.
    Relogio::duration paredeGravar{};
    Tempo laco = Medir([&] {
        TGeradorSintetico().Gerar(n, [&](int filial, const TRegistroEFD& r) {
            auto t0 = Relogio::now();
            // The stored C170 lines, as the run hands them to Block M.
            if (armazem.GravarRegistro(r, filial) && LerValor(r, "REG") == "C170")
                somaPis += LerValorNumerico(LerValor(r, "VL_PIS"));
            paredeGravar += Relogio::now() - t0;
        });
    });
    // Wall time is the sum of the per-call times. CPU time is the loop's less a separate
    // generation run of the same size.
    const Tempo gravar{Segundos(paredeGravar).count(), (laco - geracao).cpu};
    Tempo fechar = Medir([&] { Fechar(armazem); });
    // Read before AplicarRegistros, while the lines are still held in memory.
    std::size_t memoria = armazem.MemoriaLinhas();
    Tempo aplicar = Medir([&] { armazem.AplicarRegistros(); });
    TProgresso progresso;
    TParametrosArquivo params{pasta, false, 1, kDataIni};
    Tempo arquivo = Medir([&] { GerarArquivoTxt(con, armazem, params, progresso); });

    const auto linhas = static_cast<double>(armazem.QuantidadeLinhas());
    // The file step is left out of the store's total and reported on its own.
    const Tempo nosso = gravar + fechar + aplicar;
    std::printf("linhas gravadas: %.0f (%.1f bytes por linha em memoria, arquivo de %.1f MB)\n", linhas,
                static_cast<double>(memoria) / linhas,
                static_cast<double>(fs::file_size(NomeArquivoTxt(params))) / 1e6);
    std::printf("armazem: GravarRegistro %s + blocos e Bloco 9 %s + AplicarRegistros %s\n", Mostrar(gravar).c_str(),
                Mostrar(fechar).c_str(), Mostrar(aplicar).c_str());
    std::printf("armazem total: %s: %.0f linhas/s, %.0f registros/s\n", Mostrar(nosso).c_str(), linhas / nosso.parede,
                static_cast<double>(n) / nosso.parede);
    std::printf("arquivo TXT: %s: %.0f linhas/s; armazem + arquivo: %.0f linhas/s\n", Mostrar(arquivo).c_str(),
                linhas / arquivo.parede, linhas / (nosso + arquivo).parede);

    // Reference 1: the same rows, one prepared insert each, one transaction.
    auto gravadas = LerLinhas(con, armazem.chaveGeracao());
    {
        auto conBare = NovoBanco(BancoReferencia(banco, "-bare"), opcoes);
        Tempo bare = Medir([&] {
            auto tx = conBare.begin();
            db::Statement ins(conBare,
                              "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, "
                              "DATA_GERACAO_SE) values (?, ?, ?, ?, ?, ?)");
            for (const auto& l : gravadas) {
                ins.set(std::size_t{0}, armazem.chaveGeracao())
                    .set(1, l.ordem)
                    .set(2, l.cod)
                    .set(3, l.conteudo)
                    .set(4, l.chaveAgrup)
                    .set(5, l.data)
                    .execute(tx);
            }
            tx.commit();
        });
        std::printf("referencia insert simples (%zu linhas, uma transacao): %s: %.0f linhas/s\n", gravadas.size(),
                    Mostrar(bare).c_str(), static_cast<double>(gravadas.size()) / bare.parede);
        std::printf("razao armazem / insert simples: %s (CPU %s) (meta: ate 2)\n",
                    Razao(nosso.parede, bare.parede).c_str(), Razao(nosso.cpu, bare.cpu).c_str());
    }

    // Reference 2: the plain way on N/100 registers (a count query per keyed
    // register, an insert and a commit per line).
    {
        // Line by line is far slower, so only a hundredth of the registers are run.
        const std::int64_t nLiteral = n / 100;
        auto conLit = NovoBanco(BancoReferencia(banco, "-literal"), opcoes);
        // A store on the reference database only supplies grouping keys, branch numbers and the
        // generation key.
        TArmazemRegistros regras(conLit, cnpj);
        regras.NovaChaveGeracao();
        TArmazemLiteral literal(conLit, regras, regras.chaveGeracao());
        Relogio::duration paredeLit{};
        Tempo laco = Medir([&] {
            TGeradorSintetico().Gerar(nLiteral, [&](int filial, const TRegistroEFD& r) {
                auto t0 = Relogio::now();
                literal.GravarRegistro(r, filial);
                paredeLit += Relogio::now() - t0;
            });
        });
        // The CPU time subtracts a fresh generation run of nLiteral registers.
        const Tempo lit{Segundos(paredeLit).count(), (laco - TempoGeracao(nLiteral)).cpu};
        const auto linhasLit = static_cast<double>(literal.linhas());
        std::printf("referencia linha a linha (N/100 = %lld registros, %.0f linhas): %s: %.0f linhas/s\n",
                    static_cast<long long>(nLiteral), linhasLit, Mostrar(lit).c_str(), linhasLit / lit.parede);
        // The comparison is per line, because the two runs store different numbers of lines.
        std::printf("razao linha a linha / armazem, por linha: %s (CPU %s) (meta: pelo menos 20)\n",
                    Razao(lit.parede / linhasLit, nosso.parede / linhas).c_str(),
                    Razao(lit.cpu / linhasLit, nosso.cpu / linhas).c_str());
    }
    std::printf("memoria residente maxima: %.0f MB; soma de controle das C170: %.2f\n",
                static_cast<double>(PicoMemoriaKb()) / 1024.0, somaPis);
}

}  // namespace sped::bench
