#include "nexo/HttpCliente.h"

#include <gtest/gtest.h>

#include "ServidorHttpTeste.h"

namespace sped::nexo {
namespace {

using namespace std::chrono_literals;
using teste::Corpo;
using teste::ExigirBasic;
using teste::RespostaTeste;
using teste::ServidorHttpTeste;

std::string MensagemDe(const HttpCliente& http, const std::string& url, long* status = nullptr) {
    try {
        http.Get(url);
    } catch (const ErroHttp& e) {
        if (status) *status = e.status();
        return e.what();
    }
    ADD_FAILURE() << "no error for " << url;
    return {};
}

TEST(HttpCliente, ReturnsStatusAndBodyBytesAsSent) {
    const std::string corpo("\x00\x01\xFF\r\n\"bin\xE1rio\"", 14);
    ServidorHttpTeste servidor([&](const auto&) { return Corpo(corpo); });
    const auto resposta = HttpCliente().Get(servidor.Endereco() + "/a/b?c=1");

    EXPECT_EQ(resposta.status, 200);
    EXPECT_EQ(resposta.corpo, corpo);
    ASSERT_EQ(servidor.Requisicoes().size(), 1u);
    EXPECT_EQ(servidor.Requisicoes()[0].metodo, "GET");
    EXPECT_EQ(servidor.Requisicoes()[0].alvo, "/a/b?c=1");
    EXPECT_EQ(servidor.Requisicoes()[0].autorizacao, "");
}

TEST(HttpCliente, HttpErrorRaisesWithStatusLineAndAddress) {
    ServidorHttpTeste servidor([](const auto&) { return Corpo("sumiu", 404, "Not Found"); });
    long status = 0;
    const std::string url = servidor.Endereco() + "/nada";
    const std::string mensagem = MensagemDe(HttpCliente(), url, &status);

    EXPECT_EQ(status, 404);
    EXPECT_NE(mensagem.find("404 Not Found"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(url), std::string::npos) << mensagem;
}

TEST(HttpCliente, BasicCredentialsAnswerTheChallenge) {
    ServidorHttpTeste servidor(ExigirBasic("nexo", "certa", Corpo("dentro")));
    HttpCliente http;
    http.DefinirCredenciais("nexo", "certa");
    EXPECT_EQ(http.Get(servidor.Endereco() + "/x").corpo, "dentro");
}

TEST(HttpCliente, WrongCredentialsRaise401WithoutThePassword) {
    ServidorHttpTeste servidor(ExigirBasic("nexo", "certa", Corpo("dentro")));
    HttpCliente http;
    http.DefinirCredenciais("nexo", "SenhaErradaSecreta");
    long status = 0;
    const std::string mensagem = MensagemDe(http, servidor.Endereco() + "/x", &status);

    EXPECT_EQ(status, 401);
    EXPECT_EQ(mensagem.find("SenhaErradaSecreta"), std::string::npos) << mensagem;
    for (const auto& r : servidor.Requisicoes()) EXPECT_NE(r.autorizacao, "");
}

TEST(HttpCliente, CredentialsInTheAddressStayOutOfTheMessage) {
    ServidorHttpTeste servidor([](const auto&) { return Corpo("", 500, "Internal Server Error"); });
    const std::string url = "http://fulano:SegredoNaUrl@127.0.0.1:" + std::to_string(servidor.Porta()) + "/x";
    const std::string mensagem = MensagemDe(HttpCliente(), url);

    EXPECT_EQ(mensagem.find("SegredoNaUrl"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("127.0.0.1"), std::string::npos) << mensagem;
}

TEST(HttpCliente, StalledAnswerFailsAfterTheReadTimeOut) {
    for (auto parada : {RespostaTeste::Parada::AntesDeTudo, RespostaTeste::Parada::NoMeioDoCorpo}) {
        ServidorHttpTeste servidor([&](const auto&) {
            auto r = Corpo(std::string(1000, 'x'));
            r.parada = parada;
            return r;
        });
        HttpCliente http;
        http.DefinirTempoLeitura(300ms);
        long status = -1;
        const std::string mensagem = MensagemDe(http, servidor.Endereco() + "/lento", &status);
        EXPECT_NE(mensagem.find("Tempo esgotado"), std::string::npos) << mensagem;
        EXPECT_EQ(status, 0);
    }
}

TEST(HttpCliente, NoServerRaises) {
    int porta = 0;
    {
        ServidorHttpTeste servidor([](const auto&) { return Corpo(""); });
        porta = servidor.Porta();
    }
    const std::string mensagem = MensagemDe(HttpCliente(), "http://127.0.0.1:" + std::to_string(porta) + "/x");
    EXPECT_NE(mensagem.find("Falha no acesso"), std::string::npos) << mensagem;
}

TEST(HttpCliente, CodificarParaUrlKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(HttpCliente::CodificarParaUrl("TALVENO"), "TALVENO");
    EXPECT_EQ(HttpCliente::CodificarParaUrl("a-b.c_d~e"), "a-b.c_d~e");
    EXPECT_EQ(HttpCliente::CodificarParaUrl("a b&c=d/e?f#g%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%25");
    EXPECT_EQ(HttpCliente::CodificarParaUrl(std::string("\xE7\x00", 2)), "%E7%00");
}

}  // namespace
}  // namespace sped::nexo
