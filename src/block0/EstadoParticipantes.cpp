/*
 * Keeps the participants resolved in a run in one map keyed by kind and code, so that meeting one
 * again needs no query.
 */
#include "block0/EstadoParticipantes.h"

#include <algorithm>

namespace sped {

bool TParticipanteResolvido::GravadoEm(int filial) const {
    return std::find(filiais.begin(), filiais.end(), filial) != filiais.end();
}

TParticipanteResolvido* TEstadoParticipantes::Localizar(const std::string& cliForRep, std::int64_t codigo) {
    auto it = participantes_.find({cliForRep, codigo});
    return it == participantes_.end() ? nullptr : &it->second;
}

TParticipanteResolvido& TEstadoParticipantes::Guardar(const std::string& cliForRep, std::int64_t codigo,
                                                      TParticipanteResolvido p) {
    // std::map insertions leave references valid, so the returned reference survives later Guardar
    // calls.
    return participantes_.insert_or_assign({cliForRep, codigo}, std::move(p)).first->second;
}

}  // namespace sped
