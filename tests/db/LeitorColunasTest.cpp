// The one column reader of the producers: every amount by the same rule,
// whatever the column's type in the installation, and a failure that names
// the table, the column and the document.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "db/LeituraValores.h"

namespace sped::db::test {
namespace {

class LeitorColunasTest : public DbTest {};

// One input for the V column. lido is what ExatoOpcional must return, and erro is the exact
// message when reading must throw; nullptr means reading succeeds.
struct CasoValor {
    const char* nome;
    Value valor;                 // stored in a VARCHAR column
    std::optional<TValor> lido;  // ExatoOpcional
    const char* erro;            // what the failure says, when it fails
};

TEST_F(LeitorColunasTest, UmaRegraParaTodoValor) {
    const std::string t = makeTable("DOCTO integer, ITEM integer, V varchar(20), N numeric(15,2), D date");
    // Comma or dot separators are both accepted and surrounding spaces are trimmed, so "12,50"
    // gives 1250 at 2 places. NULL and blank text give no value, while letters or a percent sign
    // fail.
    const CasoValor casos[] = {
        {"virgula", std::string("12,50"), TValor::Unidades(1250, 2), nullptr},
        {"ponto", std::string(" 0.125 "), TValor::Unidades(125, 3), nullptr},
        {"nulo", Value{}, std::nullopt, nullptr},
        {"branco", std::string("   "), std::nullopt, nullptr},
        {"texto", std::string("12x"), std::nullopt,
         "Valor numérico inválido: \"12x\" na coluna V da tabela ITENS (NF entrada num. 5, DOCTO 12, ITEM 3)."},
        {"percentual", std::string("18%"), std::nullopt,
         "Valor numérico inválido: \"18%\" na coluna V da tabela ITENS (NF entrada num. 5, DOCTO 12, ITEM 3)."},
    };
    for (const CasoValor& c : casos) {
        SCOPED_TRACE(c.nome);
        Transaction tx = con().begin();
        // Each case clears the table, inserts its one row, and rolls back at the end.
        Statement(con(), "delete from " + t).execute(tx);
        Statement(con(), "insert into " + t + " values (12, 3, :V, 1.5, '2024-03-01')").set("V", c.valor).execute(tx);
        Statement st(con(), "select DOCTO, ITEM, V, N, D from " + t);
        Cursor cur = st.open(tx);
        ASSERT_TRUE(cur.next());
        // NAO_HA is not in the select, and the expected messages name only DOCTO 12 and ITEM 3, so
        // missing key columns are left out.
        TLeitorColunas l(cur, "ITENS", {"DOCTO", "NAO_HA", "ITEM"});
        // The context text comes first inside the parentheses of every message.
        l.Contexto("NF entrada num. 5");
        // A NUMERIC(15,2) holding 1.5 reads as 150 units at 2 places, keeping the column's scale.
        EXPECT_EQ(l.Exato("N"), TValor::Unidades(150, 2));
        if (c.erro) {
            try {
                l.Exato("V");
                ADD_FAILURE() << "sem erro";
            } catch (const ErroLeituraColuna& e) {
                EXPECT_STREQ(e.what(), c.erro);
            }
            // Bad text throws from ExatoOpcional as well; only NULL or blank gives an empty
            // result.
            EXPECT_THROW(l.ExatoOpcional("V"), ErroLeituraColuna);
        } else {
            EXPECT_EQ(l.ExatoOpcional("V"), c.lido);
            // Where ExatoOpcional gives nothing, Exato gives a default TValor.
            EXPECT_EQ(l.Exato("V"), c.lido.value_or(TValor{}));
        }
        // A date is never an amount.
        try {
            // A date column is refused with its own message, whatever the case's V value.
            l.Exato("D");
            ADD_FAILURE() << "sem erro";
        } catch (const ErroLeituraColuna& e) {
            EXPECT_STREQ(e.what(),
                         "Data onde se esperava um valor na coluna D da tabela ITENS (NF entrada num. 5, DOCTO 12, "
                         "ITEM 3).");
        }
        tx.rollback();
    }
}

TEST_F(LeitorColunasTest, SemDocumentoNomeiaTabelaEColuna) {
    const std::string t = makeTable("V varchar(20)");
    Transaction tx = con().begin();
    Statement(con(), "insert into " + t + " values ('abc')").execute(tx);
    Statement st(con(), "select V from " + t);
    Cursor cur = st.open(tx);
    ASSERT_TRUE(cur.next());
    // With no key columns and no context, the message ends right after the table name.
    TLeitorColunas l(cur, "TABELA");
    try {
        l.Exato("V");
        ADD_FAILURE() << "sem erro";
    } catch (const ErroLeituraColuna& e) {
        EXPECT_STREQ(e.what(), "Valor numérico inválido: \"abc\" na coluna V da tabela TABELA.");
    }
    tx.rollback();
}

// Columns asked for in any order, skipped, repeated or unknown, row after row:
// each name gives its own column.
TEST_F(LeitorColunasTest, CadaNomeDaSuaColunaEmQualquerOrdem) {
    const std::string t = makeTable("A integer, B integer, C integer, D integer");
    Transaction tx = con().begin();
    for (int r = 1; r <= 3; ++r)
        Statement(con(), "insert into " + t + " values (:A, :B, :C, :D)")
            .set("A", std::int64_t{r * 10 + 1})
            .set("B", std::int64_t{r * 10 + 2})
            .set("C", std::int64_t{r * 10 + 3})
            .set("D", std::int64_t{r * 10 + 4})
            .execute(tx);
    Statement st(con(), "select A, B, C, D from " + t + " order by A");
    Cursor cur = st.open(tx);
    // A single reader built before the first next() serves all three rows.
    TLeitorColunas l(cur, "TABELA");
    const std::vector<std::vector<const char*>> ordens = {
        {"A", "B", "C", "D"}, {"A", "B", "C", "D"}, {"D", "A", "B", "B", "C"}, {"C", "A", "A", "D", "B"}};
    // Row r's column holds r*10 plus the letter's position, so row 2 column C is 23.
    const auto esperado = [](int linha, const char* nome) { return std::int64_t{linha * 10 + (nome[0] - 'A' + 1)}; };
    for (int linha = 1; linha <= 3; ++linha) {
        ASSERT_TRUE(cur.next());
        for (const auto& ordem : ordens)
            for (const char* nome : ordem) EXPECT_EQ(l.Inteiro(nome), esperado(linha, nome)) << linha << nome;
        // An unknown name throws, and the two reads after it show that the reader still resolves
        // names correctly.
        EXPECT_THROW(l.Inteiro("X"), std::exception);
        EXPECT_EQ(l.Inteiro("B"), esperado(linha, "B"));
        EXPECT_EQ(l.Inteiro("C"), esperado(linha, "C"));
    }
    tx.rollback();
}

}  // namespace
}  // namespace sped::db::test
