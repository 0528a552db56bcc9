// The month's summary of each golden file gives the totals its README derives
// by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ResumoEfd.h"
#include "cli/LinhaComando.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

const std::filesystem::path kTestes = SPED_TESTS_DIR;

nlohmann::json ResumoJson(const std::filesystem::path& arquivo) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::ExecutarLinhaComando({"resumo", "--json", arquivo.string()}, out, err, false), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return nlohmann::json::parse(out.str());
}

struct Esperado {
    const char* pasta;
    const char* pisApurado;
    const char* pisDescontado;
    const char* pisRecolher;
    const char* cofinsApurado;
    const char* cofinsRecolher;
    const char* pisCreditos;
    const char* pisSaldo;
    const char* cofinsCreditos;
    std::map<std::string, std::string> receitaPorCst;
    // Per establishment: CNPJ, revenue, PIS, COFINS, credit of PIS.
    std::vector<std::array<const char*, 5>> estabelecimentos;
};

TEST(Resumo, ArquivosDouradosDaoOsTotaisDasNotas) {
    const Esperado casos[] = {
        // Two establishments: revenue 1000 + 500 + 200 + 50 under CST 01; PIS
        // 16,50 + 8,25 + 3,30 + 0,83 = 28,88, less the credit of NF 501 (6,60).
        {"block0_estabelecimentos",
         "28.88",
         "6.60",
         "22.28",
         "133.00",
         "102.60",
         "6.60",
         "0.00",
         "30.40",
         {{"01", "1750.00"}},
         {{"11222333000181", "1000.00", "16.50", "76.00", "6.60"},
          {"11222333000262", "750.00", "12.38", "57.00", "0.00"}}},
        // Outgoing invoices: PIS 1040,00 x 1,65 % = 17,16 and COFINS 79,04 on
        // the revenue of 1250,00 (CST 01); 200,00 at rate zero (CST 06).
        {"blockc_saidas",
         "17.16",
         "0.00",
         "17.16",
         "79.04",
         "79.04",
         "0.00",
         "0.00",
         "0.00",
         {{"01", "1250.00"}, {"06", "200.00"}},
         {{"11222333000181", "1450.00", "17.16", "79.04", "0.00"}}},
        // Incoming invoices only: credits 21,78 + 21,00 (PIS) and 100,32 +
        // 96,50 (COFINS), none deducted, all left.
        {"blockc_entradas",
         "0.00",
         "0.00",
         "0.00",
         "0.00",
         "0.00",
         "42.78",
         "42.78",
         "196.82",
         {},
         {{"11222333000181", "0.00", "0.00", "0.00", "42.78"}}},
        // Freight and utility bills: M100 66,00 and M500 304,00 left as
        // balance. The establishments' lines add 70,95 of PIS with CST 50:
        // the telecom bill's 4,95 carries the situation without a credit (the
        // layout check warns of it).
        {"documents",
         "0.00",
         "0.00",
         "0.00",
         "0.00",
         "0.00",
         "66.00",
         "66.00",
         "304.00",
         {},
         {{"11222333000181", "0.00", "0.00", "0.00", "62.70"}, {"11222333000262", "0.00", "0.00", "0.00", "8.25"}}},
    };
    auto numero = [](const nlohmann::json& v) {
        std::string s = v.get<std::string>();
        for (char& c : s)
            if (c == ',') c = '.';
        return s;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pasta);
        const auto j = ResumoJson(kTestes / c.pasta / "golden" / "SPED_EFD_2024_03.TXT");
        EXPECT_EQ(j["dt_ini"], "01032024");
        EXPECT_EQ(j["dt_fin"], "31032024");
        EXPECT_EQ(numero(j["pis"]["contribuicao_apurada"]), c.pisApurado);
        EXPECT_EQ(numero(j["pis"]["credito_descontado"]), c.pisDescontado);
        EXPECT_EQ(numero(j["pis"]["a_recolher"]), c.pisRecolher);
        EXPECT_EQ(numero(j["cofins"]["contribuicao_apurada"]), c.cofinsApurado);
        EXPECT_EQ(numero(j["cofins"]["a_recolher"]), c.cofinsRecolher);
        EXPECT_EQ(numero(j["pis"]["creditos_apurados"]), c.pisCreditos);
        EXPECT_EQ(numero(j["pis"]["saldo_creditos"]), c.pisSaldo);
        EXPECT_EQ(numero(j["cofins"]["creditos_apurados"]), c.cofinsCreditos);
        std::map<std::string, std::string> receitas;
        for (const auto& [cst, v] : j["pis"]["receita_por_cst"].items()) receitas[cst] = numero(v);
        EXPECT_EQ(receitas, c.receitaPorCst);
        ASSERT_EQ(j["estabelecimentos"].size(), c.estabelecimentos.size());
        for (std::size_t i = 0; i < c.estabelecimentos.size(); ++i) {
            const auto& e = j["estabelecimentos"][i];
            EXPECT_EQ(e["cnpj"], c.estabelecimentos[i][0]);
            EXPECT_EQ(numero(e["receita"]), c.estabelecimentos[i][1]);
            EXPECT_EQ(numero(e["pis"]), c.estabelecimentos[i][2]);
            EXPECT_EQ(numero(e["cofins"]), c.estabelecimentos[i][3]);
            EXPECT_EQ(numero(e["credito_pis"]), c.estabelecimentos[i][4]);
        }
    }
}

// The text table: the figures with thousands separators, in columns.
TEST(Resumo, TabelaEmTexto) {
    std::ostringstream out, err;
    ASSERT_EQ(cli::ExecutarLinhaComando(
                  {"resumo", (kTestes / "block0_estabelecimentos" / "golden" / "SPED_EFD_2024_03.TXT").string()}, out,
                  err, false),
              0);
    const std::string texto = out.str();
    for (const char* linha :
         {"Período de 01/03/2024 a 31/03/2024 (113 linhas)",
          "Contribuição apurada (M200/M600)               28,88            133,00",
          "A recolher                                     22,28            102,60",
          "  CST 01                                    1.750,00          1.750,00",
          "11.222.333/0001-81          1.000,00         16,50         76,00          6,60         30,40"})
        EXPECT_NE(texto.find(Cp1252ParaUtf8(linha)), std::string::npos) << linha << "\n" << texto;
}

// Any file, also one another program wrote: LF line ends,
// registers this program never writes (A170 revenue of services, C181 of
// consumer receipts), M100 with deductions.
TEST(Resumo, ArquivoDeOutroPrograma) {
    const std::string texto =
        "|0000|006|0|||01012024|31012024|OUTRA EMPRESA|11222333000181|SP|3550308||00|2|\n"
        "|A010|11222333000181|\n"
        "|A170|1|SERV|SERVICO|1000,50|0,00|||01|1000,50|1,65|16,51|01|1000,50|7,60|76,04|41||\n"
        "|C010|11222333000181|1|\n"
        "|C181|01|5102|1234567,89|0,00|1234567,89|1,6500|||20370,37||\n"
        "|M100|101|0|500,00|1,65|||8,25|0,00|0,00|0,00|8,25|1|5,00|3,25|\n"
        "|M200|20370,37|5,00|0,00|20365,37|0,00|0,00|20365,37|0,00|0,00|0,00|0,00|20365,37|\n";
    const TResumoEfd r = ResumirTexto(texto);
    EXPECT_EQ(r.nome, "OUTRA EMPRESA");
    EXPECT_EQ(r.linhas, 7);
    EXPECT_EQ(r.pis.contribuicaoApurada.Formatar(2), "20370,37");
    EXPECT_EQ(r.pis.creditoDescontado.Formatar(2), "5,00");
    EXPECT_EQ(r.pis.aRecolher.Formatar(2), "20365,37");
    EXPECT_EQ(r.pis.creditoApurado.Formatar(2), "8,25");
    EXPECT_EQ(r.pis.creditoUtilizado.Formatar(2), "5,00");
    EXPECT_EQ(r.pis.creditoSaldo.Formatar(2), "3,25");
    ASSERT_EQ(r.pis.receitaPorCst.count("01"), 1u);
    EXPECT_EQ(r.pis.receitaPorCst.at("01").Formatar(2), "1235568,39");  // 1000,50 + 1234567,89
    ASSERT_EQ(r.estabelecimentos.size(), 1u);
    EXPECT_EQ(ValorComMilhares(r.estabelecimentos[0].receita), "1.235.568,39");
    EXPECT_EQ(ValorComMilhares(TValor::Ler("-1234,5").value()), "-1.234,50");
}

}  // namespace
}  // namespace sped
