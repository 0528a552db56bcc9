// Registers built from the layout: the field list of the file's version,
// values written as each field is declared, unknown names refused at once.
#include "framework/NovoRegistro.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/LeiauteEfd.h"

namespace sped {
namespace {

const TLeiauteEfd& L() { return TLeiauteEfd::Padrao(); }

TEST(NovoRegistro, CamposDaVersaoNaOrdemDoLeiaute) {
    // C500 has CHV_DOCe from layout 006 on: the list follows the version.
    // 15 fields in layout 006 (the last CHV_DOCe), 14 before it.
    EXPECT_EQ(MontarLinha(L().Novo("C500", 6)), "|C500" + std::string(15, '|'));
    EXPECT_EQ(MontarLinha(L().Novo("C500", 5)), "|C500" + std::string(14, '|'));
    EXPECT_EQ(L().Novo("C500", 6).Registro().entradas().back().nome, "CHV_DOCe");
    EXPECT_TRUE(L().Novo("C500", 6).TemCampo("CHV_DOCe"));
    EXPECT_FALSE(L().Novo("C500", 5).TemCampo("CHV_DOCe"));
    EXPECT_FALSE(L().Novo("C500", 6).TemCampo("REG"));  // set by the register itself
    // 0110 has IND_REG_CUM from layout 003 (07/2012) on.
    EXPECT_EQ(MontarLinha(L().Novo("0110", 2)), "|0110||||");
    EXPECT_TRUE(L().Novo("0110", 3).TemCampo("IND_REG_CUM"));
    EXPECT_EQ(MontarLinha(L().Novo("9999", 6)), "|9999||");
}

TEST(NovoRegistro, ValoresComoOCampoDeclara) {
    TNovoRegistro r = L().Novo("P100", 6);
    r.Data("DT_INI", FazerDia(2024, 3, 1))
        .Data("DT_FIN", FazerDia(2024, 3, 31))
        .Valor("VL_REC_TOT_EST", TValor::Unidades(12345, 3))  // 12,345 at 2 places: half away from zero
        .Texto("COD_ATIV_ECON", "123456789")                  // 8 characters at most
        .Valor("VL_REC_ATIV_ESTAB", TValor::Inteiro(7))
        .Valor("VL_EXC", {})
        .Valor("VL_BC_CONT", TValor::Unidades(-5, 3))   // -0,005 -> -0,01
        .Valor("ALIQ_CONT", TValor::Unidades(15, 1))    // 4 places
        .Valor("VL_CONT_APU", TValor::Unidades(-4, 3))  // -0,004 -> 0,00, no sign
        .Texto("COD_CTA", "3.1.01");
    EXPECT_EQ(MontarLinha(r), "|P100|01032024|31032024|12,35|12345678|7,00|0,00|-0,01|1,5000|0,00|3.1.01||");

    TNovoRegistro p200 = L().Novo("P200", 6);
    p200.MesAno("PER_REF", FazerDia(2024, 3, 1)).Valor("VL_TOT_CONT_APU", TValor::Inteiro(1));
    EXPECT_EQ(MontarLinha(p200), "|P200|032024|1,00|||||");

    // A whole-number field takes no decimals.
    TNovoRegistro c990 = L().Novo("C990", 6);
    c990.Valor("QTD_LIN_C", TValor::Unidades(125, 1)).Inteiro("QTD_LIN_C", 42);
    EXPECT_EQ(MontarLinha(c990), "|C990|42|");
    c990.Valor("QTD_LIN_C", TValor::Unidades(125, 1));
    EXPECT_EQ(MontarLinha(c990), "|C990|13|");
}

// Fields set out of the layout's order, the same one twice, and the last
// then the first, still land where the layout puts them.
TEST(NovoRegistro, CamposForaDeOrdem) {
    TNovoRegistro r = L().Novo("P200", 6);
    r.TextoInteiro("COD_REC", "691201")
        .MesAno("PER_REF", FazerDia(2024, 3, 1))
        .TextoInteiro("COD_REC", "585601")
        .Valor("VL_TOT_CONT_APU", TValor::Inteiro(1));
    EXPECT_EQ(MontarLinha(r), "|P200|032024|1,00||||585601|");
    EXPECT_THROW(r.TextoInteiro("NAO_EXISTE", "x"), ErroCampoLeiaute);
    EXPECT_EQ(MontarLinha(r.TextoInteiro("PER_REF", "012024")), "|P200|012024|1,00||||585601|");
}

// An amount at places of its own, whatever the field declares: the
// rate of 1011 (4 places in the layout) at 2, a zero of 0111 (2) at none.
TEST(NovoRegistro, ValorEmCasasProprias) {
    const struct {
        const char* reg;
        const char* campo;
        TValor valor;
        int casas;
        const char* escrito;
    } casos[] = {
        {"1011", "ALIQ_PIS", TValor::Unidades(16525, 4), 2, "1,65"},  // 1,6525 -> 1,65
        {"1011", "ALIQ_PIS", TValor::Unidades(16550, 4), 2, "1,66"},  // half away from zero
        {"1011", "VL_BC_PIS", TValor::Unidades(-5, 3), 2, "-0,01"},
        {"1011", "VL_BC_PIS", TValor::Unidades(-4, 3), 2, "0,00"},  // no sign on a zero
        {"0111", "REC_BRU_CUM", {}, 0, "0"},
        {"M105", "QUANT_BC_PIS", TValor::Unidades(12345, 3), 2, "12,35"},
    };
    for (const auto& c : casos) {
        TNovoRegistro r = L().Novo(c.reg, 6);
        r.ValorCasas(c.campo, c.valor, c.casas);
        EXPECT_EQ(LerValor(r, c.campo), c.escrito) << c.reg << " " << c.campo;
        EXPECT_EQ(r.Codigo(), c.reg);
    }
    EXPECT_THROW(L().Novo("1011", 6).ValorCasas("ALIQ", {}, 2), ErroCampoLeiaute);
}

// A document's identification is written whole: cut, a series or a number
// too long for its field would name another document.
TEST(NovoRegistro, IdentificacaoInteira) {
    TNovoRegistro c100 = L().Novo("C100", 6);
    c100.TextoInteiro("SER", "1234").TextoInteiro("NUM_DOC", "1234567890").Texto("COD_MOD", "551");
    EXPECT_EQ(LerValor(c100, "SER"), "1234");
    EXPECT_EQ(LerValor(c100, "NUM_DOC"), "1234567890");
    EXPECT_EQ(LerValor(c100, "COD_MOD"), "55");
    EXPECT_THROW(c100.TextoInteiro("IND_PAGTO", "0"), ErroCampoLeiaute);  // the layout calls it IND_PGTO
}

TEST(NovoRegistro, NomeDesconhecidoFalhaNaHora) {
    EXPECT_THROW(L().Novo("X999", 6), ErroCampoLeiaute);
    TNovoRegistro r = L().Novo("P100", 6);
    const struct { const char* campo; } casos[] = {{"DT_FIM"}, {"INF_COMPL"}, {"REG"}, {"dt_ini"}, {""}};
    for (const auto& c : casos) {
        try {
            r.Texto(c.campo, "x");
            ADD_FAILURE() << c.campo;
        } catch (const ErroCampoLeiaute& e) {
            EXPECT_EQ(std::string(e.what()), std::string("O registro P100 não tem o campo \"") + c.campo + "\"");
        }
    }
    EXPECT_THROW(r.Valor("VL_NADA", {}), ErroCampoLeiaute);
    EXPECT_THROW(L().Novo("C500", 5).Texto("CHV_DOCe", "1"), ErroCampoLeiaute);
}

}  // namespace
}  // namespace sped
