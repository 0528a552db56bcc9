/*
 * Checks an EFD file for rules that span several fields or registers, beyond what one field's own
 * format shows. Versao must run first: it resolves the positions of every field the checks read in
 * the current layout and sizes the per-register vectors that Linha indexes. Linha is called for
 * each line in file order. It notes which registers occur, runs the single-line checks, and stores
 * what later lines or the end need: the 0000 CNPJ, 0110 and 0111 values, 0145 revenues, P100 sums
 * and 1011 references. C100 resets the per-document CFOP state that C120 and C170 then update, and
 * Concluir reports the whole-file problems once every line has been seen.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "framework/Formatacao.h"
#include "framework/Verificadores.h"
#include "support/Texto.h"

namespace sped {

namespace {

// The characters field 08 (NOME) of 0000 takes: letters without accents,
// digits, the blank and these.
bool CaractereDoNome(char c) {
    // Only ASCII ranges count as letters, so any accented byte falls outside every range and is
    // rejected.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') return true;
    return std::string_view("/,.-@:&*+_<>()!?'$%").find(c) != std::string_view::npos;
}

// True only for exactly two digits inside the inclusive range; e.g. "55" is in 50..66, while "5",
// "5A" and "050" give false.
bool NaFaixa(std::string_view cst, int de, int ate) {
    if (cst.size() != 2 || !SoDigitos(cst)) return false;
    const int n = (cst[0] - '0') * 10 + (cst[1] - '0');
    return n >= de && n <= ate;
}

class TVerificadorCruzamentos : public TVerificadorEfd {
public:
    void Versao(TContextoVerificacao& ctx) override;
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;
    void Concluir(TContextoVerificacao& ctx) override;

private:
    // Holds a register's layout index and the positions of the fields asked for in Posicoes;
    // operator[] gives -1 for any name that was not asked for.
    struct TPos {
        int indice = -1;
        std::map<std::string, int, std::less<>> campos;
        int operator[](std::string_view c) const {
            const auto it = campos.find(c);
            return it == campos.end() ? -1 : it->second;
        }
    };
    // The index comes from ctx.leiaute.Indice, and each position from ctx.Posicao with that index.
    TPos Posicoes(const TContextoVerificacao& ctx, std::string_view reg, std::initializer_list<const char*> campos) {
        TPos p;
        p.indice = ctx.leiaute.Indice(reg);
        for (const char* c : campos) p.campos[c] = ctx.Posicao(p.indice, c);
        return p;
    }
    // Builds a problem from values rather than from a TLinhaEfd, for Concluir's whole-file
    // findings; linha 0 is the default when no line is given.
    TProblemaLeiaute ProblemaArquivo(std::string reg, std::string tipo, std::string mensagem, std::int64_t linha = 0,
                                     TSeveridade s = TSeveridade::Erro) {
        TProblemaLeiaute p;
        p.linha = linha;
        p.reg = std::move(reg);
        p.tipo = std::move(tipo);
        p.mensagem = std::move(mensagem);
        p.severidade = s;
        return p;
    }
    void Abertura(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void MunicipioDaUf(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void Participante(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void Item(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void Rateio(const TLinhaEfd& l, TContextoVerificacao& ctx);

    // Refilled on every Versao call, so they always follow the layout in force.
    TPos p0000_, p0110_, p0111_, p0140_, p0145_, p0150_, pC100_, pC120_, pC170_, pP010_, pP100_, pP200_, p1011_, pM100_,
        pM105_, pM500_, pM505_, pM210_, pM610_;
    std::vector<std::pair<int, int>> ufEMunicipio_;  // by register index: positions of UF and COD_MUN

    std::string cnpj0000_;
    // estabelecimentos0140_ holds the CNPJs of the 0140s; com0145_ holds ctx.estabelecimento0 as
    // it stood at each 0145.
    std::set<std::string, std::less<>> estabelecimentos0140_, com0145_;
    // 0145: the first company revenue, and the sums of Block P.
    std::optional<TValor> recTot0145_, recAtiv0145_;
    // Line of the 0145 whose values became the reference, cited in warnings.
    std::int64_t linha0145_ = 0;
    std::map<std::string, TValor> recTotPorEstab_;  // P100 VL_REC_TOT_EST, by the P010's CNPJ
    TValor recAtivP100_;
    // Turns false once any P100 value is unreadable or a sum overflows; Concluir then skips the
    // P100 comparison entirely.
    bool somasPValidas_ = true;
    // Line of the first P100; Concluir also uses a nonzero value as the sign that some P100
    // exists.
    std::int64_t linhaP100_ = 0;
    // The document at hand: its first CFOP digit, whether it has a C120.
    char primeiroCfop_ = 0;
    bool temC120_ = false;
    // 0110 and 0111.
    std::string tipoCont0110_, aproCred0110_;
    std::int64_t linha0110_ = 0;
    // Slots 0, 1 and 2 hold the taxed, untaxed and export revenues, matching the kind digits '1'
    // to '3' that Rateio uses as grupo - '1'.
    std::optional<TValor> rec0111_[3], recTotal0111_;
    bool contEspecifica_ = false;                     // an M210/M610 with COD_CONT 02, 03, 52 or 53
    std::map<std::string, std::int64_t> regRef1011_;  // REG_REF -> first line
    std::set<std::string, std::less<>> registrosNoArquivo_;
    // Lets a known register skip the set insertion after its first line.
    std::vector<char> noArquivo_;  // by register index: already in registrosNoArquivo_
};

void TVerificadorCruzamentos::Versao(TContextoVerificacao& ctx) {
    p0000_ = Posicoes(ctx, "0000", {"IND_SIT_ESP", "DT_INI", "DT_FIN", "NOME", "CNPJ"});
    p0110_ = Posicoes(ctx, "0110", {"COD_TIPO_CONT", "IND_APRO_CRED"});
    p0111_ =
        Posicoes(ctx, "0111",
                 {"REC_BRU_NCUM_TRIB_MI", "REC_BRU_NCUM_NT_MI", "REC_BRU_NCUM_EXP", "REC_BRU_CUM", "REC_BRU_TOTAL"});
    p0140_ = Posicoes(ctx, "0140", {"CNPJ"});
    p0145_ = Posicoes(ctx, "0145", {"VL_REC_TOT", "VL_REC_ATIV"});
    p0150_ = Posicoes(ctx, "0150", {"COD_PAIS", "CNPJ", "CPF"});
    pC100_ = Posicoes(ctx, "C100", {"IND_OPER", "IND_EMIT", "COD_MOD", "SER"});
    pC120_ = Posicoes(ctx, "C120", {});
    pC170_ = Posicoes(ctx, "C170", {"CFOP", "CST_PIS"});
    pP010_ = Posicoes(ctx, "P010", {"CNPJ"});
    pP100_ = Posicoes(ctx, "P100", {"VL_REC_TOT_EST", "VL_REC_ATIV_ESTAB"});
    pP200_ = Posicoes(ctx, "P200", {"PER_REF"});
    p1011_ = Posicoes(ctx, "1011", {"REG_REF"});
    pM100_ = Posicoes(ctx, "M100", {"COD_CRED"});
    pM105_ = Posicoes(ctx, "M105", {"CST_PIS", "VL_BC_PIS_NC", "VL_BC_PIS"});
    pM500_ = Posicoes(ctx, "M500", {"COD_CRED"});
    pM505_ = Posicoes(ctx, "M505", {"CST_COFINS", "VL_BC_COFINS_NC", "VL_BC_COFINS"});
    pM210_ = Posicoes(ctx, "M210", {"COD_CONT"});
    pM610_ = Posicoes(ctx, "M610", {"COD_CONT"});
    // Both vectors are indexed by l.indice in Linha, so they must match the layout's register
    // count.
    noArquivo_.resize(ctx.leiaute.Quantidade());
    // A register lacking UF or COD_MUN keeps -1, which makes MunicipioDaUf return at once.
    ufEMunicipio_.assign(ctx.leiaute.Quantidade(), {-1, -1});
    for (std::size_t i = 0; i < ufEMunicipio_.size(); ++i)
        ufEMunicipio_[i] = {ctx.Posicao(static_cast<int>(i), "UF"), ctx.Posicao(static_cast<int>(i), "COD_MUN")};
}

void TVerificadorCruzamentos::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Known registers are tracked through the flag; an unknown one counts only when its name has
    // four characters, so 1011 references to such registers still resolve.
    if (l.indice >= 0) {
        if (!noArquivo_[static_cast<std::size_t>(l.indice)]) {
            noArquivo_[static_cast<std::size_t>(l.indice)] = 1;
            registrosNoArquivo_.emplace(l.reg);
        }
    } else if (l.reg.size() == 4 && !registrosNoArquivo_.contains(l.reg)) {
        registrosNoArquivo_.emplace(l.reg);
    }
    // Lines for which Completa() is false count only toward presence; no field check reads them.
    if (!l.Completa()) return;
    const int i = l.indice;
    // Not part of the else-if chain below, so 0000 also passes through MunicipioDaUf.
    if (i == p0000_.indice) Abertura(l, ctx);
    MunicipioDaUf(l, ctx);
    // A later 0110 overwrites an earlier one; Rateio and Concluir see the last one read.
    if (i == p0110_.indice) {
        linha0110_ = l.numero;
        tipoCont0110_ = l.Campo(p0110_["COD_TIPO_CONT"]);
        aproCred0110_ = l.Campo(p0110_["IND_APRO_CRED"]);
    } else if (i == p0111_.indice) {
        const char* nomes[] = {"REC_BRU_NCUM_TRIB_MI", "REC_BRU_NCUM_NT_MI", "REC_BRU_NCUM_EXP"};
        // LerNumero yields an empty optional for unreadable text; Rateio gives up when a slot it
        // needs is empty.
        for (int g = 0; g < 3; ++g) rec0111_[g] = LerNumero(l.Campo(p0111_[nomes[g]]));
        recTotal0111_ = LerNumero(l.Campo(p0111_["REC_BRU_TOTAL"]));
    } else if (i == p0140_.indice) {
        estabelecimentos0140_.emplace(l.Campo(p0140_["CNPJ"]));
    } else if (i == p0145_.indice) {
        com0145_.emplace(ctx.estabelecimento0);
        const auto tot = LerNumero(l.Campo(p0145_["VL_REC_TOT"]));
        // The first 0145 becomes the reference; an unreadable VL_REC_TOT there leaves recTot0145_
        // empty, so the next 0145 takes its place. A later unreadable total is ignored.
        if (!recTot0145_) {
            recTot0145_ = tot;
            recAtiv0145_ = LerNumero(l.Campo(p0145_["VL_REC_ATIV"]));
            linha0145_ = l.numero;
        } else if (tot && *tot != *recTot0145_) {
            ctx.Problema(l, p0145_["VL_REC_TOT"], "0145.TOTAL_IGUAL",
                         fmt::format("VL_REC_TOT {}; o 0145 da linha {} tem {}: a receita da empresa é a mesma em "
                                     "todos os 0145",
                                     TextoValor(*tot), linha0145_, TextoValor(*recTot0145_)),
                         TSeveridade::Aviso);
        }
    } else if (i == p0150_.indice) {
        Participante(l, ctx);
    } else if (i == pC100_.indice) {
        // Starts a new document: the CFOP reference and the C120 flag apply only to the items of
        // this C100.
        primeiroCfop_ = 0;
        temC120_ = false;
        // An NF-e or NFC-e of the company's own gives its series in three positions.
        const std::string_view mod = l.Campo(pC100_["COD_MOD"]), ser = l.Campo(pC100_["SER"]);
        // The message pads with zeros to three places; e.g. series "1" is shown as "001".
        if ((mod == "55" || mod == "65") && l.Campo(pC100_["IND_EMIT"]) == "0" && ser.size() != 3)
            ctx.Problema(l, pC100_["SER"], "C100.SER",
                         fmt::format("série \"{}\" de NF-e/NFC-e de emissão própria; o leiaute exige três posições, "
                                     "p.ex. \"{:0>3}\"",
                                     ser, ser));
    } else if (i == pC120_.indice) {
        temC120_ = true;
    } else if (i == pC170_.indice) {
        Item(l, ctx);
    } else if (i == pP010_.indice) {
        const std::string_view cnpj = l.Campo(pP010_["CNPJ"]);
        // Accepted when either the P010's own CNPJ or the 0000 CNPJ had a 0145, which relies on
        // those registers preceding the P010.
        if (!com0145_.contains(cnpj) && !com0145_.contains(cnpj0000_))
            ctx.Problema(l, pP010_["CNPJ"], "P010.0145",
                         fmt::format("o estabelecimento {} não tem registro 0145, nem a matriz {}", cnpj, cnpj0000_));
    } else if (i == pP100_.indice) {
        // Keeps the first P100's line only.
        linhaP100_ = linhaP100_ ? linhaP100_ : l.numero;
        const auto tot = LerNumero(l.Campo(pP100_["VL_REC_TOT_EST"]));
        const auto ativ = LerNumero(l.Campo(pP100_["VL_REC_ATIV_ESTAB"]));
        if (!tot || !ativ) {
            somasPValidas_ = false;
        } else {
            try {
                // The establishment's total is the largest VL_REC_TOT_EST seen, while activity
                // revenue adds up. E.g. two P100s with totals 1000 and 1000 and activity revenues
                // 400 and 600 give a total of 1000 and an activity sum of 1000.
                auto& t = recTotPorEstab_[ctx.estabelecimentoDoc];
                t = std::max(t, *tot);
                recAtivP100_ += *ativ;
            } catch (const std::overflow_error&) {
                somasPValidas_ = false;
            }
        }
    } else if (i == pP200_.indice) {
        const std::string_view per = l.Campo(pP200_["PER_REF"]);
        // Skipped when the context has no start date; PER_REF must equal that date's month and
        // year as FormatarMesAno writes them.
        if (ctx.dtIni && per != FormatarMesAno(*ctx.dtIni))
            ctx.Problema(l, pP200_["PER_REF"], "P200.PER_REF",
                         fmt::format("\"{}\"; o período da escrituração é {}", per, FormatarMesAno(*ctx.dtIni)));
    } else if (i == p1011_.indice) {
        const std::string_view reg = l.Campo(p1011_["REG_REF"]);
        // try_emplace keeps the first line for each referenced register; empty references are
        // ignored.
        if (!reg.empty()) regRef1011_.try_emplace(std::string(reg), l.numero);
    } else if (i == pM105_.indice || i == pM505_.indice) {
        Rateio(l, ctx);
    } else if (i == pM210_.indice || i == pM610_.indice) {
        const std::string_view cod = l.Campo((i == pM210_.indice ? pM210_ : pM610_)["COD_CONT"]);
        // Any single matching M210 or M610 satisfies the COD_TIPO_CONT 2 check in Concluir.
        if (cod == "02" || cod == "03" || cod == "52" || cod == "53") contEspecifica_ = true;
    }
}

// 0000: one whole calendar month unless IND_SIT_ESP says why not; the name in
// the characters the layout takes.
void TVerificadorCruzamentos::Abertura(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Kept for the P010 check and for the matrix 0140 check in Concluir.
    cnpj0000_ = l.Campo(p0000_["CNPJ"]);
    const int posIni = p0000_["DT_INI"], posFin = p0000_["DT_FIN"];
    const auto ini = LerData(l.Campo(posIni)), fin = LerData(l.Campo(posFin));
    // Unreadable dates skip only the period checks; the name check below still runs.
    if (ini && fin) {
        const std::chrono::year_month_day a{*ini}, b{*fin};
        const bool especial = !l.Campo(p0000_["IND_SIT_ESP"]).empty();
        // The period checks run in order, reversed dates first and then a span over two months, so
        // each file gets at most one period problem. The whole-month rule applies only without
        // IND_SIT_ESP, where e.g. a start on day 5 is reported against day 1.
        if (*fin < *ini) {
            ctx.Problema(l, posFin, "0000.PERIODO",
                         fmt::format("DT_FIN {} anterior a DT_INI {}", l.Campo(posFin), l.Campo(posIni)));
        } else if (a.year() != b.year() || a.month() != b.month()) {
            ctx.Problema(
                l, posFin, "0000.PERIODO",
                fmt::format("o período do arquivo passa de um mês: {} a {}", l.Campo(posIni), l.Campo(posFin)));
        } else if (!especial) {
            // std::chrono::last gives the month's true last day, leap years included.
            const Dia ultimo{a.year() / a.month() / std::chrono::last};
            if (a.day() != std::chrono::day{1})
                ctx.Problema(l, posIni, "0000.PERIODO",
                             fmt::format("DT_INI {}: sem IND_SIT_ESP o período é o mês inteiro, de {}", l.Campo(posIni),
                                         FormatarData(Dia{a.year() / a.month() / 1})));
            else if (*fin != ultimo)
                ctx.Problema(l, posFin, "0000.PERIODO",
                             fmt::format("DT_FIN {}: sem IND_SIT_ESP o período é o mês inteiro, até {}",
                                         l.Campo(posFin), FormatarData(ultimo)));
        }
    }
    const int posNome = p0000_["NOME"];
    const std::string_view nome = l.Campo(posNome);
    // Only the first rejected character is reported.
    const auto ruim = std::find_if(nome.begin(), nome.end(), [](char c) { return !CaractereDoNome(c); });
    if (ruim != nome.end())
        ctx.Problema(l, posNome, "0000.NOME",
                     fmt::format("caractere \"{}\" que o leiaute não admite no nome (só letras sem acento, dígitos, o "
                                 "espaço e / , . - @ : & * + _ < > ( ) ! ? ' $ %)",
                                 *ruim));
}

// A municipality of the register's own state: its first two digits are the state's code.
void TVerificadorCruzamentos::MunicipioDaUf(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Uses the positions found in Versao for this register.
    const auto [posUf, posMun] = ufEMunicipio_[static_cast<std::size_t>(l.indice)];
    if (posUf < 0 || posMun < 0) return;
    const std::string_view uf = l.Campo(posUf), mun = l.Campo(posMun);
    const auto it = ctx.regras.ufIbge.find(std::string(uf));
    // An unknown UF, or a COD_MUN that is not seven digits, is left to other checks.
    if (it == ctx.regras.ufIbge.end() || mun.size() != 7 || !SoDigitos(mun)) return;
    // ufIbge maps the UF to its two-digit code; e.g. a COD_MUN of "1234567" must belong to the UF
    // whose code is "12".
    if (mun.substr(0, 2) != it->second)
        ctx.Problema(l, posMun, "COD_MUN.UF",
                     fmt::format("município {} não é da UF {} (código {}); começa por {}", mun, uf, it->second,
                                 mun.substr(0, 2)));
}

// A Brazilian participant has exactly one of CNPJ and CPF.
void TVerificadorCruzamentos::Participante(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    const std::string_view pais = l.Campo(p0150_["COD_PAIS"]);
    // Both the five-digit and the four-digit country code are taken; any other country skips the
    // check.
    if (pais != "01058" && pais != "1058") return;
    const std::string_view cnpj = l.Campo(p0150_["CNPJ"]), cpf = l.Campo(p0150_["CPF"]);
    if (!cnpj.empty() && !cpf.empty())
        ctx.Problema(l, p0150_["CPF"], "0150.CNPJ_CPF",
                     fmt::format("CNPJ {} e CPF {} juntos; o leiaute admite só um deles", cnpj, cpf));
    else if (cnpj.empty() && cpf.empty())
        ctx.Problema(l, p0150_["CNPJ"], "0150.CNPJ_CPF",
                     "participante do Brasil sem CNPJ nem CPF; o leiaute exige um deles");
}

// An item's CFOP against the operation and the document's first item; an
// import with credit needs its C120.
void TVerificadorCruzamentos::Item(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    const int posCfop = pC170_["CFOP"];
    const std::string_view cfop = l.Campo(posCfop);
    // A CFOP that is not four digits runs no check and does not become the document's reference
    // digit.
    if (cfop.size() != 4 || !SoDigitos(cfop)) return;
    // Reads IND_OPER from the C100 value that ctx holds for this item.
    const std::string_view oper = ctx.ValorDe(pC100_.indice, pC100_["IND_OPER"]);
    // Entries allow first digits 1–3 and exits 5–7; any other IND_OPER skips this check.
    const std::string_view admitidos = oper == "0" ? "123" : oper == "1" ? "567" : "";
    // The else means a mismatch with the first item is reported only when the operation check
    // passed.
    if (!admitidos.empty() && admitidos.find(cfop[0]) == std::string_view::npos)
        ctx.Problema(l, posCfop, "C170.CFOP",
                     fmt::format("CFOP {} numa {} (IND_OPER {}); o leiaute exige CFOP iniciado por {}", cfop,
                                 oper == "0" ? "entrada" : "saída", oper, oper == "0" ? "1, 2 ou 3" : "5, 6 ou 7"));
    else if (primeiroCfop_ != 0 && cfop[0] != primeiroCfop_)
        ctx.Problema(l, posCfop, "C170.CFOP",
                     fmt::format("CFOP {} começa por {}; os itens de um documento começam todos pelo mesmo dígito ({} "
                                 "no primeiro)",
                                 cfop, cfop[0], primeiroCfop_));
    // The first valid CFOP sets the reference even if it failed the operation check.
    if (primeiroCfop_ == 0) primeiroCfop_ = cfop[0];
    // temC120_ is true only if a C120 came before this C170 in the same document.
    if (cfop[0] == '3' && NaFaixa(l.Campo(pC170_["CST_PIS"]), 50, 66) && !temC120_)
        ctx.Problema(l, posCfop, "C120.FALTA",
                     fmt::format("importação (CFOP {}) com CST {} de crédito sem registro C120 no documento", cfop,
                                 l.Campo(pC170_["CST_PIS"])),
                     TSeveridade::Aviso);
}

// Apportioned credit (IND_APRO_CRED 2): the base of a credit shared by several
// kinds of revenue goes to each kind by its share of the 0111 revenues.
void TVerificadorCruzamentos::Rateio(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Reads the last 0110 seen, so the 0110 must precede the M105/M505 for this check to run.
    if (aproCred0110_ != "2") return;
    const bool pis = l.indice == pM105_.indice;
    const TPos& p = pis ? pM105_ : pM505_;
    const TPos& pai = pis ? pM100_ : pM500_;
    const std::string_view cst = l.Campo(p[pis ? "CST_PIS" : "CST_COFINS"]);
    // The first digit of the parent M100/M500 COD_CRED gives the kind of revenue the credit
    // belongs to.
    const std::string_view cred = ctx.ValorDe(pai.indice, pai["COD_CRED"]);
    if (cst.size() != 2 || cred.empty() || cred[0] < '1' || cred[0] > '3') return;
    // The kinds of revenue each shared situation relates to (1 taxed, 2 untaxed, 3 export).
    static const std::map<char, std::string_view> kGrupos = {{'3', "12"}, {'4', "13"}, {'5', "23"}, {'6', "123"}};
    // Only CSTs 53–56 and 63–66 reach the calculation.
    if (cst[0] != '5' && cst[0] != '6') return;
    const auto g = kGrupos.find(cst[1]);
    if (g == kGrupos.end()) return;
    const auto nc = LerNumero(l.Campo(p[pis ? "VL_BC_PIS_NC" : "VL_BC_COFINS_NC"]));
    const auto base = LerNumero(l.Campo(p[pis ? "VL_BC_PIS" : "VL_BC_COFINS"]));
    if (!nc || !base) return;
    TValor total, propria;
    // If any revenue the group needs is missing, the check is dropped. If the credit's kind is not
    // in the group, propria stays zero and the expected base is 0.
    for (char grupo : g->second) {
        const auto& rec = rec0111_[grupo - '1'];
        if (!rec) return;
        total += *rec;
        if (grupo == cred[0]) propria = *rec;
    }
    // A zero revenue sum would make the division meaningless, so the check stops.
    if (total.Zero()) return;
    try {
        // E.g. CST 53 (kinds 1 and 2), taxed 600, untaxed 400, credit kind 1, VL_BC_PIS_NC 1000:
        // 1000 × 600 / 1000 = 600.00, rounded half away from zero.
        const TValor esperado = TValor::Dividir(*nc * propria, total, 2, Arredondamento::MeioAfastandoDoZero);
        const TValor dif = *base - esperado;
        // Accepts a difference up to TValor::Unidades(1, 2) in either direction.
        if (dif <= TValor::Unidades(1, 2) && -dif <= TValor::Unidades(1, 2)) return;
        ctx.Problema(l, p[pis ? "VL_BC_PIS" : "VL_BC_COFINS"], "M105.RATEIO",
                     fmt::format("base {} do crédito {} (CST {}); pelo rateio das receitas do 0111 seria {}",
                                 TextoValor(*base), cred, cst, TextoValor(esperado)),
                     TSeveridade::Aviso);
    } catch (const std::exception&) {
    }
}

void TVerificadorCruzamentos::Concluir(TContextoVerificacao& ctx) {
    // Runs only when the 0000 CNPJ is known and at least one 0140 exists.
    if (!cnpj0000_.empty() && !estabelecimentos0140_.empty() && !estabelecimentos0140_.contains(cnpj0000_))
        ctx.Problema(ProblemaArquivo(
            "0140", "0140.MATRIZ",
            fmt::format("falta o registro 0140 do estabelecimento matriz (CNPJ {} do 0000)", cnpj0000_)));
    // Uses the last 0110 read; contEspecifica_ is set by any M210/M610 with a specific-rate
    // COD_CONT.
    if (tipoCont0110_ == "2" && !contEspecifica_)
        ctx.Problema(ProblemaArquivo("0110", "0110.TIPO_CONT",
                                     "COD_TIPO_CONT 2 (alíquotas específicas) sem M210/M610 com COD_CONT 02, 03, 52 "
                                     "ou 53",
                                     linha0110_));
    // Each REG_REF is reported once, at the first 1011 line that named it.
    for (const auto& [reg, linha] : regRef1011_)
        if (!registrosNoArquivo_.contains(reg))
            ctx.Problema(ProblemaArquivo("1011", "1011.REG_REF",
                                         fmt::format("REG_REF \"{}\": o arquivo não tem esse registro", reg), linha));
    // Needs both reference 0145 values, at least one P100, and every P100 readable without
    // overflow.
    if (recTot0145_ && recAtiv0145_ && linhaP100_ > 0 && somasPValidas_) {
        TValor tot;
        // Adds the largest total of each establishment, as kept in Linha.
        for (const auto& [estab, v] : recTotPorEstab_) tot += v;
        if (tot != *recTot0145_)
            ctx.Problema(ProblemaArquivo("0145", "0145.P100_SOMAS",
                                         fmt::format("VL_REC_TOT {}; a receita bruta total dos estabelecimentos nos "
                                                     "P100 soma {}",
                                                     TextoValor(*recTot0145_), TextoValor(tot)),
                                         linha0145_, TSeveridade::Aviso));
        if (recAtivP100_ != *recAtiv0145_)
            ctx.Problema(ProblemaArquivo("0145", "0145.P100_SOMAS",
                                         fmt::format("VL_REC_ATIV {}; a receita das atividades nos P100 soma {}",
                                                     TextoValor(*recAtiv0145_), TextoValor(recAtivP100_)),
                                         linha0145_, TSeveridade::Aviso));
    }
}

}  // namespace

// State builds up across Linha calls and nothing resets it, so each new instance starts from empty
// state.
std::unique_ptr<TVerificadorEfd> NovoVerificadorCruzamentos() { return std::make_unique<TVerificadorCruzamentos>(); }

}  // namespace sped
