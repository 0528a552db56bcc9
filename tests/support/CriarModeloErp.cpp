// Builds the empty ERP database that the test processes copy, once per build
// instead of once per test process:  sped_criar_modelo_erp ARQUIVO.fdb
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "ModeloErp.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.fdb\n", argv[0]);
        return 2;
    }
    const std::filesystem::path destino = argv[1];
    auto provisorio = destino;
    provisorio += ".novo";
    std::error_code ec;
    std::filesystem::remove(provisorio, ec);
    try {
        sped::test::CriarModeloErp(provisorio);
        // Whoever copies the file sees either the old one or the whole new one.
        std::filesystem::rename(provisorio, destino);
    } catch (const std::exception& e) {
        std::filesystem::remove(provisorio, ec);
        std::fprintf(stderr, "%s: %s\n", destino.c_str(), e.what());
        return 1;
    }
    return 0;
}
