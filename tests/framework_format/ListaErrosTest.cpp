/*
 * Checks TListaErros. AdicionarErro keeps one entry per distinct register and message pair, sorted
 * by register and then by message bytes. The register is cut to four bytes and the message to 500.
 * AdicionarProblemaLeiaute keeps layout problems apart, in insertion order and with duplicates.
 * size and empty cover both kinds, and Limpar clears both.
 */
#include "framework/ListaErros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sped {
namespace {

// Flattens the sorted errors into "reg-mens" strings so that a whole list can be compared in one
// EXPECT_EQ; layout problems are left out.
std::vector<std::string> Linhas(const TListaErros& lista) {
    std::vector<std::string> r;
    for (const auto& e : lista.erros()) r.push_back(e.reg + "-" + e.mens);
    return r;
}

TEST(ListaErros, UmaEntradaPorParEmOrdemDeRegistroEMensagem) {
    TListaErros lista;
    lista.AdicionarErro("C170", "Item sem código");
    lista.AdicionarErro("0200", "b");
    lista.AdicionarErro("0100", "Contador não informado");
    lista.AdicionarErro("0200", "a");
    // Repeating an existing pair adds nothing, so six calls leave five entries.
    lista.AdicionarErro("0200", "b");
    lista.AdicionarErro("C170", "b");
    EXPECT_EQ(Linhas(lista), (std::vector<std::string>{"0100-Contador não informado", "0200-a", "0200-b",
                                                       "C170-Item sem código", "C170-b"}));
}

TEST(ListaErros, OrdemPorBytes) {
    // Upper case before lower case, accented bytes (above 127) after both.
    TListaErros lista;
    lista.AdicionarErro("0150", "\xC9 inv\xE1lido");  // "É inválido"
    lista.AdicionarErro("0150", "e");
    lista.AdicionarErro("0150", "E");
    EXPECT_EQ(Linhas(lista), (std::vector<std::string>{"0150-E", "0150-e", "0150-\xC9 inv\xE1lido"}));
}

TEST(ListaErros, CortaEm4E500Bytes) {
    TListaErros lista;
    // 499 'x' and byte 0xE7 make exactly 500 bytes, so the cut keeps that byte last and drops
    // every 'y'.
    const std::string longa = std::string(499, 'x') + "\xE7" + std::string(100, 'y');
    // The five-byte register keeps only its first four bytes.
    lista.AdicionarErro("C170X", longa);
    ASSERT_EQ(lista.size(), 1u);
    const auto& e = *lista.erros().begin();
    EXPECT_EQ(e.reg, "C170");
    EXPECT_EQ(e.mens, longa.substr(0, 500));
    // The cut pair is the same pair as the one already cut.
    lista.AdicionarErro("C170Y", longa + "z");
    EXPECT_EQ(lista.size(), 1u);
    lista.Limpar();
    EXPECT_TRUE(lista.empty());
}

TEST(ListaErros, ProblemasDeLeiauteApartENaOrdemDoArquivo) {
    TListaErros lista;
    lista.AdicionarProblemaLeiaute("C170", "linha 9: b");
    lista.AdicionarProblemaLeiaute("0150", "linha 10: a");
    // The repeat is kept: layout problems are not deduplicated, so size is 3 while erros() stays
    // empty.
    lista.AdicionarProblemaLeiaute("0150", "linha 10: a");
    EXPECT_TRUE(lista.erros().empty());
    EXPECT_FALSE(lista.empty());
    EXPECT_EQ(lista.size(), 3u);
    ASSERT_EQ(lista.problemasLeiaute().size(), 3u);
    EXPECT_EQ(lista.problemasLeiaute()[0].reg, "C170");
    EXPECT_EQ(lista.problemasLeiaute()[1].mens, "linha 10: a");
    lista.Limpar();
    EXPECT_TRUE(lista.empty());
}

}  // namespace
}  // namespace sped
