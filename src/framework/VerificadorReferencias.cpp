#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include "framework/Verificadores.h"

namespace sped {

namespace {

// A set of codes searched with a view, without building a string.
struct THashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TConjuntoCodigos = std::unordered_set<std::string, THashTexto, std::equal_to<>>;

class TVerificadorReferencias : public TVerificadorEfd {
public:
    void Versao(TContextoVerificacao& ctx) override;
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;
    void Concluir(TContextoVerificacao& ctx) override { ResolverPendentes(ctx); }

private:
    // Codes by the register that defines them.
    using TCodigos = std::vector<TConjuntoCodigos>;
    struct TReferencia {
        int pos;
        int tipo;  // the defining register's place in definidores_
        bool porEstabelecimento;
    };
    struct TPendente {
        std::int64_t linha;
        std::string reg, campo, estab, codigo, contexto;
        int tipo;
    };
    TCodigos& CodigosDe(const std::string& estab) {
        auto it = porEstab_.try_emplace(estab).first;
        if (it->second.empty()) it->second.resize(definidores_.size());
        return it->second;
    }
    const TCodigos* CodigosDoEstabelecimento(std::string_view estab) const {
        const auto it = porEstab_.find(estab);
        return it == porEstab_.end() ? nullptr : &it->second;
    }
    bool Existe(int tipo, const TCodigos* conjunto, std::string_view codigo);
    void ResolverPendentes(TContextoVerificacao& ctx);

    std::vector<std::string> definidores_;               // defining register codes ("0150", ...)
    std::vector<int> posDefinidor_;                      // by register index: the field that defines, -1 none
    std::vector<int> tipoDefinidor_;                     // by register index: its place in definidores_
    std::vector<std::vector<TReferencia>> referencias_;  // by register index
    std::vector<char> abreEstabelecimento_;              // C010, D010, P010
    int indiceEstab0_ = -1;
    char blocoAtual_ = 0;

    TCodigos arquivo_;
    std::map<std::string, TCodigos, std::less<>> porEstab_;  // by the 0140's CNPJ
    TConjuntoCodigos estabelecimentos_;
    std::vector<TPendente> pendentes_;
    // The document establishment last looked up, and what was found.
    std::string estabDoc_;
    bool emDocumento_ = false, conhecido_ = false;
    const TCodigos* doEstab_ = nullptr;
    // The code last found for each kind, and the set it was found in.
    std::vector<std::string> ultimoCodigo_;
    std::vector<const TCodigos*> ultimoConjunto_;
};

void TVerificadorReferencias::Versao(TContextoVerificacao& ctx) {
    const auto& l = ctx.leiaute;
    const auto& regras = ctx.regras;
    definidores_.clear();
    for (const auto& c : regras.codigos)
        if (std::find(definidores_.begin(), definidores_.end(), c.registro) == definidores_.end())
            definidores_.push_back(c.registro);
    if (arquivo_.empty()) {
        arquivo_.resize(definidores_.size());
        ultimoCodigo_.resize(definidores_.size());
        ultimoConjunto_.resize(definidores_.size());
    }
    posDefinidor_.assign(l.Quantidade(), -1);
    tipoDefinidor_.assign(l.Quantidade(), -1);
    referencias_.assign(l.Quantidade(), {});
    abreEstabelecimento_.assign(l.Quantidade(), 0);
    indiceEstab0_ = l.Indice(regras.definicaoEstabelecimento.first);
    for (const auto& [reg, campo] : regras.aberturasEstabelecimento)
        if (const int i = l.Indice(reg); i >= 0) abreEstabelecimento_[static_cast<std::size_t>(i)] = 1;
    for (std::size_t i = 0; i < l.Quantidade(); ++i) {
        const std::string& codigo = l.Registro(static_cast<int>(i)).codigo;
        const auto& campos = ctx.Campos(static_cast<int>(i));
        for (std::size_t j = 1; j < campos.size(); ++j) {
            const TDefinicaoCodigo* d = regras.Codigo(campos[j].nome);
            if (!d) continue;
            const int tipo = static_cast<int>(std::find(definidores_.begin(), definidores_.end(), d->registro) -
                                              definidores_.begin());
            if (d->registro == codigo) {
                posDefinidor_[i] = static_cast<int>(j);
                tipoDefinidor_[i] = tipo;
            } else {
                referencias_[i].push_back({static_cast<int>(j), tipo, d->porEstabelecimento});
            }
        }
    }
}

bool TVerificadorReferencias::Existe(int tipo, const TCodigos* conjunto, std::string_view codigo) {
    if (!conjunto) return false;
    const auto t = static_cast<std::size_t>(tipo);
    // Neighbour lines mostly repeat a unit, a nature or an account.
    if (ultimoConjunto_[t] == conjunto && codigo == ultimoCodigo_[t]) return true;
    const bool existe = (*conjunto)[t].contains(codigo);
    if (existe) {
        ultimoCodigo_[t].assign(codigo);
        ultimoConjunto_[t] = conjunto;
    }
    return existe;
}

// Block 0 lines refer to codes of their own establishment's part, which may
// come after them: those wait for the end of Block 0. Document blocks look in
// the part of their establishment (C010, D010, P010); the others in the whole
// file. An account belongs to the whole file.
void TVerificadorReferencias::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    if (l.indice < 0) return;
    const auto i = static_cast<std::size_t>(l.indice);
    const char bloco = ctx.leiaute.Registro(l.indice).bloco;
    if (bloco != blocoAtual_) {
        if (blocoAtual_ == '0') ResolverPendentes(ctx);
        blocoAtual_ = bloco;
    }
    // Codes are read by position even from a line whose field count is off,
    // so that one damaged line is one problem and not many.
    if (l.indice == indiceEstab0_) estabelecimentos_.emplace(ctx.estabelecimento0);
    if (const int pos = posDefinidor_[i]; pos >= 0) {
        const auto tipo = static_cast<std::size_t>(tipoDefinidor_[i]);
        const std::string_view codigo = l.Campo(pos);
        if (!arquivo_[tipo].contains(codigo)) arquivo_[tipo].emplace(codigo);
        auto& meus = CodigosDe(ctx.estabelecimento0)[tipo];
        if (!meus.contains(codigo)) meus.emplace(codigo);
    }
    if (!l.Completa()) return;
    if (abreEstabelecimento_[i] && !estabelecimentos_.contains(ctx.estabelecimentoDoc))
        ctx.Problema(l, 1, fmt::format("{}.0140", l.reg),
                     fmt::format("o estabelecimento {} não tem registro 0140", ctx.estabelecimentoDoc));
    const auto& refs = referencias_[i];
    if (refs.empty()) return;
    // The establishment's codes, looked up again only when the establishment changes.
    if (ctx.EmDocumento() != emDocumento_ || ctx.estabelecimentoDoc != estabDoc_) {
        emDocumento_ = ctx.EmDocumento();
        estabDoc_ = ctx.estabelecimentoDoc;
        conhecido_ = emDocumento_ && estabelecimentos_.contains(estabDoc_);
        doEstab_ = conhecido_ ? CodigosDoEstabelecimento(estabDoc_) : nullptr;
    }
    const bool porEstab = conhecido_;
    const TCodigos* doEstab = doEstab_;
    for (const auto& r : refs) {
        const std::string_view codigo = l.campos[static_cast<std::size_t>(r.pos)];
        if (codigo.empty()) continue;
        const auto& campo = ctx.Campos(l.indice)[static_cast<std::size_t>(r.pos)].nome;
        const std::string& definidor = definidores_[static_cast<std::size_t>(r.tipo)];
        if (bloco == '0') {
            pendentes_.push_back({l.numero, std::string(l.reg), campo, r.porEstabelecimento ? ctx.estabelecimento0 : "",
                                  std::string(codigo), ctx.Contexto(l), r.tipo});
            continue;
        }
        const bool doArquivo = !porEstab || !r.porEstabelecimento;
        if (Existe(r.tipo, doArquivo ? &arquivo_ : doEstab, codigo)) continue;
        ctx.Problema(l, r.pos, "REF." + campo,
                     doArquivo ? fmt::format("\"{}\" sem registro {} no arquivo", codigo, definidor)
                               : fmt::format("\"{}\" sem registro {} no estabelecimento {}", codigo, definidor,
                                             ctx.estabelecimentoDoc));
    }
}

void TVerificadorReferencias::ResolverPendentes(TContextoVerificacao& ctx) {
    for (const auto& p : pendentes_) {
        const bool doArquivo = p.estab.empty();
        if (Existe(p.tipo, doArquivo ? &arquivo_ : CodigosDoEstabelecimento(p.estab), p.codigo)) continue;
        TProblemaLeiaute prob;
        prob.linha = p.linha;
        prob.reg = p.reg;
        prob.campo = ctx.Posicao(p.reg, p.campo) + 1;
        prob.nomeCampo = p.campo;
        prob.valor = p.codigo;
        prob.contexto = p.contexto;
        prob.tipo = "REF." + p.campo;
        const std::string& definidor = definidores_[static_cast<std::size_t>(p.tipo)];
        prob.mensagem = doArquivo
                            ? fmt::format("\"{}\" sem registro {} no arquivo", p.codigo, definidor)
                            : fmt::format("\"{}\" sem registro {} no estabelecimento {}", p.codigo, definidor, p.estab);
        ctx.Problema(std::move(prob));
    }
    pendentes_.clear();
}

}  // namespace

std::unique_ptr<TVerificadorEfd> NovoVerificadorReferencias() { return std::make_unique<TVerificadorReferencias>(); }

}  // namespace sped
