// Electricity, water and gas bills (C500 family under C010) and telecom bills
// (D500 family under D010).
#include <gmock/gmock.h>

#include "DocumentosTeste.h"

namespace sped::test {
namespace {

using ::testing::ElementsAre;

TEST_F(DocumentosTeste, ContaDeEnergiaEscreveC010C500C501C505ECredito) {
    NovaGeracao();
    Utilidade(Energia());
    EXPECT_THAT(
        Linhas({"C010", "C500", "C501", "C505"}),
        ElementsAre("|C010|11222333000181|2|",
                    "|C500|F000502|06|00|U||7001|04032024|05032024|2500,00|450,00||41,25|190,00||",
                    "|C501|50|2500,00|04|2500,00|1,65|41,25|3102|", "|C505|50|2500,00|04|2500,00|7,60|190,00|3102|"));
    ASSERT_EQ(Acum().cdsRegM100.size(), 1u);
    EXPECT_EQ(Acum().cdsRegM100.begin()->second.VL_BC, V("2500"));
    ASSERT_EQ(Acum().cdsRegM105.size(), 1u);
    EXPECT_EQ(Acum().cdsRegM105.begin()->second.NAT_BC_CRED, "04");
    ASSERT_EQ(Acum().cdsRegM500.size(), 1u);
    EXPECT_EQ(Acum().cdsRegM500.begin()->second.VL_BC, V("2500"));
    EXPECT_EQ(Acum().cdsRegM505.begin()->second.CST, "50");
}

// Inside the ICMS exclusion window the bill's base is its value less the
// ICMS, C500 carries the amounts of its C501/C505, and the ERP's amounts on
// the whole value are reported.
TEST_F(DocumentosTeste, ContaDeEnergiaNaJanelaDeExclusaoDoIcms) {
    dm_->cdsParams.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 1, 1));
    dm_->cdsParams.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 12, 31));
    NovaGeracao();
    Utilidade(Energia());
    // 2500 - 450 = 2050: PIS 33,825 -> 33,83, COFINS 155,80.
    EXPECT_THAT(
        Linhas({"C500", "C501", "C505"}),
        ElementsAre("|C500|F000502|06|00|U||7001|04032024|05032024|2500,00|450,00||33,83|155,80||",
                    "|C501|50|2500,00|04|2050,00|1,65|33,83|3102|", "|C505|50|2500,00|04|2050,00|7,60|155,80|3102|"));
    EXPECT_EQ(Erros("C501"), std::vector<std::string>{"PIS do documento NE=1-7001-1: valor no ERP 41,25, calculado "
                                                      "33,83 (base 2050,00 x 1,65 %)."});
    EXPECT_EQ(Erros("C505"), std::vector<std::string>{"COFINS do documento NE=1-7001-1: valor no ERP 190,00, "
                                                      "calculado 155,80 (base 2050,00 x 7,60 %)."});
    EXPECT_EQ(Acum().cdsRegM100.begin()->second.VL_BC, V("2050"));
}

TEST_F(DocumentosTeste, C500TemQuatorzeCamposAte2019EQuinzeDesde2020) {
    // The field list is the one of the file's layout version, which the
    // period gives.
    const struct {
        Dia inicio, fim;
        std::size_t campos;
    } casos[] = {{FazerDia(2019, 12, 1), FazerDia(2019, 12, 31), 14},
                 {FazerDia(2020, 1, 1), FazerDia(2020, 1, 31), 15},
                 {FazerDia(2024, 3, 1), FazerDia(2024, 3, 31), 15}};
    for (const auto& c : casos) {
        dm_->cdsParams.DATA_INI = c.inicio;
        dm_->cdsParams.DATA_FIM = c.fim;
        NovaGeracao();
        Utilidade(Energia());
        const auto campos = Campos(Linha("C500"));
        EXPECT_EQ(campos.size(), c.campos);
        EXPECT_EQ(campos.back(), c.campos == 15 ? "" : "190,00");
    }
}

TEST_F(DocumentosTeste, ContaTelefonicaEscreveD010D500D501D505SemCredito) {
    NovaGeracao();
    Telecom(Telefone());
    EXPECT_THAT(Linhas({"D010", "D500", "D501", "D505"}),
                ElementsAre("|D010|11222333000181|",
                            "|D500|0|1|F000503|22|00|A||8801|04032024|05032024|300,00|0,00|300,00|12,50||5,00|300,00|"
                            "75,00||||",
                            "|D501|50|300,00|13|300,00|1,65|4,95|3103|", "|D505|50|300,00|13|300,00|7,60|22,80|3103|"));
    EXPECT_EQ(Linhas({"0140"}).size(), 1u);
    // Same data as a utility bill, but no credit.
    EXPECT_TRUE(Acum().cdsRegM100.empty());
    EXPECT_TRUE(Acum().cdsRegM105.empty());
}

// "-" stands for a situation missing from CST_PIS_COFINS; 56 has no flag
// (gives credit), 70 and 98 are marked "N".
TEST_F(DocumentosTeste, ContaTelefonicaSoEntraQuandoUmaDasSituacoesDaCredito) {
    const struct {
        const char* pis;
        const char* cofins;
        bool escrita;
    } casos[] = {
        {"50", "50", true},  {"50", "70", true},  {"70", "50", true},  {"99", "56", true}, {"56", "99", true},
        {"70", "98", false}, {"99", "99", false}, {"70", "99", false}, {"", "", false},
    };
    for (const auto& c : casos) {
        NovaGeracao();
        TNotaEntrada ne = Telefone();
        ne.CST_PIS_NE = c.pis;
        ne.CST_COFINS_NE = c.cofins;
        EXPECT_EQ(DocumentoTelecomComCredito(*dm_, ne), c.escrita) << c.pis << "/" << c.cofins;
        Telecom(ne);
        // A bill left out leaves nothing at all, not even its establishment.
        const std::size_t linhas = c.escrita ? 1 : 0;
        EXPECT_EQ(Linhas({"D500"}).size(), linhas) << c.pis << "/" << c.cofins;
        EXPECT_EQ(Linhas({"0140"}).size(), linhas) << c.pis << "/" << c.cofins;
        EXPECT_EQ(Linhas({"D010"}).size(), linhas) << c.pis << "/" << c.cofins;
        EXPECT_EQ(Linhas({"0150"}).size(), linhas) << c.pis << "/" << c.cofins;
    }
}

// Both details of a bill carry the account of its operation (the CFOP's),
// described once in 0500.
TEST_F(DocumentosTeste, DetalhesDasContasTemAContaDaOperacao) {
    NovaGeracao();
    Utilidade(Energia());
    Telecom(Telefone());
    Utilidade(Energia(7002));
    std::vector<std::string> contas;
    for (const auto& l : Linhas({"C501", "C505", "D501", "D505"}))
        contas.push_back(l.substr(1, 4) + " " + Campos(l).back());
    EXPECT_THAT(contas, ElementsAre("C501 3102", "C505 3102", "C501 3102", "C505 3102", "D501 3103", "D505 3103"));
    EXPECT_THAT(Linhas({"0500"}),
                ElementsAre(::testing::StartsWith("|0500|01032024|04|A|4|3102|Energia elétrica|"),
                            ::testing::StartsWith("|0500|01032024|04|A|4|3103|Telefone e internet|")));
}

TEST_F(DocumentosTeste, SoContasDeUtilidadeCriamC010EOC500FicaSobEle) {
    NovaGeracao();
    Utilidade(Energia(1));
    Utilidade(NaFilial(Energia(2), 3, "11222333000181"));  // same CNPJ: same C010
    Utilidade(NaFilial(Energia(3), 2, "11222333000262"));
    std::vector<std::string> codigos;
    for (const auto& l : Linhas({"C010", "C500", "C501", "C505"})) codigos.push_back(l.substr(0, 6));
    EXPECT_THAT(codigos, ElementsAre("|C010|", "|C500|", "|C501|", "|C505|", "|C500|", "|C501|", "|C505|",  //
                                     "|C010|", "|C500|", "|C501|", "|C505|"));
    EXPECT_THAT(Linhas({"C010"}), ElementsAre("|C010|11222333000181|2|", "|C010|11222333000262|2|"));
}

// Goods invoices and utility bills of two establishments, in the walk's
// order (establishment, entry date): each establishment's C500 families come
// after its C100 families and before the next establishment's C010; telecom
// bills follow the freight documents of their D010 in the same way.
TEST_F(DocumentosTeste, FamiliasC500ED500FicamNoFimDaParteDoSeuEstabelecimento) {
    NovaGeracao();
    auto mercadoria = [&](int filial, const char* cnpj, const char* num) {
        TNotaEntrada ne = NaFilial(Frete(), filial, cnpj);
        Estabelecimento(ne);
        GerarRegC010(Run(), cnpj);
        TRegistroEFD c100;
        AtribuirValor(c100, "REG", "C100");
        AtribuirValor(c100, "NUM_DOC", num);
        Run().Gravar(c100);
        TRegistroEFD c170;
        AtribuirValor(c170, "REG", "C170");
        AtribuirValor(c170, "NUM_ITEM", "1");
        Run().Gravar(c170);
    };
    Utilidade(Energia(11));
    Telecom(Telefone(12));
    mercadoria(1, "11222333000181", "13");
    Transporte(Frete(14));
    Utilidade(Energia(15));
    Telecom(NaFilial(Telefone(21), 2, "11222333000262"));
    mercadoria(2, "11222333000262", "22");
    Utilidade(NaFilial(Energia(23), 2, "11222333000262"));
    Transporte(NaFilial(Frete(24), 2, "11222333000262"));
    mercadoria(2, "11222333000262", "25");

    std::vector<std::string> resumo;
    for (const auto& l : Linhas()) {
        const std::string cod = l.substr(1, 4);
        if (cod[0] != 'C' && cod[0] != 'D') continue;
        const auto campos = Campos(l);
        std::string id = cod == "C010" || cod == "D010"   ? campos[1].substr(8, 4)
                         : cod == "C100"                  ? campos[1]
                         : cod == "C500"                  ? campos[6]
                         : cod == "D100" || cod == "D500" ? campos[8]
                                                          : "";
        if (cod == "D100") id = campos[9].substr(25, 9) == "000001234" ? "frete" : id;
        resumo.push_back(id.empty() ? cod : cod + " " + id);
    }
    EXPECT_THAT(resumo, ElementsAre("C010 0001", "C100 13", "C170", "C500 11", "C501", "C505", "C500 15", "C501",
                                    "C505",  //
                                    "C010 0002", "C100 22", "C170", "C100 25", "C170", "C500 23", "C501", "C505",
                                    "D010 0001", "D100 frete", "D101", "D105", "D500 12", "D501", "D505",  //
                                    "D010 0002", "D100 frete", "D101", "D105", "D500 21", "D501", "D505"));
}

}  // namespace
}  // namespace sped::test
