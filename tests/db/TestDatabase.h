#pragma once
// Where the db tests run: on files opened by the embedded engine, or on a
// server when SPED_DB_TEST_SERVER names one ("127.0.0.1/3051"). Credentials
// for the server come from ISC_USER / ISC_PASSWORD, which the client library
// reads itself; SPED_DB_TEST_DIR is a folder the server can write to.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db/Database.h"

namespace sped::db::test {

std::string serverUnderTest();  // empty: embedded
std::string locationOf(const std::filesystem::path& file);

// One fresh database per test suite; each test makes its own tables in it.
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static Connection& con() { return *connection_; }
    static const std::filesystem::path& dir() { return dir_; }

    // Creates a table with a name of its own ("T1", "T2"...) and returns the name.
    static std::string makeTable(const std::string& columns);

private:
    static std::optional<Connection> connection_;
    static std::filesystem::path dir_;
    static int tables_;
};

}  // namespace sped::db::test
