/*
 * Collects the run's problems: data problems go into a set that drops repeated (register, message)
 * pairs, while layout problems and warnings go into vectors in arrival order. Each of those
 * vectors has a parallel vector of details, so index i in one names the same entry in the other.
 * Values reported together with their field are remembered trimmed, so the later layout check can
 * ask whether a value was already reported.
 */
#include "framework/ListaErros.h"

namespace sped {

namespace {

// Widths of the list's columns, in bytes of the single-byte text.
constexpr std::size_t kLarguraReg = 4;
constexpr std::size_t kLarguraMens = 500;

// Cuts by bytes, and the cut pair is what the set compares, so two messages that differ only past
// byte 500 count as one entry.
TListaErros::Erro Cortado(std::string_view reg, std::string_view mens) {
    return {std::string(reg.substr(0, kLarguraReg)), std::string(mens.substr(0, kLarguraMens))};
}

// A value as the line builder writes it: without the blanks around.
std::string Aparado(std::string_view v) {
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= 32) v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= 32) v.remove_suffix(1);
    return std::string(v);
}

}  // namespace

void TListaErros::AdicionarErro(std::string_view reg, std::string_view mens) { erros_.insert(Cortado(reg, mens)); }

void TListaErros::AdicionarErro(std::string_view reg, std::string_view mens, std::string_view campo,
                                std::string_view valor) {
    AdicionarErro(reg, mens);
    // The value is trimmed the same way ValorInformado trims its argument, so " 12" reported here
    // matches "12" asked about later.
    informados_.emplace(std::string(reg), std::string(campo), Aparado(valor));
}

bool TListaErros::ValorInformado(std::string_view reg, std::string_view campo, std::string_view valor) const {
    return informados_.contains(std::tuple<std::string, std::string, std::string>(reg, campo, Aparado(valor)));
}

void TListaErros::AdicionarProblemaLeiaute(std::string_view reg, std::string_view mens, std::string_view tipo,
                                           Detalhe detalhe) {
    leiaute_.push_back(Cortado(reg, mens));
    detalhesLeiaute_.push_back(std::move(detalhe));
    // An empty kind is listed but not counted, so the counts can add up to fewer than the entries.
    if (!tipo.empty()) ++tipos_[std::string(tipo)];
}

void TListaErros::AdicionarAvisoLeiaute(std::string_view reg, std::string_view mens, std::string_view tipo,
                                        Detalhe detalhe) {
    avisos_.push_back(Cortado(reg, mens));
    detalhesAvisos_.push_back(std::move(detalhe));
    if (!tipo.empty()) ++tipos_[std::string(tipo)];
}

}  // namespace sped
