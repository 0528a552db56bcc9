#include "framework/LeiauteEfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "framework/RegrasConteudo.h"

namespace sped {
namespace {

TEST(LeiauteEfd, EmbutidoTemOsRegistrosEAsVersoes) {
    const TLeiauteEfd& l = TLeiauteEfd::Padrao();
    EXPECT_EQ(l.OrdemBlocos(), "0ACDFIMP19");
    ASSERT_GE(l.Indice("0000"), 0);
    EXPECT_EQ(l.Indice("X123"), -1);
    EXPECT_EQ(l.Indice("C17"), -1);
    const auto& c170 = l.Registro(l.Indice("C170"));
    EXPECT_EQ(c170.pai, "C100");
    EXPECT_EQ(c170.nivel, 4);
    EXPECT_EQ(c170.campos.size(), 37u);
    EXPECT_EQ(c170.campos[2].nome, "COD_ITEM");
    EXPECT_EQ(c170.campos[6].decimais, 2);
    ASSERT_FALSE(l.Versoes().empty());
    EXPECT_EQ(l.Versoes().back().codVer, 6);
    EXPECT_EQ(l.Versoes().back().inicio, FazerDia(2020, 1, 1));
}

TEST(LeiauteEfd, CamposPorVersao) {
    const auto& m210 = TLeiauteEfd::Padrao().Registro(TLeiauteEfd::Padrao().Indice("M210"));
    EXPECT_EQ(m210.CamposDaVersao(6).size(), 16u);
    EXPECT_EQ(m210.CamposDaVersao(5).size(), 16u);
    EXPECT_EQ(m210.CamposDaVersao(4).size(), 13u);
    EXPECT_EQ(m210.CamposDaVersao(4)[12].nome, "VL_CONT_PER");
    const auto& o110 = TLeiauteEfd::Padrao().Registro(TLeiauteEfd::Padrao().Indice("0110"));
    EXPECT_EQ(o110.CamposDaVersao(2).size(), 4u);
    EXPECT_EQ(o110.CamposDaVersao(3).size(), 5u);
}

TEST(LeiauteEfd, FormasDosCampos) {
    const TLeiauteEfd& l = TLeiauteEfd::Padrao();
    const auto& r0150 = l.Registro(l.Indice("0150"));
    EXPECT_EQ(r0150.campos[4].forma, TFormaCampo::Cnpj);
    EXPECT_EQ(r0150.campos[5].forma, TFormaCampo::Cpf);
    const auto& c100 = l.Registro(l.Indice("C100"));
    EXPECT_EQ(c100.campos[9].forma, TFormaCampo::Data);
    EXPECT_EQ(c100.campos[16].forma, TFormaCampo::Texto);  // IND_FRT, a code
    const auto& p200 = l.Registro(l.Indice("P200"));
    EXPECT_EQ(p200.campos[1].forma, TFormaCampo::MesAno);
}

// What the layout's JSON lacks comes from the rules' data: which register
// defines each code and where it is known, which dates may not pass the
// period, which register opens an establishment's part.
TEST(LeiauteEfd, CodigosEDatasDosDados) {
    const TRegrasConteudo& r = TRegrasConteudo::Padrao();
    ASSERT_NE(r.Codigo("COD_ITEM"), nullptr);
    EXPECT_EQ(r.Codigo("COD_ITEM")->registro, "0200");
    EXPECT_TRUE(r.Codigo("COD_PART")->porEstabelecimento);
    EXPECT_EQ(r.Codigo("UNID_INV")->registro, "0190");
    EXPECT_FALSE(r.Codigo("COD_CTA")->porEstabelecimento);
    EXPECT_EQ(r.Codigo("VL_ITEM"), nullptr);
    EXPECT_NE(std::find(r.datasAteOFim.begin(), r.datasAteOFim.end(), "DT_DOC"), r.datasAteOFim.end());
    EXPECT_EQ(r.definicaoEstabelecimento, (std::pair<std::string, std::string>{"0140", "CNPJ"}));
    // Every register and field the data names is one the layout has.
    const TLeiauteEfd& l = TLeiauteEfd::Padrao();
    for (const auto& c : r.codigos) EXPECT_GE(l.Indice(c.registro), 0) << c.registro;
    for (const auto& [reg, campo] : r.aberturasEstabelecimento) EXPECT_GE(l.Indice(reg), 0) << reg;
}

TEST(LeiauteEfd, TextoQueNaoEUmLeiaute) {
    EXPECT_THROW(TLeiauteEfd::Ler("{"), std::runtime_error);
    EXPECT_THROW(TLeiauteEfd::Ler(R"({"about": {}})"), std::runtime_error);
}

}  // namespace
}  // namespace sped
