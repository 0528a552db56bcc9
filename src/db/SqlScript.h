#pragma once
// Runs SQL scripts the way isql does: statements end with the current
// terminator (";" until a "SET TERM" changes it), comments ("--" to the end of
// the line, "/* ... */") and quoted texts ('...', "...") never end a statement.
// The text is used as it is: bytes in the connection's character set.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace sped::db {

// One statement of a script, without its terminator and without the comments
// and blanks before it; `linha` is the 1-based line where it starts.
struct InstrucaoScript {
    std::string texto;
    int linha = 0;
    bool operator==(const InstrucaoScript&) const = default;
};

// Splits a script into its statements. "SET TERM" commands are applied and not
// returned. A statement left without a terminator at the end is returned too;
// an unterminated comment or quoted text raises DbError naming its line.
std::vector<InstrucaoScript> SepararInstrucoes(std::string_view script);

// Executes every statement of the script on the connection. Definitions (and
// anything that is not plain DML) run one by one, each committed at once, so
// later statements see them; consecutive INSERT/UPDATE/DELETE statements share
// one transaction, committed before the next definition, at a "COMMIT" and at
// the end ("ROLLBACK" discards them). isql's own settings (SET AUTODDL, SET
// NAMES, SET SQL DIALECT 3, SET ECHO ...) are ignored; "CONNECT" and
// "CREATE DATABASE" are refused. The first failure stops the script and raises
// DbError naming the line and carrying the statement text; DML not yet
// committed is rolled back.
void ExecutarScript(Connection& con, std::string_view scriptText);

// Creates the database described by `settings` (it must not exist yet) and runs
// the scripts on it in order. Script files are read as raw bytes.
Connection CriarBancoDeScripts(const ConnectionSettings& settings, std::vector<std::filesystem::path> scripts);

}  // namespace sped::db
