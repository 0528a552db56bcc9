// The access key of an electronic document against the document's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blockc/ChaveAcesso.h"
#include "framework/ListaErros.h"

namespace sped::test {
namespace {

// NF-e 101, series 1, issued by 11222333000181 in March 2024; check digit 7.
constexpr const char* kChave = "35240311222333000181550010000001011000001017";

// One case: the key, the document fields it is checked against, and the exact messages expected in
// order. An empty list means the key agrees with the document.
struct CasoChave {
    const char* nome;
    std::string chave;
    TDocumentoChave doc;
    std::vector<std::string> divergencias;
};

// Lets googletest name a failing case by its nome instead of dumping the struct's bytes.
void PrintTo(const CasoChave& c, std::ostream* os) { *os << c.nome; }

class Chave : public ::testing::TestWithParam<CasoChave> {};

// The whole list is compared, so both the wording and the order of the messages count. The
// "tudo_difere" case fixes that order: check digit, model, series, number, then issuer.
TEST_P(Chave, DivergenciasEntreChaveEDocumento) {
    EXPECT_EQ(DivergenciasChaveAcesso(GetParam().chave, GetParam().doc), GetParam().divergencias);
}

// The document behind kChave, with the issuer's CNPJ written with punctuation. The "confere" case
// shows that the punctuation alone raises no difference.
const TDocumentoChave kNota{"55", "1", "101", "11.222.333/0001-81"};

// The name lambda turns each case's nome into the test name, so the names must stay unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, Chave,
    ::testing::Values(
        CasoChave{"confere", kChave, kNota, {}},
        CasoChave{"serie_e_numero_com_zeros_conferem", kChave, {"55", "001", "000101", "11222333000181"}, {}},
        CasoChave{"emitente_desconhecido_nao_e_comparado", kChave, {"55", "1", "101", ""}, {}},
        CasoChave{"emitente_pessoa_fisica_com_tres_zeros",
                  "35240300012345678909550010000001011000001010",
                  {"55", "1", "101", "123.456.789-09"},
                  {}},
        CasoChave{"serie_em_branco_e_a_serie_zero",
                  "35240311222333000181550000000001011000001010",
                  {"55", "", "101", "11222333000181"},
                  {}},
        CasoChave{"curta", std::string(kChave).substr(0, 43), kNota, {"a chave não tem 44 dígitos"}},
        CasoChave{"com_letra", "3524031122233300018155001000000101100000101X", kNota, {"a chave não tem 44 dígitos"}},
        CasoChave{"digito_errado",
                  "35240311222333000181550010000001011000001010",
                  kNota,
                  {"o dígito verificador 0 não confere (o correto é 7)"}},
        CasoChave{"modelo", kChave, {"65", "1", "101", "11222333000181"}, {"modelo 55 na chave, 65 no documento"}},
        CasoChave{"serie", kChave, {"55", "2", "101", "11222333000181"}, {"série 001 na chave, 2 no documento"}},
        CasoChave{
            "serie_nao_numerica", kChave, {"55", "U", "101", "11222333000181"}, {"série 001 na chave, U no documento"}},
        CasoChave{
            "numero", kChave, {"55", "1", "102", "11222333000181"}, {"número 000000101 na chave, 102 no documento"}},
        CasoChave{"emitente",
                  kChave,
                  {"55", "1", "101", "11222333000262"},
                  {"CNPJ do emitente 11222333000181 na chave, 11222333000262 no documento"}},
        CasoChave{"tudo_difere",
                  "35240311222333000181550010000001011000001010",
                  {"65", "3", "7", "99888777000166"},
                  {"o dígito verificador 0 não confere (o correto é 7)", "modelo 55 na chave, 65 no documento",
                   "série 001 na chave, 3 no documento", "número 000000101 na chave, 7 no documento",
                   "CNPJ do emitente 11222333000181 na chave, 99888777000166 no documento"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// DigitoChaveAcesso takes the 43 digits before the check digit and returns that digit as a char.
// kChave ends in 7, so its first 43 digits must give '7'.
TEST(ChaveAcesso, DigitoVerificadorModulo11) {
    EXPECT_EQ(DigitoChaveAcesso(std::string(kChave).substr(0, 43)), '7');
    // Remainders 0 and 1 give the digit 0.
    EXPECT_EQ(DigitoChaveAcesso("3524031122233300018165001000000101100000101"), '0');
    // A third input, so that a digit other than 0 and 7 is also covered.
    EXPECT_EQ(DigitoChaveAcesso("3524032233344400018157001000001234100001234"), '3');
}

// Three documents share one list: one with several differences, one that agrees, and one with an
// empty key. Only the first leaves an entry, so an agreeing key and a missing key add nothing.
TEST(ChaveAcesso, UmaMensagemPorDocumentoComTodasAsDiferencas) {
    TListaErros erros;
    ConferirChaveAcesso(erros, "C100", "NF saída num. 7, série 3, filial 1",
                        "35240311222333000181550010000001011000001010", {"55", "3", "7", "11222333000181"});
    ConferirChaveAcesso(erros, "C100", "NF saída num. 101, série 1, filial 1", kChave, kNota);      // agrees
    ConferirChaveAcesso(erros, "D100", "CT-e num. 1, série 1, fornecedor 9, filial 2", "", kNota);  // no key
    // There is one entry rather than one per difference, because a document's differences are
    // joined into a single message.
    ASSERT_EQ(erros.erros().size(), 1u);
    const auto& e = *erros.erros().begin();
    EXPECT_EQ(e.reg, "C100");
    // The message is the document's description, then the key in quotes, then the differences
    // joined by "; " and closed by a period, in the order DivergenciasChaveAcesso gives them.
    EXPECT_EQ(e.mens,
              "NF saída num. 7, série 3, filial 1: a chave de acesso \"35240311222333000181550010000001011000001010\" "
              "não confere com o documento: o dígito verificador 0 não confere (o correto é 7); série 001 na chave, "
              "3 no documento; número 000000101 na chave, 7 no documento.");
}

}  // namespace
}  // namespace sped::test
