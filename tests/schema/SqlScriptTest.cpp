/*
 * Tests the script splitter and runner. SepararInstrucoes must cut isql-style text into
 * statements, each with the line it starts on, keeping quotes, comments and SET TERM straight, and
 * must name the line of unclosed text. ExecutarScript must run statements in order on one
 * connection, follow the script's COMMIT and ROLLBACK, accept harmless isql settings and refuse
 * commands that would leave the current database. On error it must name the statement and undo
 * uncommitted work.
 */
#include "db/SqlScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BancoTeste.h"

namespace sped::db {

// Defined in sped::db beside InstrucaoScript so GoogleTest finds it by argument lookup when it
// prints a mismatched vector.
void PrintTo(const InstrucaoScript& i, std::ostream* os) { *os << "linha " << i.linha << ": [" << i.texto << "]"; }

namespace {

struct CasoSeparacao {
    const char* nome;
    std::string script;
    std::vector<InstrucaoScript> esperado;
};

TEST(SepararInstrucoes, CasosDeIsql) {
    const CasoSeparacao casos[] = {
        {"dois comandos",
         "create table A (X integer);\ninsert into A values (1);",
         {{"create table A (X integer)", 1}, {"insert into A values (1)", 2}}},
        {"terminador e aspa dobrada dentro do texto",
         "insert into A values ('x;''y');",
         {{"insert into A values ('x;''y')", 1}}},
        {"comentarios antes, entre e depois",
         "-- um; comentario\n/* outro;\n comentario */ select 1 from RDB$DATABASE; -- fim;\n",
         {{"select 1 from RDB$DATABASE", 3}}},
        {"marcas de comentario dentro de texto",
         "insert into A values ('--x', '/*y*/');",
         {{"insert into A values ('--x', '/*y*/')", 1}}},
        {"identificador entre aspas duplas",
         "create table \"A;B\" (X integer);",
         {{"create table \"A;B\" (X integer)", 1}}},
        {"SET TERM com corpo de procedimento",
         "SET TERM ^ ;\ncreate procedure P as\nbegin\n  insert into A values (1);\nend^\nSET TERM ; ^\n"
         "select 1 from RDB$DATABASE;",
         {{"create procedure P as\nbegin\n  insert into A values (1);\nend", 2}, {"select 1 from RDB$DATABASE", 7}}},
        {"ultimo comando sem terminador",
         "delete from A;\nselect 1 from RDB$DATABASE\n",
         {{"delete from A", 1}, {"select 1 from RDB$DATABASE", 2}}},
        {"comandos vazios", ";;  ;\n", {}},
    };
    // Each case is compared whole, so an extra or missing statement or a wrong line fails under
    // the case's name.
    for (const auto& c : casos) {
        EXPECT_EQ(SepararInstrucoes(c.script), c.esperado) << c.nome;
    }
}

TEST(SepararInstrucoes, TextoOuComentarioAbertoNomeiaALinha) {
    const std::pair<std::string, std::string> casos[] = {
        {"select 1 from RDB$DATABASE;\ninsert into A values ('abc);\n", "linha 2"},
        {"select 1 from RDB$DATABASE; /* sem fim\n", "linha 1"},
    };
    for (const auto& [script, linha] : casos) {
        try {
            SepararInstrucoes(script);
            // ADD_FAILURE instead of FAIL so the remaining cases still run.
            ADD_FAILURE() << "sem erro: " << script;
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(linha), std::string::npos) << e.what();
        }
    }
}

// Each test gets a new BancoTeste; valores returns the first column of every row, with NULL as
// "<null>".
class ExecutarScriptTest : public ::testing::Test {
protected:
    std::vector<std::string> valores(const std::string& sql) {
        std::vector<std::string> r;
        auto tx = banco.conexao().begin(true);
        Statement st(banco.conexao(), sql);
        auto c = st.open(tx);
        while (c.next()) r.push_back(c.isNull(0) ? "<null>" : c.getString(0));
        return r;
    }
    test::BancoTeste banco;
};

TEST_F(ExecutarScriptTest, DefinicoesValemParaOsComandosSeguintes) {
    ExecutarScript(banco.conexao(),
                   "create table T (ID integer not null primary key, NOME varchar(40));\n"
                   "insert into T values (1, 'um; dois');\n"
                   "create index IX_T_NOME on T (NOME);\n"
                   "alter table T add OBS varchar(20);\n"
                   "insert into T values (2, 'Conceição -- /* nada */', 'x');\n"
                   "SET TERM ^ ;\n"
                   "create procedure DOBRO (V integer) returns (R integer) as\n"
                   "begin\n  R = :V * 2;\n  suspend;\nend^\n"
                   "SET TERM ; ^\n"
                   "insert into T select 3, cast(R as varchar(10)), null from DOBRO(21);\n"
                   "COMMIT;\n");
    EXPECT_EQ(valores("select NOME from T order by ID"),
              (std::vector<std::string>{"um; dois", "Conceição -- /* nada */", "42"}));
}

TEST_F(ExecutarScriptTest, ErroNomeiaOComandoEDesfazOsDadosPendentes) {
    ExecutarScript(banco.conexao(), "create table T (ID integer);");
    try {
        ExecutarScript(banco.conexao(),
                       "insert into T values (1);\n"
                       "insert into T values (2);\n"
                       "insert into NAO_EXISTE values (3);\n");
        // FAIL returns from the test, so the checks below are skipped when no error is thrown.
        FAIL() << "sem erro";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("linha 3"), std::string::npos) << e.what();
        EXPECT_EQ(e.statement(), "insert into NAO_EXISTE values (3)");
    }
    // The table from the earlier call remains, but both inserts before the failing one are gone.
    EXPECT_EQ(valores("select count(*) from T"), std::vector<std::string>{"0"});
}

TEST_F(ExecutarScriptTest, CommitERollbackDoScript) {
    ExecutarScript(banco.conexao(),
                   "create table T (ID integer);\n"
                   "insert into T values (1);\n"
                   "commit work;\n"
                   "insert into T values (2);\n"
                   "rollback;\n"
                   "insert into T values (3);\n");
    // "commit work" keeps 1, "rollback" drops 2, and 3 survives with no final commit, so the end
    // of a script commits pending work.
    EXPECT_EQ(valores("select ID from T order by ID"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(ExecutarScriptTest, AjustesDoIsqlIgnoradosEComandosImpossiveisRecusados) {
    ExecutarScript(banco.conexao(), "SET AUTODDL ON;\nSET SQL DIALECT 3;\nSET NAMES WIN1252;\nSET ECHO OFF;\n");
    // A second database, dialect 1 and creating a database are all refused with DbError.
    for (const char* script : {"CONNECT '/tmp/outro.fdb';", "SET SQL DIALECT 1;", "create database '/tmp/x.fdb';"}) {
        EXPECT_THROW(ExecutarScript(banco.conexao(), script), DbError) << script;
    }
    // SET GENERATOR is SQL, not an isql setting.
    ExecutarScript(banco.conexao(), "SET GENERATOR SPED_EFD_CHAVE TO 41;");
    EXPECT_EQ(valores("select gen_id(SPED_EFD_CHAVE, 1) from RDB$DATABASE"), std::vector<std::string>{"42"});
}

}  // namespace
}  // namespace sped::db
