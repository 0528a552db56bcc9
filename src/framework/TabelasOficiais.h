#pragma once
// The official code tables of the EFD-Contribuições (situations, contribution
// and credit codes, natures of the credit base ...) and, for each coded field
// of a register, the codes it may take, with the periods from or up to which
// a code may be used. Read once from the copy embedded in the program; the
// producers ask it before they write a code, the layout check asks it for
// every coded field of a file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/DataHora.h"

namespace sped {

// What a code is for a field in a period.
enum class TSituacaoCodigo {
    Permitido,      // in the field's list (or the field has none)
    ComAviso,       // taken, but the guide advises against it (the reason in Aviso)
    ForaDaTabela,   // not a code of the field's list
    ForaDoPeriodo,  // a code of the list that the period may not use
};

// A named table of the guide ("4.3.3").
struct TTabelaOficial {
    std::string id;
    std::string nome;                                          // Windows-1252
    std::vector<std::pair<std::string, std::string>> codigos;  // code, description; by code

    bool Contem(std::string_view codigo) const;
    // Empty when the table has no such code.
    std::string Descricao(std::string_view codigo) const;
};

// One code of a field's list and when it may be used.
struct TCodigoPermitido {
    std::string valor;
    std::optional<Dia> desde;  // first period that may use it
    std::optional<Dia> ate;    // last day of the last period that may use it
    std::string aviso;         // not empty: taken, with this warning (Windows-1252)
};

// The codes a field may take: a named table, or a list of its own.
struct TDominioCampo {
    std::string registro, campo;
    std::string tabela, nomeTabela;         // the named table ("4.3.3"); empty for a list of the field's own
    std::vector<TCodigoPermitido> valores;  // by code (a named table's codes copied)

    const TCodigoPermitido* Procurar(std::string_view valor) const;
    TSituacaoCodigo Situacao(std::string_view valor, Dia periodo) const;
    // "tabela 4.3.3 (Código da Situação Tributária referente ao PIS/Pasep)",
    // or "valores do campo" for a list of its own.
    std::string NomeTabela() const;
    // The codes the period may use, for a message: "0, 1, 9"; for a long
    // table only its name.
    std::string Esperado(Dia periodo) const;
};

class TTabelasOficiais {
public:
    // The tables embedded in the program, read on first use.
    static const TTabelasOficiais& Padrao();
    // Tables read from their JSON text (tests). Raises std::runtime_error when
    // the text does not describe them.
    static TTabelasOficiais Ler(std::string_view json);

    // A named table by its id ("4.3.6"); null when there is none.
    const TTabelaOficial* Tabela(std::string_view id) const;
    // The list of field `campo` of register `registro`; null when the field
    // takes any code (or is not a coded field).
    const TDominioCampo* Dominio(std::string_view registro, std::string_view campo) const;

    // Whether `valor` may stand in field `campo` of register `registro` in a
    // file of the period that starts on `periodo`. A field without a list
    // takes anything. The limits are by period, not by layout version: some
    // fall inside a version (IND_NAT_PJ 03-05 from 01/2014).
    TSituacaoCodigo Situacao(std::string_view registro, std::string_view campo, std::string_view valor,
                             Dia periodo) const;
    // Permitido or ComAviso.
    bool Permitido(std::string_view registro, std::string_view campo, std::string_view valor, Dia periodo) const;
    // The name of the field's table ("tabela 4.3.3 (...)"); empty when it has none.
    std::string NomeTabela(std::string_view registro, std::string_view campo) const;

    const std::vector<TDominioCampo>& Dominios() const { return dominios_; }

private:
    std::vector<TTabelaOficial> tabelas_;  // by id
    std::vector<TDominioCampo> dominios_;  // by register, then field
};

}  // namespace sped
