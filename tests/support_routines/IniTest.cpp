/*
 * Tests TIni, the settings-file reader, against files written into a fresh temporary folder for
 * each test. SetUp makes a unique folder with mkdtemp. Gravar writes the given bytes to
 * Parametros.Ini inside it, and TearDown deletes the folder, so each test sees only its own file.
 * The cases cover section and key names that ignore case, defaults for a missing section or key,
 * missing and empty files, quotes, comments, duplicate keys, raw bytes and a line longer than the
 * parser's buffer.
 */
#include "support/Ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sped {
namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string modelo = (fs::path(::testing::TempDir()) / "ini-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the template must live in a writable buffer.
        // The ASSERT stops the test when no folder could be made.
        ASSERT_NE(mkdtemp(modelo.data()), nullptr);
        pasta_ = modelo;
    }
    void TearDown() override { fs::remove_all(pasta_); }

    fs::path Gravar(const std::string& conteudo) {
        const fs::path arquivo = pasta_ / "Parametros.Ini";
        // Binary mode writes "\r\n" and high bytes exactly as given, so each test controls its own
        // line endings.
        std::ofstream(arquivo, std::ios::binary) << conteudo;
        return arquivo;
    }

    fs::path pasta_;
};

TEST_F(IniTest, NomesSemDiferencaDeMaiusculas) {
    // The value "C:\ERP\ACESSO.FDB " has a trailing blank and blanks around '='; the expectations
    // below show both are trimmed.
    const TIni ini(Gravar("[NEXOSERVER]\r\nHOST=servidor:8080\r\n[paths]\r\nAcesso = C:\\ERP\\ACESSO.FDB \r\n"));
    EXPECT_TRUE(ini.Existe());
    EXPECT_EQ(ini.Ler("NEXOSERVER", "HOST", ""), "servidor:8080");
    EXPECT_EQ(ini.Ler("nexoserver", "host", ""), "servidor:8080");
    EXPECT_EQ(ini.Ler("Paths", "ACESSO", "erro"), "C:\\ERP\\ACESSO.FDB");
    EXPECT_EQ(ini.Ler("PATHS", "acesso", "erro"), "C:\\ERP\\ACESSO.FDB");
}

TEST_F(IniTest, PadraoQuandoFaltaSecaoOuChave) {
    const TIni ini(Gravar("[Banco]\nChave=3\nVazia=\n[Paths]\n"));
    EXPECT_EQ(ini.Ler("Banco", "VersaoFirebird", "2.5"), "2.5");
    EXPECT_EQ(ini.Ler("Outra", "Chave", "1"), "1");
    EXPECT_EQ(ini.Ler("Paths", "Chave", "1"), "1");  // the key belongs to another section
    EXPECT_EQ(ini.Ler("Banco", "Chave", "1"), "3");
    // A key present with an empty value yields "", not the default.
    EXPECT_EQ(ini.Ler("Banco", "Vazia", "x"), "");
}

TEST_F(IniTest, ArquivoQueNaoExiste) {
    const TIni ini(pasta_ / "NaoExiste.Ini");
    EXPECT_FALSE(ini.Existe());
    EXPECT_EQ(ini.Ler("Paths", "DB", "erro"), "erro");
    EXPECT_FALSE(TIni(pasta_).Existe());  // a folder is not a settings file
}

TEST_F(IniTest, ArquivoVazioExiste) {
    // A zero-byte file still counts as existing; every read falls back to the default.
    const TIni ini(Gravar(""));
    EXPECT_TRUE(ini.Existe());
    EXPECT_EQ(ini.Ler("Paths", "DB", "erro"), "erro");
}

TEST_F(IniTest, ComoNoWindows) {
    // The file opens with a UTF-8 byte-order mark, which must not stick to "[A]", or section A
    // would never be found.
    const TIni ini(
        Gravar("\xEF\xBB\xBF[A]\n"
               "k=primeiro\n"
               "  recuada = sim\n"  // indented: a key of its own, not a continuation of k
               "K=segundo\n"        // the first of two equal keys wins
               "linha sem igual\n"
               "; k=comentario\n"
               "aspas=\"  entre aspas  \"\n"
               "simples='x'\n"
               "meia=\"x\n"
               "nota=valor ; observacao\n"
               "[B]\n"
               "bytes=S\xE3o Jos\xE9\n"
               "igual=a=b\n"));
    // "k" and "K" are the same key, so this read returns the earlier value.
    EXPECT_EQ(ini.Ler("A", "k", ""), "primeiro");
    EXPECT_EQ(ini.Ler("A", "recuada", ""), "sim");
    // Surrounding double quotes are stripped and the blanks inside them are kept.
    EXPECT_EQ(ini.Ler("A", "aspas", ""), "  entre aspas  ");
    EXPECT_EQ(ini.Ler("A", "simples", ""), "x");
    // An opening quote with no closing quote stays part of the value.
    EXPECT_EQ(ini.Ler("A", "meia", ""), "\"x");
    // Text from ';' onward is dropped, along with the blank before it.
    EXPECT_EQ(ini.Ler("A", "nota", ""), "valor");
    // Bytes that are not valid UTF-8 come back unchanged.
    EXPECT_EQ(ini.Ler("B", "bytes", ""), "S\xE3o Jos\xE9");
    // Only the first '=' splits the key from the value.
    EXPECT_EQ(ini.Ler("B", "igual", ""), "a=b");
}

TEST_F(IniTest, LinhaLongaECortadaSemVirarOutraLinha) {
    // Past the parser's line buffer the line holds blanks and "[C]": read as a
    // second line, it would open section C and swallow "depois".
    const std::string longo(150, 'x');
    const TIni ini(Gravar("[A]\nlonga=" + longo + std::string(100, ' ') + "[C]\ndepois=1\n"));
    // The value is exactly the 150 x characters: the blanks are trimmed, and what lies past the
    // buffer never reaches the value.
    EXPECT_EQ(ini.Ler("A", "longa", ""), longo);
    EXPECT_EQ(ini.Ler("A", "depois", ""), "1");
    // Section C never opens, so "depois" stays in A.
    EXPECT_EQ(ini.Ler("C", "depois", "nada"), "nada");
}

}  // namespace
}  // namespace sped
