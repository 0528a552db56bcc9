/*
 * Checks the layout's content rules on each line: allowed codes, required, empty, zero, positive
 * and differing fields, value lists, formulas, rate products, child sums into totals, required
 * children, forbidden registers, repeated keys, dates in the period and electronic access keys.
 * Versao resolves every rule against the version's layout into per-register lists of positions and
 * resolved conditions in porRegistro_; Linha runs those lists on each complete line. Totals and
 * child requirements stay open by level, and Fechar closes them when a line at the same or a
 * shallower level arrives. Totals over the whole file and file-wide requirements are gathered
 * during the lines and reported by Concluir, which first closes whatever is still open.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "framework/CondicaoConteudo.h"
#include "framework/Formatacao.h"
#include "framework/Verificadores.h"
#include "support/IdentidadesVistas.h"
#include "support/Texto.h"

namespace sped {

namespace {

// Appended to messages: empty when the rule has no condition, otherwise " quando " and the
// condition's text.
std::string Quando(const TCondicao& c) { return c.Vazia() ? std::string() : " quando " + c.texto; }

// Dereferences both period ends; it is only called from Datas, after PeriodoConhecido.
std::string Periodo(const TContextoVerificacao& ctx) {
    return fmt::format("{} a {}", FormatarData(*ctx.dtIni), FormatarData(*ctx.dtFin));
}

// The check digit of an access key: modulus 11 over its first 43 digits,
// weights 2 to 9 from the right; 0 when the rest is 0 or 1.
char DigitoChave(std::string_view chave) {
    // Reads the first 43 characters as digits, so the caller must have checked the key first.
    // Weights run 2 to 9 from position 42 back toward 0: position 42 gets 2, 35 gets 9 and 34 gets
    // 2 again.
    int soma = 0, peso = 2;
    for (std::size_t i = 43; i-- > 0;) {
        soma += (chave[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives '0'; a remainder of 7 gives 11 - 7, so '4'.
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// Unpacks a 32-bit code into four characters, highest byte first: bytes 0x41 0x42 0x43 0x44 from
// high to low give "ABCD".
std::string CodigoDaChave(std::uint32_t k) {
    std::string c(4, ' ');
    for (int i = 3; i >= 0; --i, k >>= 8) c[static_cast<std::size_t>(i)] = static_cast<char>(k & 0xFF);
    return c;
}

// "001" and "1" are the same series or number.
std::string SemZerosAEsquerda(std::string_view s) {
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
    // One character always stays, so "000" becomes "0" and "0" stays "0".
    return std::string(s);
}

// Holds the per-register rule lists that Versao builds, plus the state carried from line to line:
// open totals and child requirements, file totals, register counts and the establishment and
// participant tables for access keys.
class TVerificadorConteudo : public TVerificadorEfd {
public:
    void Versao(TContextoVerificacao& ctx) override;
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;
    void Concluir(TContextoVerificacao& ctx) override;

private:
    // The rules of one register, with the positions of the fields they read.
    struct TCampos {
        const TRegraCampos* regra;
        TCondicaoResolvida se;
        // Parallel to the rule's field names; Versao drops the rule for a register if any of them
        // is absent.
        std::vector<int> pos;
    };
    struct TValores {
        const TRegraValores* regra;
        TCondicaoResolvida se;
        int pos;
        // When set, the field and the listed values are compared as parsed numbers, not as text.
        bool numerica;
        std::vector<TValor> numeros;
        std::vector<std::uint64_t> empacotados;  // the values as Empacotado
    };
    struct TFormula {
        const TRegraFormula* regra;
        TCondicaoResolvida se;
        int pos;
        std::vector<std::pair<int, int>> termos;  // sign, position
    };
    struct TProduto {
        const TRegraProduto* regra;
        // quantidade and aliquotaQuantidade stay -1 when the rule names none or the version lacks
        // them; base is the first of the rule's bases the register has.
        int pos, base, aliquota, quantidade = -1, aliquotaQuantidade = -1;
        std::string nomeBase;
    };
    struct TSoma {
        const TRegraSoma* regra;
        int pos;       // of the total
        int filho;     // register index summed
        int posFilho;  // field summed
        // Selects which child lines are summed.
        TCondicaoResolvida deSe;
        TCondicaoResolvida se;  // on the total's line
    };
    struct TFilhos {
        const TRegraFilhos* regra;
        TCondicaoResolvida se;
    };
    struct TChave {
        const TRegraChave* regra;
        std::vector<std::pair<int, bool>> pos;                            // field, compared as number
        // Only the key parts with a condition appear here; a part whose condition fails adds only
        // its separator to the key.
        std::vector<std::pair<std::size_t, TCondicaoResolvida>> campoSe;  // index into pos, clause
        // -1 unless the scope is Pai and the register has a parent the layout knows.
        int indicePai = -1;
        // Keys seen, with the line each was first seen on; for keys by parent, its line.
        // The keys met, as digests (the file's documents may be millions),
        // with the line of the first.
        std::unordered_map<TResumo128, std::int64_t, THashResumo128> vistas;
        // The keys under the current parent only; cleared when the parent's line changes.
        std::vector<std::pair<std::string, std::int64_t>> vistasPai;
        // Line number of the parent that vistasPai belongs to; 0 when no parent is open.
        std::int64_t linhaPai = 0;
    };
    struct TDatas {
        const TRegraDatas* regra;
        std::vector<int> pos;
    };
    struct TChaveAcesso {
        const TRegraChaveAcesso* regra;
        // part is the COD_PART position, -1 when the register lacks it.
        int pos, modelo, serie, numero, part;
        // Resolved only when the rule has a condition; when it holds, the document is checked as
        // the establishment's own.
        TCondicaoResolvida propria;
    };
    struct TCodigo {
        int pos;
        const TDominioCampo* dominio;
        std::string tipo;
        std::vector<std::uint64_t> simples;  // codes allowed in every period without a warning, as Empacotado; sorted
    };
    struct TRegistro {
        std::vector<TCodigo> codigos;
        std::vector<TCampos> obrigatorios, vazios, zeros, positivos, diferentes;
        std::vector<TValores> valores;
        std::vector<TFormula> formulas;
        std::vector<TProduto> produtos;
        std::vector<TSoma> somas;      // this register is the total
        // Points into other registers' somas vectors; Versao takes these pointers only after every
        // somas vector is complete, so no later push_back moves them.
        std::vector<TSoma*> parcelas;  // this register is summed (filled after)
        std::vector<TFilhos> filhos;
        // proibidos and regrasProibidos are parallel: entry k of one goes with entry k of the
        // other.
        std::vector<TCondicaoResolvida> proibidos;
        std::vector<const TRegraProibido*> regrasProibidos;
        std::vector<TChave> chaves;
        std::vector<TDatas> noPeriodo, documentos;
        std::vector<TChaveAcesso> chavesAcesso;
    };

    // A total over children, open while its line's children come.
    struct TSomaAberta {
        const TSoma* soma;
        std::int64_t linha;
        int nivel;
        TValor declarado, total;
        // Lines that added to this total, read by soComFilhos.
        int parcelas = 0;
        // Cleared when the total itself is unreadable, or a part is unreadable, overflows or comes
        // from a damaged line; an invalid total is never reported.
        bool valido = true;
        // valor is the total's text as written, for the report.
        std::string reg, valor, contexto;
    };
    // Children a line requires, open while they may come.
    struct TFilhosAbertos {
        const TFilhos* f;
        std::int64_t linha;
        int nivel;
        std::vector<std::uint32_t> faltam;  // register codes as ChaveCodigo
        std::string reg, contexto;
    };
    // A total over the whole file, compared at the end.
    struct TSomaArquivo {
        TValor total;
        bool valido = true;
        struct TDeclarado {
            std::int64_t linha;
            TValor valor;
            std::string reg, texto, contexto;
            int pos;
        };
        // Each line that declared a readable file total; each is compared with the one sum.
        std::vector<TDeclarado> declarados;
    };

    template <typename T>
    bool Resolver(T& alvo, const TCondicao& c, int indice, TContextoVerificacao& ctx) {
        return alvo.se.Resolver(c, indice, ctx);
    }
    std::vector<int> IndicesDe(const TRegraConteudo& r, const TContextoVerificacao& ctx,
                               const std::vector<std::string>& campos) const;
    void Codigos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Campos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Valores(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Formulas(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Produtos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Chaves(const TLinhaEfd& l, TRegistro& r, TContextoVerificacao& ctx);
    void Datas(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void ChavesAcesso(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx);
    void Fechar(int nivel, TContextoVerificacao& ctx);
    // A line of register `codigo`: a child some open line waits for, a register some rule requires.
    void Contar(std::uint32_t codigo) {
        for (auto& f : filhosAbertos_) std::erase(f.faltam, codigo);
        for (auto& [k, n] : linhasPorCodigo_)
            if (k == codigo) ++n;
    }
    void FecharSoma(const TSomaAberta& s, TContextoVerificacao& ctx);
    void FecharFilhos(const TFilhosAbertos& f, TContextoVerificacao& ctx);
    static std::optional<TValor> Numero(std::string_view v) { return LerNumero(v); }
    // A field of the line at hand as a number, read once per line.
    std::optional<TValor> Numero(const TLinhaEfd& l, int pos) {
        const auto p = static_cast<std::size_t>(pos);
        if (p >= numeros_.size()) {
            numeros_.resize(p + 1);
            linhaDoNumero_.resize(p + 1, 0);
        }
        if (linhaDoNumero_[p] != l.numero) {
            numeros_[p] = LerNumero(l.Campo(pos));
            linhaDoNumero_[p] = l.numero;
        }
        return numeros_[p];
    }

    std::vector<TRegistro> porRegistro_;
    std::vector<std::optional<TValor>> numeros_;
    std::vector<std::int64_t> linhaDoNumero_;
    std::vector<TSomaAberta> somasAbertas_;
    std::vector<TFilhosAbertos> filhosAbertos_;
    std::map<const TRegraSoma*, TSomaArquivo> somasArquivo_;
    // Each required code appears once with a count that starts at 0.
    std::vector<std::pair<std::uint32_t, std::int64_t>> linhasPorCodigo_;  // of registers some rule requires
    struct TExigido {
        const TRegraFilhos* regra;
        std::int64_t linha;
        std::string reg, contexto;
    };
    // Lines whose rule requires children anywhere in the file, checked only in Concluir.
    std::vector<TExigido> exigidosNoArquivo_;
    // Establishments' states and participants' CNPJ, for the access keys.
    std::map<std::string, std::string, std::less<>> ufDoEstabelecimento_;
    std::map<std::string, std::string, std::less<>> cnpjDoParticipante_;  // estab + "|" + code
    // Positions stay -1 when the layout lacks the register or field; the UF and participant tables
    // then stay unfilled.
    int indice0140_ = -1, posUf0140_ = -1, posCnpj0140_ = -1, indice0150_ = -1, posCnpj0150_ = -1, posCod0150_ = -1;
    // A buffer reused for every key that Chaves builds.
    std::string chaveTemp_;
};

// A named register gives just its own index, if the layout knows it, without checking fields; "*"
// gives every register not excepted that has all the named fields, or every register not excepted
// when none are named.
std::vector<int> TVerificadorConteudo::IndicesDe(const TRegraConteudo& r, const TContextoVerificacao& ctx,
                                                 const std::vector<std::string>& campos) const {
    std::vector<int> indices;
    if (r.registro != "*") {
        if (const int i = ctx.leiaute.Indice(r.registro); i >= 0) indices.push_back(i);
        return indices;
    }
    for (std::size_t i = 0; i < ctx.leiaute.Quantidade(); ++i) {
        const auto& codigo = ctx.leiaute.Registro(static_cast<int>(i)).codigo;
        if (std::find(r.exceto.begin(), r.exceto.end(), codigo) != r.exceto.end()) continue;
        if (std::all_of(campos.begin(), campos.end(),
                        [&](const auto& c) { return ctx.Posicao(static_cast<int>(i), c) >= 0; }))
            indices.push_back(static_cast<int>(i));
    }
    return indices;
}

// Run once per version, before any line. Rules whose register, fields or condition do not resolve
// are dropped for that register instead of being kept and failing on each line.
void TVerificadorConteudo::Versao(TContextoVerificacao& ctx) {
    const auto& R = ctx.regras;
    const auto& L = ctx.leiaute;
    porRegistro_.assign(L.Quantidade(), {});
    auto pos = [&](int i, const std::string& c) { return ctx.Posicao(i, c); };

    // Allowed codes: every field with a list of its own or a named table.
    for (const auto& d : ctx.tabelas.Dominios()) {
        const int i = L.Indice(d.registro);
        const int p = i >= 0 ? pos(i, d.campo) : -1;
        if (p < 0) continue;
        // The problem type is "register.field", and simples starts empty.
        TCodigo c{p, &d, d.registro + "." + d.campo, {}};
        // Only codes valid in every period, without a warning and packable into a non-zero
        // Empacotado go on the fast list; all others go through the domain's Situacao.
        for (const auto& v : d.valores)
            if (!v.desde && !v.ate && v.aviso.empty() && Empacotado(v.valor) != 0)
                c.simples.push_back(Empacotado(v.valor));
        // Sorted for the binary_search in Codigos.
        std::sort(c.simples.begin(), c.simples.end());
        porRegistro_[static_cast<std::size_t>(i)].codigos.push_back(std::move(c));
    }
    // membro is a pointer to the TRegistro list that receives the rule, so one loop fills all five
    // field-rule kinds.
    auto campos = [&](const std::vector<TRegraCampos>& regras, auto membro) {
        for (const auto& r : regras) {
            for (int i : IndicesDe(r, ctx, r.campos)) {
                TCampos c{&r, {}, {}};
                if (!c.se.Resolver(r.se, i, ctx)) continue;
                for (const auto& nome : r.campos) c.pos.push_back(pos(i, nome));
                if (std::any_of(c.pos.begin(), c.pos.end(), [](int p) { return p < 0; })) continue;
                (porRegistro_[static_cast<std::size_t>(i)].*membro).push_back(std::move(c));
            }
        }
    };
    campos(R.obrigatorios, &TRegistro::obrigatorios);
    campos(R.vazios, &TRegistro::vazios);
    campos(R.zeros, &TRegistro::zeros);
    campos(R.positivos, &TRegistro::positivos);
    campos(R.diferentes, &TRegistro::diferentes);
    for (const auto& r : R.valores) {
        for (int i : IndicesDe(r, ctx, {r.campo})) {
            TValores v{&r, {}, pos(i, r.campo), false, {}, {}};
            for (const auto& x : r.valores) v.empacotados.push_back(Empacotado(x));
            if (v.pos < 0 || !v.se.Resolver(r.se, i, ctx)) continue;
            // Numeric fields compare parsed values; listed values that do not parse are left out
            // of numeros.
            v.numerica = CampoNumerico(ctx, i, v.pos);
            if (v.numerica)
                for (const auto& x : r.valores)
                    if (const auto n = LerNumero(x)) v.numeros.push_back(*n);
            porRegistro_[static_cast<std::size_t>(i)].valores.push_back(std::move(v));
        }
    }
    for (const auto& r : R.formulas) {
        for (int i : IndicesDe(r, ctx, {r.campo})) {
            TFormula f{&r, {}, pos(i, r.campo), {}};
            // A formula is kept only if its result field, its condition and every term resolve.
            bool todos = f.pos >= 0 && f.se.Resolver(r.se, i, ctx);
            for (const auto& [sinal, nome] : r.termos) {
                f.termos.emplace_back(sinal, pos(i, nome));
                todos = todos && f.termos.back().second >= 0;
            }
            if (todos) porRegistro_[static_cast<std::size_t>(i)].formulas.push_back(std::move(f));
        }
    }
    for (const auto& r : R.produtos) {
        for (int i : IndicesDe(r, ctx, {r.campo})) {
            TProduto p{&r, pos(i, r.campo), -1, pos(i, r.aliquota), -1, -1, {}};
            // The first base the register has wins; later bases are ignored.
            for (const auto& b : r.bases)
                if (p.base < 0 && pos(i, b) >= 0) {
                    p.base = pos(i, b);
                    p.nomeBase = b;
                }
            if (!r.quantidade.empty()) p.quantidade = pos(i, r.quantidade);
            if (!r.aliquotaQuantidade.empty()) p.aliquotaQuantidade = pos(i, r.aliquotaQuantidade);
            if (p.pos >= 0 && p.base >= 0 && p.aliquota >= 0)
                porRegistro_[static_cast<std::size_t>(i)].produtos.push_back(p);
        }
    }
    for (const auto& r : R.somas) {
        // Sums name both registers exactly; "*" is not expanded here.
        const int i = L.Indice(r.registro), f = L.Indice(r.deRegistro);
        if (i < 0 || f < 0) continue;
        TSoma s{&r, pos(i, r.campo), f, pos(f, r.deCampo), {}, {}};
        if (s.pos < 0 || s.posFilho < 0 || !s.deSe.Resolver(r.deSe, f, ctx) || !s.se.Resolver(r.se, i, ctx)) continue;
        porRegistro_[static_cast<std::size_t>(i)].somas.push_back(std::move(s));
    }
    // Must follow the loop above: parcelas holds pointers into the finished somas vectors.
    for (auto& reg : porRegistro_)
        for (auto& s : reg.somas) porRegistro_[static_cast<std::size_t>(s.filho)].parcelas.push_back(&s);
    for (const auto& r : R.filhos) {
        for (int i : IndicesDe(r, ctx, {})) {
            TFilhos f{&r, {}};
            if (!f.se.Resolver(r.se, i, ctx)) continue;
            // Each required child code gets one counter, shared by all rules that require it.
            for (const auto& c : r.filhos)
                if (std::none_of(linhasPorCodigo_.begin(), linhasPorCodigo_.end(),
                                 [&](const auto& x) { return x.first == ChaveCodigo(c); }))
                    linhasPorCodigo_.emplace_back(ChaveCodigo(c), 0);
            porRegistro_[static_cast<std::size_t>(i)].filhos.push_back(std::move(f));
        }
    }
    for (const auto& r : R.proibidos) {
        for (int i : IndicesDe(r, ctx, {})) {
            TCondicaoResolvida se;
            if (!se.Resolver(r.se, i, ctx)) continue;
            porRegistro_[static_cast<std::size_t>(i)].proibidos.push_back(std::move(se));
            porRegistro_[static_cast<std::size_t>(i)].regrasProibidos.push_back(&r);
        }
    }
    // A field missing from the version is dropped from the key when the key has others; a
    // single-field key with its field missing drops the rule.
    for (const auto& r : R.chaves) {
        for (int i : IndicesDe(r, ctx, r.campos)) {
            TChave c{&r, {}, {}, -1, {}, {}, 0};
            bool todos = true;
            for (const auto& nome : r.campos) {
                const int p = pos(i, nome);
                if (p < 0) {
                    // A field the version lacks (NUM_ACDRAW before 2012): not part of the key.
                    todos = todos && r.campos.size() > 1;
                    continue;
                }
                c.pos.emplace_back(p, CampoNumerico(ctx, i, p));
                if (const auto it = r.camposSe.find(nome); it != r.camposSe.end()) {
                    TCondicaoResolvida se;
                    // The index is the part's place in pos after any skipped fields, hence
                    // pos.size() - 1.
                    if (se.Resolver(it->second, i, ctx)) c.campoSe.emplace_back(c.pos.size() - 1, std::move(se));
                }
            }
            const auto& pai = L.Registro(i).pai;
            if (r.escopo == TRegraChave::TEscopo::Pai) c.indicePai = pai.empty() ? -1 : L.Indice(pai);
            if (todos && !c.pos.empty()) porRegistro_[static_cast<std::size_t>(i)].chaves.push_back(std::move(c));
        }
    }
    // Dates name exact registers; a rule is kept only if every field exists.
    auto datas = [&](const std::vector<TRegraDatas>& regras, auto membro) {
        for (const auto& r : regras) {
            const int i = L.Indice(r.registro);
            if (i < 0) continue;
            TDatas d{&r, {}};
            for (const auto& c : r.campos) d.pos.push_back(pos(i, c));
            if (std::all_of(d.pos.begin(), d.pos.end(), [](int p) { return p >= 0; }))
                (porRegistro_[static_cast<std::size_t>(i)].*membro).push_back(std::move(d));
        }
    };
    datas(R.datasNoPeriodo, &TRegistro::noPeriodo);
    datas(R.datasDocumentos, &TRegistro::documentos);
    for (const auto& r : R.chavesAcesso) {
        const int i = L.Indice(r.registro);
        if (i < 0) continue;
        TChaveAcesso c{&r, pos(i, r.campo), pos(i, r.modelo), pos(i, r.serie), pos(i, r.numero), pos(i, "COD_PART"),
                       {}};
        if (c.pos < 0 || c.modelo < 0 || c.serie < 0 || c.numero < 0) continue;
        // An empty ownership condition keeps the rule; a given one that does not resolve drops it.
        if (!r.propria.Vazia() && !c.propria.Resolver(r.propria, i, ctx)) continue;
        porRegistro_[static_cast<std::size_t>(i)].chavesAcesso.push_back(std::move(c));
    }
    indice0140_ = L.Indice(R.definicaoEstabelecimento.first);
    // The establishment register and its identifying field come from the rules; UF is looked up in
    // the same register.
    posCnpj0140_ = pos(indice0140_, R.definicaoEstabelecimento.second);
    posUf0140_ = pos(indice0140_, "UF");
    indice0150_ = L.Indice("0150");
    posCnpj0150_ = pos(indice0150_, "CNPJ");
    posCod0150_ = pos(indice0150_, "COD_PART");
}

// Checks run only on lines of known registers that are complete; all lines still count toward
// requirements and close open state.
void TVerificadorConteudo::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Only a four-character code is counted.
    if (l.indice < 0) {
        // A register the layout does not know may still be a required child (M110, M215 ...).
        if (l.reg.size() == 4) Contar(ChaveCodigo(l.reg));
        return;
    }
    // Closing first means a sibling at the same level is never credited to the previous sibling's
    // requirements; Contar then credits this line to the still-open ones of shallower lines.
    if (l.nivel >= 0) Fechar(l.nivel, ctx);
    Contar(ChaveCodigo(l.reg));
    // Damaged lines run no rules; only the totals they would feed are invalidated.
    if (!l.Completa()) {
        // A damaged line leaves its totals unknown.
        for (auto& s : somasAbertas_)
            if (s.soma->filho == l.indice) s.valido = false;
        return;
    }
    auto& r = porRegistro_[static_cast<std::size_t>(l.indice)];
    // The establishment's UF keyed by its identifying field, for checking own documents' access
    // keys.
    if (l.indice == indice0140_ && posUf0140_ >= 0)
        ufDoEstabelecimento_[std::string(l.Campo(posCnpj0140_))] = std::string(l.Campo(posUf0140_));
    // Participants are keyed by establishment and code, as "estab|code", so the same code in two
    // establishments stays apart.
    if (l.indice == indice0150_ && posCnpj0150_ >= 0)
        cnpjDoParticipante_[ctx.estabelecimento0 + "|" + std::string(l.Campo(posCod0150_))] =
            std::string(l.Campo(posCnpj0150_));

    // Each check reads only this line and the lists built by Versao; only Chaves keeps state, so
    // it takes the register by non-const reference.
    Codigos(l, r, ctx);
    Campos(l, r, ctx);
    Valores(l, r, ctx);
    Formulas(l, r, ctx);
    Produtos(l, r, ctx);
    Chaves(l, r, ctx);
    Datas(l, r, ctx);
    ChavesAcesso(l, r, ctx);
    // A forbidden register is reported on the whole line, field -1, whenever its condition holds.
    for (std::size_t k = 0; k < r.proibidos.size(); ++k)
        if (r.proibidos[k].Vale(l, ctx))
            ctx.Problema(l, -1, r.regrasProibidos[k]->regra,
                         fmt::format("registro {} não admitido{}", l.reg, Quando(r.regrasProibidos[k]->se)),
                         r.regrasProibidos[k]->severidade);
    // This line as a part of open totals.
    for (const TSoma* s : r.parcelas) {
        if (!s->deSe.Vale(l, ctx)) continue;
        const auto v = Numero(l, s->posFilho);
        // File sums add every matching line of the file; a failed read or overflow spoils the
        // whole total.
        if (s->regra->arquivo) {
            auto& t = somasArquivo_[s->regra];
            if (!v)
                t.valido = false;
            else
                try {
                    t.total += *v;
                } catch (const std::overflow_error&) {
                    t.valido = false;
                }
            continue;
        }
        // Every open total of this rule gets the part, even if several are open at once.
        for (auto& a : somasAbertas_) {
            if (a.soma != s) continue;
            ++a.parcelas;
            if (!v)
                a.valido = false;
            else
                try {
                    a.total += *v;
                } catch (const std::overflow_error&) {
                    a.valido = false;
                }
        }
    }
    // This line as a total.
    for (const auto& s : r.somas) {
        if (!s.se.Vale(l, ctx)) continue;
        const std::string_view texto = l.Campo(s.pos);
        const auto v = Numero(l, s.pos);
        if (s.regra->arquivo) {
            // An unreadable declared file total is never recorded, so it is never compared.
            if (v)
                somasArquivo_[s.regra].declarados.push_back(
                    {l.numero, *v, std::string(l.reg), std::string(texto), ctx.Contexto(l), s.pos});
            continue;
        }
        // The total starts at zero; it is invalid from the start if the declared value did not
        // read.
        somasAbertas_.push_back({&s, l.numero, l.nivel, v.value_or(TValor()), TValor(), 0, v.has_value(),
                                 std::string(l.reg), std::string(texto), ctx.Contexto(l)});
    }
    for (const auto& f : r.filhos) {
        if (!f.se.Vale(l, ctx)) continue;
        // File-wide requirements wait for Concluir; the others list the codes still missing until
        // Fechar closes them.
        if (f.regra->arquivo) {
            exigidosNoArquivo_.push_back({f.regra, l.numero, std::string(l.reg), ctx.Contexto(l)});
            continue;
        }
        std::vector<std::uint32_t> faltam;
        for (const auto& c : f.regra->filhos) faltam.push_back(ChaveCodigo(c));
        filhosAbertos_.push_back({&f, l.numero, l.nivel, std::move(faltam), std::string(l.reg), ctx.Contexto(l)});
    }
}

// Each allowed-code field: the sorted fast list first, then the domain's full lookup for the
// period.
void TVerificadorConteudo::Codigos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    for (const auto& c : r.codigos) {
        const std::string_view v = l.Campo(c.pos);
        if (v.empty() || std::binary_search(c.simples.begin(), c.simples.end(), Empacotado(v))) continue;
        // A code of the wrong size is the shape check's: said once.
        const auto& campo = ctx.Campos(l.indice)[static_cast<std::size_t>(c.pos)];
        // Lengths that break an exact size or exceed the size are left to the shape checker, so
        // such a value is not reported twice.
        if (campo.exato ? static_cast<int>(v.size()) != campo.tamanho : static_cast<int>(v.size()) > campo.tamanho)
            continue;
        switch (c.dominio->Situacao(v, ctx.Periodo())) {
            case TSituacaoCodigo::Permitido:
                break;
            case TSituacaoCodigo::ForaDaTabela:
                ctx.Problema(l, c.pos, c.tipo,
                             c.dominio->tabela.empty()
                                 ? fmt::format("\"{}\" não é um valor do campo; o leiaute admite {}", v,
                                               c.dominio->Esperado(ctx.Periodo()))
                                 : fmt::format("\"{}\" não está na {}", v, c.dominio->NomeTabela()));
                break;
            case TSituacaoCodigo::ForaDoPeriodo:
                ctx.Problema(l, c.pos, c.tipo,
                             fmt::format("\"{}\" não vale para o período {}; o leiaute admite {}", v,
                                         FormatarMesAno(ctx.Periodo()), c.dominio->Esperado(ctx.Periodo())));
                break;
            case TSituacaoCodigo::ComAviso:
                ctx.Problema(l, c.pos, c.tipo, fmt::format("\"{}\": {}", v, c.dominio->Procurar(v)->aviso),
                             TSeveridade::Aviso);
                break;
        }
    }
}

// Field rules that name several fields report once per rule and line, at the first wrong field.
void TVerificadorConteudo::Campos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    const auto& campos = ctx.Campos(l.indice);
    // One problem per rule and line, naming every field it finds wrong.
    auto conferir = [&](const TCampos& c, auto errado, auto texto, std::string_view exige) {
        if (!c.se.Vale(l, ctx)) return;
        int primeiro = -1;
        std::string lista;
        for (int p : c.pos) {
            if (!errado(p)) continue;
            if (primeiro < 0) primeiro = p;
            lista += (lista.empty() ? "" : ", ") + texto(p);
        }
        if (primeiro >= 0)
            ctx.Problema(l, primeiro, c.regra->regra, fmt::format("{}{}{}", lista, exige, Quando(c.regra->se)),
                         c.regra->severidade);
    };
    auto nome = [&](int p) { return campos[static_cast<std::size_t>(p)].nome; };
    // Fields the layout already requires are skipped: the shape checker reports those when empty.
    for (const auto& c : r.obrigatorios)
        conferir(
            c, [&](int p) { return l.Campo(p).empty() && !campos[static_cast<std::size_t>(p)].obrigatorio; },
            [&](int p) { return nome(p); }, " vazio; o leiaute exige o campo");
    for (const auto& c : r.vazios)
        conferir(
            c, [&](int p) { return !l.Campo(p).empty(); },
            [&](int p) { return fmt::format("{} \"{}\"", nome(p), l.Campo(p)); }, ": o leiaute exige o campo vazio");
    // Only values that read as numbers and are not zero are reported; unreadable ones are the
    // shape checker's.
    for (const auto& c : r.zeros)
        conferir(
            c,
            [&](int p) {
                const auto v = Numero(l, p);
                return v && !v->Zero();
            },
            [&](int p) { return fmt::format("{} {}", nome(p), l.Campo(p)); },
            ": o leiaute exige zero (ou o campo vazio)");
    // Reported per field. An empty field gets past the first test only under mesmoVazio, and is
    // reported only if it reads as a number.
    for (const auto& c : r.positivos) {
        if (!c.se.Vale(l, ctx)) continue;
        for (int p : c.pos) {
            const std::string_view texto = l.Campo(p);
            if (texto.empty() && !c.regra->mesmoVazio) continue;
            const auto v = Numero(l, p);
            if (v && v->Sinal() <= 0)
                ctx.Problema(l, p, c.regra->regra,
                             fmt::format("{}: o leiaute exige um valor maior que zero{}",
                                         texto.empty() ? std::string("vazio") : "\"" + std::string(texto) + "\"",
                                         Quando(c.regra->se)),
                             c.regra->severidade);
        }
    }
    // Only the first two fields are compared, and only when the first is filled.
    for (const auto& c : r.diferentes) {
        if (!c.se.Vale(l, ctx) || c.pos.size() < 2) continue;
        if (l.Campo(c.pos[0]) == l.Campo(c.pos[1]) && !l.Campo(c.pos[0]).empty())
            ctx.Problema(l, c.pos[1], c.regra->regra,
                         fmt::format("{} igual a {} (\"{}\"); o leiaute exige conteúdos diferentes", c.regra->campos[1],
                                     c.regra->campos[0], l.Campo(c.pos[0])),
                         c.regra->severidade);
    }
}

// A list is of allowed values, or of forbidden ones when proibidos is set; empty fields and lines
// whose condition fails are skipped.
void TVerificadorConteudo::Valores(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    for (const auto& c : r.valores) {
        const std::string_view v = l.Campo(c.pos);
        if (v.empty() || !c.se.Vale(l, ctx)) continue;
        bool esta;
        if (c.numerica) {
            const auto n = Numero(l, c.pos);
            // An unreadable number is left to the shape checker.
            if (!n) continue;
            esta = std::find(c.numeros.begin(), c.numeros.end(), *n) != c.numeros.end();
        } else {
            const std::uint64_t k = Empacotado(v);
            // Values that pack into a non-zero Empacotado are compared packed; others fall back to
            // comparing the text.
            esta = k != 0 ? std::find(c.empacotados.begin(), c.empacotados.end(), k) != c.empacotados.end()
                          : std::find(c.regra->valores.begin(), c.regra->valores.end(), v) != c.regra->valores.end();
        }
        // A value in an allowed list, or absent from a forbidden one, passes.
        if (esta != c.regra->proibidos) continue;
        std::string lista;
        for (const auto& x : c.regra->valores) lista += lista.empty() ? x : ", " + x;
        ctx.Problema(l, c.pos, c.regra->regra,
                     c.regra->proibidos ? fmt::format("\"{}\" não é admitido{}", v, Quando(c.regra->se))
                                        : fmt::format("\"{}\": o leiaute espera {}{}", v, lista, Quando(c.regra->se)),
                     c.regra->severidade);
    }
}

// Compares a field with the signed sum of other fields on the same line. For A = B - C with B 15
// and C 5, the sum is 10, and Igual holds only if A is 10.
void TVerificadorConteudo::Formulas(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    using C = TRegraFormula::TComparacao;
    for (const auto& f : r.formulas) {
        if (!f.se.Vale(l, ctx)) continue;
        const auto campo = Numero(l, f.pos);
        // An unreadable result, an unreadable term or an overflow skips the rule; these are shape
        // problems.
        if (!campo) continue;
        TValor soma;
        bool legivel = true;
        try {
            for (const auto& [sinal, p] : f.termos) {
                const auto v = Numero(l, p);
                if (!v) {
                    legivel = false;
                    break;
                }
                soma += sinal > 0 ? *v : -*v;
            }
        } catch (const std::overflow_error&) {
            legivel = false;
        }
        if (!legivel) continue;
        bool certo = true;
        const char* relacao = "";
        // The message's wording follows the comparison that failed.
        switch (f.regra->comparacao) {
            case C::Igual:
                certo = *campo == soma;
                relacao = "o leiaute exige";
                break;
            case C::Ate:
                certo = *campo <= soma;
                relacao = "passa de";
                break;
            case C::Menor:
                certo = *campo < soma;
                relacao = "deve ser menor que";
                break;
            case C::Minimo:
                certo = *campo >= soma;
                relacao = "é menor que";
                break;
        }
        if (certo) continue;
        ctx.Problema(l, f.pos, f.regra->regra,
                     fmt::format("{} {}; {} {} = {}{}", f.regra->campo, TextoValor(*campo), relacao, f.regra->expressao,
                                 TextoValor(soma), Quando(f.regra->se)),
                     f.regra->severidade);
    }
}

// base x rate / 100 (or quantity x rate by quantity) within one cent.
void TVerificadorConteudo::Produtos(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    // Checks a written value against base x rate / 100, or quantity x rate per unit, within one
    // cent.
    static const TValor kCem = TValor::Inteiro(100), kCentavo = TValor::Unidades(1, 2);
    for (const auto& p : r.produtos) {
        const std::string_view texto = l.Campo(p.pos);
        const auto valor = Numero(l, p.pos);
        if (!valor) continue;
        const auto aliqQuant = p.aliquotaQuantidade >= 0 ? Numero(l, p.aliquotaQuantidade) : std::nullopt;
        // The rate per unit is used only when it reads, is not zero and the quantity field exists.
        const bool porQuantidade = aliqQuant && !aliqQuant->Zero() && p.quantidade >= 0;
        const auto a = Numero(l, porQuantidade ? p.quantidade : p.base);
        const auto b = porQuantidade ? aliqQuant : Numero(l, p.aliquota);
        if (!a || !b) continue;
        // When both the value and its base or quantity are empty, nothing is checked.
        if (texto.empty() && l.Campo(porQuantidade ? p.quantidade : p.base).empty()) continue;
        try {
            const TValor produto = *a * *b;
            // The expected value is only for the message: divided to 6 places, truncated, then
            // rounded to 2 when shown.
            const TValor esperado =
                porQuantidade ? produto : TValor::Dividir(produto, kCem, 6, Arredondamento::Truncar);
            // Exact for the comparison: |written - computed| <= 0,01.
            const TValor diferenca = porQuantidade ? *valor - produto : *valor * kCem - produto;
            const TValor limite = porQuantidade ? kCentavo : kCentavo * kCem;
            if (diferenca <= limite && -diferenca <= limite) continue;
            const std::string formula = porQuantidade
                                            ? fmt::format("{} x {}", p.regra->quantidade, p.regra->aliquotaQuantidade)
                                            : fmt::format("{} x {} / 100", p.nomeBase, p.regra->aliquota);
            ctx.Problema(l, p.pos, p.regra->regra,
                         fmt::format("{} {}; o leiaute exige {} = {} x {}{} = {} (tolerância 0,01)", p.regra->campo,
                                     TextoValor(*valor), formula, TextoValor(*a), TextoValor(*b),
                                     porQuantidade ? "" : " / 100", Arredondar(esperado, 2).Formatar(2)),
                         p.regra->severidade);
        } catch (const std::exception&) {
            // Figures beyond what a value holds: the shape of such a field is the problem.
        }
    }
}

// Builds each key as text: the establishment first for that scope, then each part (numbers
// normalized), each followed by the 0x1F separator; then it looks the key up among those already
// met.
void TVerificadorConteudo::Chaves(const TLinhaEfd& l, TRegistro& r, TContextoVerificacao& ctx) {
    using E = TRegraChave::TEscopo;
    for (auto& c : r.chaves) {
        auto& vistas = c.vistas;
        std::string& chave = chaveTemp_;
        chave.clear();
        if (c.regra->escopo == E::Estabelecimento) chave.append(ctx.Estabelecimento()).push_back('|');
        if (c.regra->escopo == E::Pai) {
            const TLinhaGuardada* pai = ctx.Aberta(c.indicePai);
            const std::int64_t linhaPai = pai ? pai->numero : 0;
            // A new parent line starts an empty list, so keys only repeat under the same parent.
            if (c.linhaPai != linhaPai) {
                c.vistasPai.clear();
                c.linhaPai = linhaPai;
            }
        }
        for (std::size_t k = 0; k < c.pos.size(); ++k) {
            const auto [p, numerica] = c.pos[k];
            const auto se =
                std::find_if(c.campoSe.begin(), c.campoSe.end(), [&](const auto& x) { return x.first == k; });
            if (se != c.campoSe.end() && !se->second.Vale(l, ctx)) {
                chave += "\x1F";
                continue;
            }
            chave += numerica ? NumeroNormalizado(l.Campo(p)) : std::string(l.Campo(p));
            chave += '\x1F';
        }
        // A parent has few children: a list is quicker than a table there.
        std::int64_t primeira = 0;
        if (c.regra->escopo == E::Pai) {
            const auto it =
                std::find_if(c.vistasPai.begin(), c.vistasPai.end(), [&](const auto& x) { return x.first == chave; });
            if (it == c.vistasPai.end()) {
                c.vistasPai.emplace_back(chave, l.numero);
                continue;
            }
            primeira = it->second;
        } else {
            // Keys outside parent scope are kept as 128-bit digests with the line of the first.
            const auto [it, nova] = vistas.try_emplace(Resumir128(chave), l.numero);
            if (nova) continue;
            primeira = it->second;
        }
        std::string descricao;
        for (std::size_t k = 0; k < c.pos.size(); ++k) {
            const auto& nome = ctx.Campos(l.indice)[static_cast<std::size_t>(c.pos[k].first)].nome;
            const std::string_view v = l.Campo(c.pos[k].first);
            if (v.empty()) continue;
            descricao += fmt::format("{}{} {}", descricao.empty() ? "" : ", ", nome, v);
        }
        // The message names the filled key fields and the line where the key first appeared.
        ctx.Problema(l, -1, c.regra->regra, fmt::format("chave repetida ({}): já na linha {}", descricao, primeira),
                     c.regra->severidade);
    }
}

void TVerificadorConteudo::Datas(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    // Nothing is checked while the period is unknown, since both ends are needed.
    if (!ctx.PeriodoConhecido()) return;
    // Each filled date must fall inside the period, ends included.
    for (const auto& d : r.noPeriodo) {
        for (int p : d.pos) {
            const auto dia = LerData(l.Campo(p));
            if (dia && (*dia < *ctx.dtIni || *dia > *ctx.dtFin))
                ctx.Problema(l, p, d.regra->regra,
                             fmt::format("data {} fora do período ({})", l.Campo(p), Periodo(ctx)),
                             d.regra->severidade);
        }
    }
    // A document is reported when at least one of its dates reads and none falls inside the
    // period; unreadable dates neither count nor trigger it.
    for (const auto& d : r.documentos) {
        bool alguma = false, dentro = false;
        for (int p : d.pos) {
            const auto dia = LerData(l.Campo(p));
            alguma = alguma || dia.has_value();
            dentro = dentro || (dia && *dia >= *ctx.dtIni && *dia <= *ctx.dtFin);
        }
        const auto& campos = ctx.Campos(l.indice);
        if (alguma && !dentro) {
            std::string quais;
            for (int p : d.pos)
                if (!l.Campo(p).empty())
                    quais += fmt::format("{}{} {}", quais.empty() ? "" : ", ", campos[static_cast<std::size_t>(p)].nome,
                                         l.Campo(p));
            ctx.Problema(l, d.pos[0], d.regra->regra,
                         fmt::format("nenhuma data do documento no período ({}): {}", Periodo(ctx), quais),
                         d.regra->severidade);
        }
        // With ordem and exactly two dates, the second may equal the first but not come before it.
        if (d.regra->ordem && d.pos.size() == 2) {
            const auto a = LerData(l.Campo(d.pos[0])), b = LerData(l.Campo(d.pos[1]));
            if (a && b && *b < *a)
                ctx.Problema(
                    l, d.pos[1], d.regra->regra,
                    fmt::format("{} {} anterior a {} {}", campos[static_cast<std::size_t>(d.pos[1])].nome,
                                l.Campo(d.pos[1]), campos[static_cast<std::size_t>(d.pos[0])].nome, l.Campo(d.pos[0])),
                    d.regra->severidade);
        }
    }
}

// An electronic document's key: 44 digits (UF 2, AAMM 4, CNPJ 14, model 2,
// series 3, number 9, form 1, code 8, check digit 1) that agree with the
// document.
void TVerificadorConteudo::ChavesAcesso(const TLinhaEfd& l, const TRegistro& r, TContextoVerificacao& ctx) {
    for (const auto& c : r.chavesAcesso) {
        const std::string_view k = l.Campo(c.pos);
        if (k.empty()) continue;
        // Any filled key without exactly 44 digits is reported alone, without the other checks.
        if (k.size() != 44 || !SoDigitos(k)) {
            ctx.Problema(l, c.pos, c.regra->regra, fmt::format("chave \"{}\" não tem 44 dígitos", k),
                         c.regra->severidade);
            continue;
        }
        // All mismatches are gathered and reported in one problem per key.
        std::vector<std::string> diferencas;
        if (DigitoChave(k) != k[43])
            diferencas.push_back(fmt::format("dígito verificador {}, o correto é {}", k[43], DigitoChave(k)));
        // The model is at offset 20 of the key.
        if (k.substr(20, 2) != l.Campo(c.modelo))
            diferencas.push_back(
                fmt::format("modelo {} na chave, {} no documento", k.substr(20, 2), l.Campo(c.modelo)));
        const std::string_view serie = l.Campo(c.serie);
        // The series is compared only when the document's series is all digits, ignoring leading
        // zeros, so "001" matches "1".
        if (SoDigitos(serie) && SemZerosAEsquerda(k.substr(22, 3)) != SemZerosAEsquerda(serie))
            diferencas.push_back(fmt::format("série {} na chave, {} no documento", k.substr(22, 3), serie));
        if (SemZerosAEsquerda(k.substr(25, 9)) != SemZerosAEsquerda(l.Campo(c.numero)))
            diferencas.push_back(
                fmt::format("número {} na chave, {} no documento", k.substr(25, 9), l.Campo(c.numero)));
        // An own document must carry the establishment's CNPJ at offset 6 and its state's code in
        // the first two digits.
        const bool propria = !c.propria.Vazia() && c.propria.Vale(l, ctx);
        const std::string_view cnpjChave = k.substr(6, 14);
        if (propria) {
            const std::string& estab = ctx.estabelecimentoDoc;
            if (!estab.empty() && cnpjChave != estab)
                diferencas.push_back(fmt::format("CNPJ {} na chave, {} no estabelecimento", cnpjChave, estab));
            // The state code is checked only when the establishment's UF was recorded from an
            // earlier line and has a code in ufIbge.
            const auto uf = ufDoEstabelecimento_.find(estab);
            if (uf != ufDoEstabelecimento_.end()) {
                const auto codigo = ctx.regras.ufIbge.find(uf->second);
                if (codigo != ctx.regras.ufIbge.end() && k.substr(0, 2) != codigo->second)
                    diferencas.push_back(fmt::format("UF {} na chave, {} ({}) no estabelecimento", k.substr(0, 2),
                                                     codigo->second, uf->second));
            }
        } else if (c.regra->raizEmitente && c.part >= 0) {
            // For others' documents, only the first 8 digits (the CNPJ root) are compared with the
            // participant's recorded 14-digit CNPJ.
            const auto it = cnpjDoParticipante_.find(ctx.estabelecimentoDoc + "|" + std::string(l.Campo(c.part)));
            if (it != cnpjDoParticipante_.end() && it->second.size() == 14 &&
                cnpjChave.substr(0, 8) != it->second.substr(0, 8))
                diferencas.push_back(fmt::format("raiz do CNPJ {} na chave, {} no participante", cnpjChave.substr(0, 8),
                                                 it->second.substr(0, 8)));
        }
        if (diferencas.empty()) continue;
        std::string texto;
        for (const auto& d : diferencas) texto += texto.empty() ? d : "; " + d;
        ctx.Problema(l, c.pos, c.regra->regra, fmt::format("chave {}: {}", k, texto), c.regra->severidade);
    }
}

// Lines at `nivel` or above close the totals and child requirements of deeper ones.
void TVerificadorConteudo::Fechar(int nivel, TContextoVerificacao& ctx) {
    // stable_partition keeps totals opened at shallower levels in their order; the rest are
    // reported and then erased.
    if (!somasAbertas_.empty()) {
        auto fim = std::stable_partition(somasAbertas_.begin(), somasAbertas_.end(),
                                         [&](const TSomaAberta& s) { return s.nivel < nivel; });
        for (auto it = fim; it != somasAbertas_.end(); ++it) FecharSoma(*it, ctx);
        somasAbertas_.erase(fim, somasAbertas_.end());
    }
    if (!filhosAbertos_.empty()) {
        auto fim = std::stable_partition(filhosAbertos_.begin(), filhosAbertos_.end(),
                                         [&](const TFilhosAbertos& f) { return f.nivel < nivel; });
        for (auto it = fim; it != filhosAbertos_.end(); ++it) FecharFilhos(*it, ctx);
        filhosAbertos_.erase(fim, filhosAbertos_.end());
    }
}

void TVerificadorConteudo::FecharSoma(const TSomaAberta& s, TContextoVerificacao& ctx) {
    const TRegraSoma& r = *s.soma->regra;
    // Nothing is reported when the total is invalid, when soComFilhos is set and no child came, or
    // when declared and summed agree.
    if (!s.valido || (r.soComFilhos && s.parcelas == 0) || s.declarado == s.total) return;
    TProblemaLeiaute p;
    p.linha = s.linha;
    p.reg = s.reg;
    // Field positions are stored from 0; reports count them from 1.
    p.campo = s.soma->pos + 1;
    p.valor = s.valor;
    p.contexto = s.contexto;
    p.tipo = r.regra;
    p.severidade = r.severidade;
    p.mensagem = fmt::format("{} {}; a soma de {} dos {} {}é {}", r.campo, TextoValor(s.declarado), r.deCampo,
                             r.deRegistro, r.deSe.Vazia() ? "" : "com " + r.deSe.texto + " ", TextoValor(s.total));
    ctx.Problema(std::move(p));
}

void TVerificadorConteudo::FecharFilhos(const TFilhosAbertos& f, TContextoVerificacao& ctx) {
    // One problem for each required child that never came.
    for (const std::uint32_t k : f.faltam) {
        const std::string filho = CodigoDaChave(k);
        TProblemaLeiaute p;
        p.linha = f.linha;
        p.reg = f.reg;
        p.contexto = f.contexto;
        p.tipo = f.f->regra->regra;
        p.severidade = f.f->regra->severidade;
        p.mensagem = fmt::format("falta o registro filho {}; o leiaute o exige{}", filho, Quando(f.f->regra->se));
        ctx.Problema(std::move(p));
    }
}

void TVerificadorConteudo::Concluir(TContextoVerificacao& ctx) {
    // Level 0 closes everything still open at the end of the file.
    Fechar(0, ctx);
    // File totals whose sum is invalid are skipped; otherwise each declared value is compared with
    // the one sum.
    for (const auto& [regra, t] : somasArquivo_) {
        if (!t.valido) continue;
        for (const auto& d : t.declarados) {
            if (d.valor == t.total) continue;
            TProblemaLeiaute p;
            p.linha = d.linha;
            p.reg = d.reg;
            p.campo = d.pos + 1;
            p.valor = d.texto;
            p.contexto = d.contexto;
            p.tipo = regra->regra;
            p.severidade = regra->severidade;
            p.mensagem = fmt::format("{} {}; a soma de {} dos {} do arquivo é {}", regra->campo, TextoValor(d.valor),
                                     regra->deCampo, regra->deRegistro, TextoValor(t.total));
            ctx.Problema(std::move(p));
        }
    }
    // Registers the file must have because of others, said once per rule.
    std::map<std::pair<const TRegraFilhos*, std::string>, bool> ditos;
    for (const auto& e : exigidosNoArquivo_) {
        for (const auto& filho : e.regra->filhos) {
            const auto it = std::find_if(linhasPorCodigo_.begin(), linhasPorCodigo_.end(),
                                         [&](const auto& x) { return x.first == ChaveCodigo(filho); });
            // A count above zero means at least one line with that code was seen anywhere in the
            // file.
            if (it != linhasPorCodigo_.end() && it->second > 0) continue;
            if (ditos[{e.regra, filho}]) continue;
            ditos[{e.regra, filho}] = true;
            TProblemaLeiaute p;
            p.linha = e.linha;
            p.reg = e.reg;
            p.contexto = e.contexto;
            p.tipo = e.regra->regra;
            p.severidade = e.regra->severidade;
            p.mensagem = fmt::format("o arquivo não tem registro {}; o leiaute o exige com o registro {}{}", filho,
                                     e.reg, Quando(e.regra->se));
            ctx.Problema(std::move(p));
        }
    }
}

}  // namespace

std::unique_ptr<TVerificadorEfd> NovoVerificadorConteudo() { return std::make_unique<TVerificadorConteudo>(); }

}  // namespace sped
