#include "nexo/NexoCredenciais.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace sped::nexo {
namespace {

const std::string kSenha = "0123456789abcdef0123456789ABCDEF";

std::string ChaveHex() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < TAMANHO_CHAVE_NEXO; ++i) {
        const unsigned b = (i * 37 + 11) % 256;
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

class CredenciaisArquivo : public ::testing::Test {
protected:
    CredenciaisArquivo() {
        pasta_ =
            std::filesystem::temp_directory_path() / ("nexo_cred_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta_);
        arquivo_ = pasta_ / "nexo.cred";
    }
    ~CredenciaisArquivo() override { std::filesystem::remove_all(pasta_); }

    void Escrever(const std::string& conteudo, mode_t modo = 0600) {
        std::ofstream(arquivo_, std::ios::binary | std::ios::trunc) << conteudo;
        ::chmod(arquivo_.c_str(), modo);
    }

    std::string Erro() {
        try {
            CarregarCredenciaisNexo(arquivo_);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(aceito)";
    }

    std::filesystem::path pasta_;
    std::filesystem::path arquivo_;
};

TEST_F(CredenciaisArquivo, ReadsUserPasswordAndKeyPad) {
    Escrever("# servidor de conexões\r\n\r\nusuario = nexo\r\n; comentário\r\nsenha=" + kSenha +
             "\r\nchave_hex=" + ChaveHex() + "\r\n");
    const auto c = CarregarCredenciaisNexo(arquivo_);
    EXPECT_EQ(c.usuario, "nexo");
    EXPECT_EQ(c.senha, kSenha);
    for (std::size_t i : {0u, 1u, 255u, 4095u}) EXPECT_EQ(c.chave[i], (i * 37 + 11) % 256) << i;
}

TEST_F(CredenciaisArquivo, RefusesAFileOthersCanUse) {
    const std::string valido = "usuario=nexo\nsenha=" + kSenha + "\nchave_hex=" + ChaveHex() + "\n";
    for (mode_t modo : {0400, 0600, 0700}) {
        Escrever(valido, modo);
        EXPECT_EQ(Erro(), "(aceito)") << std::oct << modo;
    }
    for (mode_t modo : {0640, 0604, 0660, 0620, 0610, 0601, 0644}) {
        Escrever(valido, modo);
        const std::string erro = Erro();
        EXPECT_NE(erro.find(arquivo_.string()), std::string::npos) << std::oct << modo << ": " << erro;
        EXPECT_NE(erro.find("chmod 600"), std::string::npos) << erro;
        EXPECT_EQ(erro.find(kSenha), std::string::npos) << erro;
    }
}

TEST_F(CredenciaisArquivo, RefusesMalformedContentWithoutEchoingIt) {
    const std::string usuario = "usuario=nexo\n";
    const std::string senha = "senha=" + kSenha + "\n";
    const std::string chave = "chave_hex=" + ChaveHex() + "\n";
    const std::pair<const char*, std::string> casos[] = {
        {"no user", senha + chave},
        {"empty user", "usuario=\n" + senha + chave},
        {"no password", usuario + chave},
        {"short password", usuario + "senha=" + kSenha.substr(1) + "\n" + chave},
        {"password not hex", usuario + "senha=" + kSenha.substr(1) + "g\n" + chave},
        {"no key pad", usuario + senha},
        {"short key pad", usuario + senha + "chave_hex=" + ChaveHex().substr(2) + "\n"},
        {"key pad not hex", usuario + senha + "chave_hex=" + ChaveHex().substr(1) + "z\n"},
        {"unknown key", usuario + senha + chave + kSenha + "=1\n"},
        {"repeated key", usuario + senha + senha + chave},
        {"line without =", usuario + senha + chave + kSenha + "\n"},
    };
    for (const auto& [nome, conteudo] : casos) {
        Escrever(conteudo);
        const std::string erro = Erro();
        EXPECT_NE(erro, "(aceito)") << nome;
        EXPECT_NE(erro.find(arquivo_.string()), std::string::npos) << nome << ": " << erro;
        EXPECT_EQ(erro.find(kSenha.substr(1, 30)), std::string::npos) << nome << ": " << erro;
        EXPECT_EQ(erro.find(ChaveHex().substr(2, 30)), std::string::npos) << nome << ": " << erro;
    }
}

TEST_F(CredenciaisArquivo, MissingFileIsNamed) {
    const std::string erro = Erro();
    EXPECT_NE(erro.find(arquivo_.string()), std::string::npos) << erro;
}

}  // namespace
}  // namespace sped::nexo
