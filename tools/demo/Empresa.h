#pragma once
// What the demo generator knows of the company it made: the master data that
// the documents refer to, kept in memory while the documents are generated.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/DataHora.h"

namespace sped::demo {

struct FilialDemo {
    int codigo = 0;
    std::string cnpj;
    std::string uf;
    std::string municipio;
    std::string formaAgrupamento;  // EMISNOTA_FORMA_AGRUP_ITENS_FI
    int proximaNota = 0;           // next number of series 1 (outgoing and own entries)
};

struct ParticipanteDemo {
    char tipo = 'C';  // C customer, F supplier, R representative, T outsourced
    int codigo = 0;
    std::string documento;  // digits; empty for a foreign one
    std::string uf;         // "EX" abroad
    bool suframa = false;
};

struct ProdutoDemo {
    std::string codigo;
    std::string descricao;
    std::string ncm;
    std::vector<std::string> padronizacoes;
    std::vector<std::string> tamanhos;  // empty: no sizes
    std::int64_t precoCentavos = 0;
    int mprima = 0;       // raw material it is made of (resale items)
    bool comIpi = false;  // bags: IPI 10 %
    std::string unidade;
    std::string grupo;
};

struct MateriaDemo {
    int codigo = 0;
    std::string descricao;
    std::string unidade;
    std::vector<std::string> cores;     // empty: no colour
    std::vector<std::string> tamanhos;  // empty: no size
    std::int64_t precoCentavos = 0;
    bool usoConsumo = false;  // bought without credit
    std::string cfopCompra;   // "1101", "1556" ... (intra-state; 2xxx across states)
};

// An item sold in the period, kept to be returned later.
struct ItemVendido {
    int filial = 0;
    int docto = 0;
    std::string serie;
    int item = 0;
    int cliente = 0;
    std::string produto;
    std::string padronizacao;
    std::string tamanho;
    std::int64_t quantidade4 = 0;  // ten-thousandths
    std::int64_t precoCentavos = 0;
};

// A freight document (CT-e) that a sale or a purchase names.
struct FreteDemo {
    int filial = 0;
    int transportadora = 0;
    int numero = 0;
    std::string serie;
    bool daVenda = true;
    std::int64_t valorMercadoriaCentavos = 0;
    Dia data;
};

struct Empresa {
    Dia inicio;
    Dia fim;
    std::string raizCnpj;
    std::vector<FilialDemo> filiais;
    std::vector<ParticipanteDemo> clientes;
    std::vector<ParticipanteDemo> fornecedores;  // raw materials and goods
    std::vector<ParticipanteDemo> importadores;  // suppliers abroad
    std::vector<ParticipanteDemo> transportadoras;
    std::vector<ParticipanteDemo> concessionarias;  // energy, water, gas
    std::vector<ParticipanteDemo> telecomunicacoes;
    std::vector<ParticipanteDemo> representantes;
    std::vector<ParticipanteDemo> terceirizados;
    std::vector<ProdutoDemo> produtos;
    std::vector<MateriaDemo> materias;
    // (product, padronização, size) to the stock item and to the bar code.
    std::map<std::tuple<std::string, std::string, std::string>, int> itensEstoque;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> codigosBarras;
    std::vector<ItemVendido> vendidos;
    std::vector<FreteDemo> fretes;
    int proximoCte = 300000;
};

}  // namespace sped::demo
