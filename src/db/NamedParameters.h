#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sped::db {

// A statement text with its ":NAME" markers turned into "?" positions.
struct NamedParameters {
    std::string sql;                              // what the engine prepares
    std::size_t positions = 0;                    // every "?", named or not
    std::vector<std::string> names;               // upper case, first occurrence order
    std::vector<std::vector<std::size_t>> where;  // positions of each name

    // Index into names, or names.size() when absent (case-insensitive).
    std::size_t find(std::string_view name) const;
};

// String literals ('...', q'{...}'), quoted identifiers and comments are
// copied untouched; a ':' not followed by a name is left as it is.
NamedParameters parseNamedParameters(std::string_view sql);

}  // namespace sped::db
