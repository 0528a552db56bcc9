// The ERP schema: it builds through our script runner, holds the generator's
// own table as the generator needs it, and every statement that the generator
// runs prepares on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "BancoTeste.h"
#include "db/SqlScript.h"

namespace sped {
namespace {

// Folder of the schema scripts, fixed at build time through SPED_PASTA_DB.
const std::filesystem::path kPastaDb = SPED_PASTA_DB;

// Reads the whole file byte for byte, with no line-ending translation.
std::string Ler(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own for databases that a test creates itself.
class PastaTemporaria {
public:
    // mkdtemp replaces XXXXXX in place, so the template must be a writable string; failure throws.
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "sped-esquema-XXXXXX").string();
        if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
    }
    ~PastaTemporaria() {
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::filesystem::path operator/(const char* nome) const { return pasta_ / nome; }

private:
    std::filesystem::path pasta_;
};

// Each row becomes its columns joined by '|', with NULL as "<null>", so one vector comparison
// checks values and row order together.
std::vector<std::string> Linhas(db::Connection& con, const std::string& sql) {
    std::vector<std::string> r;
    auto tx = con.begin(true);
    db::Statement st(con, sql);
    auto c = st.open(tx);
    while (c.next()) {
        std::string linha;
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            if (i) linha += '|';
            linha += c.isNull(i) ? "<null>" : c.getString(i);
        }
        r.push_back(linha);
    }
    return r;
}

// Builds a new database from erp-schema.sql alone; user tables are those whose system flag is 0 or
// null, and there must be 40.
TEST(Esquema, CriadoPeloExecutorDeScripts) {
    PastaTemporaria pasta;
    db::ConnectionSettings s;
    s.location = (pasta / "erp.fdb").string();
    auto con = db::CriarBancoDeScripts(s, {kPastaDb / "erp-schema.sql"});
    EXPECT_EQ(Linhas(con, "select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"),
              std::vector<std::string>{"40"});
    // The work table exactly as the register store uses it: name, type code
    // (8 integer, 37 varchar, 261 blob, 35 timestamp), length, blob sub-type, required.
    EXPECT_EQ(Linhas(con,
                     "select trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, "
                     "F.RDB$FIELD_SUB_TYPE, coalesce(RF.RDB$NULL_FLAG, 0) "
                     "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                     "where RF.RDB$RELATION_NAME = 'SPED_EFD' order by RF.RDB$FIELD_POSITION"),
              (std::vector<std::string>{"CHAVE_SE|8|<null>|0|1", "ORDEM_SE|8|<null>|0|1", "COD_REG_SE|37|10|0|0",
                                        "CONTEUDO_SE|261|<null>|1|0", "CHAVE_AGRUP_SE|37|20|0|0",
                                        "DATA_GERACAO_SE|35|<null>|<null>|1"}));
    EXPECT_EQ(Linhas(con,
                     "select trim(RDB$INDEX_NAME) from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = "
                     "'SPED_EFD' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              std::vector<std::string>{"PK_SPED_EFD"});
    // Both generators must start so that their first increment gives 1.
    EXPECT_EQ(Linhas(con, "select gen_id(SPED_EFD_CHAVE, 1), gen_id(ID_PROD_ITEM_ESTOQUE, 1) from RDB$DATABASE"),
              std::vector<std::string>{"1|1"});
    // The character set name comes back padded with spaces to the column's width, so the expected
    // text carries them.
    EXPECT_EQ(Linhas(con, "select RDB$CHARACTER_SET_NAME from RDB$DATABASE"),
              std::vector<std::string>{"WIN1252                        "});
}

// Every statement in instrucoes_do_sistema.sql must prepare on the schema; requiring more than 50
// catches a file read empty or split into too few statements.
TEST(Esquema, InstrucoesDoSistemaPreparamNoEsquema) {
    test::BancoTeste banco;
    const auto instrucoes =
        db::SepararInstrucoes(Ler(std::filesystem::path(SPED_PASTA_TESTE_ESQUEMA) / "instrucoes_do_sistema.sql"));
    ASSERT_GT(instrucoes.size(), 50u);
    for (const auto& i : instrucoes) {
        // Statements are only prepared, never executed; a failure names the script line and text.
        EXPECT_NO_THROW(db::Statement(banco.conexao(), i.texto)) << "linha " << i.linha << ": " << i.texto;
    }
}

// A varchar with accents and a text longer than 300 bytes with a CR LF must both come back byte
// for byte.
TEST(Esquema, TextoComAcentosEBlobsIdaEVolta) {
    test::BancoTeste banco;
    const std::string longo = std::string(300, 'x') + " | Conceição\r\nlinha 2";
    {
        auto tx = banco.conexao().begin();
        db::Statement st(banco.conexao(),
                         "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, NATOPER_NS, OBSERVACOES_NS) "
                         "values (1, 10, '1', :NAT, :OBS)");
        st.set("NAT", std::string("DEVOLUÇÃO")).set("OBS", longo).execute(tx);
        // Committed so that Linhas, in its own transaction, sees the row.
        tx.commit();
    }
    EXPECT_EQ(Linhas(banco.conexao(), "select NATOPER_NS, OBSERVACOES_NS from NOTASAI"),
              std::vector<std::string>{"DEVOLUÇÃO|" + longo});
}

TEST(Esquema, BancoDeAcessoDevolveALocalizacao) {
    PastaTemporaria pasta;
    db::ConnectionSettings s;
    s.location = (pasta / "acesso.fdb").string();
    auto con = db::CriarBancoDeScripts(s, {kPastaDb / "access-schema.sql"});
    db::ExecutarScript(con, "insert into BD_PRINCIPAL (ID_BD, SENHA) values (1, 'cifrado|123');");
    // The password field is read through a cast to BLOB, and its value must round-trip unchanged.
    EXPECT_EQ(Linhas(con, "select cast(SENHA as BLOB)  as SENHA from BD_PRINCIPAL"),
              std::vector<std::string>{"cifrado|123"});
}

// The second "create table A" fails after the access script has succeeded, yet no database file
// may remain at the location.
TEST(Esquema, ScriptComErroNaoDeixaBancoPelaMetade) {
    PastaTemporaria pasta;
    const auto script = pasta / "ruim.sql";
    std::ofstream(script) << "create table A (X integer);\ncreate table A (X integer);\n";
    db::ConnectionSettings s;
    s.location = (pasta / "novo.fdb").string();
    EXPECT_THROW(db::CriarBancoDeScripts(s, {kPastaDb / "access-schema.sql", script}), db::DbError);
    EXPECT_FALSE(std::filesystem::exists(s.location));
}

}  // namespace
}  // namespace sped
