/*
 * Parses the layout's JSON, embedded in the program, into the version table, the block order, the
 * blocks' first periods and the registers with their fields per version. The registers are then
 * sorted by code, with a sorted index of four-byte keys for binary search. For each register a
 * place in file order is computed: its family rank and, inside establishment families, its group
 * rank. Padrao parses once on first use, and every lookup reads that shared object.
 */
#include "framework/LeiauteEfd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <stdexcept>

// The layout's JSON, embedded by the build (see cmake/EmbutirTexto.cmake).
extern const unsigned char kLeiauteEfdJson[];
extern const std::size_t kLeiauteEfdJsonTamanho;

namespace sped {

// The version lists are sorted by ascending codVerMaximo, so the first list that reaches codVer
// applies; with lists for le_002 and le_004, version 3 gets le_004's fields and version 5 the
// register's current fields.
const std::vector<TCampoLeiaute>& TRegistroLeiaute::CamposDaVersao(int codVer) const {
    for (const auto& v : versoes)
        if (codVer <= v.codVerMaximo) return v.campos;
    return campos;
}

namespace {

// Ordered: the order of the registers in the text is their order inside
// their block.
using JsonOrdenado = nlohmann::ordered_json;

TFormaCampo Forma(const TCampoLeiaute& c) {
    // Dates and periods are recognised by name prefix together with an exact length of 8 or 6.
    if (c.nome.starts_with("DT_") && c.tamanho == 8 && c.exato) return TFormaCampo::Data;
    if (c.nome.starts_with("PER_") && c.tamanho == 6 && c.exato) return TFormaCampo::MesAno;
    if (c.nome == "CNPJ" || c.nome == "CNPJ_EST") return TFormaCampo::Cnpj;
    if (c.nome == "CPF") return TFormaCampo::Cpf;
    if (c.nome == "UF") return TFormaCampo::Uf;
    if (c.nome == "COD_MUN") return TFormaCampo::Municipio;
    // Any type other than "N" is already stored as 'C' and becomes text.
    return c.tipo == 'N' ? TFormaCampo::Numero : TFormaCampo::Texto;
}

TCampoLeiaute LerCampo(const JsonOrdenado& j) {
    TCampoLeiaute c;
    c.nome = j.at("name").get<std::string>();
    const std::string tipo = j.at("type").get<std::string>();
    c.tipo = tipo == "N" ? 'N' : 'C';
    // A null max_len is stored as 0 and a null decimals as -1, which CampoNumerico reads as no
    // decimals.
    c.tamanho = j.at("max_len").is_null() ? 0 : j.at("max_len").get<int>();
    c.exato = j.at("exact_len").get<bool>();
    c.decimais = j.at("decimals").is_null() ? -1 : j.at("decimals").get<int>();
    // Block I's registers come without the column (null): taken as optional.
    c.obrigatorio = j.at("required").is_boolean() && j.at("required").get<bool>();
    c.forma = Forma(c);
    return c;
}

std::vector<TCampoLeiaute> LerCampos(const JsonOrdenado& lista) {
    std::vector<TCampoLeiaute> campos;
    for (const auto& f : lista) campos.push_back(LerCampo(f));
    return campos;
}

// "le_004" applies up to COD_VER 004; "eq_001_inferred" to COD_VER 001.
int VersaoMaxima(const std::string& chave) {
    int n = 0;
    // Up to three digits after the three-character prefix; "eq_001_inferred" gives 1.
    if (chave.size() >= 6 && (chave.starts_with("le_") || chave.starts_with("eq_")) &&
        std::sscanf(chave.c_str() + 3, "%3d", &n) == 1)
        return n;
    throw std::runtime_error(fmt::format("Leiaute: versão de campos desconhecida \"{}\"", chave));
}

Dia LerDiaBarras(const std::string& texto) {
    unsigned d = 0, m = 0;
    int a = 0;
    // Read as day/month/year separated by slashes; any other text raises.
    if (std::sscanf(texto.c_str(), "%2u/%2u/%4d", &d, &m, &a) != 3)
        throw std::runtime_error(fmt::format("Leiaute: data inválida \"{}\"", texto));
    return FazerDia(a, m, d);
}

}  // namespace

std::uint32_t TLeiauteEfd::Chave(std::string_view codigo) {
    // Packs the four bytes with the first character highest, so keys sort in the same order as the
    // codes; any other length gives 0, which Ler refuses as a code.
    if (codigo.size() != 4) return 0;
    std::uint32_t k = 0;
    for (char ch : codigo) k = (k << 8) | static_cast<unsigned char>(ch);
    return k;
}

int TLeiauteEfd::Indice(std::string_view codigo) const {
    const std::uint32_t k = Chave(codigo);
    // -1 is below every index, so lower_bound stops at the first entry with key k.
    auto it = std::lower_bound(indice_.begin(), indice_.end(), std::pair{k, -1});
    return it != indice_.end() && it->first == k ? it->second : -1;
}

TLeiauteEfd TLeiauteEfd::Ler(std::string_view texto) {
    TLeiauteEfd l;
    try {
        const JsonOrdenado j = JsonOrdenado::parse(texto);
        const JsonOrdenado& formato = j.at("about").at("file_format");
        // The block letters are joined into one string; a block's position in it is its place in
        // the file.
        for (const auto& b : formato.at("block_order")) l.ordemBlocos_ += b.get<std::string>();
        if (formato.contains("block_first_period"))
            for (const auto& [bloco, inicio] : formato.at("block_first_period").items())
                l.iniciosBlocos_.emplace_back(bloco.at(0), LerDiaBarras(inicio.get<std::string>()));
        for (const auto& v : j.at("about").at("versions")) {
            const int codVer = std::stoi(v.at("cod_ver").get<std::string>());
            const Dia inicio = LerDiaBarras(v.at("pa_inicial").get<std::string>());
            // The table lists a version again when only the guide changed.
            auto igual = std::find_if(l.versoes_.begin(), l.versoes_.end(),
                                      [&](const TVersaoLeiaute& x) { return x.codVer == codVer; });
            if (igual == l.versoes_.end()) l.versoes_.push_back({codVer, inicio});
        }
        // ordered_json keeps the registers in their text order, which CalcularLugares uses for the
        // order inside a block.
        for (const auto& [codigo, r] : j.at("registers").items()) {
            TRegistroLeiaute reg;
            reg.codigo = codigo;
            if (Chave(codigo) == 0) throw std::runtime_error(fmt::format("Leiaute: código \"{}\"", codigo));
            reg.bloco = r.at("block").get<std::string>().at(0);
            reg.nivel = r.at("level").get<int>();
            reg.pai = r.at("parent").is_null() ? std::string() : r.at("parent").get<std::string>();
            reg.ocorrencia = r.at("occurrence_table").get<std::string>();
            reg.obrigacao = r.at("register_obligation").get<std::string>();
            reg.campos = LerCampos(r.at("fields"));
            if (r.contains("versions")) {
                for (const auto& [chave, lista] : r.at("versions").items())
                    reg.versoes.push_back({VersaoMaxima(chave), LerCampos(lista)});
                // Sorted ascending so that CamposDaVersao can take the first list that reaches the
                // version.
                std::sort(reg.versoes.begin(), reg.versoes.end(),
                          [](const auto& a, const auto& b) { return a.codVerMaximo < b.codVerMaximo; });
            }
            reg.estabelecimento = r.contains("establishment") && r.at("establishment").get<bool>();
            l.registros_.push_back(std::move(reg));
        }
    } catch (const JsonOrdenado::exception& e) {
        // Parse errors and missing or mistyped keys become runtime_error; errors from LerDiaBarras
        // and VersaoMaxima pass through as they are.
        throw std::runtime_error(fmt::format("Leiaute: JSON inválido ({})", e.what()));
    }
    // Kept by code; the order in the text is kept apart.
    std::vector<int> ordem(l.registros_.size());
    // After the stable sort, ordem[k] is the text position of the register that becomes k-th by
    // code, which CalcularLugares receives.
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return l.registros_[a].codigo < l.registros_[b].codigo; });
    std::vector<TRegistroLeiaute> porCodigo;
    porCodigo.reserve(ordem.size());
    for (const int i : ordem) porCodigo.push_back(std::move(l.registros_[static_cast<std::size_t>(i)]));
    l.registros_ = std::move(porCodigo);
    for (std::size_t i = 0; i < l.registros_.size(); ++i)
        l.indice_.emplace_back(Chave(l.registros_[i].codigo), static_cast<int>(i));
    // Sorted by key for the binary search in Indice.
    std::sort(l.indice_.begin(), l.indice_.end());
    l.CalcularLugares(ordem);
    return l;
}

void TLeiauteEfd::CalcularLugares(const std::vector<int>& ordemNoTexto) {
    const std::size_t n = registros_.size();
    // Ranks are stored as 16-bit values, so larger tables are refused.
    if (n > std::numeric_limits<std::uint16_t>::max()) throw std::runtime_error("Leiaute: registros demais");
    // File order: the block's place in the block order (a block the order
    // does not list goes last), then the register's place in the text.
    auto chaveArquivo = [&](std::size_t i) {
        // A block missing from the order gives npos, which is above every position, so it sorts
        // last.
        return std::pair{ordemBlocos_.find(registros_[i].bloco), ordemNoTexto[i]};
    };
    std::vector<std::size_t> porArquivo(n);
    std::iota(porArquivo.begin(), porArquivo.end(), std::size_t{0});
    std::sort(porArquivo.begin(), porArquivo.end(),
              [&](std::size_t a, std::size_t b) { return chaveArquivo(a) < chaveArquivo(b); });
    std::vector<std::uint16_t> posto(n);
    // posto[i] is register i's rank in file order.
    for (std::size_t r = 0; r < n; ++r) posto[porArquivo[r]] = static_cast<std::uint16_t>(r);

    // The register itself when it sits at `nivel` or above, else its
    // ancestor at that level (as far as the parents are known).
    auto ancestral = [&](std::size_t i, int nivel) {
        // The step bound ends a cyclic parent chain, and an unknown parent stops the climb where
        // it is.
        for (std::size_t passos = 0; registros_[i].nivel > nivel && passos < n; ++passos) {
            const int pai = Indice(registros_[i].pai);
            if (pai < 0) break;
            i = static_cast<std::size_t>(pai);
        }
        return i;
    };
    lugares_.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
        // The family is the level-2 ancestor, or the register itself at level 2 or above.
        const std::size_t familia = ancestral(i, 2);
        TLugarRegistro& lugar = lugares_[i];
        lugar.familia = posto[familia];
        lugar.porEstabelecimento = registros_[familia].estabelecimento;
        // Only registers below an establishment family get a group, the rank of their level-3
        // ancestor; the family register keeps the default.
        if (lugar.porEstabelecimento && familia != i) lugar.grupo = posto[ancestral(i, 3)];
    }
}

TLugarRegistro TLeiauteEfd::Lugar(std::string_view codigo) const {
    const int i = Indice(codigo);
    // An unknown code gets a default place.
    return i < 0 ? TLugarRegistro{} : lugares_[static_cast<std::size_t>(i)];
}

int TLeiauteEfd::VersaoDoPeriodo(Dia fimPeriodo) const {
    const TVersaoLeiaute* vigente = nullptr;
    const TVersaoLeiaute* primeira = nullptr;
    for (const auto& v : versoes_) {
        // Picks the latest start on or before the period's end; with equal starts the later entry
        // wins.
        if (v.inicio <= fimPeriodo && (!vigente || v.inicio >= vigente->inicio)) vigente = &v;
        if (!primeira || v.inicio <= primeira->inicio) primeira = &v;
    }
    // A period before every version takes the earliest one; with no versions at all the result is
    // 0.
    if (!vigente) vigente = primeira;
    return vigente ? vigente->codVer : 0;
}

std::optional<Dia> TLeiauteEfd::InicioBloco(char bloco) const {
    for (const auto& [b, inicio] : iniciosBlocos_)
        if (b == bloco) return inicio;
    return std::nullopt;
}

bool TLeiauteEfd::TemCampo(std::string_view codigo, int codVer, std::string_view campo) const {
    const int i = Indice(codigo);
    if (i < 0) return false;
    const auto& campos = Registro(i).CamposDaVersao(codVer);
    return std::any_of(campos.begin(), campos.end(), [&](const TCampoLeiaute& c) { return c.nome == campo; });
}

const TLeiauteEfd& TLeiauteEfd::Padrao() {
    // A function-local static, built once and safely for concurrent first calls; a parse error
    // raises from the first call that tries to build it.
    static const TLeiauteEfd leiaute =
        Ler(std::string_view(reinterpret_cast<const char*>(kLeiauteEfdJson), kLeiauteEfdJsonTamanho));
    return leiaute;
}

}  // namespace sped
