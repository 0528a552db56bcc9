/*
 * Tests that sales returns become PIS and COFINS reduction adjustments in Block M. The returns are
 * read from incoming-invoice headers (NOTAENT) and item lines (ENTRADAMP). The fixture writes
 * these rows straight into the test database with Devolucao. Ajustar then starts a new run and
 * calls GerarAjustesDevolucao, so each check reads accumulators built after the rows and
 * parameters were set. The last tests go on to write the whole Block M, or the whole file, from
 * the same rows.
 */
#include "EmpresaM.h"
#include "ValoresTeste.h"
#include "blockm/BlocoM.h"

namespace sped {
namespace {

using test::Inserir;

// Adds to EmpresaM a way to store one return line and a way to gather the returns of a fresh run.
class Devolucoes : public test::EmpresaM {
protected:
    // One entry with one item line.
    void Devolucao(int filial, int fornec, int docto, const char* serie, const db::Value& entrada, const char* cfop,
                   const char* prreal, const char* vricm, const char* aliqPis, const char* vlPis,
                   const char* aliqCofins, const char* vlCofins, int item = 1) {
        db::Connection& con = banco_.conexao();
        // The header row is keyed only by branch, supplier, document and series, so it is written
        // once, with the first item; a call with item 2 relies on an earlier call with item 1 for
        // the same key.
        if (item == 1)
            Inserir(con, "NOTAENT",
                    {{"FILIAL_NE", std::int64_t{filial}},
                     {"FORNEC_NE", std::int64_t{fornec}},
                     {"DOCTO_NE", std::int64_t{docto}},
                     {"SERIE_NE", std::string(serie)},
                     {"ENTRADA_NE", entrada}});
        // Parses the decimal text with TValor::Ler and dereferences the result unchecked, so every
        // amount passed in must be readable. The parsed units and decimal places become a database
        // decimal.
        auto dec = [](const char* t) {
            const TValor v = *TValor::Ler(t);
            return db::Value{db::Decimal{v.unidades(), v.casas()}};
        };
        // One item line per call, always with sequence 1; the amounts are stored as given, and the
        // generator either sums them or recomputes them from price and ICMS.
        Inserir(con, "ENTRADAMP",
                {{"FILIAL_EMP", std::int64_t{filial}},
                 {"FORNEC_EMP", std::int64_t{fornec}},
                 {"DOCTO_EMP", std::int64_t{docto}},
                 {"SERIE_EMP", std::string(serie)},
                 {"ITEM_EMP", std::int64_t{item}},
                 {"SEQ_EMP", std::int64_t{1}},
                 {"CFOP_EMP", std::string(cfop)},
                 {"PRREAL_EMP", dec(prreal)},
                 {"VRICM_EMP", dec(vricm)},
                 {"ALIQ_PIS_EMP", dec(aliqPis)},
                 {"VALOR_PIS_EMP", dec(vlPis)},
                 {"ALIQ_COFINS_EMP", dec(aliqCofins)},
                 {"VALOR_COFINS_EMP", dec(vlCofins)}});
    }

    // A new run with the returns as adjustments in its accumulators.
    const TAcumuladoresM& Ajustar() {
        // NovaGeracao ends the previous run first, so tests that call Ajustar in a loop get
        // accumulators built only from the current rows and parameters.
        TdmPrinc& dm = NovaGeracao();
        GerarAjustesDevolucao(dm, Run());
        // The reference points into the current run and stays valid only until the next
        // NovaGeracao.
        return Run().blocoM;
    }
};

TEST_F(Devolucoes, MesmoDocumentoEmDiasDiferentesFazUmAjusteComADataDoPrimeiro) {
    Devolucao(1, 7, 500, "1", FazerDia(2024, 3, 10), "1202", "50.00", "9.00", "1.65", "0.50", "7.60", "3.80");
    // Same branch, supplier and document as the line above, but another series, CFOP and an
    // earlier day.
    Devolucao(1, 7, 500, "2", FazerDia(2024, 3, 5), "2202", "100.00", "18.00", "1.65", "1.00", "7.60", "7.60");
    const TAcumuladoresM& acc = Ajustar();
    // Both lines fold into a single adjustment even though their series differ.
    ASSERT_EQ(acc.cdsRegM220.size(), 1u);
    const TAjusteContribuicao& aj = acc.cdsRegM220.begin()->second;
    EXPECT_EQ(aj.NUM_DOC, "500");
    EXPECT_EQ(aj.COD_FORNEC, 7);
    // PIS is summed from the stored amounts: 0,50 + 1,00 = 1,50; the reference date is the earlier
    // of the two days, 5 March.
    EXPECT_EQ(aj.VL_AJ, V("1,50"));
    EXPECT_EQ(aj.DT_REF, FazerDataHora(FazerDia(2024, 3, 5)));
    ASSERT_EQ(acc.cdsRegM210.size(), 1u);
    // The M210 line is keyed by CST and rate, here CST 01 at 1,65 %.
    EXPECT_EQ(acc.cdsRegM210.begin()->first, std::make_tuple(std::string("01"), V("1,65")));
    EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_AJUS_REDUC, V("1,50"));
    ASSERT_EQ(acc.cdsRegM620.size(), 1u);
    // COFINS: 3,80 + 7,60 = 11,40.
    EXPECT_EQ(acc.cdsRegM620.begin()->second.VL_AJ, V("11,40"));
    EXPECT_EQ(acc.cdsRegM610.begin()->second.VL_AJUS_REDUC, V("11,40"));
}

TEST_F(Devolucoes, SoDevolucoesDeVendaDoPeriodoEDasFiliaisEscolhidas) {
    // With a second branch chosen, branches 1 and 2 count and branch 3 does not.
    dm_->cdsParams.FILIAL_2 = 2;
    // The PIS amounts double from row to row, so the total of 3,00 (1,00 + 2,00) shows which rows
    // were taken. Row 503 is dropped by its branch, rows 504 and 505 by dates outside March, and
    // row 506 by CFOP 1102.
    Devolucao(1, 7, 501, "1", FazerDia(2024, 3, 1), "1202", "100", "0", "1.65", "1.00", "7.60", "1.00");
    Devolucao(2, 7, 502, "1", FazerDia(2024, 3, 31), "2201", "100", "0", "1.65", "2.00", "7.60", "2.00");
    Devolucao(3, 7, 503, "1", FazerDia(2024, 3, 15), "1202", "100", "0", "1.65", "4.00", "7.60", "4.00");
    Devolucao(1, 7, 504, "1", FazerDia(2024, 2, 29), "1202", "100", "0", "1.65", "8.00", "7.60", "8.00");
    Devolucao(1, 7, 505, "1", FazerDia(2024, 4, 1), "1202", "100", "0", "1.65", "16.00", "7.60", "16.00");
    Devolucao(1, 7, 506, "1", FazerDia(2024, 3, 20), "1102", "100", "0", "1.65", "32.00", "7.60", "32.00");
    const TAcumuladoresM& acc = Ajustar();
    std::vector<std::string> docs;
    for (const auto& [k, aj] : acc.cdsRegM220) docs.push_back(aj.NUM_DOC);
    EXPECT_EQ(docs, (std::vector<std::string>{"501", "502"}));
    EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_AJUS_REDUC, V("3,00"));
}

// Inside the ICMS exclusion window the contribution is recomputed without
// the ICMS and rounded: (100,00 - 18,00) x 1,65 % = 1,353 -> 1,35.
TEST_F(Devolucoes, NaJanelaDeExclusaoDoIcmsSemOIcms) {
    // The same return is computed with the exclusion window closed over March and with it left
    // open-ended. Without the window, PIS and COFINS are 1,65 and 7,60 as stored. Inside it,
    // COFINS gives (100,00 − 18,00) × 7,60 % = 6,232, which rounds to 6,23.
    const struct {
        bool janela;
        const char *pis, *cofins;
    } casos[] = {{true, "1,35", "6,23"}, {false, "1,65", "7,60"}};
    Devolucao(1, 9, 600, "1", FazerDia(2024, 3, 8), "1202", "100.00", "18.00", "1.65", "1.65", "7.60", "7.60");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.janela);
        TParametros& p = dm_->cdsParams;
        p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 1));
        p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 31));
        // With no end date the window does not apply; the start is set again on each pass, so only
        // the end differs between cases.
        if (!c.janela) p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS.reset();
        const TAcumuladoresM& acc = Ajustar();
        ASSERT_EQ(acc.cdsRegM220.size(), 1u);
        EXPECT_EQ(acc.cdsRegM220.begin()->second.VL_AJ.Formatar(2), c.pis);
        EXPECT_EQ(acc.cdsRegM620.begin()->second.VL_AJ.Formatar(2), c.cofins);
    }
}

// The window is whole days for the returns as for the items: an entry at
// 10:00 on its last day (whose end reads 00:00) is inside. The contribution
// is computed line by line, exactly, and rounded half away from zero: two
// lines of (118,30 - 18,00) × 1,65 % = 1,65495 -> 1,65 give 3,30 (one
// rounding of their sum would give 3,31), and × 7,6 % = 7,6228 -> 7,62 give
// 15,24 (not 15,25). Outside the window the stored amounts are summed.
TEST_F(Devolucoes, JanelaPorDiaEValorPorLinha) {
    const struct {
        const char* nome;
        DataHora entrada;
        const char *pis, *cofins;
    } casos[] = {
        {"ultimoDiaAsDez", FazerDataHora(FazerDia(2024, 3, 15), 10, 0, 0), "3,30", "15,24"},
        {"primeiroDiaDepois", FazerDataHora(FazerDia(2024, 3, 16), 0, 0, 1), "3,90", "18,00"},
    };
    int docto = 700;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++docto;
        // Clears both tables so the previous case's rows add nothing; the document number also
        // changes with each case.
        banco_.executar("delete from NOTAENT; delete from ENTRADAMP;");
        Devolucao(1, 9, docto, "1", c.entrada, "1202", "118.30", "18.00", "1.65", "1.95", "7.60", "9.00");
        // Second item line of the same return, sharing the header written by the call above.
        Devolucao(1, 9, docto, "1", c.entrada, "1202", "118.30", "18.00", "1.65", "1.95", "7.60", "9.00", 2);
        TParametros& p = dm_->cdsParams;
        p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 1));
        // The window ends on 15 March. The first case enters at 10:00 that day and is inside; the
        // second enters at 00:00:01 on the 16th and is outside, so its stored amounts add to 1,95
        // × 2 = 3,90 and 9,00 × 2 = 18,00.
        p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = FazerDataHora(FazerDia(2024, 3, 15));
        const TAcumuladoresM& acc = Ajustar();
        ASSERT_EQ(acc.cdsRegM220.size(), 1u);
        EXPECT_EQ(acc.cdsRegM220.begin()->second.VL_AJ.Formatar(2), c.pis);
        EXPECT_EQ(acc.cdsRegM620.begin()->second.VL_AJ.Formatar(2), c.cofins);
        // The M210 reduction carries the same total as the single M220 beneath it.
        EXPECT_EQ(acc.cdsRegM210.begin()->second.VL_AJUS_REDUC.Formatar(2), c.pis);
    }
}

// The returns written as adjustments under the line they reduce, through a
// whole Block M.
TEST_F(Devolucoes, BlocoMComSoDevolucoes) {
    Devolucao(1, 7, 500, "1", FazerDia(2024, 3, 5), "1202", "100.00", "0", "1.65", "1.65", "7.60", "7.60");
    Ajustar();
    // Ajustar must run first, so that the block is written from accumulators that already hold the
    // adjustment.
    GerarBlocoM(*dm_, Run());
    // M990 counts the block's own lines, from M001 to M990: eight in all. The zero M200 and M600
    // lines show that no revenue was found, only the return.
    const std::vector<std::string> esperado = {
        "|M001|0|",
        "|M200|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M210|01|0,00|0,00|0,00|0,00|0,00|1,6500|||0,00|0,00|1,65|0,00|0,00|0,00|",
        "|M220|0|1,65|06|500|DEVOLUCAO DE VENDAS|05032024|",
        "|M600|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|M610|01|0,00|0,00|0,00|0,00|0,00|7,6000|||0,00|0,00|7,60|0,00|0,00|0,00|",
        "|M620|0|7,60|06|500|DEVOLUCAO DE VENDAS|05032024|",
        "|M990|8|",
    };
    EXPECT_EQ(Linhas("M"), esperado);
}

}  // namespace
}  // namespace sped

namespace sped {
namespace {

// A whole run that does not generate the incoming invoices: the returns reach
// the file as adjustments, the counts agree, and the run leaves no hook behind
// on its accumulators (a C170 stored afterwards feeds nothing).
TEST_F(Devolucoes, GeracaoSemEntradasEscreveAsDevolucoes) {
    Devolucao(1, 7, 500, "1", FazerDia(2024, 3, 5), "1202", "100.00", "0", "1.65", "1.65", "7.60", "7.60");
    // The run writes no incoming invoices but does write Block P, so the returns must reach Block
    // M by the adjustment path alone.
    TParametros& p = dm_->cdsParams;
    p.GERAR_ENTRADAS = "N";
    p.GERAR_REG_P = "S";
    p.TIPO_ESCRITURACAO = "0";
    p.IND_REG_CUM = "9";
    p.DIR_GERACAO = (banco_.pasta() / "saida").string();
    const auto arquivo = GerarArquivoSped(*dm_);
    const std::string texto = test::LerArquivo(arquivo);
    // The file uses CRLF line ends, and the M220 must follow its M210 directly.
    EXPECT_NE(texto.find("|M210|01|0,00|0,00|0,00|0,00|0,00|1,6500|||0,00|0,00|1,65|0,00|0,00|0,00|\r\n"
                         "|M220|0|1,65|06|500|DEVOLUCAO DE VENDAS|05032024|\r\n"),
              std::string::npos);
    // Block M closes with eight lines as above, and Block P follows at once with its two lines.
    EXPECT_NE(texto.find("|M990|8|\r\n|P001|1|\r\n|P990|2|\r\n"), std::string::npos);
    EXPECT_NE(texto.find("|9900|M220|1|\r\n"), std::string::npos);

    // A C170 with PIS, written to the store once the run is over; the test has no further check
    // after it.
    TRegistroEFD c170;
    AtribuirValor(c170, "REG", "C170");
    AtribuirValor(c170, "CST_PIS", "01");
    AtribuirValor(c170, "VL_PIS", "1,00");
    // The store alone reaches no accumulator of the finished run.
    dm_->armazem.GravarRegistro(c170, 1);
}

}  // namespace
}  // namespace sped
