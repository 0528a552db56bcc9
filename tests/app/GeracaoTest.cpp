/*
 * Runs the generate and validate commands in process, with string streams standing in for the
 * terminal's output and error streams, and checks exit codes, exact messages and the files
 * written. The Geracao fixture builds the minimal company, closes the database connection and then
 * lets each test call Gerar, which always passes the same base arguments plus the test's extras.
 * Subclasses change only the data the run reads: one leaves the accountant's e-mail null, the
 * other shortens the municipality code. The Validar tests write their own files into a per-process
 * temporary folder and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ArquivoEfdLimpo.h"
#include "Fixture.h"
#include "cli/ComandoGerar.h"
#include "cli/ComandoValidar.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

// Splits on CR LF only, so every line, the last included, must end in CR LF. For example,
// "|A|\r\n|B|\r\n" gives {"|A|", "|B|"}, while "|A|\r\n|B|" gives {"|A|"} and a failed
// expectation. A bare LF inside a line fails too, and an empty file gives an empty list.
std::vector<std::string> LerLinhasCrLf(const std::filesystem::path& arquivo) {
    const std::string texto = test::LerArquivo(arquivo);
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const auto fim = texto.find("\r\n", inicio);
        EXPECT_NE(fim, std::string::npos) << "a linha não termina em CR LF";
        // Without this break, inicio would become npos + 2, which wraps to 1, and the loop would
        // never end.
        if (fim == std::string::npos) break;
        const std::string linha = texto.substr(inicio, fim - inicio);
        EXPECT_EQ(linha.find('\n'), std::string::npos);
        linhas.push_back(linha);
        inicio = fim + 2;
    }
    return linhas;
}

// Returns the four characters after the leading pipe, e.g. "|9900|C100|3|" gives "9900".
std::string Codigo(const std::string& linha) { return linha.substr(1, 4); }

class Geracao : public ::testing::Test {
protected:
    // comEmail_ is read here, so a subclass constructor that sets it takes effect, because the
    // constructor runs before SetUp.
    void SetUp() override {
        test::CriarEmpresaMinima(banco_, comEmail_);
        banco_.fechar();
        saida_ = banco_.pasta() / "saida";
    }

    // The extras go after the base arguments, so a repeated option such as --filial 99 comes later
    // in the list, and the rejection tests expect the message to name that later value. Both
    // streams are cleared first, so later checks see only this run.
    int Gerar(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--database",   banco_.arquivo().string(),
                                         "--filial",     "1",
                                         "--periodo",    "2024-03",
                                         "--saida",      saida_.string(),
                                         "--parametros", (banco_.pasta() / "parametros.json").string(),
                                         "--set",        "INCID_TRIB=1",
                                         "--set",        "APROP_CRED=1",
                                         "--set",        "IND_REG_CUM=9",
                                         "--set",        "TIPO_ESCRITURACAO=0"};
        args.insert(args.end(), extra.begin(), extra.end());
        out_.str("");
        err_.str("");
        cli::ComandoGerar comando(out_, err_, false);
        return comando.execute(args);
    }

    // Drops one trailing newline, then keeps the text after the last remaining one. For example,
    // "a\n/x/F.TXT\n" gives "/x/F.TXT", and text with no newline is returned whole. The tests read
    // the written file's path from here.
    std::string UltimaLinhaSaida() const {
        std::string s = out_.str();
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
    }

    // This defaults to true and is changed only in the GeracaoComErros constructor.
    bool comEmail_ = true;
    test::BancoTeste banco_;
    std::filesystem::path saida_;
    std::ostringstream out_, err_;
};

// With no documents, each block from A to 1 holds only its opening line with 1 and its closing
// line counting its 2 lines.
TEST_F(Geracao, EmpresaSemDocumentosGeraArquivoEnquadradoComBloco9Coerente) {
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    const std::filesystem::path arquivo = UltimaLinhaSaida();
    EXPECT_EQ(arquivo, saida_ / "SPED_EFD_2024_03.TXT");
    const auto linhas = LerLinhasCrLf(arquivo);
    ASSERT_FALSE(linhas.empty());

    // Everything after Block 0 is frames and Block 9.
    std::vector<std::string> depoisBloco0;
    // Index 1 is the block's letter, because every line starts with a pipe.
    for (const auto& l : linhas)
        if (l[1] != '0' && l[1] != '9') depoisBloco0.push_back(l);
    const std::vector<std::string> molduras = {"|A001|1|", "|A990|2|", "|C001|1|", "|C990|2|", "|D001|1|",
                                               "|D990|2|", "|F001|1|", "|F990|2|", "|I001|1|", "|I990|2|",
                                               "|M001|1|", "|M990|2|", "|1001|1|", "|1990|2|"};
    EXPECT_EQ(depoisBloco0, molduras);
    EXPECT_NE(err_.str().find("Arquivo verificado contra o leiaute: nenhum problema."), std::string::npos)
        << err_.str();
    EXPECT_EQ(linhas.front().substr(0, 6), "|0000|");
    EXPECT_EQ(linhas[1], "|0001|0|");

    // Block 9 agrees with the lines of the file.
    std::map<std::string, int> porCodigo;
    // Every line is counted by its code, the 9900 and 9999 lines included, since Block 9 counts
    // itself.
    for (const auto& l : linhas) ++porCodigo[Codigo(l)];
    int linhas9900 = 0;
    for (const auto& l : linhas) {
        if (Codigo(l) != "9900") continue;
        ++linhas9900;
        // For "|9900|C100|3|", sep is the pipe after C100, cod is "C100", and stoi("3|") stops at
        // the pipe, giving 3.
        const auto sep = l.find('|', 6);
        const std::string cod = l.substr(6, sep - 6);
        const int qtd = std::stoi(l.substr(sep + 1));
        EXPECT_EQ(qtd, porCodigo[cod]) << l;
    }
    // There is one 9900 line per distinct code in the file, so their number equals the map's size.
    EXPECT_EQ(linhas9900, static_cast<int>(porCodigo.size()));
    EXPECT_EQ(linhas.back(), "|9999|" + std::to_string(linhas.size()) + "|");
    int bloco0 = 0;
    // This counts every line of block 0, 0990 itself included, which is the total 0990 must carry.
    for (const auto& l : linhas) bloco0 += l[1] == '0';
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "|0990|" + std::to_string(bloco0) + "|"), linhas.end());
}

// The second run moves the first file to backup with suffix .001. The missing .002 shows that only
// one backup is made.
TEST_F(Geracao, SegundaGeracaoDoMesmoPeriodoGuardaAPrimeiraNoBackup) {
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    const auto primeira = LerLinhasCrLf(saida_ / "SPED_EFD_2024_03.TXT");
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    const auto backup = saida_ / "backup" / "SPED_EFD_2024_03.001";
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(LerLinhasCrLf(backup), primeira);
    EXPECT_FALSE(std::filesystem::exists(saida_ / "backup" / "SPED_EFD_2024_03.002"));
}

TEST_F(Geracao, ParametrosRecusadosSaemComDoisEAMensagem) {
    struct Caso {
        std::vector<std::string> extra;
        std::string mensagem;
    };
    // Every message starts with the program's name and names the option to use.
    const std::string filiais = "as filiais são: 1 (Tecelagem São João Ltda)";
    const Caso casos[] = {
        {{"--set", "IND_REG_CUM=1"},
         "sped-efd: IND_REG_CUM \"1\" não é suportado: só a escrituração detalhada pelo regime de competência é "
         "gerada; use --set IND_REG_CUM=9\n"},
        {{"--filial", "99"}, "sped-efd: --filial \"99\" não está no cadastro de filiais; " + filiais + "\n"},
        {{"--set", "INCID_TRIB=7"}, "sped-efd: INCID_TRIB \"7\" não é aceito: use --set INCID_TRIB=1|2|3\n"},
        {{"--periodo", "2011-03"},
         "sped-efd: O período começa em 01/03/2011, antes de 04/2011, o primeiro mês da EFD-Contribuições.\n"},
        {{"--periodo", " 2024-03"},
         "sped-efd: --periodo \" 2024-03\" não é um mês no formato AAAA-MM (ex.: 2024-03)\n"},
        {{"--periodo", "2024-+3"}, "sped-efd: --periodo \"2024-+3\" não é um mês no formato AAAA-MM (ex.: 2024-03)\n"},
        {{"--saida", ""}, "sped-efd: --saida precisa do caminho de uma pasta\n"},
        {{"--set", "dir_geracao=/tmp/x"},
         "sped-efd: a pasta do arquivo é dada por --saida, não por --set DIR_GERACAO\n"},
        {{"--set", "NAO_EXISTE=1"}, "sped-efd: Campo \"NAO_EXISTE\" não existe no registro de parâmetros.\n"},
        // Coded values are checked whole: "21" is not "2", "Nunca" not "N".
        {{"--set", "INCID_TRIB=21"}, "sped-efd: INCID_TRIB \"21\" não é aceito: use --set INCID_TRIB=1|2|3\n"},
        {{"--set", "GERAR_SAIDAS=Nunca"},
         "sped-efd: GERAR_SAIDAS \"Nunca\" não é aceito: use --set GERAR_SAIDAS=S|N\n"},
        {{"--set", "TIPO_CONTRIB=1.5"}, "sped-efd: TIPO_CONTRIB \"1.5\" não é aceito: use --set TIPO_CONTRIB=1|2\n"},
        // Any positive establishment code reaches the register of establishments.
        {{"--filial", "2147483647"},
         "sped-efd: --filial \"2147483647\" não está no cadastro de filiais; " + filiais + "\n"},
        {{"--filial", "0"}, "sped-efd: --filial \"0\" não é um código de filial (1 a 2147483647)\n"},
        {{"--filial", "2147483648"}, "sped-efd: --filial \"2147483648\" não é um código de filial (1 a 2147483647)\n"},
        {{"--filial", "-3"}, "sped-efd: --filial \"-3\" não é um código de filial (1 a 2147483647)\n"},
    };
    // None of the cases succeeds, so the output file must still be absent after each one, not just
    // after the first.
    for (const auto& c : casos) {
        EXPECT_EQ(Gerar(c.extra), cli::SAIDA_PARAMETROS);
        // The terminal gets UTF-8.
        EXPECT_EQ(err_.str(), Cp1252ParaUtf8(c.mensagem));  // the terminal gets UTF-8
        EXPECT_FALSE(std::filesystem::exists(saida_ / "SPED_EFD_2024_03.TXT"));
    }
}

// The literal is converted as Windows-1252 text, giving the UTF-8 bytes a terminal would pass.
// Both the folder on disk and the printed path must come back in those same bytes.
TEST_F(Geracao, PastaComAcentoVindaDoTerminalViraONomeDoArquivoEmUtf8) {
    // The terminal gives UTF-8; the record keeps the core's code page; the
    // file system gets UTF-8 again.
    const std::string pastaUtf8 = Cp1252ParaUtf8("saída ção");
    saida_ = banco_.pasta() / pastaUtf8;
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    EXPECT_TRUE(std::filesystem::exists(banco_.pasta() / pastaUtf8 / "SPED_EFD_2024_03.TXT"));
    EXPECT_EQ(UltimaLinhaSaida(), (banco_.pasta() / pastaUtf8 / "SPED_EFD_2024_03.TXT").string());
}

// P001 and P990 must sit between M990 and 1001, no 0145 line may appear and no error report may be
// written.
TEST_F(Geracao, BlocoPPedidoSemItensEscreveSoAsMolduras) {
    ASSERT_EQ(Gerar({"--set", "GERAR_REG_P=S"}), cli::SAIDA_OK) << err_.str();
    const auto linhas = LerLinhasCrLf(saida_ / "SPED_EFD_2024_03.TXT");
    const auto p001 = std::find(linhas.begin(), linhas.end(), "|P001|1|");
    ASSERT_NE(p001, linhas.end());
    ASSERT_NE(p001 + 1, linhas.end());
    EXPECT_EQ(*(p001 + 1), "|P990|2|");
    EXPECT_EQ(*(p001 - 1), "|M990|2|");
    EXPECT_EQ(*(p001 + 2), "|1001|1|");
    for (const auto& l : linhas) EXPECT_NE(Codigo(l), "0145") << l;
    EXPECT_FALSE(std::filesystem::exists(saida_ / "SPED_EFD_2024_03_erros.txt"));
}

// Help goes to the output stream, converted from the text Ajuda returns.
TEST_F(Geracao, AjudaDoComandoEmUtf8) {
    EXPECT_EQ(Gerar({"--help"}), cli::SAIDA_OK);
    EXPECT_EQ(out_.str(), Cp1252ParaUtf8(cli::ComandoGerar::Ajuda()));
    EXPECT_NE(out_.str().find("op\xC3\xA7\xC3\xB5"
                              "es"),
              std::string::npos);  // "opções" in UTF-8
}

// The command must refuse before creating anything, so the folder must not exist afterwards.
TEST_F(Geracao, PastaForaDoWindows1252ERecusada) {
    saida_ = banco_.pasta() /
             "sa\xC3\xAD"
             "da\xE2\x86\x92";  // "saída→" in UTF-8: "→" has no Windows-1252 byte
    EXPECT_EQ(Gerar(), cli::SAIDA_PARAMETROS);
    EXPECT_NE(err_.str().find("fora do Windows-1252"), std::string::npos) << err_.str();
    EXPECT_FALSE(std::filesystem::exists(saida_));
}

// The report never replaces the database, the filing or its backups.
TEST_F(Geracao, RelatorioNaoPodeSerOBancoNemOArquivoNemUmBackup) {
    // Two runs leave a current file and one backup, so every kind of protected target below
    // exists.
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();  // makes backup/SPED_EFD_2024_03.001
    const auto tamanhoBanco = std::filesystem::file_size(banco_.arquivo());
    const std::string arquivo = test::LerArquivo(saida_ / "SPED_EFD_2024_03.TXT");
    const std::filesystem::path relatorios[] = {
        banco_.arquivo(),
        banco_.pasta() / "saida" / ".." / banco_.arquivo().filename(),
        saida_ / "SPED_EFD_2024_03.TXT",
        saida_ / "backup" / "SPED_EFD_2024_03.001",
        saida_ / "backup" / "outro.txt",
        saida_,
    };
    // Each refusal must name the --relatorio option.
    for (const auto& r : relatorios) {
        EXPECT_EQ(Gerar({"--set", "GERAR_REG_P=S", "--relatorio", r.string()}), cli::SAIDA_PARAMETROS) << r;
        EXPECT_NE(err_.str().find("--relatorio"), std::string::npos) << err_.str();
    }
    // The database must not have shrunk, the file must be unchanged and there must be no new
    // backup, so no refused run touched anything.
    EXPECT_GE(std::filesystem::file_size(banco_.arquivo()), tamanhoBanco);
    EXPECT_EQ(test::LerArquivo(saida_ / "SPED_EFD_2024_03.TXT"), arquivo);
    EXPECT_FALSE(std::filesystem::exists(saida_ / "backup" / "SPED_EFD_2024_03.002"));
    // The database is whole: a run on it still works.
    EXPECT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
}

// Setting the flag in the constructor takes effect because the constructor runs before the
// inherited SetUp.
class GeracaoComErros : public Geracao {
protected:
    GeracaoComErros() { comEmail_ = false; }
};

// A clean run leaves no report of an earlier run beside its file: the old one
// goes to the backup folder.
TEST_F(GeracaoComErros, GeracaoLimpaAfastaORelatorioAnterior) {
    // The null e-mail makes the first run end with errors and leave a report beside the file.
    ASSERT_EQ(Gerar(), cli::SAIDA_COM_ERROS) << err_.str();
    const auto relatorio = saida_ / "SPED_EFD_2024_03_erros.txt";
    const std::string antigo = test::LerArquivo(relatorio);
    // The accountant's e-mail filled in, the next run is clean.
    banco_.executar("update CONTABILISTA set EMAIL_CT = 'maria@example.com';");
    // The connection is closed again so that the command runs on the database file with the update
    // in it.
    banco_.fechar();
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    EXPECT_FALSE(std::filesystem::exists(relatorio));
    // The old report keeps its whole name and gets .001 appended. No .tmp files may be left in the
    // output folder.
    EXPECT_EQ(test::LerArquivo(saida_ / "backup" / "SPED_EFD_2024_03_erros.txt.001"), antigo);
    for (const auto& e : std::filesystem::directory_iterator(saida_))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

// A run with errors still writes the file and exits with SAIDA_COM_ERROS, and its report names the
// missing e-mail.
TEST_F(GeracaoComErros, ArquivoGravadoERelatorioAoLadoSaiComTres) {
    ASSERT_EQ(Gerar(), cli::SAIDA_COM_ERROS) << err_.str();
    EXPECT_TRUE(std::filesystem::exists(saida_ / "SPED_EFD_2024_03.TXT"));
    const auto relatorio = saida_ / "SPED_EFD_2024_03_erros.txt";
    ASSERT_TRUE(std::filesystem::exists(relatorio));
    const std::string texto = test::LerArquivo(relatorio);
    EXPECT_NE(texto.find(Cp1252ParaUtf8("Reg.: 0100-E-mail do contabilista não informado.")), std::string::npos)
        << texto;
}

// A municipality code of six digits reaches 0000 and 0140 as the ERP has it:
// the check after the run finds it, the report lists it under its own
// heading and the run ends with 3.
class GeracaoForaDoLeiaute : public Geracao {
protected:
    // This replaces the base SetUp entirely, so it repeats the base steps with the update placed
    // between creating the data and closing the connection.
    void SetUp() override {
        test::CriarEmpresaMinima(banco_, true);
        banco_.executar("update FILIAL set CODMUNICIPIO_FI = '355030' where COD_FI = 1;");
        banco_.fechar();
        saida_ = banco_.pasta() / "saida";
    }
};

TEST_F(GeracaoForaDoLeiaute, ProblemasDeLeiauteNoRelatorioENaSaidaDeErros) {
    ASSERT_EQ(Gerar(), cli::SAIDA_COM_ERROS) << err_.str();
    EXPECT_TRUE(std::filesystem::exists(saida_ / "SPED_EFD_2024_03.TXT"));
    const std::string erros = err_.str();
    EXPECT_NE(erros.find(Cp1252ParaUtf8("leiaute: 0000 linha 1, campo 11 COD_MUN: código de município \"355030\" "
                                        "deve ter 7 dígitos")),
              std::string::npos)
        << erros;
    // Two problems are counted because the six-digit code appears in both 0000 and 0140.
    EXPECT_NE(erros.find("Arquivo verificado contra o leiaute: 2 problema(s)."), std::string::npos) << erros;
    const std::string relatorio = test::LerArquivo(saida_ / "SPED_EFD_2024_03_erros.txt");
    const auto titulo = relatorio.find("Problemas de leiaute no arquivo gravado");
    ASSERT_NE(titulo, std::string::npos) << relatorio;
    const auto entrada = relatorio.find("Reg.: 0140-linha ");
    EXPECT_NE(entrada, std::string::npos) << relatorio;
    // The 0140 entry must come after the heading, that is, under it.
    EXPECT_GT(entrada, titulo);
}

// The hand-written file holds only 0000 and 9999. This checks that the validator reports the
// missing block A on the output stream with SAIDA_COM_ERROS, that a missing file gives SAIDA_FALHA
// with empty output, and that no arguments give SAIDA_PARAMETROS.
TEST(Validar, SaidaPorResultado) {
    // The process id in the folder name keeps parallel test processes apart.
    const auto pasta = std::filesystem::temp_directory_path() / ("validar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto arquivo = pasta / "arquivo.txt";
    {
        std::ofstream f(arquivo, std::ios::binary);
        f << "|0000|006|0|||01032024|31032024|EMPRESA|11222333000181|SP|3550308||00|0|\r\n|9999|2|\r\n";
    }
    std::ostringstream out, err;
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({arquivo.string()}), cli::SAIDA_COM_ERROS);
    EXPECT_NE(out.str().find("arquivo: falta o bloco A\n"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(": 2 linhas conferidas contra o leiaute; "), std::string::npos) << err.str();

    // Only the output stream is cleared, and only output is checked below.
    out.str("");
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({(pasta / "nao-existe.txt").string()}), cli::SAIDA_FALHA);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({}), cli::SAIDA_PARAMETROS);
    std::filesystem::remove_all(pasta);
}

// Warnings under their own heading and out of the exit status, unless
// --estrito; problems before them; a count per kind at the end.
TEST(Validar, AvisosEEstrito) {
    const auto pasta = std::filesystem::temp_directory_path() / ("validar-avisos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto arquivo = pasta / "arquivo.txt";
    // Each call truncates and rewrites the whole file.
    auto gravar = [&](const std::vector<std::string>& linhas) {
        std::ofstream(arquivo, std::ios::binary) << test::Juntar(linhas);
    };
    auto linhas = test::ArquivoLimpo();
    test::MudarCampo(linhas, "|M100|", 2, "102");  // a warning
    gravar(linhas);
    std::ostringstream out, err;
    // A warning alone leaves the exit at SAIDA_OK. The output must hold exactly the Avisos
    // heading, the warning and the per-kind count.
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({arquivo.string()}), cli::SAIDA_OK) << out.str();
    EXPECT_EQ(out.str(), Cp1252ParaUtf8("\nAvisos\nlinha 28 M100 campo 05 ALIQ_PIS: \"1,6500\" não é admitido quando "
                                        "COD_CRED$02 [crédito 102, alíquota 1,6500]\n\nPor tipo\nM100.ALIQ_TIPO: 1\n"));
    EXPECT_NE(err.str().find(": 85 linhas conferidas contra o leiaute; nenhum problema e 1 aviso(s)"),
              std::string::npos)
        << err.str();
    out.str("");
    // With --estrito, the same file with its single warning exits with SAIDA_COM_ERROS.
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({"--estrito", arquivo.string()}), cli::SAIDA_COM_ERROS);

    // The file now has one problem and keeps the warning. The problem must come first, before the
    // Avisos heading, and be counted under its own kind.
    test::MudarCampo(linhas, "|C100|", 17, "7");  // and a problem
    gravar(linhas);
    out.str("");
    EXPECT_EQ(cli::ComandoValidar(out, err).execute({arquivo.string()}), cli::SAIDA_COM_ERROS);
    const std::string texto = out.str();
    EXPECT_TRUE(texto.starts_with("linha 16 C100 campo 17 IND_FRT: ")) << texto;
    EXPECT_LT(texto.find("IND_FRT"), texto.find("\nAvisos\n")) << texto;
    EXPECT_NE(texto.find("C100.IND_FRT: 1\n"), std::string::npos) << texto;
    std::filesystem::remove_all(pasta);
}

// What is not a regular file is refused at once with the reason, exit 1.
TEST(Validar, SoArquivoComum) {
    const auto pasta = std::filesystem::temp_directory_path() / ("validar-fifo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto fifo = pasta / "fifo";
    // The mode 0600 lets only the owner read and write.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& alvo : {fifo, pasta, std::filesystem::path("/dev/zero")}) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::ComandoValidar(out, err).execute({alvo.string()}), cli::SAIDA_FALHA) << alvo;
        EXPECT_NE(err.str().find(Cp1252ParaUtf8("não um arquivo comum")), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace sped
