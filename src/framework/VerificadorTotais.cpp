/*
 * Cross-checks each tax's Block M totals against the documents' items and against Block M's own
 * detail lines. Versao resolves register indices and field positions for the layout version into
 * one TEstado per tax in the rules' list. Linha then passes every complete line to each state,
 * which sums values by rate and CST and records the first line of each sum. Concluir compares
 * those sums and reports the differences. Versao must run before any Linha, and Concluir after the
 * last one.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>

#include "framework/Verificadores.h"
#include "support/Texto.h"

namespace sped {

namespace {

// A two-digit code gives its number ("05" gives 5); anything else ("5", "0A", empty) gives -1, so
// all malformed codes share one key.
int Cst(std::string_view s) { return s.size() == 2 && SoDigitos(s) ? (s[0] - '0') * 10 + (s[1] - '0') : -1; }

// The -1 of a malformed code shows as "?"; any other code is padded to two digits, so 5 becomes
// "05".
std::string TextoCst(int cst) { return cst < 0 ? std::string("?") : fmt::format("{:02}", cst); }

// A rate as the accountant reads it: "1,65" (whatever places the file gave it).
std::string TextoAliquota(TValor a) { return NumeroNormalizado(a.Formatar(a.casas())); }

// Whether a code is one of a list (of situations, of contribution codes).
bool Em(const std::vector<std::string>& lista, std::string_view codigo) {
    // Exact match of the whole code; "1" does not match "01".
    return std::find(lista.begin(), lista.end(), codigo) != lista.end();
}

// Keeps its state per tax in estados_, which runs parallel to regras_->lista.
class TVerificadorTotais : public TVerificadorEfd {
public:
    void Versao(TContextoVerificacao& ctx) override;
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;
    void Concluir(TContextoVerificacao& ctx) override;

private:
    // Where a sum got its first value. A linha of 0 means nothing has been summed yet, and
    // Problema then falls back to the register name it is given.
    struct TPrimeira {
        std::int64_t linha = 0;
        std::string reg, contexto;
    };
    // A running total plus the line that started it, which is where a difference gets reported.
    struct TSoma {
        TValor valor;
        TPrimeira primeira;
    };
    // One tax's state.
    struct TEstado {
        // Positions in the version.
        int credito = -1, detalhe = -1, apuracao = -1, contribuicao = -1, receitas = -1;
        int posAliqCredito = -1, posCstDetalhe = -1, posBaseTotDetalhe = -1;
        int posNc = -1, posCum = -1, posContPer = -1, posCodCont = -1, posAliqCont = -1, posBcCont = -1, posRecBrt = -1,
            posCstReceitas = -1, posTotReceitas = -1;
        int c170Cst = -1, c170Aliq = -1, c170Base = -1;
        // Only the credit document registers known to this version are listed, each with its CST,
        // rate and base positions.
        std::vector<std::tuple<int, int, int, int>> documentos;  // index, CST, rate, base
        // Credits in the documents, by rate and situation: base and first line.
        std::map<TValor, std::map<int, TSoma>> creditosDocs;
        // Credits in Block M, by rate: the situations of their M105/M505 and the base in them.
        std::map<TValor, std::map<int, TSoma>> creditosM;
        // Rates of the credit register's lines; an unreadable rate is stored as zero.
        std::set<TValor> aliquotasM100;
        // Taxed revenue lines by rate: base and revenue; M210/M610 likewise.
        std::map<TValor, std::pair<TSoma, TSoma>> saidasDocs, contribuicoesM;
        // Set by any contribution line, even one with unreadable figures. This tells a missing
        // contribution register apart from a mismatch by rate.
        bool temContribuicao = false;
        // Revenue lines without contribution by situation: revenue; M400/M800 likewise.
        std::map<int, TSoma> semContribDocs, semContribM;
        // M200/M600 against M210/M610.
        std::int64_t linhaApuracao = 0;
        // nc and cum are the apuração line's declared totals. somaNc and somaCum sum VL_CONT_PER
        // by code list, and soma32 holds the codes found in both lists.
        TValor nc, cum, somaNc, somaCum, soma32;
        // desconhecido marks a contribution code in neither list; invalido marks a damaged or
        // unreadable apuração or contribution figure. Either one makes ConferirApuracao skip its
        // check.
        bool desconhecido = false, invalido = false;
        // Once cleared, ConcluirTributo skips every comparison with the documents, because some
        // sum would be short.
        bool valido = true;  // every figure read
    };

    // An unreadable number leaves the sum untouched but clears valido. An overflow in the addition
    // does the same.
    void Somar(TSoma& s, std::string_view texto, const TLinhaEfd& l, TContextoVerificacao& ctx, TEstado& e) {
        const auto v = LerNumero(texto);
        if (!v) {
            e.valido = false;
            return;
        }
        // Only the first contributing line sets the location. It is taken before the addition, so
        // it is recorded even if that addition overflows.
        if (s.primeira.linha == 0) s.primeira = {l.numero, std::string(l.reg), ctx.Contexto(l)};
        try {
            s.valor += *v;
        } catch (const std::overflow_error&) {
            e.valido = false;
        }
    }
    void LinhaTributo(const TLinhaEfd& l, TContextoVerificacao& ctx, TEstado& e);
    void ConcluirTributo(TContextoVerificacao& ctx, const TTributoRegras& t, TEstado& e);
    void ConferirApuracao(TContextoVerificacao& ctx, const TTributoRegras& t, TEstado& e);
    static TProblemaLeiaute Problema(const TPrimeira& onde, std::string reg, std::string tipo, std::string mensagem,
                                     TSeveridade s = TSeveridade::Erro) {
        TProblemaLeiaute p;
        p.linha = onde.linha;
        p.reg = onde.linha > 0 ? onde.reg : std::move(reg);
        p.contexto = onde.contexto;
        p.tipo = std::move(tipo);
        p.mensagem = std::move(mensagem);
        p.severidade = s;
        return p;
    }

    // Points at ctx.regras.tributos as of Versao; Concluir pairs its lista with estados_ by
    // position.
    const TRegrasTributos* regras_ = nullptr;
    int c170_ = -1, posVlItem_ = -1;
    std::vector<TEstado> estados_;  // by tax
};

// Must run before any line of a file, because Linha matches line indices against what is resolved
// here.
void TVerificadorTotais::Versao(TContextoVerificacao& ctx) {
    const TRegrasTributos& tr = ctx.regras.tributos;
    regras_ = &tr;
    c170_ = ctx.leiaute.Indice(tr.itens);
    posVlItem_ = ctx.Posicao(c170_, tr.valorItem);
    // One state per tax, in the order of tr.lista, which Concluir relies on.
    estados_.resize(tr.lista.size());
    for (std::size_t k = 0; k < tr.lista.size(); ++k) {
        const TTributoRegras& t = tr.lista[k];
        TEstado& e = estados_[k];
        e.credito = ctx.leiaute.Indice(t.credito);
        e.detalhe = ctx.leiaute.Indice(t.detalhe);
        e.apuracao = ctx.leiaute.Indice(t.apuracao);
        e.contribuicao = ctx.leiaute.Indice(t.contribuicao);
        e.receitas = ctx.leiaute.Indice(t.receitas);
        e.posAliqCredito = ctx.Posicao(e.credito, t.aliquota);
        e.posCstDetalhe = ctx.Posicao(e.detalhe, t.cst);
        e.posBaseTotDetalhe = ctx.Posicao(e.detalhe, t.baseTotalDetalhe);
        e.posNc = ctx.Posicao(e.apuracao, "VL_TOT_CONT_NC_PER");
        e.posCum = ctx.Posicao(e.apuracao, "VL_TOT_CONT_CUM_PER");
        e.posContPer = ctx.Posicao(e.contribuicao, "VL_CONT_PER");
        e.posCodCont = ctx.Posicao(e.contribuicao, "COD_CONT");
        e.posAliqCont = ctx.Posicao(e.contribuicao, t.aliquota);
        e.posBcCont = ctx.Posicao(e.contribuicao, "VL_BC_CONT");
        e.posRecBrt = ctx.Posicao(e.contribuicao, "VL_REC_BRT");
        e.posCstReceitas = ctx.Posicao(e.receitas, t.cst);
        e.posTotReceitas = ctx.Posicao(e.receitas, "VL_TOT_REC");
        e.c170Cst = ctx.Posicao(c170_, t.cst);
        e.c170Aliq = ctx.Posicao(c170_, t.aliquota);
        e.c170Base = ctx.Posicao(c170_, t.base);
        e.documentos.clear();
        for (const auto& d : t.documentosCredito) {
            const int i = ctx.leiaute.Indice(d);
            // A credit document register this version does not know is left out rather than
            // matched against index -1.
            if (i >= 0)
                e.documentos.emplace_back(i, ctx.Posicao(i, t.cst), ctx.Posicao(i, t.aliquota), ctx.Posicao(i, t.base));
        }
    }
}

void TVerificadorTotais::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Lines of registers the layout does not know carry no totals.
    if (l.indice < 0) return;
    for (std::size_t k = 0; k < estados_.size(); ++k) {
        TEstado& e = estados_[k];
        // An apuração or contribution line spoils only the declared-versus-detail check. Any
        // register that feeds a document comparison clears valido. A contribution line does both.
        if (!l.Completa()) {
            // A damaged line leaves the totals it takes part in unknown.
            if (l.indice == e.apuracao || l.indice == e.contribuicao) e.invalido = true;
            if (l.indice == c170_ || l.indice == e.credito || l.indice == e.detalhe || l.indice == e.contribuicao ||
                l.indice == e.receitas || std::any_of(e.documentos.begin(), e.documentos.end(), [&](const auto& d) {
                    return std::get<0>(d) == l.indice;
                }))
                e.valido = false;
            continue;
        }
        LinhaTributo(l, ctx, e);
    }
}

void TVerificadorTotais::LinhaTributo(const TLinhaEfd& l, TContextoVerificacao& ctx, TEstado& e) {
    const int i = l.indice;
    // Counts a credit only for a CST in cstCredito with a readable rate above zero. Its base goes
    // to creditosDocs[rate][CST]; a zero or unreadable rate is skipped silently.
    auto credito = [&](std::string_view cst, std::string_view aliq, std::string_view base) {
        if (!Em(regras_->cstCredito, cst)) return;
        const int n = Cst(cst);
        const auto a = LerNumero(aliq);
        if (!a || a->Sinal() <= 0) return;
        Somar(e.creditosDocs[*a][n], base, l, ctx, e);
    };
    // An item line is both a possible credit and a possible revenue line. The return keeps it from
    // also being matched against the other registers below.
    if (i == c170_) {
        const std::string_view cst = l.Campo(e.c170Cst), aliq = l.Campo(e.c170Aliq), base = l.Campo(e.c170Base);
        credito(cst, aliq, base);
        // Revenue lines by their situation (01-09 are revenue situations): an
        // incoming line with one of them is the warning of C170.CST_SENTIDO.
        const int n = Cst(cst);
        if (Em(regras_->cstContribuicao, cst)) {
            // An unreadable rate is keyed as zero. Both the base and VL_ITEM are summed, for the
            // two M210 checks.
            auto& s = e.saidasDocs[LerNumero(aliq).value_or(TValor())];
            Somar(s.first, base, l, ctx, e);
            Somar(s.second, l.Campo(posVlItem_), l, ctx, e);
        } else if (Em(regras_->cstSemContribuicao, cst)) {
            // Revenue without contribution is kept by CST and compared with VL_TOT_REC later.
            Somar(e.semContribDocs[n], l.Campo(posVlItem_), l, ctx, e);
        }
        return;
    }
    // The other credit documents feed only the credit sums.
    for (const auto& [indice, pCst, pAliq, pBase] : e.documentos)
        if (i == indice) credito(l.Campo(pCst), l.Campo(pAliq), l.Campo(pBase));
    if (i == e.credito) {
        e.aliquotasM100.insert(LerNumero(l.Campo(e.posAliqCredito)).value_or(TValor()));
    } else if (i == e.detalhe) {
        // The detail line is grouped under the credit register's rate as ctx.ValorDe gives it, or
        // zero when that is unreadable.
        const auto aliq = LerNumero(ctx.ValorDe(e.credito, e.posAliqCredito)).value_or(TValor());
        Somar(e.creditosM[aliq][Cst(l.Campo(e.posCstDetalhe))], l.Campo(e.posBaseTotDetalhe), l, ctx, e);
    } else if (i == e.apuracao) {
        // A nonzero line number both marks that the apuração exists and locates its reports; a
        // later apuração line replaces an earlier one.
        e.linhaApuracao = l.numero;
        const auto nc = LerNumero(l.Campo(e.posNc)), cum = LerNumero(l.Campo(e.posCum));
        if (!nc || !cum) e.invalido = true;
        e.nc = nc.value_or(TValor());
        e.cum = cum.value_or(TValor());
    } else if (i == e.contribuicao) {
        // Set before parsing, so an unreadable line still counts as present.
        e.temContribuicao = true;
        auto& s = e.contribuicoesM[LerNumero(l.Campo(e.posAliqCont)).value_or(TValor())];
        Somar(s.first, l.Campo(e.posBcCont), l, ctx, e);
        Somar(s.second, l.Campo(e.posRecBrt), l, ctx, e);
        const auto v = LerNumero(l.Campo(e.posContPer));
        if (!v) {
            e.invalido = true;
            return;
        }
        try {
            // A code in both lists (32) may be taken by either total.
            const std::string_view cod = l.Campo(e.posCodCont);
            // A code in both lists goes to soma32, a code in one list goes to that list's total,
            // and a code in neither list sets desconhecido.
            const bool nc = Em(regras_->contribuicaoNaoCumulativa, cod), cum = Em(regras_->contribuicaoCumulativa, cod);
            if (nc && cum)
                e.soma32 += *v;
            else if (nc)
                e.somaNc += *v;
            else if (cum)
                e.somaCum += *v;
            else
                e.desconhecido = true;
        } catch (const std::overflow_error&) {
            e.invalido = true;
        }
    } else if (i == e.receitas) {
        // Keyed by the parsed CST, so every malformed code sums under -1.
        Somar(e.semContribM[Cst(l.Campo(e.posCstReceitas))], l.Campo(e.posTotReceitas), l, ctx, e);
    }
}

// M200/M600 against their M210/M610 lines.
void TVerificadorTotais::ConferirApuracao(TContextoVerificacao& ctx, const TTributoRegras& t, TEstado& e) {
    // Skipped when there is no apuração line, or when its figures or a code could not be read.
    if (e.linhaApuracao == 0 || e.invalido || e.desconhecido) return;
    // Code 32 is in both of the guide's lists: either total may take it.
    auto confere = [&](TValor declarado, TValor soma) {
        // For example, a declared NC of 150 passes with somaNc 100 and soma32 50. soma32 is not
        // split, so it may satisfy both NC and CUM at once.
        return declarado == soma || (!e.soma32.Zero() && declarado == soma + e.soma32);
    };
    auto problema = [&](int pos, const char* tipo, std::string mensagem) {
        TProblemaLeiaute p;
        p.linha = e.linhaApuracao;
        p.reg = t.apuracao;
        // Field numbers in reports count from 1.
        p.campo = pos + 1;
        p.tipo = tipo;
        p.mensagem = std::move(mensagem);
        ctx.Problema(std::move(p));
    };
    if (!confere(e.nc, e.somaNc))
        problema(e.posNc, "M200.NC_PER",
                 fmt::format("{} difere da soma de VL_CONT_PER dos {} não cumulativos ({})", TextoValor(e.nc),
                             t.contribuicao, TextoValor(e.somaNc)));
    if (!confere(e.cum, e.somaCum))
        problema(e.posCum, "M200.CUM_PER",
                 fmt::format("{} difere da soma de VL_CONT_PER dos {} cumulativos ({})", TextoValor(e.cum),
                             t.contribuicao, TextoValor(e.somaCum)));
}

void TVerificadorTotais::ConcluirTributo(TContextoVerificacao& ctx, const TTributoRegras& t, TEstado& e) {
    // Runs before the valido test, so the apuração check does not depend on the document sums.
    ConferirApuracao(ctx, t, e);
    if (!e.valido) return;
    // Every credit situation and rate of the documents has its M100 and M105.
    for (const auto& [aliq, porCst] : e.creditosDocs) {
        const auto m = e.creditosM.find(aliq);
        // One error per missing rate, at the first line of its lowest CST; the rest of that rate
        // is then skipped. porCst is never empty here, because an entry left empty by a failed
        // Somar has already cleared valido.
        if (!e.aliquotasM100.contains(aliq)) {
            const auto& [cst, soma] = *porCst.begin();
            ctx.Problema(Problema(soma.primeira, t.credito, std::string(t.credito) + ".DOCS",
                                  fmt::format("crédito de {} com alíquota {} (CST {}) nos documentos sem registro {} "
                                              "dessa alíquota",
                                              t.nome, TextoAliquota(aliq), TextoCst(cst), t.credito)));
            continue;
        }
        for (const auto& [cst, soma] : porCst) {
            const TSoma* noM = nullptr;
            if (m != e.creditosM.end())
                if (const auto it = m->second.find(cst); it != m->second.end()) noM = &it->second;
            if (!noM) {
                ctx.Problema(Problema(soma.primeira, t.detalhe, std::string(t.detalhe) + ".DOCS",
                                      fmt::format("CST {} com alíquota {} nos documentos sem registro {} desse CST "
                                                  "sob o {} da alíquota",
                                                  TextoCst(cst), TextoAliquota(aliq), t.detalhe, t.credito)));
                continue;
            }
            // A difference is a warning placed at the detail line. For example, documents summing
            // 1000,00 at rate 1,65 against a detail base of 900,00 report both figures.
            if (noM->valor != soma.valor)
                ctx.Problema(Problema(
                    noM->primeira, t.detalhe, "M105.TOT_DOCS",
                    fmt::format("base total {} do CST {} com alíquota {}; os documentos somam {}",
                                TextoValor(noM->valor), TextoCst(cst), TextoAliquota(aliq), TextoValor(soma.valor)),
                    TSeveridade::Aviso));
        }
    }
    // Outgoing taxed lines against the contribution lines, by rate.
    if (!e.saidasDocs.empty() && !e.temContribuicao) {
        // With no contribution line at all, a single error is reported, at the first item line of
        // the lowest rate.
        const auto& [aliq, somas] = *e.saidasDocs.begin();
        ctx.Problema(Problema(somas.first.primeira, t.contribuicao, "M210.DOCS",
                              fmt::format("itens com CST 01, 02, 03 ou 05 (alíquota {}) sem registro {}",
                                          TextoAliquota(aliq), t.contribuicao)));
    } else {
        std::set<TValor> aliquotas;
        for (const auto& [a, s] : e.saidasDocs) aliquotas.insert(a);
        for (const auto& [a, s] : e.contribuicoesM) aliquotas.insert(a);
        for (const auto& aliq : aliquotas) {
            const auto d = e.saidasDocs.find(aliq);
            const auto m = e.contribuicoesM.find(aliq);
            const TValor baseDocs = d == e.saidasDocs.end() ? TValor() : d->second.first.valor;
            const TValor recDocs = d == e.saidasDocs.end() ? TValor() : d->second.second.valor;
            const TValor baseM = m == e.contribuicoesM.end() ? TValor() : m->second.first.valor;
            const TValor recM = m == e.contribuicoesM.end() ? TValor() : m->second.second.valor;
            // Each rate in the union comes from one of the two maps, so d is found whenever m is
            // not.
            const TPrimeira onde = m != e.contribuicoesM.end() ? m->second.first.primeira : d->second.first.primeira;
            // Revenue is compared only when the bases agree, so each rate gets at most one report.
            if (baseDocs != baseM)
                ctx.Problema(Problema(onde, t.contribuicao, "M210.BC_DOCS",
                                      fmt::format("VL_BC_CONT {} com alíquota {}; os itens com CST 01, 02, 03 e 05 "
                                                  "dessa alíquota somam base {}",
                                                  TextoValor(baseM), TextoAliquota(aliq), TextoValor(baseDocs))));
            else if (recDocs != recM)
                ctx.Problema(Problema(onde, t.contribuicao, "M210.REC_DOCS",
                                      fmt::format("VL_REC_BRT {} com alíquota {}; os itens com CST 01, 02, 03 e 05 "
                                                  "dessa alíquota somam VL_ITEM {}",
                                                  TextoValor(recM), TextoAliquota(aliq), TextoValor(recDocs)),
                                      TSeveridade::Aviso));
        }
    }
    // Outgoing lines without contribution against M400/M800, by situation.
    std::set<int> csts;
    // Takes the union of CSTs on both sides. A CST found only in Block M is compared with zero
    // from the documents.
    for (const auto& [c, s] : e.semContribDocs) csts.insert(c);
    for (const auto& [c, s] : e.semContribM) csts.insert(c);
    for (const auto& cst : csts) {
        const auto d = e.semContribDocs.find(cst);
        const auto m = e.semContribM.find(cst);
        const TValor docs = d == e.semContribDocs.end() ? TValor() : d->second.valor;
        // If m is missing, the CST came from the documents, so d is found.
        if (m == e.semContribM.end()) {
            ctx.Problema(Problema(d->second.primeira, t.receitas, "M400.DOCS",
                                  fmt::format("itens com CST {} (receita {}) sem registro {} desse CST", TextoCst(cst),
                                              TextoValor(docs), t.receitas),
                                  TSeveridade::Aviso));
        } else if (m->second.valor != docs) {
            ctx.Problema(Problema(m->second.primeira, t.receitas, "M400.DOCS",
                                  fmt::format("VL_TOT_REC {} do CST {}; os itens com esse CST somam VL_ITEM {}",
                                              TextoValor(m->second.valor), TextoCst(cst), TextoValor(docs)),
                                  TSeveridade::Aviso));
        }
    }
}

void TVerificadorTotais::Concluir(TContextoVerificacao& ctx) {
    // Pairs estados_[k] with lista[k], which holds because Versao sized estados_ from that list.
    for (std::size_t k = 0; k < estados_.size(); ++k) ConcluirTributo(ctx, regras_->lista[k], estados_[k]);
}

}  // namespace

std::unique_ptr<TVerificadorEfd> NovoVerificadorTotais() { return std::make_unique<TVerificadorTotais>(); }

}  // namespace sped
