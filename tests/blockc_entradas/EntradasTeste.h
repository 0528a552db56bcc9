/*
 * Extends the item fixture with the supplier, client, CST and document-type rows that incoming
 * invoices need. Nota writes the header, and LinhaMP and LinhaProd write the lines. Each starts
 * from a full set of default columns and merges in the test's Colunas, where a given name replaces
 * the default. GerarEntradas then calls Dm() and NovaGeracao and runs GerarNotasEntrada. After
 * that, a test reads the lines, the errors and the Block M accumulators. Because the defaults use
 * branch 1, supplier 10 and raw material 312, every document points at the rows SetUp inserts.
 */
#pragma once
// A company with a supplier, a product and a raw material, for the
// incoming-invoice tests: each test adds the documents and lines it needs
// (every column has a plain default: a purchase of 10 kg of raw material at
// 100,00 with ICMS 18 %, PIS 1,65 % and COFINS 7,6 % under CST 50), runs the
// entry step and reads the lines.
#include <map>
#include <string>
#include <vector>

#include "ItensTeste.h"
#include "blockc/NotasEntrada.h"
#include "blockm/Acumuladores.h"

namespace sped::test {

// An exact numeric for a fixture column ("1000", "1.65").
inline db::Value N(const char* texto) {
    // The text must be something TValor::Ler accepts, since its result is dereferenced unchecked.
    // The decimal keeps the parsed units and number of decimal places, so the value stays exact.
    const TValor v = *TValor::Ler(texto);
    return db::Decimal{v.unidades(), v.casas()};
}
// Date only, with no time part, unlike D.
inline db::Value Data(int a, unsigned m, unsigned d) { return FazerDia(a, m, d); }

// Columns given by a test replace the defaults of the same name.
using Colunas = std::map<std::string, db::Value>;

// The value of a field of a register line ("|C100|0|1|...|"), 1 = REG.
inline std::string Campo(const std::string& linha, std::size_t n) {
    // pos starts at 1 to skip the leading bar, and the loop jumps n-1 bars. For "|C100|0|1|" with
    // n = 2, the first bar after index 1 is at 5, so pos becomes 6. The next bar is at 7, which
    // gives "0"; n = 1 gives "C100".
    std::size_t pos = 1;
    for (std::size_t i = 1; i < n; ++i) pos = linha.find('|', pos) + 1;
    return linha.substr(pos, linha.find('|', pos) - pos);
}

class EntradasTeste : public ItensTeste {
protected:
    // The base SetUp runs first so that units and branches exist. Produto({}) and MPrima({}) add
    // product 1234 and raw material 312, which the line defaults name. CSTs 50 and 56 carry credit
    // rights and 70, 73 and 98 do not. Each document type maps to its model, for example NFE to
    // 55.
    void SetUp() override {
        ItensTeste::SetUp();
        Produto({});
        MPrima({});
        db::Connection& con = banco_.conexao();
        Inserir(con, "FORNECEDOR",
                {{"CODIGO", I(10)},
                 {"NOME", T("Curtume Fornecedor Ltda")},
                 {"CNPJ_FO", T("98.765.432/0001-98")},
                 {"PAIS_FO", T("1058")},
                 {"CODMUNICIPIO_FO", T("3550308")},
                 {"RUA", T("Rua B")},
                 {"UF", T("SP")}});
        Inserir(con, "CLIENTE",
                {{"COD_CL", I(5)},
                 {"NOME_CL", T("Loja Cliente Ltda")},
                 {"CGC_CL", T("12345678000195")},
                 {"PAIS_CL", T("1058")},
                 {"CODMUNICIPIO_CL", T("3550308")},
                 {"RUA_CL", T("Rua A")},
                 {"UF_CL", T("SP")}});
        for (const auto& [cst, credito] : std::vector<std::pair<const char*, const char*>>{
                 {"50", "S"}, {"56", "S"}, {"70", "N"}, {"73", "N"}, {"98", "N"}})
            Inserir(con, "CST_PIS_COFINS", {{"CST_PF", T(cst)}, {"DIREITO_CRED_PF", T(credito)}});
        for (const auto& [tipo, modelo] : std::vector<std::pair<const char*, const char*>>{{"NFE", "55"},
                                                                                           {"NF", "01"},
                                                                                           {"CTE", "57"},
                                                                                           {"CTRC", "08"},
                                                                                           {"ENER", "06"},
                                                                                           {"AGUA", "29"},
                                                                                           {"TEL", "22"},
                                                                                           {"COMU", "21"},
                                                                                           {"RECIB", "99"}})
            Inserir(con, "TIPO_DOCTO_FISCAL", {{"COD_TD", T(tipo)}, {"MODELO_DOC_TD", T(modelo)}});
    }

    static void Juntar(Colunas& c, const Colunas& extra) {
        // Adds new columns and overwrites defaults of the same name.
        for (const auto& [k, v] : extra) c[k] = v;
    }
    void InserirColunas(const char* tabela, const Colunas& c) {
        std::vector<Coluna> v;
        // The column names point into the map's keys, which live until Inserir returns. Columns go
        // in key order.
        for (const auto& [k, val] : c) v.emplace_back(k.c_str(), val);
        Inserir(banco_.conexao(), tabela, v);
    }

    // An incoming document; its lines are added apart.
    void Nota(std::int64_t docto, const Colunas& extra = {}) {
        // Defaults for a 1000,00 purchase with ICMS base 1000 and ICMS 180, which is 18 % of the
        // base.
        Colunas c = {{"FILIAL_NE", I(1)},
                     {"FORNEC_NE", I(10)},
                     {"DOCTO_NE", I(docto)},
                     {"SERIE_NE", T("1")},
                     {"CLIFOR_NE", T("F")},
                     {"EMISSAO_NE", Data(2024, 3, 4)},
                     {"ENTRADA_NE", Data(2024, 3, 5)},
                     {"TPDOC_NE", T("NFE")},
                     {"SERFISC_NE", T("1")},
                     {"NATOPER_NE", T("1101")},
                     {"DESC_NATOPER_NE", T("COMPRA PARA INDUSTRIALIZACAO")},
                     {"PRAZO_NE", T("30 DIAS")},
                     {"NUMPARCELAS_NE", I(1)},
                     {"VALOR_NE", N("1000")},
                     {"TPFRETE_NE", T("1")},
                     {"BICM_NE", N("1000")},
                     {"VRICM_NE", N("180")}};
        Juntar(c, extra);
        InserirColunas("NOTAENT", c);
    }

    // A line of ENTRADAMP of document `docto`.
    void LinhaMP(std::int64_t docto, std::int64_t item, std::int64_t seq, const Colunas& extra = {}) {
        // 10 kg at 100 gives PRREAL 1000. That yields ICMS 180 at 18 %, PIS 16,5 at 1,65 % and
        // COFINS 76 at 7,6 %, all on the same base.
        Colunas c = {{"FILIAL_EMP", I(1)},           {"FORNEC_EMP", I(10)},
                     {"DOCTO_EMP", I(docto)},        {"SERIE_EMP", T("1")},
                     {"ITEM_EMP", I(item)},          {"SEQ_EMP", I(seq)},
                     {"DATA_EMP", Data(2024, 3, 5)}, {"MPRIMA_EMP", I(312)},
                     {"UN_COMERCIAL_EMP", T("KG")},  {"QTDE_COMERCIAL_EMP", N("10")},
                     {"QTDE_EMP", N("10")},          {"PRECO_EMP", N("100")},
                     {"PRREAL_EMP", N("1000")},      {"CFOP_EMP", T("1101")},
                     {"CST_EMP", T("000")},          {"BICM_EMP", N("1000")},
                     {"ALIQICM_EMP", N("18")},       {"VRICM_EMP", N("180")},
                     {"CST_IPI_EMP", T("49")},       {"CST_PIS_EMP", T("50")},
                     {"CST_COFINS_EMP", T("50")},    {"ALIQ_PIS_EMP", N("1.65")},
                     {"ALIQ_COFINS_EMP", N("7.6")},  {"VALOR_PIS_EMP", N("16.5")},
                     {"VALOR_COFINS_EMP", N("76")},  {"NAT_BC_CRED_EMP", T("01")},
                     {"ATUEST_EMP", T("S")}};
        Juntar(c, extra);
        InserirColunas("ENTRADAMP", c);
    }

    // A product line of ENTRADAPROD of document `docto`.
    void LinhaProd(std::int64_t docto, std::int64_t item, std::int64_t seq, const Colunas& extra = {}) {
        // 2 pieces at 50 give 100. That yields ICMS 18, PIS 1,65 and COFINS 7,6.
        Colunas c = {{"FILIAL_EP", I(1)},         {"FORNEC_EP", I(10)},         {"DOCTO_EP", I(docto)},
                     {"SERIE_EP", T("1")},        {"ITEM_EP", I(item)},         {"SEQ_EP", I(seq)},
                     {"PROD_EP", T("1234")},      {"PADRONIZ_EP", T("05")},     {"QTDE_EP", N("2")},
                     {"PRECO_EP", N("50")},       {"PRREAL_EP", N("100")},      {"CFOP_EP", T("1102")},
                     {"CST_EP", T("000")},        {"BICM_EP", N("100")},        {"ALIQICM_EP", N("18")},
                     {"VRICM_EP", N("18")},       {"CST_IPI_EP", T("49")},      {"CST_PIS_EP", T("50")},
                     {"CST_COFINS_EP", T("50")},  {"ALIQ_PIS_EP", N("1.65")},   {"ALIQ_COFINS_EP", N("7.6")},
                     {"VALOR_PIS_EP", N("1.65")}, {"VALOR_COFINS_EP", N("7.6")}};
        Juntar(c, extra);
        InserirColunas("ENTRADAPROD", c);
    }

    // The entry step of a new run with these builders; the run's Block M
    // accumulators (Acum()) stay for the test to read.
    TdmPrinc& GerarEntradas(const TBuildersDocumentos& docs = {}) {
        TdmPrinc& dm = Dm();
        // Sets TIPO_CONTRIB to "1" only when it is still empty, so a test can choose another value
        // beforehand. This happens before NovaGeracao so the run sees it.
        if (dm.cdsParams.TIPO_CONTRIB.empty()) dm.cdsParams.TIPO_CONTRIB = "1";
        NovaGeracao();
        GerarNotasEntrada(dm, Run(), docs);
        return dm;
    }

    // Reads the Block M accumulators of the run that GerarEntradas last started.
    const TAcumuladoresM& Acum() { return Run().blocoM; }
};

}  // namespace sped::test
