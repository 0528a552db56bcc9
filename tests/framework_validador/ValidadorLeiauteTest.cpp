#include "framework/ValidadorLeiaute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sped {
namespace {

// A small complete file for March 2024: one establishment, one invoice with
// one item, credits and contributions in Block M, every count right.
std::vector<std::string> ArquivoLimpo() {
    return {
        "|0000|006|0|||01032024|31032024|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|",
        "|0001|0|",
        "|0100|FULANO CONTADOR|12345678909|1SP123456|||RUA A|10||CENTRO|1133334444||contador@x.com|3550308|",
        "|0110|1|1|1||",
        "|0140|1|EMPRESA TESTE LTDA|11222333000181|SP|123456789|3550308|||",
        "|0150|F1|FORNECEDOR UM|01058|44555666000181|||3550308||RUA B|20|||",  // line 6
        "|0190|UN|UNIDADE|",
        "|0200|P1|PRODUTO UM|||UN|00|12345678|||||",
        "|0400|N1|COMPRA|",
        "|0500|01012024|01|A|5|1.01.01|CAIXA|||",  // line 10
        "|0990|11|",
        "|A001|1|",
        "|A990|2|",
        "|C001|0|",
        "|C010|11222333000181|2|",  // line 15
        "|C100|0|1|F1|55|00|1|123||05032024|05032024|1000,00|0|0|0|1000,00|9|0|0|0|0|0|0|0|0|16,50|76,00|0|0|",
        "|C170|1|P1||10|UN|1000,00|0|0|000|1102|N1|0|0|0|0|0|0|0|49||0|0|0|50|1000,00|1,6500|||16,50|50|1000,00|"
        "7,6000|||76,00|1.01.01|",
        "|C990|5|",
        "|D001|1|",
        "|D990|2|",  // line 20
        "|F001|1|",
        "|F990|2|",
        "|I001|1|",
        "|I990|2|",
        "|M001|0|",  // line 25
        "|M100|101|0|1000,00|1,6500|||16,50|0|0|0|16,50|0|16,50|0|",
        "|M200|33,00|16,50|0|16,50|0|0|16,50|0|0|0|0|16,50|",
        "|M210|01|2000,00|2000,00|0|0|2000,00|1,6500|||33,00|0|0|0|0|33,00|",
        "|M600|152,00|0|0|152,00|0|0|152,00|0|0|0|0|152,00|",
        "|M610|01|2000,00|2000,00|0|0|2000,00|7,6000|||152,00|0|0|0|0|152,00|",  // line 30
        "|M990|7|",
        "|1001|1|",
        "|1990|2|",
        "|9001|0|",
        "|9900|0000|1|",  // line 35
        "|9900|0001|1|",
        "|9900|0100|1|",
        "|9900|0110|1|",
        "|9900|0140|1|",
        "|9900|0150|1|",  // line 40
        "|9900|0190|1|",
        "|9900|0200|1|",
        "|9900|0400|1|",
        "|9900|0500|1|",
        "|9900|0990|1|",
        "|9900|1001|1|",
        "|9900|1990|1|",
        "|9900|9001|1|",
        "|9900|A001|1|",
        "|9900|A990|1|",  // line 50
        "|9900|C001|1|",
        "|9900|C010|1|",
        "|9900|C100|1|",
        "|9900|C170|1|",
        "|9900|C990|1|",
        "|9900|D001|1|",
        "|9900|D990|1|",
        "|9900|F001|1|",
        "|9900|F990|1|",
        "|9900|I001|1|",  // line 60
        "|9900|I990|1|",
        "|9900|M001|1|",
        "|9900|M100|1|",
        "|9900|M200|1|",
        "|9900|M210|1|",
        "|9900|M600|1|",
        "|9900|M610|1|",
        "|9900|M990|1|",
        "|9900|9900|37|",
        "|9900|9990|1|",  // line 70
        "|9900|9999|1|",
        "|9990|40|",
        "|9999|73|",
    };
}

std::string Juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    return texto;
}

std::size_t Posicao(const std::vector<std::string>& linhas, const std::string& inicio) {
    auto it = std::find_if(linhas.begin(), linhas.end(), [&](const auto& l) { return l.starts_with(inicio); });
    if (it == linhas.end()) throw std::logic_error("linha não encontrada: " + inicio);
    return static_cast<std::size_t>(it - linhas.begin());
}

void Trocar(std::vector<std::string>& linhas, const std::string& antes, const std::string& depois) {
    linhas[Posicao(linhas, antes)] = depois;
}

std::vector<std::string> Textos(const TResultadoValidacao& r) {
    std::vector<std::string> t;
    for (const auto& p : r.problemas) t.push_back(TextoProblema(p));
    return t;
}

TEST(ValidadorLeiaute, ArquivoLimpoNaoTemProblema) {
    const auto r = ValidarTexto(Juntar(ArquivoLimpo()));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.linhas, 73);
}

struct TCasoQuebrado {
    const char* nome;
    std::function<std::string()> arquivo;
    std::int64_t linha;
    const char* reg;
    int campo;
    const char* mensagem;  // part of the message
};

std::string Mudar(const std::function<void(std::vector<std::string>&)>& mudanca) {
    auto linhas = ArquivoLimpo();
    mudanca(linhas);
    return Juntar(linhas);
}

const TCasoQuebrado kCasos[] = {
    {"SemCR",
     [] {
         std::string t = Juntar(ArquivoLimpo());
         const auto p = t.find("\r\n|C170|");  // the end of the C100
         return t.erase(p, 1);
     },
     16, "", 0, "só com LF"},
    {"LinhaEmBranco", [] { return Mudar([](auto& l) { l.insert(l.begin() + 10, ""); }); }, 11, "", 0,
     "linha em branco"},
    {"PipeDentroDeTexto",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|0150|", "|0150|F1|FORNECEDOR|UM|01058|44555666000181|||3550308||RUA B|20|||");
         });
     },
     6, "0150", 0, "14 campos; o leiaute da versão 006 tem 13"},
    {"CampoAMaisParaAVersao", [] { return Mudar([](auto& l) { l[Posicao(l, "|C170|")] += "|"; }); }, 17, "C170", 0,
     "38 campos; o leiaute da versão 006 tem 37"},
    {"TresCasasDecimais",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|C100|",
                    "|C100|0|1|F1|55|00|1|123||05032024|05032024|1000,00|0|1,005|0|1000,00|9|0|0|0|0|0|0|0|0|16,50|"
                    "76,00|0|0|");
         });
     },
     16, "C100", 14, "tem 3 casas decimais; o leiaute permite 2"},
    {"PontoDeMilhar",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|C100|",
                    "|C100|0|1|F1|55|00|1|123||05032024|05032024|1.000,00|0|0|0|1000,00|9|0|0|0|0|0|0|0|0|16,50|"
                    "76,00|0|0|");
         });
     },
     16, "C100", 12, "ponto no número"},
    {"DataInexistente",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|C100|",
                    "|C100|0|1|F1|55|00|1|123||31022024|05032024|1000,00|0|0|0|1000,00|9|0|0|0|0|0|0|0|0|16,50|"
                    "76,00|0|0|");
         });
     },
     16, "C100", 10, "\"31022024\" não é um dia"},
    {"C170AntesDoC100", [] { return Mudar([](auto& l) { std::swap(l[15], l[16]); }); }, 16, "C170", 0,
     "o registro pai C100 não está aberto"},
    {"Contagem0990Errada", [] { return Mudar([](auto& l) { Trocar(l, "|0990|", "|0990|12|"); }); }, 11, "0990", 2,
     "QTD_LIN_0 informa 12 linhas; o bloco tem 11"},
    {"Falta9900",
     [] {
         return Mudar([](auto& l) {
             l.erase(l.begin() + static_cast<long>(Posicao(l, "|9900|C170|")));
             Trocar(l, "|9900|9900|", "|9900|9900|36|");
             Trocar(l, "|9990|", "|9990|39|");
             Trocar(l, "|9999|", "|9999|72|");
         });
     },
     0, "9900", 0, "falta a linha 9900 do registro C170"},
    // And a few more of what the check knows.
    {"ItemSemSeu0200",
     [] {
         return Mudar([](auto& l) {
             auto& c170 = l[Posicao(l, "|C170|")];
             c170.replace(c170.find("|P1|"), 4, "|P9|");
         });
     },
     17, "C170", 3, "\"P9\" sem registro 0200 no estabelecimento 11222333000181"},
    {"CnpjComDigitoErrado",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|0150|", "|0150|F1|FORNECEDOR UM|01058|44555666000182|||3550308||RUA B|20|||");
         });
     },
     6, "0150", 5, "dígito verificador inválido"},
    {"UfInexistente",
     [] {
         return Mudar(
             [](auto& l) { Trocar(l, "|0140|", "|0140|1|EMPRESA TESTE LTDA|11222333000181|XX|123456789|3550308|||"); });
     },
     5, "0140", 5, "UF \"XX\""},
    {"CaractereDeControle", [] { return Mudar([](auto& l) { Trocar(l, "|0190|", "|0190|UN|UNI\tDADE|"); }); }, 7,
     "0190", 3, "caractere de controle (código 9)"},
    {"DocumentoDepoisDoPeriodo",
     [] {
         return Mudar([](auto& l) {
             Trocar(l, "|C100|",
                    "|C100|0|1|F1|55|00|1|123||01042024|05032024|1000,00|0|0|0|1000,00|9|0|0|0|0|0|0|0|0|16,50|"
                    "76,00|0|0|");
         });
     },
     16, "C100", 10, "depois do fim do período (31032024)"},
    {"TotalM200DiferenteDosM210",
     [] { return Mudar([](auto& l) { Trocar(l, "|M200|", "|M200|34,00|16,50|0|17,50|0|0|17,50|0|0|0|0|17,50|"); }); },
     27, "M200", 2, "34,00 difere da soma de VL_CONT_PER dos M210 não cumulativos (33,00)"},
    {"CreditoDescontadoDiferenteDoM100",
     [] { return Mudar([](auto& l) { Trocar(l, "|M200|", "|M200|33,00|10,00|0|23,00|0|0|23,00|0|0|0|0|23,00|"); }); },
     27, "M200", 3, "10,00 difere da soma de VL_CRED_DESC dos M100 (16,50)"},
    {"BlocoSemDadosComDados", [] { return Mudar([](auto& l) { Trocar(l, "|C001|", "|C001|1|"); }); }, 18, "C990", 0,
     "IND_MOV 1"},
};

class Quebrado : public testing::TestWithParam<TCasoQuebrado> {};

TEST_P(Quebrado, DaExatamenteSeuProblema) {
    const TCasoQuebrado& c = GetParam();
    const auto r = ValidarTexto(c.arquivo());
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    const auto& p = r.problemas[0];
    EXPECT_EQ(p.linha, c.linha) << TextoProblema(p);
    EXPECT_EQ(p.reg, c.reg) << TextoProblema(p);
    EXPECT_EQ(p.campo, c.campo) << TextoProblema(p);
    EXPECT_NE(p.mensagem.find(c.mensagem), std::string::npos) << TextoProblema(p);
}

INSTANTIATE_TEST_SUITE_P(ValidadorLeiaute, Quebrado, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// One field of the clean file changed: its problem, or none.
struct TCasoCampo {
    const char* linha;  // the start of the line
    int campo;          // from 1 (REG)
    const char* valor;
    const char* mensagem;  // part of the message; empty when the value is right
};

const TCasoCampo kCasosCampo[] = {
    // C170 VL_ITEM: a number with at most 2 decimals.
    {"|C170|", 7, "1000,00", ""},
    {"|C170|", 7, "1000,0", ""},
    {"|C170|", 7, "1000", ""},
    {"|C170|", 7, "-1000,00", ""},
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

std::string ComCampo(std::vector<std::string> linhas, const TCasoCampo& c) {
    std::string& linha = linhas[Posicao(linhas, c.linha)];
    std::size_t ini = 0;
    for (int i = 0; i < c.campo; ++i) ini = linha.find('|', ini) + 1;
    linha.replace(ini, linha.find('|', ini) - ini, c.valor);
    return Juntar(linhas);
}

TEST(ValidadorLeiaute, FormaDeCadaCampo) {
    for (const auto& c : kCasosCampo) {
        const std::string texto = ComCampo(ArquivoLimpo(), c);
        const auto r = ValidarTexto(texto);
        const std::string caso = std::string(c.linha) + std::to_string(c.campo) + " \"" + c.valor + "\"";
        if (*c.mensagem == 0) {
            EXPECT_TRUE(r.Limpo()) << caso << testing::PrintToString(Textos(r));
            continue;
        }
        ASSERT_EQ(r.problemas.size(), 1u) << caso << testing::PrintToString(Textos(r));
        EXPECT_EQ(r.problemas[0].campo, c.campo) << caso;
        EXPECT_NE(r.problemas[0].mensagem.find(c.mensagem), std::string::npos) << caso << TextoProblema(r.problemas[0]);
    }
}

// Many faults in one file, given in pieces of every size or read from disk:
// the same problems in the same order, those of one line in the order found.
TEST(ValidadorLeiaute, MuitosProblemasEmPedacosDeQualquerTamanho) {
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    Trocar(linhas, "|0190|", "|0190|UN|UNI\tDADE|");
    // One line with problems of every kind: before its fields (the parent), in
    // them (decimals) and after them (an item without its 0200).
    std::swap(linhas[15], linhas[16]);
    auto& c170 = linhas[15];
    c170.replace(c170.find("|P1|"), 4, "|P9|");
    c170.replace(c170.find("|1000,00|"), 9, "|1000,005|");
    linhas.insert(linhas.begin() + 20, "");
    std::string texto = Juntar(linhas);
    for (const TCasoCampo& c : kCasosCampo)
        if (*c.mensagem != 0) texto += ComCampo(ArquivoLimpo(), c);  // a second 0000, blocks out of order...
    texto.replace(texto.find("|C170|1|P1|") + 5, 1, "|2|");          // a field too many
    texto.erase(texto.rfind('\r'), 1);                               // the last line without its CR

    const auto esperado = Textos(ValidarTexto(texto));
    ASSERT_GT(esperado.size(), 40u);
    std::vector<std::string> linha16;
    std::copy_if(esperado.begin(), esperado.end(), std::back_inserter(linha16),
                 [](const std::string& t) { return t.starts_with("linha 16 "); });
    EXPECT_EQ(linha16, (std::vector<std::string>{
                           "linha 16 C170: o registro pai C100 não está aberto",
                           "linha 16 C170 campo 07 VL_ITEM: \"1000,005\" tem 3 casas decimais; o leiaute permite 2",
                           "linha 16 C170 campo 03 COD_ITEM: \"P9\" sem registro 0200 no estabelecimento "
                           "11222333000181",
                       }));
    for (std::size_t pedaco : {1u, 7u, 100u, 4096u}) {
        TValidadorLeiaute v;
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

TEST(ValidadorLeiaute, TextoDoProblemaDizLinhaRegistroECampo) {
    TProblemaLeiaute p{16, "C100", 14, "VL_DESC", "\"1,005\" tem 3 casas decimais; o leiaute permite 2"};
    EXPECT_EQ(TextoProblema(p), "linha 16 C100 campo 14 VL_DESC: \"1,005\" tem 3 casas decimais; o leiaute permite 2");
    EXPECT_EQ(TextoProblemaSemRegistro(p),
              "linha 16, campo 14 VL_DESC: \"1,005\" tem 3 casas decimais; o leiaute permite 2");
    EXPECT_EQ(TextoProblema({0, "9900", 0, "", "falta a linha 9900 do registro C170 (1 linha(s))"}),
              "arquivo 9900: falta a linha 9900 do registro C170 (1 linha(s))");
}

TEST(ValidadorLeiaute, PedacosDeQualquerTamanhoDaoOMesmoResultado) {
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    linhas.insert(linhas.begin() + 20, "");
    const std::string texto = Juntar(linhas);
    const auto inteiro = Textos(ValidarTexto(texto));
    ASSERT_EQ(inteiro.size(), 2u);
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
    EXPECT_EQ(r.problemas[0].linha, 73);
    EXPECT_NE(r.problemas[0].mensagem.find("não termina com CR LF"), std::string::npos);

    r = ValidarTexto("");
    ASSERT_FALSE(r.Limpo());
    EXPECT_EQ(r.problemas[0].mensagem, "arquivo vazio");
}

// The field lists change with the layout version: a June 2018 file is
// layout 004, whose M210 and M610 end at VL_CONT_PER, field 13.
TEST(ValidadorLeiaute, CamposPelaVersaoDoArquivo) {
    auto linhas = ArquivoLimpo();
    for (auto& l : linhas) {
        for (auto [de, para] : {std::pair{"01032024", "01062018"},
                                {"31032024", "30062018"},
                                {"05032024", "05062018"},
                                {"01012024", "01012018"},
                                {"|0000|006|", "|0000|004|"}}) {
            for (auto p = l.find(de); p != std::string::npos; p = l.find(de))
                l.replace(p, std::string_view(de).size(), para);
        }
    }
    auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 2u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]), "linha 28 M210: 16 campos; o leiaute da versão 004 tem 13");
    EXPECT_EQ(r.problemas[1].reg, "M610");

    Trocar(linhas, "|M210|", "|M210|01|2000,00|2000,00|1,6500|||33,00|0|0|0|0|33,00|");
    Trocar(linhas, "|M610|", "|M610|01|2000,00|2000,00|7,6000|||152,00|0|0|0|0|152,00|");
    r = ValidarTexto(Juntar(linhas));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));

    // And the totals follow the version's VL_CONT_PER.
    Trocar(linhas, "|M210|", "|M210|01|2000,00|2000,00|1,6500|||33,00|0|0|0|0|30,00|");
    r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(r.problemas[0].reg, "M200");
}

TEST(ValidadorLeiaute, VersaoQueNaoEDoPeriodo) {
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0000|", "|0000|005|0|||01032024|31032024|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|");
    const auto r = ValidarTexto(Juntar(linhas));
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]),
              "linha 1 0000 campo 02 COD_VER: COD_VER 005 não é o leiaute do período; o de 032024 é 006");
}

// Block I from 07/2013; Block P exactly when there is a 0145.
TEST(ValidadorLeiaute, BlocosObrigatorios) {
    auto linhas = ArquivoLimpo();
    linhas.erase(linhas.begin() + static_cast<long>(Posicao(linhas, "|I001|")), linhas.begin() + 24);
    linhas.erase(linhas.begin() + static_cast<long>(Posicao(linhas, "|9900|I001|")),
                 linhas.begin() + static_cast<long>(Posicao(linhas, "|9900|M001|")));
    Trocar(linhas, "|9900|9900|", "|9900|9900|35|");
    Trocar(linhas, "|9990|", "|9990|38|");
    Trocar(linhas, "|9999|", "|9999|69|");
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
    Trocar(linhas, "|C100|", "|C100|0|1||55|02|1|123|" + std::string(21, '|'));
    auto r = ValidarTexto(Juntar(linhas));
    EXPECT_TRUE(r.Limpo()) << testing::PrintToString(Textos(r));
    // A regular one may not leave them empty.
    Trocar(linhas, "|C100|", "|C100|0|1||55|00|1|123|" + std::string(21, '|'));
    r = ValidarTexto(Juntar(linhas));
    EXPECT_FALSE(r.Limpo());
}

TEST(ValidadorLeiaute, ArquivoQueNaoSeLeLevantaErro) {
    EXPECT_THROW(ValidarArquivo("/nao/existe/SPED.TXT"), std::runtime_error);
}

TEST(ValidadorLeiaute, ArquivoEmDiscoIgualAoTexto) {
    const auto caminho = std::filesystem::temp_directory_path() / "validador_leiaute_teste.txt";
    auto linhas = ArquivoLimpo();
    Trocar(linhas, "|0990|", "|0990|12|");
    {
        std::ofstream f(caminho, std::ios::binary);
        f << Juntar(linhas);
    }
    const auto r = ValidarArquivo(caminho);
    std::filesystem::remove(caminho);
    EXPECT_EQ(Textos(r), Textos(ValidarTexto(Juntar(linhas))));
    EXPECT_EQ(r.problemas.size(), 1u);
}

TEST(ValidadorLeiaute, LimiteDeProblemasContaOsDemais) {
    std::string texto;
    for (int i = 0; i < 50; ++i) texto += "\r\n";
    TValidadorLeiaute v(TLeiauteEfd::Padrao(), 10);
    v.Alimentar(texto);
    const auto r = v.Concluir();
    EXPECT_EQ(r.problemas.size(), 10u);
    EXPECT_GT(r.omitidos, 40);
    EXPECT_EQ(r.Total(), static_cast<std::int64_t>(r.problemas.size()) + r.omitidos);
}

// A producer's line on its own, before there is a file.
TEST(ValidadorLeiaute, LinhaIsolada) {
    EXPECT_TRUE(VerificarLinhaIsolada("|0200|P1|PRODUTO UM|||UN|00|12345678|||||").Limpo());
    auto r = VerificarLinhaIsolada("|0200|P1|PRODUTO UM|||UN|00|12345678||4||18,00|");
    ASSERT_EQ(r.problemas.size(), 1u) << testing::PrintToString(Textos(r));
    EXPECT_EQ(TextoProblema(r.problemas[0]),
              "linha 1 0200 campo 10 COD_GEN: \"4\" tem 1 dígitos; o leiaute exige exatamente 2");
    EXPECT_TRUE(VerificarLinhaIsolada("|0110|1|1|1|", 2).Limpo());
    r = VerificarLinhaIsolada("|0110|1|1|1||", 2);
    ASSERT_EQ(r.problemas.size(), 1u);
    EXPECT_EQ(r.problemas[0].mensagem, "5 campos; o leiaute da versão 002 tem 4");
    // A line of far more fields than any register has.
    std::string longa = "|0190|UN|UNIDADE|";
    for (int i = 0; i < 1000; ++i) longa += "X|";
    r = VerificarLinhaIsolada(longa);
    ASSERT_EQ(r.problemas.size(), 1u);
    EXPECT_EQ(r.problemas[0].mensagem, "1003 campos; o leiaute da versão 006 tem 3");
}

}  // namespace
}  // namespace sped
