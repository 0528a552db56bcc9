#pragma once
// The text of db/erp-schema.sql, built into the program.
#include <string_view>

namespace sped::demo {

std::string_view EsquemaErp();

}  // namespace sped::demo
