/*
 * Loads the FILIAL rows into TFiliais and finds them by code. Carregar reads every row of SQL, in
 * name order, into a local vector and hands it to Definir. Definir replaces the list and rebuilds
 * the index from COD_FI to position, and Localizar goes through that index.
 */
#include "app/Filiais.h"

#include "db/LeituraValores.h"

namespace sped {

const char* const TFiliais::SQL =
    "select COD_FI, NOME_FI, CGC_FI, INSC_FI, UF_FI, CODMUNICIPIO_FI, INSCMUN_FI,COD_RECEITA_ICMSST_AREC_FI, \n"
    "       FANTASIA_FI, RUA_FI, NUMERO_FI, COMPLEMENTO_FI, CEP_FI, BAI_FI, FONE_FI,\n"
    "       FAX_FI, EMAIL_FI, ID_CONTABILISTA_FI, COD_RECEITA_ICMS_AREC_FI, DIAS_VENCTO_ICMS_AREC_FI,\n"
    "       TIPO_ATIVIDADE_SPED_FI, EMISNOTA_FORMA_AGRUP_ITENS_FI, NUM_EPTA_FI, ALIQ_RET_FI, CRT_FI,\n"
    "       ALIQ_CRED_ICMS_SIMPLES_FI, COD_CLAS_ESTAB_IND_FI\n"
    "from FILIAL\n"
    "order by NOME_FI";

void TFiliais::Carregar(db::Connection& con, db::Transaction& tx) {
    db::Statement st(con, SQL);
    auto c = st.open(tx);
    std::vector<TFilial> filiais;
    while (c.next()) {
        TFilial f;
        // Narrowed to int, the type the index and Localizar use.
        f.COD_FI = static_cast<int>(Inteiro(c, "COD_FI"));
        f.NOME_FI = Texto(c, "NOME_FI");
        f.CGC_FI = Texto(c, "CGC_FI");
        f.INSC_FI = Texto(c, "INSC_FI");
        f.UF_FI = Texto(c, "UF_FI");
        f.CODMUNICIPIO_FI = Texto(c, "CODMUNICIPIO_FI");
        f.INSCMUN_FI = Texto(c, "INSCMUN_FI");
        f.COD_RECEITA_ICMSST_AREC_FI = Texto(c, "COD_RECEITA_ICMSST_AREC_FI");
        f.FANTASIA_FI = Texto(c, "FANTASIA_FI");
        f.RUA_FI = Texto(c, "RUA_FI");
        f.NUMERO_FI = Texto(c, "NUMERO_FI");
        f.COMPLEMENTO_FI = Texto(c, "COMPLEMENTO_FI");
        f.CEP_FI = Texto(c, "CEP_FI");
        f.BAI_FI = Texto(c, "BAI_FI");
        f.FONE_FI = Texto(c, "FONE_FI");
        f.FAX_FI = Texto(c, "FAX_FI");
        f.EMAIL_FI = Texto(c, "EMAIL_FI");
        // The two numeric columns that may be null stay optional, so a missing value is told apart
        // from zero.
        f.ID_CONTABILISTA_FI = InteiroOpcional(c, "ID_CONTABILISTA_FI");
        f.COD_RECEITA_ICMS_AREC_FI = Texto(c, "COD_RECEITA_ICMS_AREC_FI");
        f.DIAS_VENCTO_ICMS_AREC_FI = InteiroOpcional(c, "DIAS_VENCTO_ICMS_AREC_FI");
        f.TIPO_ATIVIDADE_SPED_FI = Texto(c, "TIPO_ATIVIDADE_SPED_FI");
        f.EMISNOTA_FORMA_AGRUP_ITENS_FI = Texto(c, "EMISNOTA_FORMA_AGRUP_ITENS_FI");
        f.NUM_EPTA_FI = Texto(c, "NUM_EPTA_FI");
        f.CRT_FI = Texto(c, "CRT_FI");
        f.COD_CLAS_ESTAB_IND_FI = Texto(c, "COD_CLAS_ESTAB_IND_FI");
        filiais.push_back(std::move(f));
    }
    // The list is replaced only after the whole query has been read, so an exception while reading
    // leaves the loaded rows unchanged.
    Definir(std::move(filiais));
}

void TFiliais::Definir(std::vector<TFilial> filiais) {
    filiais_ = std::move(filiais);
    porCodigo_.clear();
    // Positions, not pointers, are stored, so the index does not depend on where the moved
    // vector's buffer lives. When two rows share a COD_FI, emplace keeps the first in name order.
    for (std::size_t i = 0; i < filiais_.size(); ++i) porCodigo_.emplace(filiais_[i].COD_FI, i);
}

const TFilial* TFiliais::Localizar(int codFi) const {
    auto it = porCodigo_.find(codFi);
    // The pointer points into filiais_ and holds until the next Carregar or Definir.
    return it == porCodigo_.end() ? nullptr : &filiais_[it->second];
}

}  // namespace sped
