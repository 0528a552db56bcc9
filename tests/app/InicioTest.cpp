/*
 * Tests for program start-up: reading Parametros.Ini, loading the installation secrets file and
 * checking its permissions, finding the main database either from [Paths] DB or through an access
 * database, building the data module's parameters, and a whole command-line run. The Inicio
 * fixture builds a minimal company database and adds PARAM rows. It then closes that database and
 * keeps its folder, where each test writes its ini, secrets and access files. Connections made by
 * the code under test reopen the database by path or configuration.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "app/Inicializacao.h"
#include "cli/ComandoGerar.h"
#include "db/SqlScript.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// Writes the file and then sets its mode. The default 0600 is owner-only, the mode the secrets
// loader accepts; tests that need a readable ini pass 0644.
void Gravar(const std::filesystem::path& arquivo, const std::string& texto, mode_t modo = 0600) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before chmod runs and before any reader opens it.
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << texto;
    ::chmod(arquivo.c_str(), modo);
}

TEST(ParametrosIni, ValoresPadraoSemArquivo) {
    // A missing file is not an error: it yields defaults and existe is false. Later tests also use
    // banco "erro" as a location that must never end up being opened.
    const auto p = LerParametrosIni("/nao/existe/Parametros.Ini");
    EXPECT_FALSE(p.existe);
    EXPECT_EQ(p.nexoHost, "");
    EXPECT_EQ(p.acesso, "erro");
    EXPECT_EQ(p.banco, "erro");
    EXPECT_EQ(p.chave, "1");
    EXPECT_EQ(p.versaoFirebird, "2.5");
}

class Inicio : public ::testing::Test {
protected:
    void SetUp() override {
        // SEPARAR_ARQ_POR_FILIAL 'S' gives the last test an output name per establishment, and
        // FORMATO '010102' becomes the account mask {1, 1, 2}.
        test::CriarEmpresaMinima(erp_);
        erp_.executar(
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('SPED', 'SEPARAR_ARQ_POR_FILIAL', 'S');"
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONTA_CONTABIL', 'FORMATO', '010102');"
            "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONTABIL', 'COD_CONTABILIDADE', "
            "'TREVANI');");
        // The fixture's own connection is closed, so the connections the tests open by path or
        // configuration are the only ones on the file.
        erp_.fechar();
        pasta_ = erp_.pasta();
    }

    // An access database whose BD_PRINCIPAL holds `senha` in SENHA.
    std::filesystem::path CriarAcesso(const std::string& senha) {
        const auto arquivo = pasta_ / "acesso.fdb";
        // Starts from no file, so the schema script builds a fresh database.
        std::filesystem::remove(arquivo);
        db::ConnectionSettings s;
        s.location = arquivo.string();
        auto con = db::CriarBancoDeScripts(s, {test::BancoTeste::pastaScripts() / "access-schema.sql"});
        auto tx = con.begin();
        // An empty SENHA means the access database holds no encrypted location; a non-empty one
        // holds CifraTexto output.
        db::Statement st(con, "insert into BD_PRINCIPAL (ID_BD, SENHA) values (1, :SENHA)");
        st.set("SENHA", senha);
        st.execute(tx);
        // Committed before returning, so the separate connection that ConectarBancoPrincipal opens
        // sees the row.
        tx.commit();
        return arquivo;
    }

    test::BancoTeste erp_;
    std::filesystem::path pasta_;
};

// The secrets format: '#' comments, key=value lines with optional spaces around '=', and passwords
// keyed by the ini's Chave choice. A group- or world-readable file is refused, as is any unknown
// key, and neither error may echo a secret value.
TEST_F(Inicio, SegredosSoDoDonoECadaChaveLida) {
    const auto arquivo = pasta_ / ARQUIVO_SEGREDOS;
    Gravar(arquivo,
           "# segredos\nsenha_acesso_1 = abcdefghi\nsenha_acesso_3=Xy12Ab34\ndecifra_estado=7\n"
           "decifra_multiplicador=31\ndecifra_somador=11\natualizacao_endereco=http://127.0.0.1:1\n");
    const auto s = CarregarSegredosInstalacao(arquivo);
    EXPECT_EQ(s.SenhaAcesso("1"), "abcdefghi");
    EXPECT_EQ(s.SenhaAcesso("3"), "Xy12Ab34");
    EXPECT_EQ(s.SenhaAcesso("5"), "");  // any other choice: no password
    ASSERT_TRUE(s.chaveDecifra);
    EXPECT_EQ(*s.chaveDecifra, (std::array<int, 3>{7, 31, 11}));
    EXPECT_EQ(s.enderecoAtualizacao, "http://127.0.0.1:1");

    ::chmod(arquivo.c_str(), 0644);
    // The file is now 0644, so loading must throw. The message names the path and leaves out the
    // contents.
    try {
        CarregarSegredosInstalacao(arquivo);
        FAIL() << "aceitou um arquivo que outros leem";
    } catch (const ErroInicializacao& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(arquivo.string()), std::string::npos);
        EXPECT_EQ(m.find("abcdefghi"), std::string::npos);
    }
    // Gravar restores mode 0600, so this refusal can only come from the unknown key.
    Gravar(arquivo, "senha_acesso_1=segredo\nchave_estranha=segredo2\n");
    try {
        CarregarSegredosInstalacao(arquivo);
        FAIL();
    } catch (const ErroInicializacao& e) {
        EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
    }
    // A missing secrets file is accepted and simply has no decryption key.
    EXPECT_FALSE(CarregarSegredosInstalacao(pasta_ / "nao-existe.conf").chaveDecifra);
}

TEST_F(Inicio, AcessoSemLocalCifradoUsaPathsDB) {
    TParametrosIni ini;
    // Empty SENHA, so the location must come from ini.banco.
    ini.acesso = CriarAcesso("").string();
    ini.banco = erp_.arquivo().string();
    auto con = ConectarBancoPrincipal(ini, {});
    EXPECT_EQ(con.location(), erp_.arquivo().string());
}

TEST_F(Inicio, AcessoComLocalCifradoDecifraComAChaveDaInstalacao) {
    TSegredosInstalacao segredos;
    segredos.chaveDecifra = std::array<int, 3>{1234, 52845, 22719};
    TParametrosIni ini;
    // SENHA holds the database path encrypted with the same three numbers the secrets carry.
    // Because banco is "erro", a successful connection proves the location was decrypted.
    ini.acesso = CriarAcesso(CifraTexto(erp_.arquivo().string(), 1234, 52845, 22719)).string();
    ini.banco = "erro";
    auto con = ConectarBancoPrincipal(ini, segredos);
    EXPECT_EQ(con.location(), erp_.arquivo().string());

    // Without the key configured the start-up says so instead of guessing.
    EXPECT_THROW(ConectarBancoPrincipal(ini, {}), ErroInicializacao);
}

TEST_F(Inicio, SemLocalDoBancoDizQualArquivoEOQueFalta) {
    const auto ini = pasta_ / "Parametros.Ini";
    // Rereads the ini on each call, so writing the file between calls changes the outcome. It
    // returns the error text, or "conectou" if no error was thrown.
    auto mensagem = [&] {
        try {
            ConectarBancoPrincipal(LerParametrosIni(ini), {});
        } catch (const ErroInicializacao& e) {
            return std::string(e.what());
        }
        return std::string("conectou");
    };
    // No file at all.
    EXPECT_NE(mensagem().find("\"" + ini.string() + "\" não existe"), std::string::npos) << mensagem();
    // A file without the location.
    Gravar(ini, "[Banco]\nChave=1\n", 0644);
    EXPECT_NE(mensagem().find("falta a chave DB (ou ACESSO) na seção [Paths]"), std::string::npos) << mensagem();
    EXPECT_NE(mensagem().find(ini.string()), std::string::npos);
}

TEST_F(Inicio, SoPathsDBAbreOBanco) {
    const auto ini = pasta_ / "Parametros.Ini";
    // Only DB under [Paths], with no ACESSO, is enough to open the database directly.
    Gravar(ini, "[Paths]\nDB=" + erp_.arquivo().string() + "\n", 0644);
    auto con = ConectarBancoPrincipal(LerParametrosIni(ini), {});
    EXPECT_EQ(con.location(), erp_.arquivo().string());
}

TEST_F(Inicio, BancoSemTabelasDoErpDizQueNaoEOBancoDoErp) {
    test::BancoTeste vazio;
    // A separate test database without SPED_EFD must be recognised as not being the ERP database.
    vazio.executar("drop table SPED_EFD;");
    try {
        CriarDataModule(db::Connection::open(vazio.configuracao()), {});
        ADD_FAILURE() << "abriu um banco sem as tabelas do ERP";
    } catch (const ErroInicializacao& e) {
        EXPECT_NE(std::string(e.what()).find("não é o banco do ERP"), std::string::npos) << e.what();
    }
}

TEST_F(Inicio, CarregarParametrosUsaOMesAnteriorEOsValoresDoParam) {
    // The fourth option is "today". Today 15/03/2021 gives the previous month, 01/02/2021 to
    // 28/02/2021. LerParametroInteiro reads the non-numeric 'S' as 0.
    auto dm = CriarDataModule(db::Connection::open(erp_.configuracao()),
                              {{}, std::nullopt, std::nullopt, FazerDia(2021, 3, 15)});
    EXPECT_EQ(dm->cdsParams.DATA_INI, FazerDia(2021, 2, 1));
    EXPECT_EQ(dm->cdsParams.DATA_FIM, FazerDia(2021, 2, 28));
    EXPECT_EQ(dm->cdsParams.GERAR_ENTRADAS, "S");
    EXPECT_EQ(dm->cdsParams.GERAR_REG_P, "N");
    EXPECT_TRUE(dm->cdsParams.SEPARAR_ARQ_POR_FILIAL);
    EXPECT_FALSE(dm->cdsParams.VALIDAR_REG_0205);
    EXPECT_EQ(dm->instalacao.codContabilidade, "TREVANI");
    EXPECT_EQ(dm->instalacao.mascaraConta, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(dm->instalacao.gerarCorMPrima);
    EXPECT_EQ(dm->LerParametroInteiro("SPED", "SEPARAR_ARQ_POR_FILIAL"), 0);
}

TEST_F(Inicio, SalvoTemPrecedenciaMenosPeriodoEBlocoP) {
    const auto salvo = pasta_ / "parametros.json";
    {
        TParametros p;
        p.FILIAL = 1;
        p.GERAR_ENTRADAS = "N";
        p.GERAR_REG_P = "S";
        p.DATA_INI = FazerDia(2019, 1, 1);
        p.INCID_TRIB = "3";
        SalvarParametros(p, salvo);
    }
    // With today 10/01/2024, the saved period 2019 is replaced by December 2023. The saved
    // GERAR_REG_P "S" is also dropped. CNPJ_FIL and FORMA_AGRUP_ITENS come from establishment 1,
    // not from the file.
    auto dm =
        CriarDataModule(db::Connection::open(erp_.configuracao()), {{}, std::nullopt, salvo, FazerDia(2024, 1, 10)});
    EXPECT_EQ(dm->cdsParams.GERAR_ENTRADAS, "N");
    EXPECT_EQ(dm->cdsParams.INCID_TRIB, "3");
    EXPECT_EQ(dm->cdsParams.GERAR_REG_P, "N");
    EXPECT_EQ(dm->cdsParams.DATA_INI, FazerDia(2023, 12, 1));
    EXPECT_EQ(dm->cdsParams.CNPJ_FIL, "11.222.333/0001-81");
    EXPECT_EQ(dm->cdsParams.FORMA_AGRUP_ITENS, "PRODPAD");
}

TEST_F(Inicio, LinhaDeComandoAchaOBancoPeloIni) {
    const auto acesso = CriarAcesso("");
    const auto ini = pasta_ / "Parametros.Ini";
    // TIPO_ESCRITURACAO is given: without it 0000 has an empty TIPO_ESCRIT,
    // which the layout check reports (and the run ends with 3).
    Gravar(ini, "[Paths]\nACESSO=" + acesso.string() + "\nDB=" + erp_.arquivo().string() + "\n[Banco]\nChave=5\n",
           0644);
    std::ostringstream out, err;
    cli::ComandoGerar comando(out, err, false);
    // The period, output folder and parameters file are all given as options. Each --set fills one
    // field that validation would otherwise refuse.
    const int saida = comando.execute({"--ini", ini.string(), "--filial", "1", "--periodo", "2024-03", "--saida",
                                       (pasta_ / "saida").string(), "--parametros", (pasta_ / "p.json").string(),
                                       "--set", "INCID_TRIB=1", "--set", "APROP_CRED=1", "--set", "IND_REG_CUM=9",
                                       "--set", "TIPO_ESCRITURACAO=0"});
    // The error stream is printed on failure to show which check stopped the run.
    EXPECT_EQ(saida, cli::SAIDA_OK) << err.str();
    // SEPARAR_ARQ_POR_FILIAL is "S" in this company's PARAM.
    EXPECT_TRUE(std::filesystem::exists(pasta_ / "saida" / "SPED_EFD_1_2024_03.TXT"));
}

}  // namespace
}  // namespace sped
