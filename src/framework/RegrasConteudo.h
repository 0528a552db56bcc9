#pragma once
// What the layout check reads besides the register layout and the code
// tables: which register defines each code and where it is known, how a line
// is named to the accountant, and the content rules of the official
// validator that are a matter of data (required and empty fields under a
// condition, formulas, base x rate, sums over children, required children,
// keys that may not repeat ...). Read once from the copy embedded in the
// program (layout/regras-conteudo.json); the checkers resolve the field names
// against the layout of the file's version.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/DataHora.h"

namespace sped {

enum class TSeveridade : std::uint8_t {
    Erro,   // the official validator rejects the file
    Aviso,  // a filling instruction: the official program may only warn
};

// One clause of a condition: "[REG.]CAMPO op valores", or the period.
struct TClausula {
    enum class TOperador : std::uint8_t {
        Igual,         // one of the values
        Diferente,     // none of them
        Maior,         // a number above the value
        Prefixo,       // begins with one of the values
        Sufixo,        // ends with one of them
        Vazio,         // the field is empty
        Preenchido,    // the field is not empty
        PeriodoDesde,  // the file's period starts on or after the month
        PeriodoAntes,  // the file's period starts before the month
    };
    std::string registro;  // empty: the line's own register
    std::string campo;     // empty for the period
    TOperador operador = TOperador::Igual;
    std::vector<std::string> valores;  // ranges "50..66" already spread
    Dia mes{};                         // for the period
};

struct TCondicao {
    std::vector<TClausula> clausulas;  // all must hold; none: always
    std::string texto;                 // as written, for the messages
    bool Vazia() const { return clausulas.empty(); }
};

// Reads "COD_INC_TRIB=1 3 e IND_APRO_CRED=2". Raises std::runtime_error.
TCondicao LerCondicao(std::string_view texto);

struct TRegraConteudo {
    std::string regra;     // "C170.VL_PIS"
    std::string registro;  // "*" for every register but those of `exceto`
    std::vector<std::string> exceto;
    TSeveridade severidade = TSeveridade::Erro;
    TCondicao se;
};

// Fields that must be filled, empty, zero, above zero or differ, when `se` holds.
struct TRegraCampos : TRegraConteudo {
    std::vector<std::string> campos;
    bool mesmoVazio = false;  // positivos: an empty field counts as zero
};

// A field's value must (or, with `exceto`, may not) be one of `valores`.
struct TRegraValores : TRegraConteudo {
    std::string campo;
    std::vector<std::string> valores;
    bool proibidos = false;
};

// campo compared with a sum and difference of fields of the same line.
struct TRegraFormula : TRegraConteudo {
    enum class TComparacao : std::uint8_t { Igual, Ate, Menor, Minimo };
    std::string campo;
    TComparacao comparacao = TComparacao::Igual;
    std::vector<std::pair<int, std::string>> termos;  // sign, field
    std::string expressao;
};

// campo = base x aliquota / 100, or quantidade x aliquotaQuantidade.
struct TRegraProduto : TRegraConteudo {
    std::string campo;
    std::vector<std::string> bases;  // the first that the version has
    std::string aliquota, quantidade, aliquotaQuantidade;
};

// campo = the sum of de.campo over the children (or the whole file).
struct TRegraSoma : TRegraConteudo {
    std::string campo;
    std::string deRegistro, deCampo;
    TCondicao deSe;
    bool arquivo = false;
    bool soComFilhos = false;
};

// Registers that must follow the line as children (or be in the file).
struct TRegraFilhos : TRegraConteudo {
    std::vector<std::string> filhos;
    bool arquivo = false;
};

// A register the file may not have when `se` holds.
using TRegraProibido = TRegraConteudo;

struct TRegraChave : TRegraConteudo {
    enum class TEscopo : std::uint8_t { Arquivo, Estabelecimento, Pai };
    std::vector<std::string> campos;
    std::map<std::string, TCondicao> camposSe;  // a field that is part of the key only when its clause holds
    TEscopo escopo = TEscopo::Arquivo;
};

// Dates of a document: one of them in the period, the second not before the first.
struct TRegraDatas : TRegraConteudo {
    std::vector<std::string> campos;
    bool ordem = false;
};

// An electronic document's access key against the document's own fields.
struct TRegraChaveAcesso : TRegraConteudo {
    std::string campo, modelo, serie, numero;
    TCondicao propria;          // issued by the establishment itself
    bool raizEmitente = false;  // the issuer's CNPJ root is checked for third parties too
};

// One tax's registers and fields in Block M and in the documents.
struct TTributoRegras {
    std::string nome;
    std::string credito, detalhe, apuracao, contribuicao, receitas;
    std::string cst, aliquota, base, baseTotalDetalhe;
    std::vector<std::string> documentosCredito;
};

// What the Block M totals read: the taxes, which situations are credits,
// taxed revenue and revenue without contribution, and which contribution
// codes each total of the period takes.
struct TRegrasTributos {
    std::vector<std::string> cstCredito, cstContribuicao, cstSemContribuicao;
    std::vector<std::string> contribuicaoNaoCumulativa, contribuicaoCumulativa;
    std::string itens, valorItem;
    std::vector<TTributoRegras> lista;
};

struct TDefinicaoCodigo {
    std::string campo, registro;
    bool porEstabelecimento = true;
};

class TRegrasConteudo {
public:
    // The rules embedded in the program, read on first use.
    static const TRegrasConteudo& Padrao();
    // Rules read from their JSON text (tests). Raises std::runtime_error.
    static TRegrasConteudo Ler(std::string_view json);

    // The register and field that carry an establishment's CNPJ and open its
    // part of Block 0; the registers that open its part of a document block.
    std::pair<std::string, std::string> definicaoEstabelecimento;
    std::vector<std::pair<std::string, std::string>> aberturasEstabelecimento;
    std::vector<TDefinicaoCodigo> codigos;
    std::map<std::string, std::string> descritores;  // register -> "modelo {COD_MOD}, ..." (Windows-1252)
    std::vector<std::string> datasAteOFim;
    std::vector<TRegraDatas> datasNoPeriodo, datasDocumentos;
    std::map<std::string, std::string> ufIbge;  // "SP" -> "35"
    std::vector<TRegraChaveAcesso> chavesAcesso;
    std::vector<TRegraCampos> obrigatorios, vazios, zeros, positivos, diferentes;
    std::vector<TRegraValores> valores;
    std::vector<TRegraFormula> formulas;
    std::vector<TRegraProduto> produtos;
    std::vector<TRegraSoma> somas;
    std::vector<TRegraFilhos> filhos;
    std::vector<TRegraProibido> proibidos;
    std::vector<TRegraChave> chaves;
    TRegrasTributos tributos;

    // The code a field names, when it names one ("COD_ITEM" -> 0200).
    const TDefinicaoCodigo* Codigo(std::string_view campo) const;
};

}  // namespace sped
