/*
 * Holds the suite-wide state behind DbTest. SetUpTestSuite makes a fresh directory and creates a
 * database file in it. Tests reach it through con() and makeTable, and TearDownTestSuite closes
 * the connection before deleting the directory.
 */
#include "TestDatabase.h"

#include <unistd.h>

#include <cstdlib>

namespace sped::db::test {

std::optional<Connection> DbTest::connection_;
std::filesystem::path DbTest::dir_;
// Never reset, so table names keep counting up across suites in one process.
int DbTest::tables_ = 0;

std::string serverUnderTest() {
    const char* s = std::getenv("SPED_DB_TEST_SERVER");
    return s ? s : "";
}

std::string locationOf(const std::filesystem::path& file) {
    const std::string server = serverUnderTest();
    // With a server, the file path gets the server name and a colon as its prefix.
    return server.empty() ? file.string() : server + ":" + file.string();
}

void DbTest::SetUpTestSuite() {
    const char* base = std::getenv("SPED_DB_TEST_DIR");
    std::string pattern =
        (base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "dbtest.XXXXXX";
    // mkdtemp replaces the XXXXXX in place. If it fails, the ASSERT returns before any connection
    // is made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ConnectionSettings s;
    s.location = locationOf(dir_ / "test.fdb");
    connection_ = Connection::create(s);
}

void DbTest::TearDownTestSuite() {
    // The connection closes first, so the database file is no longer open when the directory is
    // removed.
    connection_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string DbTest::makeTable(const std::string& columns) {
    const std::string name = "T" + std::to_string(++tables_);
    con().executeImmediate("create table " + name + " (" + columns + ")");
    return name;
}

}  // namespace sped::db::test
