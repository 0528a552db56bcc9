#pragma once
// The register lines of one run and their place in the file.
//
// Lines are kept in memory while the run produces them: the duplicate test of
// the Block 0 tables and the counts of the closing registers are answered from
// there. AplicarRegistros sorts them into file order and hands them to the
// table SPED_EFD (ORDEM_SE = 1..N), which the file writer reads back.
//
// The place of a line is a composite key (block, establishment, group,
// sequence) instead of one integer: an integer with fixed gaps between groups
// mixes neighbouring groups once a run has more lines than a gap holds or a
// company more than eight branches, and ORDEM_SE is only 32 bits wide.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "framework/RegistroEFD.h"
#include "support/DataHora.h"

namespace sped {

// A line that could not be written to SPED_EFD. The text names the line:
// "Erro ao gravar o Registro:" then Chave, Chave Agrup, Ordem, Cód. Reg and
// Conteúdo, one per line, then the database's message.
class ErroGravacaoRegistro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Place of a line in the file; compared member by member.
struct TOrdemRegistro {
    std::uint8_t bloco = 0;             // rank of the block or sub-block
    std::uint16_t estabelecimento = 0;  // branch number where the block is kept per establishment
    std::uint16_t grupo = 0;            // register group inside Block 0 (150 for 0150); 1 for the C500/D500
                                        // families inside an establishment's part of Block C or D
    std::uint32_t sequencia = 0;        // order in which the line was added

    auto operator<=>(const TOrdemRegistro&) const = default;
    // One integer with the same order (for sorting and storage).
    std::uint64_t Compacta() const {
        return (std::uint64_t{bloco} << 56) | (std::uint64_t{estabelecimento} << 42) | (std::uint64_t{grupo} << 32) |
               sequencia;
    }
};

class TArmazemRegistros {
public:
    // The CNPJ (CGC_FI) of an establishment by its code; empty when unknown.
    using CnpjFilial = std::function<std::string(int codFilial)>;
    // Called with every stored C170, in the order the lines are added.
    using GanchoC170 = std::function<void(const TRegistroEFD&)>;
    // Called when a second copy of a Block 0 table entry is dropped whose key
    // field (`campo`) was given otherwise than the first copy's (`primeiro`,
    // `outro`) but is written the same (`escrito`): two things of the ERP
    // became one in the file.
    using GanchoColisao = std::function<void(std::string_view codReg, std::string_view campo, std::string_view escrito,
                                             std::string_view primeiro, std::string_view outro)>;

    TArmazemRegistros(db::Connection& con, CnpjFilial cnpjFilial);
    ~TArmazemRegistros();
    TArmazemRegistros(const TArmazemRegistros&) = delete;
    TArmazemRegistros& operator=(const TArmazemRegistros&) = delete;

    // Establishment under which Block 0 tables and Blocks C and D are kept;
    // set by the producers before they write an establishment's registers.
    int filialAtual = 0;

    void DefinirGanchoC170(GanchoC170 gancho) { ganchoC170_ = std::move(gancho); }
    void DefinirGanchoColisao(GanchoColisao gancho) { ganchoColisao_ = std::move(gancho); }

    // Run set-up. Other runs may be using SPED_EFD at the same time (another
    // window, another operator on the same server), so a run only ever
    // deletes its own rows and rows abandoned long ago (older than
    // IdadeLinhasAbandonadas, left by a run that was killed).
    // LimparRegistros deletes those and forgets the lines held;
    // NovaChaveGeracao takes the run's key from SPED_EFD_CHAVE and restarts
    // the counters (lines held and not applied are dropped);
    // AbrirBufferRegistros deletes rows written before the period's first day
    // that are also abandoned.
    void LimparRegistros();
    void NovaChaveGeracao();
    void AbrirBufferRegistros(DataHora dataIni);
    // Deletes the rows of the run's key (end of a run, written or failed).
    void DescartarLinhasGeracao();
    static constexpr std::chrono::hours IdadeLinhasAbandonadas{48};

    // The add operation of every producer: builds the line, drops a second
    // copy of a Block 0 table entry, stores the line, feeds the C170 hook.
    void GravarRegistro(const TRegistroEFD& reg);

    // Grouping key: the code's key field as the line writes it (ValorEscrito),
    // suffixed "_F" + the current establishment for 0150, 0190, 0200, 0400
    // and 0450 (kept once per establishment); 0500 unsuffixed (once per file);
    // empty for other codes.
    std::string ChaveAgrupamento(std::string_view codReg, const TRegistroEFD& reg) const;
    // Whether a line of that code and full grouping key was added in this run.
    bool RegistroExiste(std::string_view codReg, std::string_view chaveAgrup) const;
    // Stores one line at the place OrdemRegistro gives it.
    void AnexarRegistro(std::string_view codReg, std::string_view linha, std::string_view chaveAgrup);
    // The place of the next line of that code; advances the sequence.
    TOrdemRegistro OrdemRegistro(std::string_view codReg);
    // Writes the lines not yet in SPED_EFD, in file order, in one transaction.
    // Raises ErroGravacaoRegistro naming the line the database refused.
    void AplicarRegistros();
    // Branch number of the establishment's CNPJ (characters 9 to 12); 1 when
    // the establishment is unknown or those characters are not digits.
    int NumeroEstabelecimento(int codFilial);

    // Lines whose code matches a LIKE pattern ("C%", "%"), as
    // "select count(*) ... where COD_REG_SE like :BLOCO" would count them.
    std::int64_t QuantidadeRegistros(std::string_view padraoLike) const;
    // Lines per register code, codes in byte order.
    std::vector<std::pair<std::string, std::int64_t>> ResumoRegistros() const;
    std::int64_t QuantidadeLinhas() const { return static_cast<std::int64_t>(linhas_.size()); }
    // Bytes held for the lines (texts, places, keys), for measurements.
    std::size_t MemoriaLinhas() const;

    std::int64_t chaveGeracao() const { return chaveGeracao_; }
    std::uint32_t sequencia() const { return sequencia_; }
    // Run-local sequential codes of 0400 and 0450: the next number.
    int ProximoNumero0400() { return ++contador0400_; }
    int ProximoNumero0450() { return ++contador0450_; }

    db::Connection& conexao() { return con_; }

private:
    struct Linha {
        std::uint64_t ordem;
        const char* texto;
        std::uint32_t tamanho;
        std::uint32_t msDesdeInicio;  // DATA_GERACAO_SE relative to inicio_
        std::uint32_t chave;          // index in chaves_; 0 = no grouping key
        std::uint16_t codigo;         // index in codigos_
    };
    struct Codigo {
        std::string cod;
        std::int64_t quantidade = 0;
    };
    class Arena;

    void ReiniciarLinhas();
    std::uint16_t IndiceCodigo(std::string_view codReg);
    std::uint32_t IndiceChave(std::string_view codReg, std::string_view chaveAgrup);
    void GravarLinhas();
    [[noreturn]] void FalhaGravacao(const Linha& l, std::int64_t ordemSe, const std::string& mensagem) const;

    db::Connection& con_;
    CnpjFilial cnpjFilial_;
    GanchoC170 ganchoC170_;
    GanchoColisao ganchoColisao_;

    std::int64_t chaveGeracao_ = 0;
    std::uint32_t sequencia_ = 0;
    int contador0400_ = 0;
    int contador0450_ = 0;
    std::unordered_map<int, int> estabelecimentos_;  // code -> branch number

    std::unique_ptr<Arena> arena_;
    std::vector<Linha> linhas_;
    std::size_t aplicadas_ = 0;  // lines already in SPED_EFD (a prefix of linhas_ once sorted)
    std::vector<Codigo> codigos_;
    std::unordered_map<std::string, std::uint16_t> indiceCodigos_;
    // Code + '\0' + full grouping key -> index in chaves_ (which holds the
    // key as stored: cut to 20 characters). Index 0 is the empty key.
    std::unordered_map<std::string, std::uint32_t> indiceChaves_;
    std::vector<std::string> chaves_;
    // The key field as given, for the keys whose first copy gave it otherwise
    // than it is written (index in chaves_ -> value).
    std::unordered_map<std::uint32_t, std::string> origens_;
    DataHora inicio_{};
    std::int64_t inicioMonotonico_ = 0;
};

}  // namespace sped
