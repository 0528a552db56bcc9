/*
 * Checks the content rules' data against the standard layout, and tests how condition texts and
 * rule documents are read. A helper looks for a field in a register's base field list and in each
 * version's list. A collector walks every kind of rule and records each register or field name the
 * layout lacks as "rule: register.field". The main test expects that record to be empty. Two
 * smaller tests feed condition strings and malformed rule texts to the readers and check the
 * parsed clauses or the exceptions thrown.
 */
#include "framework/RegrasConteudo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "framework/LeiauteEfd.h"

namespace sped {
namespace {

// Whether register `reg` has field `campo` in some version of the layout.
bool TemCampo(std::string_view reg, std::string_view campo) {
    const auto& l = TLeiauteEfd::Padrao();
    // Indice is negative for a code the layout does not know, so an unknown register reports no
    // field instead of being looked up.
    const int i = l.Indice(reg);
    if (i < 0) return false;
    const auto& r = l.Registro(i);
    auto em = [&](const std::vector<TCampoLeiaute>& campos) {
        return std::any_of(campos.begin(), campos.end(), [&](const auto& c) { return c.nome == campo; });
    };
    // A field found only in some version's list still counts, so a rule may name a field that
    // exists in a single version of the register.
    return em(r.campos) || std::any_of(r.versoes.begin(), r.versoes.end(), [&](const auto& v) { return em(v.campos); });
}

// A rule whose field is not where it says would never apply: every register
// and field the rules' data names must be one of the layout's.
class NomesDasRegras {
public:
    void Campo(const std::string& regra, std::string_view reg, std::string_view campo) {
        // A register of "*" stands for any register and has no single field list to check against.
        if (reg == "*") return;
        if (!TemCampo(reg, campo)) erros.push_back(regra + ": " + std::string(reg) + "." + std::string(campo));
    }
    void Condicao(const std::string& regra, std::string_view reg, const TCondicao& c) {
        // A clause with its own register prefix, as in "0110.IND_REG_CUM", is checked there;
        // without one it refers to the rule's register. Clauses with an empty field name are
        // skipped.
        for (const auto& cl : c.clausulas)
            if (!cl.campo.empty()) Campo(regra, cl.registro.empty() ? reg : std::string_view(cl.registro), cl.campo);
    }
    // Every rule kind passes through here: its register must be known unless it is "*", and the
    // fields of its condition must exist.
    void Base(const TRegraConteudo& r) {
        if (r.registro != "*" && TLeiauteEfd::Padrao().Indice(r.registro) < 0)
            erros.push_back(r.regra + ": " + r.registro);
        Condicao(r.regra, r.registro, r.se);
    }
    std::vector<std::string> erros;
};

TEST(RegrasConteudo, CadaNomeEDoLeiaute) {
    const TRegrasConteudo& r = TRegrasConteudo::Padrao();
    NomesDasRegras n;
    // One initializer list holds pointers to all five lists, so they hold the same rule type, each
    // with a register, a condition and a field list.
    for (const auto* lista : {&r.obrigatorios, &r.vazios, &r.zeros, &r.positivos, &r.diferentes})
        for (const auto& x : *lista) {
            n.Base(x);
            for (const auto& c : x.campos) n.Campo(x.regra, x.registro, c);
        }
    for (const auto& x : r.valores) {
        n.Base(x);
        n.Campo(x.regra, x.registro, x.campo);
    }
    for (const auto& x : r.formulas) {
        n.Base(x);
        n.Campo(x.regra, x.registro, x.campo);
        for (const auto& [sinal, c] : x.termos) n.Campo(x.regra, x.registro, c);
    }
    for (const auto& x : r.produtos) {
        n.Base(x);
        for (const auto& c : {x.campo, x.aliquota}) n.Campo(x.regra, x.registro, c);
        // Quantity fields are optional in a product rule, so an empty name is skipped; of the base
        // fields, at least one must exist in the register.
        for (const auto& c : {x.quantidade, x.aliquotaQuantidade})
            if (!c.empty()) n.Campo(x.regra, x.registro, c);
        EXPECT_TRUE(std::any_of(x.bases.begin(), x.bases.end(), [&](const auto& b) { return TemCampo(x.registro, b); }))
            << x.regra;
    }
    for (const auto& x : r.somas) {
        n.Base(x);
        n.Campo(x.regra, x.registro, x.campo);
        // A sum reads a field of another register, so its source field and its source condition
        // are checked against that register.
        n.Campo(x.regra, x.deRegistro, x.deCampo);
        n.Condicao(x.regra, x.deRegistro, x.deSe);
    }
    for (const auto& x : r.filhos) {
        n.Base(x);
        // Each child a rule names must have four characters, the length of a register code.
        for (const auto& f : x.filhos) EXPECT_EQ(f.size(), 4u) << x.regra;
    }
    for (const auto& x : r.proibidos) n.Base(x);
    for (const auto& x : r.chaves) {
        n.Base(x);
        for (const auto& c : x.campos) n.Campo(x.regra, x.registro, c);
        for (const auto& [c, se] : x.camposSe) n.Condicao(x.regra, x.registro, se);
    }
    // These rules have no Base check, but an unknown register still shows up, since TemCampo finds
    // no field in it.
    for (const auto* lista : {&r.datasNoPeriodo, &r.datasDocumentos})
        for (const auto& x : *lista)
            for (const auto& c : x.campos) n.Campo(x.regra, x.registro, c);
    for (const auto& x : r.chavesAcesso) {
        for (const auto& c : {x.campo, x.modelo, x.serie, x.numero}) n.Campo(x.regra, x.registro, c);
        n.Condicao(x.regra, x.registro, x.propria);
    }
    const auto& t = r.tributos;
    // Each of the two taxes is checked on the item register, its revenue, credit, contribution,
    // detail and apuração registers, and each credit document register.
    ASSERT_EQ(t.lista.size(), 2u);
    n.Campo("tributos", t.itens, t.valorItem);
    for (const auto& x : t.lista) {
        for (const auto& reg : {t.itens, x.receitas}) n.Campo(x.nome, reg, x.cst);
        for (const auto& reg : {t.itens, x.credito, x.contribuicao}) n.Campo(x.nome, reg, x.aliquota);
        n.Campo(x.nome, t.itens, x.base);
        n.Campo(x.nome, x.detalhe, x.cst);
        n.Campo(x.nome, x.detalhe, x.baseTotalDetalhe);
        n.Campo(x.nome, x.apuracao, "VL_TOT_CONT_NC_PER");
        for (const auto& d : x.documentosCredito)
            for (const auto& c : {x.cst, x.aliquota, x.base}) n.Campo(x.nome, d, c);
    }
    // 32 is in both lists of contribution codes, as the guide has it.
    EXPECT_NE(std::find(t.contribuicaoNaoCumulativa.begin(), t.contribuicaoNaoCumulativa.end(), "32"),
              t.contribuicaoNaoCumulativa.end());
    EXPECT_NE(std::find(t.contribuicaoCumulativa.begin(), t.contribuicaoCumulativa.end(), "32"),
              t.contribuicaoCumulativa.end());
    EXPECT_EQ(t.cstCredito.size(), 17u);  // 50 to 66
    for (const auto& [reg, modelo] : r.descritores) {
        // Each name between a '{' and the next '}' is a field of the descriptor's register: for
        // "{CST_PIS} x", a is 0 and the brace closes at 8, so substr(1, 7) gives CST_PIS.
        for (auto a = modelo.find('{'); a != std::string::npos; a = modelo.find('{', a + 1))
            n.Campo("descritor", reg, modelo.substr(a + 1, modelo.find('}', a) - a - 1));
    }
    // Comparing with an empty vector makes a failure print every wrong name at once.
    EXPECT_EQ(n.erros, std::vector<std::string>{});
    // The 27 states and the Federal District.
    EXPECT_EQ(r.ufIbge.size(), 27u);
    EXPECT_EQ(r.ufIbge.at("SP"), "35");
}

// One expected reading: the number of clauses and the parts of the first clause.
struct TCasoCondicao {
    const char* texto;
    std::size_t clausulas;
    const char* registro;
    const char* campo;
    TClausula::TOperador operador;
    std::vector<std::string> valores;
};

TEST(RegrasConteudo, CondicoesLidas) {
    using Op = TClausula::TOperador;
    // A two-dot range expands to every code between its ends ("50..53" to four values), spaces
    // separate alternatives, and " e " joins clauses; only the first clause is compared.
    const TCasoCondicao casos[] = {
        {"COD_INC_TRIB=1 3", 1, "", "COD_INC_TRIB", Op::Igual, {"1", "3"}},
        {"CST_PIS!=50..53", 1, "", "CST_PIS", Op::Diferente, {"50", "51", "52", "53"}},
        {"0110.IND_REG_CUM!=1 e PERIODO>=11/2017", 2, "0110", "IND_REG_CUM", Op::Diferente, {"1"}},
        {"VL_AJUS_ACRES>0", 1, "", "VL_AJUS_ACRES", Op::Maior, {"0"}},
        {"M100.COD_CRED^1", 1, "M100", "COD_CRED", Op::Prefixo, {"1"}},
        {"CST_ICMS$00 10", 1, "", "CST_ICMS", Op::Sufixo, {"00", "10"}},
        {"COD_PAIS preenchido", 1, "", "COD_PAIS", Op::Preenchido, {}},
        {"DESC_CRED vazio", 1, "", "DESC_CRED", Op::Vazio, {}},
        {"ALIQ_PIS=1,65 0,65", 1, "", "ALIQ_PIS", Op::Igual, {"1,65", "0,65"}},
    };
    for (const auto& c : casos) {
        const TCondicao lida = LerCondicao(c.texto);
        ASSERT_EQ(lida.clausulas.size(), c.clausulas) << c.texto;
        const auto& cl = lida.clausulas[0];
        EXPECT_EQ(cl.registro, c.registro) << c.texto;
        EXPECT_EQ(cl.campo, c.campo) << c.texto;
        EXPECT_EQ(cl.operador, c.operador) << c.texto;
        EXPECT_EQ(cl.valores, c.valores) << c.texto;
        // The condition keeps the exact text it was read from.
        EXPECT_EQ(lida.texto, c.texto);
    }
    // A PERIODO clause takes month/year and stores the first day of that month.
    const auto periodo = LerCondicao("PERIODO<01/2020").clausulas.at(0);
    EXPECT_EQ(periodo.operador, Op::PeriodoAntes);
    EXPECT_EQ(periodo.mes, FazerDia(2020, 1, 1));
    // Each of these texts is malformed, and reading it must throw.
    for (const char* ruim : {"CST_PIS", "CST_PIS=", "=01", "PERIODO>=13/2020", "CST=5..123", "C1.CST=01"})
        EXPECT_THROW(LerCondicao(ruim), std::runtime_error) << ruim;
}

TEST(RegrasConteudo, TextoQueNaoDescreveRegras) {
    EXPECT_THROW(TRegrasConteudo::Ler("{"), std::runtime_error);
    // An empty object is refused just as broken JSON is.
    EXPECT_THROW(TRegrasConteudo::Ler("{}"), std::runtime_error);
}

}  // namespace
}  // namespace sped
