#pragma once
// The EFD-Contribuições register layout as the official practical guide gives
// it (layout 006, with the field lists of earlier versions where they
// differ). Read once from the copy embedded in the program; the tables are
// shared and never change after that.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/DataHora.h"

namespace sped {

// What a field holds, beyond its type and size: the checks that follow.
enum class TFormaCampo : std::uint8_t {
    Texto,      // alphanumeric
    Numero,     // digits, optionally a comma and at most the declared decimals
    Data,       // ddmmaaaa, a day that exists
    MesAno,     // mmaaaa
    Cnpj,       // 14 digits with valid check digits
    Cpf,        // 11 digits with valid check digits
    Uf,         // one of the 27 states
    Municipio,  // 7 digits
};

struct TCampoLeiaute {
    std::string nome;
    char tipo = 'C';     // 'C' alphanumeric, 'N' numeric
    int tamanho = 0;     // maximum length (digits for numbers); 0 = no maximum
    bool exato = false;  // the length must be exactly `tamanho`
    int decimais = -1;   // -1 = integer (no comma allowed)
    bool obrigatorio = false;
    TFormaCampo forma = TFormaCampo::Texto;
};

struct TRegistroLeiaute {
    std::string codigo;
    char bloco = '0';
    int nivel = 0;
    std::string pai;         // empty for 0000 and 9999
    std::string ocorrencia;  // "1", "V", "1:1", "1:N"
    std::string obrigacao;   // "O", "OC", "O (se ...)"
    // Opens an establishment's part of its block (0140, C010, D010, P010).
    bool estabelecimento = false;
    std::vector<TCampoLeiaute> campos;  // the current layout's list
    // Earlier lists: used when the file's COD_VER is at most `codVerMaximo`;
    // ascending.
    struct TVersao {
        int codVerMaximo;
        std::vector<TCampoLeiaute> campos;
    };
    std::vector<TVersao> versoes;

    // The field list for a file of layout `codVer`.
    const std::vector<TCampoLeiaute>& CamposDaVersao(int codVer) const;
};

class TNovoRegistro;

// Where the lines of a register go in the file, from the layout's register
// tree. The family is the register itself at level 2 or above, else its
// level-2 ancestor, by its rank in file order (block order, then the layout's
// order inside the block). A family opened by an establishment register
// (0140, C010 ...) is kept once per establishment, and inside an
// establishment's part the lines go by group: the establishment register
// itself first (0), then each level-3 ancestor's lines by that register's
// rank (0150 after 0145, C500 and its details after the C100 family). The
// other families have a single group. Lines of one group keep the order in
// which they were added.
struct TLugarRegistro {
    std::uint16_t familia = 0;
    bool porEstabelecimento = false;
    std::uint16_t grupo = 0;

    bool operator==(const TLugarRegistro&) const = default;
};

struct TVersaoLeiaute {
    int codVer;
    Dia inicio;  // first period of the version
};

class TLeiauteEfd {
public:
    // The layout embedded in the program, read on first use.
    static const TLeiauteEfd& Padrao();
    // A layout read from its JSON text (tests). Raises std::runtime_error when
    // the text does not describe a layout.
    static TLeiauteEfd Ler(std::string_view json);

    // Index of a register by its four-character code; -1 when the layout
    // does not know it.
    int Indice(std::string_view codigo) const;
    const TRegistroLeiaute& Registro(int indice) const { return registros_[static_cast<std::size_t>(indice)]; }
    std::size_t Quantidade() const { return registros_.size(); }

    // Blocks in file order ("0ACDFIMP19").
    const std::string& OrdemBlocos() const { return ordemBlocos_; }
    const std::vector<TVersaoLeiaute>& Versoes() const { return versoes_; }
    // The version a file takes for a period that ends on `fimPeriodo`: the
    // last version that starts on or before it (before the first version,
    // the last of those that start first).
    int VersaoDoPeriodo(Dia fimPeriodo) const;
    // The first period of a block that did not always exist (Block I from
    // 07/2013); none for the blocks every file has.
    std::optional<Dia> InicioBloco(char bloco) const;
    // The place of register `codigo` in the file; a code the layout does not
    // know goes where 0000 goes.
    TLugarRegistro Lugar(std::string_view codigo) const;
    // A new register `codigo` of layout `codVer` (framework/NovoRegistro.h).
    TNovoRegistro Novo(std::string_view codigo, int codVer) const;
    // Whether register `codigo` has the field `campo` in layout `codVer`.
    bool TemCampo(std::string_view codigo, int codVer, std::string_view campo) const;

private:
    static std::uint32_t Chave(std::string_view codigo);

    void CalcularLugares(const std::vector<int>& ordemNoTexto);

    std::vector<TRegistroLeiaute> registros_;
    std::vector<TLugarRegistro> lugares_;                // by register index
    std::vector<std::pair<std::uint32_t, int>> indice_;  // by key, sorted
    std::string ordemBlocos_;
    std::vector<TVersaoLeiaute> versoes_;
    std::vector<std::pair<char, Dia>> iniciosBlocos_;
};

}  // namespace sped
