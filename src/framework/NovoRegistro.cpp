/*
 * Builds a register from the layout's field list for one version. The constructor lays out one
 * empty entry per field, with the code in the first entry, and each setter finds its field through
 * Posicao and writes the value formatted for that field. Entries keep the layout's order whatever
 * order the setters run in. The builder holds a pointer to the layout's list, so the layout must
 * outlive it.
 */
#include "framework/NovoRegistro.h"

#include <fmt/format.h>

#include <algorithm>

#include "framework/Formatacao.h"

namespace sped {

TNovoRegistro::TNovoRegistro(const TLeiauteEfd& leiaute, std::string_view codigo, int codVer) : codigo_(codigo) {
    const int indice = leiaute.Indice(codigo);
    if (indice < 0) throw ErroCampoLeiaute(fmt::format("O leiaute não tem o registro \"{}\"", codigo));
    campos_ = &leiaute.Registro(indice).CamposDaVersao(codVer);
    auto& entradas = reg_.entradas();
    entradas.reserve(campos_->size());
    for (const TCampoLeiaute& c : *campos_) entradas.push_back({c.nome, {}});
    // Posicao and TemCampo search from index 1, so this first entry keeps the code and no setter
    // can overwrite it.
    if (!entradas.empty()) entradas.front().valor = codigo_;
}

std::size_t TNovoRegistro::Posicao(std::string_view campo) const {
    const std::size_t n = campos_->size();
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Walks indices 1 to n-1 once, starting at proxima_ and wrapping past index 0: with 5
        // fields and proxima_ 3 it tries 3, 4, 1, 2. A match moves proxima_ to the next field, or
        // back to 1 after the last; a list with only the code never enters the loop and throws.
        const std::size_t i = 1 + (proxima_ - 1 + k) % (n - 1);
        if ((*campos_)[i].nome == campo) {
            proxima_ = i + 1 < n ? i + 1 : 1;
            return i;
        }
    }
    throw ErroCampoLeiaute(fmt::format("O registro {} não tem o campo \"{}\"", codigo_, campo));
}

bool TNovoRegistro::TemCampo(std::string_view campo) const {
    return std::any_of(campos_->begin() + 1, campos_->end(), [&](const TCampoLeiaute& c) { return c.nome == campo; });
}

TNovoRegistro& TNovoRegistro::Texto(std::string_view campo, std::string_view valor) {
    const std::size_t i = Posicao(campo);
    const int tamanho = (*campos_)[i].tamanho;
    // Cuts by bytes; a size of 0 means no maximum and leaves the value whole.
    if (tamanho > 0 && valor.size() > static_cast<std::size_t>(tamanho)) valor = valor.substr(0, tamanho);
    reg_.entradas()[i].valor = valor;
    return *this;
}

TNovoRegistro& TNovoRegistro::TextoInteiro(std::string_view campo, std::string_view valor) {
    reg_.entradas()[Posicao(campo)].valor = valor;
    return *this;
}

TNovoRegistro& TNovoRegistro::Valor(std::string_view campo, TValor valor) {
    const std::size_t i = Posicao(campo);
    // A whole-number field declares -1 decimals, taken here as 0 places.
    reg_.entradas()[i].valor = valor.Formatar(std::max((*campos_)[i].decimais, 0));
    return *this;
}

TNovoRegistro& TNovoRegistro::ValorCasas(std::string_view campo, TValor valor, int casas) {
    reg_.entradas()[Posicao(campo)].valor = valor.Formatar(casas);
    return *this;
}

TNovoRegistro& TNovoRegistro::Inteiro(std::string_view campo, std::int64_t valor) {
    reg_.entradas()[Posicao(campo)].valor = std::to_string(valor);
    return *this;
}

TNovoRegistro& TNovoRegistro::Data(std::string_view campo, Dia dia) {
    reg_.entradas()[Posicao(campo)].valor = FormatarData(dia);
    return *this;
}

TNovoRegistro& TNovoRegistro::Data(std::string_view campo, const std::optional<DataHora>& momento) {
    std::string& valor = reg_.entradas()[Posicao(campo)].valor;
    // With no moment the field is cleared, even if an earlier call had set it.
    valor = momento ? FormatarData(*momento) : std::string();
    return *this;
}

TNovoRegistro TLeiauteEfd::Novo(std::string_view codigo, int codVer) const { return {*this, codigo, codVer}; }

TNovoRegistro& TNovoRegistro::MesAno(std::string_view campo, Dia dia) {
    reg_.entradas()[Posicao(campo)].valor = FormatarMesAno(dia);
    return *this;
}

}  // namespace sped
