/*
 * Totals the PIS/PASEP and COFINS figures of a pipe-delimited EFD file and renders them as text or
 * JSON. ResumirTexto and ResumirArquivo feed the file line by line to TLeitor, which adds into one
 * TResumoEfd. TLeitor takes the assessment totals from M200/M600, the credits from M100/M500, and
 * revenue and credit by tax situation from the document lines of Blocks A, C, D and F, each
 * credited to the establishment opened by the last x010 line. It finds each register's field
 * positions by name in the embedded layout, for the version 0000 declares, or in a fixed table for
 * registers the layout lacks. The positions are cached per register until 0000 declares another
 * version.
 */
#include "app/ResumoEfd.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "framework/LeiauteEfd.h"
#include "support/Codificacao.h"

namespace sped {
namespace {

// The fields the summary reads, by name; -1 where a register has none.
enum Campo : std::size_t {
    COD_VER,
    DT_INI,
    DT_FIN,
    NOME,
    CNPJ,
    CST_PIS,
    VL_PIS,
    CST_COFINS,
    VL_COFINS,
    VL_ITEM,
    VL_TOT_CONT_NC_PER,
    VL_TOT_CONT_CUM_PER,
    VL_TOT_CRED_DESC,
    VL_TOT_CRED_DESC_ANT,
    VL_TOT_CONT_REC,
    VL_CRED_DISP,
    VL_CRED_DESC,
    SLD_CRED,
    kCampos
};
// Must follow the order of enum Campo: kNomes[c] is the layout field name whose position becomes
// p[c] in PosicoesDe.
constexpr std::array<const char*, kCampos> kNomes = {"COD_VER",
                                                     "DT_INI",
                                                     "DT_FIN",
                                                     "NOME",
                                                     "CNPJ",
                                                     "CST_PIS",
                                                     "VL_PIS",
                                                     "CST_COFINS",
                                                     "VL_COFINS",
                                                     "VL_ITEM",
                                                     "VL_TOT_CONT_NC_PER",
                                                     "VL_TOT_CONT_CUM_PER",
                                                     "VL_TOT_CRED_DESC",
                                                     "VL_TOT_CRED_DESC_ANT",
                                                     "VL_TOT_CONT_REC",
                                                     "VL_CRED_DISP",
                                                     "VL_CRED_DESC",
                                                     "SLD_CRED"};

using Posicoes = std::array<int, kCampos>;

// Document lines of other programs' files that the embedded layout (the
// registers this program writes) does not describe: their revenue and
// contribution fields by position, as the official guide (1.35) lists them.
const Posicoes* ForaDoLeiaute(std::string_view reg) {
    // Positions index the split fields, where index 0 is the register code. So A170's 4 means the
    // fifth text between pipes, and -1 marks a tax the register does not carry (C181 has only
    // PIS).
    struct Fixo {
        const char* reg;
        int vlItem, cstPis, vlPis, cstCofins, vlCofins;
    };
    static const Fixo kFixos[] = {
        {"A170", 4, 8, 11, 12, 15},  // services
        {"C181", 3, 1, 9, -1, -1},   // consolidated consumer documents, PIS
        {"C185", 3, -1, -1, 1, 9},   // ... COFINS
        {"C191", 4, 2, 10, -1, -1},  // consolidated purchases, PIS
        {"C195", 4, -1, -1, 2, 10},  // ... COFINS
        {"F100", 5, 6, 9, 10, 13},   // other operations
    };
    // Built once. Every field the row does not name stays -1.
    static const auto tabela = [] {
        std::vector<std::pair<std::string, Posicoes>> t;
        for (const Fixo& f : kFixos) {
            Posicoes p;
            p.fill(-1);
            p[VL_ITEM] = f.vlItem;
            p[CST_PIS] = f.cstPis;
            p[VL_PIS] = f.vlPis;
            p[CST_COFINS] = f.cstCofins;
            p[VL_COFINS] = f.vlCofins;
            t.emplace_back(f.reg, p);
        }
        return t;
    }();
    for (const auto& [codigo, p] : tabela)
        if (codigo == reg) return &p;
    // The opening register of an establishment in a document block: its CNPJ first.
    static const Posicoes abertura = [] {
        Posicoes p;
        p.fill(-1);
        p[CNPJ] = 1;
        return p;
    }();
    // Matches A010, C010, D010, F010, I010 and P010. It is reached only for registers missing from
    // the layout, since PosicoesDe asks the layout first.
    if (reg.size() == 4 && reg.substr(1) == "010" && std::string_view("ACDFIP").find(reg[0]) != std::string_view::npos)
        return &abertura;
    return nullptr;
}

class TLeitor {
public:
    // Holds `r` by reference, so the summary must outlive the reader.
    explicit TLeitor(TResumoEfd& r) : r_(r) {}

    void Linha(std::string_view linha) {
        // Files with CRLF endings reach here with the '\r' still on, because both callers split on
        // '\n' only.
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        // Lines that are too short or do not start with '|' are skipped and not counted in
        // `linhas`.
        if (linha.size() < 6 || linha.front() != '|') return;
        ++r_.linhas;
        campos_.clear();
        std::size_t ini = 1;
        // Takes the text between successive pipes. Anything after the last pipe is dropped, so
        // "|0000|006|" gives {"0000","006"}.
        for (std::size_t fim; (fim = linha.find('|', ini)) != std::string_view::npos; ini = fim + 1)
            campos_.push_back(linha.substr(ini, fim - ini));
        if (campos_.empty()) return;
        const std::string_view reg = campos_[0];
        const Posicoes* pos = PosicoesDe(reg);
        if (!pos) return;
        // The 0000 line itself is read with the positions of the version in force before it, which
        // is 6 at the start.
        if (reg == "0000") {
            r_.nome = Cp1252ParaUtf8(std::string(Campo(*pos, NOME)));
            r_.cnpj = Campo(*pos, CNPJ);
            r_.dtIni = Campo(*pos, DT_INI);
            r_.dtFin = Campo(*pos, DT_FIN);
            const std::string_view ver = Campo(*pos, COD_VER);
            int v = 0;
            // Non-digits are skipped, so "006" gives 6. A version of 0, or one equal to the
            // current version, keeps the cache.
            for (char c : ver) v = c >= '0' && c <= '9' ? v * 10 + (c - '0') : v;
            if (v > 0 && v != codVer_) {
                codVer_ = v;
                posicoes_.clear();
            }
            return;
        }
        // Switches the current establishment only when the register has a CNPJ field. Lines before
        // any x010 have no establishment.
        if (reg.size() == 4 && reg.substr(1) == "010" && (*pos)[CNPJ] >= 0) {
            Estabelecimento(Campo(*pos, CNPJ));
            return;
        }
        if (reg == "M200" || reg == "M600") {
            TResumoTributo& t = reg == "M200" ? r_.pis : r_.cofins;
            // The contribution is the non-cumulative plus the cumulative total. The credit
            // discounted is the period's own plus earlier periods'. Several lines add up.
            t.contribuicaoApurada += Valor(*pos, VL_TOT_CONT_NC_PER) + Valor(*pos, VL_TOT_CONT_CUM_PER);
            t.creditoDescontado += Valor(*pos, VL_TOT_CRED_DESC) + Valor(*pos, VL_TOT_CRED_DESC_ANT);
            t.aRecolher += Valor(*pos, VL_TOT_CONT_REC);
            return;
        }
        if (reg == "M100" || reg == "M500") {
            TResumoTributo& t = reg == "M100" ? r_.pis : r_.cofins;
            t.creditoApurado += Valor(*pos, VL_CRED_DISP);
            t.creditoUtilizado += Valor(*pos, VL_CRED_DESC);
            t.creditoSaldo += Valor(*pos, SLD_CRED);
            return;
        }
        // A document line of Blocks A, C, D, F: its situation says whether
        // it is revenue (01 to 49) or credit (50 to 66).
        const char bloco = reg[0];
        if (bloco != 'A' && bloco != 'C' && bloco != 'D' && bloco != 'F') return;
        Documento(*pos, CST_PIS, VL_PIS, r_.pis, true);
        Documento(*pos, CST_COFINS, VL_COFINS, r_.cofins, false);
    }

private:
    // Unknown registers are cached as nullopt, so the layout is searched once per register and
    // version. A layout register always yields positions, possibly all -1. If a field name
    // repeats, the later position wins.
    const Posicoes* PosicoesDe(std::string_view reg) {
        if (auto it = posicoes_.find(std::string(reg)); it != posicoes_.end())
            return it->second ? &*it->second : nullptr;
        const TLeiauteEfd& l = TLeiauteEfd::Padrao();
        const int indice = l.Indice(reg);
        auto& entrada = posicoes_[std::string(reg)];
        if (indice < 0) {
            if (const Posicoes* p = ForaDoLeiaute(reg)) entrada = *p;
            return entrada ? &*entrada : nullptr;
        }
        Posicoes p;
        p.fill(-1);
        const auto& campos = l.Registro(indice).CamposDaVersao(codVer_);
        for (std::size_t i = 0; i < campos.size(); ++i)
            for (std::size_t c = 0; c < kCampos; ++c)
                if (campos[i].nome == kNomes[c]) p[c] = static_cast<int>(i);
        entrada = p;
        return &*entrada;
    }

    // An index past the end of a short line reads as an empty field rather than failing.
    std::string_view Campo(const Posicoes& p, enum Campo c) const {
        const int i = p[c];
        return i >= 0 && static_cast<std::size_t>(i) < campos_.size() ? campos_[static_cast<std::size_t>(i)]
                                                                      : std::string_view();
    }
    // An empty or unreadable field counts as TValor{}, so one bad value does not stop the summary.
    TValor Valor(const Posicoes& p, enum Campo c) const {
        const std::string_view v = Campo(p, c);
        if (v.empty()) return {};
        return TValor::Ler(v).value_or(TValor{});
    }

    // A CNPJ opened again resumes its earlier entry, so its lines add into one row. The entry is
    // kept as an index because push_back may move the vector.
    void Estabelecimento(std::string_view cnpj) {
        for (std::size_t i = 0; i < r_.estabelecimentos.size(); ++i)
            if (r_.estabelecimentos[i].cnpj == cnpj) {
                atual_ = static_cast<int>(i);
                return;
            }
        r_.estabelecimentos.push_back({std::string(cnpj), {}, {}, {}, {}, {}});
        atual_ = static_cast<int>(r_.estabelecimentos.size()) - 1;
    }

    // Needs both the situation and the value position. The situation must be exactly two digits:
    // "01" gives 1, while "1" or "A1" is ignored.
    void Documento(const Posicoes& p, enum Campo campoCst, enum Campo campoValor, TResumoTributo& t, bool pis) {
        if (p[campoCst] < 0 || p[campoValor] < 0) return;
        const std::string_view cst = Campo(p, campoCst);
        if (cst.size() != 2 || cst[0] < '0' || cst[0] > '9' || cst[1] < '0' || cst[1] > '9') return;
        const int n = (cst[0] - '0') * 10 + (cst[1] - '0');
        const TValor valor = Valor(p, campoValor);
        TResumoEstabelecimento* e = atual_ >= 0 ? &r_.estabelecimentos[static_cast<std::size_t>(atual_)] : nullptr;
        // 01 to 49 is revenue. receitaPorCst takes VL_ITEM in each tax's pass, while the
        // establishment's revenue is added only in the PIS pass, so a line carrying both taxes
        // counts once there. Situations 50 to 66 add credit to the establishment only. All others
        // are ignored.
        if (n >= 1 && n <= 49) {
            const TValor receita = Valor(p, VL_ITEM);
            if (p[VL_ITEM] >= 0) t.receitaPorCst[std::string(cst)] += receita;
            if (e) {
                (pis ? e->pis : e->cofins) += valor;
                if (pis && p[VL_ITEM] >= 0) e->receita += receita;
            }
        } else if (n >= 50 && n <= 66 && e) {
            (pis ? e->creditoPis : e->creditoCofins) += valor;
        }
    }

    TResumoEfd& r_;
    // The version assumed until a 0000 line declares one.
    int codVer_ = 6;
    // -1 until the first x010 line.
    int atual_ = -1;
    // Views into the current line, valid only during Linha. ResumirArquivo reuses its buffer for
    // each line.
    std::vector<std::string_view> campos_;
    // Keyed by register code, for the version in codVer_.
    std::unordered_map<std::string, std::optional<Posicoes>> posicoes_;
};

// "01042011" becomes "01/04/2011". Any other length is returned as given.
std::string DataDoArquivo(const std::string& ddmmaaaa) {
    if (ddmmaaaa.size() != 8) return ddmmaaaa;
    return ddmmaaaa.substr(0, 2) + "/" + ddmmaaaa.substr(2, 2) + "/" + ddmmaaaa.substr(4);
}

// "11222333000144" becomes "11.222.333/0001-44". Any other length is returned as given.
std::string Cnpj(const std::string& s) {
    if (s.size() != 14) return s;
    return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) + "-" + s.substr(12);
}

// Decimal text for the JSON, so the values are not turned into binary floating point.
std::string Decimal(TValor v) { return v.Formatar(2); }

}  // namespace

std::string ValorComMilhares(TValor v) {
    std::string t = v.Formatar(2);
    const bool negativo = !t.empty() && t.front() == '-';
    if (negativo) t.erase(0, 1);
    const auto virgula = t.find(',');
    std::string inteira = t.substr(0, virgula), resultado;
    for (std::size_t i = 0; i < inteira.size(); ++i) {
        if (i > 0 && (inteira.size() - i) % 3 == 0) resultado += '.';
        resultado += inteira[i];
    }
    return (negativo ? "-" : "") + resultado + t.substr(virgula);
}

TResumoEfd ResumirTexto(std::string_view conteudo) {
    TResumoEfd r;
    TLeitor leitor(r);
    std::size_t ini = 0;
    while (ini < conteudo.size()) {
        // A last line without '\n' is still read. A final '\n' adds no empty line.
        std::size_t fim = conteudo.find('\n', ini);
        if (fim == std::string_view::npos) fim = conteudo.size();
        leitor.Linha(conteudo.substr(ini, fim - ini));
        ini = fim + 1;
    }
    return r;
}

TResumoEfd ResumirArquivo(const std::filesystem::path& arquivo) {
    // stat comes first so the message can give the system's reason and refuse a folder or a device
    // before opening.
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0)
        throw std::runtime_error(
            fmt::format("\"{}\" não pode ser lido ({})", Utf8ParaCp1252(arquivo.string()), std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error(fmt::format("\"{}\" não é um arquivo comum", Utf8ParaCp1252(arquivo.string())));
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("\"{}\" não pode ser lido", Utf8ParaCp1252(arquivo.string())));
    TResumoEfd r;
    TLeitor leitor(r);
    std::string linha;
    while (std::getline(in, linha)) leitor.Linha(linha);
    return r;
}

std::string ResumoEmTexto(const TResumoEfd& r) {
    // nome was stored in UTF-8 and goes back to the code page of the other messages.
    std::string t = fmt::format("{} - CNPJ {}\nPeríodo de {} a {} ({} linhas)\n\n", Utf8ParaCp1252(r.nome),
                                Cnpj(r.cnpj), DataDoArquivo(r.dtIni), DataDoArquivo(r.dtFin), r.linhas);
    auto linha = [&](std::string_view rotulo, TValor pis, TValor cofins) {
        t += fmt::format("{:<34}{:>18}{:>18}\n", rotulo, ValorComMilhares(pis), ValorComMilhares(cofins));
    };
    t += fmt::format("{:<34}{:>18}{:>18}\n", "", "PIS/PASEP", "COFINS");
    linha("Contribuição apurada (M200/M600)", r.pis.contribuicaoApurada, r.cofins.contribuicaoApurada);
    linha("Crédito descontado", r.pis.creditoDescontado, r.cofins.creditoDescontado);
    linha("A recolher", r.pis.aRecolher, r.cofins.aRecolher);
    linha("Créditos apurados (M100/M500)", r.pis.creditoApurado, r.cofins.creditoApurado);
    linha("Créditos descontados", r.pis.creditoUtilizado, r.cofins.creditoUtilizado);
    linha("Saldo de créditos", r.pis.creditoSaldo, r.cofins.creditoSaldo);
    t += "\nReceita por situação tributária\n";
    // Merges both taxes' situations into one map ordered by code. A situation seen for only one
    // tax shows TValor{} in the other column.
    std::map<std::string, std::pair<TValor, TValor>> csts;
    for (const auto& [cst, v] : r.pis.receitaPorCst) csts[cst].first = v;
    for (const auto& [cst, v] : r.cofins.receitaPorCst) csts[cst].second = v;
    if (csts.empty()) t += "  nenhuma\n";
    for (const auto& [cst, v] : csts) linha("  CST " + cst, v.first, v.second);
    t += "\nPor estabelecimento\n";
    t += fmt::format("{:<20}{:>16}{:>14}{:>14}{:>14}{:>14}\n", "CNPJ", "Receita", "PIS", "COFINS", "Créd. PIS",
                     "Créd. COFINS");
    if (r.estabelecimentos.empty()) t += "  nenhum\n";
    for (const auto& e : r.estabelecimentos)
        t += fmt::format("{:<20}{:>16}{:>14}{:>14}{:>14}{:>14}\n", Cnpj(e.cnpj), ValorComMilhares(e.receita),
                         ValorComMilhares(e.pis), ValorComMilhares(e.cofins), ValorComMilhares(e.creditoPis),
                         ValorComMilhares(e.creditoCofins));
    return t;
}

std::string ResumoEmJson(const TResumoEfd& r) {
    using J = nlohmann::ordered_json;
    auto tributo = [](const TResumoTributo& t) {
        J receitas = J::object();
        for (const auto& [cst, v] : t.receitaPorCst) receitas[cst] = Decimal(v);
        return J{{"contribuicao_apurada", Decimal(t.contribuicaoApurada)},
                 {"credito_descontado", Decimal(t.creditoDescontado)},
                 {"a_recolher", Decimal(t.aRecolher)},
                 {"creditos_apurados", Decimal(t.creditoApurado)},
                 {"creditos_descontados", Decimal(t.creditoUtilizado)},
                 {"saldo_creditos", Decimal(t.creditoSaldo)},
                 {"receita_por_cst", receitas}};
    };
    J estabelecimentos = J::array();
    for (const auto& e : r.estabelecimentos)
        estabelecimentos.push_back({{"cnpj", e.cnpj},
                                    {"receita", Decimal(e.receita)},
                                    {"pis", Decimal(e.pis)},
                                    {"cofins", Decimal(e.cofins)},
                                    {"credito_pis", Decimal(e.creditoPis)},
                                    {"credito_cofins", Decimal(e.creditoCofins)}});
    // nome stays in UTF-8 here, as JSON text requires.
    const J doc = {{"nome", r.nome},
                   {"cnpj", r.cnpj},
                   {"dt_ini", r.dtIni},
                   {"dt_fin", r.dtFin},
                   {"linhas", r.linhas},
                   {"pis", tributo(r.pis)},
                   {"cofins", tributo(r.cofins)},
                   {"estabelecimentos", estabelecimentos}};
    return doc.dump(2) + "\n";
}

}  // namespace sped
