#pragma once
// Document numbers with their check digits: CNPJ, CPF, the 44-digit access key
// of electronic documents and EAN-13 bar codes.
#include <string>
#include <string_view>

namespace sped::demo {

// Root of 8 digits and branch of 4 digits: the 14-digit CNPJ.
std::string GerarCnpj(std::string_view raiz, int filial);
// 9 digits: the 11-digit CPF.
std::string GerarCpf(std::string_view base);
// The 44-digit access key (state code, year and month, issuer's CNPJ or CPF,
// model, series, number, emission type, random code, check digit).
std::string ChaveAcesso(int codigoUf, int ano, int mes, std::string_view cnpjEmitente, std::string_view modelo,
                        int serie, long long numero, long long codigoNumerico);
// 12 digits: the 13-digit EAN with its check digit.
std::string CompletarEan13(std::string_view doze);
// The IBGE code of a state ("SP" gives 35); 0 for an unknown one.
int CodigoUf(std::string_view uf);
// "12345678000195" as "12.345.678/0001-95", CPF as "123.456.789-01".
std::string Pontuar(std::string_view digitos);

}  // namespace sped::demo
