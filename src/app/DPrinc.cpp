/*
 * Implements the program context. It keeps one read transaction, started on demand, and a cache of
 * prepared statements keyed by their text, reads PARAM values, and fills the parameter record and
 * the installation settings at start-up. The register store receives a callback that turns an
 * establishment code into its CGC through cdsFil. AbrirFiliais has to run before
 * CarregarParametros, which passes cdsFil to AoAlterarFilial when a saved record exists.
 */
#include "app/DPrinc.h"

#include <charconv>

#include "db/LeituraValores.h"
#include "support/Datas.h"

namespace sped {

// Reads the text two characters at a time, and a trailing single character is read alone. Pairs
// that are not fully numeric, or that are zero, are skipped: "02x003" gives "02"→2, "x0" skipped,
// "03"→3, so {2, 3}.
std::vector<int> InterpretarMascaraConta(std::string_view formato) {
    std::vector<int> segmentos;
    for (std::size_t i = 0; i < formato.size(); i += 2) {
        std::string_view par = formato.substr(i, 2);
        int v = 0;
        auto [p, ec] = std::from_chars(par.data(), par.data() + par.size(), v);
        if (ec == std::errc{} && p == par.data() + par.size() && v > 0) segmentos.push_back(v);
    }
    return segmentos;
}

TdmPrinc::TdmPrinc(db::Connection con)
    : con_(std::move(con)), armazem(con_, [this](int cod) {
          // Called by the store later, not during construction. An unknown establishment gives an
          // empty CGC.
          const TFilial* f = cdsFil.Localizar(cod);
          return f ? f->CGC_FI : std::string();
      }) {}

TdmPrinc::~TdmPrinc() = default;

db::Transaction& TdmPrinc::Leitura() {
    // Starts a new transaction when none exists or the previous one has already ended.
    if (!leitura_ || !leitura_->active()) leitura_.emplace(con_.begin(true));
    return *leitura_;
}

void TdmPrinc::FinalizarLeitura() {
    if (leitura_ && leitura_->active()) leitura_->commit();
    // Reset even when nothing was active, so the next Leitura always starts a fresh transaction.
    leitura_.reset();
}

db::Statement& TdmPrinc::Consulta(const std::string& sql) {
    // operator[] inserts an empty pointer for new text, and only then is the statement prepared.
    // Repeated text returns the same statement, whose parameters the next set calls overwrite.
    auto& st = consultas_[sql];
    if (!st) st = std::make_unique<db::Statement>(con_, sql);
    return *st;
}

std::string TdmPrinc::LerParametro(std::string_view grupo, std::string_view param) {
    db::Statement& sqlTabParam = Consulta(
        "select *\n"
        "from PARAM\n"
        "where GRUPO_PA=:GRUPO\n"
        "and PARAM_PA=:PARAM");
    sqlTabParam.set("GRUPO", std::string(grupo)).set("PARAM", std::string(param));
    auto c = sqlTabParam.open(Leitura());
    // Only the first matching row is read. No row gives an empty string.
    return c.next() ? Texto(c, "VALOR_PA") : std::string();
}

int TdmPrinc::LerParametroInteiro(std::string_view grupo, std::string_view param) {
    const std::string v = Aparar(LerParametro(grupo, param));
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Whitespace is trimmed first. Text that is empty, not numeric, has trailing characters or is
    // out of range gives 0: "12" gives 12, "12a" gives 0.
    return (ec == std::errc{} && p == v.data() + v.size() && !v.empty()) ? n : 0;
}

void TdmPrinc::AbrirFiliais() { cdsFil.Carregar(con_, Leitura()); }

void TdmPrinc::CarregarParametros(const std::optional<std::filesystem::path>& registroSalvo, Dia hoje) {
    carregandoParametros = true;
    // Clears carregandoParametros on every exit, including an exception thrown by a PARAM read.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{carregandoParametros};

    TParametros p;
    if (registroSalvo && std::filesystem::exists(*registroSalvo)) {
        CarregarParametrosSalvos(p, *registroSalvo);
        AoAlterarFilial(p, cdsFil);
    } else {
        p.GERAR_ENTRADAS = "S";
        p.GERAR_SAIDAS = "S";
        p.GERAR_REG_1010 = "N";
        p.REG_1011_SEM_ICMS_BC_PISCOFINS = "N";
        // A first start offers the usual choices, which the window shows.
        p.TIPO_ESCRITURACAO = "0";
        p.TIPO_CONTRIB = "1";
    }
    // These are set even when a saved record was loaded. The period is always the previous
    // calendar month: on 15 March it runs from 1 to 28 or 29 February, with the time cut to whole
    // days.
    p.GERAR_REG_P = "N";
    TData mesAnterior(DataHora{hoje});
    mesAnterior.SubtrairMeses(1);
    p.DATA_INI = std::chrono::floor<std::chrono::days>(mesAnterior.PrimeiroDia());
    p.DATA_FIM = std::chrono::floor<std::chrono::days>(mesAnterior.UltimoDia());

    auto sim = [&](const char* grupo, const char* chave) { return LerParametro(grupo, chave) == "S"; };
    // Converts the value with the parsing rules of the DT_SETENCA_JUD_REG_1010 field in a scratch
    // record. Empty or rejected text gives no date.
    auto dataHora = [&](const char* grupo, const char* chave) -> std::optional<DataHora> {
        const std::string v = Aparar(LerParametro(grupo, chave));
        if (v.empty()) return std::nullopt;
        TParametros tmp;
        try {
            DefinirCampoTexto(tmp, "DT_SETENCA_JUD_REG_1010", v);
        } catch (const ErroParametro&) {
            return std::nullopt;
        }
        return tmp.DT_SETENCA_JUD_REG_1010;
    };
    p.SEPARAR_ARQ_POR_FILIAL = sim("SPED", "SEPARAR_ARQ_POR_FILIAL");
    p.SERIE_DOCTO_3_DIGITOS = sim("SPED", "SERIE_DOCTO_3_DIGITOS");
    // substr(0, n) limits the length and keeps shorter values whole, so an absent parameter stays
    // empty.
    p.GERAR_C170_SAI_QTDE_ZERO = LerParametro("SPED", "GERAR_C170_SAI_QTDE_ZERO").substr(0, 1);
    p.DT_INI_ABAT_ICMS_BC_PIS_COFINS = dataHora("SPED", "DT_INI_ABAT_ICMS_BC_PIS_COFINS");
    p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS = dataHora("SPED", "DT_FIM_ABAT_ICMS_BC_PIS_COFINS");
    p.GERAR_CODCONTAB_D100_D500 = LerParametro("SPED", "GERAR_CODCONTAB_D100_D500").substr(0, 2);
    p.VALIDAR_REG_0205 = sim("SPED", "VALIDAR_REG_0205");
    p.PESQ_NCM_PADRONIZ_PRODUTO = sim("SPED", "PESQ_NCM_PADRONIZ_PRODUTO");
    p.PROD_ITEM_ESTOQUE = sim("EMISNOTA", "PROD_ITEM_ESTOQUE");
    p.GERAR_DESC_PROD_ITEM_EST = sim("EMISNOTA", "GERAR_DESC_PROD_ITEM_EST");
    p.CFOP_DEVOLUCAO = LerParametro("NOTA_FISCAL_ENTRADA", "CFOP_DEVOLUCAO").substr(0, 100);
    p.GRUPO_PROD_DEVOL = LerParametro("PRODUTO", "GRUPO_PROD_DEVOL").substr(0, 5);
    // The record is assigned only at the end, so if a read throws, cdsParams keeps its previous
    // contents.
    cdsParams = std::move(p);
}

void TdmPrinc::LerConfigInstalacao() {
    instalacao.mascaraConta = InterpretarMascaraConta(LerParametro("CONTA_CONTABIL", "FORMATO"));
    instalacao.codContabilidade = LerParametro("CONTABIL", "COD_CONTABILIDADE");
    instalacao.codContabFormatado = LerParametro("SPED", "COD_CONTAB_FORMATADO") == "S";
    // True unless the value is exactly "N", so a missing parameter turns the colour on. The other
    // flags need an explicit "S".
    instalacao.gerarCorMPrima = LerParametro("SPED", "GERAR_COR_MPRIMA") != "N";
    instalacao.gerarGradeMP = LerParametro("SPED", "GERAR_GRADE_MP") == "S";
}

void TdmPrinc::GravarParametros(const std::filesystem::path& arquivo) { SalvarParametros(cdsParams, arquivo); }

}  // namespace sped
