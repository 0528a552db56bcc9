#include "framework/ListaErros.h"

namespace sped {

namespace {

// Widths of the list's columns, in bytes of the single-byte text.
constexpr std::size_t kLarguraReg = 4;
constexpr std::size_t kLarguraMens = 500;

}  // namespace

void TListaErros::AdicionarErro(std::string_view reg, std::string_view mens) {
    erros_.insert(Erro{std::string(reg.substr(0, kLarguraReg)), std::string(mens.substr(0, kLarguraMens))});
}

void TListaErros::AdicionarProblemaLeiaute(std::string_view reg, std::string_view mens) {
    leiaute_.push_back(Erro{std::string(reg.substr(0, kLarguraReg)), std::string(mens.substr(0, kLarguraMens))});
}

}  // namespace sped
