// What a run of the command line may replace: a report only ever replaces a
// report, every target is checked before the run, a failure after the file
// is in place still names the file, and a stop asked for leaves everything
// as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Fixture.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "cli/ComandoGerar.h"
#include "framework/Interrupcao.h"
#include "support/Codificacao.h"
#include "support/Datas.h"

namespace sped {
namespace {

namespace fs = std::filesystem;

void Escrever(const fs::path& arquivo, const std::string& conteudo) {
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << conteudo;
}

// A read-only file system of its own (a tmpfs), when this process may mount
// one; otherwise the test that needs it is skipped.
class SomenteLeitura {
public:
    explicit SomenteLeitura(const fs::path& pasta) : pasta_(pasta) {
        fs::create_directories(pasta_);
        montado_ = ::mount("tmpfs", pasta_.c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
    }
    ~SomenteLeitura() {
        if (montado_) ::umount2(pasta_.c_str(), MNT_DETACH);
    }
    bool montado() const { return montado_; }

private:
    fs::path pasta_;
    bool montado_ = false;
};

// A file nobody may replace, root included, while the object lives (when the
// file system and the process allow the flag; otherwise not set).
class Imutavel {
public:
    explicit Imutavel(const fs::path& arquivo) : arquivo_(arquivo) { ok_ = Marcar(true); }
    ~Imutavel() {
        if (ok_) Marcar(false);
    }
    bool ok() const { return ok_; }

private:
    bool Marcar(bool imutavel) {
        const int fd = ::open(arquivo_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = imutavel ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    fs::path arquivo_;
    bool ok_ = false;
};

class Destinos : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the accountant's e-mail every run has one data problem and
        // writes its report.
        test::CriarEmpresaMinima(banco_, comEmail_);
        banco_.fechar();
        saida_ = banco_.pasta() / "saida";
        registro_ = banco_.pasta() / "parametros.json";
    }

    int Gerar(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--database",   banco_.arquivo().string(),
                                         "--filial",     "1",
                                         "--periodo",    "2024-03",
                                         "--saida",      saida_.string(),
                                         "--parametros", registro_.string(),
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

    std::string UltimaLinhaSaida() const {
        std::string s = out_.str();
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
    }

    fs::path Arquivo() const { return saida_ / "SPED_EFD_2024_03.TXT"; }

    bool comEmail_ = false;
    test::BancoTeste banco_;
    fs::path saida_, registro_;
    std::ostringstream out_, err_;
};

// A report never replaces what is not a report of this program, whatever its
// name: each target below is refused before the run with exit 2 and the
// reason, and stays as it was; an earlier report is replaced.
TEST_F(Destinos, RelatorioSoSubstituiUmRelatorioDestePrograma) {
    ASSERT_EQ(Gerar({"--salvar"}), cli::SAIDA_COM_ERROS) << err_.str();  // the file, its report, the record
    const std::string arquivo = test::LerArquivo(Arquivo());
    const fs::path pasta = banco_.pasta();
    fs::copy_file(banco_.arquivo(), pasta / "outra-empresa.fdb");
    fs::create_symlink(banco_.arquivo(), pasta / "atalho-do-banco");
    Escrever(pasta / "notas.txt", "anotações do operador\n");
    ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
    fs::create_directory(pasta / "pasta");
    struct Caso {
        fs::path alvo;
        const char* motivo;
    };
    const Caso casos[] = {
        {pasta / "outra-empresa.fdb", "já existe e não é um relatório de erros deste programa"},
        {pasta / "atalho-do-banco", "é o banco de dados"},
        {registro_, "é o registro de parâmetros"},
        {pasta / "notas.txt", "já existe e não é um relatório de erros deste programa"},
        {pasta / "fifo", "é um FIFO, não um arquivo comum"},
        {"/dev/null", "é um dispositivo, não um arquivo comum"},
        {pasta / "pasta", "é uma pasta"},
        {Arquivo(), "é o próprio arquivo da escrituração"},
        {saida_ / "backup", "é a pasta das cópias de segurança do arquivo"},
        {saida_ / "backup" / "erros.txt", "fica na pasta das cópias de segurança do arquivo"},
    };
    for (const auto& c : casos) {
        struct stat antes {};
        const bool existia = ::lstat(c.alvo.c_str(), &antes) == 0;
        const std::string conteudo = fs::is_regular_file(c.alvo) ? test::LerArquivo(c.alvo) : std::string();
        EXPECT_EQ(Gerar({"--relatorio", c.alvo.string()}), cli::SAIDA_PARAMETROS) << c.alvo;
        EXPECT_NE(err_.str().find(Cp1252ParaUtf8(c.motivo)), std::string::npos) << c.alvo << ": " << err_.str();
        EXPECT_EQ(out_.str(), "") << c.alvo;
        struct stat depois {};
        EXPECT_EQ(::lstat(c.alvo.c_str(), &depois) == 0, existia) << c.alvo;
        if (existia) {
            EXPECT_EQ(depois.st_ino, antes.st_ino) << c.alvo;
            EXPECT_EQ(depois.st_mode, antes.st_mode) << c.alvo;
            if (S_ISREG(depois.st_mode)) {
                EXPECT_EQ(test::LerArquivo(c.alvo), conteudo) << c.alvo;
            }
        }
    }
    EXPECT_FALSE(fs::exists(saida_ / "backup")) << "no run got as far as the file";
    EXPECT_EQ(test::LerArquivo(Arquivo()), arquivo);
    // The record not written yet is still the record.
    EXPECT_EQ(Gerar({"--parametros", (pasta / "novo.json").string(), "--relatorio", (pasta / "novo.json").string()}),
              cli::SAIDA_PARAMETROS);
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("é o registro de parâmetros")), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(pasta / "novo.json"));

    // A report of an earlier run, wherever it is, is replaced.
    const fs::path outro = pasta / "relatorio.txt";
    fs::copy_file(saida_ / "SPED_EFD_2024_03_erros.txt", outro);
    Escrever(outro, test::LerArquivo(outro) + "linha de um relatório antigo\n");
    ASSERT_EQ(Gerar({"--relatorio", outro.string()}), cli::SAIDA_COM_ERROS) << err_.str();
    EXPECT_EQ(test::LerArquivo(outro).find("linha de um relatório antigo"), std::string::npos);
    EXPECT_EQ(test::LerArquivo(outro).rfind("Gerador do arquivo SPED EFD", 0), 0u);
}

// The database's location may name this machine in a way no string test
// knows ("inet://127.0.0.1:3050//...", "HOST/3050:..."): the report is still
// refused, by what the file holds.
TEST_F(Destinos, BancoComNomeQueOTesteDeLocaisNaoConheceTambemERecusado) {
    const auto tamanho = fs::file_size(banco_.arquivo());
    EXPECT_EQ(Gerar({"--relatorio", banco_.arquivo().string()}), cli::SAIDA_PARAMETROS);
    const fs::path outroNome = banco_.pasta() / "." / banco_.arquivo().filename();
    fs::create_hard_link(banco_.arquivo(), banco_.pasta() / "mesmo-banco.fdb");
    for (const fs::path& alvo : {outroNome, banco_.pasta() / "mesmo-banco.fdb"}) {
        EXPECT_EQ(Gerar({"--relatorio", alvo.string()}), cli::SAIDA_PARAMETROS) << alvo;
        EXPECT_NE(err_.str().find(Cp1252ParaUtf8("--relatorio")), std::string::npos) << err_.str();
    }
    // Still the database: not cut to a report, and a run on it works.
    EXPECT_GE(fs::file_size(banco_.arquivo()), tamanho);
    EXPECT_EQ(Gerar(), cli::SAIDA_COM_ERROS) << err_.str();
}

// A report that could not be written on a read-only file system is refused
// before the run: the earlier file keeps its name and gets no backup.
TEST_F(Destinos, RelatorioOuRegistroSemGravacaoRecusadosAntesDaGeracao) {
    ASSERT_EQ(Gerar(), cli::SAIDA_COM_ERROS) << err_.str();
    const std::string anterior = test::LerArquivo(Arquivo());
    // The record's folder is a file: it can never be saved there.
    Escrever(banco_.pasta() / "arquivo-comum", "x");
    const fs::path registroImpossivel = banco_.pasta() / "arquivo-comum" / "parametros.json";
    EXPECT_EQ(Gerar({"--parametros", registroImpossivel.string(), "--salvar"}), cli::SAIDA_PARAMETROS);
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("não poderia ser salvo")), std::string::npos) << err_.str();
    EXPECT_EQ(Gerar({"--relatorio", (banco_.pasta() / "arquivo-comum" / "erros.txt").string()}), cli::SAIDA_PARAMETROS);
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("o relatório não poderia ser gravado")), std::string::npos) << err_.str();

    SomenteLeitura ro(banco_.pasta() / "ro");
    if (ro.montado()) {
        EXPECT_EQ(Gerar({"--relatorio", (banco_.pasta() / "ro" / "erros.txt").string()}), cli::SAIDA_PARAMETROS);
        EXPECT_NE(err_.str().find(Cp1252ParaUtf8("não permite gravar")), std::string::npos) << err_.str();
        EXPECT_EQ(Gerar({"--parametros", (banco_.pasta() / "ro" / "p.json").string(), "--salvar"}),
                  cli::SAIDA_PARAMETROS);
        EXPECT_NE(err_.str().find(Cp1252ParaUtf8("não permite gravar")), std::string::npos) << err_.str();
    }
    EXPECT_EQ(test::LerArquivo(Arquivo()), anterior);
    EXPECT_FALSE(fs::exists(saida_ / "backup")) << "a refused run made a backup";
    if (!ro.montado()) GTEST_SKIP() << "no read-only file system could be mounted; the rest was checked";
}

// Something that still fails after the file took its name: the reason goes
// out, the path is the last line and the exit is 3.
TEST_F(Destinos, FalhaDepoisDoArquivoGravadoDaOCaminhoESaiComTres) {
    ASSERT_EQ(Gerar({"--salvar"}), cli::SAIDA_COM_ERROS) << err_.str();
    const fs::path relatorio = saida_ / "SPED_EFD_2024_03_erros.txt";
    Imutavel travado(relatorio);
    if (!travado.ok()) GTEST_SKIP() << "the file system does not take the immutable flag here";
    EXPECT_EQ(Gerar(), cli::SAIDA_COM_ERROS);
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("o arquivo foi gravado, mas a etapa final falhou")), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("Não foi possível gravar o relatório de erros")), std::string::npos)
        << err_.str();
    // The problems are not lost with the report.
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("E-mail do contabilista")), std::string::npos) << err_.str();
    EXPECT_EQ(UltimaLinhaSaida(), Arquivo().string());
    EXPECT_TRUE(fs::exists(saida_ / "backup" / "SPED_EFD_2024_03.001"));

    Imutavel registroTravado(registro_);
    ASSERT_TRUE(registroTravado.ok());
    EXPECT_EQ(Gerar({"--relatorio", (banco_.pasta() / "r.txt").string(), "--salvar"}), cli::SAIDA_COM_ERROS);
    EXPECT_NE(err_.str().find(Cp1252ParaUtf8("o arquivo foi gravado, mas a etapa final falhou")), std::string::npos)
        << err_.str();
    EXPECT_EQ(UltimaLinhaSaida(), Arquivo().string());
}

// A stop asked for before the run: exit 128 + the signal, nothing written.
TEST_F(Destinos, InterrupcaoAntesDaGeracaoSaiComOSinal) {
    for (int sinal : {SIGINT, SIGTERM}) {
        PedirInterrupcao(sinal);
        EXPECT_EQ(Gerar(), 128 + sinal);
        LimparInterrupcao();
        EXPECT_NE(err_.str().find(Cp1252ParaUtf8("geração interrompida")), std::string::npos) << err_.str();
        EXPECT_EQ(out_.str(), "");
        EXPECT_FALSE(fs::exists(Arquivo()));
    }
}

class Interrupcao : public Destinos {
protected:
    Interrupcao() { comEmail_ = true; }

    std::int64_t LinhasNaTabela() {
        auto con = db::Connection::open(banco_.configuracao());
        auto tx = con.begin(true);
        return db::scalarInt(con, tx, "select count(*) from SPED_EFD");
    }
};

// A stop asked for while the run writes its file (its lines already stored
// in SPED_EFD): the run ends with ErroInterrompido, no partial or new file,
// the earlier file and its folder as they were, and the run's lines gone.
TEST_F(Interrupcao, DuranteAGravacaoNadaMudaEAsLinhasSaoApagadas) {
    ASSERT_EQ(Gerar(), cli::SAIDA_OK) << err_.str();
    const std::string anterior = test::LerArquivo(Arquivo());
    std::set<std::string> pasta;
    for (const auto& e : fs::recursive_directory_iterator(saida_)) pasta.insert(e.path().string());

    TOpcoesInicio inicio;
    inicio.registroSalvo = registro_;
    inicio.hoje = Hoje();
    auto dm = CriarDataModule(db::Connection::open(banco_.configuracao()), inicio);
    TParametros& p = dm->cdsParams;
    p.FILIAL = 1;
    AoAlterarFilial(p, dm->cdsFil);
    p.DATA_INI = FazerDia(2024, 3, 1);
    p.DATA_FIM = FazerDia(2024, 3, 31);
    p.INCID_TRIB = "1";
    p.APROP_CRED = "1";
    p.IND_REG_CUM = "9";
    p.TIPO_ESCRITURACAO = "0";
    p.DIR_GERACAO = saida_.string();
    ASSERT_EQ(ValidarParametros(p, dm->cdsFil), std::nullopt);
    std::int64_t linhasDuranteARodada = 0;
    dm->progresso.SetHandler([&](const TProgresso& p) {
        if (p.texto() == "Gravando registros no arquivo TXT ..." && p.posicao == 1) {
            linhasDuranteARodada = LinhasNaTabela();
            PedirInterrupcao(SIGTERM);
        }
    });
    try {
        GerarArquivoSped(*dm);
        ADD_FAILURE() << "the run was not stopped";
    } catch (const ErroInterrompido& e) {
        EXPECT_EQ(e.sinal(), SIGTERM);
    }
    LimparInterrupcao();
    EXPECT_GT(linhasDuranteARodada, 0);
    EXPECT_EQ(LinhasNaTabela(), 0);
    EXPECT_EQ(test::LerArquivo(Arquivo()), anterior);
    std::set<std::string> depois;
    for (const auto& e : fs::recursive_directory_iterator(saida_)) depois.insert(e.path().string());
    EXPECT_EQ(depois, pasta);
}

}  // namespace
}  // namespace sped
