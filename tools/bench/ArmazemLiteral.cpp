#include "ArmazemLiteral.h"

#include <chrono>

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

void TArmazemLiteral::GravarRegistro(const TRegistroEFD& reg) {
    std::string cod = LerValor(reg, "REG");
    if (cod.empty()) return;
    std::string linha = MontarLinha(reg);
    std::string chave = regras_.ChaveAgrupamento(cod, reg);
    if (!chave.empty() && RegistroExiste(cod, chave)) return;
    auto tx = con_.begin();
    insere_.set("CHAVE_SE", chave_)
        .set("ORDEM_SE", OrdemRegistro(cod))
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
    bool existe = c.next() && c.getInt(0) > 0;
    c.close();
    tx.commit();
    return existe;
}

std::int64_t TArmazemLiteral::OrdemRegistro(std::string_view cod) {
    std::int64_t n = ++sequencia_;
    std::string_view grupo = cod == "0205" ? "0200" : cod == "0145" ? "0140" : cod;
    std::int64_t a = 0;
    for (char c : grupo.substr(1, 3))
        if (c >= '0' && c <= '9') a = a * 10 + (c - '0');
    auto e = [&] { return std::int64_t{regras_.NumeroEstabelecimento(regras_.filialAtual)}; };
    auto inicia = [&](std::string_view p) { return cod.starts_with(p); };
    if (inicia("0")) {
        if (cod < "0140") return n + a * 1000;
        if (cod < "0500") return 100000000 + e() * 10000000 + a * 10000 + n;
        return 190000000 + a * 10000 + n;
    }
    if (cod == "A001") return 200000000 + n;
    if (inicia("A")) return 210000000 + n;
    if (cod == "C001") return 300000000 + n;
    if (inicia("C5")) return 390000000 + n;
    if (cod == "C990") return 399000000 + n;
    if (inicia("C")) return 300000000 + e() * 10000000 + n;
    if (cod == "D001") return 400000000 + n;
    if (cod == "D990") return 499000000 + n;
    if (inicia("D")) return 400000000 + e() * 10000000 + n;
    if (inicia("F")) return 500000000 + n;
    if (inicia("I")) return 525000000 + n;
    if (inicia("M")) return 550000000 + n;
    if (inicia("P")) return 575000000 + n;
    if (inicia("10")) return 900000000 + n;
    if (inicia("11")) return 910000000 + n;
    if (inicia("14")) return 940000000 + n;
    if (inicia("1")) return 970000000 + n;
    if (inicia("9")) return 990000000 + n;
    return n;
}

}  // namespace sped::bench
