/*
 * Shared steps of the demo benches: parse --notas and --banco, make a temporary folder, create the
 * demo database with sped-efd-demo unless one is given, run sped-efd generate for branch 1 and
 * March 2024, read a query in process, and time the register store writing given lines. Children
 * run through Executar with their output in files inside the folder, and a failing child raises
 * std::runtime_error.
 */
#include "RodadaDemo.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "framework/ArmazemRegistros.h"

namespace sped::bench {

std::optional<OpcoesDemo> LerOpcoesDemo(const std::vector<std::string>& args, const char* modo) {
    OpcoesDemo o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Each option needs a following value; any other argument, or an option at the end without
        // one, prints the usage and ends parsing. A repeat overwrites the earlier value, and a
        // non-numeric count makes std::stoll throw.
        if (args[i] == "--notas" && i + 1 < args.size())
            o.notas = std::stoll(args[++i]);
        else if (args[i] == "--banco" && i + 1 < args.size())
            o.banco = args[++i];
        else {
            std::fprintf(stderr, "uso: sped-efd-bench %s [--notas N] [--banco PATH]\n", modo);
            return std::nullopt;
        }
    }
    return o;
}

std::optional<std::filesystem::path> CriarPastaTemporaria(const std::string& prefixo) {
    std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so the string afterwards holds the real
    // folder name.
    if (::mkdtemp(modelo.data()) == nullptr) return std::nullopt;
    return std::filesystem::path(modelo);
}

std::filesystem::path BancoDemo(const OpcoesDemo& opcoes, const std::filesystem::path& pasta, const char* documentos) {
    // A given database is used as is and nothing is created; it then lies outside the temporary
    // folder.
    if (!opcoes.banco.empty()) return opcoes.banco;
    const std::filesystem::path banco = pasta / "demo.fdb";
    std::printf("criando a empresa demo com %lld %s...\n", opcoes.notas, documentos);
    const Filho demo = CriarEmpresaDemo(pasta, banco, opcoes.notas);
    std::printf("empresa criada em %.1f s\n", demo.segundos);
    return banco;
}

Filho CriarEmpresaDemo(const std::filesystem::path& pasta, const std::filesystem::path& banco, long long notas) {
    // Seed and period are fixed; only the invoice count varies.
    const Filho demo = Executar({Irmao("sped-efd-demo").string(), "--saida", banco.string(), "--notas",
                                 std::to_string(notas), "--seed", "42", "--periodo", "2024-03"},
                                pasta / "demo.out");
    if (demo.status != 0) throw std::runtime_error("sped-efd-demo falhou");
    return demo;
}

Filho GerarMarco(const std::filesystem::path& pasta, const std::filesystem::path& banco,
                 const std::vector<std::string>& ajustes) {
    std::vector<std::string> argv = {Irmao("sped-efd").string(),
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
                                     (pasta / "parametros.json").string()};
    // Five fixed regime settings go first, then the caller's adjustments, each as its own --set
    // pair.
    for (const char* regime :
         {"INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1", "APROP_CRED=1"}) {
        argv.push_back("--set");
        argv.push_back(regime);
    }
    for (const std::string& ajuste : ajustes) {
        argv.push_back("--set");
        argv.push_back(ajuste);
    }
    argv.push_back("--relatorio");
    argv.push_back((pasta / "erros.txt").string());
    const Filho run = Executar(argv, pasta / "run.out");
    // Status 3 is accepted as well as 0; any other status, including -1 for a run that did not
    // exit, raises.
    if (run.status != 0 && run.status != 3) throw std::runtime_error("sped-efd generate falhou");
    return run;
}

std::filesystem::path ArquivoMarco(const std::filesystem::path& pasta) {
    return pasta / "saida" / "SPED_EFD_2024_03.TXT";
}

std::int64_t LerMarco(db::Connection& con, db::Transaction& tx, const std::string& sql, std::int64_t& bytes) {
    db::Statement st(con, sql);
    // The window covers all of March 2024, from midnight on the 1st to 23:59:59 on the 31st.
    st.set("DATA_INI", FazerDataHora(FazerDia(2024, 3, 1)))
        .set("DATA_FIM", FazerDataHora(FazerDia(2024, 3, 31), 23, 59, 59));
    auto c = st.open(tx);
    std::int64_t linhas = 0;
    while (c.next()) {
        ++linhas;
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            const db::Value v = c.get(i);
            // Only string columns add to the byte count, which accumulates onto the caller's
            // value.
            if (const auto* t = std::get_if<std::string>(&v)) bytes += static_cast<std::int64_t>(t->size());
        }
    }
    return linhas;
}

Tempo EscritaDoArmazem(const std::filesystem::path& banco, const std::vector<std::string>& linhas) {
    db::ConnectionSettings s;
    s.location = banco.string();
    auto con = db::Connection::open(s);
    TArmazemRegistros armazem(con, [](int) { return std::string("11222333000181"); });
    // The store is cleared before and after, and only appending and applying fall inside the timed
    // span.
    armazem.LimparRegistros();
    armazem.NovaChaveGeracao();
    const auto t0 = Relogio::now();
    const double c0 = CpuProcesso();
    // substr(1, 4) takes the register code after the leading bar, as C100 from a line starting
    // with |C100|.
    for (const auto& l : linhas) armazem.AnexarRegistro(l.substr(1, 4), l, "", TArmazemRegistros::kSemFilial);
    armazem.AplicarRegistros();
    Tempo t;
    t.parede = Segundos(Relogio::now() - t0).count();
    t.cpu = CpuProcesso() - c0;
    armazem.LimparRegistros();
    return t;
}

}  // namespace sped::bench
