/*
 * Checks the structure of a register file as its lines arrive: the layout version in 0000, block
 * order with each block's opening and closing registers, parent nesting and occurrence limits, and
 * the counts that Block 9 and the X990 registers declare. The first Versao call sizes per-register
 * and per-block tables from the layout. Linha must not run before that, since it indexes
 * porRegistro_ by layout index. Linha then counts lines per register, per block and per file,
 * tracks which register is open at each level and records the declared counts. Concluir reports
 * what is absent and compares declared counts with counted ones.
 */
#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "framework/Formatacao.h"
#include "framework/Verificadores.h"
#include "support/Texto.h"

namespace sped {

namespace {

// Problem type for layout, nesting, order and presence findings; kBloco9 below tags findings about
// declared counts.
constexpr const char* kEstrutura = "estrutura";
constexpr const char* kBloco9 = "bloco 9";

// A count field ("123"): digits only, within what a count can be. No value
// for anything else (the shape check says what is wrong with text that is no
// number; a number too large to be a count is said here).
std::optional<std::int64_t> LerQuantidade(std::string_view s) {
    // Empty text or any non-digit gives no value, so signs or separators never become a count;
    // digits that TValor::Ler refuses give no value too, and callers tell that case apart with
    // SoDigitos.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const auto v = TValor::Ler(s);
    if (!v) return std::nullopt;
    return v->unidades();
}

class TVerificadorEstrutura : public TVerificadorEfd {
public:
    // Only the first call builds the tables; on a later call porRegistro_ is no longer empty, so
    // counts gathered so far are kept.
    void Versao(TContextoVerificacao& ctx) override {
        if (porRegistro_.empty()) Iniciar(ctx);
    }
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;
    void Concluir(TContextoVerificacao& ctx) override;

private:
    // Role fixed once per register in Iniciar, so Linha dispatches on it instead of comparing
    // codes.
    enum class TPapel : std::uint8_t { Outro, Abertura, Fechamento, Reg9900, Reg9990, Reg9999 };
    struct TPorRegistro {
        // Lines of this register so far; Hierarquia runs after the increment, so the current line
        // is included.
        std::int64_t linhas = 0;
        std::int64_t linhaPaiUltima = -1;  // line of the parent open at the last occurrence
        // -2 comes from a 9900 whose count field is absent or unreadable: ConferirBloco9 then
        // neither reports a missing 9900 nor compares counts.
        std::int64_t qtd9900 = -1;         // declared in its 9900; -1 = none, -2 = no count
        // Non-zero once a 9900 for this register was read, which is how a second one is detected.
        std::int64_t linha9900 = 0;
        enum TOcorrencia : std::uint8_t { kVarias, kUmPorArquivo, kUmPorPai };
        TOcorrencia ocorrencia = kVarias;
        // Layout index of the parent, or -1 when the layout names none or Indice does not find it.
        int pai = -1;
        TPapel papel = TPapel::Outro;
    };

    void Iniciar(TContextoVerificacao& ctx);
    void Problema(TContextoVerificacao& ctx, const TLinhaEfd& l, int pos, std::string mensagem,
                  const char* tipo = kEstrutura) {
        ctx.Problema(l, pos, tipo, std::move(mensagem));
    }
    void ProblemaArquivo(TContextoVerificacao& ctx, std::string_view reg, int campo, std::string mensagem,
                         std::int64_t linha = 0, const char* tipo = kEstrutura) {
        TProblemaLeiaute p;
        p.linha = linha;
        p.reg = std::string(reg);
        p.campo = campo;
        p.mensagem = std::move(mensagem);
        p.tipo = tipo;
        ctx.Problema(std::move(p));
    }
    void Hierarquia(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void MudarBloco(int bloco, const TLinhaEfd& l, TContextoVerificacao& ctx);
    void Abertura0000(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void Contagens(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void FecharBloco(const TLinhaEfd& l, TContextoVerificacao& ctx);
    void ConferirBloco9(TContextoVerificacao& ctx);
    void ConferirPresencas(TContextoVerificacao& ctx);
    // The position in OrdemBlocos is also the index into linhasBloco_, fechado_ and indMov_, and
    // MudarBloco compares these positions to judge order; -1 for a letter outside it.
    int IndiceBloco(const TContextoVerificacao& ctx, char b) const {
        auto p = ctx.leiaute.OrdemBlocos().find(b);
        return p == std::string::npos ? -1 : static_cast<int>(p);
    }

    std::vector<TPorRegistro> porRegistro_;
    std::map<std::string, std::int64_t, std::less<>> desconhecidos_;  // unknown codes and their lines
    // Per unknown code named by a 9900: declared count (-2 when unreadable) and the 9900's line
    // number; the first such line is kept.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>, std::less<>> desconhecidos9900_;
    std::int64_t linhasRegistro_ = 0;  // register lines (blank ones are not)
    // linha9999_ above 0 means 9999 was read; Linha then reports every later line.
    std::int64_t linha9999_ = 0, linha9990_ = 0;
    // Empty when the register was not read or its last occurrence had no readable count.
    std::optional<std::int64_t> qtd9999_, qtd9990_;
    bool leu0000_ = false;

    int blocoAtual_ = -1;
    // Keeps several lines of the same backward block from each raising the order problem.
    int foraDeOrdem_ = -1;  // the block last said to be out of order
    std::vector<std::int64_t> linhasBloco_;
    std::vector<char> fechado_;
    std::vector<char> indMov_;     // 0 unknown, '0' or '1'
    // Storing index + 1 lets 0 mean "nothing open"; Hierarquia ignores levels beyond the eighth.
    std::array<int, 8> aberto_{};  // register open at each level (+1; 0 none)
    // Not cleared when a shallower level changes; it is read only through the parent level, which
    // aberto_ keeps current.
    std::array<std::int64_t, 8> linhaAberto_{};
};

void TVerificadorEstrutura::Iniciar(TContextoVerificacao& ctx) {
    const auto& l = ctx.leiaute;
    porRegistro_.resize(l.Quantidade());
    linhasBloco_.assign(l.OrdemBlocos().size(), 0);
    fechado_.assign(l.OrdemBlocos().size(), 0);
    indMov_.assign(l.OrdemBlocos().size(), 0);
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        const auto& def = l.Registro(static_cast<int>(i));
        auto& pr = porRegistro_[i];
        // A layout with no parent name gives -1 here, so Hierarquia skips the parent check for
        // that register.
        pr.pai = def.pai.empty() ? -1 : l.Indice(def.pai);
        if (def.ocorrencia == "1") pr.ocorrencia = TPorRegistro::kUmPorArquivo;
        if (def.ocorrencia == "1:1") pr.ocorrencia = TPorRegistro::kUmPorPai;
        const std::string_view c = def.codigo;
        // 9990 is tested before the generic X990 test, so it gets its own role and never reaches
        // FecharBloco. Examples: C001 → Abertura, C990 → Fechamento, 9900 → Reg9900.
        if (c.substr(1) == "001")
            pr.papel = TPapel::Abertura;
        else if (c == "9900")
            pr.papel = TPapel::Reg9900;
        else if (c == "9990")
            pr.papel = TPapel::Reg9990;
        else if (c == "9999")
            pr.papel = TPapel::Reg9999;
        else if (c.substr(1) == "990")
            pr.papel = TPapel::Fechamento;
    }
}

void TVerificadorEstrutura::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // This runs before the length test, so even a blank line after 9999 is reported.
    if (linha9999_ > 0) Problema(ctx, l, -1, "linha depois do registro 9999");
    // Lines without a four-character code (blank ones among them) count nowhere.
    if (l.reg.size() != 4) return;
    ++linhasRegistro_;
    // An unknown register has no layout entry, so its block is taken from the code's first
    // character.
    const int bloco = IndiceBloco(ctx, l.indice >= 0 ? ctx.leiaute.Registro(l.indice).bloco : l.reg[0]);
    if (bloco >= 0) ++linhasBloco_[static_cast<std::size_t>(bloco)];
    if (l.indice < 0) {
        // try_emplace starts the count at 0, so the first occurrence records 1.
        ++desconhecidos_.try_emplace(std::string(l.reg), 0).first->second;
        Problema(ctx, l, -1, "registro que o leiaute não prevê");
        // Unknown lines still move the current block, so order and opening problems are seen, but
        // nesting and counts are skipped.
        if (bloco >= 0) MudarBloco(bloco, l, ctx);
        return;
    }
    auto& pr = porRegistro_[static_cast<std::size_t>(l.indice)];
    ++pr.linhas;
    // linhasRegistro_ was just incremented, so 1 means the first register line; an unknown first
    // line returned above without this message.
    if (linhasRegistro_ == 1 && l.reg != "0000") Problema(ctx, l, -1, "o arquivo deve começar pelo registro 0000");
    MudarBloco(bloco, l, ctx);
    Hierarquia(l, ctx);
    // leu0000_ keeps the version check to the first readable 0000.
    if (l.reg == "0000" && l.legivel && !leu0000_) Abertura0000(l, ctx);
    // Block 9's figures are read by position even from a line whose field
    // count is off, so that one damaged line is one problem and not many.
    Contagens(l, ctx);
    // Reported once here; Contagens above has already read the line by position regardless.
    if (l.legivel && !l.contagemCerta)
        Problema(ctx, l, -1,
                 fmt::format("{} campos; o leiaute da versão {:03} tem {}", l.campos.size(), ctx.codVer,
                             ctx.Campos(l.indice).size()));
    // The steps below index campos[1], so only lines that Completa accepts reach them.
    if (!l.Completa()) return;
    if (pr.papel == TPapel::Abertura) {
        const int b = IndiceBloco(ctx, l.reg[0]);
        // Keeps the first character of field 1, which FecharBloco reads as '0' (data) or '1' (no
        // data); an empty field leaves the slot unchanged.
        if (b >= 0 && !l.campos[1].empty()) indMov_[static_cast<std::size_t>(b)] = l.campos[1][0];
    } else if (pr.papel == TPapel::Fechamento) {
        FecharBloco(l, ctx);
    }
}

// The parent open at the register's level, how often the register may occur.
void TVerificadorEstrutura::Hierarquia(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    const TRegistroLeiaute& def = ctx.leiaute.Registro(l.indice);
    const int nivel = def.nivel;
    if (nivel < 0 || nivel >= static_cast<int>(aberto_.size())) return;
    auto& pr = porRegistro_[static_cast<std::size_t>(l.indice)];
    // Example: a parent with index 5 open at level 1 is stored as 6; a level-2 child with pai 5
    // finds 6 == 5 + 1 and passes.
    if (nivel > 0 && pr.pai >= 0 && aberto_[static_cast<std::size_t>(nivel - 1)] != pr.pai + 1)
        Problema(ctx, l, -1, fmt::format("o registro pai {} não está aberto", def.pai));
    // pr.linhas already includes this line, so the second occurrence and each later one are
    // reported.
    if (pr.ocorrencia == TPorRegistro::kUmPorArquivo && pr.linhas > 1)
        Problema(ctx, l, -1, "registro que só pode ocorrer uma vez no arquivo");
    if (pr.ocorrencia == TPorRegistro::kUmPorPai && nivel > 0) {
        const std::int64_t linhaPai = linhaAberto_[static_cast<std::size_t>(nivel - 1)];
        if (pr.linhaPaiUltima == linhaPai)
            Problema(ctx, l, -1, fmt::format("registro que só pode ocorrer uma vez por registro {}", def.pai));
        pr.linhaPaiUltima = linhaPai;
    }
    aberto_[static_cast<std::size_t>(nivel)] = l.indice + 1;
    linhaAberto_[static_cast<std::size_t>(nivel)] = l.numero;
    // Clearing deeper levels means a child after a sibling of its parent no longer finds that
    // parent open.
    for (auto n = static_cast<std::size_t>(nivel) + 1; n < aberto_.size(); ++n) aberto_[n] = 0;
}

void TVerificadorEstrutura::MudarBloco(int bloco, const TLinhaEfd& l, TContextoVerificacao& ctx) {
    if (bloco < 0 || bloco == blocoAtual_) return;
    const std::string& ordem = ctx.leiaute.OrdemBlocos();
    // A smaller position means a block that should have come earlier.
    if (bloco < blocoAtual_) {
        if (bloco == foraDeOrdem_) return;
        foraDeOrdem_ = bloco;
        Problema(ctx, l, -1,
                 fmt::format("bloco {} fora de ordem: vem depois do bloco {}", ordem[bloco], ordem[blocoAtual_]));
        return;  // the block stays the one at hand, so that this is said once
    }
    // Block 9 is exempt: 9990 has its own role, so fechado_ is never set for it.
    if (blocoAtual_ >= 0 && !fechado_[static_cast<std::size_t>(blocoAtual_)] && ordem[blocoAtual_] != '9')
        Problema(ctx, l, -1, fmt::format("o bloco {0} acaba sem o registro {0}990", ordem[blocoAtual_]));
    blocoAtual_ = bloco;
    // Block 0 opens with 0000, the others with their X001; a line of an unknown register never
    // counts as the opening.
    const std::string abertura = ordem[bloco] == '0' ? "0000" : std::string(1, ordem[bloco]) + "001";
    if (l.indice < 0 || ctx.leiaute.Registro(l.indice).codigo != abertura)
        Problema(ctx, l, -1, fmt::format("o bloco {} começa sem o registro {}", ordem[bloco], abertura));
}

// COD_VER: a version of the layout, the one in force for the period.
void TVerificadorEstrutura::Abertura0000(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Set before any check, so a faulty 0000 is not examined again by a later 0000.
    leu0000_ = true;
    const int pos = ctx.Posicao(l.indice, "COD_VER");
    if (pos < 0 || pos >= static_cast<int>(l.campos.size())) return;  // the field count says it
    const std::string_view codVer = l.Campo(pos);
    if (codVer.size() != 3 || !SoDigitos(codVer)) {
        Problema(ctx, l, pos, fmt::format("COD_VER \"{}\" inválido; a verificação segue o leiaute atual", codVer));
        return;
    }
    const auto& versoes = ctx.leiaute.Versoes();
    // Membership is tested with ctx.codVer, the number the context holds, not with the text just
    // read.
    if (std::none_of(versoes.begin(), versoes.end(), [&](const auto& v) { return v.codVer == ctx.codVer; })) {
        Problema(ctx, l, pos, fmt::format("COD_VER {} não é uma versão do leiaute", codVer));
        return;
    }
    // Without a period start there is nothing to judge the version against.
    if (!ctx.dtIni) return;
    // The version in force for the period: the last that starts on or before it.
    const TVersaoLeiaute* vigente = nullptr;
    for (const auto& v : versoes)
        if (v.inicio <= *ctx.dtIni && (!vigente || v.inicio >= vigente->inicio)) vigente = &v;
    // The none_of test above returned on no match, so this search always finds an entry.
    const auto propria =
        std::find_if(versoes.begin(), versoes.end(), [&](const auto& v) { return v.codVer == ctx.codVer; });
    // Start dates are compared, so a version sharing the in-force version's start passes.
    if (vigente && propria->inicio != vigente->inicio)
        Problema(ctx, l, pos,
                 fmt::format("COD_VER {:03} não é o leiaute do período; o de {} é {:03}", ctx.codVer,
                             FormatarMesAno(*ctx.dtIni), vigente->codVer));
}

// 9900, 9990 and 9999: what they declare, compared at the end.
void TVerificadorEstrutura::Contagens(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    const auto papel = porRegistro_[static_cast<std::size_t>(l.indice)].papel;
    auto contagem = [&](int pos) -> std::int64_t {
        const std::string_view v = l.Campo(pos);
        if (const auto q = LerQuantidade(v)) return *q;
        // Digits, but more than any count: said here; anything else the shape check says.
        if (SoDigitos(v))
            Problema(ctx, l, pos, fmt::format("\"{}\" passa do maior número que uma contagem pode ter", v), kBloco9);
        // -2 marks "no count" for every caller below.
        return -2;
    };
    if (papel == TPapel::Reg9900) {
        // A 9900 without exactly three fields yields -2 with no message here; the field-count
        // check in Linha covers it.
        const std::int64_t qtd = l.campos.size() == 3 ? contagem(2) : -2;
        const std::string_view alvo = l.Campo(1);
        const int indice = ctx.leiaute.Indice(alvo);
        if (indice >= 0) {
            auto& pr = porRegistro_[static_cast<std::size_t>(indice)];
            // For a known register the later 9900 replaces the earlier one's count and line.
            if (pr.linha9900 > 0) Problema(ctx, l, 1, fmt::format("segunda linha 9900 do registro {}", alvo), kBloco9);
            pr.qtd9900 = qtd;
            pr.linha9900 = l.numero;
        } else {
            // try_emplace keeps the first 9900 for an unknown code and only reports the later one.
            auto [it, novo] = desconhecidos9900_.try_emplace(std::string(alvo), qtd, l.numero);
            if (!novo) Problema(ctx, l, 1, fmt::format("segunda linha 9900 do registro {}", alvo), kBloco9);
        }
    } else if (papel == TPapel::Reg9990) {
        // Reset first, so a later 9990 with an unreadable count leaves no value rather than the
        // earlier one.
        qtd9990_.reset();
        if (l.campos.size() == 2) {
            const auto q = contagem(1);
            if (q >= 0) qtd9990_ = q;
        }
        linha9990_ = l.numero;
    } else if (papel == TPapel::Reg9999) {
        qtd9999_.reset();
        if (l.campos.size() == 2) {
            const auto q = contagem(1);
            if (q >= 0) qtd9999_ = q;
        }
        linha9999_ = l.numero;
    }
}

void TVerificadorEstrutura::FecharBloco(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    const int bloco = IndiceBloco(ctx, l.reg[0]);
    if (bloco < 0) return;
    const auto i = static_cast<std::size_t>(bloco);
    fechado_[i] = 1;
    // Linha incremented linhasBloco_ before calling here, so n includes this closing line.
    const std::int64_t n = linhasBloco_[i];
    const std::string_view v = l.campos[1];
    if (const auto qtd = LerQuantidade(v)) {
        if (*qtd != n)
            Problema(ctx, l, 1,
                     fmt::format("{} informa {} linhas; o bloco tem {}", ctx.Campos(l.indice)[1].nome, *qtd, n),
                     kBloco9);
    } else if (SoDigitos(v)) {
        Problema(ctx, l, 1,
                 fmt::format("\"{}\" passa do maior número que uma contagem pode ter; o bloco tem {} linhas", v, n),
                 kBloco9);
    }
    // Opening and closing (and 0000 in Block 0) are not data.
    const std::int64_t dados = n - (l.reg[0] == '0' ? 3 : 2);
    // indMov_ still 0 (no complete opening line) satisfies neither test below.
    if (indMov_[i] == '1' && dados > 0)
        Problema(ctx, l, -1,
                 fmt::format("o registro {}001 diz bloco sem dados (IND_MOV 1), mas o bloco tem {} linha(s) "
                             "de dados",
                             l.reg[0], dados));
    if (indMov_[i] == '0' && dados <= 0)
        Problema(ctx, l, -1,
                 fmt::format("o registro {}001 diz bloco com dados (IND_MOV 0), mas o bloco não tem dados", l.reg[0]));
}

void TVerificadorEstrutura::ConferirBloco9(TContextoVerificacao& ctx) {
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        const auto& pr = porRegistro_[i];
        const std::string& codigo = ctx.leiaute.Registro(static_cast<int>(i)).codigo;
        // A -2 count matches neither branch, so an unreadable 9900 raises nothing here.
        if (pr.linhas > 0 && pr.qtd9900 == -1)
            ProblemaArquivo(ctx, "9900", 0,
                            fmt::format("falta a linha 9900 do registro {} ({} linha(s))", codigo, pr.linhas), 0,
                            kBloco9);
        else if (pr.qtd9900 >= 0 && pr.qtd9900 != pr.linhas)
            ProblemaArquivo(
                ctx, "9900", 3,
                fmt::format("9900 do registro {} informa {}; o arquivo tem {}", codigo, pr.qtd9900, pr.linhas),
                pr.linha9900, kBloco9);
    }
    for (const auto& [codigo, linhas] : desconhecidos_)
        if (!desconhecidos9900_.contains(codigo))
            ProblemaArquivo(ctx, "9900", 0,
                            fmt::format("falta a linha 9900 do registro {} ({} linha(s))", codigo, linhas), 0, kBloco9);
    // A 9900 naming a code that never appears is compared with 0 lines.
    for (const auto& [codigo, qtdLinha] : desconhecidos9900_) {
        auto it = desconhecidos_.find(codigo);
        const std::int64_t linhas = it == desconhecidos_.end() ? 0 : it->second;
        if (qtdLinha.first >= 0 && qtdLinha.first != linhas)
            ProblemaArquivo(
                ctx, "9900", 3,
                fmt::format("9900 do registro {} informa {}; o arquivo tem {}", codigo, qtdLinha.first, linhas),
                qtdLinha.second, kBloco9);
    }
    const int bloco9 = IndiceBloco(ctx, '9');
    // Block 9's total includes every line read in it up to the end, 9999 among them.
    if (qtd9990_ && bloco9 >= 0 && *qtd9990_ != linhasBloco_[static_cast<std::size_t>(bloco9)])
        ProblemaArquivo(ctx, "9990", 2,
                        fmt::format("QTD_LIN_9 informa {} linhas; o bloco tem {}", *qtd9990_,
                                    linhasBloco_[static_cast<std::size_t>(bloco9)]),
                        linha9990_, kBloco9);
    // linhasRegistro_ counts every four-character line, unknown registers included.
    if (qtd9999_ && *qtd9999_ != linhasRegistro_)
        ProblemaArquivo(ctx, "9999", 2,
                        fmt::format("QTD_LIN informa {} linhas; o arquivo tem {}", *qtd9999_, linhasRegistro_),
                        linha9999_, kBloco9);
}

// Blocks and registers that every file has, and those that depend on others.
void TVerificadorEstrutura::ConferirPresencas(TContextoVerificacao& ctx) {
    const std::string& ordem = ctx.leiaute.OrdemBlocos();
    auto linhas = [&](std::string_view codigo) {
        const int i = ctx.leiaute.Indice(codigo);
        return i < 0 ? 0 : porRegistro_[static_cast<std::size_t>(i)].linhas;
    };
    const bool com0145 = linhas("0145") > 0;
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        const char b = ordem[i];
        const bool presente = linhasBloco_[i] > 0;
        bool exigido = true;
        // A block with a start date in the layout is required only when the period start is known
        // and not earlier; with no period start it is not required.
        if (const auto inicio = ctx.leiaute.InicioBloco(b)) exigido = ctx.dtIni && *ctx.dtIni >= *inicio;
        // Block P's rule overrides the date rule: it is required exactly when some 0145 line
        // exists.
        if (b == 'P') exigido = com0145;
        if (!presente && exigido) {
            ProblemaArquivo(ctx, "", 0,
                            b == 'P' ? "há registro 0145 e falta o bloco P" : fmt::format("falta o bloco {}", b));
        } else if (presente && b == 'P' && !com0145 && indMov_[i] == '0') {
            // An empty Block P (IND_MOV 1) may stand without 0145; one with data may not.
            ProblemaArquivo(ctx, "P001", 0, "bloco P sem registro 0145");
        }
        if (!presente) continue;
        // Blocks left earlier were judged in MudarBloco; only the block current at the end is
        // checked here.
        if (blocoAtual_ == static_cast<int>(i) && !fechado_[i] && b != '9')
            ProblemaArquivo(ctx, "", 0, fmt::format("o bloco {0} acaba sem o registro {0}990", b));
    }
    // Registers required always (or whenever their block has data).
    for (std::size_t i = 0; i < porRegistro_.size(); ++i) {
        const auto& def = ctx.leiaute.Registro(static_cast<int>(i));
        if (def.obrigacao != "O" || porRegistro_[i].linhas > 0) continue;
        const int bloco = IndiceBloco(ctx, def.bloco);
        // A block without lines was either reported as missing above or is not required, so its
        // registers are not.
        if (bloco < 0 || linhasBloco_[static_cast<std::size_t>(bloco)] == 0) continue;  // said above
        // Registers at levels 0 and 1 are required whenever the block has lines; deeper ones only
        // when its opening says IND_MOV '0'.
        const bool comDados = indMov_[static_cast<std::size_t>(bloco)] == '0' || def.nivel <= 1;
        if (comDados) ProblemaArquivo(ctx, def.codigo, 0, "registro obrigatório ausente");
    }
    if (linhasRegistro_ > 0 && linha9999_ == 0)
        ProblemaArquivo(ctx, "9999", 0, "o arquivo não termina com o registro 9999");
}

void TVerificadorEstrutura::Concluir(TContextoVerificacao& ctx) {
    // The checks below still run on an empty file, so required blocks are also reported missing.
    if (linhasRegistro_ == 0) ProblemaArquivo(ctx, "", 0, "arquivo vazio");
    ConferirPresencas(ctx);
    ConferirBloco9(ctx);
}

}  // namespace

// Each call gives an independent verifier whose tables start empty.
std::unique_ptr<TVerificadorEfd> NovoVerificadorEstrutura() { return std::make_unique<TVerificadorEstrutura>(); }

}  // namespace sped
