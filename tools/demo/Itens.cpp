/*
 * Builds the demo company's item catalogue: raw materials, products with their padronizações and
 * sizes, bar codes, billing codes, stock items and the history of changed codes and descriptions.
 * Each step writes its rows through Insercao and also appends to ctx_.empresa (materias, produtos,
 * codigosBarras, itensEstoque), which later steps read. gerar's order matters: produtos links
 * resale products to emp.materias; codigosDeBarras and itensEstoque walk emp.produtos; historico
 * walks itensEstoque, materias and produtos. All draws come from ctx_.rnd, so reordering or adding
 * draws changes the data a given seed produces.
 */
#include "Itens.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "Documentos.h"
#include "TabelasReferencia.h"
#include "Valores.h"

namespace sped::demo {

namespace {

using std::chrono::days;

// Template of a raw material; tipoFiscal "07" marks consumables, comCor attaches colours and
// comTamanho attaches sizes 34 to 44.
struct MateriaBase {
    std::string_view descricao, unidade, ncm, tipoFiscal, conta, cfop;
    bool comCor, comTamanho;
};

// Cycled by material index: material i uses entry i % 12.
constexpr MateriaBase kMaterias[] = {
    {"Couro Bovino Napa", "M2", "41071210", "01", "1140001", "1101", true, false},
    {"Couro Camurça", "M2", "41071290", "01", "1140001", "1101", true, false},
    {"Solado de Borracha", "PAR", "64062000", "01", "1140001", "1101", false, true},
    {"Palmilha de Montagem", "PAR", "64069990", "01", "1140001", "1101", false, true},
    {"Forro Sintético", "MT", "56031290", "01", "1140001", "1101", true, false},
    {"Cola de Contato", "KG", "35069190", "01", "1140001", "1101", false, false},
    {"Linha de Nylon", "RL", "54011011", "01", "1140001", "1101", true, false},
    {"Ilhós Metálico", "CX", "83089010", "01", "1140001", "1101", false, false},
    {"Caixa de Papelão para Calçado", "UN", "48191000", "02", "1140003", "1101", false, false},
    {"Salto de ABS", "PAR", "64062000", "01", "1140001", "1101", true, true},
    {"Material de Limpeza", "UN", "34022000", "07", "4110006", "1556", false, false},
    {"Luvas de Proteção", "PAR", "40151900", "07", "4110006", "1556", false, false},
};
// Suffix chosen by i / 12, so the first twelve materials have plain names; twelve bases times six
// suffixes give 72 distinct descriptions.
constexpr std::string_view kEspecificacoes[] = {"", " 1,2mm", " 1,4mm", " Premium", " Reforçado", " Extra"};

// Template of a product; sizes run from tamanhoMinimo to tamanhoMaximo, and a minimum of 0 gives
// none.
struct ProdutoBase {
    std::string_view descricao, ncm, unidade, grupo;
    int tamanhoMinimo, tamanhoMaximo;  // 0: no sizes
    bool comIpi;
};

// Cycled by product index: product i uses entry i % 11; only the ACESS group can become a resale
// item.
constexpr ProdutoBase kProdutos[] = {
    {"Sapato Social Masculino em Couro", "64039990", "PAR", "CALC", 38, 44, false},
    {"Mocassim Masculino Camurça", "64039990", "PAR", "CALC", 38, 44, false},
    {"Bota Coturno Feminina", "64039100", "PAR", "CALC", 33, 40, false},
    {"Scarpin Feminino Salto Alto", "64039990", "PAR", "CALC", 33, 40, false},
    {"Sapatilha Feminina Verniz", "64029990", "PAR", "CALC", 33, 40, false},
    {"Tênis Casual Unissex", "64041900", "PAR", "CALC", 34, 44, false},
    {"Sandália Rasteira Feminina", "64029990", "PAR", "CALC", 33, 40, false},
    {"Chinelo Slide Masculino", "64029990", "PAR", "CALC", 37, 44, false},
    {"Bolsa Feminina de Couro", "42022100", "UN", "BOLSA", 0, 0, true},
    {"Cinto Masculino de Couro", "42033000", "UN", "ACESS", 0, 0, false},
    {"Carteira de Couro", "42023100", "UN", "ACESS", 0, 0, false},
};
// Line name appended to the description, picked by i / 11, so 110 products have distinct
// descriptions.
constexpr std::string_view kLinhas[] = {"Milão",  "Verona",  "Lisboa",  "Sevilha",    "Toscana",
                                        "Aurora", "Ipanema", "Gramado", "Ouro Preto", "Paraty"};
// A padronização's code is its 1-based position here with two digits, e.g. "Café" is "03".
constexpr std::string_view kPadronizacoes[] = {"Preto",        "Marrom",   "Café",     "Branco",
                                               "Azul Marinho", "Vermelho", "Caramelo", "Cinza"};

// Stock item code: product, padronização and size joined by dots, e.g. "1001.03.38", or "1009.02"
// for an item without size.
std::string Chave(const ProdutoDemo& p, const std::string& pad, const std::string& tam) {
    return tam.empty() ? fmt::format("{}.{}", p.codigo, pad) : fmt::format("{}.{}.{}", p.codigo, pad, tam);
}

}  // namespace

// Order matters: each step reads the lists in ctx_.empresa filled by the steps before it.
void Itens::gerar() {
    materias();
    produtos();
    codigosDeBarras();
    itensEstoque();
    historico();
}

void Itens::materias() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // One material per 100 invoices, kept between 40 and 1500: 1000 invoices give 10, raised to
    // 40; 50000 give 500.
    const long long total = std::clamp(notas_ / 100, 40LL, 1500LL);
    Insercao ins(ctx_.con, "MPRIMA");
    Insercao fornec(ctx_.con, "MPRIMA_FORNEC");
    Insercao conversao(ctx_.con, "CONVERSAO_UN");
    for (long long i = 0; i < total; ++i) {
        // Material i = 13 takes base 1 ("Couro Camurça") and suffix 1 (" 1,2mm").
        const auto& base = kMaterias[i % std::size(kMaterias)];
        const auto& espec = kEspecificacoes[(i / std::size(kMaterias)) % std::size(kEspecificacoes)];
        MateriaDemo m;
        m.codigo = static_cast<int>(101 + i);
        m.descricao = fmt::format("{}{}", base.descricao, espec);
        // Past the 72 distinct combinations, names would repeat, so the code is appended: i = 72
        // gives code 173, "Couro Bovino Napa Ref. 173".
        if (i >= static_cast<long long>(std::size(kMaterias) * std::size(kEspecificacoes))) {
            m.descricao += fmt::format(" Ref. {}", m.codigo);
        }
        m.unidade = base.unidade;
        m.usoConsumo = base.tipoFiscal == "07";
        m.cfopCompra = base.cfop;
        m.precoCentavos = rnd.entre(150, 9000);
        if (base.comCor) {
            // Colours are a run of at least two consecutive kCores entries, starting at a drawn
            // one and wrapping past the end of the table.
            const auto primeira = rnd.indice(std::size(kCores));
            const auto quantas = 2 + rnd.indice(3);
            for (std::size_t k = 0; k < quantas; ++k) {
                m.cores.emplace_back(kCores[(primeira + k) % std::size(kCores)]);
            }
        }
        if (base.comTamanho) {
            // Eleven sizes, stored as the texts "34" to "44".
            for (int t = 34; t <= 44; ++t) m.tamanhos.push_back(fmt::format("{}", t));
        }
        // Empty texto values become NULL; GENERO_MP takes the first two NCM digits ("41071210"
        // gives "41"); ICM_MP is 18.0000 or 12.0000 at four decimals, and QUEBRA_MP a whole number
        // from entre(0, 5).
        Linha l;
        l.com("COD_MP", I(m.codigo))
            .texto("DESC_MP", m.descricao)
            .texto("UN_MP", m.unidade)
            .texto("TIPO_FISCAL_MP", base.tipoFiscal)
            .texto("COD_SERVICO_MP", "")
            .texto("CNBM_MP", base.ncm)
            .texto("CODEX_TIPI_MP", "")
            .texto("GENERO_MP", base.ncm.substr(0, 2))
            .texto("CODCONTABIL_MP", base.conta)
            .com("ICM_MP", DecimosMilesimos(rnd.chance(0.7) ? 180000 : 120000))
            .com("QUEBRA_MP", DecimosMilesimos(rnd.entre(0, 5) * 10000))
            .texto("CEST_MP", "")
            .texto("ATIV_ECON_CONTPREV_MP", "");
        ins.inserir(ctx_.tx, std::move(l));
        // Suppliers come from Participantes::fornecedores; with none there, no supplier links are
        // written.
        if (!emp.fornecedores.empty() && rnd.chance(0.6)) {
            const auto& f = rnd.escolher(emp.fornecedores);
            Linha lf;
            lf.com("FORNEC_MF", I(f.codigo))
                .com("MPRIMA_MF", I(m.codigo))
                .texto("CODMP_MF", fmt::format("F{}-{}", f.codigo, m.codigo))
                .texto("DESCMP_MF", fmt::format("{} (cód. fornecedor {})", m.descricao, m.codigo * 7));
            fornec.inserir(ctx_.tx, std::move(lf));
        }
        // Rolls convert to metres with factor 500 and boxes to units with factor 1000 (scale 6:
        // 500000000 is 500.000000).
        if (m.unidade == "RL" || m.unidade == "CX") {
            Linha lc;
            lc.com("UN_CV", m.unidade)
                .com("UN_RESULT_CV", std::string(m.unidade == "RL" ? "MT" : "UN"))
                .com("MPRIMA_CV", I(m.codigo))
                .com("FATOR_CV", db::Decimal{m.unidade == "RL" ? 500000000 : 1000000000, 6});
            conversao.inserir(ctx_.tx, std::move(lc));
        }
        // Pushed in the same order as the MPRIMA rows, so emp.materias matches the table.
        emp.materias.push_back(std::move(m));
    }
    ins.concluir(ctx_.tx);
    fornec.concluir(ctx_.tx);
    conversao.concluir(ctx_.tx);
}

void Itens::produtos() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // An explicit --produtos count wins; otherwise the same rule as materials, one per 100
    // invoices within 40 to 1500.
    const long long total = produtos_ > 0 ? produtos_ : std::clamp(notas_ / 100, 40LL, 1500LL);
    Insercao ins(ctx_.con, "PRODUTO");
    Insercao pads(ctx_.con, "PADRONIZ_PRODUTO");
    for (long long i = 0; i < total; ++i) {
        // Product i = 11 takes base 0 and line "Verona", giving "Sapato Social Masculino em Couro
        // Verona".
        const auto& base = kProdutos[i % std::size(kProdutos)];
        const auto& linha = kLinhas[(i / std::size(kProdutos)) % std::size(kLinhas)];
        ProdutoDemo p;
        p.codigo = fmt::format("{}", 1001 + i);
        p.descricao = fmt::format("{} {}", base.descricao, linha);
        // Past 110 products, the code is appended to keep descriptions distinct.
        if (i >= static_cast<long long>(std::size(kProdutos) * std::size(kLinhas))) p.descricao += " " + p.codigo;
        p.ncm = base.ncm;
        p.unidade = base.unidade;
        p.grupo = base.grupo;
        p.comIpi = base.comIpi;
        p.precoCentavos = rnd.entre(4990, 38990);
        // Only ACESS products can be resale items; a resale item points to a drawn material, gets
        // fiscal type "00" and account 1140002, and the others get "04" and 1140004.
        const bool revenda = base.grupo == "ACESS" && rnd.chance(0.5);
        if (revenda && !emp.materias.empty()) p.mprima = emp.materias[rnd.indice(emp.materias.size())].codigo;
        // The t > 0 test skips products without sizes; 33 to 40 gives eight sizes.
        for (int t = base.tamanhoMinimo; t > 0 && t <= base.tamanhoMaximo; ++t)
            p.tamanhos.push_back(fmt::format("{}", t));
        // Two or more consecutive padronizações, wrapping around, each written as a
        // PADRONIZ_PRODUTO row and kept as its two-digit code.
        const auto primeira = rnd.indice(std::size(kPadronizacoes));
        const auto quantas = 2 + rnd.indice(3);
        for (std::size_t k = 0; k < quantas; ++k) {
            const auto idx = (primeira + k) % std::size(kPadronizacoes);
            p.padronizacoes.push_back(fmt::format("{:02}", idx + 1));
            Linha lp;
            lp.com("PROD_PP", p.codigo)
                .com("PADRONIZ_PP", p.padronizacoes.back())
                .texto("DESC_PP", kPadronizacoes[idx])
                .texto("NCM_PP", rnd.chance(0.1) ? std::string(base.ncm.substr(0, 4)) + "9100" : "");
            pads.inserir(ctx_.tx, std::move(lp));
        }
        Linha l;
        l.com("COD_PR", p.codigo)
            .texto("DESC_PR", p.descricao)
            .texto("DESCNF_PR", rnd.chance(0.3) ? fmt::format("{} REF {}", linha, p.codigo) : "")
            .texto("UN_PR", p.unidade)
            .texto("TIPO_FISCAL_PR", revenda ? "00" : "04")
            .texto("COD_SERVICO_PR", "")
            .texto("CNBM_PR", p.ncm)
            .texto("CODEX_TIPI_PR", "")
            .texto("GENERO_PR", p.ncm.substr(0, 2))
            .texto("CODCONTABIL_PR", revenda ? "1140002" : "1140004")
            .com("COD_MPRIMA_PR", p.mprima > 0 ? db::Value{I(p.mprima)} : db::Value{})
            .texto("CEST_PR", "")
            .com("ALIQ_ICMS_INTERNA_PR", rnd.chance(0.2) ? db::Value{DecimosMilesimos(180000)} : db::Value{})
            .texto("GERAR_DESC_FAT_PROD_ITEM_EST_PR", rnd.chance(0.05) ? "S" : "N")
            .texto("ATIV_ECON_CONTPREV_PR", p.ncm)
            .texto("GRUPO_PR", p.grupo);
        ins.inserir(ctx_.tx, std::move(l));
        emp.produtos.push_back(std::move(p));
    }
    ins.concluir(ctx_.tx);
    pads.concluir(ctx_.tx);
}

void Itens::codigosDeBarras() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    Insercao ins(ctx_.con, "CODBARRA");
    Insercao fat(ctx_.con, "PRODUTO_COD_DESC_FAT");
    long long sequencia = 0;
    for (const auto& p : emp.produtos) {
        // A product without sizes is given one empty size, so each of its padronizações still gets
        // exactly one bar code.
        std::vector<std::string> tamanhos = p.tamanhos;
        if (tamanhos.empty()) tamanhos.emplace_back();
        for (const auto& pad : p.padronizacoes) {
            for (const auto& tam : tamanhos) {
                // Twelve digits are "7891234" plus a five-digit sequence number, taken modulo
                // 100000; the first is "789123400001". The thirteenth character goes to DV_CB.
                const std::string ean = CompletarEan13(fmt::format("7891234{:05}", ++sequencia % 100000));
                Linha l;
                l.com("PRODUTO_CB", p.codigo)
                    .com("PADRON_CB", pad)
                    .com("TAMANHO_CB", tam)
                    .texto("CODIGO_CB", ean.substr(0, 12))
                    .texto("DV_CB", ean.substr(12));
                ins.inserir(ctx_.tx, std::move(l));
                // Keyed by product, padronização and size, with the empty size for items without
                // sizes.
                emp.codigosBarras[{p.codigo, pad, tam}] = ean;
            }
            // A padronização drawn here gets a billing code, with empty group and size.
            if (rnd.chance(0.03)) {
                Linha lf;
                lf.com("GRUPO_CL_PF", std::string())
                    .com("PRODUTO_PF", p.codigo)
                    .com("PADRONIZ_PF", pad)
                    .com("TAM_PF", std::string())
                    .texto("COD_FATUR_PF", fmt::format("AUR-{}-{}", p.codigo, pad))
                    .texto("DESC_FATUR_PF", fmt::format("{} - LINHA AURORA", p.descricao));
                fat.inserir(ctx_.tx, std::move(lf));
            }
        }
    }
    ins.concluir(ctx_.tx);
    fat.concluir(ctx_.tx);
}

void Itens::itensEstoque() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    Insercao ins(ctx_.con, "PROD_ITEM_ESTOQUE");
    int id = 0;
    // Inclusion times start 200 days before the period at 9:30 and advance one minute per item, so
    // id 1 is 9:31.
    const DataHora inclusao = FazerDataHora(emp.inicio - days{200}, 9, 30);
    for (const auto& p : emp.produtos) {
        // A product is skipped unless rnd.chance(0.25) holds; a kept product gets an item for
        // every padronização and size.
        if (!rnd.chance(0.25)) continue;
        std::vector<std::string> tamanhos = p.tamanhos;
        if (tamanhos.empty()) tamanhos.emplace_back();
        for (const auto& pad : p.padronizacoes) {
            for (const auto& tam : tamanhos) {
                Linha l;
                l.com("ID_PI", I(++id))
                    .texto("PROD_PI", p.codigo)
                    .texto("PADRON_PI", pad)
                    .texto("TAMANHO_PI", tam.empty() ? "*" : tam)
                    .texto("CODIGO_PI", Chave(p, pad, tam))
                    .texto("DESCRICAO_PI", tam.empty() ? p.descricao : fmt::format("{} Nº {}", p.descricao, tam))
                    .com("DATA_INCLUSAO_PI", inclusao + std::chrono::minutes{id})
                    .texto("STATUS_PI", "A")
                    .texto("USUARIO_INCLUSAO_PI", "ADMIN");
                ins.inserir(ctx_.tx, std::move(l));
                emp.itensEstoque[{p.codigo, pad, tam}] = id;
            }
        }
    }
    ins.concluir(ctx_.tx);
    // New stock items created later take numbers after these.
    db::Statement gen(ctx_.con, "select gen_id(ID_PROD_ITEM_ESTOQUE, cast(:QTDE as bigint)) from RDB$DATABASE");
    // Advances the generator by the number of items written here; the select is opened and one row
    // fetched, and its value is not used.
    gen.set("QTDE", I(id));
    auto cursor = gen.open(ctx_.tx);
    cursor.next();
}

void Itens::historico() {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    // The offset runs from -90 to one day before the period's length, so in a 31-day month the end
    // date lies from 90 days before the period to its last day, at 18:00.
    const auto dataFinal = [&] {
        // Mostly before the period, some inside it.
        const auto desloc = rnd.entre(-90, (emp.fim - emp.inicio).count() - 1);
        return FazerDataHora(emp.inicio + days{desloc}, 18, 0);
    };
    Insercao alt(ctx_.con, "PROD_ITEM_ESTOQUE_ALT");
    int idAlt = 0;
    for (const auto& [chave, id] : emp.itensEstoque) {
        // A stock item gets one alteration only when rnd.chance(0.1) holds; with chance 0.4 the
        // alteration is to its code, otherwise to its description.
        if (!rnd.chance(0.1)) continue;
        const bool codigo = rnd.chance(0.4);
        const DataHora fim = dataFinal();
        Linha l;
        l.com("ID_PA", I(++idAlt))
            .com("ID_PROD_ITEM_ESTOQUE_PA", I(id))
            .texto("CAMPO_ALT_PA", codigo ? "CODIGO_PI" : "DESCRICAO_PI")
            .texto("VALOR_ANTERIOR_PA",
                   codigo ? fmt::format("ANT-{}-{}", std::get<0>(chave), std::get<1>(chave))
                          : fmt::format("Modelo antigo {} cor {}", std::get<0>(chave), std::get<1>(chave)))
            .com("DT_INICIO_VR_ANT_PA", fim - std::chrono::days{400})
            .com("DT_FIM_VR_ANT_PA", fim);
        alt.inserir(ctx_.tx, std::move(l));
    }
    alt.concluir(ctx_.tx);

    Insercao mpa(ctx_.con, "MPRIMA_PRODUTO_ALTERACOES");
    // One counter serves both loops, so material and product rows get distinct ID_MA values.
    int idMa = 0;
    for (const auto& m : emp.materias) {
        if (!rnd.chance(0.1)) continue;
        const DataHora fim = dataFinal();
        // "*" when the material has no colours or on an even draw; otherwise its first colour.
        const std::string cor = m.cores.empty() || rnd.chance(0.5) ? "*" : m.cores.front();
        Linha l;
        l.com("ID_MA", I(++idMa))
            .com("MPRIMA_MA", I(m.codigo))
            .com("PROD_MA", std::string("0"))
            .texto("COR_MP_PROD_MA", cor)
            .texto("TAM_MP_PROD_MA", "*")
            .texto("DESC_ANTERIOR_MA", fmt::format("{} (descrição anterior)", m.descricao))
            .texto("COD_ANT_ITEM_MA", rnd.chance(0.5) ? fmt::format("MP-{:05}", m.codigo) : "")
            .com("DATA_INICIAL_MA", fim - std::chrono::days{365})
            .com("DATA_FINAL_MA", fim);
        mpa.inserir(ctx_.tx, std::move(l));
    }
    for (const auto& p : emp.produtos) {
        if (!rnd.chance(0.1)) continue;
        const DataHora fim = dataFinal();
        // COR_MP_PROD_MA holds the padronização for products; front() has an element, as every
        // product has at least two.
        const std::string pad = rnd.chance(0.5) ? "*" : p.padronizacoes.front();
        Linha l;
        l.com("ID_MA", I(++idMa))
            .com("MPRIMA_MA", std::int64_t{0})
            .com("PROD_MA", p.codigo)
            .texto("COR_MP_PROD_MA", pad)
            .texto("TAM_MP_PROD_MA", "*")
            .texto("DESC_ANTERIOR_MA", fmt::format("{} - coleção anterior", p.descricao))
            .texto("COD_ANT_ITEM_MA", "")
            .com("DATA_INICIAL_MA", fim - std::chrono::days{365})
            .com("DATA_FINAL_MA", fim);
        mpa.inserir(ctx_.tx, std::move(l));
    }
    mpa.concluir(ctx_.tx);
}

}  // namespace sped::demo
