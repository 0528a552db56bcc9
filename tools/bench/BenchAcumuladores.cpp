/*
 * Benchmarks the Block M accumulator on synthetic C170 registers. Gerar formats every field text
 * beforehand from a fixed-seed generator, so the clock covers only building and feeding registers.
 * Medir times building each register, with or without feeding TAcumuladoresM; MedirSoAcumulo times
 * feeding registers that were built beforehand. execute reads --linhas and runs three alternating
 * rounds, keeping the lowest CPU time of each measure. It prints figures per million registers,
 * together with the register-size sum and the PIS base fed.
 */
#include "BenchAcumuladores.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "blockm/Acumuladores.h"
#include "support/Valor.h"

namespace sped::bench {

namespace {

// CPU time of this thread: the machine may be shared, and waiting for a core
// is no cost of the code measured.
double TempoCpu() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are combined into one double of seconds.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The texts of one synthetic C170, formatted before the clock starts.
struct TextosC170 {
    std::string numItem, codItem, qtd, vlItem, cstPis, aliqPis, vlPis, cstCofins, aliqCofins, vlCofins;
};

std::vector<TextosC170> Gerar(std::int64_t n) {
    // All three tables share the index k, so each register's CST and both rates come from the same
    // profile.
    static constexpr std::array<const char*, 4> kCsts{"01", "01", "06", "50"};
    static constexpr std::array<std::int64_t, 4> kAliqPis{16500, 6500, 21000, 18000};   // ten-thousandths
    static constexpr std::array<std::int64_t, 4> kAliqCof{76000, 30000, 96500, 83000};  // of a percent
    std::vector<TextosC170> v;
    v.reserve(static_cast<std::size_t>(n));
    std::uint64_t semente = 12345;
    for (std::int64_t i = 0; i < n; ++i) {
        // A 64-bit linear congruential step with wrapping arithmetic; the fixed seed gives the
        // same data on every run.
        semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
        // The high bits are taken because the low bits of such a generator repeat with short
        // periods.
        const auto k = static_cast<std::size_t>((semente >> 33) % 4);
        // The item value ranges from 1 to 1 000 000 hundredths, that is, 0.01 to 10 000.00.
        const std::int64_t centavos = static_cast<std::int64_t>((semente >> 20) % 1'000'000) + 1;
        const TValor item = TValor::Unidades(centavos, 2);
        const TValor aliqPis = TValor::Unidades(kAliqPis[k], 4);
        const TValor aliqCof = TValor::Unidades(kAliqCof[k], 4);
        const TValor cem = TValor::Inteiro(100);
        // NUM_ITEM cycles from 1 to 50, and COD_ITEM through 5000 codes. Each tax value is item ×
        // rate / 100, rounded half away from zero to 2 places; an item of 100.00 at PIS rate
        // 1.6500 gives 1.65.
        v.push_back({std::to_string(i % 50 + 1), "ITEM" + std::to_string(i % 5000), "1,00000", item.Formatar(2),
                     kCsts[k], aliqPis.Formatar(4),
                     TValor::Dividir(item * aliqPis, cem, 2, Arredondamento::MeioAfastandoDoZero).Formatar(2), kCsts[k],
                     aliqCof.Formatar(4),
                     TValor::Dividir(item * aliqCof, cem, 2, Arredondamento::MeioAfastandoDoZero).Formatar(2)});
    }
    return v;
}

// A C170 as the incoming and outgoing item steps build it.
void Montar(TRegistroEFD& r, const TextosC170& t) {
    // The caller reuses one register, so it is cleared before the fields are set again in the same
    // order.
    r.clear();
    AtribuirValor(r, "REG", "C170");
    AtribuirValor(r, "NUM_ITEM", t.numItem);
    AtribuirValor(r, "COD_ITEM", t.codItem);
    AtribuirValor(r, "DESCR_COMPL", "");
    AtribuirValor(r, "QTD", t.qtd);
    AtribuirValor(r, "UNID", "UN");
    AtribuirValor(r, "VL_ITEM", t.vlItem);
    AtribuirValor(r, "VL_DESC", "0,00");
    AtribuirValor(r, "IND_MOV", "0");
    AtribuirValor(r, "CST_ICMS", "000");
    AtribuirValor(r, "CFOP", "5102");
    AtribuirValor(r, "COD_NAT", "1");
    AtribuirValor(r, "VL_BC_ICMS", t.vlItem);
    AtribuirValor(r, "ALIQ_ICMS", "18,00");
    AtribuirValor(r, "VL_ICMS", "0,00");
    AtribuirValor(r, "VL_BC_ICMS_ST", "0,00");
    AtribuirValor(r, "ALIQ_ST", "0,00");
    AtribuirValor(r, "VL_ICMS_ST", "0,00");
    AtribuirValor(r, "IND_APUR", "0");
    AtribuirValor(r, "CST_IPI", "99");
    AtribuirValor(r, "COD_ENQ", "");
    AtribuirValor(r, "VL_BC_IPI", "0,00");
    AtribuirValor(r, "ALIQ_IPI", "0,00");
    AtribuirValor(r, "VL_IPI", "0,00");
    AtribuirValor(r, "CST_PIS", t.cstPis);
    AtribuirValor(r, "VL_BC_PIS", t.vlItem);
    AtribuirValor(r, "ALIQ_PIS", t.aliqPis);
    AtribuirValor(r, "QUANT_BC_PIS", "");
    AtribuirValor(r, "ALIQ_PIS_QUANT", "");
    AtribuirValor(r, "VL_PIS", t.vlPis);
    AtribuirValor(r, "CST_COFINS", t.cstCofins);
    AtribuirValor(r, "VL_BC_COFINS", t.vlItem);
    AtribuirValor(r, "ALIQ_COFINS", t.aliqCofins);
    AtribuirValor(r, "QUANT_BC_COFINS", "");
    AtribuirValor(r, "ALIQ_COFINS_QUANT", "");
    AtribuirValor(r, "VL_COFINS", t.vlCofins);
    AtribuirValor(r, "COD_CTA", "3.01.01");
}

// Seconds to build every register, feeding each to `acc` when given.
double Medir(const std::vector<TextosC170>& textos, TAcumuladoresM* acc, std::size_t& controle) {
    TRegistroEFD r;
    // The register object is made before the clock starts and reused for every build.
    const double inicio = TempoCpu();
    for (const TextosC170& t : textos) {
        Montar(r, t);
        if (acc) acc->AcumularContribuicaoC170(r);
        // Summing the sizes gives the build loop a result that is printed at the end.
        controle += r.size();
    }
    return TempoCpu() - inicio;
}

// Seconds to feed `n` registers, taken in turn from a set built beforehand:
// the accumulator's own cost, without building the registers.
double MedirSoAcumulo(const std::vector<TRegistroEFD>& prontos, std::int64_t n, TAcumuladoresM& acc) {
    const double inicio = TempoCpu();
    std::size_t i = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        acc.AcumularContribuicaoC170(prontos[i]);
        // The index wraps around the prebuilt set, so n may exceed its 4096 registers.
        if (++i == prontos.size()) i = 0;
    }
    return TempoCpu() - inicio;
}

}  // namespace

int TBenchAcumuladores::execute(const std::vector<std::string>& args) {
    std::int64_t n = 1'000'000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--linhas" && i + 1 < args.size())
            n = std::stoll(args[++i]);
        else {
            std::fprintf(stderr, "uso: sped-efd-bench acumuladores [--linhas N]\n");
            return 2;
        }
    }
    if (n < 1) {
        std::fprintf(stderr, "--linhas deve ser positivo\n");
        return 2;
    }
    const std::vector<TextosC170> textos = Gerar(n);
    const TParametrosAcumulacao params{"1", "1", {}, {}, ""};
    // At most 4096 registers are prebuilt; fewer when n is smaller.
    std::vector<TRegistroEFD> prontos(std::min<std::size_t>(textos.size(), 4096));
    for (std::size_t i = 0; i < prontos.size(); ++i) Montar(prontos[i], textos[i]);
    std::size_t controle = 0;
    // Alternating rounds; the best of each side.
    double base = 1e300, comAcumulo = 1e300, soAcumulo = 1e300;
    TValor totalPis;
    for (int rodada = 0; rodada < 3; ++rodada) {
        base = std::min(base, Medir(textos, nullptr, controle));
        // A fresh accumulator each round makes every round start from an empty state.
        TAcumuladoresM acc(params);
        comAcumulo = std::min(comAcumulo, Medir(textos, &acc, controle));
        totalPis = TValor{};
        // Only the last round's total survives; it sums VL_BC_CONT over the cdsRegM210 entries.
        for (const auto& [k, l] : acc.cdsRegM210) totalPis += l.VL_BC_CONT;
        TAcumuladoresM acc2(params);
        soAcumulo = std::min(soAcumulo, MedirSoAcumulo(prontos, n, acc2));
    }
    // Example: n = 250 000 gives a factor of 4, so 0.5 CPU seconds prints as 2.000 per million.
    const double porMilhao = 1e6 / static_cast<double>(n);
    std::printf("C170 registers: %lld (control %zu, PIS base fed %s)\n", static_cast<long long>(n), controle,
                totalPis.Formatar(2).c_str());
    std::printf("build only:            %8.3f CPU s per million\n", base * porMilhao);
    std::printf("build and accumulate:  %8.3f CPU s per million\n", comAcumulo * porMilhao);
    std::printf("difference:            %8.3f CPU s per million\n", (comAcumulo - base) * porMilhao);
    std::printf("accumulate only (registers built beforehand): %8.3f CPU s per million\n", soAcumulo * porMilhao);
    std::printf("ratio build+accumulate / build: %.2f; accumulate only / build: %.2f\n", comAcumulo / base,
                soAcumulo / base);
    return 0;
}

}  // namespace sped::bench
