#include "blockm/Acumuladores.h"

namespace sped {

// The contribution lines are summed by Block M's calculation; until it is
// built a stored C170 reaches this seam and changes nothing.
void TAcumuladoresM::AcumularContribuicaoC170(const TRegistroEFD&) {}

}  // namespace sped
