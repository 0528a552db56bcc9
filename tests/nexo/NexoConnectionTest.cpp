#include "nexo/NexoConnection.h"

#include <gtest/gtest.h>

#include <mutex>

#include "CifradorTeste.h"
#include "ServidorHttpTeste.h"

namespace sped::nexo {
namespace {

using namespace std::chrono_literals;
using teste::CifrarRespostaNexo;
using teste::Corpo;
using teste::CredenciaisDeTeste;
using teste::RequisicaoRecebida;
using teste::RespostaTeste;
using teste::ServidorHttpTeste;

std::vector<int> Ids(const std::vector<TDatabaseInfo>& bancos) {
    std::vector<int> ids;
    for (const auto& b : bancos) ids.push_back(b.id);
    return ids;
}

TEST(NexoConnection, HostGivesPortAndBaseAddress) {
    const struct {
        const char* host;
        int porta;
        const char* base;
    } casos[] = {
        {"servidor", 8080, "http://servidor:8080"},     {"servidor:9090", 9090, "http://servidor:9090"},
        {"servidor:abc", 8080, "http://servidor:8080"}, {"servidor:", 8080, "http://servidor:8080"},
        {"servidor:90x", 8080, "http://servidor:8080"}, {"10.1.2.3:81:82", 8080, "http://10.1.2.3:8080"},
    };
    TNexoConnection conexao(CredenciaisDeTeste());
    for (const auto& c : casos) {
        conexao.SetHost(c.host);
        EXPECT_EQ(conexao.Host(), c.host);
        EXPECT_EQ(conexao.Porta(), c.porta) << c.host;
        EXPECT_EQ(conexao.EnderecoBase(), c.base) << c.host;
    }
}

TEST(NexoConnection, CreatedOfflineAndEncryptedWithNoCompanies) {
    TNexoConnection conexao(CredenciaisDeTeste());
    EXPECT_TRUE(conexao.Offline());
    EXPECT_TRUE(conexao.Encrypt());
    EXPECT_TRUE(conexao.Empresas().empty());
    EXPECT_THROW(conexao.Empresa(0), std::out_of_range);
}

TEST(NexoConnection, KindLetters) {
    const std::pair<const char*, TipoBanco> casos[] = {
        {"G", TipoBanco::G}, {"A", TipoBanco::A}, {"O", TipoBanco::O}, {"C", TipoBanco::C}, {"F", TipoBanco::F},
        {"X", TipoBanco::X}, {"Z", TipoBanco::G}, {"a", TipoBanco::G}, {"", TipoBanco::G},  {"AX", TipoBanco::G},
    };
    for (const auto& [letra, tipo] : casos) EXPECT_EQ(TipoBancoDaLetra(letra), tipo) << letra;
}

TDatabaseInfo Banco(int id, TipoBanco tipo, int parent) {
    TDatabaseInfo b;
    b.id = id;
    b.tipo = tipo;
    b.parent = parent;
    return b;
}

TEST(NexoConnection, BancosDoTipoFiltersByParentUnlessZeroOrLess) {
    TCompanyInfo empresa;
    empresa.bancos = {Banco(1, TipoBanco::A, 7), Banco(2, TipoBanco::A, 3), Banco(3, TipoBanco::G, 7),
                      Banco(4, TipoBanco::A, 7), Banco(5, TipoBanco::A, 0)};
    const struct {
        TipoBanco tipo;
        int parent;
        std::vector<int> ids;
    } casos[] = {
        {TipoBanco::A, 0, {1, 2, 4, 5}}, {TipoBanco::A, -1, {1, 2, 4, 5}},
        {TipoBanco::A, 7, {1, 4}},       {TipoBanco::A, 3, {2}},
        {TipoBanco::A, 9, {}},           {TipoBanco::G, 7, {3}},
        {TipoBanco::O, 0, {}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Ids(TNexoConnection::BancosDoTipo(empresa, c.tipo, c.parent)), c.ids)
            << static_cast<int>(c.tipo) << " parent " << c.parent;
    }
}

TEST(NexoConnection, PrimeiroBancoDoTipoFallsBackToAnyParentOnlyWhenAsked) {
    TCompanyInfo empresa;
    empresa.bancos = {Banco(1, TipoBanco::A, 7), Banco(2, TipoBanco::A, 3), Banco(3, TipoBanco::G, 7)};
    const struct {
        TipoBanco tipo;
        int parent;
        bool qualquerPai;
        int id;  // 0: none
    } casos[] = {
        {TipoBanco::A, 3, false, 2}, {TipoBanco::A, 3, true, 2},  {TipoBanco::A, 9, false, 0},
        {TipoBanco::A, 9, true, 1},  {TipoBanco::A, 0, false, 1}, {TipoBanco::O, 0, true, 0},
    };
    for (const auto& c : casos) {
        const auto banco = TNexoConnection::PrimeiroBancoDoTipo(empresa, c.tipo, c.parent, c.qualquerPai);
        EXPECT_EQ(banco ? banco->id : 0, c.id) << "parent " << c.parent << " fall-back " << c.qualquerPai;
    }
}

// The directory the tests' server serves. Single-byte text: the literals
// below are Windows-1252 in the compiled test, as the server's are.
const char* const kDiretorio = R"([
 {"codigo": 12, "nome": "Comércio São João Ltda", "ignorado": true, "bancos": [
   {"id": 1, "host": "srv:/dados/empresa12.fdb", "password": "s3nh\"a", "type": "G", "description": "Geral", "parent": 0},
   {"id": 2, "host": "srv:/dados/erp12.fdb", "password": "p2", "type": "A", "description": "Principal \u00c7", "parent": 7},
   {"id": 3, "host": "srv:/dados/z.fdb", "password": "p3", "type": "Z", "description": null, "parent": "7"},
   {"id": 4, "host": "srv:/dados/x.fdb", "password": "p4", "type": "X", "description": "Extra", "parent": 7}]},
 {"codigo": "13", "nome": "Outra", "bancos": []}
])";

// A response the test changes between requests.
class RespostaVariavel {
public:
    void Definir(RespostaTeste r) {
        std::lock_guard trava(mutex_);
        resposta_ = std::move(r);
    }
    RespostaTeste operator()(const RequisicaoRecebida&) {
        std::lock_guard trava(mutex_);
        return resposta_;
    }

private:
    std::mutex mutex_;
    RespostaTeste resposta_;
};

class NexoServidor : public ::testing::Test {
protected:
    NexoServidor()
        : servidor_(teste::ExigirBasic(CredenciaisDeTeste().usuario, CredenciaisDeTeste().senha,
                                       Corpo(CifrarRespostaNexo(kDiretorio, CredenciaisDeTeste().chave, 4000)))) {}

    TNexoConnection Conectar(NexoCredenciais credenciais = CredenciaisDeTeste()) {
        TNexoConnection conexao(std::move(credenciais), 300ms);
        conexao.SetHost("127.0.0.1:" + std::to_string(servidor_.Porta()));
        return conexao;
    }

    ServidorHttpTeste servidor_;
};

TEST_F(NexoServidor, ListarBancosReadsTheWholeDirectory) {
    auto conexao = Conectar();
    conexao.ListarBancos();

    ASSERT_FALSE(conexao.Offline()) << conexao.UltimoErro();
    ASSERT_EQ(conexao.Empresas().size(), 2u);
    const auto& empresa = conexao.Empresa(0);
    EXPECT_EQ(empresa.codigo, 12);
    EXPECT_EQ(empresa.nome, "Comércio São João Ltda");
    ASSERT_EQ(empresa.bancos.size(), 4u);
    const auto& geral = empresa.bancos[0];
    EXPECT_EQ(geral.id, 1);
    EXPECT_EQ(geral.host, "srv:/dados/empresa12.fdb");
    EXPECT_EQ(geral.password, "s3nh\"a");
    EXPECT_EQ(geral.tipo, TipoBanco::G);
    EXPECT_EQ(geral.description, "Geral");
    EXPECT_EQ(geral.parent, 0);
    EXPECT_EQ(empresa.bancos[1].description, "Principal Ç");
    EXPECT_EQ(empresa.bancos[2].description, "");
    EXPECT_EQ(empresa.bancos[2].parent, 7);
    EXPECT_EQ(empresa.bancos[3].tipo, TipoBanco::X);
    for (const auto& b : empresa.bancos) EXPECT_EQ(&conexao.Empresa(b.indiceEmpresa), &empresa);
    EXPECT_EQ(conexao.Empresa(1).codigo, 13);
    EXPECT_TRUE(conexao.Empresa(1).bancos.empty());

    // The "Z" entry is a G entry.
    EXPECT_EQ(Ids(TNexoConnection::BancosDoTipo(empresa, TipoBanco::G, 0)), (std::vector<int>{1, 3}));
    EXPECT_EQ(Ids(TNexoConnection::BancosDoTipo(empresa, TipoBanco::G, 7)), (std::vector<int>{3}));

    const auto pedidos = servidor_.Requisicoes();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back().alvo, "/services/rest/TAccessMethods/ListDatabases");
}

TEST_F(NexoServidor, WrongCredentialsLeaveItOfflineWithoutSayingThePassword) {
    auto credenciais = CredenciaisDeTeste();
    credenciais.senha = "fedcba9876543210fedcba9876543210";
    auto conexao = Conectar(credenciais);
    conexao.ListarBancos();

    EXPECT_TRUE(conexao.Offline());
    EXPECT_TRUE(conexao.Empresas().empty());
    EXPECT_NE(conexao.UltimoErro().find("401"), std::string::npos) << conexao.UltimoErro();
    EXPECT_EQ(conexao.UltimoErro().find(credenciais.senha), std::string::npos);
}

TEST(NexoConnection, AFailedRequestEmptiesAnEarlierList) {
    const auto credenciais = CredenciaisDeTeste();
    const std::string bom = CifrarRespostaNexo(kDiretorio, credenciais.chave, 0);
    ChaveNexo outra{};
    outra.fill(0x5A);
    const std::string outraChave = CifrarRespostaNexo(kDiretorio, outra, 0);
    // The parser stops inside the password (a raw tab): its text must not reach the message.
    const std::string senhaQuebrada = CifrarRespostaNexo(
        "[{\"codigo\": 1, \"nome\": \"x\", \"bancos\": [{\"id\": 1, \"password\": \"s3nh\tsegredo\"}]}]",
        credenciais.chave, 0);
    const std::string naoLista = CifrarRespostaNexo(R"({"codigo": 1})", credenciais.chave, 0);
    const std::string semCampo = CifrarRespostaNexo(R"([{"codigo": 1, "nome": "x"}])", credenciais.chave, 0);
    const std::string tipoErrado =
        CifrarRespostaNexo(R"([{"codigo": "um", "nome": "x", "bancos": []}])", credenciais.chave, 0);
    RespostaTeste parado = Corpo(bom);
    parado.parada = RespostaTeste::Parada::AntesDeTudo;
    RespostaTeste meioCorpo = Corpo(bom);
    meioCorpo.parada = RespostaTeste::Parada::NoMeioDoCorpo;
    RespostaTeste erroServidor = Corpo("");
    erroServidor.status = 500;
    erroServidor.motivo = "Internal Server Error";

    const std::pair<const char*, RespostaTeste> casos[] = {
        {"garbage", Corpo("isto nao e uma resposta cifrada")},
        {"cut short", Corpo(bom.substr(0, bom.size() - 5))},
        {"another key pad", Corpo(outraChave)},
        {"broken inside a password", Corpo(senhaQuebrada)},
        {"not a list", Corpo(naoLista)},
        {"missing field", Corpo(semCampo)},
        {"wrong field type", Corpo(tipoErrado)},
        {"stalls past the time-out", parado},
        {"stalls in the middle of the body", meioCorpo},
        {"server error", erroServidor},
    };
    RespostaVariavel resposta;
    ServidorHttpTeste servidor([&](const RequisicaoRecebida& r) { return resposta(r); });
    TNexoConnection conexao(credenciais, 300ms);
    conexao.SetHost("127.0.0.1:" + std::to_string(servidor.Porta()));
    for (const auto& [nome, falha] : casos) {
        resposta.Definir(Corpo(bom));
        conexao.ListarBancos();
        ASSERT_FALSE(conexao.Offline()) << nome << ": " << conexao.UltimoErro();
        ASSERT_EQ(conexao.Empresas().size(), 2u) << nome;

        resposta.Definir(falha);
        conexao.ListarBancos();
        EXPECT_TRUE(conexao.Offline()) << nome;
        EXPECT_TRUE(conexao.Empresas().empty()) << nome;
        EXPECT_FALSE(conexao.UltimoErro().empty()) << nome;
        EXPECT_EQ(conexao.UltimoErro().find("s3nh"), std::string::npos) << nome << ": " << conexao.UltimoErro();
    }
}

TEST(NexoConnection, NoServerAtTheAddressLeavesItOffline) {
    int porta = 0;
    {
        ServidorHttpTeste servidor([](const RequisicaoRecebida&) { return Corpo(""); });
        porta = servidor.Porta();
    }
    TNexoConnection conexao(CredenciaisDeTeste(), 300ms);
    conexao.SetHost("127.0.0.1:" + std::to_string(porta));
    conexao.ListarBancos();
    EXPECT_TRUE(conexao.Offline());
    EXPECT_TRUE(conexao.Empresas().empty());
}

}  // namespace
}  // namespace sped::nexo
