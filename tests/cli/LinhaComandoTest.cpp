/*
 * Tests the sped-efd command line through ExecutarLinhaComando, with both output streams captured
 * in strings. Each Caso gives the arguments, the exit status and a piece of text that must appear
 * on one stream; Conferir checks it and, by default, that the other stream is empty. The cases
 * show exit status 2 for usage mistakes and 1 for files or databases that cannot be read. The
 * second fixture runs a real generation over a minimal company and, once every required option is
 * given, checks that the file is written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BancoTeste.h"
#include "Fixture.h"
#include "cli/ComandoGerar.h"
#include "cli/LinhaComando.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

enum class Fluxo { Saida, Erros };

struct Caso {
    std::vector<std::string> args;
    int status;
    // Chooses which captured stream must contain the text.
    Fluxo fluxo;             // where `trecho` must be
    // Converted with Cp1252ParaUtf8 before the search, so the literal must be valid Windows-1252.
    std::string trecho;      // Windows-1252 here, UTF-8 on the stream
    // Set to false when both streams are expected to carry text.
    bool outroVazio = true;  // the other stream says nothing
};

struct Resultado {
    int status;
    std::string out, err;
};

Resultado Executar(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // Runs in-process, so the exit status is a return value and nothing leaves the process.
    const int status = cli::ExecutarLinhaComando(args, out, err, false);
    return {status, out.str(), err.str()};
}

void Conferir(const Caso& c, const Resultado& r) {
    std::string todos;
    // Lists the arguments in brackets in the failure trace, so an empty argument stays visible.
    for (const auto& a : c.args) todos += "[" + a + "] ";
    SCOPED_TRACE(todos);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string& onde = c.fluxo == Fluxo::Saida ? r.out : r.err;
    const std::string& outro = c.fluxo == Fluxo::Saida ? r.err : r.out;
    EXPECT_NE(onde.find(Cp1252ParaUtf8(c.trecho)), std::string::npos) << onde;
    if (c.outroVazio) {
        EXPECT_EQ(outro, "");
    }
    // Every line on standard error is a message of the program, with its name.
    if (c.fluxo == Fluxo::Erros && c.status != 0 && !onde.starts_with("Uso:")) {
        std::istringstream linhas(r.err);
        for (std::string l; std::getline(linhas, l);)
            if (!l.empty()) {
                EXPECT_TRUE(l.starts_with("sped-efd: ")) << l;
            }
    }
}

// What needs no database: usage, help, version, names of commands, options
// of the commands that read files.
TEST(LinhaDeComando, CasosSemBanco) {
    // A path under the temporary folder that the test never creates, used wherever a file or
    // database must be missing.
    const std::string inexistente = (std::filesystem::temp_directory_path() / "sped-nao-existe" / "x.fdb").string();
    const std::vector<Caso> casos = {
        {{}, 2, Fluxo::Erros, "Uso: sped-efd generate --filial N --periodo AAAA-MM --saida PASTA"},
        {{"--help"}, 0, Fluxo::Saida, "Comandos:\n  generate  gera o arquivo"},
        {{"--help"}, 0, Fluxo::Saida, "--set INCID_TRIB=1|2|3"},
        {{"--help"}, 0, Fluxo::Saida, "--set APROP_CRED=1|2"},
        {{"--version"}, 0, Fluxo::Saida, "sped-efd 1.0.10\n"},
        {{"generate", "--help"}, 0, Fluxo::Saida, "Uso: sped-efd generate"},
        {{"generate", "--help"}, 0, Fluxo::Saida, "--opção=valor"},
        {{"validar", "--help"}, 0, Fluxo::Saida, "Uso: sped-efd validar [--estrito] ARQUIVO"},
        {{"resumo", "--help"}, 0, Fluxo::Saida, "Uso: sped-efd resumo [--json] ARQUIVO"},
        // One name per command: the other is told the name to use.
        {{"gerar", "--periodo", "2024-03"},
         2,
         Fluxo::Erros,
         "sped-efd: comando desconhecido \"gerar\"; o comando é \"generate\""},
        {{"validate", "x.txt"}, 2, Fluxo::Erros, "o comando é \"validar\""},
        {{"xyz"}, 2, Fluxo::Erros, "sped-efd: comando desconhecido \"xyz\" (veja sped-efd --help)"},
        {{"validar"}, 2, Fluxo::Erros, "sped-efd: validar precisa de um arquivo"},
        {{"validar", "--rapido", "x.txt"}, 2, Fluxo::Erros, "opção desconhecida \"--rapido\""},
        {{"validar", inexistente}, 1, Fluxo::Erros, "sped-efd: "},
        {{"resumo"}, 2, Fluxo::Erros, "sped-efd: resumo precisa de um arquivo"},
        {{"resumo", "--csv", "x"}, 2, Fluxo::Erros, "opção desconhecida \"--csv\""},
        {{"resumo", inexistente}, 1, Fluxo::Erros, "não pode ser lido"},
        // The month and the folder are never guessed.
        {{"generate", "--filial", "1", "--saida", "/tmp/x"},
         2,
         Fluxo::Erros,
         "sped-efd: falta --periodo AAAA-MM: o mês da escrituração (ex.: --periodo 2024-03)"},
        {{"generate", "--filial", "1", "--periodo", "2024-03"}, 2, Fluxo::Erros, "sped-efd: falta --saida PASTA"},
        // "--opção=valor" as well as "--opção valor", the refused value quoted as typed.
        {{"generate", "--periodo=2024/03", "--saida=/tmp/x"},
         2,
         Fluxo::Erros,
         "sped-efd: --periodo \"2024/03\" não é um mês no formato AAAA-MM"},
        {{"generate", "--filial=1a", "--periodo=2024-03", "--saida=/tmp/x"},
         2,
         Fluxo::Erros,
         "sped-efd: --filial \"1a\" não é um código de filial"},
        {{"generate", "--senha=x", "--periodo=2024-03", "--saida=/tmp/x"},
         2,
         Fluxo::Erros,
         "a senha não é aceita na linha de comando"},
        {{"generate", "--saida"}, 2, Fluxo::Erros, "sped-efd: a opção --saida precisa de um valor"},
        // The engine's English becomes Portuguese with the way out.
        {{"generate", "--database", inexistente, "--filial", "1", "--periodo", "2024-03", "--saida", "/tmp/x"},
         1,
         Fluxo::Erros,
         "sped-efd: O banco de dados \"" + inexistente + "\" não existe. Confira o caminho em --database"},
    };
    for (const auto& c : casos) Conferir(c, Executar(c.args));
}

TEST(LinhaDeComando, OpcaoComIgualViraDoisArgumentos) {
    // Only arguments starting with "--" are split, and only at the first '=': "--set=APROP_CRED=2"
    // keeps "APROP_CRED=2" whole, "-x=1" and "a=b" are left as they are, and "--saida=" gives an
    // empty value.
    EXPECT_EQ(cli::SepararIgual(
                  {"--periodo=2024-03", "--set", "INCID_TRIB=1", "--set=APROP_CRED=2", "-x=1", "a=b", "--saida="}),
              (std::vector<std::string>{"--periodo", "2024-03", "--set", "INCID_TRIB=1", "--set", "APROP_CRED=2",
                                        "-x=1", "a=b", "--saida", ""}));
}

// Over a company: what a run needs and lacks is said with the option to use.
class LinhaDeComandoComBanco : public ::testing::Test {
protected:
    void SetUp() override {
        // The database is closed after it is filled, and the command under test then opens the
        // file from its path given in --database.
        test::CriarEmpresaMinima(banco_);
        banco_.fechar();
        saida_ = banco_.pasta() / "saida";
    }
    // Every run goes to March 2024 in the test's own output folder; only the extra arguments
    // change from case to case.
    std::vector<std::string> Base(std::vector<std::string> extra) const {
        std::vector<std::string> args = {"generate", "--database=" + banco_.arquivo().string(), "--periodo=2024-03",
                                         "--saida=" + saida_.string(),
                                         "--parametros=" + (banco_.pasta() / "p.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    test::BancoTeste banco_;
    std::filesystem::path saida_;
};

TEST_F(LinhaDeComandoComBanco, CasosQueNomeiamAOpcao) {
    const std::vector<std::string> completo = {
        "--filial=1",         "--set=INCID_TRIB=1",        "--set=IND_REG_CUM=9",
        "--set=APROP_CRED=1", "--set=TIPO_ESCRITURACAO=0", "--set=TIPO_CONTRIB=1"};
    // Drops each argument that starts with `tirar` (none when it is empty), then appends `mais`;
    // each case this way lacks exactly one required option or adds one bad option.
    auto sem = [&](const std::string& tirar, std::vector<std::string> mais = {}) {
        std::vector<std::string> r;
        for (const auto& a : completo)
            if (tirar.empty() || !a.starts_with(tirar)) r.push_back(a);
        r.insert(r.end(), mais.begin(), mais.end());
        return r;
    };
    // A regular file, so "um-arquivo/sub" cannot be made into a folder.
    const std::string arquivoNoLugar = (banco_.pasta() / "um-arquivo").string();
    std::ofstream(arquivoNoLugar) << "x";
    const std::vector<Caso> casos = {
        {Base(sem("--filial")), 2, Fluxo::Erros,
         "sped-efd: falta --filial N, o estabelecimento declarado; as filiais são: 1 (Tecelagem São João Ltda)"},
        {Base(sem("--filial", {"--filial=7"})), 2, Fluxo::Erros,
         "sped-efd: --filial \"7\" não está no cadastro de filiais; as filiais são: 1 (Tecelagem São João Ltda)"},
        {Base(sem("--set=INCID_TRIB")), 2, Fluxo::Erros, "sped-efd: falta INCID_TRIB: use --set INCID_TRIB=1|2|3\n"},
        {Base(sem("--set=INCID_TRIB", {"--set=INCID_TRIB=21"})), 2, Fluxo::Erros,
         "sped-efd: INCID_TRIB \"21\" não é aceito: use --set INCID_TRIB=1|2|3\n"},
        {Base(sem("--set=APROP_CRED")), 2, Fluxo::Erros, "sped-efd: falta APROP_CRED: use --set APROP_CRED=1|2\n"},
        {Base(sem("--set=IND_REG_CUM")), 2, Fluxo::Erros, "sped-efd: falta IND_REG_CUM: use --set IND_REG_CUM=9\n"},
        {Base(sem("", {"--set=COD_RECEITA_M205=6912"})), 2, Fluxo::Erros,
         "sped-efd: O código de receita COD_RECEITA_M205 \"6912\" não tem a forma do código da DCTF: seis dígitos"},
        // A month, never part of one, even through --set.
        {Base(sem("", {"--set=DATA_INI=2024-03-15"})), 2, Fluxo::Erros,
         "sped-efd: O período de 15/03/2024 a 31/03/2024 não é um mês inteiro"},
        // The folder is checked before the run.
        {{"generate", "--database=" + banco_.arquivo().string(), "--periodo=2024-03",
          "--saida=" + arquivoNoLugar + "/sub", "--parametros=" + (banco_.pasta() / "p.json").string(), "--filial=1",
          "--set=INCID_TRIB=1", "--set=IND_REG_CUM=9", "--set=APROP_CRED=1", "--set=TIPO_ESCRITURACAO=0",
          "--set=TIPO_CONTRIB=1"},
         2,
         Fluxo::Erros,
         "não é uma pasta; escolha outra pasta."},
    };
    for (const auto& c : casos) {
        Conferir(c, Executar(c.args));
        // No failing case may leave the output file behind; the successful run comes after this
        // loop, so the check still holds.
        EXPECT_FALSE(std::filesystem::exists(saida_ / "SPED_EFD_2024_03.TXT"));
    }

    // Everything given with "=": the file is written, its path the last line.
    const Resultado r = Executar(Base(completo));
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard output holds only the path of the written file and a newline, so a caller can read
    // it as the result.
    EXPECT_EQ(r.out, (saida_ / "SPED_EFD_2024_03.TXT").string() + "\n");
    EXPECT_NE(r.err.find("sped-efd: Arquivo verificado contra o leiaute: nenhum problema."), std::string::npos)
        << r.err;
    // The run covered the whole month.
    std::ifstream arquivo(saida_ / "SPED_EFD_2024_03.TXT");
    std::string primeira;
    std::getline(arquivo, primeira);
    // The first line carries the first and last day of March, so the period given as 2024-03
    // became the whole month.
    EXPECT_NE(primeira.find("|01032024|31032024|"), std::string::npos) << primeira;
}

}  // namespace
}  // namespace sped
