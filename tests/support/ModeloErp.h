#pragma once
// The empty ERP database the test databases are copied from.
#include <filesystem>

namespace sped::test {

// Creates `arquivo` (which must not exist; its folder must) and builds the
// whole ERP schema (db/ of the source tree) in it, with synchronous writes off.
void CriarModeloErp(const std::filesystem::path& arquivo);

}  // namespace sped::test
