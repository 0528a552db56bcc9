#pragma once
// A company with two establishments and one customer, for the outgoing-invoice
// tests: each test adds the invoices and lines it needs (every column has a
// plain default: a sale of 10 pairs at 100,00 with ICMS 18 %, PIS 1,65 % and
// COFINS 7,6 %), runs the outgoing step and reads the lines.
#include <map>
#include <string>
#include <vector>

#include "ItensTeste.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockm/Acumuladores.h"

namespace sped::test {

// An exact numeric for a fixture column ("1000,00", "1.65").
inline db::Value N(const char* texto) {
    const TValor v = *TValor::Ler(texto);
    return db::Decimal{v.unidades(), v.casas()};
}

// Columns given by a test replace the defaults of the same name.
using Colunas = std::map<std::string, db::Value>;

class SaidasTeste : public ItensTeste {
protected:
    void SetUp() override {
        ItensTeste::SetUp();
        Produto({});
        Inserir(banco_.conexao(), "CLIENTE",
                {{"COD_CL", I(5)},
                 {"NOME_CL", T("Loja Cliente Ltda")},
                 {"CGC_CL", T("12345678000195")},
                 {"PAIS_CL", T("1058")},
                 {"CODMUNICIPIO_CL", T("3550308")},
                 {"RUA_CL", T("Rua A")},
                 {"UF_CL", T("SP")}});
    }

    void Cfop(const char* cfop, db::Value geraReceita, db::Value conta = NULO) {
        Inserir(banco_.conexao(), "CFOP",
                {{"FILIAL_CF", I(1)},
                 {"CFOP_CF", T(cfop)},
                 {"OPERACAO_GERA_RECEITA_CF", geraReceita},
                 {"CODCONTAB_SPED_CF", conta}});
    }

    // The key of an NF-e of the first establishment, series 1, number `numero`
    // (random code = the number): for number 1 the default key below.
    static std::string ChaveNota(std::int64_t numero) {
        const std::string n = std::to_string(numero);
        const std::string chave43 = "35240311222333000181550010" + std::string(8 - n.size(), '0') + n + "1" +
                                    std::string(8 - n.size(), '0') + n;
        return chave43 + DigitoChaveAcesso(chave43);
    }

    void Nota(std::int64_t docto, const Colunas& extra = {}) {
        Colunas c = {{"FILIAL_NS", I(1)},
                     {"DOCTO_NS", I(docto)},
                     {"SERIE_NS", T("1")},
                     {"EMISSAO_NS", D(2024, 3, 10)},
                     {"DTSAIDA_NS", D(2024, 3, 11)},
                     {"VALOR_NS", N("1000")},
                     {"CLIFORREP_NS", T("C")},
                     {"CODIGO_NS", I(5)},
                     {"CNPJ_NS", T("12345678000195")},
                     {"CHAVE_NFE_NS", T("35240311222333000181550010000000011000000015")},
                     {"NUM_PROTOC_NFE_NS", T("135240000000001")},
                     {"CODSTATUS_NFE_NS", T("100")},
                     {"FINALIDADE_NFE_NS", T("1")},
                     {"ESPECIE_DOC_NS", T("NFE")},
                     {"MODELO_DOC_NS", T("55")},
                     {"SERFISC_NS", T("1")},
                     {"TPNOTA_NS", T("S")},
                     {"SITUACAO_NS", T("N")},
                     {"CFOP_NS", T("5101")},
                     {"NATOPER_NS", T("VENDA DE PRODUCAO")},
                     {"PRAZO_NS", T("30 DD")},
                     {"NUMPARC_NS", I(1)},
                     {"VRMERC_NS", N("1000")},
                     {"VRDESCTO_NS", N("0")},
                     {"TPFRETE_NS", T("1")},
                     {"BICMS_NS", N("1000")},
                     {"VRICMS_NS", N("180")},
                     {"VALORPIS_NS", N("16.5")},
                     {"VALORCOFINS_NS", N("76")}};
        for (const auto& [k, v] : extra) c[k] = v;
        InserirColunas("NOTASAI", c);
    }

    void Item(std::int64_t docto, std::int64_t item, const Colunas& extra = {}) {
        Colunas c = {{"FILIAL_SA", I(1)},          {"DOCTO_SA", I(docto)},       {"SERIE_SA", T("1")},
                     {"ITEM_SA", I(item)},         {"DATA_SA", D(2024, 3, 10)},  {"PROD_SA", T("1234")},
                     {"DESC_SA", T("SAPATO")},     {"COD_PROD_SA", T("1234")},   {"COD_MPRIMA_SA", I(0)},
                     {"UN_SA", T("PC")},           {"QTDE_SA", N("10")},         {"QTDE_REAL_SA", N("10")},
                     {"PRECO_SA", N("100")},       {"PRREAL_SA", N("1000")},     {"VRDESCTO_SA", N("0")},
                     {"CST_SA", T("000")},         {"CFOP_SA", T("5101")},       {"BICM_SA", N("1000")},
                     {"ALIQICM_SA", N("18")},      {"VRICM_SA", N("180")},       {"CST_IPI_SA", T("50")},
                     {"CODTRIB_IPI_SA", T("999")}, {"CST_PIS_SA", T("01")},      {"CST_COFINS_SA", T("01")},
                     {"ALIQ_PIS_SA", N("1.65")},   {"ALIQ_COFINS_SA", N("7.6")}, {"VALOR_PIS_SA", N("16.5")},
                     {"VALOR_COFINS_SA", N("76")}};
        for (const auto& [k, v] : extra) c[k] = v;
        InserirColunas("ITENSNS", c);
    }

    void InserirColunas(const std::string& tabela, const Colunas& c) {
        std::vector<Coluna> lista;
        for (const auto& [k, v] : c) lista.push_back({k.c_str(), v});
        Inserir(banco_.conexao(), tabela, lista);
    }

    // A new run of the outgoing step alone, non-cumulative regime, with the
    // run's own accumulators (Acum()), which every stored C170 reaches.
    std::vector<std::string> GerarSaidas(const std::string& codigo = {}) {
        TdmPrinc& dm = Dm();
        dm.cdsParams.INCID_TRIB = "1";
        dm.cdsParams.TIPO_CONTRIB = "1";
        NovaGeracao();
        GerarNotasSaida(dm, Run());
        return Linhas(codigo);
    }

    const TAcumuladoresM& Acum() { return Run().blocoM; }

    // The n-th field of a line (1 = the register code).
    static std::string Campo(const std::string& linha, int n) {
        std::size_t ini = 0;
        for (int i = 0; i < n; ++i) ini = linha.find('|', ini) + 1;
        return linha.substr(ini, linha.find('|', ini) - ini);
    }
};

}  // namespace sped::test
