#pragma once
// What the checkers of a file share. The driver (ValidadorLeiaute) reads the
// bytes, splits each line into its fields and hands it to each checker in
// turn; the context holds what the whole file fixes (the layout version, the
// period, the establishment a line belongs to, the open parent lines) and
// collects the problems.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/LeiauteEfd.h"
#include "framework/RegrasConteudo.h"
#include "framework/TabelasOficiais.h"
#include "framework/ValidadorLeiaute.h"
#include "support/Valor.h"

namespace sped {

// A register code as a number: four bytes, 0 for anything else.
constexpr std::uint32_t ChaveCodigo(std::string_view codigo) {
    if (codigo.size() != 4) return 0;
    std::uint32_t k = 0;
    for (char ch : codigo) k = (k << 8) | static_cast<unsigned char>(ch);
    return k;
}

// The line at hand, split into its fields (REG first). Valid during the call.
struct TLinhaEfd {
    std::int64_t numero = 0;
    std::string_view reg;
    int indice = -1;  // in the layout; -1 for a code it does not know
    int nivel = -1;   // the register's level in the layout
    std::span<const std::string_view> campos;
    bool legivel = false;        // bytes, pipes and register code right
    bool contagemCerta = false;  // as many fields as the file's version has
    // Bit i of word i / 64: byte i of the line is no digit (for the shape checks).
    const std::uint64_t* naoDigito = nullptr;
    const char* base = nullptr;  // the line's first byte

    // The field at position `pos` (0 = REG); empty when the line has none there.
    std::string_view Campo(int pos) const {
        return pos >= 0 && static_cast<std::size_t>(pos) < campos.size() ? campos[static_cast<std::size_t>(pos)]
                                                                         : std::string_view();
    }
    // Whether its fields can be read by the layout's positions.
    bool Completa() const { return legivel && contagemCerta && indice >= 0; }
};

// A line kept after its bytes are gone: an open parent, a register of one
// line per file.
class TLinhaGuardada {
public:
    void Guardar(const TLinhaEfd& l);
    void Esquecer() { indice = -1; }
    std::string_view Campo(int pos) const;

    int indice = -1;
    std::int64_t numero = 0;

private:
    std::string texto_;
    std::vector<std::uint32_t> fins_;  // where each field ends in texto_
};

// A short value (up to 7 bytes) as one number, its length in the top byte, so
// that codes compare without comparing bytes; 0 for a longer value.
inline std::uint64_t Empacotado(std::string_view v) {
    if (v.size() > 7) return 0;
    std::uint64_t k = static_cast<std::uint64_t>(v.size()) << 56;
    for (std::size_t i = 0; i < v.size(); ++i)
        k |= static_cast<std::uint64_t>(static_cast<unsigned char>(v[i])) << (8 * i);
    return k;
}

// An amount or count of a field: empty is zero; no value for text that is no
// number of the layout's shape (a sign, a point, letters).
std::optional<TValor> LerNumero(std::string_view v);
// "1,6500" and "1,65" alike: the digits without the zeros that say nothing.
std::string NumeroNormalizado(std::string_view v);
// "1234,50" for a message.
std::string TextoValor(TValor v);

class TContextoVerificacao {
public:
    TContextoVerificacao(const TLeiauteEfd& leiaute, const TTabelasOficiais& tabelas, const TRegrasConteudo& regras,
                         std::size_t limite);

    const TLeiauteEfd& leiaute;
    const TTabelasOficiais& tabelas;
    const TRegrasConteudo& regras;

    // The file's layout version and period (0000), once read.
    int codVer = 6;
    std::optional<Dia> dtIni, dtFin;
    // The period's first day, or a day of the current layout when 0000 gave none.
    Dia Periodo() const;
    bool PeriodoConhecido() const { return dtIni && dtFin; }

    // The field list of a register in the file's version, and a field's position in it (-1: not there).
    const std::vector<TCampoLeiaute>& Campos(int indice) const { return *campos_[static_cast<std::size_t>(indice)]; }
    int Posicao(int indice, std::string_view campo) const;
    int Posicao(std::string_view registro, std::string_view campo) const;
    bool Unico(int indice) const { return unico_[static_cast<std::size_t>(indice)] != 0; }

    // The establishment (CNPJ) whose part of the file the line at hand is in:
    // the last 0140 in Block 0, the last C010/D010/P010 in a document block.
    std::string estabelecimento0, estabelecimentoDoc;
    bool EmDocumento() const { return emDocumento_; }
    const std::string& Estabelecimento() const { return emDocumento_ ? estabelecimentoDoc : estabelecimento0; }

    // A register of one line per file, or an open ancestor of the line at
    // hand (the line itself included); null when there is none.
    const TLinhaGuardada* Aberta(int indice) const;
    // The value of a field of such a line; empty when there is none.
    std::string_view ValorDe(int indice, int pos) const;

    // What the accountant looks up for the line at hand: the document and
    // item, the Block M code and rate ("documento modelo 55, série 1, nº 12,
    // participante F1; item 1 (P1)"). Empty for lines that name nothing.
    std::string Contexto(const TLinhaEfd& l) const;

    // A problem of the line at hand: `pos` the field (0 = REG), -1 the line.
    void Problema(const TLinhaEfd& l, int pos, std::string_view tipo, std::string mensagem,
                  TSeveridade severidade = TSeveridade::Erro);
    // A problem found apart from its line (later, or of the file: linha 0).
    void Problema(TProblemaLeiaute p);
    // Whether no more problems of that severity are kept (each has its own limit).
    bool Cheio(TSeveridade s) const { return guardados_[static_cast<std::size_t>(s)] >= limite_; }

    TResultadoValidacao& Resultado() { return resultado_; }

    // Driver side.
    void DefinirVersao(int versao);
    void Guardar(const TLinhaEfd& l);
    void EntrarEmBloco(char bloco);

private:
    struct TModeloDescritor {
        std::vector<std::pair<std::string, std::vector<std::string>>> partes;  // literal text, fields it names
    };
    std::string Descrever(int indice, const auto& campo) const;

    std::size_t limite_;
    std::array<std::size_t, 2> guardados_{};  // problems kept, by severity
    TResultadoValidacao resultado_;
    std::vector<const std::vector<TCampoLeiaute>*> campos_;
    std::vector<std::vector<std::pair<std::string_view, int>>> posicoes_;  // by name
    std::vector<char> unico_, guardar_;
    std::vector<TModeloDescritor> descritores_;  // by register
    std::vector<TLinhaGuardada> unicos_;         // by register
    std::array<TLinhaGuardada, 8> porNivel_;
    bool emDocumento_ = false;
};

// One checker of a file: lines come in order, then the end of the file.
class TVerificadorEfd {
public:
    virtual ~TVerificadorEfd() = default;
    // The file's version (and period) is known: resolve field positions.
    virtual void Versao(TContextoVerificacao&) {}
    virtual void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) = 0;
    virtual void Concluir(TContextoVerificacao&) {}
};

}  // namespace sped
