/*
 * Checks the formatting helpers against fixed expectations. FormatarValor writes a double with a
 * comma and a set number of decimal places. LerValorNumerico and ConverterValorNumerico read that
 * form back. ArredondarValor rounds a half away from zero. FormatarData, FormatarMesAno and the
 * text cleaners shape dates and strings. The tests are independent, except that NaoDependeDoLocale
 * switches the process locale and must put it back. The round-trip test ties the writer and the
 * reader together: whatever FormatarValor emits must parse to a value that formats to the same
 * text.
 */
#include "framework/Formatacao.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace sped {
namespace {

// One row of the formatting table: casas is the count of decimal places, valor is the input, and
// esperado is the exact text FormatarValor must return.
struct CasoValor {
    int casas;
    double valor;
    const char* esperado;
};

// Expected texts: the value's shortest decimal text (the figure its writer
// meant), half away from zero at the last written place; magnitudes beyond
// the exact type from the binary expansion at 18 significant digits.
TEST(FormatarValor, TabelaDeCasos) {
    // Worked rows: 1.005 is stored slightly below 1.005, yet the expected text rounds the written
    // figure and gives 1,01. -0.004 at two places rounds to zero, and the sign is dropped to give
    // 0,00.
    const CasoValor casos[] = {
        {2, 0.0, "0,00"},
        {2, -0.0, "0,00"},
        {2, -3.456, "-3,46"},
        {2, -0.004, "0,00"},
        {2, -0.006, "-0,01"},
        {2, -0.005, "-0,01"},
        {2, 1234567.891, "1234567,89"},
        {0, 2.5, "3"},
        {0, -2.5, "-3"},
        {0, 15.0, "15"},
        {0, 0.5, "1"},
        {0, 0.49999999999999994, "0"},
        {2, 0.5, "0,50"},
        {2, 0.01, "0,01"},
        // Written halves whose binary value lies just below: rounded as written.
        {2, 1.005, "1,01"},
        {2, -1.005, "-1,01"},
        {2, 2.675, "2,68"},
        {2, 0.045, "0,05"},
        {2, 1.115, "1,12"},
        {3, 1.0005, "1,001"},
        // Exact halves: away from zero.
        {2, 0.125, "0,13"},
        {2, -0.125, "-0,13"},
        {3, -7.0625, "-7,063"},
        {0, 1e15 + 0.5, "1000000000000001"},
        // The neighbours of 0.125.
        {2, 0.12499999999999999, "0,12"},
        {2, 0.12500000000000003, "0,13"},
        // Carry into a new integer digit.
        {2, 99.995, "100,00"},
        {2, -99.995, "-100,00"},
        {0, 9.5, "10"},
        {0, 999999.5, "1000000"},
        // 1020283095120.7449951171875 is written 1020283095120.745.
        {2, 1020283095120.745, "1020283095120,75"},
        {3, 13955085186.2535, "13955085186,254"},
        // At 1e15 doubles are 0.125 apart: 1e15 + 0.125 is written 1e15 + 0.1.
        {2, 1e15 + 0.125, "1000000000000000,10"},
        // More integer digits than the pattern's eleven: written in full.
        {2, 1e20, "100000000000000000000,00"},
        {0, 1e22, "10000000000000000000000"},
        // Other place counts.
        {4, 5e-05, "0,0001"},
        {4, 4.999e-05, "0,0000"},
        {5, 123.456785, "123,45679"},
        {6, 5e-07, "0,000001"},
        {6, -5e-07, "-0,000001"},
        {6, 3.1415926535, "3,141593"},
        {4, 1.23456789e-10, "0,0000"},
        {2, 5e-324, "0,00"},
    };
    // The failure message prints casas and valor, so a broken row can be found in the table.
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarValor(c.casas, c.valor), c.esperado) << "casas " << c.casas << ", valor " << c.valor;
    }
}

TEST(FormatarValor, MaiorDoubleEscritoPorInteiro) {
    // The integer part of DBL_MAX has 309 digits. Its first 18 significant digits, rounded, end in
    // 571 and are followed by 291 zeros; the two decimals come last.
    const std::string esperado = "179769313486231571" + std::string(291, '0') + ",00";
    EXPECT_EQ(FormatarValor(2, std::numeric_limits<double>::max()), esperado);
    EXPECT_EQ(FormatarValor(2, -std::numeric_limits<double>::max()), "-" + esperado);
}

TEST(FormatarValor, NaoDependeDoLocale) {
    // A locale with a comma or thousands grouping must not change the text.
    const char* anterior = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the buffer that the returned
    // pointer refers to.
    const std::string salvo = anterior ? anterior : "C";
    // Tries two locales that use a comma as the decimal separator. If neither is installed, the
    // locale is left as it was and the test is skipped.
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a comma installed";
    // Writing, rounding and reading must each give the same result as under the C locale.
    EXPECT_EQ(FormatarValor(2, 1234567.891), "1234567,89");
    EXPECT_DOUBLE_EQ(ArredondarValor(1.005, 2, Arredondamento::MeioAfastandoDoZero), 1.01);
    EXPECT_DOUBLE_EQ(LerValorNumerico("1234,5"), 1234.5);
    // EXPECT failures do not leave the test early, so a mismatch above still reaches this restore.
    std::setlocale(LC_ALL, salvo.c_str());
}

TEST(FormatarValor, RecusaValoresNaoFinitosECasasInvalidas) {
    // NaN and infinity have no decimal text, so FormatarValor throws instead of writing one.
    EXPECT_THROW(FormatarValor(2, std::nan("")), std::invalid_argument);
    EXPECT_THROW(FormatarValor(2, std::numeric_limits<double>::infinity()), std::invalid_argument);
    // -1 and 19 both lie outside the accepted range of place counts.
    EXPECT_THROW(FormatarValor(-1, 1.0), std::invalid_argument);
    EXPECT_THROW(FormatarValor(19, 1.0), std::invalid_argument);
}

TEST(LerValorNumerico, LeOQueFormatarValorEscreve) {
    for (double v : {0.0, 1.5, -3.46, 1234567.89, 0.0001, 1e20, 15.0}) {
        for (int casas : {0, 2, 4}) {
            const std::string texto = FormatarValor(casas, v);
            // Only the texts are compared, not the doubles. For example, 1.5 at zero places gives
            // "2", reading that gives 2.0, and formatting 2.0 again gives "2".
            EXPECT_EQ(FormatarValor(casas, LerValorNumerico(texto)), texto);
        }
    }
    EXPECT_DOUBLE_EQ(LerValorNumerico("-1234,56"), -1234.56);
    // Blanks around the number are accepted when reading.
    EXPECT_DOUBLE_EQ(LerValorNumerico(" 7,5 "), 7.5);
    EXPECT_DOUBLE_EQ(LerValorNumerico("15"), 15.0);
}

TEST(LerValorNumerico, TextoMalFormadoLevantaErro) {
    // Rejected forms: an empty or blank-only text, a lone sign or comma, a dot used for thousands,
    // a second comma, letters, an exponent, a doubled or plus sign, an inner blank, and hex.
    for (const char* texto : {"", " ", "-", ",", "1.234,56", "1,2,3", "12a", "1e5", "--1", "+1", "1 000", "0x10"}) {
        EXPECT_THROW(LerValorNumerico(texto), std::invalid_argument) << '"' << texto << '"';
        // ConverterValorNumerico is the non-throwing form: for each of these texts it returns an
        // empty optional.
        EXPECT_FALSE(ConverterValorNumerico(texto).has_value()) << '"' << texto << '"';
    }
    try {
        LerValorNumerico("12a");
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The message must quote the offending text, so the caller can see which value failed.
        EXPECT_NE(std::string(e.what()).find("\"12a\""), std::string::npos);
    }
}

struct CasoArredondar {
    double valor;
    int casas;
    double esperado;
};

TEST(ArredondarValor, MetadeParaLongeDoZero) {
    // The last row shows that 1e15 + 0.5 is exact at that magnitude, so the half rounds away from
    // zero to the next integer.
    const CasoArredondar casos[] = {
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.5, 0, 1.0},
        {-0.5, 0, -1.0},
        {1.005, 2, 1.01},
        {-1.005, 2, -1.01},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {0.124999, 2, 0.12},
        {2.675, 2, 2.68},
        {1.115, 2, 1.12},
        {0.045, 2, 0.05},
        {1.0005, 3, 1.001},
        {0.00005, 4, 0.0001},
        {123.4567, 2, 123.46},
        {99.995, 2, 100.0},
        {1234567.891, 2, 1234567.89},
        {0.0, 2, 0.0},
        {15.0, 0, 15.0},
        {1e15 + 0.5, 0, 1e15 + 1},
    };
    for (const auto& c : casos) {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a literal such as 0.13 stands
        // for the nearest double.
        EXPECT_DOUBLE_EQ(ArredondarValor(c.valor, c.casas, Arredondamento::MeioAfastandoDoZero), c.esperado)
            << c.valor << " a " << c.casas;
    }
}

TEST(ArredondarValor, SemZeroNegativoENaoFinitosIntactos) {
    // A small negative that rounds to zero must come back as +0, in line with the unsigned "0,00"
    // text.
    EXPECT_FALSE(std::signbit(ArredondarValor(-0.004, 2, Arredondamento::MeioAfastandoDoZero)));
    EXPECT_FALSE(std::signbit(ArredondarValor(-0.0, 2, Arredondamento::MeioAfastandoDoZero)));
    // Unlike FormatarValor, ArredondarValor returns NaN and infinity unchanged instead of
    // throwing.
    EXPECT_TRUE(std::isnan(ArredondarValor(std::nan(""), 2, Arredondamento::MeioAfastandoDoZero)));
    EXPECT_EQ(ArredondarValor(std::numeric_limits<double>::infinity(), 2, Arredondamento::MeioAfastandoDoZero),
              std::numeric_limits<double>::infinity());
}

TEST(FormatarData, DiaMesAno) {
    EXPECT_EQ(FormatarData(FazerDia(2021, 1, 31)), "31012021");
    EXPECT_EQ(FormatarData(FazerDia(2024, 12, 5)), "05122024");
    // The last millisecond of a day still writes that day: only the date is written, as DDMMYYYY.
    EXPECT_EQ(FormatarData(FazerDataHora(FazerDia(2021, 1, 31), 23, 59, 59, 999)), "31012021");
    // Before 1970 the day is still the calendar day, not the next one.
    EXPECT_EQ(FormatarData(FazerDataHora(FazerDia(1969, 12, 31), 18)), "31121969");
    // FormatarMesAno writes MMYYYY; the day and the time are ignored.
    EXPECT_EQ(FormatarMesAno(FazerDia(2021, 3, 1)), "032021");
    EXPECT_EQ(FormatarMesAno(FazerDataHora(FazerDia(2021, 11, 30), 12)), "112021");
}

TEST(Textos, SomenteNumeros) {
    // Every non-digit byte is dropped and a leading zero is kept.
    EXPECT_EQ(SomenteNumeros("(11) 3456-7890"), "1134567890");
    EXPECT_EQ(SomenteNumeros("01.234-567"), "01234567");
    EXPECT_EQ(SomenteNumeros("sem dígitos"), "");
    EXPECT_EQ(SomenteNumeros("\xB2\xB3"), "");  // superscript two and three are not digits
}

TEST(Textos, LimparTexto) {
    // A tab becomes a blank and a pipe becomes a slash.
    EXPECT_EQ(LimparTexto("a\tb|c"), "a b/c");
    // CR, LF and other control bytes each become one blank, so the length is kept.
    EXPECT_EQ(LimparTexto("linha\r\nnova\x1F"), "linha  nova ");
    EXPECT_EQ(LimparTexto("ação "), "ação ");  // accented bytes are above 127 and stay
    // Byte 0 passes through unchanged; the length-taking constructor is what lets the string hold
    // it.
    EXPECT_EQ(LimparTexto(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Textos, RemoverQuebras) {
    EXPECT_EQ(RemoverQuebras("um\r\ndois\r\ntrês"), "umdoistrês");
    // A lone CR or a lone LF is kept; only the CR LF pair is removed.
    EXPECT_EQ(RemoverQuebras("so\rCR e so\nLF"), "so\rCR e so\nLF");
    // LF followed by CR is the reverse order, so it is not a pair and stays.
    EXPECT_EQ(RemoverQuebras("\n\r"), "\n\r");
    // One pass: removing a pair does not join a new one.
    EXPECT_EQ(RemoverQuebras("a\r\r\n\nb"), "a\r\nb");
}

}  // namespace
}  // namespace sped
