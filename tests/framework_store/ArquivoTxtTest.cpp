#include "framework/ArquivoTxt.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "ArmazemTeste.h"
#include "framework/Interrupcao.h"

namespace sped::teste {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string LerArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void EscreverArquivo(const fs::path& arquivo, std::string_view conteudo) {
    std::ofstream out(arquivo, std::ios::binary);
    out << conteudo;
}

// Every entry under the folder, relative to it.
std::set<std::string> Conteudo(const fs::path& pasta) {
    std::set<std::string> nomes;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) nomes.insert(fs::relative(e.path(), pasta).string());
    return nomes;
}

class PastaTemporaria {
public:
    PastaTemporaria() {
        std::string modelo = (fs::temp_directory_path() / "sped-arquivo-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
    }
    ~PastaTemporaria() {
        std::error_code ec;
        fs::remove_all(pasta_, ec);
    }
    const fs::path& operator()() const { return pasta_; }

private:
    fs::path pasta_;
};

class VariavelAmbiente {
public:
    VariavelAmbiente(const char* nome, const char* valor) : nome_(nome) {
        if (const char* v = std::getenv(nome)) antigo_ = v;
        if (valor)
            ::setenv(nome, valor, 1);
        else
            ::unsetenv(nome);
    }
    ~VariavelAmbiente() {
        if (antigo_)
            ::setenv(nome_, antigo_->c_str(), 1);
        else
            ::unsetenv(nome_);
    }

private:
    const char* nome_;
    std::optional<std::string> antigo_;
};

TEST(NomeArquivoTxt, FromFolderEstablishmentAndPeriod) {
    struct Caso {
        bool separar;
        int filial;
        Dia dataIni;
        const char* nome;
        const char* backup2;
    } casos[] = {
        {false, 12, FazerDia(2021, 3, 1), "/saida/SPED_EFD_2021_03.TXT", "/saida/backup/SPED_EFD_2021_03.002"},
        {true, 12, FazerDia(2021, 3, 1), "/saida/SPED_EFD_12_2021_03.TXT", "/saida/backup/SPED_EFD_12_2021_03.002"},
        {true, 2, FazerDia(2021, 12, 31), "/saida/SPED_EFD_2_2021_12.TXT", "/saida/backup/SPED_EFD_2_2021_12.002"},
        {false, 2, FazerDia(987, 1, 1), "/saida/SPED_EFD_0987_01.TXT", "/saida/backup/SPED_EFD_0987_01.002"},
    };
    for (const auto& c : casos) {
        TParametrosArquivo p{"/saida", c.separar, c.filial, c.dataIni};
        EXPECT_EQ(NomeArquivoTxt(p).string(), c.nome);
        EXPECT_EQ(NomeBackup(p, 2).string(), c.backup2);
    }
    TParametrosArquivo p{"/saida", false, 1, FazerDia(2021, 3, 1)};
    EXPECT_EQ(NomeBackup(p, 99).filename().string(), "SPED_EFD_2021_03.099");
}

class ArquivoTxtTeste : public ArmazemTeste {
protected:
    TParametrosArquivo params_{banco_.pasta() / "saida" / "sub", false, 1, FazerDia(2021, 3, 1)};
    TProgresso progresso_;

    // A new run with these lines, applied and written.
    void Gerar(const std::vector<std::string>& valores) {
        armazem_.NovaChaveGeracao();
        for (const auto& v : valores) Gravar(1, "0000", {{"V", v}});
        armazem_.AplicarRegistros();
        GerarArquivoTxt(banco_.conexao(), armazem_.chaveGeracao(), armazem_.QuantidadeLinhas(), params_, progresso_);
    }
};

TEST_F(ArquivoTxtTeste, EarlierFilesGoToNumberedBackups) {
    Gerar({"primeiro"});
    Gerar({"segundo"});
    Gerar({"terceiro"});
    fs::path pasta = params_.dirGeracao;
    EXPECT_EQ(LerArquivo(pasta / "SPED_EFD_2021_03.TXT"), "|0000|terceiro|\r\n");
    EXPECT_EQ(LerArquivo(pasta / "backup" / "SPED_EFD_2021_03.001"), "|0000|primeiro|\r\n");
    EXPECT_EQ(LerArquivo(pasta / "backup" / "SPED_EFD_2021_03.002"), "|0000|segundo|\r\n");
    EXPECT_EQ(Conteudo(pasta), (std::set<std::string>{"SPED_EFD_2021_03.TXT", "backup", "backup/SPED_EFD_2021_03.001",
                                                      "backup/SPED_EFD_2021_03.002"}));
}

// With .001 to .099 taken the earlier file still gets its backup: the
// numbering goes on, and no backup already there is touched.
TEST_F(ArquivoTxtTeste, BackupNumberingGoesOnPastNinetyNine) {
    Gerar({"antigo"});
    for (int i = 1; i <= 99; ++i) {
        fs::create_directories(NomeBackup(params_, i).parent_path());
        EscreverArquivo(NomeBackup(params_, i), "b");
    }
    Gerar({"novo"});
    EXPECT_EQ(LerArquivo(NomeArquivoTxt(params_)), "|0000|novo|\r\n");
    EXPECT_EQ(LerArquivo(NomeBackup(params_, 1)), "b");
    EXPECT_EQ(LerArquivo(NomeBackup(params_, 99)), "b");
    EXPECT_EQ(NomeBackup(params_, 100).filename().string(), "SPED_EFD_2021_03.100");
    EXPECT_EQ(LerArquivo(NomeBackup(params_, 100)), "|0000|antigo|\r\n");
    Gerar({"outro"});
    EXPECT_EQ(LerArquivo(NomeBackup(params_, 101)), "|0000|novo|\r\n");
    // The backup keeps its bytes when the file that took the name changes.
    EXPECT_EQ(LerArquivo(NomeBackup(params_, 100)), "|0000|antigo|\r\n");
}

// When the backup cannot be made the run stops before the earlier file is
// touched: the reason is given, the earlier file keeps its name and bytes,
// and nothing is left behind.
TEST_F(ArquivoTxtTeste, FailedBackupStopsBeforeTheEarlierFileIsTouched) {
    Gerar({"anterior"});
    const fs::path pasta = params_.dirGeracao;
    EscreverArquivo(pasta / "backup", "sou um arquivo");  // what "--relatorio PASTA/backup" once made
    try {
        Gerar({"novo"});
        FAIL() << "the run went on without a backup";
    } catch (const ErroArquivoTxt& e) {
        EXPECT_THAT(e.what(), HasSubstr("backup\" deveria ser a pasta das cópias de segurança do arquivo, mas é um "
                                        "arquivo"));
    }
    EXPECT_EQ(LerArquivo(NomeArquivoTxt(params_)), "|0000|anterior|\r\n");
    EXPECT_EQ(LerArquivo(pasta / "backup"), "sou um arquivo");
    EXPECT_EQ(Conteudo(pasta), (std::set<std::string>{"SPED_EFD_2021_03.TXT", "backup"}));
}

// Only a regular file is ever opened or replaced under the file's name: a
// FIFO there is refused at once (opening it for the backup would wait for a
// writer for ever), a folder too, and either is left as it was.
TEST_F(ArquivoTxtTeste, FifoOrFolderUnderTheFileNameIsRefusedAtOnce) {
    for (bool fifo : {true, false}) {
        const fs::path arquivo = NomeArquivoTxt(params_);
        fs::create_directories(arquivo.parent_path());
        ASSERT_TRUE(fifo ? ::mkfifo(arquivo.c_str(), 0600) == 0 : fs::create_directory(arquivo));
        ::alarm(30);  // a hang ends the test as a failure
        try {
            Gerar({"novo"});
            ADD_FAILURE() << "written over " << (fifo ? "a FIFO" : "a folder");
        } catch (const ErroArquivoTxt& e) {
            EXPECT_THAT(e.what(), HasSubstr(fifo ? "não é um arquivo comum" : "é uma pasta"));
        }
        ::alarm(0);
        struct stat st {};
        ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
        EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
        EXPECT_EQ(Conteudo(params_.dirGeracao), (std::set<std::string>{"SPED_EFD_2021_03.TXT"}));
        fs::remove(arquivo);
    }
}

// A run that fails while writing leaves the earlier file whole under its name,
// no partial file anywhere, and no backup of the file it did not replace.
TEST_F(ArquivoTxtTeste, FailureWhileWritingKeepsTheEarlierFile) {
    Gerar({"a", "b", "c"});
    std::vector<std::string> muitas(5000, std::string(400, 'z'));
    progresso_.SetHandler([](const TProgresso& p) {
        if (p.posicao == 4000) throw std::runtime_error("interrompido");
    });
    EXPECT_THROW(Gerar(muitas), std::runtime_error);
    fs::path pasta = params_.dirGeracao;
    EXPECT_EQ(LerArquivo(NomeArquivoTxt(params_)), "|0000|a|\r\n|0000|b|\r\n|0000|c|\r\n");
    EXPECT_EQ(Conteudo(pasta), (std::set<std::string>{"SPED_EFD_2021_03.TXT"}));
}

// A stop asked for (SIGINT, SIGTERM) ends the writing at its next line the
// same way: the earlier file intact, nothing else left.
TEST_F(ArquivoTxtTeste, StopAskedForEndsTheWritingAndKeepsTheEarlierFile) {
    Gerar({"a"});
    progresso_.SetHandler([](const TProgresso& p) {
        if (p.posicao == 2) PedirInterrupcao(SIGTERM);
    });
    try {
        Gerar({"x", "y", "z", "w"});
        FAIL() << "not stopped";
    } catch (const ErroInterrompido& e) {
        EXPECT_EQ(e.sinal(), SIGTERM);
    }
    LimparInterrupcao();
    EXPECT_EQ(LerArquivo(NomeArquivoTxt(params_)), "|0000|a|\r\n");
    EXPECT_EQ(Conteudo(params_.dirGeracao), (std::set<std::string>{"SPED_EFD_2021_03.TXT"}));
}

// Writes into a process whose file size limit is 64 KiB: the write fails
// with EFBIG. Returns 0 when the failure was reported and nothing changed.
int EscreverAlemDoLimite() {
    PastaTemporaria pasta;
    fs::path arquivo = pasta() / "SPED_EFD_2021_03.TXT";
    EscreverArquivo(arquivo, "anterior\r\n");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{65536, 65536};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 10;
    int n = 0;
    TProgresso progresso;
    try {
        GravarArquivoTxt(
            arquivo,
            [&](std::string& linha) {
                linha.assign(100, 'x');
                return ++n <= 20000;
            },
            progresso);
        return 1;
    } catch (const ErroArquivoTxt& e) {
        if (std::string(e.what()).find("SPED_EFD_2021_03.TXT") == std::string::npos) return 2;
    }
    if (LerArquivo(arquivo) != "anterior\r\n") return 3;
    if (Conteudo(pasta()) != std::set<std::string>{"SPED_EFD_2021_03.TXT"}) return 4;
    return 0;
}

TEST(GravarArquivoTxtDeathTest, WriteErrorIsReportedAndKeepsTheEarlierFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(EscreverAlemDoLimite()), ::testing::ExitedWithCode(0), "");
}

// A full disk while copying the earlier file to the backup folder leaves no
// empty or partial backup; the earlier file stays whole.
int BackupAlemDoLimite() {
    PastaTemporaria pasta;
    TParametrosArquivo params{pasta(), false, 1, FazerDia(2021, 3, 1)};
    const std::string anterior(100000, 'a');
    EscreverArquivo(NomeArquivoTxt(params), anterior);
    fs::create_directories(NomeBackup(params, 1).parent_path());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{65536, 65536};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 10;
    try {
        GravarArquivoInteiro(NomeBackup(params, 1), anterior);
        return 1;
    } catch (const ErroArquivoTxt& e) {
        // The write itself failed (file too large), not the creation.
        if (std::string(e.what()).find("Erro ao gravar") == std::string::npos) return 5;
    }
    if (fs::exists(NomeBackup(params, 1))) return 2;
    if (LerArquivo(NomeArquivoTxt(params)) != anterior) return 3;
    for (const auto& e : fs::directory_iterator(NomeBackup(params, 1).parent_path()))
        if (e.path().filename().string().ends_with(".tmp")) return 4;
    return 0;
}

TEST(GravarArquivoTxtDeathTest, FullDiskLeavesNoPartialBackup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(BackupAlemDoLimite()), ::testing::ExitedWithCode(0), "");
}

// Room for the new file but not for the copy of the earlier one: the backup
// folder lies on another file system (so the backup must be a copy) and the
// process may write 64 KiB per file, less than the earlier file. The backup
// step raises with the reason (which stops the run before the earlier file
// is replaced, as FailedBackupStopsBeforeTheEarlierFileIsTouched shows) and
// leaves no partial copy. Returns 0 then.
int CopiaSemEspaco(const fs::path& pasta, const fs::path& outroSistema) {
    TParametrosArquivo params{pasta, false, 1, FazerDia(2021, 3, 1)};
    const std::string anterior(100000, 'a');
    EscreverArquivo(NomeArquivoTxt(params), anterior);
    const fs::path destinoBackup = outroSistema / fmt::format("sped-backup-{}", ::getpid());
    fs::create_directories(destinoBackup);
    struct Remover {
        fs::path p;
        ~Remover() { fs::remove_all(p); }
    } remover{destinoBackup};
    fs::create_directory_symlink(destinoBackup, NomeBackup(params, 1).parent_path());
    struct stat a {
    }, b{};
    if (::stat(pasta.c_str(), &a) != 0 || ::stat(destinoBackup.c_str(), &b) != 0 || a.st_dev == b.st_dev) return 11;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{65536, 65536};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 10;
    try {
        GuardarArquivoAnterior(params);
        return 1;
    } catch (const ErroArquivoTxt& e) {
        if (std::string(e.what()).find("Não foi possível guardar a cópia de segurança") == std::string::npos) return 2;
        if (std::string(e.what()).find("não foi alterado") == std::string::npos) return 3;
    }
    if (LerArquivo(NomeArquivoTxt(params)) != anterior) return 4;
    if (!fs::is_empty(destinoBackup)) return 5;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().ends_with(".tmp")) return 6;
    return 0;
}

TEST(GravarArquivoTxtDeathTest, NoRoomForTheBackupCopyStopsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path outro = "/dev/shm";
    if (!fs::is_directory(outro)) GTEST_SKIP() << "no /dev/shm";
    PastaTemporaria pasta;
    struct stat a {
    }, b{};
    if (::stat(pasta().c_str(), &a) != 0 || ::stat(outro.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "the temporary folder and /dev/shm are one file system";
    EXPECT_EXIT(std::_Exit(CopiaSemEspaco(pasta(), outro)), ::testing::ExitedWithCode(0), "");
}

// A killed run leaves its temporary file; the next run removes it, but not
// one of a process still running nor another program's file.
TEST_F(ArquivoTxtTeste, NextRunRemovesTemporaryFilesOfRunsThatAreGone) {
    char maquina[256] = {};
    ASSERT_EQ(::gethostname(maquina, sizeof maquina - 1), 0);
    std::string host = maquina[0] ? maquina : "local";
    std::replace(host.begin(), host.end(), '.', '_');
    const fs::path pasta = params_.dirGeracao;
    fs::create_directories(pasta);
    pid_t morto = ::fork();
    if (morto == 0) std::_Exit(0);
    ::waitpid(morto, nullptr, 0);
    auto temporario = [&](pid_t pid) { return fmt::format(".SPED_EFD_2021_03.TXT.{}.{}.tmp", host, pid); };
    EscreverArquivo(pasta / temporario(morto), "meio arquivo");
    EscreverArquivo(pasta / temporario(::getppid()), "em andamento");
    EscreverArquivo(pasta / ".SPED_EFD_2021_03.TXT.outra-maquina.1.tmp", "de outra máquina");
    EscreverArquivo(pasta / "notas.tmp", "do operador");
    Gerar({"novo"});
    EXPECT_EQ(Conteudo(pasta), (std::set<std::string>{"SPED_EFD_2021_03.TXT", temporario(::getppid()),
                                                      ".SPED_EFD_2021_03.TXT.outra-maquina.1.tmp", "notas.tmp"}));
}

TEST(AbrirArquivoGerado, MissingFileNamesTheMonthAndYear) {
    PastaTemporaria pasta;
    TParametrosArquivo p{pasta(), false, 1, FazerDia(2021, 3, 1)};
    bool aberto = false;
    try {
        AbrirArquivoGerado(p, [&](const fs::path&) { aberto = true; });
        FAIL() << "no error";
    } catch (const ErroArquivoNaoGerado& e) {
        EXPECT_STREQ(e.what(), "Não Existe Arquivo Gerado para o Mês/Ano \"03/2021\".");
    }
    EXPECT_FALSE(aberto);

    p.separarArqPorFilial = true;
    p.filial = 7;
    EscreverArquivo(pasta() / "SPED_EFD_7_2021_03.TXT", "x");
    std::vector<fs::path> abertos;
    AbrirArquivoGerado(p, [&](const fs::path& a) { abertos.push_back(a); });
    EXPECT_THAT(abertos, ElementsAre(pasta() / "SPED_EFD_7_2021_03.TXT"));
}

TEST(ComandoEditor, VisualThenEditorThenTheDesktopOpener) {
    struct Caso {
        const char* visual;
        const char* editor;
        std::vector<std::string> comando;
    } casos[] = {
        {"gedit", "vi", {"gedit"}},
        {nullptr, "code  --new-window", {"code", "--new-window"}},
        {"  ", "kate", {"kate"}},
        {nullptr, nullptr, {"xdg-open"}},
    };
    for (const auto& c : casos) {
        VariavelAmbiente visual("VISUAL", c.visual);
        VariavelAmbiente editor("EDITOR", c.editor);
        EXPECT_EQ(ComandoEditor(), c.comando);
    }
}

TEST(AbrirNoEditor, StartsTheEditorWithTheFileAndLeavesNoChild) {
    PastaTemporaria pasta;
    fs::path script = pasta() / "editor.sh";
    EscreverArquivo(script,
                    "#!/bin/sh\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                    "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    fs::permissions(script, fs::perms::owner_all);
    fs::path arquivo = pasta() / "pasta com espaço" / "SPED_EFD_2021_03.TXT";

    VariavelAmbiente visual("VISUAL", (script.string() + " -n").c_str());
    AbrirNoEditor(arquivo);
    // The editor runs detached: wait for what it writes (at most 20 s).
    for (int i = 0; i < 200 && !fs::exists(pasta() / "args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(LerArquivo(pasta() / "args.txt"), "-n\n" + arquivo.string() + "\n");
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(AbrirNoEditor, ProgramThatCannotStartIsReported) {
    VariavelAmbiente visual("VISUAL", "/nao/existe/editor");
    EXPECT_THROW(AbrirNoEditor("/tmp/x.TXT"), ErroArquivoTxt);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace sped::teste
