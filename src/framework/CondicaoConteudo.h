#pragma once
// A condition of the content rules resolved against the layout of the file's
// version: each clause knows where its value stands (the line itself, an open
// ancestor, a register of one line per file, the period).
#include <string>
#include <string_view>
#include <vector>

#include "framework/RegrasConteudo.h"
#include "framework/VerificacaoEfd.h"

namespace sped {

class TCondicaoResolvida {
public:
    // False when a field it reads is not in the version (the rule does not apply).
    bool Resolver(const TCondicao& c, int indiceLinha, const TContextoVerificacao& ctx);
    bool Vale(const TLinhaEfd& l, const TContextoVerificacao& ctx) const;
    bool Vazia() const { return clausulas_.empty(); }

private:
    struct TClausulaResolvida {
        TClausula::TOperador operador;
        int fonte = -1;  // -1 the line itself; else the register it reads
        int pos = -1;
        bool numerica = false;  // an amount or rate: compared as numbers
        std::vector<std::string> valores;
        std::vector<std::uint64_t> empacotados;  // the values as Empacotado, when all are short
        std::vector<TValor> numeros;
        Dia mes{};
    };
    bool Vale(const TClausulaResolvida& c, std::string_view v) const;

    std::vector<TClausulaResolvida> clausulas_;
};

// Whether a field is an amount or rate (a number with decimals), whose
// values compare as numbers.
bool CampoNumerico(const TContextoVerificacao& ctx, int indice, int pos);

}  // namespace sped
