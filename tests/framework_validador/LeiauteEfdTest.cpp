#include "framework/LeiauteEfd.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
    EXPECT_EQ(c170.campos[2].referencia, TReferencia::Item);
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
    EXPECT_EQ(r0150.campos[1].referencia, TReferencia::Nenhuma);  // it defines the code
    EXPECT_EQ(r0150.campos[4].forma, TFormaCampo::Cnpj);
    EXPECT_EQ(r0150.campos[5].forma, TFormaCampo::Cpf);
    const auto& c100 = l.Registro(l.Indice("C100"));
    EXPECT_EQ(c100.campos[3].referencia, TReferencia::Participante);
    EXPECT_EQ(c100.campos[9].forma, TFormaCampo::Data);
    EXPECT_EQ(c100.campos[9].periodo, TLimitePeriodo::AteOFim);
    const auto& p100 = l.Registro(l.Indice("P100"));
    EXPECT_EQ(p100.campos[1].periodo, TLimitePeriodo::Dentro);
}

TEST(LeiauteEfd, TextoQueNaoEUmLeiaute) {
    EXPECT_THROW(TLeiauteEfd::Ler("{"), std::runtime_error);
    EXPECT_THROW(TLeiauteEfd::Ler(R"({"about": {}})"), std::runtime_error);
}

}  // namespace
}  // namespace sped
