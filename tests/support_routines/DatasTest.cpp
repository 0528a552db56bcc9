/*
 * Checks TData month arithmetic and the parts of a month it reports, each against a table of
 * dates. Adding months keeps the time of day and moves a day the target month lacks to that
 * month's last day, subtracting a negative count must give the same result, and each step clamps
 * on its own without remembering the lost day.
 */
#include "support/Datas.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace sped {
namespace {

using namespace std::chrono;

// E.g. 31 Jan 2023 plus 1 gives 28 Feb, but in 2024 gives 29 Feb; 1900 is no leap year and 2000
// is; 31 Jan 2024 minus 2 gives 30 Nov 2023.
TEST(TData, AdicionarMesesLevaODiaQueFaltaAoUltimoDoMes) {
    // start, months, expected (the time of day 13:14:15.678 must stay)
    const std::vector<std::tuple<Dia, int, Dia>> casos = {
        {FazerDia(2023, 1, 31), 1, FazerDia(2023, 2, 28)},    {FazerDia(2024, 1, 31), 1, FazerDia(2024, 2, 29)},
        {FazerDia(2024, 2, 29), 12, FazerDia(2025, 2, 28)},   {FazerDia(2024, 2, 29), 48, FazerDia(2028, 2, 29)},
        {FazerDia(1900, 1, 31), 1, FazerDia(1900, 2, 28)},    {FazerDia(2000, 1, 31), 1, FazerDia(2000, 2, 29)},
        {FazerDia(2023, 3, 31), 1, FazerDia(2023, 4, 30)},    {FazerDia(2023, 11, 30), 2, FazerDia(2024, 1, 30)},
        {FazerDia(2023, 12, 15), 1, FazerDia(2024, 1, 15)},   {FazerDia(2023, 5, 31), 0, FazerDia(2023, 5, 31)},
        {FazerDia(2023, 3, 31), -1, FazerDia(2023, 2, 28)},   {FazerDia(2024, 1, 31), -2, FazerDia(2023, 11, 30)},
        {FazerDia(2024, 1, 15), -13, FazerDia(2022, 12, 15)}, {FazerDia(2023, 1, 31), 25, FazerDia(2025, 2, 28)},
    };
    for (const auto& [inicio, meses, esperado] : casos) {
        TData data(FazerDataHora(inicio, 13, 14, 15, 678));
        data.AdicionarMeses(meses);
        EXPECT_EQ(data.Data(), FazerDataHora(esperado, 13, 14, 15, 678)) << meses;

        TData volta(FazerDataHora(inicio, 13, 14, 15, 678));
        volta.SubtrairMeses(-meses);
        EXPECT_EQ(volta.Data(), data.Data()) << meses;
    }
}

TEST(TData, MesesSeguidosNaoRecuperamODiaPerdido) {
    TData data(FazerDataHora(FazerDia(2023, 1, 31)));
    data.AdicionarMeses(1).AdicionarMeses(1);
    // 31 Jan becomes 28 Feb, and 28 Feb plus one month is 28 Mar, not 31 Mar.
    EXPECT_EQ(data.Data(), FazerDataHora(FazerDia(2023, 3, 28)));
}

TEST(TData, PartesDoMes) {
    const std::vector<std::tuple<Dia, int, int, int>> casos = {
        {FazerDia(2024, 2, 10), 2024, 2, 29},   {FazerDia(2023, 2, 28), 2023, 2, 28},
        {FazerDia(1900, 2, 1), 1900, 2, 28},    {FazerDia(2000, 2, 1), 2000, 2, 29},
        {FazerDia(2023, 12, 31), 2023, 12, 31}, {FazerDia(2023, 4, 30), 2023, 4, 30},
        {FazerDia(1969, 12, 31), 1969, 12, 31},
    };
    for (const auto& [dia, ano, mes, dias] : casos) {
        // A time just before midnight checks that no part rolls into the next day; 1969-12-31
        // checks a day before the 1970 epoch.
        const TData data(FazerDataHora(dia, 23, 59, 59, 999));
        EXPECT_EQ(data.Ano(), ano);
        EXPECT_EQ(data.Mes(), mes);
        EXPECT_EQ(data.DiasNoMes(), dias);
        const Dia primeiro = FazerDia(ano, static_cast<unsigned>(mes), 1);
        // PrimeiroDia is the first day with no time given, while UltimoDia is the last day at
        // 23:59:59.999.
        EXPECT_EQ(data.PrimeiroDia(), FazerDataHora(primeiro));
        EXPECT_EQ(
            data.UltimoDia(),
            FazerDataHora(FazerDia(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dias)), 23, 59, 59, 999));
    }
}

TEST(TData, DefinirDataTrocaOValor) {
    TData data(FazerDataHora(FazerDia(2023, 1, 1)));
    data.DefinirData(FazerDataHora(FazerDia(2020, 6, 7), 8));
    // Mes follows the new value: 6, not the 1 of the first date.
    EXPECT_EQ(data.Data(), FazerDataHora(FazerDia(2020, 6, 7), 8));
    EXPECT_EQ(data.Mes(), 6);
}

}  // namespace
}  // namespace sped
