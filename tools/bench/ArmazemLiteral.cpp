/*
 * Implements the benchmark's plain reference store over the SPED_EFD table. The count and insert
 * statements are prepared once in the constructor and reused for every register. GravarRegistro
 * reads the register code, builds the line, and asks regras_ for the grouping key. It skips the
 * register when a row with that key already exists; otherwise it inserts the line in its own
 * transaction, with a place from OrdemRegistro. sequencia_ rises only on insert, so it drives both
 * the place and linhas().
 */
#include "ArmazemLiteral.h"

#include <chrono>

#include "framework/LeiauteEfd.h"

namespace sped::bench {

TArmazemLiteral::TArmazemLiteral(db::Connection& con, TArmazemRegistros& regras, std::int64_t chave)
    : con_(con),
      regras_(regras),
      chave_(chave),
      existe_(con,
              "select count(*) as QTDE from SPED_EFD where COD_REG_SE=:COD_REG and CHAVE_SE=:CHAVE "
              "and CHAVE_AGRUP_SE = :CHAVE_AGRUP"),
      insere_(con,
              "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, DATA_GERACAO_SE) "
              "values (:CHAVE_SE, :ORDEM_SE, :COD_REG_SE, :CONTEUDO_SE, :CHAVE_AGRUP_SE, :DATA_GERACAO_SE)") {}

void TArmazemLiteral::GravarRegistro(const TRegistroEFD& reg, int codFilial) {
    std::string cod = LerValor(reg, "REG");
    // A register with no REG value is dropped without an error.
    if (cod.empty()) return;
    std::string linha = MontarLinha(reg);
    std::string chave = regras_.ChaveAgrupamento(cod, reg, codFilial);
    // An empty grouping key means no duplicate check is made: the line is always inserted.
    if (!chave.empty() && RegistroExiste(cod, chave)) return;
    auto tx = con_.begin();
    insere_.set("CHAVE_SE", chave_)
        .set("ORDEM_SE", OrdemRegistro(cod, codFilial))
        .set("COD_REG_SE", cod)
        .set("CONTEUDO_SE", linha)
        .set("CHAVE_AGRUP_SE", chave.substr(0, 20))
        .set("DATA_GERACAO_SE",
             std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()))
        .execute(tx);
    tx.commit();
}

bool TArmazemLiteral::RegistroExiste(std::string_view cod, std::string_view chave) {
    auto tx = con_.begin(true);
    auto c = existe_.set("COD_REG", std::string(cod))
                 .set("CHAVE", chave_)
                 .set("CHAVE_AGRUP", std::string(chave.substr(0, 20)))
                 .open(tx);
    // No row, or a count of 0, means the register is new.
    bool existe = c.next() && c.getInt(0) > 0;
    c.close();
    tx.commit();
    return existe;
}

std::int64_t TArmazemLiteral::OrdemRegistro(std::string_view cod, int codFilial) {
    // The layout's place with fixed gaps: 20 000 000 per family, 1 000 000
    // per branch, 10 000 per group, then the order of addition. Groups mix
    // once a run passes 10 000 lines or a company 19 branches, as a plain
    // single integer does.
    const std::int64_t n = ++sequencia_;
    const TLugarRegistro lugar = TLeiauteEfd::Padrao().Lugar(cod);
    const std::int64_t e = lugar.porEstabelecimento ? regras_.NumeroEstabelecimento(codFilial) : 0;
    // Example: family 2, branch number 3, group 5, seventh line stored gives 2·20 000 000 + 3·1
    // 000 000 + 5·10 000 + 7 = 43 050 007. A register not kept per branch uses e = 0.
    return lugar.familia * std::int64_t{20000000} + e * 1000000 + lugar.grupo * 10000 + n;
}

}  // namespace sped::bench
