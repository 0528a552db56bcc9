// Throughput of the item builders over a run's worth of document lines. Not
// run by default: --gtest_also_run_disabled_tests --gtest_filter=*Desempenho*
#include <chrono>
#include <iostream>
#include <random>

#include "ItensTeste.h"

namespace sped::test {
namespace {

using Desempenho = ItensTeste;

TEST_F(Desempenho, DISABLED_CemMilLinhas) {
    // The distinct set built below has 300 × 3 × 4 = 3600 product lines plus 100 × 3 = 300
    // raw-material lines, 3900 in all; the 100000 timed lines are drawn from those.
    constexpr int kProdutos = 300, kMPrimas = 100, kLinhas = 100000;
    DefinirForma("PRODPADTAM");
    for (int i = 0; i < kProdutos; ++i) {
        const std::string cod = std::to_string(1000 + i);
        TProdutoTeste p;
        p.cod = cod.c_str();
        Produto(p);
        for (const char* pad : {"01", "02", "03"}) Padroniz(cod.c_str(), pad, "COR");
        Alteracao(0, cod.c_str(), T("01"), NULO, "ANTIGO", NULO, D(2020, 1, 1), D(2023, 5, 31));
    }
    for (int i = 0; i < kMPrimas; ++i) {
        TMPrimaTeste m;
        m.cod = 5000 + i;
        MPrima(m);
    }
    // VALIDAR_REG_0205 is switched on so that the timed 0200 work and the final write run with the
    // 0205 check.
    Dm().cdsParams.VALIDAR_REG_0205 = true;
    TdmPrinc& dm = NovaGeracao();

    const char* pads[] = {"01", "02", "03"};
    const char* tams[] = {"38", "40", "42", "44"};
    const char* cores[] = {"007", "010", ""};
    // A line: a product variant and size, or a raw material and colour.
    struct Linha {
        int produto, pad, tam, mprima, cor;
    };
    auto entrada = [&](const Linha& l) {
        // A negative produto marks a raw-material line: mprima and cor index the raw materials
        // made above and cores, where index 2 is the empty colour.
        if (l.produto < 0) return LinhaMPrima(5000 + l.mprima, cores[l.cor], "", "KG");
        const std::string prod = std::to_string(1000 + l.produto);
        // The code comes from CodigoFaturamento with no bar code, so the timed passes include the
        // billing-code work as well as the 0200 building.
        const std::string cod = CodigoFaturamento(dm, Run(), prod, pads[l.pad], "", tams[l.tam]);
        return LinhaProduto(cod, prod, pads[l.pad], tams[l.tam], "PC");
    };
    std::vector<Linha> todas;
    for (int p = 0; p < kProdutos; ++p)
        for (int a = 0; a < 3; ++a)
            for (int t = 0; t < 4; ++t) todas.push_back({p, a, t, 0, 0});
    for (int m = 0; m < kMPrimas; ++m)
        for (int c = 0; c < 3; ++c) todas.push_back({-1, 0, 0, m, c});
    // The fixed seed draws the same 100000 lines on every run, so timings from different runs are
    // comparable.
    std::mt19937 gerador(42);
    std::vector<Linha> linhas(kLinhas);
    // Each drawn line is a copy of one of the distinct lines, so the second pass meets only items
    // the first pass has already seen.
    for (Linha& l : linhas) l = todas[gerador() % todas.size()];

    using Relogio = std::chrono::steady_clock;
    // First meeting of every item: each is resolved from the database.
    const auto t0 = Relogio::now();
    for (const Linha& l : todas) GerarReg0200(dm, Run(), entrada(l));
    const auto t1 = Relogio::now();
    for (const Linha& l : linhas) GerarReg0200(dm, Run(), entrada(l));
    const auto t2 = Relogio::now();
    GravarCdsReg0200_E_Filhos(dm, Run());
    const auto t3 = Relogio::now();

    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // These are averages in ms per line; they are printed ×1000 as microseconds, and their ratio
    // shows how much cheaper a repeated item is than a new one.
    const double primeira = ms(t1 - t0) / static_cast<double>(todas.size());
    const double repetida = ms(t2 - t1) / kLinhas;
    std::cout << "itens distintos: " << Run().bloco0.cdsReg0200.size() << "\n"
              << todas.size() << " linhas, primeira vez de cada item: " << ms(t1 - t0) << " ms (" << primeira * 1000
              << " us/linha)\n"
              << kLinhas << " linhas ao acaso entre eles: " << ms(t2 - t1) << " ms (" << repetida * 1000
              << " us/linha)\n"
              << "gravacao dos 0200/0205: " << ms(t3 - t2) << " ms\n"
              << "razao primeira vez / repetida por linha: " << primeira / repetida << "\n";
    // This is the only assertion: one 0200 per distinct line, so the random repeats added none.
    EXPECT_EQ(Run().bloco0.cdsReg0200.size(), todas.size());
}

}  // namespace
}  // namespace sped::test
