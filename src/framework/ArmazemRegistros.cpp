#include "framework/ArmazemRegistros.h"

#include "framework/Interrupcao.h"
#include "support/Datas.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace sped {

namespace {

// Ranks of the parts of the file, in file order. Registers of an unknown
// block share the rank of the first Block 0 lines with group 0, as 0000 does.
enum Bloco : std::uint8_t {
    kAbertura0,  // 0000 to 0111, and codes of no known block
    kTabelas0,   // 0140 to 0499, per establishment
    kFim0,       // 0500 to 0990
    kA001,
    kBlocoA,
    kC001,
    kBlocoC,  // per establishment
    kC990,
    kD001,
    kBlocoD,  // per establishment
    kD990,
    kBlocoF,
    kBlocoI,
    kBlocoM,
    kBlocoP,
    kBloco10,
    kBloco11,
    kBloco14,
    kBloco1,
    kBloco9,
};

constexpr std::size_t kTamanhoChaveAgrup = 20;

// The group of a Block 0 register: its code's last three digits, with 0145
// filed with 0140 and 0205 with 0200.
std::uint16_t GrupoBloco0(std::string_view cod) {
    if (cod == "0145") cod = "0140";
    if (cod == "0205") cod = "0200";
    if (cod.size() != 4) return 0;
    std::uint16_t a = 0;
    for (char c : cod.substr(1)) {
        if (c < '0' || c > '9') return 0;
        a = static_cast<std::uint16_t>(a * 10 + (c - '0'));
    }
    return a;
}

// Inside an establishment's part of Block C or D the consolidated-service
// bills (C500, D500 and their details) follow every other family of the
// establishment, as the layout orders the children of C010 and D010; the
// establishment register itself and the other families keep the order in
// which they were added.
std::uint16_t GrupoDocumentos(std::string_view cod) { return cod.substr(1, 1) == "5" ? 1 : 0; }

// The tables a document refers to under its establishment's 0140: each code
// is described once per establishment that uses it. Accounts (0500) are
// described once for the whole file.
bool CodigoAgrupadoPorFilial(std::string_view cod) {
    return cod == "0150" || cod == "0190" || cod == "0200" || cod == "0400" || cod == "0450";
}

std::string_view CampoAgrupamento(std::string_view cod) {
    if (cod == "0150") return "COD_PART";
    if (cod == "0190") return "UNID";
    if (cod == "0200") return "COD_ITEM";
    if (cod == "0400") return "COD_NAT";
    if (cod == "0450") return "COD_INF";
    if (cod == "0500") return "COD_CTA";
    return {};
}

// The database compares text padded with blanks: "AB" equals "AB  ".
std::string_view SemBrancosFinais(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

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

std::int64_t Monotonico() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Line texts live in large blocks that never move, so a line costs its bytes
// and a pointer rather than a std::string and a heap block of its own.
class TArmazemRegistros::Arena {
public:
    const char* Copiar(std::string_view s) {
        if (s.empty()) return "";
        if (s.size() > livre_) NovoBloco(s.size());
        char* p = atual_;
        std::memcpy(p, s.data(), s.size());
        atual_ += s.size();
        livre_ -= s.size();
        return p;
    }
    void Limpar() {
        blocos_.clear();
        atual_ = nullptr;
        livre_ = 0;
        reservados_ = 0;
    }
    std::size_t reservados() const { return reservados_; }

private:
    static constexpr std::size_t kTamanhoBloco = std::size_t{1} << 20;
    void NovoBloco(std::size_t minimo) {
        std::size_t n = std::max(kTamanhoBloco, minimo);
        blocos_.push_back(std::make_unique_for_overwrite<char[]>(n));
        atual_ = blocos_.back().get();
        livre_ = n;
        reservados_ += n;
    }
    std::vector<std::unique_ptr<char[]>> blocos_;
    char* atual_ = nullptr;
    std::size_t livre_ = 0;
    std::size_t reservados_ = 0;
};

TArmazemRegistros::TArmazemRegistros(db::Connection& con, CnpjFilial cnpjFilial)
    : con_(con), cnpjFilial_(std::move(cnpjFilial)), arena_(std::make_unique<Arena>()) {
    ReiniciarLinhas();
}

TArmazemRegistros::~TArmazemRegistros() = default;

void TArmazemRegistros::ReiniciarLinhas() {
    arena_->Limpar();
    linhas_.clear();
    linhas_.shrink_to_fit();
    aplicadas_ = 0;
    codigos_.clear();
    indiceCodigos_.clear();
    indiceChaves_.clear();
    chaves_.assign(1, std::string());
    origens_.clear();
    inicio_ = AgoraLocal();
    inicioMonotonico_ = Monotonico();
}

void TArmazemRegistros::LimparRegistros() {
    DescartarLinhasGeracao();
    auto tx = con_.begin();
    db::Statement del(con_, "delete from SPED_EFD where DATA_GERACAO_SE < :LIMITE");
    del.set("LIMITE", AgoraLocal() - IdadeLinhasAbandonadas).execute(tx);
    tx.commit();
    ReiniciarLinhas();
}

void TArmazemRegistros::DescartarLinhasGeracao() {
    if (chaveGeracao_ == 0) return;
    auto tx = con_.begin();
    db::Statement del(con_, "delete from SPED_EFD where CHAVE_SE=:CHAVE");
    del.set("CHAVE", chaveGeracao_).execute(tx);
    tx.commit();
}

void TArmazemRegistros::NovaChaveGeracao() {
    auto tx = con_.begin();
    chaveGeracao_ = db::scalarInt(con_, tx, "select gen_id(SPED_EFD_CHAVE, 1) as NOVA_CHAVE from RDB$DATABASE");
    tx.commit();
    sequencia_ = 0;
    contador0400_ = 0;
    contador0450_ = 0;
    estabelecimentos_.clear();
    ReiniciarLinhas();
}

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

void TArmazemRegistros::GravarRegistro(const TRegistroEFD& reg) {
    VerificarInterrupcao();
    std::string cod = LerValor(reg, "REG");
    if (cod.empty()) return;
    std::string linha = MontarLinha(reg);
    std::string chave = ChaveAgrupamento(cod, reg);
    if (chave.empty()) {
        AnexarRegistro(cod, linha, chave);
        if (cod == "C170" && ganchoC170_) ganchoC170_(reg);
        return;
    }
    // Grouped on the value as written; the value as given tells apart two
    // things that the writing made one.
    const std::string_view campo = CampoAgrupamento(cod);
    std::string fonte = LerValor(reg, campo);
    const std::string escrito = ValorEscrito(fonte);
    if (auto it = indiceChaves_.find(IdentidadeChave(cod, chave)); it != indiceChaves_.end()) {
        const auto origem = origens_.find(it->second);
        const std::string& primeiro = origem == origens_.end() ? escrito : origem->second;
        if (!MesmoValorDado(fonte, primeiro) && ganchoColisao_) ganchoColisao_(cod, campo, escrito, primeiro, fonte);
        return;
    }
    AnexarRegistro(cod, linha, chave);
    if (fonte != escrito) origens_.emplace(linhas_.back().chave, std::move(fonte));
}

std::string TArmazemRegistros::ChaveAgrupamento(std::string_view codReg, const TRegistroEFD& reg) const {
    std::string_view campo = CampoAgrupamento(codReg);
    if (campo.empty()) return {};
    std::string chave = ValorEscrito(LerValor(reg, campo));
    if (!chave.empty() && CodigoAgrupadoPorFilial(codReg)) chave += "_F" + std::to_string(filialAtual);
    return chave;
}

bool TArmazemRegistros::RegistroExiste(std::string_view codReg, std::string_view chaveAgrup) const {
    return indiceChaves_.contains(IdentidadeChave(codReg, chaveAgrup));
}

void TArmazemRegistros::AnexarRegistro(std::string_view codReg, std::string_view linha, std::string_view chaveAgrup) {
    if (linha.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Registro " + std::string(codReg) + " longo demais");
    Linha l{};
    l.ordem = OrdemRegistro(codReg).Compacta();
    l.codigo = IndiceCodigo(codReg);
    l.chave = chaveAgrup.empty() ? 0 : IndiceChave(codReg, chaveAgrup);
    l.msDesdeInicio = static_cast<std::uint32_t>(Monotonico() - inicioMonotonico_);
    l.texto = arena_->Copiar(linha);
    l.tamanho = static_cast<std::uint32_t>(linha.size());
    linhas_.push_back(l);
    ++codigos_[l.codigo].quantidade;
}

std::uint16_t TArmazemRegistros::IndiceCodigo(std::string_view codReg) {
    // Most lines repeat the code of the line before (C170 after C170).
    if (!codigos_.empty() && !linhas_.empty() && codigos_[linhas_.back().codigo].cod == codReg)
        return linhas_.back().codigo;
    std::string cod(codReg);
    auto it = indiceCodigos_.find(cod);
    if (it != indiceCodigos_.end()) return it->second;
    if (codigos_.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("Códigos de registro demais na geração");
    auto indice = static_cast<std::uint16_t>(codigos_.size());
    codigos_.push_back({cod, 0});
    indiceCodigos_.emplace(std::move(cod), indice);
    return indice;
}

std::uint32_t TArmazemRegistros::IndiceChave(std::string_view codReg, std::string_view chaveAgrup) {
    auto [it, nova] = indiceChaves_.try_emplace(IdentidadeChave(codReg, chaveAgrup), 0);
    if (nova) {
        it->second = static_cast<std::uint32_t>(chaves_.size());
        chaves_.emplace_back(chaveAgrup.substr(0, kTamanhoChaveAgrup));
    }
    return it->second;
}

TOrdemRegistro TArmazemRegistros::OrdemRegistro(std::string_view cod) {
    if (sequencia_ == std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Número de registros da geração excede o limite");
    TOrdemRegistro o;
    o.sequencia = ++sequencia_;
    auto porFilial = [&](Bloco b) {
        o.bloco = b;
        o.estabelecimento = static_cast<std::uint16_t>(NumeroEstabelecimento(filialAtual));
    };
    auto inicia = [&](std::string_view prefixo) { return cod.starts_with(prefixo); };

    if (inicia("0")) {
        o.grupo = GrupoBloco0(cod);
        if (cod < "0140")
            o.bloco = kAbertura0;
        else if (cod < "0500")
            porFilial(kTabelas0);
        else
            o.bloco = kFim0;
    } else if (cod == "A001") {
        o.bloco = kA001;
    } else if (inicia("A")) {
        o.bloco = kBlocoA;
    } else if (cod == "C001") {
        o.bloco = kC001;
    } else if (cod == "C990") {
        o.bloco = kC990;
    } else if (inicia("C")) {
        porFilial(kBlocoC);
        o.grupo = GrupoDocumentos(cod);
    } else if (cod == "D001") {
        o.bloco = kD001;
    } else if (cod == "D990") {
        o.bloco = kD990;
    } else if (inicia("D")) {
        porFilial(kBlocoD);
        o.grupo = GrupoDocumentos(cod);
    } else if (inicia("F")) {
        o.bloco = kBlocoF;
    } else if (inicia("I")) {
        o.bloco = kBlocoI;
    } else if (inicia("M")) {
        o.bloco = kBlocoM;
    } else if (inicia("P")) {
        o.bloco = kBlocoP;
    } else if (inicia("10")) {
        o.bloco = kBloco10;
    } else if (inicia("11")) {
        o.bloco = kBloco11;
    } else if (inicia("14")) {
        o.bloco = kBloco14;
    } else if (inicia("1")) {
        o.bloco = kBloco1;
    } else if (inicia("9")) {
        o.bloco = kBloco9;
    } else {
        o.bloco = kAbertura0;
    }
    return o;
}

int TArmazemRegistros::NumeroEstabelecimento(int codFilial) {
    auto it = estabelecimentos_.find(codFilial);
    if (it != estabelecimentos_.end()) return it->second;
    int numero = 1;
    std::string cnpj = cnpjFilial_ ? cnpjFilial_(codFilial) : std::string();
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
    for (const auto& [id, indice] : indiceChaves_) chaves += id.capacity() + chaves_[indice].capacity() + 64;
    return arena_->reservados() + linhas_.capacity() * sizeof(Linha) + chaves;
}

std::int64_t TArmazemRegistros::QuantidadeRegistros(std::string_view padraoLike) const {
    std::int64_t total = 0;
    for (const auto& c : codigos_)
        if (Like(c.cod, padraoLike)) total += c.quantidade;
    return total;
}

std::vector<std::pair<std::string, std::int64_t>> TArmazemRegistros::ResumoRegistros() const {
    std::vector<std::pair<std::string, std::int64_t>> resumo;
    for (const auto& c : codigos_)
        if (c.quantidade > 0) resumo.emplace_back(c.cod, c.quantidade);
    std::sort(resumo.begin(), resumo.end());
    return resumo;
}

void TArmazemRegistros::AplicarRegistros() {
    if (aplicadas_ == linhas_.size()) return;
    std::sort(linhas_.begin(), linhas_.end(), [](const Linha& a, const Linha& b) { return a.ordem < b.ordem; });
    GravarLinhas();
    aplicadas_ = linhas_.size();
}

void TArmazemRegistros::GravarLinhas() {
    static const std::vector<std::string> kColunas = {"CHAVE_SE",    "ORDEM_SE",       "COD_REG_SE",
                                                      "CONTEUDO_SE", "CHAVE_AGRUP_SE", "DATA_GERACAO_SE"};
    auto linhaDb = [&](std::size_t i) {
        const Linha& l = linhas_[i];
        return std::vector<db::Value>{chaveGeracao_,          static_cast<std::int64_t>(i + 1),
                                      codigos_[l.codigo].cod, std::string(l.texto, l.tamanho),
                                      chaves_[l.chave],       inicio_ + std::chrono::milliseconds(l.msDesdeInicio)};
    };

    auto tx = con_.begin();
    // A run applied before and grown since is written again whole: the new
    // lines may belong between lines already numbered.
    if (aplicadas_ > 0) {
        db::Statement del(con_, "delete from SPED_EFD where CHAVE_SE=:CHAVE");
        del.set("CHAVE", chaveGeracao_).execute(tx);
    }
    db::BatchInsert insercao(con_, "SPED_EFD", kColunas);
    std::size_t enviadas = 0;  // lines before this one reached the database
    std::size_t i = 0;
    try {
        for (; i < linhas_.size(); ++i) {
            VerificarInterrupcao();
            insercao.add(tx, linhaDb(i));
            enviadas = i + 1 - insercao.pending();
        }
        insercao.flush(tx);
        tx.commit();
    } catch (const db::DbError& e) {
        std::string mensagem = e.what();
        std::size_t fim = std::min(i + 1, linhas_.size());
        tx.rollback();
        // Several rows may have gone in one call: find the one the database
        // refuses by sending them one at a time, then undo.
        auto teste = con_.begin();
        db::Statement ins(con_,
                          "insert into SPED_EFD (CHAVE_SE, ORDEM_SE, COD_REG_SE, CONTEUDO_SE, CHAVE_AGRUP_SE, "
                          "DATA_GERACAO_SE) values (?, ?, ?, ?, ?, ?)");
        for (std::size_t j = enviadas; j < fim; ++j) {
            auto valores = linhaDb(j);
            try {
                for (std::size_t c = 0; c < valores.size(); ++c) ins.set(c, valores[c]);
                ins.execute(teste);
            } catch (const db::DbError& erroLinha) {
                teste.rollback();
                FalhaGravacao(linhas_[j], static_cast<std::int64_t>(j + 1), erroLinha.what());
            }
        }
        teste.rollback();
        std::size_t culpada = std::min(enviadas, linhas_.size() - 1);
        FalhaGravacao(linhas_[culpada], static_cast<std::int64_t>(culpada + 1), mensagem);
    }
}

void TArmazemRegistros::FalhaGravacao(const Linha& l, std::int64_t ordemSe, const std::string& mensagem) const {
    throw ErroGravacaoRegistro(
        fmt::format("Erro ao gravar o Registro:\nChave: {}\nChave Agrup: {}\nOrdem: {}\nCód. Reg: {}\nConteúdo: {}\n{}",
                    chaveGeracao_, chaves_[l.chave], ordemSe, codigos_[l.codigo].cod,
                    std::string_view(l.texto, l.tamanho), mensagem));
}

}  // namespace sped
