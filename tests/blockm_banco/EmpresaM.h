#pragma once
// Three establishments and a data module on a fresh database, a run prepared
// for March 2024, and the run's lines read back in file order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BancoTeste.h"
#include "app/DPrinc.h"
#include "app/Geracao.h"
#include "app/Inicializacao.h"
#include "app/LeituraValores.h"

namespace sped::test {

class EmpresaM : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& con = banco_.conexao();
        const char* cnpjs[] = {"11222333000181", "11222333000262", "11222333000343"};
        for (int cod = 1; cod <= 3; ++cod)
            Inserir(con, "FILIAL",
                    {{"COD_FI", std::int64_t{cod}},
                     {"NOME_FI", "Filial " + std::to_string(cod)},
                     {"CGC_FI", std::string(cnpjs[cod - 1])},
                     {"UF_FI", std::string("SP")},
                     {"CODMUNICIPIO_FI", std::string("3550308")},
                     {"FANTASIA_FI", "Filial " + std::to_string(cod)}});
        dm_ = CriarDataModule(db::Connection::open(banco_.configuracao()),
                              {{}, std::nullopt, std::nullopt, FazerDia(2024, 4, 10)});
        TParametros& p = dm_->cdsParams;
        p.FILIAL = 1;
        AoAlterarFilial(p, dm_->cdsFil);
        p.DATA_INI = FazerDia(2024, 3, 1);
        p.DATA_FIM = FazerDia(2024, 3, 31);
        p.INCID_TRIB = "1";
        p.TIPO_CONTRIB = "1";
        p.INCID_TRIB_PREV = "1";
        p.COD_RECEITA_M205 = "691201";
        p.COD_RECEITA_M605 = "585601";
        p.COD_RECEITA_DCTF = "298504";
        p.CODCONT_PREV = "3.1.01";
    }

    TdmPrinc& NovaGeracao() {
        PrepararGeracao(*dm_);
        return *dm_;
    }

    std::vector<std::string> Linhas(const std::string& prefixo = {}) {
        dm_->armazem.AplicarRegistros();
        db::Connection& con = dm_->sqlCon();
        auto tx = con.begin(true);
        db::Statement st(con, "select CONTEUDO_SE from SPED_EFD where CHAVE_SE=:CHAVE order by ORDEM_SE");
        st.set("CHAVE", dm_->armazem.chaveGeracao());
        auto c = st.open(tx);
        std::vector<std::string> linhas;
        while (c.next()) {
            std::string l = Texto(c, "CONTEUDO_SE");
            if (l.compare(1, prefixo.size(), prefixo) == 0) linhas.push_back(std::move(l));
        }
        return linhas;
    }

    BancoTeste banco_;
    std::unique_ptr<TdmPrinc> dm_;
};

}  // namespace sped::test
