#pragma once

namespace sped {

class TdmPrinc;
class TAcumuladoresM;

// Block P (P001, P010, P100 per activity, P200, P990) and, when it has
// movement, register 0145 with the period's revenue, filed with the declared
// establishment's 0140.
void GerarBlocoP(TdmPrinc& dm, const TAcumuladoresM& acc);

}  // namespace sped
