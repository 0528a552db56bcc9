#pragma once
// What the fixtures that drive the producers on a fresh database share: the
// data module of a run started on 10 April 2024 for March 2024 of
// establishment 1, the regime most of them declare, and what the run stored
// and reported, read back. Header only: it needs the application, which the
// fixtures that include it link.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BancoTeste.h"
#include "app/DPrinc.h"
#include "app/Inicializacao.h"
#include "db/LeituraValores.h"

namespace sped::test {

// The data module on its own connection to the test's database, started on
// 10 April 2024, with establishment 1 and March 2024 chosen.
inline std::unique_ptr<TdmPrinc> DataModuleMarco(const BancoTeste& banco) {
    auto dm = CriarDataModule(db::Connection::open(banco.configuracao()),
                              {{}, std::nullopt, std::nullopt, FazerDia(2024, 4, 10)});
    TParametros& p = dm->cdsParams;
    p.FILIAL = 1;
    p.DATA_INI = FazerDia(2024, 3, 1);
    p.DATA_FIM = FazerDia(2024, 3, 31);
    return dm;
}

// The regime most fixtures declare: an original bookkeeping, only the
// non-cumulative regime with detailed accrual records, direct appropriation
// of common credits, the basic rate only, and the contribution on gross
// revenue alone.
inline void RegimeNaoCumulativo(TParametros& p) {
    p.TIPO_ESCRITURACAO = "0";
    p.INCID_TRIB = "1";
    p.IND_REG_CUM = "9";
    p.APROP_CRED = "1";
    p.TIPO_CONTRIB = "1";
    p.INCID_TRIB_PREV = "1";
}

struct LinhaGravada {
    std::string codigo;    // COD_REG_SE
    std::string conteudo;  // the line as the file will have it
};
// The lines of the current run in file order, the store's pending ones
// written first.
inline std::vector<LinhaGravada> LinhasGravadas(TdmPrinc& dm) {
    dm.armazem.AplicarRegistros();
    db::Connection& con = dm.sqlCon();
    auto tx = con.begin(true);
    auto leitor = dm.armazem.LerLinhas(tx);
    std::vector<LinhaGravada> linhas;
    while (leitor.Proxima())
        linhas.push_back({Texto(leitor.linha(), "COD_REG_SE"), Texto(leitor.linha(), "CONTEUDO_SE")});
    return linhas;
}

// The messages reported under the register `reg`, in order.
inline std::vector<std::string> ErrosDoRegistro(const TdmPrinc& dm, const std::string& reg) {
    std::vector<std::string> mens;
    for (const auto& e : dm.cdsErros.erros())
        if (e.reg == reg) mens.push_back(e.mens);
    return mens;
}

}  // namespace sped::test
