#pragma once
// A register built from the layout of the file's version: its fields in the
// layout's order, each set by its name through a setter that writes the value
// as the field is declared. A name the layout does not have for the register
// fails at once, so a misspelt field never reaches a file.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "framework/LeiauteEfd.h"
#include "framework/RegistroEFD.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

// A register code or field name the layout does not know.
class ErroCampoLeiaute : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class TNovoRegistro {
public:
    // The register `codigo` of layout `codVer`, REG set, every other field
    // empty. Raises ErroCampoLeiaute for a code the layout does not have.
    TNovoRegistro(const TLeiauteEfd& leiaute, std::string_view codigo, int codVer);

    // Text as given, cut to the field's size (the line builder cleans it).
    TNovoRegistro& Texto(std::string_view campo, std::string_view valor);
    // Text written whole, never cut: a code or a number that identifies the
    // document, its participant or its kind. One too long for its field is
    // the check's to report; cut, it could name another document.
    TNovoRegistro& TextoInteiro(std::string_view campo, std::string_view valor);
    // An amount at the field's declared decimals (none for a whole-number
    // field), rounded half away from zero.
    TNovoRegistro& Valor(std::string_view campo, TValor valor);
    // An amount at `casas` places whatever the field declares, rounded half
    // away from zero: for a field the file has always written at other places
    // than the layout gives, so that its lines stay as they were.
    TNovoRegistro& ValorCasas(std::string_view campo, TValor valor, int casas);
    // A whole number.
    TNovoRegistro& Inteiro(std::string_view campo, std::int64_t valor);
    // A day as ddmmaaaa.
    TNovoRegistro& Data(std::string_view campo, Dia dia);
    // The day of a moment as ddmmaaaa; no moment leaves the field empty.
    TNovoRegistro& Data(std::string_view campo, const std::optional<DataHora>& momento);
    // A month as mmaaaa.
    TNovoRegistro& MesAno(std::string_view campo, Dia dia);

    const std::string& Codigo() const { return codigo_; }
    // Whether the register has the field in its version.
    bool TemCampo(std::string_view campo) const;
    const TRegistroEFD& Registro() const { return reg_; }
    operator const TRegistroEFD&() const { return reg_; }
    TRegistroEFD Tomar() && { return std::move(reg_); }

private:
    // Raises ErroCampoLeiaute naming the register and the field.
    std::size_t Posicao(std::string_view campo) const;

    const std::vector<TCampoLeiaute>* campos_;
    std::string codigo_;
    // Where the next field is looked for first: producers set the fields in
    // the layout's order, so each look-up is one comparison.
    mutable std::size_t proxima_ = 1;
    TRegistroEFD reg_;
};

}  // namespace sped
