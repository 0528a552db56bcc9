#pragma once
// What the participant builder learned in a run. GerarReg0150 is called for
// every document; a participant met again is answered from here, with no
// query, and its 0150 is handed to the store once per establishment.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/RegistroEFD.h"

namespace sped {

struct TParticipanteResolvido {
    std::string codPart;
    // The register as built; empty when the participant could not be read
    // (then it is never stored and only the messages are repeated).
    TRegistroEFD reg;
    // Not found: the ERP table searched; empty when the row was read.
    std::string tabelaNaoLocalizado;
    // The installation codes its participants by their CNPJ or CPF: one it
    // could not read is reported as not found only.
    bool codigoPeloDocumento = false;
    // Establishments under which the register was handed to the store.
    std::vector<int> filiais;

    bool GravadoEm(int filial) const;
};

class TEstadoParticipantes {
public:
    // nullptr when (kind, code) has not been resolved in this run.
    TParticipanteResolvido* Localizar(const std::string& cliForRep, std::int64_t codigo);
    TParticipanteResolvido& Guardar(const std::string& cliForRep, std::int64_t codigo, TParticipanteResolvido p);
    std::size_t size() const { return participantes_.size(); }

private:
    std::map<std::pair<std::string, std::int64_t>, TParticipanteResolvido> participantes_;
};

}  // namespace sped
