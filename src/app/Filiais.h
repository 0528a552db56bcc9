#pragma once
// The company's establishments (table FILIAL), read once at start-up. The
// query names every column of the table; ALIQ_RET_FI and
// ALIQ_CRED_ICMS_SIMPLES_FI are not kept, as nothing uses them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/Database.h"

namespace sped {

struct TFilial {
    int COD_FI = 0;
    std::string NOME_FI;
    std::string CGC_FI;
    std::string INSC_FI;
    std::string UF_FI;
    std::string CODMUNICIPIO_FI;
    std::string INSCMUN_FI;
    std::string COD_RECEITA_ICMSST_AREC_FI;
    std::string FANTASIA_FI;
    std::string RUA_FI;
    std::string NUMERO_FI;
    std::string COMPLEMENTO_FI;
    std::string CEP_FI;
    std::string BAI_FI;
    std::string FONE_FI;
    std::string FAX_FI;
    std::string EMAIL_FI;
    std::optional<std::int64_t> ID_CONTABILISTA_FI;
    std::string COD_RECEITA_ICMS_AREC_FI;
    std::optional<std::int64_t> DIAS_VENCTO_ICMS_AREC_FI;
    std::string TIPO_ATIVIDADE_SPED_FI;
    std::string EMISNOTA_FORMA_AGRUP_ITENS_FI;
    std::string NUM_EPTA_FI;
    std::string CRT_FI;
    std::string COD_CLAS_ESTAB_IND_FI;
};

// cdsFil: the rows in the order of the query (by name) and a lookup by code.
class TFiliais {
public:
    static const char* const SQL;

    void Carregar(db::Connection& con, db::Transaction& tx);
    void Definir(std::vector<TFilial> filiais);  // for tests and tools

    const std::vector<TFilial>& todas() const { return filiais_; }
    const TFilial* Localizar(int codFi) const;

private:
    std::vector<TFilial> filiais_;
    std::map<int, std::size_t> porCodigo_;
};

}  // namespace sped
