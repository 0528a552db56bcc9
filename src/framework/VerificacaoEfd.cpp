/*
 * Implements the shared checking context and its small helpers. Lines a checker still needs after
 * their bytes are gone are copied into TLinhaGuardada slots. One slot per register occurring once
 * per file; one slot per level for parent registers, so the slots hold only the ancestors of the
 * line at hand. The field lists and by-name positions are rebuilt whenever the version is set.
 * Problems are counted by kind, kept up to a limit per severity, and tagged with a description of
 * the document and item built from templates in the content rules.
 */
#include "framework/VerificacaoEfd.h"

#include <fmt/format.h>

#include <algorithm>

namespace sped {

// The fields are stored end to end with each one's end offset. For example, "C100" and "0" give
// texto_ "C1000" and fins_ {4,5}, so Campo(1) is the substring from 4 of length 1.
void TLinhaGuardada::Guardar(const TLinhaEfd& l) {
    indice = l.indice;
    numero = l.numero;
    texto_.clear();
    fins_.clear();
    for (auto c : l.campos) {
        texto_.append(c);
        fins_.push_back(static_cast<std::uint32_t>(texto_.size()));
    }
}

std::string_view TLinhaGuardada::Campo(int pos) const {
    // A forgotten line (indice -1) or a position past the last field reads as empty.
    if (indice < 0 || pos < 0 || static_cast<std::size_t>(pos) >= fins_.size()) return {};
    const std::uint32_t ini = pos == 0 ? 0 : fins_[static_cast<std::size_t>(pos) - 1];
    return std::string_view(texto_).substr(ini, fins_[static_cast<std::size_t>(pos)] - ini);
}

std::optional<TValor> LerNumero(std::string_view v) {
    if (v.empty()) return TValor();
    // Only what the layout allows reads as a number here: digits and one
    // comma. A sign is the shape check's problem, not a figure to add up.
    for (char c : v)
        if ((c < '0' || c > '9') && c != ',') return std::nullopt;
    return TValor::Ler(v);
}

// Text that is not a layout number comes back unchanged. For "1,6500", 16500 units at 4 places
// become 1650 at 3, then 165 at 2, giving "1,65"; "2,00" goes down to 2 at 0 places.
std::string NumeroNormalizado(std::string_view v) {
    const auto n = LerNumero(v);
    if (!n) return std::string(v);
    TValor x = *n;
    // Drop the places that are zero, down to none.
    while (x.casas() > 0 && x.unidades() % 10 == 0) x = TValor::Unidades(x.unidades() / 10, x.casas() - 1);
    return x.Formatar(x.casas());
}

// At least two places, and more when the value itself has more.
std::string TextoValor(TValor v) { return v.Formatar(std::max(2, v.casas())); }

TContextoVerificacao::TContextoVerificacao(const TLeiauteEfd& l, const TTabelasOficiais& t, const TRegrasConteudo& r,
                                           std::size_t limite)
    : leiaute(l),
      tabelas(t),
      regras(r),
      limite_(limite),
      campos_(l.Quantidade()),
      posicoes_(l.Quantidade()),
      unico_(l.Quantidade()),
      guardar_(l.Quantidade()),
      descritores_(l.Quantidade()),
      unicos_(l.Quantidade()) {
    // Only registers that are some register's parent get a level slot, so leaf lines are never
    // copied.
    for (std::size_t i = 0; i < l.Quantidade(); ++i) {
        const auto& def = l.Registro(static_cast<int>(i));
        unico_[i] = def.ocorrencia == "1";
        const int pai = def.pai.empty() ? -1 : l.Indice(def.pai);
        if (pai >= 0) guardar_[static_cast<std::size_t>(pai)] = 1;
        // "modelo {COD_MOD}, série {SER}": parts split at ", ", each with the fields it names.
        const auto it = r.descritores.find(def.codigo);
        if (it == r.descritores.end()) continue;
        std::string_view modelo = it->second;
        while (!modelo.empty()) {
            const auto fim = modelo.find(", ");
            std::string parte(modelo.substr(0, fim));
            std::vector<std::string> nomes;
            for (auto a = parte.find('{'); a != std::string::npos; a = parte.find('{', a + 1))
                nomes.push_back(parte.substr(a + 1, parte.find('}', a) - a - 1));
            descritores_[i].partes.emplace_back(std::move(parte), std::move(nomes));
            if (fim == std::string_view::npos) break;
            modelo.remove_prefix(fim + 2);
        }
    }
    // Until 0000 sets the file's version, positions follow the layout's last version, or 6 when it
    // lists none.
    DefinirVersao(l.Versoes().empty() ? 6 : l.Versoes().back().codVer);
}

// The name and position pairs are sorted so Posicao can search them; they view names held by the
// layout, which must outlive this context.
void TContextoVerificacao::DefinirVersao(int versao) {
    codVer = versao;
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        campos_[i] = &leiaute.Registro(static_cast<int>(i)).CamposDaVersao(versao);
        auto& p = posicoes_[i];
        p.clear();
        for (std::size_t j = 0; j < campos_[i]->size(); ++j) p.emplace_back((*campos_[i])[j].nome, static_cast<int>(j));
        std::sort(p.begin(), p.end());
    }
}

int TContextoVerificacao::Posicao(int indice, std::string_view campo) const {
    if (indice < 0) return -1;
    const auto& p = posicoes_[static_cast<std::size_t>(indice)];
    // Positions are never negative, so pairing the name with -1 lands on that name's entry if
    // there is one.
    const auto it = std::lower_bound(p.begin(), p.end(), std::pair{campo, -1});
    return it != p.end() && it->first == campo ? it->second : -1;
}

int TContextoVerificacao::Posicao(std::string_view registro, std::string_view campo) const {
    return Posicao(leiaute.Indice(registro), campo);
}

Dia TContextoVerificacao::Periodo() const {
    if (dtIni) return *dtIni;
    return leiaute.Versoes().empty() ? FazerDia(2020, 1, 1) : leiaute.Versoes().back().inicio;
}

const TLinhaGuardada* TContextoVerificacao::Aberta(int indice) const {
    if (indice < 0) return nullptr;
    // A one-per-file register is found in its own slot whatever the current nesting.
    if (unico_[static_cast<std::size_t>(indice)]) {
        const auto& u = unicos_[static_cast<std::size_t>(indice)];
        return u.indice == indice ? &u : nullptr;
    }
    // Any other register is open only while its level's slot still holds it, that is, no later
    // line at that level or above has closed it.
    const int nivel = leiaute.Registro(indice).nivel;
    if (nivel < 0 || nivel >= static_cast<int>(porNivel_.size())) return nullptr;
    const auto& g = porNivel_[static_cast<std::size_t>(nivel)];
    return g.indice == indice ? &g : nullptr;
}

std::string_view TContextoVerificacao::ValorDe(int indice, int pos) const {
    const TLinhaGuardada* g = Aberta(indice);
    return g ? g->Campo(pos) : std::string_view();
}

void TContextoVerificacao::Guardar(const TLinhaEfd& l) {
    if (l.indice < 0) return;
    const auto i = static_cast<std::size_t>(l.indice);
    // A line at a level closes every deeper one.
    if (l.nivel >= 0)
        for (auto n = static_cast<std::size_t>(l.nivel); n < porNivel_.size(); ++n) porNivel_[n].Esquecer();
    if (!l.legivel) return;
    if (unico_[i]) {
        // Only the first line of a one-per-file register is kept; a repeated one leaves the first
        // in place.
        if (unicos_[i].indice < 0) unicos_[i].Guardar(l);
    } else if (guardar_[i] && l.nivel >= 0 && l.nivel < static_cast<int>(porNivel_.size())) {
        porNivel_[static_cast<std::size_t>(l.nivel)].Guardar(l);
    }
}

// A block counts as a document block when some establishment-opening register's code starts with
// its letter; each new block drops the previous document establishment.
void TContextoVerificacao::EntrarEmBloco(char bloco) {
    emDocumento_ = false;
    for (const auto& [reg, campo] : regras.aberturasEstabelecimento)
        if (!reg.empty() && reg[0] == bloco) emDocumento_ = true;
    estabelecimentoDoc.clear();
}

// Each part's {NAME} marks are replaced by the field values; a part whose fields are all empty is
// left out, and the rest are joined with ", ".
std::string TContextoVerificacao::Descrever(int indice, const auto& campo) const {
    std::string t;
    for (const auto& [parte, nomes] : descritores_[static_cast<std::size_t>(indice)].partes) {
        std::string texto = parte;
        bool algum = false;
        for (const auto& nome : nomes) {
            const std::string_view v = campo(Posicao(indice, nome));
            algum = algum || !v.empty();
            const std::string marca = "{" + nome + "}";
            texto.replace(texto.find(marca), marca.size(), v);
        }
        if (!algum) continue;
        t += t.empty() ? texto : ", " + texto;
    }
    return t;
}

std::string TContextoVerificacao::Contexto(const TLinhaEfd& l) const {
    if (l.indice < 0 || l.nivel < 0) return {};
    std::string t;
    auto juntar = [&](std::string parte) {
        if (!parte.empty()) t += t.empty() ? parte : "; " + parte;
    };
    // Only slots above the line's own level are its ancestors; their descriptions come first,
    // joined with "; ".
    for (std::size_t n = 0; n < porNivel_.size() && static_cast<int>(n) < l.nivel; ++n) {
        const auto& g = porNivel_[n];
        if (g.indice >= 0 && !descritores_[static_cast<std::size_t>(g.indice)].partes.empty())
            juntar(Descrever(g.indice, [&](int pos) { return g.Campo(pos); }));
    }
    // The line's own fields are read by the layout's positions only when it is readable and has
    // the right count.
    if (!descritores_[static_cast<std::size_t>(l.indice)].partes.empty() && l.legivel && l.contagemCerta)
        juntar(Descrever(l.indice, [&](int pos) { return l.Campo(pos); }));
    return t;
}

void TContextoVerificacao::Problema(const TLinhaEfd& l, int pos, std::string_view tipo, std::string mensagem,
                                    TSeveridade severidade) {
    // The kind is counted before the limit test, so porTipo includes problems that are not kept.
    ++resultado_.porTipo[std::string(tipo)];
    if (Cheio(severidade)) {
        ++(severidade == TSeveridade::Erro ? resultado_.omitidos : resultado_.avisosOmitidos);
        return;
    }
    ++guardados_[static_cast<std::size_t>(severidade)];
    TProblemaLeiaute p;
    p.linha = l.numero;
    p.reg = l.reg.size() == 4 ? std::string(l.reg) : std::string();
    // pos -1 (the whole line) gives campo 0, and pos 0 (REG) gives campo 1.
    p.campo = pos >= 0 ? pos + 1 : 0;
    // A field name is given only for a position within the register's field list in the file's
    // version.
    if (pos > 0 && l.indice >= 0 && pos < static_cast<int>(Campos(l.indice).size()))
        p.nomeCampo = Campos(l.indice)[static_cast<std::size_t>(pos)].nome;
    if (pos > 0) p.valor = std::string(l.Campo(pos));
    p.mensagem = std::move(mensagem);
    p.contexto = Contexto(l);
    p.tipo = std::string(tipo);
    p.severidade = severidade;
    resultado_.problemas.push_back(std::move(p));
}

void TContextoVerificacao::Problema(TProblemaLeiaute p) {
    ++resultado_.porTipo[p.tipo];
    if (Cheio(p.severidade)) {
        ++(p.severidade == TSeveridade::Erro ? resultado_.omitidos : resultado_.avisosOmitidos);
        return;
    }
    ++guardados_[static_cast<std::size_t>(p.severidade)];
    // For problems built apart from their line, the 1-based campo is resolved against the current
    // version's field list.
    if (p.campo > 0 && p.nomeCampo.empty()) {
        const int i = leiaute.Indice(p.reg);
        if (i >= 0 && p.campo <= static_cast<int>(Campos(i).size()))
            p.nomeCampo = Campos(i)[static_cast<std::size_t>(p.campo - 1)].nome;
    }
    resultado_.problemas.push_back(std::move(p));
}

}  // namespace sped
