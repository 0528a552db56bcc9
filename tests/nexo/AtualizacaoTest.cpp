#include "app/Atualizacao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "ServidorHttpTeste.h"

namespace sped {
namespace {

using namespace std::chrono_literals;
using nexo::teste::Corpo;
using nexo::teste::RequisicaoRecebida;
using nexo::teste::RespostaTeste;
using nexo::teste::ServidorHttpTeste;

std::string Ler(const std::filesystem::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

class PastaTemporaria : public ::testing::Test {
protected:
    PastaTemporaria() {
        pasta_ =
            std::filesystem::temp_directory_path() / ("atualizacao_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
    }
    ~PastaTemporaria() override { std::filesystem::remove_all(pasta_); }

    std::filesystem::path pasta_;
};

using VersaoDisponivelTest = PastaTemporaria;

TEST_F(VersaoDisponivelTest, TheWholeBodyIsTheResultAndDecidesTheUpdate) {
    const std::pair<const char*, bool> casos[] = {
        {"\"1.0.11\"", true}, {"\"1.1.0\"", true}, {"\"2.0.0\"", true}, {"\"1.0.10\"", false}, {"\"0.9.99\"", false},
    };
    for (const auto& [corpo, nova] : casos) {
        ServidorHttpTeste servidor([&](const RequisicaoRecebida&) { return Corpo(corpo); });
        const std::string resultado = VersaoDisponivel(servidor.Endereco(), CHAVE_PROGRAMA, 300ms, pasta_);
        EXPECT_EQ(resultado, corpo);
        EXPECT_EQ(HaVersaoNova(resultado), nova) << corpo;
        ASSERT_EQ(servidor.Requisicoes().size(), 1u);
        EXPECT_EQ(servidor.Requisicoes()[0].alvo, "/services/index.php/versao/listar?programa=TALVENO");
    }
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "log.log"));
}

TEST_F(VersaoDisponivelTest, TheKeyIsEncodedForTheQuery) {
    ServidorHttpTeste servidor([](const RequisicaoRecebida&) { return Corpo("\"1.0.10\""); });
    VersaoDisponivel(servidor.Endereco(), "A B&c=d", 300ms, pasta_);
    ASSERT_EQ(servidor.Requisicoes().size(), 1u);
    EXPECT_EQ(servidor.Requisicoes()[0].alvo, "/services/index.php/versao/listar?programa=A%20B%26c%3Dd");
}

TEST_F(VersaoDisponivelTest, EachFailureAppendsABlankAndADatedLineAndGivesTheOwnVersion) {
    std::ofstream(pasta_ / "log.log", std::ios::binary) << "anterior\n";
    ServidorHttpTeste erro([](const RequisicaoRecebida&) { return Corpo("", 500, "Internal Server Error"); });
    ServidorHttpTeste lento([](const RequisicaoRecebida&) {
        auto r = Corpo("\"9.9.9\"");
        r.parada = RespostaTeste::Parada::AntesDeTudo;
        return r;
    });
    int portaLivre = 0;
    {
        ServidorHttpTeste fechado([](const RequisicaoRecebida&) { return Corpo(""); });
        portaLivre = fechado.Porta();
    }
    const std::string enderecos[] = {erro.Endereco(), lento.Endereco(),
                                     "http://127.0.0.1:" + std::to_string(portaLivre)};
    for (const auto& endereco : enderecos) {
        const std::string resultado = VersaoDisponivel(endereco, CHAVE_PROGRAMA, 300ms, pasta_);
        EXPECT_EQ(resultado, "\"1.0.10\"");
        EXPECT_FALSE(HaVersaoNova(resultado));
    }

    std::istringstream log(Ler(pasta_ / "log.log"));
    std::vector<std::string> linhas;
    for (std::string linha; std::getline(log, linha);) linhas.push_back(linha);
    ASSERT_EQ(linhas.size(), 7u) << Ler(pasta_ / "log.log");
    EXPECT_EQ(linhas[0], "anterior");
    const std::regex datada(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t[^\t]+)");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(linhas[1 + 2 * i], "");
        EXPECT_TRUE(std::regex_match(linhas[2 + 2 * i], datada)) << linhas[2 + 2 * i];
    }
    EXPECT_NE(linhas[2].find("500"), std::string::npos) << linhas[2];
    EXPECT_NE(linhas[4].find("Tempo esgotado"), std::string::npos) << linhas[4];
}

TEST(HaVersaoNova, DropsTheQuotesAndTreatsUnreadableAsNoUpdate) {
    const std::pair<const char*, bool> casos[] = {
        {"\"1.0.11\"", true}, {"'1.0.11'", true}, {"\"1.0.10\"", false}, {"\"\"", false},   {"\"", false},
        {"", false},          {"\"abc\"", false}, {"\"1.0\"", false},    {"1.0.11", false}, {"<html>", false},
    };
    for (const auto& [resultado, nova] : casos) EXPECT_EQ(HaVersaoNova(resultado), nova) << resultado;
}

TEST(MontarListaComandosLauncher, ExactCommandList) {
    EXPECT_EQ(MontarListaComandosLauncher("http://atualiza.exemplo.com.br"),
              "[{'command':'download','url':'http://atualiza.exemplo.com.br/atualizacoes/TALVENO.exe',"
              "'path':'TALVENO_update.exe'},"
              "{'command':'closeapp','source':'TALVENO.exe','retry':1,'interval':1000},"
              "{'command':'wait','time':1000},"
              "{'command':'delete','source':'TALVENO.exe'},"
              "{'command':'move','source':'TALVENO_update.exe','destiny':'TALVENO.exe'},"
              "{'command':'wait','internaval':500},"
              "{'command':'runfile','source':'TALVENO.exe','directory':'','show':0,'params':''}]");
}

TEST(MontarListaComandosLauncher, BackslashesAndDoubleQuotesOfTheAddressAreReplaced) {
    const std::string lista = MontarListaComandosLauncher("http:\\\\srv\\\"x\"");
    EXPECT_NE(lista.find("'url':'http://srv/'x'/atualizacoes/TALVENO.exe'"), std::string::npos) << lista;
    EXPECT_EQ(lista.find('"'), std::string::npos);
    EXPECT_EQ(lista.find('\\'), std::string::npos);
}

using IniciarLauncherTest = PastaTemporaria;

void CriarLauncher(const std::filesystem::path& pasta, const std::string& conteudo, mode_t modo) {
    const auto arquivo = pasta / NOME_LAUNCHER;
    std::ofstream(arquivo, std::ios::binary) << conteudo;
    ::chmod(arquivo.c_str(), modo);
}

TEST_F(IniciarLauncherTest, MissingLauncher) {
    EXPECT_FALSE(LauncherPresente(pasta_));
    EXPECT_FALSE(IniciarLauncher(pasta_, "[]"));
}

TEST_F(IniciarLauncherTest, LauncherThatCannotRun) {
    CriarLauncher(pasta_, "not a program\n", 0644);
    EXPECT_TRUE(LauncherPresente(pasta_));
    EXPECT_FALSE(IniciarLauncher(pasta_, "[]"));
}

TEST_F(IniciarLauncherTest, StartsInItsFolderWithTheListAndLeavesNoChild) {
    // Writes its one argument to a file named relative to its working folder.
    CriarLauncher(pasta_, "#!/bin/sh\nprintf '%s' \"$1\" > recebido.tmp && mv recebido.tmp recebido.txt\n", 0755);
    const std::string lista = MontarListaComandosLauncher("http://atualiza.exemplo.com.br");

    ASSERT_TRUE(IniciarLauncher(pasta_, lista));

    // Not our child: nothing to reap, now or later.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const auto recebido = pasta_ / "recebido.txt";
    for (int i = 0; i < 500 && !std::filesystem::exists(recebido); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Ler(recebido), lista);
}

}  // namespace
}  // namespace sped
