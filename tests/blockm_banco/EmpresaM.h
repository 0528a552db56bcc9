#pragma once
// Three establishments, the account of the contribution on gross revenue
// and a data module on a fresh database, a run prepared
// for March 2024, and the run's lines read back in file order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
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
        Inserir(con, "CONTACONTABIL",
                {{"COD_CC", std::string("2130005")},
                 {"DESC_CC", std::string("CONTRIBUICAO PREVIDENCIARIA SOBRE A RECEITA")},
                 {"AS_CC", std::string("A")},
                 {"CODCONTAB_SPED_CC", std::string("2.1.03.005")},
                 {"COD_NATUREZA_CC", std::string("02")},
                 {"NIVEL_CC", std::int64_t{4}}});
        dm_ = DataModuleMarco(banco_);
        TParametros& p = dm_->cdsParams;
        AoAlterarFilial(p, dm_->cdsFil);
        p.INCID_TRIB = "1";
        p.TIPO_CONTRIB = "1";
        p.INCID_TRIB_PREV = "1";
        p.COD_RECEITA_M205 = "691201";
        p.COD_RECEITA_M605 = "585601";
        p.COD_RECEITA_DCTF = "298504";
        p.CODCONT_PREV = "2130005";  // 2.1.03.005 in the file
    }

    // A new run (the previous one ends first); its Block M accumulators are
    // Run().blocoM.
    TdmPrinc& NovaGeracao() {
        run_.Nova(*dm_);
        return *dm_;
    }
    TExecucao& Run() { return run_.Run(); }
    void Estabelecimento(int codFilial) { run_.Estabelecimento(*dm_, codFilial); }
    void NaFilial(int codFilial) { run_.NaFilial(codFilial); }

    // The run's lines in file order; only those whose code starts with
    // `prefixo` when given.
    std::vector<std::string> Linhas(const std::string& prefixo = {}) {
        std::vector<std::string> linhas;
        for (LinhaGravada& l : LinhasGravadas(*dm_))
            if (l.conteudo.compare(1, prefixo.size(), prefixo) == 0) linhas.push_back(std::move(l.conteudo));
        return linhas;
    }

    BancoTeste banco_;
    std::unique_ptr<TdmPrinc> dm_;
    TRunTeste run_;  // declared after dm_: it ends first
};

}  // namespace sped::test
