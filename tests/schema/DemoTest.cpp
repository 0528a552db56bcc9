// The demo company generator as a user runs it: a small company passes its own
// checks, the same seed gives the same data, and an existing file is kept.
#include <stdlib.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <variant>

#include "db/Database.h"

namespace sped {
namespace {

class PastaTemporaria {
public:
    // mkdtemp fills the XXXXXX in place, which is why it writes into modelo.data(); failure
    // throws.
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "sped-demo-XXXXXX").string();
        if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
    }
    // Removes the folder recursively; the error_code overload keeps a failed removal from throwing
    // out of the destructor.
    ~PastaTemporaria() {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::filesystem::path operator/(const char* nome) const { return pasta_ / nome; }

private:
    std::filesystem::path pasta_;
};

// Runs SPED_DEMO through the shell with all output discarded. Returns its exit code, or -1 when it
// did not exit normally; arguments are pasted as given, so callers wrap paths in single quotes.
int Demo(const std::string& argumentos) {
    const std::string comando = fmt::format("'{}' {} > /dev/null 2>&1", SPED_DEMO, argumentos);
    const int estado = std::system(comando.c_str());
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Text for hashing: null as "<null>", a decimal as raw and scale (raw 12345, scale 2 gives
// "12345e-2"), days and timestamps as their tick count since the epoch.
std::string Texto(const db::Value& v) {
    struct Visitante {
        std::string operator()(std::monostate) const { return "<null>"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const db::Decimal& d) const { return fmt::format("{}e-{}", d.raw, d.scale); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Dia d) const { return std::to_string(d.time_since_epoch().count()); }
        std::string operator()(DataHora d) const { return std::to_string(d.time_since_epoch().count()); }
    };
    return std::visit(Visitante{}, v);
}

// FNV-1a of every value of every row, in key order.
std::map<std::string, std::uint64_t> Somas(const std::filesystem::path& arquivo) {
    // Each table is read in key order, so the hash does not depend on the order the database
    // returns rows.
    const std::pair<const char*, const char*> tabelas[] = {
        {"CLIENTE", "COD_CL"},
        {"PRODUTO", "COD_PR"},
        {"PROD_ITEM_ESTOQUE", "ID_PI"},
        {"NOTASAI", "FILIAL_NS, DOCTO_NS, SERIE_NS"},
        {"ITENSNS", "FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA"},
        {"NOTAENT", "FILIAL_NE, FORNEC_NE, DOCTO_NE, SERIE_NE"},
        {"ENTRADAMP", "FILIAL_EMP, FORNEC_EMP, DOCTO_EMP, SERIE_EMP, ITEM_EMP, SEQ_EMP"},
    };
    db::ConnectionSettings s;
    s.location = arquivo.string();
    auto con = db::Connection::open(s);
    auto tx = con.begin(true);
    std::map<std::string, std::uint64_t> somas;
    for (const auto& [tabela, chave] : tabelas) {
        db::Statement st(con, fmt::format("select * from {} order by {}", tabela, chave));
        auto c = st.open(tx);
        // The FNV-1a offset basis, restarted per table; each byte is XORed in, then multiplied by
        // the FNV prime.
        std::uint64_t h = 1469598103934665603ULL;
        while (c.next()) {
            for (std::size_t i = 0; i < c.columnCount(); ++i) {
                // A '|' after each value keeps neighbours apart: "ab","c" and "a","bc" hash
                // differently.
                for (const char ch : Texto(c.get(i)) + '|') h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
            }
        }
        somas[tabela] = h;
    }
    return somas;
}

// Three runs: two with seed 5 must match table by table, and seed 6 must differ in every table
// except PRODUTO.
TEST(Demo, EmpresaPequenaPassaNaConferencia) {
    PastaTemporaria pasta;
    const auto a = pasta / "a.fdb";
    // ASSERT stops the test when a run fails, before Somas tries to open a file that was never
    // written.
    ASSERT_EQ(Demo(fmt::format("--saida '{}' --notas 200 --seed 5", a.string())), 0);
    const auto b = pasta / "b.fdb";
    ASSERT_EQ(Demo(fmt::format("--saida '{}' --notas 200 --seed 5", b.string())), 0);
    const auto c = pasta / "c.fdb";
    ASSERT_EQ(Demo(fmt::format("--saida '{}' --notas 200 --seed 6", c.string())), 0);

    const auto somasA = Somas(a);
    EXPECT_EQ(somasA, Somas(b));
    const auto somasC = Somas(c);
    for (const auto& [tabela, soma] : somasA) {
        if (tabela != "PRODUTO") {
            EXPECT_NE(soma, somasC.at(tabela)) << tabela;
        }
    }
}

// Without --substituir the run must exit with 2 and leave the file's size as written; with it the
// run must succeed and write more than 100000 bytes.
TEST(Demo, NaoSubstituiArquivoExistenteSemPedido) {
    PastaTemporaria pasta;
    const auto arquivo = pasta / "existente.fdb";
    std::ofstream(arquivo) << "não é um banco";
    EXPECT_EQ(Demo(fmt::format("--saida '{}' --notas 50", arquivo.string())), 2);
    EXPECT_EQ(std::filesystem::file_size(arquivo), std::string("não é um banco").size());
    EXPECT_EQ(Demo(fmt::format("--saida '{}' --notas 50 --substituir", arquivo.string())), 0);
    EXPECT_GT(std::filesystem::file_size(arquivo), 100000u);
}

// No options, --saida without a value, zero notas, month 13 and an unknown option must each exit
// with 2; --help alone exits with 0.
TEST(Demo, OpcoesInvalidas) {
    for (const char* args : {"", "--saida", "--saida x.fdb --notas 0", "--saida x.fdb --periodo 2024-13",
                             "--saida x.fdb --desconhecida"}) {
        EXPECT_EQ(Demo(args), 2) << args;
    }
    EXPECT_EQ(Demo("--help"), 0);
}

}  // namespace
}  // namespace sped
