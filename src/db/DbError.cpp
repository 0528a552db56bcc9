/*
 * Stores the message as what() and moves the statement text and location into their own fields.
 */
#include "db/Database.h"

namespace sped::db {

DbError::DbError(const std::string& message, std::string statement, std::string location)
    : std::runtime_error(message), statement_(std::move(statement)), location_(std::move(location)) {}

}  // namespace sped::db
