#pragma once
// A small company for the Block 0 tests: establishments with their
// accountants, countries, a city, one counterpart of each kind and a few
// accounts. Each test gets a fresh database and a data module on it; a run is
// prepared with the parameters the test chooses and its lines are read back
// from SPED_EFD in file order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BancoTeste.h"
#include "GeracaoTeste.h"
#include "RunTeste.h"
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "block0/Bloco0.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"

namespace sped::test {

inline const db::Value NULO{};

inline void CriarEmpresa(BancoTeste& banco) {
    db::Connection& con = banco.conexao();
    auto filial = [&](int cod, const char* nome, const char* cnpj, db::Value contabilista, const char* ativ) {
        Inserir(con, "FILIAL",
                {{"COD_FI", std::int64_t{cod}},
                 {"NOME_FI", std::string(nome)},
                 {"CGC_FI", std::string(cnpj)},
                 {"INSC_FI", std::string("110042490114")},
                 {"UF_FI", std::string("SP")},
                 {"CODMUNICIPIO_FI", std::string("3550308")},
                 {"INSCMUN_FI", std::string("98765")},
                 {"FANTASIA_FI", std::string(nome)},
                 {"RUA_FI", std::string("Rua das Flores")},
                 {"NUMERO_FI", std::string("100")},
                 {"COMPLEMENTO_FI", std::string("Galpão 2")},
                 {"BAI_FI", std::string("Brás")},
                 {"ID_CONTABILISTA_FI", contabilista},
                 {"TIPO_ATIVIDADE_SPED_FI", std::string(ativ)}});
    };
    filial(1, "Tecelagem São João Ltda", "11222333000181", std::int64_t{7}, "");
    filial(2, "Filial Dois", "11222333000262", std::int64_t{8}, "1");
    filial(3, "Filial Três", "11222333000343", std::int64_t{99}, "");
    filial(4, "Filial Quatro", "11222333000424", NULO, "");
    filial(10, "Filial Dez", "11222333001099", std::int64_t{7}, "");
    filial(100, "Filial Cem", "11222333010099", std::int64_t{7}, "");
    filial(1001, "Filial Mil e Um", "11222333100199", std::int64_t{7}, "");

    Inserir(con, "CONTABILISTA",
            {{"ID_CT", std::int64_t{7}},
             {"NOME_CT", std::string("Maria Contadora")},
             {"CPF_CT", std::string("11144477735")},
             {"CRC_CT", std::string("SP123456")},
             {"CEP_CT", std::string("01310-100")},
             {"ENDER_CT", std::string("Av. Paulista")},
             {"ENDER_NUMERO_CT", std::string("1000")},
             {"ENDER_COMPL_CT", std::string("cj 5")},
             {"BAIRRO_CT", std::string("Bela Vista")},
             {"FONE_CT", std::string("(11) 3333-4444")},
             {"FAX_CT", std::string("(11) 3333-4445")},
             {"EMAIL_CT", std::string("maria@example.com")},
             {"COD_MUNICIPIO_CT", std::string("3550308")}});
    Inserir(con, "CONTABILISTA",
            {{"ID_CT", std::int64_t{8}},
             {"NOME_CT", std::string("João Contador")},
             {"CPF_CT", std::string("22255588846")},
             {"CNPJ_CT", std::string("44555666000177")},
             {"CEP_CT", std::string("20000000")},
             {"COD_MUNICIPIO_CT", std::string("3304557")}});

    Inserir(con, "PAIS", {{"COD_PA", std::string("030")}, {"COD_BACEN_PA", std::string("1058")}});
    Inserir(con, "PAIS", {{"COD_PA", std::string("249")}, {"COD_BACEN_PA", std::string("2496")}});
    Inserir(con, "CIDADE",
            {{"COD_MUNICIPIO_IBGE_CI", std::string("3550308")},
             {"NOME_CI", std::string("SÃO PAULO")},
             {"UF_CI", std::string("SP")}});
    Inserir(con, "CIDADE",
            {{"COD_MUNICIPIO_IBGE_CI", std::string("3509502")},
             {"NOME_CI", std::string("CAMPINAS")},
             {"UF_CI", std::string("SP")}});
}

// A customer with the columns a test cares about; the address is fixed.
inline void InserirCliente(BancoTeste& banco, int cod, db::Value cgc, db::Value insc, db::Value pais,
                           db::Value municipio, db::Value cidade, const char* uf = "SP") {
    Inserir(banco.conexao(), "CLIENTE",
            {{"COD_CL", std::int64_t{cod}},
             {"NOME_CL", std::string("Cliente ") + std::to_string(cod)},
             {"CGC_CL", cgc},
             {"INSC_CL", insc},
             {"INSCSUF_CL", std::string("SUF1")},
             {"PAIS_CL", pais},
             {"CODMUNICIPIO_CL", municipio},
             {"RUA_CL", std::string("Rua A")},
             {"ENDER_NUMERO_CL", std::string("10")},
             {"ENDER_COMPL_CL", std::string("Sala 2")},
             {"BAIRRO_CL", std::string("Centro")},
             {"CIDADE_CL", cidade},
             {"UF_CL", std::string(uf)}});
}

class Bloco0Teste : public ::testing::Test {
protected:
    void SetUp() override {
        CriarEmpresa(banco_);
        dm_ = DataModuleMarco(banco_);
        RegimeNaoCumulativo(dm_->cdsParams);
    }

    // A new run with the parameters as they are now (the previous one ends first).
    TdmPrinc& NovaGeracao() {
        run_.Nova(*dm_);
        return *dm_;
    }
    TExecucao& Run() { return run_.Run(); }
    void Estabelecimento(int codFilial) { run_.Estabelecimento(*dm_, codFilial); }
    void NaFilial(int codFilial) { run_.NaFilial(codFilial); }

    // The run's lines in file order; only those of one code when given.
    std::vector<std::string> Linhas(const std::string& codigo = {}) {
        std::vector<std::string> linhas;
        for (LinhaGravada& l : LinhasGravadas(*dm_))
            if (codigo.empty() || l.codigo == codigo) linhas.push_back(std::move(l.conteudo));
        return linhas;
    }

    // The register codes of the run in file order.
    std::vector<std::string> Codigos() {
        std::vector<std::string> codigos;
        for (const std::string& l : Linhas()) codigos.push_back(l.substr(1, 4));
        return codigos;
    }

    std::vector<std::string> Erros(const std::string& reg) const { return ErrosDoRegistro(*dm_, reg); }

    BancoTeste banco_;
    std::unique_ptr<TdmPrinc> dm_;
    TRunTeste run_;  // declared after dm_: it ends first
};

}  // namespace sped::test
