/*
 * Keeps the register lines of one run in the SPED_EFD table and records where each line belongs in
 * the file. GravarRegistro builds a line and drops repeated Block 0 table entries using an
 * in-memory key index. AnexarRegistro gives the line an ORDEM_SE from its part's slice and appends
 * it to a batch. Full batches go to a writing thread, or are written in turn when no second
 * attachment can be opened, and they are committed as the run goes. A refusal met on that thread
 * is carried back as RecusaGravacao and reported on the run's thread by TratarRecusa, which also
 * removes what the run had stored. FaixasArquivo and TLeitorLinhas read the lines back in file
 * order.
 */
#include "framework/ArmazemRegistros.h"

#include "framework/Interrupcao.h"
#include "framework/LeiauteEfd.h"
#include "framework/RegrasConteudo.h"
#include "support/Datas.h"
#include "support/Texto.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace sped {

namespace {

// Matches the width of CHAVE_AGRUP_SE: two full keys sharing their first 20 characters keep
// separate indices but are stored with the same text.
constexpr std::size_t kTamanhoChaveAgrup = 20;

// The Block 0 tables are kept once per code they define, as the check finds
// their duplicates: the codes a document refers to under its establishment's
// 0140 once per establishment that uses them, accounts (0500) once for the
// whole file. Which register defines which code is data of the content rules.
const TDefinicaoCodigo* CodigoDefinido(std::string_view cod) {
    // The lookup table is built on the first call from the layout of that moment and reused for
    // every later call.
    const TLeiauteEfd& leiaute = TLeiauteEfd::Padrao();
    // By the register's index in the layout, worked out once.
    static const std::vector<const TDefinicaoCodigo*> porRegistro = [&] {
        std::vector<const TDefinicaoCodigo*> v(leiaute.Quantidade());
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = TRegrasConteudo::Padrao().CodigoDefinido(leiaute, leiaute.Registro(static_cast<int>(i)).codigo);
        return v;
    }();
    // A code the layout does not know defines nothing, so it is neither grouped nor kept per
    // establishment.
    const int indice = leiaute.Indice(cod);
    return indice < 0 ? nullptr : porRegistro[static_cast<std::size_t>(indice)];
}

bool CodigoAgrupadoPorFilial(std::string_view cod) {
    const TDefinicaoCodigo* d = CodigoDefinido(cod);
    return d && d->porEstabelecimento;
}

std::string_view CampoAgrupamento(std::string_view cod) {
    const TDefinicaoCodigo* d = CodigoDefinido(cod);
    return d ? std::string_view(d->campo) : std::string_view();
}

// The '\0' separator keeps code and key apart, so "C1"+"00" and "C10"+"0" give different
// identities; trailing blanks of the key are dropped, so "AB  " and "AB" are one entry.
std::string IdentidadeChave(std::string_view cod, std::string_view chave) {
    std::string id;
    id.reserve(cod.size() + 1 + chave.size());
    id.append(cod);
    id += '\0';
    id.append(SemBrancosFinais(chave));
    return id;
}

// SQL LIKE without escape: "%" any run of characters, "_" any one.
bool Like(std::string_view texto, std::string_view padrao) {
    // Greedy matching with backtracking to the last '%': with "C170" and "C%0", the '%' first
    // matches nothing, then "1", then "17", and the final '0' matches, giving true.
    std::size_t t = 0, p = 0, estrela = std::string_view::npos, marca = 0;
    while (t < texto.size()) {
        if (p < padrao.size() && (padrao[p] == '_' || padrao[p] == texto[t])) {
            ++t;
            ++p;
        } else if (p < padrao.size() && padrao[p] == '%') {
            estrela = p++;
            marca = t;
        } else if (estrela != std::string_view::npos) {
            p = estrela + 1;
            t = ++marca;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == '%') ++p;
    return p == padrao.size();
}

// A refusal met on the writing thread; the run's thread reports it.
struct RecusaGravacao {};

// The steady clock is used for the line offsets so that a change of the wall clock during the run
// does not disturb them.
std::int64_t Monotonico() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The statement is prepared once; only its parameters change from range to range.
TLeitorLinhas::TLeitorLinhas(db::Connection& con, db::Transaction& tx, std::int64_t chaveGeracao,
                             std::vector<TFaixaOrdem> faixas)
    : tx_(tx),
      chave_(chaveGeracao),
      faixas_(std::move(faixas)),
      sql_(con, "select * from SPED_EFD where CHAVE_SE=:CHAVE and ORDEM_SE between :DE and :ATE order by ORDEM_SE") {}

// The loop moves past ranges that return no rows, so a caller sees only real lines or the end.
bool TLeitorLinhas::Proxima() {
    for (;;) {
        if (cursor_ && cursor_->next()) return true;
        if (faixa_ == faixas_.size()) {
            cursor_.reset();
            return false;
        }
        const TFaixaOrdem& f = faixas_[faixa_++];
        // The previous cursor is closed before the same statement is opened again for the next
        // range.
        cursor_.reset();
        cursor_.emplace(sql_.set("CHAVE", chave_).set("DE", f.de).set("ATE", f.ate).open(tx_));
    }
}

TArmazemRegistros::TArmazemRegistros(db::Connection& con, CnpjFilial cnpjFilial)
    : con_(con), cnpjFilial_(std::move(cnpjFilial)) {
    // Sets the batch start time and the empty key at index 0 before any line is added.
    ReiniciarLinhas();
}

TArmazemRegistros::~TArmazemRegistros() = default;

// Forgets the lines held but keeps the key, the sequence, the 0400/0450 counters and the branch
// map; NovaChaveGeracao resets those.
void TArmazemRegistros::ReiniciarLinhas() {
    DesfazerPendentes();
    linhasApagadas_ = false;
    linhasCometidas_ = false;
    linhasNaTransacao_ = 0;
    quantidadeLinhas_ = 0;
    partes_.clear();
    ultimaParte_ = nullptr;
    fatias_ = 0;
    ultimoCodigo_ = -1;
    codigos_.clear();
    indiceCodigos_.clear();
    indiceChaves_.clear();
    // Index 0 stands for "no key"; IndiceChave hands out indices from 1, so a grouped line never
    // gets 0.
    chaves_.assign(1, std::string());
    origens_.clear();
    inicio_ = AgoraLocal();
    inicioMonotonico_ = Monotonico();
}

void TArmazemRegistros::LimparRegistros() {
    // The run's own rows go first, whatever their age, then every row older than
    // IdadeLinhasAbandonadas.
    DescartarLinhasGeracao();
    auto tx = con_.begin();
    db::Statement del(con_, "delete from SPED_EFD where DATA_GERACAO_SE < :LIMITE");
    del.set("LIMITE", AgoraLocal() - IdadeLinhasAbandonadas).execute(tx);
    tx.commit();
    ReiniciarLinhas();
}

void TArmazemRegistros::DesfazerPendentes() {
    // The queue is discarded before the transaction is touched, because the writing state may be
    // used only while no step runs.
    lote_ = Lote{};
    if (fila_) fila_->Descartar();
    loteRecusado_.reset();
    insercao_.reset();
    if (transacao_ && transacao_->active()) transacao_->rollback();
    transacao_.reset();
}

void TArmazemRegistros::ApagarLinhasCometidas() {
    // The flag is cleared first, so a failing delete is not tried again by this path.
    if (!linhasCometidas_) return;
    linhasCometidas_ = false;
    try {
        ApagarLinhasDaChave(con_);
    } catch (const db::DbError&) {
        // The run's end deletes its lines again; the write's failure is the
        // one to report.
    }
}

void TArmazemRegistros::DescartarLinhasGeracao() {
    DesfazerPendentes();
    FecharGravacao();
    // Nothing is done without a key; the exchange clears the flag, so the writing thread's delete
    // is used once and the rows are not deleted a second time.
    if (chaveGeracao_ == 0 || std::exchange(linhasApagadas_, false)) return;
    ApagarLinhasDaChave(con_);
}

void TArmazemRegistros::IniciarDescarteLinhas() {
    // Without a writing thread or a key, DescartarLinhasGeracao later does the delete through the
    // run's connection.
    if (!fila_ || chaveGeracao_ == 0) return;
    try {
        fila_->Executar([this] {
            ApagarLinhasDaChave(*conGravacao_);
            linhasApagadas_ = true;
        });
    } catch (const RecusaGravacao&) {
        // A write refused and not yet reported: the run's end deletes the lines.
    }
}

void TArmazemRegistros::FecharGravacao() {
    fila_.reset();
    conGravacao_.reset();
    semSegundaConexao_ = false;
}

void TArmazemRegistros::ApagarLinhasDaChave(db::Connection& con) {
    auto tx = con.begin();
    db::Statement del(con, "delete from SPED_EFD where CHAVE_SE=:CHAVE");
    del.set("CHAVE", chaveGeracao_).execute(tx);
    tx.commit();
}

void TArmazemRegistros::NovaChaveGeracao() {
    auto tx = con_.begin();
    // gen_id increments the generator and returns the new value, so each run gets a key of its
    // own.
    chaveGeracao_ = db::scalarInt(con_, tx, "select gen_id(SPED_EFD_CHAVE, 1) as NOVA_CHAVE from RDB$DATABASE");
    tx.commit();
    sequencia_ = 0;
    contador0400_ = 0;
    contador0450_ = 0;
    estabelecimentos_.clear();
    ReiniciarLinhas();
}

// With a period starting ten days ago, the start of that day is older than now minus 48 hours and
// is the limit; with a period starting today, the limit is now minus 48 hours, so rows of running
// generations stay.
void TArmazemRegistros::AbrirBufferRegistros(DataHora dataIni) {
    // Lines of a run going on now are never older than the limit, whatever
    // period that run declares.
    DataHora inicioDia =
        std::min<DataHora>(std::chrono::floor<std::chrono::days>(dataIni), AgoraLocal() - IdadeLinhasAbandonadas);
    auto tx = con_.begin();
    db::Statement del(con_, "DELETE FROM SPED_EFD S WHERE S.DATA_GERACAO_SE < :DATA_INI");
    del.set("DATA_INI", DataHora{inicioDia}).execute(tx);
    tx.commit();
}

bool TArmazemRegistros::RegistroPorEstabelecimento(std::string_view codReg) {
    // A register is per establishment when the layout places it there or when its code table is
    // grouped per branch.
    return TLeiauteEfd::Padrao().Lugar(codReg).porEstabelecimento || CodigoAgrupadoPorFilial(codReg);
}

bool TArmazemRegistros::GravarRegistro(const TRegistroEFD& reg) {
    const std::string cod = LerValor(reg, "REG");
    // Raised before anything is stored, so a per-establishment line never lands under kSemFilial.
    if (RegistroPorEstabelecimento(cod))
        throw std::logic_error("Registro " + cod + " gravado sem o estabelecimento a que pertence");
    return GravarRegistro(reg, kSemFilial);
}

bool TArmazemRegistros::GravarRegistro(const TRegistroEFD& reg, int codFilial) {
    // A stop that was asked for ends the add before any work is done.
    VerificarInterrupcao();
    std::string cod = LerValor(reg, "REG");
    if (cod.empty()) return false;
    std::string linha = MontarLinha(reg);
    std::string chave = ChaveAgrupamento(cod, reg, codFilial);
    // An empty key means the code is not a grouped table, or its key field writes as empty; such
    // lines are always stored and never counted as copies.
    if (chave.empty()) {
        AnexarRegistro(cod, linha, chave, codFilial);
        return true;
    }
    // Grouped on the value as written; the value as given tells apart two
    // things that the writing made one.
    const std::string_view campo = CampoAgrupamento(cod);
    std::string fonte = LerValor(reg, campo);
    const std::string escrito = ValorEscrito(fonte);
    // A copy is dropped. The first copy's value as given comes from origens_ when it differed from
    // its written form, and otherwise equals the written form.
    if (auto it = indiceChaves_.find(IdentidadeChave(cod, chave)); it != indiceChaves_.end()) {
        const auto origem = origens_.find(it->second);
        const std::string& primeiro = origem == origens_.end() ? escrito : origem->second;
        if (!MesmoValorDado(fonte, primeiro) && ganchoColisao_) ganchoColisao_(cod, campo, escrito, primeiro, fonte);
        return false;
    }
    AnexarRegistro(cod, linha, chave, codFilial);
    // Only values that changed in writing are kept, so memory grows only with those; IndiceChave
    // returns the index that AnexarRegistro has just created.
    if (fonte != escrito) origens_.emplace(IndiceChave(cod, chave), std::move(fonte));
    return true;
}

std::string TArmazemRegistros::ChaveAgrupamento(std::string_view codReg, const TRegistroEFD& reg, int codFilial) const {
    std::string_view campo = CampoAgrupamento(codReg);
    if (campo.empty()) return {};
    std::string chave = ValorEscrito(LerValor(reg, campo));
    // Key "123" of branch code 5 becomes "123_F5", which keeps the same code apart per
    // establishment; 0500 and empty keys get no suffix.
    if (!chave.empty() && CodigoAgrupadoPorFilial(codReg)) chave += "_F" + std::to_string(codFilial);
    return chave;
}

bool TArmazemRegistros::RegistroExiste(std::string_view codReg, std::string_view chaveAgrup) const {
    return indiceChaves_.contains(IdentidadeChave(codReg, chaveAgrup));
}

void TArmazemRegistros::AnexarRegistro(std::string_view codReg, std::string_view linha, std::string_view chaveAgrup,
                                       int codFilial) {
    // The length has to fit the 32-bit tamanho of Linha.
    if (linha.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Registro " + std::string(codReg) + " longo demais");
    const std::int64_t ordemSe = OrdemSe(OrdemRegistro(codReg, codFilial));
    const std::uint16_t codigo = IndiceCodigo(codReg);
    const std::uint32_t chave = chaveAgrup.empty() ? 0 : IndiceChave(codReg, chaveAgrup);
    // Each line carries its own code, key text and time offset, so the writing thread needs
    // nothing from the store's indices.
    lote_.linhas.push_back({ordemSe, lote_.textos.size(), static_cast<std::uint32_t>(linha.size()),
                            static_cast<std::uint32_t>(Monotonico() - inicioMonotonico_), codigos_[codigo].cod,
                            chaves_[chave]});
    lote_.textos.append(linha);
    ++codigos_[codigo].quantidade;
    ++quantidadeLinhas_;
    ultimoCodigo_ = codigo;
    // A full batch is sent right away, which keeps the memory of a run bounded by the batch size.
    if (lote_.linhas.size() >= kLinhasPorLote) EnviarLinhas();
}

std::int64_t TArmazemRegistros::OrdemSe(const TOrdemRegistro& o) {
    const ChaveParte chave{o.familia, o.estabelecimento, o.grupo};
    // std::map elements do not move when others are inserted, so the cached pointer stays valid
    // until partes_ is cleared.
    if (ultimaParte_ == nullptr || chave != chaveUltimaParte_) {
        ultimaParte_ = &partes_[chave];
        chaveUltimaParte_ = chave;
    }
    Parte& p = *ultimaParte_;
    // A new part starts with proxima and fimFatia both at 0, so it takes its first slice here.
    if (p.proxima == p.fimFatia) {
        // A new slice; it continues the part's last range when no other part
        // took a slice in between.
        const std::int64_t inicio = fatias_ * kOrdensPorFatia + 1;
        // Each ORDEM_SE of the slice has to fit the 32-bit column.
        if (inicio + kOrdensPorFatia - 1 > std::numeric_limits<std::int32_t>::max())
            throw std::length_error("Número de registros da geração excede o limite");
        ++fatias_;
        if (p.faixas.empty() || p.faixas.back().ate + 1 != inicio) p.faixas.push_back({inicio, inicio - 1});
        p.proxima = inicio;
        p.fimFatia = inicio + kOrdensPorFatia;
    }
    // The range ends at the last value actually handed out, not at the end of its slice.
    p.faixas.back().ate = p.proxima;
    return p.proxima++;
}

std::vector<TFaixaOrdem> TArmazemRegistros::FaixasArquivo() const {
    std::vector<TFaixaOrdem> faixas;
    // The map is ordered by (family, establishment, group), so appending each part's ranges in
    // turn gives file order.
    for (const auto& [chave, parte] : partes_) faixas.insert(faixas.end(), parte.faixas.begin(), parte.faixas.end());
    return faixas;
}

std::uint16_t TArmazemRegistros::IndiceCodigo(std::string_view codReg) {
    // Most lines repeat the code of the line before (C170 after C170).
    if (ultimoCodigo_ >= 0 && codigos_[static_cast<std::size_t>(ultimoCodigo_)].cod == codReg)
        return static_cast<std::uint16_t>(ultimoCodigo_);
    std::string cod(codReg);
    auto it = indiceCodigos_.find(cod);
    if (it != indiceCodigos_.end()) return it->second;
    // Indices are 16 bits, so at most 65536 distinct codes are kept.
    if (codigos_.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("Códigos de registro demais na geração");
    auto indice = static_cast<std::uint16_t>(codigos_.size());
    codigos_.push_back({cod, 0});
    indiceCodigos_.emplace(std::move(cod), indice);
    return indice;
}

std::uint32_t TArmazemRegistros::IndiceChave(std::string_view codReg, std::string_view chaveAgrup) {
    // The placeholder 0 is replaced only for a new identity, which then takes the next free index.
    auto [it, nova] = indiceChaves_.try_emplace(IdentidadeChave(codReg, chaveAgrup), 0);
    if (nova) {
        it->second = static_cast<std::uint32_t>(chaves_.size());
        chaves_.emplace_back(chaveAgrup.substr(0, kTamanhoChaveAgrup));
    }
    return it->second;
}

TOrdemRegistro TArmazemRegistros::OrdemRegistro(std::string_view cod, int codFilial) {
    // Checked before the increment, so the sequence never wraps to 0.
    if (sequencia_ == std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Número de registros da geração excede o limite");
    const TLugarRegistro lugar = TLeiauteEfd::Padrao().Lugar(cod);
    TOrdemRegistro o;
    o.familia = lugar.familia;
    // Registers kept once per file stay at establishment 0.
    if (lugar.porEstabelecimento) o.estabelecimento = static_cast<std::uint16_t>(NumeroEstabelecimento(codFilial));
    o.grupo = lugar.grupo;
    o.sequencia = ++sequencia_;
    return o;
}

int TArmazemRegistros::NumeroEstabelecimento(int codFilial) {
    auto it = estabelecimentos_.find(codFilial);
    if (it != estabelecimentos_.end()) return it->second;
    int numero = 1;
    std::string cnpj = cnpjFilial_ ? cnpjFilial_(codFilial) : std::string();
    // For "11222333000481", characters 9 to 12 are "0004", giving 4; a CNPJ shorter than 12
    // characters or non-digits there keep 1.
    if (cnpj.size() >= 12) {
        std::string_view filial = std::string_view(cnpj).substr(8, 4);
        if (std::all_of(filial.begin(), filial.end(), [](char c) { return c >= '0' && c <= '9'; }))
            numero = std::stoi(std::string(filial));
    }
    estabelecimentos_.emplace(codFilial, numero);
    return numero;
}

std::size_t TArmazemRegistros::MemoriaLinhas() const {
    std::size_t chaves = 0;
    // Adds a flat 64 bytes per map entry as an estimate of the node overhead.
    for (const auto& [id, indice] : indiceChaves_) chaves += id.capacity() + chaves_[indice].capacity() + 64;
    std::size_t faixas = 0;
    for (const auto& [chave, parte] : partes_) faixas += parte.faixas.capacity() * sizeof(TFaixaOrdem) + 64;
    std::size_t lote = lote_.textos.capacity() + lote_.linhas.capacity() * sizeof(Linha);
    // A key with capacity of 15 or less counts as held inside the string object, which is already
    // counted in the vector.
    for (const Linha& l : lote_.linhas) lote += l.chave.capacity() > 15 ? l.chave.capacity() : 0;
    return lote + chaves + faixas;
}

std::int64_t TArmazemRegistros::QuantidadeRegistros(std::string_view padraoLike) const {
    std::int64_t total = 0;
    // Counted from the in-memory totals, with no query of the table.
    for (const auto& c : codigos_)
        if (Like(c.cod, padraoLike)) total += c.quantidade;
    return total;
}

std::vector<std::pair<std::string, std::int64_t>> TArmazemRegistros::ResumoRegistros() const {
    std::vector<std::pair<std::string, std::int64_t>> resumo;
    for (const auto& c : codigos_)
        if (c.quantidade > 0) resumo.emplace_back(c.cod, c.quantidade);
    // Pairs sort by code first, and std::string compares bytes.
    std::sort(resumo.begin(), resumo.end());
    return resumo;
}

void TArmazemRegistros::AplicarRegistros() {
    EnviarLinhas();
    // The commit runs as a step after every batch already queued, and the wait then brings any
    // refusal back to this thread.
    Gravacao([this] { CometerGravacao(); });
    AguardarGravacao();
}

void TArmazemRegistros::AguardarGravacao() {
    if (!fila_) return;
    try {
        fila_->Aguardar();
    } catch (const RecusaGravacao&) {
        // Turns the refusal into ErroGravacaoRegistro.
        TratarRecusa();
    }
}

void TArmazemRegistros::EnviarLinhas() {
    if (lote_.linhas.empty()) return;
    // The second attachment is opened with the first batch; after a failure the run keeps writing
    // through con_ until FecharGravacao.
    if (!fila_ && !semSegundaConexao_) {
        try {
            conGravacao_.emplace(abrirConexaoGravacao_ ? abrirConexaoGravacao_(con_) : con_.attachAgain());
            fila_ = std::make_unique<TFilaTarefas>(kLotesEmEspera, "sped-gravacao");
        } catch (const db::DbError&) {
            // The server may refuse another attachment: the lines then go
            // through the run's own, in turn.
            semSegundaConexao_ = true;
        }
    }
    // The next batch starts with the room this one took: lines of a run are
    // much alike, so it seldom grows again.
    const std::size_t tamanhoTextos = lote_.textos.size();
    Lote lote = std::exchange(lote_, Lote{});
    lote_.linhas.reserve(kLinhasPorLote);
    // A batch that took 80000 bytes leaves the next one 90000 bytes of room.
    lote_.textos.reserve(tamanhoTextos + tamanhoTextos / 8);
    // The batch carries the start time and the key, so the thread reads none of the store's
    // fields.
    lote.inicio = inicio_;
    lote.chaveGeracao = chaveGeracao_;
    Gravacao([this, lote = std::move(lote)] { GravarLote(lote); });
}

// With a queue, a refusal met by an earlier step comes back here as RecusaGravacao, so a later add
// may be the one to report it.
void TArmazemRegistros::Gravacao(std::function<void()> passo) {
    try {
        if (fila_)
            fila_->Executar(std::move(passo));
        else
            passo();
    } catch (const RecusaGravacao&) {
        TratarRecusa();
    }
}

namespace {

const std::vector<std::string>& ColunasSpedEfd() {
    // The order has to match the order of the values that Valores returns.
    static const std::vector<std::string> colunas = {"CHAVE_SE",    "ORDEM_SE",       "COD_REG_SE",
                                                     "CONTEUDO_SE", "CHAVE_AGRUP_SE", "DATA_GERACAO_SE"};
    return colunas;
}

}  // namespace

void TArmazemRegistros::GravarLote(const Lote& lote) {
    db::Connection& con = conGravacao_ ? *conGravacao_ : con_;
    try {
        // The transaction and the insert are created when needed and kept across batches until a
        // commit.
        if (!transacao_) transacao_.emplace(con.begin());
        if (!insercao_) insercao_.emplace(con, "SPED_EFD", ColunasSpedEfd());
        for (const Linha& l : lote.linhas) {
            VerificarInterrupcao();
            insercao_->add(*transacao_, Valores(lote, l));
        }
        insercao_->flush(*transacao_);
        // A long run commits as it goes: the engine keeps what a transaction
        // inserted until it ends, which would grow with the file.
        linhasNaTransacao_ += lote.linhas.size();
        // At the default 65536 lines with batches of 2048, a commit follows every 32 batches.
        if (linhasNaTransacao_ >= linhasPorTransacao_) {
            insercao_.reset();
            transacao_->commit();
            transacao_.reset();
            linhasCometidas_ = true;
            linhasNaTransacao_ = 0;
        }
    } catch (const db::DbError& e) {
        // The batch is kept so that TratarRecusa can find the refused row; the throw ends the step
        // on the thread.
        loteRecusado_ = lote;
        mensagemRecusa_ = e.what();
        throw RecusaGravacao{};
    }
}

std::vector<db::Value> TArmazemRegistros::Valores(const Lote& lote, const Linha& l) {
    // DATA_GERACAO_SE is rebuilt as the batch start plus the line's millisecond offset.
    return {lote.chaveGeracao,
            l.ordemSe,
            l.cod,
            lote.textos.substr(l.inicioTexto, l.tamanho),
            l.chave,
            lote.inicio + std::chrono::milliseconds(l.msDesdeInicio)};
}

void TArmazemRegistros::CometerGravacao() {
    // Without a transaction there is nothing pending: every line was committed at a threshold, or
    // none was sent.
    if (!transacao_) return;
    try {
        insercao_.reset();
        transacao_->commit();
    } catch (const db::DbError& e) {
        // An empty batch marks the final commit as what failed, so the report names no line.
        loteRecusado_ = Lote{};
        mensagemRecusa_ = e.what();
        throw RecusaGravacao{};
    }
    transacao_.reset();
    linhasNaTransacao_ = 0;
}

void TArmazemRegistros::TratarRecusa() {
    // A stop asked for cancels the insert: that is the reason, not the line.
    VerificarInterrupcao();
    // Message and batch are taken out before DesfazerPendentes resets loteRecusado_.
    const std::string mensagem = std::move(mensagemRecusa_);
    const Lote lote = loteRecusado_ ? std::move(*loteRecusado_) : Lote{};
    // Nothing of the run stays: what was not committed is undone, what was
    // is deleted.
    DesfazerPendentes();
    ApagarLinhasCometidas();
    if (lote.linhas.empty())
        throw ErroGravacaoRegistro(fmt::format("Erro ao gravar o Registro:\nChave: {}\n{}", chaveGeracao_, mensagem));
    // Several rows may have gone in one call: find the one the database
    // refuses by sending them one at a time, then undo.
    auto teste = con_.begin();
    db::Statement ins(con_,
                      "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, "
                      "DATA_GERACAO_SE) values (?, ?, ?, ?, ?, ?)");
    for (const Linha& l : lote.linhas) {
        const std::vector<db::Value> valores = Valores(lote, l);
        try {
            for (std::size_t c = 0; c < valores.size(); ++c) ins.set(c, valores[c]);
            ins.execute(teste);
        } catch (const db::DbError& erroLinha) {
            teste.rollback();
            // FalhaGravacao throws, so the first row the database refuses is the one reported.
            FalhaGravacao(l, lote.textos, erroLinha.what());
        }
    }
    teste.rollback();
    // When every row goes in alone, the first line of the batch is reported with the batch's own
    // message.
    FalhaGravacao(lote.linhas.front(), lote.textos, mensagem);
}

// Always throws; its text follows the format described for ErroGravacaoRegistro.
void TArmazemRegistros::FalhaGravacao(const Linha& l, const std::string& textos, const std::string& mensagem) const {
    throw ErroGravacaoRegistro(fmt::format(
        "Erro ao gravar o Registro:\nChave: {}\nChave Agrup: {}\nOrdem: {}\nCód. Reg: {}\nConteúdo: {}\n{}",
        chaveGeracao_, l.chave, l.ordemSe, l.cod, std::string_view(textos).substr(l.inicioTexto, l.tamanho), mensagem));
}

}  // namespace sped
