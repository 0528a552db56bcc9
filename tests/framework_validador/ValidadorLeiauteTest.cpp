/*
 * Tests the EFD layout check by breaking a known clean file and comparing the problems reported.
 * Each test takes a fresh copy of the lines from ArquivoLimpo, edits it with the helpers (Trocar,
 * MudarCampo, Recontar, Juntar), and runs ValidarTexto, ValidarArquivo, a TValidadorLeiaute fed in
 * pieces, or the post-run checks. The kCasos table drives a parameterized test that expects
 * exactly one problem, or two when a second one must follow, with its line, register, field,
 * message part, kind and severity. The kCasosCampo table checks field shapes one field at a time.
 * Other tests check chunking, disk reading, problem limits, layout versions, non-regular files and
 * isolated lines.
 */
#include "framework/ValidadorLeiaute.h"

#include "ArquivoEfdLimpo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sped {
namespace {

using test::ArquivoLimpo;
using test::Juntar;
using test::MudarCampo;
using test::Posicao;
using test::Recontar;
using test::Trocar;

// Renders each problem with TextoProblema in the order of r.problemas; the tests use it both in
// failure messages and to compare whole results, so two results are equal here only if they have
// the same problems in the same order.
std::vector<std::string> Textos(const TResultadoValidacao& r) {
    std::vector<std::string> t;
    for (const auto& p : r.problemas) t.push_back(TextoProblema(p));
    return t;
}

// The clean file is the base of every other case, so it must give no problem at all and have the
// 85 lines the expected line numbers below assume.
TEST(ValidadorLeiaute, ArquivoLimpoNaoTemProblema) {
    const auto r = ValidarTexto(Juntar(ArquivoLimpo()));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.linhas, 85);
    // Counting again gives the same file.
    auto linhas = ArquivoLimpo();
    // Recontar on untouched lines must change nothing; otherwise the clean file's Block 9 and
    // closing counts would be wrong, and every case that recounts would start from a different
    // file.
    Recontar(linhas);
    EXPECT_EQ(linhas, ArquivoLimpo());
}
// One broken file and the single problem it must give. nome becomes the gtest test name; arquivo
// builds the whole text only when the test runs.
struct TCasoQuebrado {
    const char* nome;
    std::function<std::string()> arquivo;
    // Line of the problem in the changed file; 0 for a problem of the whole file, as in Falta9900.
    std::int64_t linha;
    // Empty for a problem of the raw line rather than of a register, as in SemCR.
    const char* reg;
    // 0 when the problem is about the line or the register and not one field.
    int campo;
    const char* mensagem;        // part of the message
    const char* tipo = nullptr;  // the kind it is counted under, when the case says
    TSeveridade severidade = TSeveridade::Erro;
    const char* tambem = nullptr;  // part of a second problem that necessarily follows
};

// Applies the change to a fresh copy of the clean lines and joins them with their line ends; the
// Block 9 and closing counts stay those of the clean file.
std::string Mudar(const std::function<void(std::vector<std::string>&)>& mudanca) {
    auto linhas = ArquivoLimpo();
    mudanca(linhas);
    return Juntar(linhas);
}

// The same, with the counts written again after lines were added or removed.
std::string MudarERecontar(const std::function<void(std::vector<std::string>&)>& mudanca) {
    auto linhas = ArquivoLimpo();
    mudanca(linhas);
    // Rewriting the counts here keeps a case that adds or removes lines down to the one problem it
    // is written for.
    Recontar(linhas);
    return Juntar(linhas);
}

std::function<std::string()> Campo(const char* inicio, int campo, const char* valor, int n = 0) {
    // The inner [&] refers to the outer closure's copies, which live for as long as Mudar runs.
    return [=] { return Mudar([&](auto& l) { MudarCampo(l, inicio, campo, valor, n); }); };
}

using S = TSeveridade;

// Expected line numbers refer to the clean file's layout as these cases show it: 1 is 0000, 5
// 0140, 6 0150, 7 0190, 11 0990, 16 and 18 the two C100, 17 and 19 their C170, 28 M100, 29 M105,
// 30 M200, 32 M210, 42 the 9900 of 0000 and 85 the 9999. A count above 18446744073709551615, the
// largest 64-bit unsigned value, is counted under "bloco 9"; a negative count is counted under
// "formato".
const TCasoQuebrado kCasos[] = {
    // Line ends, bytes, structure and Block 9.
    {"SemCR",
     [] {
         // Working on the joined text, not the lines, is what lets a single byte of a line end be
         // removed.
         std::string t = Juntar(ArquivoLimpo());
         const auto p = t.find("\r\n|C170|");  // the end of the first C100
         // Erasing one byte at p drops the CR and leaves that line ending with a bare LF.
         return t.erase(p, 1);
     },
     16, "", 0, "só com LF", "linha"},
    {"LinhaEmBranco", [] { return Mudar([](auto& l) { l.insert(l.begin() + 10, ""); }); }, 11, "", 0,
     "linha em branco"},
    {"PipeDentroDeTexto",
     [] {
         // The counts are not rewritten because the change adds a field, not a line.
         return Mudar([](auto& l) {
             // The pipe inside "FORNECEDOR|UM" splits the name in two, so the 0150 has 14 fields
             // against the 13 of version 006.
             Trocar(l, "|0150|", "|0150|F1|FORNECEDOR|UM|01058|44555666000181|||3550308||RUA B|20|||");
         });
     },
     6, "0150", 0, "14 campos; o leiaute da versão 006 tem 13", "estrutura"},
    {"CampoAMaisParaAVersao", [] { return Mudar([](auto& l) { l[Posicao(l, "|C170|")] += "|"; }); }, 17, "C170", 0,
     "38 campos; o leiaute da versão 006 tem 37"},
    {"C170AntesDoC100", [] { return Mudar([](auto& l) { std::swap(l[15], l[16]); }); }, 16, "C170", 0,
     "o registro pai C100 não está aberto", "estrutura", S::Erro,
     // And the document it left has no item.
     "falta o registro filho C170"},
    {"Contagem0990Errada", [] { return Mudar([](auto& l) { Trocar(l, "|0990|", "|0990|12|"); }); }, 11, "0990", 2,
     "QTD_LIN_0 informa 12 linhas; o bloco tem 11", "bloco 9"},
    {"Falta9900",
     [] {
         // The clean counts are not usable here because a line is removed, so the three counts are
         // rewritten by hand instead of by Recontar.
         return Mudar([](auto& l) {
             // Posicao gives an index of type size_t; the cast makes it a signed offset for
             // iterator arithmetic.
             l.erase(l.begin() + static_cast<long>(Posicao(l, "|9900|C170|")));
             Trocar(l, "|9900|9900|", "|9900|9900|41|");
             Trocar(l, "|9990|", "|9990|44|");
             // 84 is the clean file's 85 lines minus the removed one.
             Trocar(l, "|9999|", "|9999|84|");
         });
     },
     0, "9900", 0, "falta a linha 9900 do registro C170", "bloco 9"},
    // Counts are non-negative integers within range, compared exactly.
    {"QuantidadeNegativa", Campo("|9999|", 2, "-128"), 85, "9999", 2, "\"-128\" é negativo", "formato"},
    {"QuantidadeNegativa0990", Campo("|0990|", 2, "-31"), 11, "0990", 2, "\"-31\" é negativo", "formato"},
    {"QuantidadeNegativa9900", Campo("|9900|0000|", 3, "-1"), 42, "9900", 3, "\"-1\" é negativo", "formato"},
    {"QuantidadeForaDoLimite", Campo("|0990|", 2, "18446744073709551647"), 11, "0990", 2,
     "\"18446744073709551647\" passa do maior número que uma contagem pode ter", "bloco 9"},
    {"QuantidadeForaDoLimite9999", Campo("|9999|", 2, "99999999999999999999"), 85, "9999", 2,
     "passa do maior número que uma contagem pode ter", "bloco 9"},
    // Field shapes.
    {"TresCasasDecimais", Campo("|C100|", 14, "1,005"), 16, "C100", 14, "tem 3 casas decimais; o leiaute permite 2",
     "formato"},
    {"PontoDeMilhar", Campo("|C100|", 12, "1.000,00"), 16, "C100", 12, "ponto no número"},
    {"DataInexistente", Campo("|C100|", 10, "31022024"), 16, "C100", 10, "\"31022024\" não é um dia"},
    {"NumeroNegativo", Campo("|C170|", 2, "-1"), 17, "C170", 2, "\"-1\" é negativo; os campos numéricos"},
    {"DocumentoDepoisDoPeriodo", Campo("|C100|", 11, "01042024", 1), 18, "C100", 11,
     "depois do fim do período (31032024)"},
    {"CnpjComDigitoErrado", Campo("|0150|", 5, "44555666000182"), 6, "0150", 5, "dígito verificador inválido"},
    {"UfInexistente", Campo("|0140|", 5, "XX"), 5, "0140", 5, "UF \"XX\""},
    {"CaractereDeControle", [] { return Mudar([](auto& l) { Trocar(l, "|0190|", "|0190|UN|UNI\tDADE|"); }); }, 7,
     "0190", 3, "caractere de controle (código 9)", "linha"},
    // References.
    {"ItemSemSeu0200", Campo("|C170|", 3, "P9"), 17, "C170", 3,
     "\"P9\" sem registro 0200 no estabelecimento 11222333000181", "REF.COD_ITEM"},
    // Block M totals.
    {"TotalM200DiferenteDosM210",
     [] {
         // The M200 total is set to 34,00 while the M210 lines still add up to 33,00.
         return Mudar([](auto& l) {
             // The fields that follow from the total are kept consistent, 34,00 - 16,50 = 17,50,
             // so the sum of the M210 lines is the only fault.
             Trocar(l, "|M200|", "|M200|34,00|16,50|0|17,50|0|0|17,50|0|0|0|0|17,50|");
             // The M205 carries the same 17,50 so the M200's amount due still matches it.
             Trocar(l, "|M205|", "|M205|08|691201|17,50|");
         });
     },
     30, "M200", 2, "34,00 difere da soma de VL_CONT_PER dos M210 não cumulativos (33,00)", "M200.NC_PER"},
    {"CreditoDescontadoDiferenteDoM100",
     [] {
         // Only the discounted credit is wrong: 10,00 against the 16,50 that the M100 lines
         // discount.
         return Mudar([](auto& l) {
             // 33,00 - 10,00 = 23,00 is carried into the amount fields, so those still agree with
             // the new discount.
             Trocar(l, "|M200|", "|M200|33,00|10,00|0|23,00|0|0|23,00|0|0|0|0|23,00|");
             // The M205 is changed to the same 23,00 so it does not raise a second problem.
             Trocar(l, "|M205|", "|M205|08|691201|23,00|");
         });
     },
     30, "M200", 3, "VL_TOT_CRED_DESC 10,00; a soma de VL_CRED_DESC dos M100 do arquivo é 16,50", "M200.CRED_DESC"},
    {"BlocoSemDadosComDados", Campo("|C001|", 2, "1"), 20, "C990", 0, "IND_MOV 1"},

    // Content rules, one fault per rule family.
    // Codes outside the official tables.
    {"CstIcmsForaDaTabela", Campo("|C170|", 10, "999"), 17, "C170", 10, "\"999\" não está na tabela 4.3.1",
     "C170.CST_ICMS"},
    {"CstPisForaDaTabela", Campo("|C170|", 25, "77"), 17, "C170", 25, "\"77\" não está na tabela 4.3.3",
     "C170.CST_PIS"},
    {"IndicadorDeFreteForaDaLista", Campo("|C100|", 17, "7"), 16, "C100", 17,
     "\"7\" não é um valor do campo; o leiaute admite 0, 1, 2, 9", "C100.IND_FRT"},
    {"IndicadorDePagamentoDeOutroPeriodo", Campo("|C100|", 13, "9"), 16, "C100", 13,
     "\"9\" não vale para o período 032024; o leiaute admite 0, 1, 2", "C100.IND_PGTO"},
    {"NaturezaDaBaseForaDaTabela", Campo("|M105|", 2, "XX"), 29, "M105", 2, "\"XX\" não está na tabela 4.3.7",
     "M105.NAT_BC_CRED"},
    // Fields required, empty, zero, above zero or different under a condition.
    {"RetificadoraSemRecibo", Campo("|0000|", 3, "1"), 1, "0000", 5,
     "NUM_REC_ANTERIOR vazio; o leiaute exige o campo quando TIPO_ESCRIT=1", "0000.TIPO_ESCRIT"},
    {"ContaContabilAusente", Campo("|C170|", 37, ""), 17, "C170", 37,
     "COD_CTA vazio; o leiaute exige o campo quando PERIODO>=11/2017", "COD_CTA.OBRIG"},
    {"QuantidadeNaoEmBranco", Campo("|M210|", 9, "0,000"), 32, "M210", 9,
     "QUANT_BC_PIS \"0,000\": o leiaute exige o campo vazio quando COD_CONT=01 51 02 52 31", "M210.QUANT_VAZIO"},
    {"EntradaSemCreditoComValores", Campo("|C170|", 25, "98"), 17, "C170", 26,
     "VL_BC_PIS 1000,00, ALIQ_PIS 1,6500, VL_PIS 16,50: o leiaute exige zero", "CST.BASE", S::Aviso},
    {"QuantidadeZero", Campo("|C170|", 5, "0"), 17, "C170", 5, "\"0\": o leiaute exige um valor maior que zero",
     "C170.QTD"},
    {"SaidaTributadaSemAliquotaDeIcms", Campo("|C170|", 14, "0", 1), 19, "C170", 14,
     "o leiaute exige um valor maior que zero quando C100.IND_OPER=1", "C170.ALIQ_ICMS"},
    {"UnidadeIgualADescricao", Campo("|0190|", 3, "UN"), 7, "0190", 3, "DESCR igual a UNID (\"UN\")", "0190.DESCR"},
    // Values admitted under a condition.
    {"DenegadaDeTerceiros", Campo("|C100|", 6, "04"), 16, "C100", 6, "\"04\" não é admitido quando IND_EMIT=1",
     "C100.SIT_EMIT"},
    {"CreditoDiferenciadoComAliquotaBasica", Campo("|M100|", 2, "102"), 28, "M100", 5,
     "\"1,6500\" não é admitido quando COD_CRED$02", "M100.ALIQ_TIPO", S::Aviso},
    // Arithmetic inside a register.
    {"SaldoDeCreditoErrado", Campo("|M100|", 15, "1,00"), 28, "M100", 15,
     "SLD_CRED 1,00; o leiaute exige VL_CRED_DISP - VL_CRED_DESC = 0,00", "M100.SLD_CRED"},
    {"PisDoItemForaDaBaseVezesAliquota",
     [] {
         // Only the item's formula is meant to fail, so the document total follows the item.
         return Mudar([](auto& l) {
             // The first item's VL_PIS becomes 16,00 while 1000,00 x 1,6500 / 100 = 16,50.
             MudarCampo(l, "|C170|", 30, "16,00");
             // The C100's PIS total takes the same 16,00 so the document still adds up over its
             // items.
             MudarCampo(l, "|C100|", 26, "16,00");
         });
     },
     17, "C170", 30, "VL_PIS 16,00; o leiaute exige VL_BC_PIS x ALIQ_PIS / 100 = 1000,00 x 1,6500 / 100 = 16,50",
     "C170.VL_PIS"},
    {"MercadoriasDiferentesDosItens", Campo("|C100|", 16, "999,00"), 16, "C100", 16,
     "VL_MERC 999,00; a soma de VL_ITEM dos C170 é 1000,00", "C100.VL_MERC"},
    // Registers a line requires.
    {"DocumentoSemItens", [] { return MudarERecontar([](auto& l) { l.erase(l.begin() + 16); }); }, 16, "C100", 0,
     "falta o registro filho C170", "C100.FILHOS"},
    {"RateioSem0111", Campo("|0110|", 3, "2"), 4, "0110", 0, "falta o registro filho 0111", "0110.0111"},
    // Keys that may not repeat.
    {"ParticipanteRepetido", [] { return MudarERecontar([](auto& l) { l.insert(l.begin() + 6, l[5]); }); }, 7, "0150",
     0, "chave repetida (COD_PART F1): já na linha 6", "0150.DUP"},
    // Dates and access keys of the documents.
    {"EntradaAntesDaEmissao", Campo("|C100|", 11, "04032024"), 16, "C100", 11, "DT_E_S 04032024 anterior a DT_DOC",
     "C100.DATA"},
    {"ChaveComDigitoErrado", Campo("|C100|", 9, "35240311222333000181550010000001241000001241", 1), 18, "C100", 9,
     "dígito verificador 1, o correto é 0", "C100.CHV"},
    {"ChaveDeOutroNumero", Campo("|C100|", 8, "125", 1), 18, "C100", 9, "número 000000124 na chave, 125 no documento",
     "C100.CHV"},
    // Rules across registers.
    {"PeriodoQueNaoEUmMesInteiro", Campo("|0000|", 7, "30032024"), 1, "0000", 7,
     "DT_FIN 30032024: sem IND_SIT_ESP o período é o mês inteiro, até 31032024", "0000.PERIODO"},
    {"NomeComAcento", Campo("|0000|", 8, "EMPRESA TESTE LTDA \xC7"), 1, "0000", 8, "caractere \"\xC7\"", "0000.NOME"},
    {"MunicipioDeOutraUf", Campo("|0140|", 7, "3304557"), 5, "0140", 7, "município 3304557 não é da UF SP (código 35)",
     "COD_MUN.UF"},
    {"ParticipanteComCnpjECpf", Campo("|0150|", 6, "12345678909"), 6, "0150", 6, "CNPJ 44555666000181 e CPF",
     "0150.CNPJ_CPF"},
    {"CfopDeSaidaNumaEntrada", Campo("|C170|", 11, "5102"), 17, "C170", 11, "CFOP 5102 numa entrada (IND_OPER 0)",
     "C170.CFOP"},
    {"SerieDeNfePropriaSemTresPosicoes", Campo("|C100|", 7, "1", 1), 18, "C100", 7,
     "série \"1\" de NF-e/NFC-e de emissão própria; o leiaute exige três posições, p.ex. \"001\"", "C100.SER"},
    // Block M against the documents.
    {"BaseDaContribuicaoDiferenteDasSaidas",
     [] {
         // The second item is changed in full so that it stays consistent on its own.
         return Mudar([](auto& l) {
             // The second item's base becomes 1900,00, while the M210 still declares 2000,00 at
             // 1,65.
             MudarCampo(l, "|C170|", 26, "1900,00", 1);
             // 1900,00 x 1,65 / 100 = 31,35, so the item's own formula still holds.
             MudarCampo(l, "|C170|", 30, "31,35", 1);
             // The second document's total follows its item, leaving only the M210 against the
             // documents.
             MudarCampo(l, "|C100|", 26, "31,35", 1);
         });
     },
     32, "M210", 0,
     "VL_BC_CONT 2000,00 com alíquota 1,65; os itens com CST 01, 02, 03 e 05 dessa alíquota somam "
     "base 1900,00",
     "M210.BC_DOCS"},
    {"CreditoSemM100DaAliquota",
     [] {
         // The first item moves to rate 1,80, which has no M100, and stays internally consistent.
         return Mudar([](auto& l) {
             MudarCampo(l, "|C170|", 27, "1,8000");
             // 1000,00 x 1,80 / 100 = 18,00.
             MudarCampo(l, "|C170|", 30, "18,00");
             // The document total follows, so the missing M100 at that rate is the only problem.
             MudarCampo(l, "|C100|", 26, "18,00");
         });
     },
     17, "C170", 0, "crédito de PIS com alíquota 1,8 (CST 50) nos documentos sem registro M100 dessa alíquota",
     "M100.DOCS"},
    {"CstDeCreditoSemM105", Campo("|C170|", 25, "51"), 17, "C170", 0,
     "CST 51 com alíquota 1,65 nos documentos sem registro M105 desse CST", "M105.DOCS"},
};

// Parameterized fixture with no state of its own; each case brings its own file.
class Quebrado : public testing::TestWithParam<TCasoQuebrado> {};

TEST_P(Quebrado, DaExatamenteSeuProblema) {
    const TCasoQuebrado& c = GetParam();
    const auto r = ValidarTexto(c.arquivo());
    // ASSERT stops the case before problemas[0] or problemas[1] are read when the count is wrong.
    ASSERT_EQ(r.problemas.size(), c.tambem ? 2u : 1u) << testing::PrintToString(Textos(r));
    const auto& p = r.problemas[0];
    EXPECT_EQ(p.linha, c.linha) << TextoProblema(p);
    EXPECT_EQ(p.reg, c.reg) << TextoProblema(p);
    EXPECT_EQ(p.campo, c.campo) << TextoProblema(p);
    // Only a part of the message is compared, so wording around it can change without breaking the
    // case.
    EXPECT_NE(p.mensagem.find(c.mensagem), std::string::npos) << TextoProblema(p);
    // The kind is checked only when the case gives one.
    if (c.tipo) {
        EXPECT_EQ(p.tipo, c.tipo) << TextoProblema(p);
    }
    EXPECT_EQ(p.severidade, c.severidade) << TextoProblema(p);
    // porTipo counts every problem of the kind, so a count of 1 rules out a second problem of the
    // same kind.
    EXPECT_EQ(r.porTipo.at(p.tipo), 1) << p.tipo;
    // The second problem is checked only by its message, because its position and kind follow from
    // the first.
    if (c.tambem) {
        EXPECT_NE(r.problemas[1].mensagem.find(c.tambem), std::string::npos) << TextoProblema(r.problemas[1]);
    }
}

// Test names come from nome, so each name must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(ValidadorLeiaute, Quebrado, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// One field of the clean file changed: its problem, or none.
struct TCasoCampo {
    // Matched by Posicao; only the first line that starts with it is changed.
    const char* linha;  // the start of the line
    int campo;          // from 1 (REG)
    // Replaces the whole field text and may be empty.
    const char* valor;
    const char* mensagem;  // part of the message; empty when the value is right
};

// Values the layout accepts have an empty message. Numbers use a decimal comma with no thousands
// point. Dates are DDMMYYYY and must exist: 29022024 passes because 2024 is a leap year, while
// 29022023 does not. The failing entries are also appended, as whole changed files, to the text of
// MuitosProblemasEmPedacosDeQualquerTamanho.
const TCasoCampo kCasosCampo[] = {
    // C170 VL_ITEM: a number with at most 2 decimals.
    {"|C170|", 7, "1000,00", ""},
    {"|C170|", 7, "1000,0", ""},
    {"|C170|", 7, "1000", ""},
    {"|C170|", 7, "-1000,00", "é negativo"},
    {"|C170|", 7, "0,01", ""},
    {"|C170|", 7, "1000,001", "tem 3 casas decimais"},
    {"|C170|", 7, "1.000,00", "ponto no número"},
    {"|C170|", 7, ",5", "não é um número"},
    {"|C170|", 7, "5,", "não é um número"},
    {"|C170|", 7, "1,2,3", "não é um número"},
    {"|C170|", 7, "12a", "não é um número"},
    {"|C170|", 7, "-", "não é um número"},
    {"|C170|", 7, "--5", "não é um número"},
    {"|C170|", 7, "1 000", "não é um número"},
    // C170 QTD (5 decimals), NUM_ITEM (an integer of up to 3 digits).
    {"|C170|", 5, "10,12345", ""},
    {"|C170|", 5, "10,123456", "tem 6 casas decimais"},
    {"|C170|", 2, "999", ""},
    {"|C170|", 2, "1000", "4 dígitos; o leiaute permite até 3"},
    {"|C170|", 2, "1,0", "o campo é inteiro"},
    {"|C170|", 2, "-1", "é negativo"},
    // C170 CST_ICMS: three digits, as the guide's table has them.
    {"|C170|", 10, "00", "\"00\" tem 2 dígitos; o leiaute exige exatamente 3, p.ex. \"000\""},
    // VL_BC_IPI long enough to cross the line's 64th byte, and fields past it.
    {"|C170|", 22, "123456,78", ""},
    {"|C170|", 22, "123456,785", "tem 3 casas decimais"},
    {"|C170|", 22, "12a456,78", "não é um número"},
    {"|C170|", 22, "123456,7a", "não é um número"},
    {"|C170|", 22, "1234567,8,", "não é um número"},
    {"|C170|", 30, "16,505", "tem 3 casas decimais"},
    {"|C170|", 30, "16.50", "ponto no número"},
    {"|C170|", 33, "7,60001", "tem 5 casas decimais"},
    {"|C170|", 33, "7,6", ""},
    // C170 CST_PIS: a code of exactly 2 characters.
    {"|C170|", 25, "5", "exatamente 2"},
    {"|C170|", 25, "501", "exatamente 2"},
    // C100 DT_DOC: a day that exists, not after the period.
    {"|C100|", 10, "29022024", ""},
    {"|C100|", 10, "01012020", ""},
    {"|C100|", 10, "29022023", "não é um dia"},
    {"|C100|", 10, "31042024", "não é um dia"},
    {"|C100|", 10, "00032024", "não é um dia"},
    {"|C100|", 10, "05132024", "não é um dia"},
    {"|C100|", 10, "0503202", "não é um dia"},
    {"|C100|", 10, "050320244", "não é um dia"},
    {"|C100|", 10, "05-32024", "não é um dia"},
    {"|C100|", 10, "01042024", "depois do fim do período"},
    {"|C100|", 10, "31032024", ""},
    // C100 NUM_DOC: required.
    {"|C100|", 8, "", "campo obrigatório vazio"},
};

// Takes the lines by value, so the caller's copy is untouched. Each of the c.campo steps moves ini
// just past one more '|'. Because a line starts with '|', field 1 is REG: for "|C170|1|P1|" and
// campo 2, ini lands on "1". The field text up to the next '|' is then replaced. The line must
// have at least that many fields.
std::string ComCampo(std::vector<std::string> linhas, const TCasoCampo& c) {
    std::string& linha = linhas[Posicao(linhas, c.linha)];
    std::size_t ini = 0;
    for (int i = 0; i < c.campo; ++i) ini = linha.find('|', ini) + 1;
    linha.replace(ini, linha.find('|', ini) - ini, c.valor);
    return Juntar(linhas);
}

// Only the shape problems count here: a changed amount may also stop adding
// up with the others (the content rules have their own cases).
TEST(ValidadorLeiaute, FormaDeCadaCampo) {
    for (const auto& c : kCasosCampo) {
        const std::string texto = ComCampo(ArquivoLimpo(), c);
        auto r = ValidarTexto(texto);
        // A changed amount can also break totals or formulas, so only the "formato" problems are
        // kept for the comparison.
        std::erase_if(r.problemas, [](const auto& p) { return p.tipo != "formato"; });
        // The case label, e.g. |C170|7 "1000,0", names the line start, the field and the value in
        // failure messages.
        const std::string caso = std::string(c.linha) + std::to_string(c.campo) + " \"" + c.valor + "\"";
        // An empty message means the value is accepted, so no shape problem may remain.
        if (*c.mensagem == 0) {
            EXPECT_TRUE(r.problemas.empty()) << caso << testing::PrintToString(Textos(r));
            continue;
        }
        // Exactly one shape problem, in the changed field, with the expected text.
        ASSERT_EQ(r.problemas.size(), 1u) << caso << testing::PrintToString(Textos(r));
        EXPECT_EQ(r.problemas[0].campo, c.campo) << caso;
        EXPECT_NE(r.problemas[0].mensagem.find(c.mensagem), std::string::npos) << caso << TextoProblema(r.problemas[0]);
    }
}

// Many faults in one file, given in pieces of every size or read from disk:
// the same problems in the same order, those of one line in the order found.
TEST(ValidadorLeiaute, MuitosProblemasEmPedacosDeQualquerTamanho) {
    auto linhas = ArquivoLimpo();
    // A wrong 0990 count and a tab inside the 0190 description.
    Trocar(linhas, "|0990|", "|0990|12|");
    Trocar(linhas, "|0190|", "|0190|UN|UNI\tDADE|");
    // One line with problems of every kind: before its fields (the parent), in
    // them (decimals) and after them (an item without its 0200).
    std::swap(linhas[15], linhas[16]);
    auto& c170 = linhas[15];
    // COD_ITEM P1 becomes P9, which has no 0200.
    c170.replace(c170.find("|P1|"), 4, "|P9|");
    // VL_ITEM becomes 1000,005, with three decimals.
    c170.replace(c170.find("|1000,00|"), 9, "|1000,005|");
    linhas.insert(linhas.begin() + 20, "");
    std::string texto = Juntar(linhas);
    // Each failing field case adds a complete changed file after the first, giving many problems
    // across many lines.
    for (const TCasoCampo& c : kCasosCampo)
        if (*c.mensagem != 0) texto += ComCampo(ArquivoLimpo(), c);  // a second 0000, blocks out of order...
    // The first "|C170|1|P1|" is no longer in the first file, whose item now has P9, so this lands
    // in an appended copy. Offset 5 is the pipe after C170; making it "|2|" adds one field.
    texto.replace(texto.find("|C170|1|P1|") + 5, 1, "|2|");          // a field too many
    texto.erase(texto.rfind('\r'), 1);                               // the last line without its CR

    // The result of the whole text is the reference for every chunk size and for the file on disk.
    const auto esperado = Textos(ValidarTexto(texto));
    // The text must produce more than 40 problems, so the comparisons below are not made on a
    // small result.
    ASSERT_GT(esperado.size(), 40u);
    std::vector<std::string> linha16;
    std::copy_if(esperado.begin(), esperado.end(), std::back_inserter(linha16),
                 [](const std::string& t) { return t.starts_with("linha 16 "); });
    EXPECT_EQ(linha16, (std::vector<std::string>{
                           "linha 16 C170: o registro pai C100 não está aberto [item 1 (P9)]",
                           "linha 16 C170 campo 07 VL_ITEM: \"1000,005\" tem 3 casas decimais; o leiaute permite 2 "
                           "[item 1 (P9)]",
                           "linha 16 C170 campo 03 COD_ITEM: \"P9\" sem registro 0200 no estabelecimento "
                           "11222333000181 [item 1 (P9)]",
                       }));
    // A 1-byte piece splits every CR from its LF and every field; 4096 is larger than most lines.
    for (std::size_t pedaco : {1u, 7u, 100u, 4096u}) {
        TValidadorLeiaute v;
        // substr clamps the last piece at the end of the text.
        for (std::size_t i = 0; i < texto.size(); i += pedaco) v.Alimentar(std::string_view(texto).substr(i, pedaco));
        EXPECT_EQ(Textos(v.Concluir()), esperado) << pedaco;
    }
    const auto caminho = std::filesystem::temp_directory_path() / "validador_leiaute_muitos.txt";
    {
        std::ofstream f(caminho, std::ios::binary);
        f << texto;
    }
    EXPECT_EQ(Textos(ValidarArquivo(caminho)), esperado);
    std::filesystem::remove(caminho);
}

// The text form is "linha N REG campo NN NAME: message", with the field number written in two
// digits. The form without the register puts a comma after the line instead.
TEST(ValidadorLeiaute, TextoDoProblemaDizLinhaRegistroECampo) {
    TProblemaLeiaute p;
    p.linha = 16;
    p.reg = "C100";
    p.campo = 14;
    p.nomeCampo = "VL_DESC";
    p.mensagem = "\"1,005\" tem 3 casas decimais; o leiaute permite 2";
    EXPECT_EQ(TextoProblema(p), "linha 16 C100 campo 14 VL_DESC: \"1,005\" tem 3 casas decimais; o leiaute permite 2");
    EXPECT_EQ(TextoProblemaSemRegistro(p),
              "linha 16, campo 14 VL_DESC: \"1,005\" tem 3 casas decimais; o leiaute permite 2");
    // contexto is appended in brackets at the end.
    p.contexto = "documento modelo 55, nº 123";
    EXPECT_EQ(TextoProblemaSemRegistro(p),
              "linha 16, campo 14 VL_DESC: \"1,005\" tem 3 casas decimais; o leiaute permite 2 [documento modelo 55, "
              "nº 123]");
    // A problem with no line is written as "arquivo" followed by its register.
    TProblemaLeiaute arquivo;
    arquivo.reg = "9900";
    arquivo.mensagem = "falta a linha 9900 do registro C170 (1 linha(s))";
    EXPECT_EQ(TextoProblema(arquivo), "arquivo 9900: falta a linha 9900 do registro C170 (1 linha(s))");
}

TEST(ValidadorLeiaute, PedacosDeQualquerTamanhoDaoOMesmoResultado) {
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    linhas.insert(linhas.begin() + 20, "");
    const std::string texto = Juntar(linhas);
    const auto inteiro = Textos(ValidarTexto(texto));
    ASSERT_EQ(inteiro.size(), 2u);
    // Piece sizes of 1 and 2 put the cuts between CR and LF and inside fields.
    for (std::size_t pedaco : {1u, 2u, 7u, 100u}) {
        TValidadorLeiaute v;
        for (std::size_t i = 0; i < texto.size(); i += pedaco) v.Alimentar(std::string_view(texto).substr(i, pedaco));
        EXPECT_EQ(Textos(v.Concluir()), inteiro) << pedaco;
    }
}

TEST(ValidadorLeiaute, UltimaLinhaSemFimEArquivoVazio) {
    std::string texto = Juntar(ArquivoLimpo());
    texto.resize(texto.size() - 2);
    auto r = ValidarTexto(texto);
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.problemas[0].linha, 85);
    EXPECT_NE(r.problemas[0].mensagem.find("não termina com CR LF"), std::string::npos);

    // An empty text is not clean; its first problem says "arquivo vazio".
    r = ValidarTexto("");
    ASSERT_FALSE(r.Limpo());
    EXPECT_EQ(r.problemas[0].mensagem, "arquivo vazio");
}

// The field lists change with the layout version: a June 2018 file is
// layout 004, whose M210 and M610 end at VL_CONT_PER, field 13.
TEST(ValidadorLeiaute, CamposPelaVersaoDoArquivo) {
    auto linhas = ArquivoLimpo();
    for (auto& l : linhas) {
        // Moves every period date to June 2018 and the version in 0000 from 006 to 004, so the
        // file is read with layout 004.
        for (auto [de, para] : {std::pair{"01032024", "01062018"},
                                {"31032024", "30062018"},
                                {"05032024", "05062018"},
                                {"10032024", "10062018"},
                                {"01012024", "01012018"},
                                {"|0000|006|", "|0000|004|"}}) {
            // Searching again from the start after each replacement ends, because no replacement
            // text contains the text it replaces.
            for (auto p = l.find(de); p != std::string::npos; p = l.find(de))
                l.replace(p, std::string_view(de).size(), para);
        }
    }
    auto r = ValidarTexto(Juntar(linhas));
    // The clean M210 and M610 have 16 fields, and layout 004 gives them 13.
    ASSERT_EQ(r.problemas.size(), 2u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]), "linha 32 M210: 16 campos; o leiaute da versão 004 tem 13");
    EXPECT_EQ(r.problemas[1].reg, "M610");

    // The same amounts written in 13 fields, ending at VL_CONT_PER.
    Trocar(linhas, "|M210|", "|M210|01|2000,00|2000,00|1,6500|||33,00|0|0|0|0|33,00|");
    Trocar(linhas, "|M610|", "|M610|01|2000,00|2000,00|7,6000|||152,00|0|0|0|0|152,00|");
    r = ValidarTexto(Juntar(linhas));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));

    // And the totals and formulas follow the version's VL_CONT_PER.
    Trocar(linhas, "|M210|", "|M210|01|2000,00|2000,00|1,6500|||33,00|0|0|0|0|30,00|");
    r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 2u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.problemas[0].tipo, "M200.NC_PER");
    EXPECT_EQ(r.problemas[1].tipo, "M210.CONT_PER");
    EXPECT_EQ(r.problemas[1].campo, 13);
}

TEST(ValidadorLeiaute, VersaoQueNaoEDoPeriodo) {
    auto linhas = ArquivoLimpo();
    // COD_VER 005 for period 032024, whose layout is 006; this is the only problem the file gives.
    Trocar(linhas, "|0000|", "|0000|005|0|||01032024|31032024|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|");
    const auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]),
              "linha 1 0000 campo 02 COD_VER: COD_VER 005 não é o leiaute do período; o de 032024 é 006");
}

// Block I from 07/2013; Block P exactly when there is a 0145.
TEST(ValidadorLeiaute, BlocosObrigatorios) {
    auto linhas = ArquivoLimpo();
    // The I001 line and the one after it are removed together, and the counts are rewritten so the
    // missing block is the only problem.
    const auto i001 = linhas.begin() + static_cast<long>(Posicao(linhas, "|I001|"));
    linhas.erase(i001, i001 + 2);
    Recontar(linhas);
    auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]), "arquivo: falta o bloco I");

    linhas = ArquivoLimpo();
    linhas.insert(linhas.begin() + 5, "|0145|1|1000,00|1000,00|0||");
    r = ValidarTexto(Juntar(linhas));
    std::vector<std::string> esperados;
    for (const auto& t : Textos(r))
        if (t.find("bloco P") != std::string::npos) esperados.push_back(t);
    EXPECT_EQ(esperados, std::vector<std::string>{"arquivo: há registro 0145 e falta o bloco P"});
}

// A cancelled invoice keeps only its identification; the rest stays empty.
TEST(ValidadorLeiaute, NotaCanceladaSoComIdentificacao) {
    auto linhas = ArquivoLimpo();
    // A cancelled document (COD_SIT 02) keeps its identification and key, and the 20 pipes that
    // follow leave every other field empty. The line still has 29 fields.
    Trocar(linhas, "|C100|",
           "|C100|0|1||55|02|1|123|35240344555666000181550010000001231000001235|" + std::string(20, '|'));
    auto r = ValidarTexto(Juntar(linhas));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));
    // A regular one may not leave them empty.
    Trocar(linhas, "|C100|", "|C100|0|1||55|00|1|123|" + std::string(21, '|'));
    r = ValidarTexto(Juntar(linhas));
    EXPECT_FALSE(r.Limpo());
}

TEST(ValidadorLeiaute, ArquivoQueNaoSeLeLevantaErro) {
    // A path that cannot be read throws std::runtime_error instead of returning a result.
    EXPECT_THROW(ValidarArquivo("/nao/existe/SPED.TXT"), std::runtime_error);
}

TEST(ValidadorLeiaute, ArquivoEmDiscoIgualAoTexto) {
    const auto caminho = std::filesystem::temp_directory_path() / "validador_leiaute_teste.txt";
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    {
        // Closed before reading, so the file is complete; binary mode keeps the CR LF bytes.
        std::ofstream f(caminho, std::ios::binary);
        f << Juntar(linhas);
    }
    const auto r = ValidarArquivo(caminho);
    // The file is removed before the checks, so a failed EXPECT does not leave it behind.
    std::filesystem::remove(caminho);
    EXPECT_EQ(Textos(r), Textos(ValidarTexto(Juntar(linhas))));
    EXPECT_EQ(r.problemas.size(), 1u);
}

TEST(ValidadorLeiaute, LimiteDeProblemasContaOsDemais) {
    std::string texto;
    // 50 empty lines, each one a problem.
    for (int i = 0; i < 50; ++i) texto += "\r\n";
    // Only 10 problems are kept; the rest are counted in omitidos.
    TValidadorLeiaute v(TLeiauteEfd::Padrao(), 10);
    v.Alimentar(texto);
    const auto r = v.Concluir();
    EXPECT_EQ(r.problemas.size(), 10u);
    EXPECT_GT(r.omitidos, 40);
    // Total counts both the kept and the omitted problems.
    EXPECT_EQ(r.Total(), static_cast<std::int64_t>(r.problemas.size()) + r.omitidos);
}

// Block 0 codes are per establishment: the same participant under two
// 0140 is right; twice under one is not.
TEST(ValidadorLeiaute, CodigosRepetidosPorEstabelecimento) {
    auto linhas = ArquivoLimpo();
    const auto depois0500 = Posicao(linhas, "|0500|");
    linhas.insert(linhas.begin() + static_cast<long>(depois0500),
                  {"|0140|2|EMPRESA TESTE LTDA|11222333000262|SP|123456789|3550308|||",
                   "|0150|F1|FORNECEDOR UM|01058|44555666000181|||3550308||RUA B|20|||", "|0190|UN|UNIDADE|"});
    Recontar(linhas);
    auto r = ValidarTexto(Juntar(linhas));
    // F1 and UN again, under the new 0140, are not repeats.
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));

    linhas.insert(linhas.begin() + static_cast<long>(Posicao(linhas, "|0190|", 1)) + 1, "|0190|UN|UNIDADES|");
    Recontar(linhas);
    r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]), "linha 13 0190: chave repetida (UNID UN): já na linha 12");
    EXPECT_EQ(r.problemas[0].tipo, "0190.DUP");
}

// Block M keys: two M210 of one code and rate, whose amounts still add up.
TEST(ValidadorLeiaute, ChaveRepetidaNoBlocoM) {
    auto linhas = ArquivoLimpo();
    const auto m210 = Posicao(linhas, "|M210|");
    // Half the clean amounts: 1000,00 base and 16,50 each, so the two lines still add up to
    // 2000,00 and 33,00.
    linhas[m210] = "|M210|01|1000,00|1000,00|0|0|1000,00|1,65|||16,50|0|0|0|0|16,50|";
    linhas.insert(linhas.begin() + static_cast<long>(m210) + 1, linhas[m210]);
    Recontar(linhas);
    const auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.problemas[0].tipo, "M210.CHAVE");
    EXPECT_EQ(r.problemas[0].linha, 33);
    EXPECT_NE(r.problemas[0].mensagem.find("COD_CONT 01, ALIQ_PIS 1,65): já na linha 32"), std::string::npos)
        << TextoProblema(r.problemas[0]);
}

// A document line's problem names the document and the item the accountant
// looks up; a Block M line's, its code and rate.
TEST(ValidadorLeiaute, ProblemaNomeiaDocumentoItemECodigo) {
    auto linhas = ArquivoLimpo();
    MudarCampo(linhas, "|C170|", 10, "999", 1);
    MudarCampo(linhas, "|M210|", 9, "0,000");
    const auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 2u) << testing::PrintToString(Textos(r));
    // The context names the document (model, series, number, participant) and the item.
    EXPECT_EQ(TextoProblema(r.problemas[0]),
              "linha 19 C170 campo 10 CST_ICMS: \"999\" não está na tabela 4.3.1 (Situação tributária do ICMS) "
              "[documento modelo 55, série 001, nº 124, participante F1; item 1 (P1)]");
    // valor holds the field text as written in the file.
    EXPECT_EQ(r.problemas[0].valor, "999");
    // A Block M problem's context gives the contribution code and rate.
    EXPECT_EQ(TextoProblema(r.problemas[1]),
              "linha 32 M210 campo 09 QUANT_BC_PIS: QUANT_BC_PIS \"0,000\": o leiaute exige o campo vazio quando "
              "COD_CONT=01 51 02 52 31 [contribuição 01, alíquota 1,6500]");
}

// Warnings are counted apart: a file with warnings only has no errors.
TEST(ValidadorLeiaute, AvisosContadosAParte) {
    auto linhas = ArquivoLimpo();
    // COD_CRED 102 with the basic rate raises a warning in M100, and in M500 as well.
    MudarCampo(linhas, "|M100|", 2, "102");
    MudarCampo(linhas, "|M500|", 2, "102");
    const auto r = ValidarTexto(Juntar(linhas));
    EXPECT_EQ(r.Avisos(), 2);
    EXPECT_EQ(r.Erros(), 0);
    EXPECT_TRUE(r.SemErros());
    // Warnings keep the file from being clean but not from being free of errors.
    EXPECT_FALSE(r.Limpo());
    // The M500 warning is counted under the same kind as the M100 one.
    EXPECT_EQ(r.porTipo.at("M100.ALIQ_TIPO"), 2);
    // ContagemPorTipo writes each kind as "kind: count".
    EXPECT_EQ(ContagemPorTipo(r), std::vector<std::string>{"M100.ALIQ_TIPO: 2"});
}

// Kinds counted past the limit of problems kept, the most frequent first.
TEST(ValidadorLeiaute, ContagemPorTipoIncluiOsNaoGuardados) {
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    std::string texto = Juntar(linhas);
    // 30 empty lines before A001, plus the wrong 0990 count, with only 5 problems kept.
    for (int i = 0; i < 30; ++i) texto.insert(texto.find("|A001|"), "\r\n");
    TValidadorLeiaute v(TLeiauteEfd::Padrao(), 5);
    v.Alimentar(texto);
    const auto r = v.Concluir();
    EXPECT_EQ(r.problemas.size(), 5u);
    // The counts cover problems past the limit, most frequent first: 30 lines, then 1 count.
    EXPECT_EQ(ContagemPorTipo(r), (std::vector<std::string>{"linha: 30", "bloco 9: 1"}));
}

// A line longer than any register can be is a problem and is not kept: the
// memory of the check does not grow with it.
TEST(ValidadorLeiaute, LinhaLongaNaoEGuardada) {
    // MaiorLinha is the longest register line the layout allows.
    const std::size_t maior = TValidadorLeiaute::MaiorLinha(TLeiauteEfd::Padrao());
    EXPECT_GT(maior, 1000u);
    EXPECT_LT(maior, 20000u);
    auto linhas = ArquivoLimpo();
    std::string texto = Juntar(linhas);
    const std::string longa(5 << 20, 'x');
    texto.insert(texto.find("|A001|"), longa + "\r\n");
    // Tried with 4096-byte pieces and with the whole text in one piece.
    for (std::size_t pedaco : {std::size_t{4096}, texto.size()}) {
        TValidadorLeiaute v;
        for (std::size_t i = 0; i < texto.size(); i += pedaco) v.Alimentar(std::string_view(texto).substr(i, pedaco));
        const auto r = v.Concluir();
        ASSERT_EQ(r.problemas.size(), 1u) << pedaco << testing::PrintToString(Textos(r));
        EXPECT_EQ(r.problemas[0].linha, 12);
        // The message gives the full length even though the line itself was not kept.
        EXPECT_EQ(r.problemas[0].mensagem,
                  fmt::format("linha de {} bytes; nenhum registro do leiaute passa de {} bytes (a linha não foi lida)",
                              longa.size(), maior));
    }
    // Bytes with no line end at all, as a device gives them.
    TValidadorLeiaute v;
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 64; ++i) v.Alimentar(zeros);
    const auto r = v.Concluir();
    const auto textos = Textos(r);
    // Other problems may follow from such input, so only the presence of this one is checked.
    EXPECT_NE(std::find(textos.begin(), textos.end(),
                        fmt::format("linha 1: linha de {} bytes; nenhum registro do leiaute passa de {} bytes (a "
                                    "linha não foi lida)",
                                    64 << 20, maior)),
              textos.end())
        << testing::PrintToString(textos);
}

// Only a regular file is read: a folder, a FIFO or a device is refused at
// once, saying why, without waiting on it.
TEST(ValidadorLeiaute, SoArquivoComum) {
    // Named with the process id so runs at the same time use different folders.
    const auto pasta = std::filesystem::temp_directory_path() / ("validador-comum-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto fifo = pasta / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Returns the error text, or "(lido)" if the path was read without throwing.
    auto mensagem = [](const std::filesystem::path& p) {
        try {
            ValidarArquivo(p);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("(lido)");
    };
    EXPECT_NE(mensagem(pasta).find("é uma pasta, não um arquivo comum"), std::string::npos) << mensagem(pasta);
    EXPECT_NE(mensagem(fifo).find("é um FIFO, não um arquivo comum"), std::string::npos) << mensagem(fifo);
    // /dev/zero is a device that never ends; the check must refuse it instead of reading it.
    EXPECT_NE(mensagem("/dev/zero").find("é um dispositivo, não um arquivo comum"), std::string::npos);
    EXPECT_NE(mensagem(pasta / "nao-existe.txt").find("o arquivo não existe"), std::string::npos);
    // remove_all also removes the FIFO inside the folder.
    std::filesystem::remove_all(pasta);
}

// The check after a run leaves out a value the run already reported among
// its data problems, and puts warnings under their own heading; the same
// whether it reads the written file or is fed its bytes, in pieces, while the
// file is written.
TEST(ValidadorLeiaute, ArquivoGravadoSemRepetirOsDadosEComAvisos) {
    const auto caminho = std::filesystem::temp_directory_path() / "validador_gravado.txt";
    auto linhas = ArquivoLimpo();
    MudarCampo(linhas, "|C170|", 10, "00", 1);  // a two-digit ICMS situation, reported by the run
    MudarCampo(linhas, "|C170|", 10, "999");    // one it did not report
    MudarCampo(linhas, "|M100|", 2, "102");     // a warning
    const std::string texto = Juntar(linhas);
    {
        std::ofstream f(caminho, std::ios::binary);
        f << texto;
    }
    // Both paths must give the same result: reading the written file, and being fed its bytes in
    // 7-byte pieces.
    for (bool emParalelo : {false, true}) {
        SCOPED_TRACE(emParalelo ? "em paralelo" : "arquivo gravado");
        // The list is built again in each pass, so both paths start from the same reported error.
        TListaErros erros;
        // The error the run already reported: CST_ICMS "00" in C170.
        erros.AdicionarErro("C170", "CST de ICMS do item 1 da NF saída num. 124 inválido.", "CST_ICMS", "00");
        TResultadoValidacao r;
        if (emParalelo) {
            TVerificacaoEmParalelo verificacao;
            for (std::size_t i = 0; i < texto.size(); i += 7)
                verificacao.Alimentar(std::string_view(texto).substr(i, 7));
            r = verificacao.Concluir(erros);
        } else {
            r = VerificarArquivoGravado(caminho, erros);
        }
        // Erros counts what the check found itself, including the value already reported.
        EXPECT_EQ(r.Erros(), 2);  // the check itself found both
        // Only the "999" problem is added to the list, because "00" matches a value already
        // reported.
        ASSERT_EQ(erros.problemasLeiaute().size(), 1u);
        EXPECT_EQ(erros.problemasLeiaute()[0].reg, "C170");
        EXPECT_NE(erros.problemasLeiaute()[0].mens.find("\"999\""), std::string::npos);
        ASSERT_EQ(erros.avisosLeiaute().size(), 1u);
        EXPECT_EQ(erros.avisosLeiaute()[0].reg, "M100");
        EXPECT_TRUE(erros.TemProblemas());
        // The per-kind map lists just the two kinds of the problems that were added.
        EXPECT_EQ(erros.tiposLeiaute(), (std::map<std::string, int>{{"C170.CST_ICMS", 1}, {"M100.ALIQ_TIPO", 1}}));
    }
    std::filesystem::remove(caminho);
}

// A producer's line on its own, before there is a file.
TEST(ValidadorLeiaute, LinhaIsolada) {
    EXPECT_TRUE(VerificarLinhaIsolada("|0200|P1|PRODUTO UM|||UN|00|12345678|||||").Limpo());
    auto r = VerificarLinhaIsolada("|0200|P1|PRODUTO UM|||UN|00|12345678||4||18,00|");
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]),
              "linha 1 0200 campo 10 COD_GEN: \"4\" tem 1 dígitos; o leiaute exige exatamente 2, p.ex. \"04\"");
    // With version 2, the 0110 has 4 fields, so a fifth one is a problem.
    EXPECT_TRUE(VerificarLinhaIsolada("|0110|1|1|1|", 2).Limpo());
    r = VerificarLinhaIsolada("|0110|1|1|1||", 2);
    ASSERT_EQ(r.problemas.size(), 1u);
    EXPECT_EQ(r.problemas[0].mensagem, "5 campos; o leiaute da versão 002 tem 4");
    // A line of far more fields than any register has.
    std::string longa = "|0190|UN|UNIDADE|";
    for (int i = 0; i < 1000; ++i) longa += "X|";
    r = VerificarLinhaIsolada(longa);
    ASSERT_EQ(r.problemas.size(), 1u);
    // 3 fields plus the 1000 added ones make 1003.
    EXPECT_EQ(r.problemas[0].mensagem, "1003 campos; o leiaute da versão 006 tem 3");
}

}  // namespace
}  // namespace sped
