#include "framework/LeiauteEfd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

// The layout's JSON, embedded by the build (see cmake/EmbutirTexto.cmake).
extern const unsigned char kLeiauteEfdJson[];
extern const std::size_t kLeiauteEfdJsonTamanho;

namespace sped {

const std::vector<TCampoLeiaute>& TRegistroLeiaute::CamposDaVersao(int codVer) const {
    for (const auto& v : versoes)
        if (codVer <= v.codVerMaximo) return v.campos;
    return campos;
}

namespace {

using Json = nlohmann::json;

TFormaCampo Forma(const TCampoLeiaute& c) {
    if (c.nome.starts_with("DT_") && c.tamanho == 8 && c.exato) return TFormaCampo::Data;
    if (c.nome.starts_with("PER_") && c.tamanho == 6 && c.exato) return TFormaCampo::MesAno;
    if (c.nome == "CNPJ" || c.nome == "CNPJ_EST") return TFormaCampo::Cnpj;
    if (c.nome == "CPF") return TFormaCampo::Cpf;
    if (c.nome == "UF") return TFormaCampo::Uf;
    if (c.nome == "COD_MUN") return TFormaCampo::Municipio;
    return c.tipo == 'N' ? TFormaCampo::Numero : TFormaCampo::Texto;
}

TCampoLeiaute LerCampo(const Json& j) {
    TCampoLeiaute c;
    c.nome = j.at("name").get<std::string>();
    const std::string tipo = j.at("type").get<std::string>();
    c.tipo = tipo == "N" ? 'N' : 'C';
    c.tamanho = j.at("max_len").is_null() ? 0 : j.at("max_len").get<int>();
    c.exato = j.at("exact_len").get<bool>();
    c.decimais = j.at("decimals").is_null() ? -1 : j.at("decimals").get<int>();
    // Block I's registers come without the column (null): taken as optional.
    c.obrigatorio = j.at("required").is_boolean() && j.at("required").get<bool>();
    c.forma = Forma(c);
    return c;
}

std::vector<TCampoLeiaute> LerCampos(const Json& lista) {
    std::vector<TCampoLeiaute> campos;
    for (const auto& f : lista) campos.push_back(LerCampo(f));
    return campos;
}

// "le_004" applies up to COD_VER 004; "eq_001_inferred" to COD_VER 001.
int VersaoMaxima(const std::string& chave) {
    int n = 0;
    if (chave.size() >= 6 && (chave.starts_with("le_") || chave.starts_with("eq_")) &&
        std::sscanf(chave.c_str() + 3, "%3d", &n) == 1)
        return n;
    throw std::runtime_error(fmt::format("Leiaute: versão de campos desconhecida \"{}\"", chave));
}

Dia LerDiaBarras(const std::string& texto) {
    unsigned d = 0, m = 0;
    int a = 0;
    if (std::sscanf(texto.c_str(), "%2u/%2u/%4d", &d, &m, &a) != 3)
        throw std::runtime_error(fmt::format("Leiaute: data inválida \"{}\"", texto));
    return FazerDia(a, m, d);
}

}  // namespace

std::uint32_t TLeiauteEfd::Chave(std::string_view codigo) {
    if (codigo.size() != 4) return 0;
    std::uint32_t k = 0;
    for (char ch : codigo) k = (k << 8) | static_cast<unsigned char>(ch);
    return k;
}

int TLeiauteEfd::Indice(std::string_view codigo) const {
    const std::uint32_t k = Chave(codigo);
    auto it = std::lower_bound(indice_.begin(), indice_.end(), std::pair{k, -1});
    return it != indice_.end() && it->first == k ? it->second : -1;
}

TLeiauteEfd TLeiauteEfd::Ler(std::string_view texto) {
    TLeiauteEfd l;
    try {
        const Json j = Json::parse(texto);
        const Json& formato = j.at("about").at("file_format");
        for (const auto& b : formato.at("block_order")) l.ordemBlocos_ += b.get<std::string>();
        for (const auto& v : j.at("about").at("versions")) {
            const int codVer = std::stoi(v.at("cod_ver").get<std::string>());
            const Dia inicio = LerDiaBarras(v.at("pa_inicial").get<std::string>());
            // The table lists a version again when only the guide changed.
            auto igual = std::find_if(l.versoes_.begin(), l.versoes_.end(),
                                      [&](const TVersaoLeiaute& x) { return x.codVer == codVer; });
            if (igual == l.versoes_.end()) l.versoes_.push_back({codVer, inicio});
        }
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
                std::sort(reg.versoes.begin(), reg.versoes.end(),
                          [](const auto& a, const auto& b) { return a.codVerMaximo < b.codVerMaximo; });
            }
            l.indice_.emplace_back(Chave(codigo), static_cast<int>(l.registros_.size()));
            l.registros_.push_back(std::move(reg));
        }
    } catch (const Json::exception& e) {
        throw std::runtime_error(fmt::format("Leiaute: JSON inválido ({})", e.what()));
    }
    std::sort(l.indice_.begin(), l.indice_.end());
    return l;
}

const TLeiauteEfd& TLeiauteEfd::Padrao() {
    static const TLeiauteEfd leiaute =
        Ler(std::string_view(reinterpret_cast<const char*>(kLeiauteEfdJson), kLeiauteEfdJsonTamanho));
    return leiaute;
}

}  // namespace sped
