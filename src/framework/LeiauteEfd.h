#pragma once
// The EFD-Contribuições register layout as the official practical guide gives
// it (layout 006, with the field lists of earlier versions where they
// differ). Read once from the copy embedded in the program; the tables are
// shared and never change after that.
#include <array>
#include <cstdint>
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
    std::string pai;                    // empty for 0000 and 9999
    std::string ocorrencia;             // "1", "V", "1:1", "1:N"
    std::string obrigacao;              // "O", "OC", "O (se ...)"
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

private:
    static std::uint32_t Chave(std::string_view codigo);

    std::vector<TRegistroLeiaute> registros_;
    std::vector<std::pair<std::uint32_t, int>> indice_;  // by key, sorted
    std::string ordemBlocos_;
    std::vector<TVersaoLeiaute> versoes_;
};

}  // namespace sped
