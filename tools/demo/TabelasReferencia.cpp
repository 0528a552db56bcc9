/*
 * Builds the rows of the ERP's reference tables and inserts them through InserirLinhas, one table
 * (two for parametros) per private method, with gerar running them in a fixed sequence. Param and
 * Tabela each shape one row. The internal kCfops list feeds both the general code table and the
 * per-establishment CFOP table. The shared arrays kCidades, kPaises and kCores are defined here,
 * so other generators pick from the same cities, countries and colour codes these tables hold.
 * Only cfops and observacoes read the context's establishments; every other table is built from
 * constants in this file.
 */
#include "TabelasReferencia.h"

#include "Valores.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace sped::demo {

// The 26 cities, each with IBGE code, name and state, all written unchanged by paisesECidades, so
// CIDADE holds exactly these plus the abroad row.
const CidadeDemo kCidades[26] = {
    {"3516200", "Franca", "SP"},         {"3145208", "Nova Serrana", "MG"},   {"4313409", "Novo Hamburgo", "RS"},
    {"3550308", "São Paulo", "SP"},      {"3509502", "Campinas", "SP"},       {"3543402", "Ribeirão Preto", "SP"},
    {"3548500", "Santos", "SP"},         {"3506508", "Birigui", "SP"},        {"3525300", "Jaú", "SP"},
    {"3304557", "Rio de Janeiro", "RJ"}, {"3106200", "Belo Horizonte", "MG"}, {"3170206", "Uberlândia", "MG"},
    {"4314902", "Porto Alegre", "RS"},   {"4305108", "Caxias do Sul", "RS"},  {"4106902", "Curitiba", "PR"},
    {"4205407", "Florianópolis", "SC"},  {"4209102", "Joinville", "SC"},      {"4202404", "Blumenau", "SC"},
    {"2927408", "Salvador", "BA"},       {"2611606", "Recife", "PE"},         {"2304400", "Fortaleza", "CE"},
    {"5208707", "Goiânia", "GO"},        {"5300108", "Brasília", "DF"},       {"1302603", "Manaus", "AM"},
    {"1501402", "Belém", "PA"},          {"3205309", "Vitória", "ES"},
};

// Ten countries with ERP code, name and central-bank code, written unchanged to PAIS.
const PaisDemo kPaises[10] = {
    {"030", "Brasil", "1058"},   {"001", "Argentina", "0639"}, {"002", "Estados Unidos", "2496"},
    {"003", "Alemanha", "0230"}, {"004", "Uruguai", "8451"},   {"005", "Paraguai", "5860"},
    {"006", "Chile", "1589"},    {"007", "China", "1600"},     {"008", "Itália", "3867"},
    {"009", "Portugal", "6076"},
};

// Codes of table 23; tabelaGeral pairs each one by index with a colour name, so this array and
// those names must keep the same length and order.
const std::string_view kCores[8] = {"001", "002", "003", "004", "005", "006", "007", "008"};

namespace {

// One PARAM row: group, key, value and description, all stored as text.
Linha Param(std::string_view grupo, std::string_view chave, std::string_view valor, std::string_view descricao) {
    Linha l;
    l.texto("GRUPO_PA", grupo).texto("PARAM_PA", chave).texto("VALOR_PA", valor).texto("DESC_PA", descricao);
    return l;
}

// One TABELA row; NUM_TA selects the sub-table ("07" units, "23" colours, "25" state rates, "17"
// CFOPs in tabelaGeral) and COD_TA is the code inside it.
Linha Tabela(std::string_view num, std::string_view cod, std::string_view desc) {
    Linha l;
    l.texto("NUM_TA", num).texto("COD_TA", cod).texto("DESC_TA", desc);
    return l;
}

// A CFOP as this file writes it: once to TABELA as code and description, and once per
// establishment to CFOP with all five fields.
struct CfopDemo {
    std::string_view cfop;
    std::string_view descricao;
    std::string_view geraReceita;  // "S", "N" or empty (decided by the code)
    std::string_view conta;        // account for the file
    std::string_view naturezaDaNota;
};

// 27 CFOPs, outgoing codes (5xxx, 6xxx, 7xxx) first and incoming ones (1xxx, 2xxx, 3xxx) after.
// Each non-empty conta is an analytic account of planoDeContas, e.g. 5101 and 6101 both use
// 3110001, VENDA DE PRODUTOS. An empty conta writes an empty CODCONTAB_SPED_CF. naturezaDaNota is
// "S" only for 1101, 2101 and the four sale-return codes 1201, 2201, 1202 and 2202.
constexpr CfopDemo kCfops[] = {
    {"5101", "Venda de produção do estabelecimento", "S", "3110001", ""},
    {"5102", "Venda de mercadoria adquirida ou recebida de terceiros", "S", "3110002", ""},
    {"6101", "Venda de produção do estabelecimento", "S", "3110001", ""},
    {"6102", "Venda de mercadoria adquirida ou recebida de terceiros", "S", "3110002", ""},
    {"7101", "Venda de produção do estabelecimento (exportação)", "S", "3110003", ""},
    {"5124", "Industrialização efetuada para outra empresa", "S", "3110004", ""},
    {"5202", "Devolução de compra para industrialização", "N", "", ""},
    {"5901", "Remessa para industrialização por encomenda", "N", "", ""},
    {"5910", "Remessa em bonificação, doação ou brinde", "N", "", ""},
    {"5949", "Outra saída de mercadoria não especificada", "", "", ""},
    {"1101", "Compra para industrialização", "N", "1140001", "S"},
    {"2101", "Compra para industrialização", "N", "1140001", "S"},
    {"3101", "Compra para industrialização (importação)", "N", "1140001", ""},
    {"1102", "Compra para comercialização", "N", "1140002", ""},
    {"2102", "Compra para comercialização", "N", "1140002", ""},
    {"1201", "Devolução de venda de produção do estabelecimento", "N", "3210001", "S"},
    {"2201", "Devolução de venda de produção do estabelecimento", "N", "3210001", "S"},
    {"1202", "Devolução de venda de mercadoria adquirida de terceiros", "N", "3210001", "S"},
    {"2202", "Devolução de venda de mercadoria adquirida de terceiros", "N", "3210001", "S"},
    {"1253", "Compra de energia elétrica por estabelecimento industrial", "N", "4110001", ""},
    {"1303", "Aquisição de serviço de comunicação por estabelecimento comercial", "N", "4110003", ""},
    {"1353", "Aquisição de serviço de transporte por estabelecimento comercial", "N", "4110002", ""},
    {"2353", "Aquisição de serviço de transporte por estabelecimento comercial", "N", "4110002", ""},
    {"1556", "Compra de material para uso ou consumo", "N", "4110006", ""},
    {"2556", "Compra de material para uso ou consumo", "N", "4110006", ""},
    {"1653", "Compra de combustível ou lubrificante por consumidor final", "N", "4110005", ""},
    {"1902", "Retorno de mercadoria remetida para industrialização por encomenda", "N", "", ""},
};

}  // namespace

// Each step builds its whole table in memory and inserts it in one InserirLinhas call. cfops and
// observacoes take the establishments from ctx_.empresa.filiais, while the other steps use only
// this file's constants.
void TabelasReferencia::gerar() {
    parametros();
    tabelaGeral();
    paisesECidades();
    tiposDocumento();
    cstPisCofins();
    planoDeContas();
    atividades();
    cfops();
    observacoes();
}

void TabelasReferencia::parametros() {
    // The two window dates come from the text constants in Valores.h. They must stay equal to
    // InicioExclusaoIcms and FimExclusaoIcms, because BaseContribuicoes computes with those Dia
    // values while these rows declare the same window. CFOP_DEVOLUCAO is one hyphen-separated
    // value listing eight codes. FILIAL_GERAR_COD_DESC_FAT is stored with an empty value.
    InserirLinhas(
        ctx_, "PARAM",
        {
            Param("SPED", "SEPARAR_ARQ_POR_FILIAL", "N", "Um arquivo por filial"),
            Param("SPED", "SERIE_DOCTO_3_DIGITOS", "S", "Série com três dígitos"),
            Param("SPED", "GERAR_C170_SAI_QTDE_ZERO", "N", "C170 de saída sem quantidade"),
            Param("SPED", "DT_INI_ABAT_ICMS_BC_PIS_COFINS", kInicioExclusaoIcmsTexto, "Exclusão do ICMS: início"),
            Param("SPED", "DT_FIM_ABAT_ICMS_BC_PIS_COFINS", kFimExclusaoIcmsTexto, "Exclusão do ICMS: fim"),
            Param("SPED", "GERAR_CODCONTAB_D100_D500", "S", "Conta contábil em D100/D500"),
            Param("SPED", "VALIDAR_REG_0205", "S", "Validar alterações de itens"),
            Param("SPED", "PESQ_NCM_PADRONIZ_PRODUTO", "S", "NCM da padronização"),
            Param("SPED", "COD_CONTAB_FORMATADO", "S", "Conta contábil formatada"),
            Param("SPED", "GERAR_COR_MPRIMA", "S", "Cor no código da matéria-prima"),
            Param("SPED", "GERAR_GRADE_MP", "S", "Grade de matéria-prima"),
            Param("EMISNOTA", "PROD_ITEM_ESTOQUE", "S", "Itens de estoque"),
            Param("EMISNOTA", "GERAR_DESC_PROD_ITEM_EST", "N", "Descrição do item de estoque"),
            Param("EMISNOTA", "DESC_COM_COD_PROD", "S", "Descrição com código do produto"),
            Param("EMISNOTA", "COD_DESC_FAT_TODOS_GR_CLIENTE", "N", "Código de faturamento por grupo"),
            Param("EMISNOTA", "FILIAL_GERAR_COD_DESC_FAT", "", "Filiais com código de faturamento"),
            Param("NOTA_FISCAL_ENTRADA", "CFOP_DEVOLUCAO", "1201-1202-1203-2201-2202-2203-1410-2410",
                  "CFOPs de devolução"),
            Param("PRODUTO", "GRUPO_PROD_DEVOL", "ACESS", "Grupo sem vínculo de devolução"),
            Param("CONTABIL", "COD_CONTABILIDADE", "DEMO", "Instalação"),
            Param("CONTA_CONTABIL", "FORMATO", "01010104", "Máscara da conta contábil"),
        });
    // CONFIG gets a single row, ID_CONFIG 1, holding the company name.
    Linha config;
    config.com("ID_CONFIG", std::int64_t{1}).texto("NOME_EMPRESA", "CALÇADOS AURORA");
    InserirLinhas(ctx_, "CONFIG", {std::move(config)});
}

// TABELA receives 12 units, 8 colours, 14 state rates and one row per kCfops entry, 61 rows in a
// single insert.
void TabelasReferencia::tabelaGeral() {
    std::vector<Linha> linhas;
    const std::pair<std::string_view, std::string_view> unidades[] = {
        {"UN", "Unidade"},
        {"PAR", "Par"},
        {"PC", "Peça"},
        {"KG", "Quilograma"},
        {"M2", "Metro quadrado"},
        {"MT", "Metro"},
        {"CX", "Caixa"},
        {"DZ", "Dúzia"},
        {"LT", "Litro"},
        {"RL", "Rolo"},
        {"KWH", "Quilowatt-hora"},
        {"M3", "Metro cúbico"},
    };
    for (const auto& [cod, desc] : unidades) linhas.push_back(Tabela("07", cod, desc));
    const std::string_view cores[] = {"PRETO",        "MARROM",   "CAFÉ",     "BRANCO",
                                      "AZUL MARINHO", "VERMELHO", "CARAMELO", "CINZA"};
    // The index runs over the names, which have the same 8 entries as kCores, so kCores[i] stays
    // in range; adding a name means growing kCores with it.
    for (std::size_t i = 0; i < std::size(cores); ++i) linhas.push_back(Tabela("23", kCores[i], cores[i]));
    // One rate per state as whole-number text, e.g. COD_TA "SP" with DESC_TA "18" in table "25".
    // The list covers exactly the 14 states that appear in kCidades.
    const std::pair<std::string_view, std::string_view> aliquotas[] = {
        {"SP", "18"}, {"MG", "18"}, {"RS", "17"}, {"RJ", "20"}, {"PR", "19"}, {"SC", "17"}, {"BA", "19"},
        {"PE", "18"}, {"CE", "18"}, {"GO", "17"}, {"DF", "18"}, {"AM", "20"}, {"PA", "19"}, {"ES", "17"},
    };
    for (const auto& [uf, aliq] : aliquotas) linhas.push_back(Tabela("25", uf, aliq));
    // fmt::format turns the string_view description into a std::string for the row.
    for (const auto& c : kCfops) linhas.push_back(Tabela("17", c.cfop, fmt::format("{}", c.descricao)));
    InserirLinhas(ctx_, "TABELA", std::move(linhas));
}

// PAIS gets one row per kPaises entry and CIDADE one per kCidades entry, each inserted in its own
// call.
void TabelasReferencia::paisesECidades() {
    std::vector<Linha> paises;
    for (const auto& p : kPaises) {
        Linha l;
        l.texto("COD_PA", p.codigo).texto("NOME_PA", p.nome).texto("COD_BACEN_PA", p.bacen);
        paises.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "PAIS", std::move(paises));
    std::vector<Linha> cidades;
    for (const auto& c : kCidades) {
        Linha l;
        l.texto("COD_MUNICIPIO_IBGE_CI", c.codigo).texto("NOME_CI", c.nome).texto("UF_CI", c.uf);
        cidades.push_back(std::move(l));
    }
    // The abroad row uses kMunicipioExterior with state "EX", bringing CIDADE to 27 rows;
    // participants abroad carry this municipality code.
    Linha exterior;
    exterior.texto("COD_MUNICIPIO_IBGE_CI", kMunicipioExterior).texto("NOME_CI", "EXTERIOR").texto("UF_CI", "EX");
    cidades.push_back(std::move(exterior));
    InserirLinhas(ctx_, "CIDADE", std::move(cidades));
}

// Thirteen document types with their fiscal model; NFS and CTRS carry an empty MODELO_DOC_TD.
void TabelasReferencia::tiposDocumento() {
    const std::tuple<std::string_view, std::string_view, std::string_view> tipos[] = {
        {"NF", "Nota Fiscal modelo 1", "01"},
        {"NF1B", "Nota Fiscal avulsa", "1B"},
        {"NFP", "Nota Fiscal de Produtor", "04"},
        {"NFE", "Nota Fiscal Eletrônica", "55"},
        {"CTE", "Conhecimento de Transporte Eletrônico", "57"},
        {"CTRC", "Conhecimento de Transporte Rodoviário de Cargas", "08"},
        {"NFEE", "Nota Fiscal/Conta de Energia Elétrica", "06"},
        {"NFG", "Nota Fiscal de Fornecimento de Gás", "28"},
        {"NFA", "Nota Fiscal/Conta de Fornecimento de Água", "29"},
        {"NFSC", "Nota Fiscal de Serviço de Comunicação", "21"},
        {"NFST", "Nota Fiscal de Serviço de Telecomunicação", "22"},
        {"NFS", "Nota Fiscal de Serviços", ""},
        {"CTRS", "Conhecimento de Transporte (serviço)", ""},
    };
    std::vector<Linha> linhas;
    for (const auto& [cod, desc, modelo] : tipos) {
        Linha l;
        l.texto("COD_TD", cod).texto("DESC_TD", desc).texto("MODELO_DOC_TD", modelo);
        linhas.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "TIPO_DOCTO_FISCAL", std::move(linhas));
}

// 21 CSTs. DIREITO_CRED_PF is "S" only for 50, 51, 52, 53, 56 and 60, and "N" for every other
// code.
void TabelasReferencia::cstPisCofins() {
    const std::tuple<std::string_view, std::string_view, std::string_view> csts[] = {
        {"01", "Operação Tributável com Alíquota Básica", "N"},
        {"02", "Operação Tributável com Alíquota Diferenciada", "N"},
        {"03", "Operação Tributável com Alíquota por Unidade de Medida de Produto", "N"},
        {"04", "Operação Tributável Monofásica - Revenda a Alíquota Zero", "N"},
        {"05", "Operação Tributável por Substituição Tributária", "N"},
        {"06", "Operação Tributável a Alíquota Zero", "N"},
        {"07", "Operação Isenta da Contribuição", "N"},
        {"08", "Operação sem Incidência da Contribuição", "N"},
        {"09", "Operação com Suspensão da Contribuição", "N"},
        {"49", "Outras Operações de Saída", "N"},
        {"50", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno", "S"},
        {"51", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno",
         "S"},
        {"52", "Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação", "S"},
        {"53", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas", "S"},
        {"56", "Operação com Direito a Crédito - Vinculada a Receitas Tributadas, Não-Tributadas e de Exportação", "S"},
        {"60", "Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada", "S"},
        {"70", "Operação de Aquisição sem Direito a Crédito", "N"},
        {"71", "Operação de Aquisição com Isenção", "N"},
        {"73", "Operação de Aquisição a Alíquota Zero", "N"},
        {"98", "Outras Operações de Entrada", "N"},
        {"99", "Outras Operações", "N"},
    };
    std::vector<Linha> linhas;
    for (const auto& [cst, desc, credito] : csts) {
        Linha l;
        l.texto("CST_PF", cst).texto("DESC_PF", desc).texto("DIREITO_CRED_PF", credito);
        linhas.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "CST_PIS_COFINS", std::move(linhas));
}

// Synthetic "S" groups and analytic "A" leaves. The level follows the code's length: codes of 1 to
// 3 digits sit at levels 1 to 3, and seven-digit codes at level 4. For example, 1140001 sits under
// 114, 11 and 1. Every level-4 account carries a referential code. Only 3110004 has a
// CODCONTAB_SPED_CC value, which is 3110001.
void TabelasReferencia::planoDeContas() {
    struct Conta {
        std::string_view codigo, descricao, tipo, natureza, sped, referencial;
        int nivel;
    };
    const Conta contas[] = {
        {"1", "ATIVO", "S", "01", "", "", 1},
        {"11", "ATIVO CIRCULANTE", "S", "01", "", "", 2},
        {"114", "ESTOQUES", "S", "01", "", "", 3},
        {"1140001", "MATÉRIAS-PRIMAS", "A", "01", "", "1.01.03.01.03", 4},
        {"1140002", "MERCADORIAS PARA REVENDA", "A", "01", "", "1.01.03.01.01", 4},
        {"1140003", "MATERIAL DE EMBALAGEM", "A", "01", "", "1.01.03.01.05", 4},
        {"1140004", "PRODUTOS ACABADOS", "A", "01", "", "1.01.03.01.02", 4},
        {"2", "PASSIVO", "S", "02", "", "", 1},
        {"21", "PASSIVO CIRCULANTE", "S", "02", "", "", 2},
        {"213", "OBRIGAÇÕES TRIBUTÁRIAS", "S", "02", "", "", 3},
        {"2130005", "CONTRIBUIÇÃO PREVIDENCIÁRIA SOBRE A RECEITA BRUTA", "A", "02", "", "2.01.01.05.01", 4},
        {"3", "RESULTADO", "S", "04", "", "", 1},
        {"31", "RECEITAS", "S", "04", "", "", 2},
        {"311", "RECEITA BRUTA", "S", "04", "", "", 3},
        {"3110001", "VENDA DE PRODUTOS", "A", "04", "", "3.01.01.01.01", 4},
        {"3110002", "VENDA DE MERCADORIAS", "A", "04", "", "3.01.01.01.02", 4},
        {"3110003", "RECEITA DE EXPORTAÇÃO", "A", "04", "", "3.01.01.01.03", 4},
        {"3110004", "RECEITA DE INDUSTRIALIZAÇÃO", "A", "04", "3110001", "3.01.01.01.04", 4},
        {"321", "DEDUÇÕES DA RECEITA", "S", "04", "", "", 3},
        {"3210001", "DEVOLUÇÕES DE VENDAS", "A", "04", "", "3.01.01.03.01", 4},
        {"4", "CUSTOS E DESPESAS", "S", "04", "", "", 1},
        {"41", "DESPESAS OPERACIONAIS", "S", "04", "", "", 2},
        {"411", "DESPESAS GERAIS", "S", "04", "", "", 3},
        {"4110001", "ENERGIA ELÉTRICA", "A", "04", "", "3.11.05.01.01", 4},
        {"4110002", "FRETES E CARRETOS", "A", "04", "", "3.11.05.01.02", 4},
        {"4110003", "TELEFONE E INTERNET", "A", "04", "", "3.11.05.01.03", 4},
        {"4110004", "ÁGUA E ESGOTO", "A", "04", "", "3.11.05.01.04", 4},
        {"4110005", "GÁS", "A", "04", "", "3.11.05.01.05", 4},
        {"4110006", "MATERIAL DE USO E CONSUMO", "A", "04", "", "3.11.05.01.06", 4},
    };
    std::vector<Linha> linhas;
    for (const auto& c : contas) {
        Linha l;
        l.texto("COD_CC", c.codigo)
            .texto("DESC_CC", c.descricao)
            .texto("AS_CC", c.tipo)
            .texto("CODCONTAB_SPED_CC", c.sped)
            .texto("COD_NATUREZA_CC", c.natureza)
            .texto("COD_CONTA_REF_CC", c.referencial)
            .com("NIVEL_CC", std::int64_t{c.nivel});
        linhas.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "CONTACONTABIL", std::move(linhas));
}

// Seven activity codes, each written with the same ALIQ_AE value, DecimosMilesimos(15000).
void TabelasReferencia::atividades() {
    const std::pair<std::string_view, std::string_view> atividades[] = {
        {"64039990", "Calçados com sola de borracha e parte superior de couro natural"},
        {"64029990", "Outros calçados com sola e parte superior de borracha ou plástico"},
        {"64041900", "Calçados com parte superior de matérias têxteis"},
        {"64039100", "Calçados de couro cobrindo o tornozelo"},
        {"42022100", "Bolsas com superfície exterior de couro natural"},
        {"42033000", "Cintos, cinturões e bandoleiras de couro"},
        {"42023100", "Artigos de bolso ou de bolsa de couro natural"},
    };
    std::vector<Linha> linhas;
    for (const auto& [cod, desc] : atividades) {
        Linha l;
        l.texto("CODIGO_AE", cod).texto("DESC_AE", desc).com("ALIQ_AE", DecimosMilesimos(15000));
        linhas.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "ATIV_ECON_CONTPREV", std::move(linhas));
}

// One row per establishment and CFOP, with the establishment code in FILIAL_CF; two establishments
// give 2 × 27 = 54 rows. With no establishments, an empty vector is inserted.
void TabelasReferencia::cfops() {
    std::vector<Linha> linhas;
    for (const auto& f : ctx_.empresa.filiais) {
        for (const auto& c : kCfops) {
            Linha l;
            l.com("FILIAL_CF", std::int64_t{f.codigo})
                .texto("CFOP_CF", c.cfop)
                .texto("DESC_CF", c.descricao)
                .texto("OPERACAO_GERA_RECEITA_CF", c.geraReceita)
                .texto("CODCONTAB_SPED_CF", c.conta)
                .texto("DESC_NATOPER_NFENT_SPED_CF", c.naturezaDaNota);
            linhas.push_back(std::move(l));
        }
    }
    InserirLinhas(ctx_, "CFOP", std::move(linhas));
}

// The four texts go to two tables: OBS_FISCAL once, with COD_OB 1 to 4 and DESC_OB "Observação 1"
// to "Observação 4", and OBSNF once per establishment.
void TabelasReferencia::observacoes() {
    std::vector<Linha> obs;
    const std::string_view textos[] = {
        "Documento emitido por estabelecimento industrial.",
        "ICMS recolhido por substituição tributária conforme protocolo.",
        "Mercadoria destinada à Zona Franca de Manaus - isenção de ICMS.",
        "Exportação: operação não sujeita ao ICMS.",
    };
    for (std::size_t i = 0; i < std::size(textos); ++i) {
        Linha l;
        l.com("COD_OB", static_cast<std::int64_t>(i + 1))
            .texto("DESC_OB", fmt::format("Observação {}", i + 1))
            .texto("OBS_OB", textos[i]);
        obs.push_back(std::move(l));
    }
    InserirLinhas(ctx_, "OBS_FISCAL", std::move(obs));
    std::vector<Linha> obsnf;
    for (const auto& f : ctx_.empresa.filiais) {
        for (std::size_t i = 0; i < std::size(textos); ++i) {
            Linha l;
            // COD_OBS is the same number padded to six digits, so i = 0 gives "000001" and i = 3
            // gives "000004"; each establishment repeats the same four codes and texts.
            l.com("FILIAL_OBS", std::int64_t{f.codigo})
                .texto("COD_OBS", fmt::format("{:06}", i + 1))
                .texto("OBS_OBS", textos[i]);
            obsnf.push_back(std::move(l));
        }
    }
    InserirLinhas(ctx_, "OBSNF", std::move(obsnf));
}

}  // namespace sped::demo
