#pragma once
// A small EFD-Contribuições file that follows every rule the layout check
// knows, and the means to break it one fault at a time: change a field, add
// or drop lines and count the frames and Block 9 again.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sped::test {

// A small complete file for March 2024 that follows every rule the check
// knows: one establishment, a purchase with credit (line 16) and a sale of
// its own issue (line 18), each with one item; credits, contributions and
// their totals in Block M for PIS and COFINS; every count right.
inline std::vector<std::string> ArquivoLimpo() {
    return {
        "|0000|006|0|||01032024|31032024|EMPRESA TESTE LTDA|11222333000181|SP|3550308||00|0|",
        "|0001|0|",
        "|0100|FULANO CONTADOR|12345678909|1SP123456|||RUA A|10||CENTRO|1133334444||contador@x.com|3550308|",
        "|0110|1|1|1||",
        "|0140|1|EMPRESA TESTE LTDA|11222333000181|SP|123456789|3550308|||",  // 5
        "|0150|F1|FORNECEDOR UM|01058|44555666000181|||3550308||RUA B|20|||",
        "|0190|UN|UNIDADE|",
        "|0200|P1|PRODUTO UM|||UN|00|12345678|||||",
        "|0400|N1|COMPRA|",
        "|0500|01012024|01|A|5|1.01.01|CAIXA|||",  // 10
        "|0990|11|",
        "|A001|1|",
        "|A990|2|",
        "|C001|0|",
        "|C010|11222333000181|2|",  // 15
        "|C100|0|1|F1|55|00|1|123|35240344555666000181550010000001231000001235|05032024|05032024|1000,00|0|0|0|1000,00|"
        "9|0|0|0|0|0|0|0|0|16,50|76,00|0|0|",
        "|C170|1|P1||10|UN|1000,00|0|0|000|1102|N1|0|0|0|0|0|0|0|49||0|0|0|50|1000,00|1,6500|||16,50|50|1000,00|7,6000|"
        "||76,00|1.01.01|",
        "|C100|1|0|F1|55|00|001|124|35240311222333000181550010000001241000001240|10032024|10032024|2000,00|0|0|0|2000,"
        "00|9|0|0|0|2000,00|360,00|0|0|0|33,00|152,00|0|0|",
        "|C170|1|P1||20|UN|2000,00|0|0|000|5102|N1|2000,00|18,00|360,00|0|0|0|0|49||0|0|0|01|2000,00|1,6500|||33,00|01|"
        "2000,00|7,6000|||152,00|1.01.01|",
        "|C990|7|",  // 20
        "|D001|1|",
        "|D990|2|",
        "|F001|1|",
        "|F990|2|",
        "|I001|1|",  // 25
        "|I990|2|",
        "|M001|0|",
        "|M100|101|0|1000,00|1,6500|||16,50|0|0|0|16,50|0|16,50|0|",
        "|M105|02|50|1000,00|0|1000,00|1000,00||||",
        "|M200|33,00|16,50|0|16,50|0|0|16,50|0|0|0|0|16,50|",  // 30
        "|M205|08|691201|16,50|",
        "|M210|01|2000,00|2000,00|0|0|2000,00|1,6500|||33,00|0|0|0|0|33,00|",
        "|M500|101|0|1000,00|7,6000|||76,00|0|0|0|76,00|0|76,00|0|",
        "|M505|02|50|1000,00|0|1000,00|1000,00||||",
        "|M600|152,00|76,00|0|76,00|0|0|76,00|0|0|0|0|76,00|",  // 35
        "|M605|08|585601|76,00|",
        "|M610|01|2000,00|2000,00|0|0|2000,00|7,6000|||152,00|0|0|0|0|152,00|",
        "|M990|12|",
        "|1001|1|",
        "|1990|2|",  // 40
        "|9001|0|",
        "|9900|0000|1|",
        "|9900|0001|1|",
        "|9900|0100|1|",
        "|9900|0110|1|",  // 45
        "|9900|0140|1|",
        "|9900|0150|1|",
        "|9900|0190|1|",
        "|9900|0200|1|",
        "|9900|0400|1|",  // 50
        "|9900|0500|1|",
        "|9900|0990|1|",
        "|9900|1001|1|",
        "|9900|1990|1|",
        "|9900|9001|1|",  // 55
        "|9900|9900|42|",
        "|9900|9990|1|",
        "|9900|9999|1|",
        "|9900|A001|1|",
        "|9900|A990|1|",  // 60
        "|9900|C001|1|",
        "|9900|C010|1|",
        "|9900|C100|2|",
        "|9900|C170|2|",
        "|9900|C990|1|",  // 65
        "|9900|D001|1|",
        "|9900|D990|1|",
        "|9900|F001|1|",
        "|9900|F990|1|",
        "|9900|I001|1|",  // 70
        "|9900|I990|1|",
        "|9900|M001|1|",
        "|9900|M100|1|",
        "|9900|M105|1|",
        "|9900|M200|1|",  // 75
        "|9900|M205|1|",
        "|9900|M210|1|",
        "|9900|M500|1|",
        "|9900|M505|1|",
        "|9900|M600|1|",  // 80
        "|9900|M605|1|",
        "|9900|M610|1|",
        "|9900|M990|1|",
        "|9990|45|",
        "|9999|85|",  // 85
    };
}

inline std::string Juntar(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    return texto;
}

// The index of the `n`th line (from 0) that starts with `inicio`.
inline std::size_t Posicao(const std::vector<std::string>& linhas, const std::string& inicio, int n = 0) {
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].starts_with(inicio) && n-- == 0) return i;
    throw std::logic_error("linha não encontrada: " + inicio);
}

inline void Trocar(std::vector<std::string>& linhas, const std::string& antes, const std::string& depois) {
    linhas[Posicao(linhas, antes)] = depois;
}

// Field `campo` (from 1, REG) of the `n`th line that starts with `inicio`.
inline void MudarCampo(std::vector<std::string>& linhas, const std::string& inicio, int campo, const std::string& valor,
                       int n = 0) {
    std::string& linha = linhas[Posicao(linhas, inicio, n)];
    std::size_t ini = 0;
    for (int i = 0; i < campo; ++i) ini = linha.find('|', ini) + 1;
    linha.replace(ini, linha.find('|', ini) - ini, valor);
}

// The closing counts and Block 9 written again for the lines as they are now.
inline void Recontar(std::vector<std::string>& linhas) {
    std::vector<std::string> corpo;
    for (const auto& l : linhas)
        if (!l.starts_with("|9")) corpo.push_back(l);
    std::map<char, int> porBloco;
    for (const auto& l : corpo) ++porBloco[l[1]];
    for (auto& l : corpo)
        if (l.substr(2, 3) == "990") l = "|" + l.substr(1, 4) + "|" + std::to_string(porBloco[l[1]]) + "|";
    std::map<std::string, int> porRegistro;
    for (const auto& l : corpo) ++porRegistro[l.substr(1, 4)];
    for (const char* r : {"9001", "9990", "9999"}) porRegistro[r] = 1;
    porRegistro["9900"] = static_cast<int>(porRegistro.size()) + (porRegistro.contains("9900") ? 0 : 1);
    corpo.push_back("|9001|0|");
    for (const auto& [reg, n] : porRegistro) corpo.push_back("|9900|" + reg + "|" + std::to_string(n) + "|");
    const int bloco9 = static_cast<int>(porRegistro.size()) + 3;
    corpo.push_back("|9990|" + std::to_string(bloco9) + "|");
    corpo.push_back("|9999|" + std::to_string(corpo.size() + 1) + "|");
    linhas = std::move(corpo);
}

}  // namespace sped::test
