// Two runs on one database at the same time, as two operators (or two
// windows) generating on a shared server: each must write its own complete
// file. The runs are interleaved at the worst moment: the second runs whole
// between the first one's storing of its lines and its reading them back.
// Embedded when run alone; through a real server when SPED_DB_TEST_SERVER
// names one (see tests/db/run-server-tests.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Fixture.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "support/Datas.h"

namespace sped {
namespace {

namespace fs = std::filesystem;

class GeracaoConcorrente : public ::testing::Test {
protected:
    void SetUp() override {
        test::CriarEmpresaMinima(banco_);
        banco_.fechar();
        const char* servidor = std::getenv("SPED_DB_TEST_SERVER");
        local_ =
            servidor && *servidor ? std::string(servidor) + ":" + banco_.arquivo().string() : banco_.arquivo().string();
    }

    std::unique_ptr<TdmPrinc> Abrir(const std::string& pasta) {
        TOpcoesInicio inicio;
        inicio.registroSalvo = banco_.pasta() / "sem-registro.json";
        inicio.hoje = Hoje();
        auto dm = CriarDataModule(Conectar(), inicio);
        TParametros& p = dm->cdsParams;
        p.FILIAL = 1;
        AoAlterarFilial(p, dm->cdsFil);
        p.DATA_INI = FazerDia(2024, 3, 1);
        p.DATA_FIM = FazerDia(2024, 3, 31);
        p.INCID_TRIB = "1";
        p.APROP_CRED = "1";
        p.IND_REG_CUM = "9";
        p.TIPO_ESCRITURACAO = "0";
        p.DIR_GERACAO = (banco_.pasta() / pasta).string();
        EXPECT_EQ(ValidarParametros(p, dm->cdsFil), std::nullopt);
        return dm;
    }

    // Calls `entre` once, when `dm` has stored its lines and is about to read
    // them back for its file.
    static void AntesDaLeitura(TdmPrinc& dm, std::function<void()> entre) {
        dm.progresso.SetHandler([entre = std::move(entre), feito = false](const TProgresso& p) mutable {
            if (!feito && p.texto() == "Gravando registros no arquivo TXT ...") {
                feito = true;
                entre();
            }
        });
    }

    db::Connection Conectar() {
        const char* senha = std::getenv("ISC_PASSWORD");
        return db::Connection::open(ConfigurarConexao(local_, senha ? senha : ""));
    }

    std::int64_t LinhasNaTabela() {
        auto con = Conectar();
        auto tx = con.begin(true);
        return db::scalarInt(con, tx, "select count(*) from SPED_EFD");
    }

    test::BancoTeste banco_;
    std::string local_;
};

TEST_F(GeracaoConcorrente, SegundaGeracaoNoMeioDaPrimeiraNaoEsvaziaSeuArquivo) {
    auto a = Abrir("a");
    auto b = Abrir("b");
    fs::path arquivoB;
    AntesDaLeitura(*a, [&] { arquivoB = GerarArquivoSped(*b); });
    const fs::path arquivoA = GerarArquivoSped(*a);

    const std::string textoA = test::LerArquivo(arquivoA);
    ASSERT_FALSE(arquivoB.empty());
    EXPECT_EQ(arquivoA.parent_path().filename(), "a");
    EXPECT_EQ(arquivoB.parent_path().filename(), "b");
    EXPECT_TRUE(textoA.starts_with("|0000|")) << textoA.substr(0, 200);
    EXPECT_NE(textoA.find("|9999|"), std::string::npos);
    // Same data, same parameters: the same file, each complete.
    EXPECT_EQ(textoA, test::LerArquivo(arquivoB));
    EXPECT_EQ(a->armazem.QuantidadeLinhas(), b->armazem.QuantidadeLinhas());
    // Each run took its own lines away at its end.
    b.reset();
    a.reset();
    EXPECT_EQ(LinhasNaTabela(), 0);
}

// Something else (an older version of this program, a hand-made cleanup)
// deletes the lines of a run while it writes: the run fails saying so and
// the earlier file stays as it was.
TEST_F(GeracaoConcorrente, LinhasApagadasPorOutroProgramaFalhamSemGravarArquivo) {
    auto a = Abrir("a");
    const fs::path arquivo = NomeArquivoTxt(ParametrosArquivo(*a));
    fs::create_directories(arquivo.parent_path());
    {
        std::ofstream antigo(arquivo, std::ios::binary);
        antigo << "|0000|arquivo anterior|\r\n";
    }
    auto outro = Abrir("outro");
    AntesDaLeitura(*a, [&] { outro->sqlCon().executeImmediate("delete from SPED_EFD"); });
    try {
        GerarArquivoSped(*a);
        ADD_FAILURE() << "a geração terminou sem acusar as linhas apagadas";
    } catch (const ErroLinhasGeracao& e) {
        EXPECT_NE(std::string(e.what()).find("O arquivo não foi gravado"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::LerArquivo(arquivo), "|0000|arquivo anterior|\r\n");
    EXPECT_FALSE(fs::exists(arquivo.parent_path() / "backup"));
    std::size_t entradas = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(arquivo.parent_path())) ++entradas;
    EXPECT_EQ(entradas, 1u) << "sobrou um arquivo temporário";
}

}  // namespace
}  // namespace sped
