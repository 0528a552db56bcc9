/*
 * A gtest fixture that writes a small company into a BancoTeste database and runs the item
 * builders against it. The helpers insert rows through Inserir, and the struct defaults give one
 * complete product and one raw material. Dm() builds the data module once, on first use.
 * NovaGeracao then starts each run, and Item asks GerarReg0200 for one line. Linhas and Erros read
 * the run's output through dm_, so the test must call Dm() or NovaGeracao before them. Ids for
 * both change tables come from one shared counter.
 */
#pragma once
// A small company for the item tests: two establishments (branches 0001 and
// 0002), units, colours and the state's ICMS rate; each test adds the
// products, raw materials, stock items and changes it needs, then starts a
// run and calls the item builders as a document line would.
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

// Default-constructed value used for every column a fixture leaves unset.
inline const db::Value NULO{};

inline db::Value T(const char* s) { return std::string(s); }
inline db::Value I(std::int64_t v) { return v; }
// Builds a date-time from a day plus a time that defaults to midnight; D(2024, 3, 1) is 1 March
// 2024 at 00:00:00.
inline db::Value D(int a, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
    return FazerDataHora(FazerDia(a, m, d), h, min, s);
}

// Defaults for one complete product, so Produto({}) inserts product "1234", SAPATO, in PC; a test
// overrides only the fields it checks.
struct TProdutoTeste {
    const char* cod = "1234";
    const char* desc = "SAPATO";
    db::Value descNf = NULO;
    const char* un = "PC";
    db::Value tipoFiscal = T("00");
    db::Value ncm = T("64039990");
    db::Value genero = NULO;
    const char* conta = "3.1.01";
    db::Value ligacaoMPrima = NULO;
    db::Value aliqIcms = NULO;
    db::Value gerarItemEstoque = NULO;
};

// Defaults for raw material 312, COURO, in KG.
struct TMPrimaTeste {
    std::int64_t cod = 312;
    const char* desc = "COURO";
    const char* un = "KG";
    db::Value tipoFiscal = T("01");
    db::Value ncm = T("41071200");
    db::Value genero = NULO;
    const char* conta = "1.1.05";
    db::Value icm = T("12");
};

class ItensTeste : public ::testing::Test {
protected:
    // Both branches go in before any test adds data. Each tuple is (table number, code,
    // description) for one TABELA row.
    void SetUp() override {
        db::Connection& con = banco_.conexao();
        Filial(1, "Matriz", "11222333000181");
        Filial(2, "Filial Dois", "11222333000262");
        Inserir(con, "CONFIG", {{"ID_CONFIG", I(1)}, {"NOME_EMPRESA", T("CALCADOS EXEMPLO")}});
        for (const auto& [num, cod, desc] :
             std::vector<std::tuple<const char*, const char*, const char*>>{{"07", "PC", "PECA  "},
                                                                            {"07", "KG", "QUILOGRAMA"},
                                                                            {"07", "PR", "PAR"},
                                                                            {"23", "007", "AZUL"},
                                                                            {"23", "010", "PRETO"},
                                                                            {"25", "SP", "18"}})
            Inserir(con, "TABELA", {{"NUM_TA", T(num)}, {"COD_TA", T(cod)}, {"DESC_TA", T(desc)}});
    }

    // Every branch is in SP with its name as trade name; forma fills the item-grouping column and
    // is PRODPAD unless given.
    void Filial(int cod, const char* nome, const char* cnpj, const char* forma = "PRODPAD") {
        Inserir(banco_.conexao(), "FILIAL",
                {{"COD_FI", I(cod)},
                 {"NOME_FI", T(nome)},
                 {"CGC_FI", T(cnpj)},
                 {"UF_FI", T("SP")},
                 {"FANTASIA_FI", T(nome)},
                 {"EMISNOTA_FORMA_AGRUP_ITENS_FI", T(forma)}});
    }

    // The update has no where clause, so it sets the grouping form of every branch at once, inside
    // its own committed transaction.
    void DefinirForma(const char* forma) {
        db::Statement st(banco_.conexao(), "update FILIAL set EMISNOTA_FORMA_AGRUP_ITENS_FI = :F");
        st.set("F", T(forma));
        auto tx = banco_.conexao().begin();
        st.execute(tx);
        tx.commit();
    }

    // The data module reads its settings when Dm() first runs, so a test must add PARAM rows
    // before that call.
    void Param(const char* grupo, const char* chave, const char* valor) {
        Inserir(banco_.conexao(), "PARAM", {{"GRUPO_PA", T(grupo)}, {"PARAM_PA", T(chave)}, {"VALOR_PA", T(valor)}});
    }

    // Maps the struct onto PRODUTO; the NCM goes to CNBM_PR and the raw-material link to
    // COD_MPRIMA_PR.
    void Produto(const TProdutoTeste& p) {
        Inserir(banco_.conexao(), "PRODUTO",
                {{"COD_PR", T(p.cod)},
                 {"DESC_PR", T(p.desc)},
                 {"DESCNF_PR", p.descNf},
                 {"UN_PR", T(p.un)},
                 {"TIPO_FISCAL_PR", p.tipoFiscal},
                 {"CNBM_PR", p.ncm},
                 {"GENERO_PR", p.genero},
                 {"CODCONTABIL_PR", T(p.conta)},
                 {"COD_MPRIMA_PR", p.ligacaoMPrima},
                 {"ALIQ_ICMS_INTERNA_PR", p.aliqIcms},
                 {"GERAR_DESC_FAT_PROD_ITEM_EST_PR", p.gerarItemEstoque}});
    }

    void MPrima(const TMPrimaTeste& m) {
        Inserir(banco_.conexao(), "MPRIMA",
                {{"COD_MP", I(m.cod)},
                 {"DESC_MP", T(m.desc)},
                 {"UN_MP", T(m.un)},
                 {"TIPO_FISCAL_MP", m.tipoFiscal},
                 {"CNBM_MP", m.ncm},
                 {"GENERO_MP", m.genero},
                 {"CODCONTABIL_MP", T(m.conta)},
                 {"ICM_MP", m.icm}});
    }

    // A variant of product prod under code pad, with an optional NCM of its own.
    void Padroniz(const char* prod, const char* pad, const char* desc, db::Value ncm = NULO) {
        Inserir(banco_.conexao(), "PADRONIZ_PRODUTO",
                {{"PROD_PP", T(prod)}, {"PADRONIZ_PP", T(pad)}, {"DESC_PP", T(desc)}, {"NCM_PP", ncm}});
    }

    // A change of a raw material (prod "0") or of a product variant (mprima 0).
    void Alteracao(std::int64_t mprima, const char* prod, db::Value cor, db::Value tam, const char* desc,
                   db::Value codAnt, db::Value ini, db::Value fim) {
        // The id comes from idAlteracao_, which AlteracaoItemEstoque shares, so ids start at 1 and
        // never repeat across the two tables within one test.
        Inserir(banco_.conexao(), "MPRIMA_PRODUTO_ALTERACOES",
                {{"ID_MA", I(++idAlteracao_)},
                 {"MPRIMA_MA", I(mprima)},
                 {"PROD_MA", T(prod)},
                 {"COR_MP_PROD_MA", cor},
                 {"TAM_MP_PROD_MA", tam},
                 {"DESC_ANTERIOR_MA", T(desc)},
                 {"COD_ANT_ITEM_MA", codAnt},
                 {"DATA_INICIAL_MA", ini},
                 {"DATA_FINAL_MA", fim}});
    }

    // A stock item of product prod; codigo and desc may be left null.
    void ItemEstoque(std::int64_t id, const char* prod, db::Value codigo, db::Value desc) {
        Inserir(banco_.conexao(), "PROD_ITEM_ESTOQUE",
                {{"ID_PI", I(id)}, {"PROD_PI", T(prod)}, {"CODIGO_PI", codigo}, {"DESCRICAO_PI", desc}});
    }

    // Records the earlier value of one field of stock item idItem, valid from ini to fim.
    void AlteracaoItemEstoque(std::int64_t idItem, const char* campo, const char* valor, db::Value ini, db::Value fim) {
        Inserir(banco_.conexao(), "PROD_ITEM_ESTOQUE_ALT",
                {{"ID_PA", I(++idAlteracao_)},
                 {"ID_PROD_ITEM_ESTOQUE_PA", I(idItem)},
                 {"CAMPO_ALT_PA", T(campo)},
                 {"VALOR_ANTERIOR_PA", T(valor)},
                 {"DT_INICIO_VR_ANT_PA", ini},
                 {"DT_FIM_VR_ANT_PA", fim}});
    }

    // The data module, made on first use so that a test can add PARAM rows
    // before it reads its settings. Period March 2024, establishment 1.
    TdmPrinc& Dm() {
        // Later calls return the same module, so PARAM rows added after the first call are not
        // seen.
        if (!dm_) dm_ = DataModuleMarco(banco_);
        return *dm_;
    }

    // A new run with the parameters as they are now; the lines go under the
    // declared establishment until the test names another.
    TdmPrinc& NovaGeracao() {
        TdmPrinc& dm = Dm();
        // Passes the parameters and the branch dataset to AoAlterarFilial before run_ starts a
        // run. Then the run is pointed at the branch in cdsParams.FILIAL.
        AoAlterarFilial(dm.cdsParams, dm.cdsFil);
        run_.Nova(dm);
        NaFilial(dm.cdsParams.FILIAL);
        return dm;
    }
    TExecucao& Run() { return run_.Run(); }
    void Estabelecimento(int codFilial) { run_.Estabelecimento(Dm(), codFilial); }
    void NaFilial(int codFilial) { run_.NaFilial(codFilial); }
    // Passes the data module, the current run and the line to GerarReg0200 and returns its result.
    TResultado0200 Item(TdmPrinc& dm, const TEntrada0200& e) { return GerarReg0200(dm, Run(), e); }

    // Describes a product line; an empty variant or size means the line carries none, and the unit
    // defaults to PC.
    static TEntrada0200 LinhaProduto(const std::string& cod, const std::string& prod, const std::string& pad = "",
                                     const std::string& tam = "", const std::string& un = "PC") {
        TEntrada0200 e;
        e.codItemProposto = cod;
        e.produto = prod;
        e.padroniz = pad;
        e.tamanho = tam;
        e.unidadeLinha = un;
        return e;
    }

    // Describes a raw-material line by its code, with optional colour and size; the unit defaults
    // to KG.
    static TEntrada0200 LinhaMPrima(std::int64_t mprima, const std::string& cor = "", const std::string& tam = "",
                                    const std::string& un = "KG") {
        TEntrada0200 e;
        e.mprima = mprima;
        e.cor = cor;
        e.tamanho = tam;
        e.unidadeLinha = un;
        return e;
    }

    // The run's lines in file order; only those of one code when given.
    std::vector<std::string> Linhas(const std::string& codigo = {}) {
        std::vector<std::string> linhas;
        for (LinhaGravada& l : LinhasGravadas(*dm_))
            if (codigo.empty() || l.codigo == codigo) linhas.push_back(std::move(l.conteudo));
        return linhas;
    }

    std::vector<std::string> Erros(const std::string& reg) const { return ErrosDoRegistro(*dm_, reg); }

    // Runs a scalar SQL query in a transaction of its own, to count rows written by the run.
    std::int64_t Contar(const std::string& sql) {
        auto tx = banco_.conexao().begin(true);
        return db::scalarInt(banco_.conexao(), tx, sql);
    }

    BancoTeste banco_;
    // Null until Dm() first runs.
    std::unique_ptr<TdmPrinc> dm_;
    TRunTeste run_;  // declared after dm_: it ends first
    // Shared id counter for MPRIMA_PRODUTO_ALTERACOES and PROD_ITEM_ESTOQUE_ALT.
    std::int64_t idAlteracao_ = 0;
};

}  // namespace sped::test
