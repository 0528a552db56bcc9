#pragma once
// A register store on a fresh test database, with a few establishments, and
// helpers to add hand-made registers and read back what reached SPED_EFD.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BancoTeste.h"
#include "framework/ArmazemRegistros.h"
#include "framework/RegistroEFD.h"

namespace sped::teste {

using Campos = std::initializer_list<std::pair<std::string_view, std::string_view>>;

inline TRegistroEFD Registro(std::string_view reg, Campos campos = {}) {
    TRegistroEFD r;
    AtribuirValor(r, "REG", reg);
    for (auto [nome, valor] : campos) AtribuirValor(r, nome, valor);
    return r;
}

// A stored row of SPED_EFD.
struct LinhaSped {
    std::int64_t ordem;
    std::string cod;
    std::string conteudo;
    std::string chaveAgrup;
};

class ArmazemTeste : public ::testing::Test {
protected:
    // Establishment code -> CNPJ; the branch number is the code except for
    // establishment 5, which is branch 0005 too, and 20, branch 0012.
    std::map<int, std::string> cnpjs_ = {
        {1, "12345678000195"},  {2, "12345678000276"},  {5, "12345678000595"},     {9, "12345678000900"},
        {12, "12345678001200"}, {20, "12345678001299"}, {3, "12.345.678/0003-00"}, {4, "1234567800AB12"},
    };
    test::BancoTeste banco_;
    TArmazemRegistros armazem_{banco_.conexao(), [this](int filial) {
                                   auto it = cnpjs_.find(filial);
                                   return it == cnpjs_.end() ? std::string() : it->second;
                               }};

    void SetUp() override {
        armazem_.LimparRegistros();
        armazem_.NovaChaveGeracao();
    }

    void Gravar(int filial, std::string_view reg, Campos campos = {}) {
        armazem_.GravarRegistro(Registro(reg, campos), filial);
    }

    // Rows of the run's key in file order, as the file writer reads them.
    std::vector<LinhaSped> LinhasGravadas() {
        auto& con = banco_.conexao();
        auto tx = con.begin(true);
        auto leitor = armazem_.LerLinhas(tx);
        std::vector<LinhaSped> linhas;
        while (leitor.Proxima()) {
            const db::Cursor& c = leitor.linha();
            linhas.push_back({c.getInt("ORDEM_SE"), c.getString("COD_REG_SE"), c.getString("CONTEUDO_SE"),
                              c.getString("CHAVE_AGRUP_SE")});
        }
        return linhas;
    }
    // Every row of the run's key, whatever the ranges say.
    std::int64_t LinhasNaTabela() {
        auto& con = banco_.conexao();
        auto tx = con.begin(true);
        db::Statement sql(con, "select count(*) from SPED_EFD where CHAVE_SE=:CHAVE");
        auto c = sql.set("CHAVE", armazem_.chaveGeracao()).open(tx);
        return c.next() ? c.getInt(0) : 0;
    }

    std::vector<std::string> Conteudos() {
        std::vector<std::string> r;
        for (auto& l : LinhasGravadas()) r.push_back(l.conteudo);
        return r;
    }

    // Applies and returns the file's lines.
    std::vector<std::string> Aplicar() {
        armazem_.AplicarRegistros();
        return Conteudos();
    }
};

}  // namespace sped::teste
