#pragma once
// The register lines of one run and their place in the file.
//
// Lines go to the table SPED_EFD in batches while the run produces them,
// committed every kLinhasPorTransacao lines and at AplicarRegistros (a write
// that fails deletes what the run had committed). The batches are written by
// a thread of the store's own through a second attachment to the database, so
// that the run goes on building lines while the engine stores the last ones;
// where the second attachment cannot be opened they are written in turn
// through the run's connection. What stays in memory is what
// the whole run needs: the grouping keys (the duplicate test of the Block 0
// tables), the counts per register code (the closing registers) and, per part
// of the file, the ORDEM_SE ranges its lines took. Memory does not grow with
// the number of lines beyond those.
//
// The place of a line is a composite key (family, establishment, group,
// sequence), from the layout's register tree (TLeiauteEfd::Lugar), instead of
// one integer: an integer with fixed gaps between groups
// mixes neighbouring groups once a run has more lines than a gap holds or a
// company more than eight branches, and ORDEM_SE is only 32 bits wide. Each
// part of the file (family, establishment, group) takes ORDEM_SE values in
// slices of kOrdensPorFatia as it needs them, so inside a part ORDEM_SE follows
// the order in which the lines were added; the file is the parts in file order
// (FaixasArquivo), each read by ascending ORDEM_SE (TLeitorLinhas).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/Database.h"
#include "framework/RegistroEFD.h"
#include "support/DataHora.h"
#include "support/FilaTarefas.h"

namespace sped {

// A line that could not be written to SPED_EFD. The text names the line:
// "Erro ao gravar o Registro:" then Chave, Chave Agrup, Ordem, Cód. Reg and
// Conteúdo, one per line, then the database's message.
class ErroGravacaoRegistro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Place of a line in the file; compared member by member. The family and
// group are the layout's (TLeiauteEfd::Lugar).
struct TOrdemRegistro {
    std::uint16_t familia = 0;          // rank of the register family in file order
    std::uint16_t estabelecimento = 0;  // branch number where the family is kept per establishment, else 0
    std::uint16_t grupo = 0;            // group inside an establishment's part (0150 apart from 0200 ...)
    std::uint32_t sequencia = 0;        // order in which the line was added

    auto operator<=>(const TOrdemRegistro&) const = default;
};

// Consecutive ORDEM_SE values of a run, both ends included.
struct TFaixaOrdem {
    std::int64_t de = 0;
    std::int64_t ate = 0;
    bool operator==(const TFaixaOrdem&) const = default;
};

// Reads lines of SPED_EFD of one key in the order of the ranges given, each
// range by ascending ORDEM_SE, with one prepared statement.
class TLeitorLinhas {
public:
    TLeitorLinhas(db::Connection& con, db::Transaction& tx, std::int64_t chaveGeracao, std::vector<TFaixaOrdem> faixas);
    // Moves to the next line; false after the last.
    bool Proxima();
    // The current line's row (every column of SPED_EFD).
    const db::Cursor& linha() const { return *cursor_; }

private:
    db::Transaction& tx_;
    std::int64_t chave_;
    std::vector<TFaixaOrdem> faixas_;
    std::size_t faixa_ = 0;
    db::Statement sql_;
    std::optional<db::Cursor> cursor_;
};

class TArmazemRegistros {
public:
    // The CNPJ (CGC_FI) of an establishment by its code; empty when unknown.
    using CnpjFilial = std::function<std::string(int codFilial)>;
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

    // The establishment given with a line of a register kept once per file.
    static constexpr int kSemFilial = 0;

    void DefinirGanchoColisao(GanchoColisao gancho) { ganchoColisao_ = std::move(gancho); }
    // Opens the attachment the writing thread uses; by default the run's
    // connection attaches again with its settings. When it raises DbError the
    // run writes its batches itself through its connection.
    using AbrirConexao = std::function<db::Connection(db::Connection& daGeracao)>;
    void DefinirConexaoGravacao(AbrirConexao abrir) { abrirConexaoGravacao_ = std::move(abrir); }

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
    // Starts deleting them on the writing thread, once the file is written,
    // while the run does its last work; DescartarLinhasGeracao waits for it
    // (and deletes them itself when it did not happen).
    void IniciarDescarteLinhas();
    static constexpr std::chrono::hours IdadeLinhasAbandonadas{48};

    // The add operation: builds the line, drops a second copy of a Block 0
    // table entry, stores the line. `codFilial` is the establishment the line
    // belongs to; it counts for the registers the layout keeps per
    // establishment (0140 and its tables, C010, D010, P010 and what they
    // hold) and is not looked at for the others. True when the line was
    // stored, false when it was dropped as a copy (or had no code).
    bool GravarRegistro(const TRegistroEFD& reg, int codFilial);
    // A line of a register kept once per file. Raises std::logic_error for a
    // register kept per establishment: its establishment must be given.
    bool GravarRegistro(const TRegistroEFD& reg);
    // Whether lines of register `codReg` belong to an establishment.
    static bool RegistroPorEstabelecimento(std::string_view codReg);

    // Grouping key: the code's key field as the line writes it (ValorEscrito),
    // suffixed "_F" + `codFilial` for 0150, 0190, 0200, 0400 and 0450 (kept
    // once per establishment); 0500 unsuffixed (once per file); empty for
    // other codes.
    std::string ChaveAgrupamento(std::string_view codReg, const TRegistroEFD& reg, int codFilial) const;
    // Whether a line of that code and full grouping key was added in this run.
    bool RegistroExiste(std::string_view codReg, std::string_view chaveAgrup) const;
    // Stores one line at the place OrdemRegistro gives it.
    void AnexarRegistro(std::string_view codReg, std::string_view linha, std::string_view chaveAgrup, int codFilial);
    // The place of the next line of that code under establishment
    // `codFilial`; advances the sequence.
    TOrdemRegistro OrdemRegistro(std::string_view codReg, int codFilial);
    // Sends the lines not yet sent and commits the run's transaction: every
    // line added so far is in SPED_EFD. Raises ErroGravacaoRegistro naming the
    // line the database refused (nothing of the run stays in the table). A
    // line refused while the run goes on may be reported by a later add, at
    // the latest here.
    void AplicarRegistros();
    // Waits until the batches sent so far are written (committed where a
    // transaction filled up); raises as AplicarRegistros does.
    void AguardarGravacao();
    // The ORDEM_SE ranges of the run's lines in file order.
    std::vector<TFaixaOrdem> FaixasArquivo() const;
    // Reads the run's lines back in file order (applied lines only).
    TLeitorLinhas LerLinhas(db::Transaction& tx) const {
        return TLeitorLinhas(con_, tx, chaveGeracao_, FaixasArquivo());
    }
    // Lines are sent to the database in batches of this many.
    static constexpr std::size_t kLinhasPorLote = 2048;
    // Batches sent and waiting for the writing thread, besides the one it
    // writes; the run waits while that many wait.
    static constexpr std::size_t kLotesEmEspera = 2;
    // Lines are committed every this many (at the end of a batch).
    static constexpr std::size_t kLinhasPorTransacao = 65536;
    void DefinirLinhasPorTransacao(std::size_t n) { linhasPorTransacao_ = n; }
    // ORDEM_SE values a part of the file takes at a time.
    static constexpr std::int64_t kOrdensPorFatia = 4096;
    // Branch number of the establishment's CNPJ (characters 9 to 12); 1 when
    // the establishment is unknown or those characters are not digits.
    int NumeroEstabelecimento(int codFilial);

    // Lines whose code matches a LIKE pattern ("C%", "%"), as
    // "select count(*) ... where COD_REG_SE like :BLOCO" would count them.
    std::int64_t QuantidadeRegistros(std::string_view padraoLike) const;
    // Lines per register code, codes in byte order.
    std::vector<std::pair<std::string, std::int64_t>> ResumoRegistros() const;
    std::int64_t QuantidadeLinhas() const { return quantidadeLinhas_; }
    // Bytes held for the lines (the batch being filled, ranges, keys), for
    // measurements. The batches sent and not yet written, at most
    // kLotesEmEspera + 1, come on top.
    std::size_t MemoriaLinhas() const;

    std::int64_t chaveGeracao() const { return chaveGeracao_; }
    std::uint32_t sequencia() const { return sequencia_; }
    // Run-local sequential codes of 0400 and 0450: the next number.
    int ProximoNumero0400() { return ++contador0400_; }
    int ProximoNumero0450() { return ++contador0450_; }

    db::Connection& conexao() { return con_; }

private:
    // A line added and not yet written, with every value its row needs: the
    // writing thread reads nothing else of the store. Its text is in the
    // batch's textos.
    struct Linha {
        std::int64_t ordemSe;
        std::size_t inicioTexto;
        std::uint32_t tamanho;
        std::uint32_t msDesdeInicio;  // DATA_GERACAO_SE relative to the batch's inicio
        std::string cod;
        std::string chave;  // as stored: cut to 20 characters
    };
    struct Lote {
        std::vector<Linha> linhas;
        std::string textos;
        DataHora inicio{};
        std::int64_t chaveGeracao = 0;
    };
    struct Codigo {
        std::string cod;
        std::int64_t quantidade = 0;
    };
    // A part of the file: the ORDEM_SE ranges it took, and what is left of
    // its current slice.
    struct Parte {
        std::vector<TFaixaOrdem> faixas;
        std::int64_t proxima = 0;
        std::int64_t fimFatia = 0;
    };
    using ChaveParte = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>;  // family, establishment, group

    void ReiniciarLinhas();
    std::uint16_t IndiceCodigo(std::string_view codReg);
    std::uint32_t IndiceChave(std::string_view codReg, std::string_view chaveAgrup);
    std::int64_t OrdemSe(const TOrdemRegistro& ordem);
    void EnviarLinhas();
    // Runs a step of the writing on the writing thread (or here, without
    // one), and turns a refusal the thread met into ErroGravacaoRegistro.
    void Gravacao(std::function<void()> passo);
    void TratarRecusa();
    // Steps of the writing, on the writing thread.
    void GravarLote(const Lote& lote);
    void CometerGravacao();
    // The row of SPED_EFD of a line, in the order of the insert's columns.
    static std::vector<db::Value> Valores(const Lote& lote, const Linha& l);
    void DesfazerPendentes();
    // Deletes the lines of the run already committed, after a failed write.
    void ApagarLinhasCometidas();
    // Deletes every stored line of the run's key, in a transaction of its own.
    void ApagarLinhasDaChave(db::Connection& con);
    [[noreturn]] void FalhaGravacao(const Linha& l, const std::string& textos, const std::string& mensagem) const;
    // Ends the run's writing thread and closes its attachment.
    void FecharGravacao();

    db::Connection& con_;
    CnpjFilial cnpjFilial_;
    GanchoColisao ganchoColisao_;

    std::int64_t chaveGeracao_ = 0;
    std::uint32_t sequencia_ = 0;
    int contador0400_ = 0;
    int contador0450_ = 0;
    std::unordered_map<int, int> estabelecimentos_;  // code -> branch number

    std::int64_t quantidadeLinhas_ = 0;
    Lote lote_;                           // added, not yet sent
    std::map<ChaveParte, Parte> partes_;  // in file order
    Parte* ultimaParte_ = nullptr;
    ChaveParte chaveUltimaParte_{};
    std::int64_t fatias_ = 0;  // slices of ORDEM_SE handed out
    std::size_t linhasPorTransacao_ = kLinhasPorTransacao;

    // The writing: what the steps on the writing thread use. The run's thread
    // touches it only while no step runs (after TFilaTarefas::Aguardar or
    // Descartar).
    AbrirConexao abrirConexaoGravacao_;
    std::optional<db::Connection> conGravacao_;  // the second attachment, while a run writes
    bool semSegundaConexao_ = false;             // it could not be opened: write through con_
    // The run's transaction while lines were sent and not committed, and the
    // insert it uses (prepared once per transaction).
    std::optional<db::Transaction> transacao_;
    std::optional<db::BatchInsert> insercao_;
    std::size_t linhasNaTransacao_ = 0;
    bool linhasCometidas_ = false;  // some lines of the run were committed before AplicarRegistros
    bool linhasApagadas_ = false;   // the writing thread deleted the run's rows
    // What the database refused: the batch (empty for the final commit) and its message.
    std::optional<Lote> loteRecusado_;
    std::string mensagemRecusa_;

    int ultimoCodigo_ = -1;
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
    // The writing thread; declared last, so that it ends before what it uses goes.
    std::unique_ptr<TFilaTarefas> fila_;
};

}  // namespace sped
