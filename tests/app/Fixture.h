/*
 * Inserts establishment 1 into FILIAL and accountant 7 into CONTABILISTA, linked through
 * ID_CONTABILISTA_FI, so that a generation run has the company data it reads.
 */
#pragma once
// A minimal company: one establishment with its accountant, enough for a run.
#include <string>

#include "BancoTeste.h"

namespace sped::test {

inline void CriarEmpresaMinima(BancoTeste& banco, bool comEmail = true) {
    banco.executar(
        "insert into FILIAL (COD_FI, NOME_FI, CGC_FI, INSC_FI, UF_FI, CODMUNICIPIO_FI, FANTASIA_FI, "
        "ID_CONTABILISTA_FI, TIPO_ATIVIDADE_SPED_FI, EMISNOTA_FORMA_AGRUP_ITENS_FI) values "
        "(1, 'Tecelagem São João Ltda', '11222333000181', '110042490114', 'SP', '3550308', 'São João', 7, '0', "
        "'PRODPAD');");
    // With comEmail false, EMAIL_CT is stored as SQL null instead of a quoted text, which is how
    // the error tests make a run finish with problems.
    banco.executar(std::string("insert into CONTABILISTA (ID_CT, NOME_CT, CPF_CT, CRC_CT, CEP_CT, ENDER_CT, "
                               "FONE_CT, EMAIL_CT, COD_MUNICIPIO_CT) values (7, 'Maria Contadora', '11144477735', "
                               "'SP123456', '01310-100', 'Av. Paulista', '(11) 3333-4444', ") +
                   (comEmail ? "'maria@example.com'" : "null") + ", '3550308');");
}

}  // namespace sped::test
