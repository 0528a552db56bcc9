/*
 * Checks BancoTeste. Each instance gets its own database file, its folder is removed when it is
 * destroyed, UTF-8 script files are stored as Windows-1252, and its connection reopens after
 * fechar. Valor reads the first column of the first row as text, in a transaction of its own.
 */
#include "BancoTeste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace sped::test {
namespace {

// Returns "<nenhuma linha>" when the query yields no row, so an empty result shows as a readable
// mismatch rather than an exception.
std::string Valor(BancoTeste& banco, const std::string& sql) {
    auto tx = banco.conexao().begin(true);
    db::Statement st(banco.conexao(), sql);
    auto c = st.open(tx);
    return c.next() ? c.getString(0) : "<nenhuma linha>";
}

TEST(BancoTeste, CadaBancoEhNovoEIndependente) {
    BancoTeste a;
    BancoTeste b;
    EXPECT_NE(a.arquivo(), b.arquivo());
    a.executar("insert into PAIS (COD_PA, NOME_PA, COD_BACEN_PA) values ('030', 'Brasil', '1058');");
    EXPECT_EQ(Valor(a, "select count(*) from PAIS"), "1");
    EXPECT_EQ(Valor(b, "select count(*) from PAIS"), "0");
    EXPECT_EQ(Valor(b, "select count(*) from SPED_EFD"), "0");
}

TEST(BancoTeste, PastaApagadaNoFim) {
    std::filesystem::path pasta;
    {
        BancoTeste banco;
        pasta = banco.pasta();
        banco.executar("insert into FILIAL (COD_FI, NOME_FI) values (1, 'Matriz');");
        EXPECT_TRUE(std::filesystem::exists(banco.arquivo()));
    }
    // Checks the folder rather than only the file, so leftovers such as scripts also count.
    EXPECT_FALSE(std::filesystem::exists(pasta));
}

TEST(BancoTeste, ArquivoDoRepositorioEmUtf8ViraWindows1252) {
    BancoTeste banco;
    const auto script = banco.pasta() / "dados.sql";
    std::ofstream(script, std::ios::binary)
        << "insert into PAIS (COD_PA, NOME_PA) values ('099', 'A\xC3\xA7ores');\n";  // "Açores" in UTF-8
    banco.executarArquivo(script);
    // The two UTF-8 bytes 0xC3 0xA7 must be stored as the single byte 0xE7, one byte shorter.
    EXPECT_EQ(Valor(banco, "select NOME_PA from PAIS"), "A\xE7ores");
}

TEST(BancoTeste, ReabreDepoisDeFechar) {
    BancoTeste banco;
    banco.executar("insert into FILIAL (COD_FI) values (7);");
    banco.fechar();
    // Valor calls conexao() after fechar, so this passes only if the connection reopens the same
    // file with the committed row.
    EXPECT_EQ(Valor(banco, "select COD_FI from FILIAL"), "7");
}

}  // namespace
}  // namespace sped::test
