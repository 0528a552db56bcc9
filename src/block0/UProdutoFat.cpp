/*
 * Builds the billing code and description of a product line. CodigoFaturamento feeds a TProdutoFat
 * shared through dm with the branch, product and line fields. The setters shown here clear
 * calculado_ only when a value changes, and Codigo or Descricao then recompute lazily. A recompute
 * first tries the billing table; otherwise it composes product, padroniz and size by the branch's
 * grouping form and may find or insert a stock item with that code. PARAM and CONFIG settings are
 * read once, on first use. Results are memoized per branch and line in run.bloco0, then restored
 * on a repeat.
 */
#include "block0/UProdutoFat.h"

#include <charconv>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "db/LeituraValores.h"
#include "support/Datas.h"

namespace sped {
namespace {

// These are the grouping forms under which the size takes part in the code.
bool FormaUsaTamanho(const std::string& forma) {
    return forma == "PRODPADTAM" || forma == "PRODPADTAMST" || forma == "PRODPADTAMCB" || forma == "PRODPADTAMREF";
}

// A setting of PARAM; a failure to read the table names it before the
// database's own message.
std::string LerConfiguracao(TdmPrinc& dm, const char* grupo, const char* chave) {
    try {
        return dm.LerParametro(grupo, chave);
    } catch (const db::DbError& e) {
        throw db::DbError(std::string("Erro ao abrir a tabela PARAM\n") + e.what(), e.statement(), e.location());
    }
}

// The branch comes first, so the same line under two branches gets two entries. The 0x1f
// separators keep the fields apart.
std::string ChaveFaturamento(int filial, const std::string& produto, const std::string& padroniz,
                             const std::string& codBarrasLinha, const std::string& tamanho) {
    std::string chave = std::to_string(filial);
    for (const std::string* s : {&produto, &padroniz, &codBarrasLinha, &tamanho}) {
        chave += '\x1f';
        chave += *s;
    }
    return chave;
}

}  // namespace

// Reads comma-separated branch numbers: " 1, 3,x,,5 " gives {1, 3, 5}, and blank or non-numeric
// items are dropped. The loop allows inicio to equal the size, so the text after the last comma is
// still read. An empty string gives an empty list.
std::vector<int> InterpretarListaFiliais(const std::string& lista) {
    std::vector<int> filiais;
    std::size_t inicio = 0;
    while (inicio <= lista.size()) {
        std::size_t fim = lista.find(',', inicio);
        if (fim == std::string::npos) fim = lista.size();
        const std::string item = Aparar(std::string_view(lista).substr(inicio, fim - inicio));
        int v = 0;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        if (!item.empty() && ec == std::errc{} && p == item.data() + item.size()) filiais.push_back(v);
        inicio = fim + 1;
    }
    return filiais;
}

bool TConfigProdutoFat::FilialUsaTabelaFat(int filial) const {
    // An empty list means every branch uses the billing table.
    if (filiaisTabelaFat.empty()) return true;
    for (int f : filiaisTabelaFat)
        if (f == filial) return true;
    return false;
}

// Only a real change invalidates, so setting the same value again keeps the computed result.
void TProdutoFat::Alterar(std::string& campo, const std::string& v) {
    if (campo == v) return;
    campo = v;
    calculado_ = false;
}

void TProdutoFat::CarregarConfig() {
    TConfigProdutoFat c;
    // DESC_COM_COD_PROD is on unless it is exactly "N". The other switches are on only when they
    // are exactly "S".
    c.descComCodProd = LerConfiguracao(dm_, "EMISNOTA", "DESC_COM_COD_PROD") != "N";
    c.todosGruposCliente = LerConfiguracao(dm_, "EMISNOTA", "COD_DESC_FAT_TODOS_GR_CLIENTE") == "S";
    c.filiaisTabelaFat = InterpretarListaFiliais(LerConfiguracao(dm_, "EMISNOTA", "FILIAL_GERAR_COD_DESC_FAT"));
    c.gerarItemEstoque = LerConfiguracao(dm_, "EMISNOTA", "GERAR_DESC_PROD_ITEM_EST") == "S";
    db::Statement& st = dm_.Consulta("SELECT NOME_EMPRESA FROM CONFIG");
    auto cur = st.open(dm_.Leitura());
    if (cur.next()) c.nomeEmpresa = Aparar(Texto(cur, "NOME_EMPRESA"));
    // config_ is assigned only after every read succeeds. If a read throws, it stays unset and the
    // next call reads again.
    config_ = std::move(c);
}

void TProdutoFat::DefinirFilial(int codFilial) {
    if (!config_) CarregarConfig();
    const TFilial* f = dm_.cdsFil.Localizar(codFilial);
    // An unknown branch gets an empty grouping form, which composes the plain product or padroniz
    // code.
    const std::string forma = f ? Aparar(f->EMISNOTA_FORMA_AGRUP_ITENS_FI) : std::string();
    if (codFilial != filial_ || forma != formaAgrup_) calculado_ = false;
    filial_ = codFilial;
    formaAgrup_ = forma;
}

void TProdutoFat::DefinirProduto(const std::string& produto) {
    if (!config_) CarregarConfig();
    // The PARAM switch turns stock items on for every product. Otherwise each product's own flag
    // decides; it is read once per product, and an unknown product counts as off.
    bool gerar = config_->gerarItemEstoque;
    if (!gerar) {
        auto it = itemEstoquePorProduto_.find(produto);
        if (it == itemEstoquePorProduto_.end()) {
            db::Statement& st = dm_.Consulta("select * from PRODUTO where COD_PR = :COD");
            st.set("COD", produto);
            auto cur = st.open(dm_.Leitura());
            const bool s = cur.next() && Aparar(Texto(cur, "GERAR_DESC_FAT_PROD_ITEM_EST_PR")) == "S";
            it = itemEstoquePorProduto_.emplace(produto, s).first;
        }
        gerar = it->second;
    }
    if (gerar != gerarItemEstoque_) calculado_ = false;
    gerarItemEstoque_ = gerar;
    Alterar(produto_, produto);
}

void TProdutoFat::DefinirLigacaoMPrima(std::int64_t v) {
    if (v == ligacaoMPrima_) return;
    ligacaoMPrima_ = v;
    calculado_ = false;
}

const std::string& TProdutoFat::Codigo() {
    if (!calculado_) Calcular();
    return codigo_;
}

const std::string& TProdutoFat::Descricao() {
    if (!calculado_) Calcular();
    return descricao_;
}

// Puts back a memoized result without recomputing. The inputs must already match it, and
// CodigoFaturamento sets them before calling this.
void TProdutoFat::RestaurarResultado(std::string codigo, std::string descricao) {
    codigo_ = std::move(codigo);
    descricao_ = std::move(descricao);
    calculado_ = true;
}

void TProdutoFat::Calcular() {
    // A zero branch means DefinirFilial was never called.
    if (filial_ == 0) throw ErroProdutoFat("Obj. ProdutoFat: Filial não informada.");
    if (!config_) CarregarConfig();
    const std::string tamanho = FormaUsaTamanho(formaAgrup_) ? tamanho_ : std::string();
    codigo_.clear();
    descricao_.clear();
    // The billing table is kept per customer group; with every group in use
    // the empty group says nothing about the invoice, so it is not asked.
    const bool tabelaFat = config_->FilialUsaTabelaFat(filial_) && !config_->todosGruposCliente;
    // When the table has a row, its code and description are used as stored, and no stock item is
    // sought or created.
    if (!(tabelaFat && LerTabelaFaturamento(tamanho))) {
        Compor(tamanho);
        if (gerarItemEstoque_ && !codigo_.empty()) BuscarOuCriarItemEstoque();
    }
    calculado_ = true;
}

bool TProdutoFat::LerTabelaFaturamento(const std::string& tamanho) {
    static const std::string sql =
        "SELECT FIRST 1 SKIP 0 COD_FATUR_PF, DESC_FATUR_PF\n"
        "FROM PRODUTO_COD_DESC_FAT\n"
        "WHERE GRUPO_CL_PF = :GRUPO\n"
        "AND PRODUTO_PF = :PRODUTO\n"
        "AND PADRONIZ_PF = :PADRONIZ";
    static const std::string sqlTamanho = sql + "\nAND TAM_PF = :TAM";
    db::Statement& st = dm_.Consulta(tamanho.empty() ? sql : sqlTamanho);
    // The group is always bound as empty, matching the reason given in Calcular.
    st.set("GRUPO", std::string()).set("PRODUTO", produto_).set("PADRONIZ", padroniz_);
    if (!tamanho.empty()) st.set("TAM", tamanho);
    auto cur = st.open(dm_.Leitura());
    if (!cur.next()) return false;
    codigo_ = Texto(cur, "COD_FATUR_PF");
    descricao_ = Texto(cur, "DESC_FATUR_PF");
    return true;
}

void TProdutoFat::Compor(const std::string& tamanho) {
    const std::string& p = produto_;
    const std::string& pad = padroniz_;
    const std::string& pd = descProduto_;
    const std::string& ppd = descPadroniz_;
    const std::string& empresa = config_->nomeEmpresa;
    const std::string pps = p + "." + pad + "." + tamanho;

    // Without a size, product "100" with padroniz "02" gives "100.02" when a raw-material link is
    // set, and "10002" otherwise. The description is "<product> <padroniz>". With no padroniz, the
    // code is just "100".
    if (tamanho.empty()) {
        if (!pad.empty()) {
            // Products made from a raw material keep the dot, so that their
            // codes do not meet the plain raw-material numbers.
            codigo_ = p + (ligacaoMPrima_ > 0 ? "." : "") + pad;
            descricao_ = pd + " " + ppd;
        } else {
            codigo_ = p;
            descricao_ = pd;
        }
        return;
    }

    auto descricaoRef = [&]() -> std::string {
        // With size "38": the result is "<product> <padroniz> 38" when the switch is off. When it
        // is on, " REF 100.02.38" is added, and one installation writes "NUM.38" instead of "38".
        if (!config_->descComCodProd) return pd + " " + ppd + " " + tamanho;
        if (empresa == "PELVARO") return pd + " " + ppd + " NUM." + tamanho + " REF " + pps;
        return pd + " " + ppd + " " + tamanho + " REF " + pps;
    };
    // PRODPADTAMST gives "100.02", while the other size forms give "100.02.38". PRODPADTAMCB
    // without a barcode falls through to that last case.
    if (formaAgrup_ == "PRODPADTAMREF") {
        codigo_ = pps;
        descricao_ = descricaoRef();
    } else if (formaAgrup_ == "PRODPADTAMCB" && !codBarras_.empty()) {
        codigo_ = codBarras_;
        descricao_ = empresa == "TIRSEN" ? pd + " " + ppd + " " + tamanho + " REF " + p : descricaoRef();
    } else {
        codigo_ = formaAgrup_ == "PRODPADTAMST" ? p + "." + pad : pps;
        descricao_ = pd + " " + ppd + " " + tamanho;
    }
}

void TProdutoFat::BuscarOuCriarItemEstoque() {
    db::Statement& busca = dm_.Consulta("SELECT ID_PI, DESCRICAO_PI FROM PROD_ITEM_ESTOQUE WHERE CODIGO_PI = :CODIGO");
    busca.set("CODIGO", codigo_);
    {
        auto cur = busca.open(dm_.Leitura());
        if (cur.next()) {
            // An existing stock item is never created again, even when it
            // has no description of its own.
            const std::string descricao = Texto(cur, "DESCRICAO_PI");
            // Only a stored description that is not blank replaces the composed one.
            if (!Aparar(descricao).empty()) descricao_ = descricao;
            return;
        }
    }
    // The new id is drawn in the same transaction as the insert, so both are committed together.
    // An empty padroniz or size is stored as "*", and the time is cut to whole seconds.
    db::Statement& gerador = dm_.Consulta("select gen_id(ID_PROD_ITEM_ESTOQUE, 1) from rdb$database");
    db::Statement& insere = dm_.Consulta(
        "insert into PROD_ITEM_ESTOQUE(ID_PI,PROD_PI,PADRON_PI,TAMANHO_PI,CODIGO_PI,DESCRICAO_PI,DATA_INCLUSAO_PI,"
        "STATUS_PI,USUARIO_INCLUSAO_PI)\n"
        "values (:ID, :PROD, :PADRON, :TAMANHO, :CODIGO, :DESCRICAO, :DATA_INCLUSAO, 'A', 'AUTOMATICO')");
    auto tx = dm_.sqlCon().begin();
    std::int64_t id = 0;
    {
        auto cur = gerador.open(tx);
        cur.next();
        id = cur.getInt(0);
    }
    const std::string tamanho = FormaUsaTamanho(formaAgrup_) ? tamanho_ : std::string();
    insere.set("ID", id)
        .set("PROD", produto_)
        .set("PADRON", padroniz_.empty() ? std::string("*") : padroniz_)
        .set("TAMANHO", tamanho.empty() ? std::string("*") : tamanho)
        .set("CODIGO", codigo_)
        .set("DESCRICAO", descricao_)
        .set("DATA_INCLUSAO", DataHora(std::chrono::floor<std::chrono::seconds>(AgoraLocal())));
    insere.execute(tx);
    tx.commit();
}

std::string CodigoFaturamento(TdmPrinc& dm, TExecucao& run, const std::string& produto, const std::string& padroniz,
                              const std::string& codBarrasLinha, const std::string& tamanho) {
    auto& estado = run.bloco0;
    // The object is created on first use and kept in dm. This lets DescricaoProduto in item
    // resolution read the last product set here.
    if (!dm.produtoFat) dm.produtoFat = std::make_shared<TProdutoFat>(dm);
    TProdutoFat& fat = *dm.produtoFat;
    const int filial = run.parametros.FILIAL;
    fat.DefinirFilial(filial);
    fat.DefinirProduto(produto);

    const std::string chave = ChaveFaturamento(filial, produto, padroniz, codBarrasLinha, tamanho);
    // A hit restores every input before the result, so fat's state matches this line just as it
    // would after a fresh computation.
    if (auto it = estado.codigosFaturamento.find(chave); it != estado.codigosFaturamento.end()) {
        const TFaturamentoMemorizado& m = it->second;
        fat.DefinirPadroniz(m.padroniz);
        fat.DefinirTamanho(m.tamanho);
        fat.DefinirDescProduto(m.descProduto);
        fat.DefinirDescPadroniz(m.descPadroniz);
        fat.DefinirCodBarras(m.codBarras);
        fat.DefinirLigacaoMPrima(m.ligacaoMPrima);
        fat.RestaurarResultado(m.codigo, m.descricao);
        return m.codigo;
    }

    const std::string& forma = run.parametros.FORMA_AGRUP_ITENS;
    // Under PROD grouping, padroniz and size are dropped. Otherwise the size is used, trimmed,
    // only when there is a padroniz.
    const bool agrupaProduto = forma == "PROD";
    fat.DefinirPadroniz(agrupaProduto ? std::string() : padroniz);
    fat.DefinirTamanho(!agrupaProduto && !padroniz.empty() ? Aparar(tamanho) : std::string());

    // An unknown product leaves nothing of the previous line's product.
    const TProduto* pr = dm.caches.Produto(produto);
    fat.DefinirLigacaoMPrima(pr ? InteiroDeValor(db::Value{pr->COD_MPRIMA_PR}) : 0);
    fat.DefinirDescProduto(pr ? (!pr->DESCNF_PR.empty() ? pr->DESCNF_PR : pr->DESC_PR) : std::string());
    const TPadronizProduto* pp = dm.caches.Padroniz(produto, padroniz);
    fat.DefinirDescPadroniz(pp ? pp->DESC_PP : std::string());

    std::string codBarras;
    // Under barcode grouping, the line's own barcode is preferred. Otherwise the first barcode
    // registered for product, padroniz and size is used, with its check digit appended.
    if (forma == "PRODPADTAMCB") {
        codBarras = codBarrasLinha;
        if (codBarras.empty()) {
            db::Statement& st = dm.Consulta(
                "SELECT CODIGO_CB || DV_CB AS CODBARRA\n"
                "FROM CODBARRA C\n"
                "WHERE C.PRODUTO_CB = :PRODUTO\n"
                "AND C.PADRON_CB = :PADRON\n"
                "AND C.TAMANHO_CB = :TAM");
            st.set("PRODUTO", produto).set("PADRON", padroniz).set("TAM", tamanho);
            auto cur = st.open(dm.Leitura());
            if (cur.next()) codBarras = Texto(cur, "CODBARRA");
        }
    }
    fat.DefinirCodBarras(codBarras);

    // Forces a fresh computation for this new key even when every input equals the previous state.
    fat.Invalidar();
    const std::string codigo = fat.Codigo();
    // The memo stores fat's own values after the setters ran, such as the emptied padroniz under
    // PROD, so a later restore reproduces exactly this state.
    estado.codigosFaturamento.emplace(
        chave, TFaturamentoMemorizado{fat.padroniz(), fat.tamanho(), fat.descProduto(), fat.descPadroniz(),
                                      fat.codBarras(), fat.ligacaoMPrima(), codigo, fat.Descricao()});
    return codigo;
}

}  // namespace sped
