#pragma once
// The access key of an electronic document (NF-e 55, NFC-e 65, CT-e 57)
// against the fields of the document that carries it. The key is 44 digits:
// state (2), year and month (4), the issuer's CNPJ (14; a CPF is preceded by
// three zeros), model (2), series (3), number (9), form of issue (1), random
// code (8) and a check digit (modulo 11 with weights 2 to 9 from the right).
//
// The file keeps the ERP's values; a key that contradicts its document is
// reported, since the official validator rejects the document for it.
#include <string>
#include <string_view>
#include <vector>

namespace sped {

class TListaErros;

// What a document says of itself.
struct TDocumentoChave {
    std::string modelo;    // COD_MOD
    std::string serie;     // the series; blank is series 0
    std::string numero;    // the document's number
    std::string emitente;  // the issuer's CNPJ or CPF, any punctuation; empty when unknown (not compared)
};

// The check digit of the first 43 digits of a key.
char DigitoChaveAcesso(std::string_view chave43);

// Each contradiction between the key and the document, as a phrase; empty
// when they agree. A key that is not 44 digits gives only that.
std::vector<std::string> DivergenciasChaveAcesso(std::string_view chave, const TDocumentoChave& doc);

// Reports the contradictions of a non-empty key under `reg`, naming the
// document (`descricao`, e.g. "NF saída num. 101, série 1, filial 1").
void ConferirChaveAcesso(TListaErros& erros, std::string_view reg, std::string_view descricao, std::string_view chave,
                         const TDocumentoChave& doc);

}  // namespace sped
