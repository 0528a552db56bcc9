// A company with two establishments through the command line. In the file
// the participants, units, items, natures and notes are children of the
// establishment's 0140: every code a document of an establishment uses must
// be described there, and the same code keeps the same line under each
// establishment. A one-establishment file is as it always was.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArquivoDourado.h"

namespace sped::test {
namespace {

const std::vector<std::string> kValores = {"INCID_TRIB=1",           "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0",
                                           "TIPO_CONTRIB=1",         "APROP_CRED=1",  "COD_RECEITA_M205=691201",
                                           "COD_RECEITA_M605=585601"};

std::vector<std::string> ComFilial2() {
    std::vector<std::string> v = kValores;
    v.push_back("FILIAL_2=2");
    return v;
}

std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::size_t ini = 1;
    for (std::size_t fim; (fim = linha.find('|', ini)) != std::string::npos; ini = fim + 1)
        campos.push_back(linha.substr(ini, fim - ini));
    return campos;
}

// Block 0 per establishment (CNPJ of its 0140): register code + "|" + key
// field -> the whole line.
using Bloco0PorEstabelecimento = std::map<std::string, std::map<std::string, std::string>>;

Bloco0PorEstabelecimento LerBloco0(const std::string& arquivo) {
    Bloco0PorEstabelecimento b;
    std::string estab;
    for (const std::string& l : LinhasDoTexto(arquivo)) {
        const auto c = Campos(l);
        if (c.size() < 2) continue;
        if (c[0] == "0140") estab = c[1];
        if (c[0] == "0150" || c[0] == "0190" || c[0] == "0200" || c[0] == "0400" || c[0] == "0450")
            b[estab][c[0] + "|" + c[1]] = l;
    }
    return b;
}

TEST(GoldenEstabelecimentos, DuasFiliaisComBloco0DeCada) { CompararComArquivoDourado(SPED_GOLDEN_DIR, ComFilial2()); }

// The expected file of establishment 1 alone is the file that the program
// wrote before Block 0 was kept per establishment.
TEST(GoldenEstabelecimentos, UmaFilialComoAntes) {
    CompararComArquivoDourado(SPED_GOLDEN_DIR, kValores, "SPED_EFD_2024_03_FILIAL_1.TXT");
}

struct CasoCodigo {
    const char* caso;
    const char* registro;
    const char* codigo;
    std::set<std::string> estabelecimentos;  // CNPJ of each 0140 that describes it
};

constexpr const char* kMatriz = "11222333000181";
constexpr const char* kFilial = "11222333000262";

TEST(GoldenEstabelecimentos, CadaCodigoDescritoEmCadaEstabelecimentoQueOUsa) {
    const ArquivoGerado r = GerarArquivoDoBanco(SPED_GOLDEN_DIR, ComFilial2());
    ASSERT_EQ(r.status, 0) << r.mensagens;
    const Bloco0PorEstabelecimento b = LerBloco0(r.conteudo);
    const CasoCodigo casos[] = {
        {"participante comum", "0150", "C000005", {kMatriz, kFilial}},
        {"participante de uma filial", "0150", "C000006", {kFilial}},
        {"participante de outra", "0150", "F000010", {kMatriz}},
        {"unidade comum", "0190", "PC", {kMatriz, kFilial}},
        {"item comum", "0200", "1234", {kMatriz, kFilial}},
        {"item de uma filial", "0200", "5678", {kFilial}},
        {"item visto primeiro na filial e usado depois pela matriz", "0200", "312", {kFilial, kMatriz}},
        {"sua unidade", "0190", "KG", {kFilial, kMatriz}},
        {"natureza comum", "0400", "000001", {kMatriz, kFilial}},
        {"natureza de uma filial", "0400", "000002", {kFilial}},
        {"natureza de outra", "0400", "000003", {kMatriz}},
        // Every note is its own code: the same text in two establishments is
        // two notes, each under the establishment of its document.
        {"nota da matriz", "0450", "000001", {kMatriz}},
        {"nota da filial com o mesmo texto", "0450", "000002", {kFilial}},
    };
    for (const CasoCodigo& c : casos) {
        std::set<std::string> onde;
        std::set<std::string> linhas;
        for (const auto& [estab, codigos] : b)
            if (auto it = codigos.find(std::string(c.registro) + "|" + c.codigo); it != codigos.end()) {
                onde.insert(estab);
                linhas.insert(it->second);
            }
        EXPECT_EQ(onde, c.estabelecimentos) << c.caso;
        // The same code is the same line wherever it is described.
        EXPECT_EQ(linhas.size(), 1u) << c.caso;
    }

    // Every code a document register names is described under the
    // document's establishment (C010 opens the establishment's documents).
    std::string estab;
    for (const std::string& l : LinhasDoTexto(r.conteudo)) {
        const auto c = Campos(l);
        if (c[0] == "C010") estab = c[1];
        if (c[0] == "C100" && !c[3].empty()) {
            EXPECT_TRUE(b.at(estab).contains("0150|" + c[3])) << l;
        }
        if (c[0] == "C110") {
            EXPECT_TRUE(b.at(estab).contains("0450|" + c[1])) << l;
        }
        if (c[0] == "C170") {
            EXPECT_TRUE(b.at(estab).contains("0200|" + c[2])) << l;
            EXPECT_TRUE(b.at(estab).contains("0190|" + c[5])) << l;
            EXPECT_TRUE(b.at(estab).contains("0400|" + c[11])) << l;
        }
    }
}

}  // namespace
}  // namespace sped::test
