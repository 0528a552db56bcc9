#include "framework/LeiauteEfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "framework/Formatacao.h"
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

// The version a file takes for its period, the first period of Block I and
// the fields that came with a version: all from the layout's data.
TEST(LeiauteEfd, VersaoDoPeriodo) {
    const TLeiauteEfd& l = TLeiauteEfd::Padrao();
    const struct {
        Dia fim;
        int codVer;
    } casos[] = {
        {FazerDia(2010, 12, 31), 2}, {FazerDia(2011, 4, 30), 2}, {FazerDia(2012, 6, 30), 2},
        {FazerDia(2012, 7, 31), 3},  {FazerDia(2018, 5, 31), 3}, {FazerDia(2018, 6, 30), 4},
        {FazerDia(2018, 12, 31), 4}, {FazerDia(2019, 1, 31), 5}, {FazerDia(2019, 12, 31), 5},
        {FazerDia(2020, 1, 31), 6},  {FazerDia(2024, 3, 31), 6},
    };
    for (const auto& c : casos) EXPECT_EQ(l.VersaoDoPeriodo(c.fim), c.codVer) << FormatarMesAno(c.fim);
    EXPECT_EQ(l.InicioBloco('I'), FazerDia(2013, 7, 1));
    EXPECT_EQ(l.InicioBloco('C'), std::nullopt);
    EXPECT_TRUE(l.TemCampo("C500", 6, "CHV_DOCe"));
    EXPECT_FALSE(l.TemCampo("C500", 5, "CHV_DOCe"));
    EXPECT_FALSE(l.TemCampo("C500", 6, "NAO_HA"));
    EXPECT_FALSE(l.TemCampo("X999", 6, "REG"));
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

// The place of each register from the layout's tree: its family (level-2
// ancestor), whether the family is kept per establishment, and the group
// inside the establishment's part (level-3 ancestor).
TEST(LeiauteEfd, LugarDeCadaRegistro) {
    const TLeiauteEfd& l = TLeiauteEfd::Padrao();
    struct Caso {
        const char* codigo;
        const char* familia;
        bool porEstabelecimento;
        const char* grupo;  // empty: group 0
    };
    const Caso casos[] = {
        {"0000", "0000", false, ""},    {"0001", "0001", false, ""},    {"0110", "0110", false, ""},
        {"0111", "0110", false, ""},    {"0140", "0140", true, ""},     {"0145", "0140", true, "0145"},
        {"0150", "0140", true, "0150"}, {"0205", "0140", true, "0200"}, {"0450", "0140", true, "0450"},
        {"0500", "0500", false, ""},    {"0990", "0990", false, ""},    {"C001", "C001", false, ""},
        {"C010", "C010", true, ""},     {"C170", "C010", true, "C100"}, {"C120", "C010", true, "C100"},
        {"C505", "C010", true, "C500"}, {"C990", "C990", false, ""},    {"D105", "D010", true, "D100"},
        {"D501", "D010", true, "D500"}, {"M220", "M200", false, ""},    {"M105", "M100", false, ""},
        {"P010", "P010", true, ""},     {"P100", "P010", true, "P100"}, {"P200", "P200", false, ""},
        {"1011", "1010", false, ""},    {"9900", "9900", false, ""},    {"9999", "9999", false, ""},
    };
    for (const Caso& c : casos) {
        const TLugarRegistro lugar = l.Lugar(c.codigo);
        EXPECT_EQ(lugar.familia, l.Lugar(c.familia).familia) << c.codigo;
        EXPECT_EQ(lugar.porEstabelecimento, c.porEstabelecimento) << c.codigo;
        if (*c.grupo) {
            EXPECT_EQ(lugar.grupo, l.Lugar(c.grupo).grupo) << c.codigo;
            EXPECT_GT(lugar.grupo, 0) << c.codigo;
        } else {
            EXPECT_EQ(lugar.grupo, 0) << c.codigo;
        }
    }
    // Families in file order: by the block order, Block I between F and M
    // wherever the layout lists it; inside a block, as the layout lists them.
    const char* emOrdem[] = {"0000", "0001", "0100", "0110", "0140", "0500", "0990", "A001", "A990", "C001",
                             "C010", "C990", "D001", "D010", "D990", "F001", "F990", "I001", "I990", "M001",
                             "M100", "M200", "M400", "M500", "M600", "M800", "M990", "P001", "P010", "P200",
                             "P990", "1001", "1010", "1100", "1500", "1990", "9001", "9900", "9990", "9999"};
    for (std::size_t i = 1; i < std::size(emOrdem); ++i)
        EXPECT_LT(l.Lugar(emOrdem[i - 1]).familia, l.Lugar(emOrdem[i]).familia) << emOrdem[i];
    // Inside an establishment's part the groups follow the layout too.
    EXPECT_LT(l.Lugar("0145").grupo, l.Lugar("0150").grupo);
    EXPECT_LT(l.Lugar("0190").grupo, l.Lugar("0200").grupo);
    EXPECT_LT(l.Lugar("0400").grupo, l.Lugar("0450").grupo);
    EXPECT_LT(l.Lugar("C110").grupo, l.Lugar("C501").grupo);
    // A code the layout does not know goes where 0000 goes.
    EXPECT_EQ(l.Lugar("X999"), l.Lugar("0000"));
    EXPECT_EQ(l.Lugar("C18"), l.Lugar("0000"));
}

// The establishment registers are data of the layout: a layout read from
// text takes them from there, and the places follow.
TEST(LeiauteEfd, EstabelecimentoVemDoTexto) {
    const char* base = R"({"about": {"file_format": {"block_order": ["0", "9"]}, "versions": []}, "registers": {
        "0000": {"block": "0", "level": 0, "parent": null, "occurrence_table": "1", "register_obligation": "O",
                 "fields": []},
        "0001": {"block": "0", "level": 1, "parent": "0000", "occurrence_table": "1", "register_obligation": "O",
                 "fields": []},
        "0300": {"block": "0", "level": 2, "parent": "0001", "occurrence_table": "V", "register_obligation": "O",
                 "fields": [] ESTAB},
        "0200": {"block": "0", "level": 2, "parent": "0001", "occurrence_table": "V", "register_obligation": "O",
                 "fields": []},
        "0310": {"block": "0", "level": 3, "parent": "0300", "occurrence_table": "1:N", "register_obligation": "O",
                 "fields": []},
        "9999": {"block": "9", "level": 0, "parent": null, "occurrence_table": "1", "register_obligation": "O",
                 "fields": []}}})";
    auto ler = [&](std::string_view estab) {
        std::string texto = base;
        texto.replace(texto.find("ESTAB"), 5, estab);
        return TLeiauteEfd::Ler(texto);
    };
    const TLeiauteEfd com = ler(R"(, "establishment": true)");
    const TLeiauteEfd sem = ler("");
    EXPECT_TRUE(com.Registro(com.Indice("0300")).estabelecimento);
    EXPECT_TRUE(com.Lugar("0310").porEstabelecimento);
    EXPECT_NE(com.Lugar("0310").grupo, 0);
    EXPECT_EQ(com.Lugar("0300").grupo, 0);
    EXPECT_FALSE(sem.Lugar("0310").porEstabelecimento);
    EXPECT_EQ(sem.Lugar("0310").grupo, 0);
    // The order of the text, not the order of the codes: 0300 before 0200.
    EXPECT_LT(com.Lugar("0300").familia, com.Lugar("0200").familia);
    EXPECT_EQ(com.Lugar("0310").familia, com.Lugar("0300").familia);
    EXPECT_LT(com.Lugar("0200").familia, com.Lugar("9999").familia);
}

TEST(LeiauteEfd, TextoQueNaoEUmLeiaute) {
    EXPECT_THROW(TLeiauteEfd::Ler("{"), std::runtime_error);
    EXPECT_THROW(TLeiauteEfd::Ler(R"({"about": {}})"), std::runtime_error);
}

}  // namespace
}  // namespace sped
