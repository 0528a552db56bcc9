/*
 * Exercises Connection, Transaction and Statement against the database that DbTest opens, which
 * may be embedded or on a server. Opening failures go through openError, and must name the
 * location both in the error field and quoted in the message. Other tests cover cancelling from a
 * second thread, location parsing, the database's character set and dialect, and credentials. The
 * rest cover rollback versus commit, read-only transactions, scalarInt, and prepare errors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "TestDatabase.h"
#include "db/Session.h"

namespace sped::db::test {
namespace {

using ::testing::HasSubstr;

class ConnectionTest : public DbTest {};

// Returns the error a failed open raises. If the open succeeds, it records a test failure and
// returns an error with an empty message, so the caller's checks fail as well.
DbError openError(const std::string& location) {
    ConnectionSettings s;
    s.location = location;
    try {
        Connection::open(s);
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "opening " << location << " did not fail";
    return DbError("");
}

TEST_F(ConnectionTest, MissingDatabaseFileNamesTheLocation) {
    const std::string location = locationOf(dir() / "nao-existe.fdb");
    const DbError e = openError(location);
    EXPECT_EQ(e.location(), location);
    // The location must appear quoted in full, not only as the file name.
    EXPECT_THAT(e.what(), HasSubstr("\"" + location + "\""));
    EXPECT_THAT(e.what(), HasSubstr("nao-existe.fdb"));
}

TEST_F(ConnectionTest, UnreachableServerNamesTheLocation) {
    // Nothing listens on port 1 of the loopback: refused at once.
    const std::string location = "127.0.0.1/1:" + (dir() / "x.fdb").string();
    const DbError e = openError(location);
    EXPECT_EQ(e.location(), location);
    EXPECT_THAT(e.what(), HasSubstr("\"" + location + "\""));
    EXPECT_THAT(e.what(), HasSubstr("network request"));
}

// A statement that runs for minutes: a count over three copies of a system
// table joined with no condition (some hundreds of rows each).
constexpr const char* kConsultaLonga =
    "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$relation_fields d";

// Another thread stops a long statement at once; the connection then works,
// a stop asked for while nothing runs is forgotten by clearCancel, and the
// statements that follow run.
TEST_F(ConnectionTest, CancelStopsTheRunningStatementAndClearCancelLetsTheNextRun) {
    Transaction tx = con().begin(true);
    Statement longa(con(), kConsultaLonga);
    const auto inicio = std::chrono::steady_clock::now();
    // The 300 ms wait lets the long statement start before the cancel arrives from this second
    // thread.
    std::thread parar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        con().cancel();
    });
    // The stop may surface at open or at the first fetch, so both sit inside the expected throw.
    EXPECT_THROW(
        {
            Cursor c = longa.open(tx);
            c.next();
        },
        DbError);
    // Joined before the timing check and before the connection is used again.
    parar.join();
    // Finishing within five seconds shows the statement was stopped, not run to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));

    // A cancel asked for while idle would otherwise hit the next statement; clearCancel must
    // discard it.
    con().cancel();  // nothing runs now
    con().clearCancel();
    // Long enough for the engine to look for a stop many times.
    Statement curta(con(), "select count(*) from rdb$fields a, rdb$fields b");
    Cursor c = curta.open(tx);
    ASSERT_TRUE(c.next());
    // Over 1000 rows from the two-way cross join shows the statement ran to completion.
    EXPECT_GT(c.getInt(0), 1000);
}

TEST(Location, ServerOrFile) {
    const std::pair<const char*, bool> cases[] = {
        {"/dados/erp.fdb", false},      {"erp.fdb", false},
        {"C:\\Dados\\ERP.FDB", false},  {"./a:b.fdb", false},
        {"/dir:x/erp.fdb", false},      {"servidor:/dados/erp.fdb", true},
        {"servidor:C:\\ERP.FDB", true}, {"10.0.0.5/3051:/dados/erp.fdb", true},
        {"servidor/gds_db:ERP", true},  {"inet://servidor:3051//dados/erp.fdb", true},
    };
    for (const auto& [location, remote] : cases) EXPECT_EQ(fb::isRemoteLocation(location), remote) << location;
}

TEST_F(ConnectionTest, CreatesDatabasesInWin1252) {
    // The connection is remote exactly when a server is configured for the tests.
    EXPECT_EQ(con().isRemote(), !serverUnderTest().empty());
    EXPECT_EQ(con().location(), locationOf(dir() / "test.fdb"));
    Transaction tx = con().begin(true);
    Statement s(con(), "select rdb$character_set_name, mon$sql_dialect from rdb$database, mon$database");
    Cursor c = s.open(tx);
    ASSERT_TRUE(c.next());
    // The name is CHAR(31) padded with spaces; keeping the space in the compared prefix rejects a
    // longer name that starts with the same eight letters.
    EXPECT_EQ(c.getString(0).substr(0, 8), "WIN1252 ");  // CHAR(31), padded
    EXPECT_EQ(c.getInt(1), 3);
}

TEST_F(ConnectionTest, ExplicitCredentialsWinOverTheEnvironment) {
    const char* password = std::getenv("ISC_PASSWORD");
    if (serverUnderTest().empty() || !password) GTEST_SKIP() << "needs a server and ISC_PASSWORD";
    ConnectionSettings s;
    s.location = con().location();
    s.user = "SYSDBA";
    // The environment holds the right password, so this failure shows the explicit setting is the
    // one used.
    s.password = std::string(password) + "-errada";
    EXPECT_THROW(Connection::open(s), DbError);
    s.password = password;
    Connection c = Connection::open(s);
    Transaction tx = c.begin(true);
    Statement st(c, "select current_user from rdb$database");
    Cursor cur = st.open(tx);
    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.getString(0), "SYSDBA");
}

TEST_F(ConnectionTest, RollbackAndDestructionDiscardChanges) {
    const std::string t = makeTable("A integer");
    Statement insert(con(), "insert into " + t + " values (:A)");
    {
        Transaction tx = con().begin();
        insert.set("A", std::int64_t{1}).execute(tx);
        tx.rollback();
        // After rollback the transaction is inactive and a second ending throws.
        EXPECT_FALSE(tx.active());
        EXPECT_THROW(tx.commit(), DbError);
    }
    {
        Transaction tx = con().begin();
        // Ending the scope without commit must discard row 2.
        insert.set("A", std::int64_t{2}).execute(tx);
    }  // rolled back here
    {
        Transaction tx = con().begin();
        insert.set("A", std::int64_t{3}).execute(tx);
        // commitRetaining commits row 3 but keeps the same transaction open for row 4.
        tx.commitRetaining();
        insert.set("A", std::int64_t{4}).execute(tx);
        tx.commit();
    }
    Transaction tx = con().begin(true);
    // Rows 3 and 4 give sum 7 and count 2, so 7*100 + 2 = 702; a surviving row 1 or 2 would change
    // both figures.
    EXPECT_EQ(scalarInt(con(), tx, "select sum(A) * 100 + count(*) from " + t), 702);  // rows 3 and 4
}

TEST_F(ConnectionTest, ReadOnlyTransactionRefusesWrites) {
    const std::string t = makeTable("A integer");
    Transaction tx = con().begin(true);
    Statement insert(con(), "insert into " + t + " values (1)");
    EXPECT_THROW(insert.execute(tx), DbError);
}

TEST_F(ConnectionTest, ScalarIntAndGenerators) {
    con().executeImmediate("create sequence G_TESTE");
    Transaction tx = con().begin();
    EXPECT_EQ(scalarInt(con(), tx, "select gen_id(G_TESTE, 1) from RDB$DATABASE"), 1);
    EXPECT_EQ(scalarInt(con(), tx, "select gen_id(G_TESTE, 1) from RDB$DATABASE"), 2);
    // scalarInt throws when the query returns no row.
    EXPECT_THROW(scalarInt(con(), tx, "select 1 from RDB$DATABASE where 1 = 0"), DbError);
}

TEST_F(ConnectionTest, StatementErrorsCarryTextAndLocation) {
    const std::string sql = "select COLUNA_QUE_NAO_HA from RDB$DATABASE";
    try {
        // Preparation happens in the constructor, so the failure is thrown there carrying the SQL
        // text and location.
        Statement st(con(), sql);
        FAIL() << "prepared";
    } catch (const DbError& e) {
        EXPECT_EQ(e.statement(), sql);
        EXPECT_EQ(e.location(), con().location());
        EXPECT_THAT(e.what(), HasSubstr("COLUNA_QUE_NAO_HA"));
    }
}

}  // namespace
}  // namespace sped::db::test
