#pragma once
// The billing code object: the code and description under which a product
// variant (padronização, size, bar code) is invoiced, by the establishment's
// grouping form, the billing table PRODUTO_COD_DESC_FAT and, where the
// installation keeps them, the stock items (created when missing).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sped {

class TdmPrinc;

class ErroProdutoFat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Installation settings of the object, read once for the program.
struct TConfigProdutoFat {
    bool descComCodProd = true;         // EMISNOTA / DESC_COM_COD_PROD unless "N"
    bool todosGruposCliente = false;    // EMISNOTA / COD_DESC_FAT_TODOS_GR_CLIENTE = "S"
    std::vector<int> filiaisTabelaFat;  // EMISNOTA / FILIAL_GERAR_COD_DESC_FAT; empty: all
    bool gerarItemEstoque = false;      // EMISNOTA / GERAR_DESC_PROD_ITEM_EST = "S"
    std::string nomeEmpresa;            // CONFIG / NOME_EMPRESA

    bool FilialUsaTabelaFat(int filial) const;
};

// "1, 3,5" -> 1, 3, 5; entries that are not whole numbers are ignored.
std::vector<int> InterpretarListaFiliais(const std::string& lista);

class TProdutoFat {
public:
    explicit TProdutoFat(TdmPrinc& dm) : dm_(dm) {}

    // Loads the establishment's grouping form and, the first time, the
    // installation settings.
    void DefinirFilial(int codFilial);
    // Loads the product's create-stock-items switch (its row is read once).
    void DefinirProduto(const std::string& produto);
    void DefinirPadroniz(const std::string& v) { Alterar(padroniz_, v); }
    void DefinirTamanho(const std::string& v) { Alterar(tamanho_, v); }
    void DefinirDescProduto(const std::string& v) { Alterar(descProduto_, v); }
    void DefinirDescPadroniz(const std::string& v) { Alterar(descPadroniz_, v); }
    void DefinirCodBarras(const std::string& v) { Alterar(codBarras_, v); }
    void DefinirLigacaoMPrima(std::int64_t v);

    // Code and description of the current state (computed when it changed).
    const std::string& Codigo();
    const std::string& Descricao();
    // Forgets the result, so that the next read computes again (the billing
    // table or the stock items may have changed since).
    void Invalidar() { calculado_ = false; }
    // Puts back a result computed earlier for the same state, so that it is
    // not computed (nor its stock item looked up) again.
    void RestaurarResultado(std::string codigo, std::string descricao);

    int filial() const { return filial_; }
    const std::string& produto() const { return produto_; }
    const std::string& padroniz() const { return padroniz_; }
    const std::string& tamanho() const { return tamanho_; }
    const std::string& descProduto() const { return descProduto_; }
    const std::string& descPadroniz() const { return descPadroniz_; }
    const std::string& codBarras() const { return codBarras_; }
    std::int64_t ligacaoMPrima() const { return ligacaoMPrima_; }
    const std::string& formaAgrup() const { return formaAgrup_; }
    bool gerarItemEstoque() const { return gerarItemEstoque_; }
    const TConfigProdutoFat& config() const { return *config_; }

private:
    void Alterar(std::string& campo, const std::string& v);
    void CarregarConfig();
    void Calcular();
    bool LerTabelaFaturamento(const std::string& tamanho);
    void Compor(const std::string& tamanho);
    void BuscarOuCriarItemEstoque();

    TdmPrinc& dm_;
    std::optional<TConfigProdutoFat> config_;
    std::map<std::string, bool> itemEstoquePorProduto_;  // GERAR_DESC_FAT_PROD_ITEM_EST_PR = "S"

    int filial_ = 0;
    std::string formaAgrup_;
    std::string produto_;
    bool gerarItemEstoque_ = false;
    std::string padroniz_;
    std::string tamanho_;
    std::string descProduto_;
    std::string descPadroniz_;
    std::string codBarras_;
    std::int64_t ligacaoMPrima_ = 0;

    bool calculado_ = false;
    std::string codigo_;
    std::string descricao_;
};

}  // namespace sped
