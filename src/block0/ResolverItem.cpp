/*
 * Works out the item behind a document line. ResolverItem sends lines without a product to the
 * raw-material path and all others to the product path. Each path takes a description valid at the
 * period's end, when one exists, before the registered one, then copies the product's or raw
 * material's fiscal attributes. The stock-item reads and the earlier-value lookups are memoized in
 * run.bloco0, so each runs at most once per run per key, and an empty answer is kept as well.
 */
#include "block0/ResolverItem.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/AlteracoesMPrimaProduto.h"
#include "block0/UProdutoFat.h"
#include "db/LeituraValores.h"

namespace sped {
namespace {

// Text made only of blanks counts as empty, so a description of spaces falls through to the next
// source.
bool Vazio(const std::string& s) { return Aparar(s).empty(); }

TItemResolvido Falha(const std::string& erro) {
    TItemResolvido r;
    r.erro = erro;
    return r;
}

// Each part is followed by the 0x1f separator, so parts cannot run into each other: ("A","BC") and
// ("AB","C") give different keys.
std::string Juntar(std::initializer_list<std::string_view> partes) {
    std::string chave;
    for (std::string_view p : partes) {
        chave += p;
        chave += '\x1f';
    }
    return chave;
}

// The stock item of the line (select * / from prod_item_estoque p /
// where p.id_pi = :ID), read once per run.
const std::optional<TItemEstoqueLido>& LerItemEstoque(TdmPrinc& dm, TExecucao& run, std::int64_t id) {
    auto& memo = run.bloco0.itensEstoque;
    if (auto it = memo.find(id); it != memo.end()) return it->second;
    db::Statement& st = dm.Consulta(
        "select *\n"
        "from prod_item_estoque p\n"
        "where p.id_pi = :ID");
    st.set("ID", id);
    auto cur = st.open(dm.Leitura());
    std::optional<TItemEstoqueLido> item;
    if (cur.next()) item = TItemEstoqueLido{Texto(cur, "CODIGO_PI"), Texto(cur, "DESCRICAO_PI")};
    // A missing row is stored as nullopt, so an unknown id is not queried again.
    return memo.emplace(id, std::move(item)).first->second;
}

// The code and description of a line that carries its stock item: the
// earlier values valid at the end of the period, else the item's own.
bool ResolverPorItemEstoque(TdmPrinc& dm, TExecucao& run, std::int64_t id, TItemResolvido& r) {
    const auto& item = LerItemEstoque(dm, run, id);
    // An earlier code valid at the period's end beats the item's current code. When both are
    // empty, the caller reports the line as not registered.
    std::string codigo = ValorAnteriorItemEstoque(dm, run, id, "CODIGO_PI").value_or(item ? Aparar(item->codigo) : "");
    if (codigo.empty()) return false;
    r.codItem = std::move(codigo);
    r.descricao = ValorAnteriorItemEstoque(dm, run, id, "DESCRICAO_PI").value_or(item ? item->descricao : "");
    return true;
}

std::string DescricaoProduto(TdmPrinc& dm, TExecucao& run, const TProduto& pr, const TEntrada0200& e) {
    // Sources are tried in order: the variant's earlier description (mprima 0), the line's
    // proposed text, the billing object's text, then DESCNF_PR or else DESC_PR.
    if (auto d = DescricaoAnteriorNoFim(dm, run, 0, e.produto, e.padroniz, e.tamanho)) return *d;
    if (!Vazio(e.descricaoProposta)) return e.descricaoProposta;
    // dm.produtoFat holds whatever product CodigoFaturamento set last. Its text counts only while
    // it still points at this product and padroniz. Descricao may recompute, which can query and
    // insert a stock item.
    if (const auto& fat = dm.produtoFat; fat && fat->produto() == e.produto && fat->padroniz() == e.padroniz)
        if (const std::string& d = fat->Descricao(); !Vazio(d)) return d;
    return !pr.DESCNF_PR.empty() ? pr.DESCNF_PR : pr.DESC_PR;
}

void AtributosProduto(TdmPrinc& dm, TExecucao& run, const TProduto& pr, const TEntrada0200& e, TItemResolvido& r) {
    r.unidade = pr.UN_PR;
    r.tipoFiscal = pr.TIPO_FISCAL_PR;
    r.codServico = pr.COD_SERVICO_PR;
    r.ncm = pr.CNBM_PR;
    // With PESQ_NCM_PADRONIZ_PRODUTO on, a padroniz that has its own NCM overrides the product's
    // NCM.
    if (run.parametros.PESQ_NCM_PADRONIZ_PRODUTO)
        if (const TPadronizProduto* pp = dm.caches.Padroniz(e.produto, e.padroniz); pp && !pp->NCM_PP.empty())
            r.ncm = pp->NCM_PP;
    r.exIpi = pr.CODEX_TIPI_PR;
    r.genero = pr.GENERO_PR;
    r.conta = pr.CODCONTABIL_PR;
    r.cest = pr.CEST_PR;
    // A product without its own internal ICMS rate takes the run's rate for the state.
    r.aliqIcms = pr.ALIQ_ICMS_INTERNA_PR.value_or(run.aliqIcmsInternaUF);
}

void AtributosMPrima(const TMPrima& mp, TItemResolvido& r) {
    r.unidade = mp.UN_MP;
    r.tipoFiscal = mp.TIPO_FISCAL_MP;
    r.codServico = mp.COD_SERVICO_MP;
    r.ncm = mp.CNBM_MP;
    r.exIpi = mp.CODEX_TIPI_MP;
    r.genero = mp.GENERO_MP;
    r.conta = mp.CODCONTABIL_MP;
    r.cest = mp.CEST_MP;
    // A raw material without ICM_MP gets a default-constructed rate.
    r.aliqIcms = mp.ICM_MP.value_or(TValor{});
}

TItemResolvido ResolverProduto(TdmPrinc& dm, TExecucao& run, const std::string& codItem, const TEntrada0200& e) {
    const TParametros& p = run.parametros;
    TItemResolvido r;
    r.codItem = codItem;
    const TProduto* pr = dm.caches.Produto(e.produto);
    const std::string erro = "ERRO: Produto \"" + e.produto + "\" não cadastrado.";
    // An id of zero or less means the line carries no stock item.
    const bool temItemEstoque = e.idProdItemEstoque > 0;

    // Description order here: the stock item's earlier description, then the variant's earlier
    // description, then the stock item's current one, then the DescricaoProduto chain.
    if (p.GERAR_DESC_PROD_ITEM_EST) {
        if (!pr) return Falha(erro);
        std::string d;
        if (temItemEstoque) d = ValorAnteriorItemEstoque(dm, run, e.idProdItemEstoque, "DESCRICAO_PI").value_or("");
        if (Vazio(d)) d = DescricaoAnteriorNoFim(dm, run, 0, e.produto, e.padroniz, e.tamanho).value_or("");
        if (Vazio(d) && temItemEstoque)
            if (const auto& item = LerItemEstoque(dm, run, e.idProdItemEstoque)) d = item->descricao;
        if (Vazio(d)) d = DescricaoProduto(dm, run, *pr, e);
        // Without any description the code stands and the item carries no
        // attributes; it is still registered (and its gaps reported).
        if (Vazio(d)) return r;
        r.descricao = d;
    } else if (p.PROD_ITEM_ESTOQUE && temItemEstoque) {
        if (!ResolverPorItemEstoque(dm, run, e.idProdItemEstoque, r)) return Falha(erro);
    } else {
        if (!pr) return Falha(erro);
        r.descricao = DescricaoProduto(dm, run, *pr, e);
    }
    if (pr) AtributosProduto(dm, run, *pr, e, r);
    r.resolvido = true;
    return r;
}

// This is false only for one particular accounting code, and then only when the period starts
// before 2016 or colour for raw materials is switched off.
bool CompoeCorTamanho(const TdmPrinc& dm, const TExecucao& run) {
    const bool trevani = Aparar(dm.instalacao.codContabilidade) == "TREVANI";
    return !(trevani && (run.parametros.DATA_INI < FazerDia(2016, 1, 1) || !dm.instalacao.gerarCorMPrima));
}

TItemResolvido ResolverMPrima(TdmPrinc& dm, TExecucao& run, const std::string& codItem, const TEntrada0200& e) {
    const TParametros& p = run.parametros;
    TItemResolvido r;
    r.codItem = codItem;
    const std::string erro = "ERRO: M.Prima \"" + std::to_string(e.mprima) + "\" não cadastrada.";
    const TMPrima* mp = dm.caches.MPrima(e.mprima);

    // With a stock item, mp may be null. In that case the item resolves with no attributes.
    if (p.PROD_ITEM_ESTOQUE && e.idProdItemEstoque > 0) {
        if (!ResolverPorItemEstoque(dm, run, e.idProdItemEstoque, r)) return Falha(erro);
    } else {
        if (!mp) return Falha(erro);
        // The produto "0" asks for the raw material's own earlier description.
        r.descricao = DescricaoAnteriorNoFim(dm, run, e.mprima, "0", e.cor, e.tamanho).value_or(mp->DESC_MP);
        if (CompoeCorTamanho(dm, run)) {
            if (!e.cor.empty()) {
                const TTabelaGeral* cor = dm.caches.Cor(e.cor);
                // Code "123" with colour "05" and size "G" becomes "123.05.G". The description
                // gains " <colour name>" and then " TAM G" before April 2018, or " G" from then
                // on. An unknown colour adds only a blank.
                r.codItem += "." + e.cor;
                r.descricao += " " + (cor ? cor->DESC_TA : std::string());
            }
            if (!e.tamanho.empty()) {
                r.codItem += "." + e.tamanho;
                r.descricao += (run.periodo.inicio < FazerDia(2018, 4, 1) ? " TAM " : " ") + e.tamanho;
            }
        }
    }
    if (mp) AtributosMPrima(*mp, r);
    r.resolvido = true;
    return r;
}

}  // namespace

// Only one change row is taken: the one with the earliest end date among those whose validity
// spans the period's last day. A blank value is stored as none.
std::optional<std::string> ValorAnteriorItemEstoque(TdmPrinc& dm, TExecucao& run, std::int64_t idItemEstoque,
                                                    const std::string& campo) {
    const std::string chave = Juntar({"PA", std::to_string(idItemEstoque), campo});
    auto& memo = run.bloco0.consultasItem;
    if (auto it = memo.find(chave); it != memo.end()) return it->second;
    db::Statement& st = dm.Consulta(
        "select first 1 VALOR_ANTERIOR_PA\n"
        "from prod_item_estoque_alt p\n"
        "where p.id_prod_item_estoque_pa = :ID\n"
        "and CAMPO_ALT_PA = :CAMPO\n"
        "and DT_FIM_VR_ANT_PA >= :DATA_FIM\n"
        "and DT_INICIO_VR_ANT_PA <= :DATA_FIM\n"
        "order by DT_FIM_VR_ANT_PA");
    st.set("ID", idItemEstoque).set("CAMPO", campo).set("DATA_FIM", run.periodo.Fim());
    auto cur = st.open(dm.Leitura());
    std::optional<std::string> valor;
    if (cur.next())
        if (std::string v = Aparar(Texto(cur, "VALOR_ANTERIOR_PA")); !v.empty()) valor = std::move(v);
    return memo.emplace(chave, std::move(valor)).first->second;
}

std::optional<std::string> DescricaoAnteriorNoFim(TdmPrinc& dm, TExecucao& run, std::int64_t mprima,
                                                  const std::string& produto, const std::string& cor,
                                                  const std::string& tamanho) {
    const std::string chave = Juntar({"MA", std::to_string(mprima), produto, cor, tamanho});
    auto& memo = run.bloco0.consultasItem;
    if (auto it = memo.find(chave); it != memo.end()) return it->second;
    // The valid change that ends first; its description, when it has one.
    std::optional<std::string> valor;
    // The loop stops at the first change whose validity covers the period's end, in the order
    // AlteracoesMPrimaProduto returns. A change with an open start or end never matches. If the
    // matching change has a blank description, the result is none even when a later change has
    // text.
    for (const TAlteracaoMPrimaProduto* a : AlteracoesMPrimaProduto(dm, run, mprima, produto, cor, tamanho)) {
        if (!a->dataFinal || *a->dataFinal < run.periodo.Fim()) continue;
        if (!a->dataInicial || *a->dataInicial > run.periodo.Fim()) continue;
        if (!Vazio(a->descAnterior)) valor = a->descAnterior;
        break;
    }
    return memo.emplace(chave, std::move(valor)).first->second;
}

// An empty product marks a raw-material line.
TItemResolvido ResolverItem(TdmPrinc& dm, TExecucao& run, const std::string& codItem, const TEntrada0200& entrada) {
    return entrada.produto.empty() ? ResolverMPrima(dm, run, codItem, entrada)
                                   : ResolverProduto(dm, run, codItem, entrada);
}

}  // namespace sped
