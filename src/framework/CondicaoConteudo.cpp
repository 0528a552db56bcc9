/*
 * Resolves each clause of a content rule once against the layout and the line's register, then
 * tests lines against the resolved clauses. Resolver copies the operator, month and values of
 * every clause, packs the values and, for every clause except the two period ones, finds the
 * field's position, the register it comes from and whether it compares as a number. Vale(line)
 * goes through the clauses in order and stops at the first that fails. Resolver must run before
 * Vale; when it returns false the list holds only the clauses resolved up to that point.
 */
#include "framework/CondicaoConteudo.h"

#include <algorithm>

namespace sped {

// A negative index or position (a field that was not found) never counts as numeric; decimals of
// -1 mark a field without decimals.
bool CampoNumerico(const TContextoVerificacao& ctx, int indice, int pos) {
    if (indice < 0 || pos < 0) return false;
    const auto& c = ctx.Campos(indice)[static_cast<std::size_t>(pos)];
    return c.forma == TFormaCampo::Numero && c.decimais >= 0;
}

bool TCondicaoResolvida::Resolver(const TCondicao& c, int indiceLinha, const TContextoVerificacao& ctx) {
    using Op = TClausula::TOperador;
    clausulas_.clear();
    for (const auto& cl : c.clausulas) {
        TClausulaResolvida r;
        r.operador = cl.operador;
        r.mes = cl.mes;
        r.valores = cl.valores;
        for (const auto& v : r.valores) r.empacotados.push_back(Empacotado(v));
        // A zero anywhere among the packed values drops the packing for the whole clause, so Vale
        // compares the texts instead.
        if (std::find(r.empacotados.begin(), r.empacotados.end(), 0) != r.empacotados.end()) r.empacotados.clear();
        if (cl.operador != Op::PeriodoDesde && cl.operador != Op::PeriodoAntes) {
            // An empty register name means the line's own register; fonte stays -1 and Vale reads
            // the field from the line.
            const int indice = cl.registro.empty() ? indiceLinha : ctx.leiaute.Indice(cl.registro);
            r.fonte = cl.registro.empty() ? -1 : indice;
            r.pos = ctx.Posicao(indice, cl.campo);
            // The field is absent in this version: the whole condition is unresolved and the rule
            // does not apply.
            if (r.pos < 0) return false;
            r.numerica = CampoNumerico(ctx, indice, r.pos);
            if (r.numerica)
                for (const auto& v : cl.valores)
                    if (const auto n = LerNumero(v)) r.numeros.push_back(*n);
        }
        clausulas_.push_back(std::move(r));
    }
    return true;
}

bool TCondicaoResolvida::Vale(const TClausulaResolvida& c, std::string_view v) const {
    using Op = TClausula::TOperador;
    auto igual = [&] {
        if (c.numerica) {
            const auto n = LerNumero(v);
            // An empty field never equals anything, even where LerNumero would read it.
            return n && !v.empty() && std::find(c.numeros.begin(), c.numeros.end(), *n) != c.numeros.end();
        }
        if (!c.empacotados.empty()) {
            const std::uint64_t k = Empacotado(v);
            // A field text that packs to zero never matches the packed list.
            return k != 0 && std::find(c.empacotados.begin(), c.empacotados.end(), k) != c.empacotados.end();
        }
        return std::find(c.valores.begin(), c.valores.end(), v) != c.valores.end();
    };
    switch (c.operador) {
        case Op::Igual:
            return igual();
        case Op::Diferente:
            return !igual();
        case Op::Maior: {
            const auto n = LerNumero(v);
            // Only the first value is the limit; if either side does not read as a number the
            // clause fails.
            const auto limite = LerNumero(c.valores.front());
            return n && limite && *n > *limite;
        }
        case Op::Prefixo:
            return std::any_of(c.valores.begin(), c.valores.end(), [&](const auto& p) { return v.starts_with(p); });
        case Op::Sufixo:
            return std::any_of(c.valores.begin(), c.valores.end(), [&](const auto& p) { return v.ends_with(p); });
        case Op::Vazio:
            return v.empty();
        case Op::Preenchido:
            return !v.empty();
        // The period operators are settled by the caller and never reach this switch.
        default:
            return false;
    }
}

bool TCondicaoResolvida::Vale(const TLinhaEfd& l, const TContextoVerificacao& ctx) const {
    using Op = TClausula::TOperador;
    for (const auto& c : clausulas_) {
        if (c.operador == Op::PeriodoDesde) {
            // PeriodoDesde holds from the clause's month on; PeriodoAntes, just below, holds only
            // strictly before it.
            if (!(ctx.Periodo() >= c.mes)) return false;
            continue;
        }
        if (c.operador == Op::PeriodoAntes) {
            if (!(ctx.Periodo() < c.mes)) return false;
            continue;
        }
        // fonte -1 reads the field at pos from the line itself, otherwise the value the context
        // holds for that register.
        const std::string_view v = c.fonte < 0 ? l.Campo(c.pos) : ctx.ValorDe(c.fonte, c.pos);
        if (!Vale(c, v)) return false;
    }
    return true;
}

}  // namespace sped
