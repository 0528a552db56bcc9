#pragma once
// The identification of an establishment (0000, 0140) as the validation
// program checks it: what it would refuse goes to the error list, naming the
// register, the field and the establishment, so the operator learns it from
// the report.
#include <string_view>

#include "app/Filiais.h"
#include "framework/ListaErros.h"

namespace sped {

// Empty name, CNPJ without 14 digits or with wrong check digits, empty or
// unknown state, municipality without 7 digits.
void ConferirEstabelecimento(TListaErros& erros, std::string_view reg, const TFilial& fil);

// The declared establishment is a branch (number other than 0001): the
// filing is made under the head office's CNPJ.
void ConferirMatriz(TListaErros& erros, const TFilial& fil);

// True for the 27 state abbreviations.
bool UfValida(std::string_view uf);

}  // namespace sped
