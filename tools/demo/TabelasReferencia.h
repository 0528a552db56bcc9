#pragma once
// The ERP's reference tables: settings (PARAM, CONFIG), the general code table
// (units, natures, colours, state rates), countries, cities, document types,
// PIS/COFINS tax situations, the chart of accounts, the economic activities,
// the CFOPs of every establishment and the standard invoice texts.
#include <string_view>

#include "Contexto.h"

namespace sped::demo {

// Cities that participants and establishments use: IBGE code, name, state.
struct CidadeDemo {
    std::string_view codigo;
    std::string_view nome;
    std::string_view uf;
};
extern const CidadeDemo kCidades[26];
// The municipality code of participants abroad.
inline constexpr std::string_view kMunicipioExterior = "9999999";

// ERP country codes ("030" is Brazil) with the central-bank code.
struct PaisDemo {
    std::string_view codigo;
    std::string_view nome;
    std::string_view bacen;
};
extern const PaisDemo kPaises[10];

// Colour codes of table 23.
extern const std::string_view kCores[8];

class TabelasReferencia {
public:
    explicit TabelasReferencia(Contexto& ctx) : ctx_(ctx) {}
    void gerar();

private:
    void parametros();
    void tabelaGeral();
    void paisesECidades();
    void tiposDocumento();
    void cstPisCofins();
    void planoDeContas();
    void atividades();
    void cfops();
    void observacoes();
    Contexto& ctx_;
};

}  // namespace sped::demo
