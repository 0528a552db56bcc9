/*
 * Checks the shape of each field of every complete line against the layout: numbers, dates,
 * month-year periods, CNPJ and CPF, state codes, municipality codes and text lengths. Versao must
 * run before Linha: it packs each register's fields into TRegra vectors, finds the register and
 * field whose situation code marks a document without values, and stores the period's end as a
 * number. Linha keeps pointers to the line and context during the call and runs a quick test,
 * Conforme, on each field. Only fields that fail it go to Campo, which looks again and reports
 * what is wrong under the "formato" type. NaoDigitos reads the line's bit mask of non-digit bytes,
 * so the quick test for numbers and dates has no per-character loop.
 */
#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "framework/Formatacao.h"
#include "framework/Verificadores.h"
#include "support/Texto.h"
#include "support/URotinas.h"

namespace sped {

namespace {

// The problem type under which every report from this checker is filed.
constexpr const char* kFormato = "formato";

// The 27 state abbreviations; Campo searches them one by one.
constexpr std::string_view kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                     "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// A field's rules packed for the line loop; the field itself (its name, for
// the messages) stays in the layout.
struct TRegra {
    TFormaCampo forma = TFormaCampo::Texto;
    // -1 means an integer field: NumeroConforme turns down any comma when it is negative.
    std::int8_t decimais = -1;
    bool exato = false, obrigatorio = false;
    bool ateOFim = false;  // a date that may not come after the period
    // 0 means no length limit unless exato is set.
    std::uint32_t tamanho = 0;
};

class TVerificadorCampos : public TVerificadorEfd {
public:
    // With soLinha set, Versao never marks a date as bounded by the period's end.
    explicit TVerificadorCampos(bool soLinha) : soLinha_(soLinha) {}

    void Versao(TContextoVerificacao& ctx) override;
    void Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) override;

private:
    bool Conforme(const TRegra& r, std::string_view v) const;
    bool NumeroConforme(const TRegra& r, std::string_view v) const;
    bool DataConforme(const TRegra& r, std::string_view v) const;
    std::pair<int, std::size_t> NaoDigitos(std::size_t ini, std::size_t fim) const;
    void Campo(int pos, const TCampoLeiaute& c, const TRegra& r, std::string_view v);
    void NumeroCampo(int pos, const TCampoLeiaute& c, std::string_view v);
    void Problema(int pos, std::string mensagem) { ctx_->Problema(*l_, pos, kFormato, std::move(mensagem)); }

    bool soLinha_;
    std::vector<std::vector<TRegra>> regras_;  // by register, for the file's version
    // Both stay -1 when the rules name no register for documents without values, or the layout
    // lacks it or its situation field; then no line is ever treated as without values.
    int posCodSitC100_ = -1;
    int indiceC100_ = -1;
    int fimNumero_ = 0;  // the period's last day as aaaammdd; 0 when unknown
    // The line at hand.
    const TLinhaEfd* l_ = nullptr;
    TContextoVerificacao* ctx_ = nullptr;
};

// Packs a day as year*10000 + month*100 + day so that integer order matches date order; month 3,
// day 5 add 305 to year*10000.
int DiaComoNumero(Dia d) {
    const std::chrono::year_month_day ymd{d};
    return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// Rebuilds every per-register rule vector for the file's version; regras_ is indexed by register
// index, with entries in the same positions as ctx.Campos.
void TVerificadorCampos::Versao(TContextoVerificacao& ctx) {
    const auto& ateOFim = ctx.regras.datasAteOFim;
    regras_.assign(ctx.leiaute.Quantidade(), {});
    for (std::size_t i = 0; i < regras_.size(); ++i) {
        for (const auto& c : ctx.Campos(static_cast<int>(i))) {
            // Only Data fields named in datasAteOFim get the upper limit, and never in soLinha
            // mode.
            const bool limite = c.forma == TFormaCampo::Data && !soLinha_ &&
                                std::find(ateOFim.begin(), ateOFim.end(), c.nome) != ateOFim.end();
            regras_[i].push_back({c.forma, static_cast<std::int8_t>(c.decimais), c.exato, c.obrigatorio, limite,
                                  static_cast<std::uint32_t>(c.tamanho)});
        }
    }
    const TDocumentoSemValores& semValores = ctx.regras.documentoSemValores;
    indiceC100_ = semValores.registro.empty() ? -1 : ctx.leiaute.Indice(semValores.registro);
    posCodSitC100_ = indiceC100_ < 0 ? -1 : ctx.Posicao(indiceC100_, semValores.situacao);
    // With no period end known, fimNumero_ is 0, which DataConforme reads as no limit.
    fimNumero_ = ctx.dtFin ? DiaComoNumero(*ctx.dtFin) : 0;
}

// Each field against its rules. The quick look below only lets through what
// is plainly right; anything else goes to Campo, which says what is wrong.
void TVerificadorCampos::Linha(const TLinhaEfd& l, TContextoVerificacao& ctx) {
    // Only complete lines are checked.
    if (!l.Completa()) return;
    l_ = &l;
    ctx_ = &ctx;
    // A cancelled, denied or unused-number invoice keeps only its identification
    // (the guide's exception for C100): its other fields are left empty.
    bool semValores = false;
    // Only a line of that register, with the situation field located, can be a document without
    // values.
    if (l.indice == indiceC100_ && posCodSitC100_ >= 0)
        semValores = ctx.regras.documentoSemValores.SemValores(l.Campo(posCodSitC100_));
    const auto& regras = regras_[static_cast<std::size_t>(l.indice)];
    // The loop starts at 1, so position 0 is never checked here.
    for (std::size_t i = 1; i < regras.size(); ++i) {
        const std::string_view v = l.campos[i];
        // An empty field passes when it is not required or the document has no values; a filled
        // field passes only if Conforme accepts it, even on a document without values.
        if (v.empty() ? !regras[i].obrigatorio || semValores : Conforme(regras[i], v)) continue;
        // Campo gets the layout's field for its name and full rules; for an empty required field
        // it reports the missing value.
        Campo(static_cast<int>(i), ctx.Campos(l.indice)[i], regras[i], v);
    }
}

bool TVerificadorCampos::Conforme(const TRegra& r, std::string_view v) const {
    switch (r.forma) {
        case TFormaCampo::Numero:
            return NumeroConforme(r, v);
        case TFormaCampo::Data:
            return DataConforme(r, v);
        case TFormaCampo::Texto:
            // With tamanho 2 and exato, "AB" passes and "A" goes to Campo; without exato, "A"
            // passes.
            return r.exato ? v.size() == r.tamanho : r.tamanho == 0 || v.size() <= r.tamanho;
        default:
            // Returning false sends every value of these forms to Campo.
            return false;  // the rarer shapes: Campo looks at them whole
    }
}

// The bytes of the line at hand in [ini, fim) that are no digit: how many
// (counting stops at 2) and where the first is.
std::pair<int, std::size_t> TVerificadorCampos::NaoDigitos(std::size_t ini, std::size_t fim) const {
    const std::uint64_t* naoDigito = l_->naoDigito;
    // Precondition fim > ini; callers only pass non-empty ranges. The fast path needs the whole
    // range inside one 64-bit word; fim - ini < 64 also keeps the shift below defined. For ini 70,
    // fim 75 both ends are in word 1, starting at bit 6.
    if ((ini >> 6) == ((fim - 1) >> 6) && fim - ini < 64) {  // the usual field: inside one word
        // Shifts the word so bit ini becomes bit 0, then keeps fim - ini bits; 5 bits for the
        // range above.
        const std::uint64_t m = (naoDigito[ini >> 6] >> (ini & 63)) & ((1ull << (fim - ini)) - 1);
        if (m == 0) return {0, 0};
        // m & (m - 1) clears the lowest set bit, so a non-zero result means at least two
        // non-digits.
        return {(m & (m - 1)) != 0 ? 2 : 1, ini + static_cast<std::size_t>(std::countr_zero(m))};
    }
    const std::size_t ultima = (fim - 1) >> 6;
    int quantos = 0;
    std::size_t primeiro = 0;
    // The first word keeps only the bits from ini's bit upward.
    std::uint64_t m = naoDigito[ini >> 6] & (~0ull << (ini & 63));
    // Each pass after the first loads the next word of the mask.
    for (std::size_t k = ini >> 6;; m = naoDigito[++k]) {
        // The last word keeps only bits up to fim - 1: for fim - 1 at bit 3, ~0 >> 60 keeps bits 0
        // to 3.
        if (k == ultima) m &= ~0ull >> (63 - ((fim - 1) & 63));
        if (m) {
            if (quantos == 0) primeiro = k * 64 + static_cast<std::size_t>(std::countr_zero(m));
            quantos += (m & (m - 1)) != 0 ? 2 : 1;
            // Counting stops at two, since callers only need to tell none, one and many apart.
            if (quantos > 1) return {2, primeiro};
        }
        if (k == ultima) return {quantos, primeiro};
    }
}

// Digits, or digits with one comma inside and at most the declared decimals.
bool TVerificadorCampos::NumeroConforme(const TRegra& r, std::string_view v) const {
    // v must point into the line's buffer: its offset there indexes the non-digit mask.
    const auto ini = static_cast<std::size_t>(v.data() - l_->base), fim = ini + v.size();
    const auto [quantos, onde] = NaoDigitos(ini, fim);
    std::size_t digitos = v.size();
    if (quantos == 1) {
        // The single non-digit must be a comma with digits on both sides, in a field that allows
        // decimals; a minus sign is also a non-digit, so negative values always go to Campo.
        if (l_->base[onde] != ',' || onde == ini || onde + 1 == fim || r.decimais < 0) return false;
        // For "12,345" with 2 decimals allowed, fim - onde - 1 is 3 and the value fails.
        if (static_cast<int>(fim - onde - 1) > r.decimais) return false;
        // The comma does not count toward the size, so "12,34" has 4 digits.
        --digitos;
    } else if (quantos > 1) {
        return false;
    }
    return r.exato ? digitos == r.tamanho : r.tamanho == 0 || digitos <= r.tamanho;
}

// A day that exists, not after the period where the field may not be.
bool TVerificadorCampos::DataConforme(const TRegra& r, std::string_view v) const {
    // ddmmaaaa: exactly 8 characters, all digits.
    if (v.size() != 8) return false;
    const auto ini = static_cast<std::size_t>(v.data() - l_->base);
    if (NaoDigitos(ini, ini + 8).first != 0) return false;
    const auto dia = LerData(v);
    if (!dia) return false;
    // Without the limit, or with the period end unknown, any existing day passes.
    return !r.ateOFim || fimNumero_ == 0 || DiaComoNumero(*dia) <= fimNumero_;
}

// Runs only on fields the quick test turned down, and says what is wrong; numbers get their own
// walk in NumeroCampo.
void TVerificadorCampos::Campo(int pos, const TCampoLeiaute& c, const TRegra& r, std::string_view v) {
    if (v.empty()) {
        if (c.obrigatorio) Problema(pos, "campo obrigatório vazio");
        return;
    }
    switch (c.forma) {
        case TFormaCampo::Numero:
            NumeroCampo(pos, c, v);
            return;
        case TFormaCampo::Data: {
            const auto d = LerData(v);
            if (!d) {
                Problema(pos, fmt::format("data \"{}\" não é um dia ddmmaaaa que exista", v));
                return;
            }
            // Compares days directly, so it agrees with DataConforme's numeric comparison.
            if (r.ateOFim && ctx_->dtFin && *d > *ctx_->dtFin)
                Problema(pos, fmt::format("data {} depois do fim do período ({})", v, FormatarData(*ctx_->dtFin)));
            return;
        }
        case TFormaCampo::MesAno:
            // The month is compared as two characters, so "00" and "13" fail; the year's four
            // digits are only checked to be digits.
            if (v.size() != 6 || !SoDigitos(v) || v.substr(0, 2) < "01" || v.substr(0, 2) > "12")
                Problema(pos, fmt::format("período \"{}\" não é um mmaaaa válido", v));
            return;
        case TFormaCampo::Cnpj:
        case TFormaCampo::Cpf: {
            // A CNPJ needs 14 digits and a CPF 11 before its check digits are tested.
            const std::size_t digitos = c.forma == TFormaCampo::Cnpj ? 14 : 11;
            const char* nome = c.forma == TFormaCampo::Cnpj ? "CNPJ" : "CPF";
            if (v.size() != digitos || !SoDigitos(v))
                Problema(pos, fmt::format("{} \"{}\" deve ter {} dígitos", nome, v, digitos));
            else if (!CgcCpfValido(v))
                Problema(pos, fmt::format("{} {} com dígito verificador inválido", nome, v));
            return;
        }
        case TFormaCampo::Uf:
            if (std::find(std::begin(kUfs), std::end(kUfs), v) == std::end(kUfs))
                Problema(pos, fmt::format("UF \"{}\" não é uma das 27 unidades da federação", v));
            return;
        case TFormaCampo::Municipio:
            if (v.size() != 7 || !SoDigitos(v))
                Problema(pos, fmt::format("código de município \"{}\" deve ter 7 dígitos", v));
            return;
        case TFormaCampo::Texto:
            // An exact size is checked first; otherwise only the upper limit, when one is set.
            if (c.exato && static_cast<int>(v.size()) != c.tamanho)
                Problema(pos, fmt::format("\"{}\" tem {} caracteres; o leiaute exige exatamente {}", v, v.size(),
                                          c.tamanho));
            else if (c.tamanho > 0 && static_cast<int>(v.size()) > c.tamanho)
                Problema(pos, fmt::format("{} caracteres; o leiaute permite até {}", v.size(), c.tamanho));
            return;
    }
}

// Walks the value character by character to name the first problem, in this order: no digits after
// a sign, a dot, any other stray character, a bad shape, a sign, a comma in an integer field, too
// many decimals, then size.
void TVerificadorCampos::NumeroCampo(int pos, const TCampoLeiaute& c, std::string_view v) {
    std::string_view s = v;
    // v is never empty here: Campo returns on empty values.
    const bool negativo = s.front() == '-';
    if (negativo) s.remove_prefix(1);
    if (s.empty()) {
        Problema(pos, fmt::format("\"{}\" não é um número", v));
        return;
    }
    int digitos = 0, decimais = 0;
    bool virgula = false;
    for (char ch : s) {
        if (ch >= '0' && ch <= '9') {
            ++digitos;
            if (virgula) ++decimais;
        } else if (ch == ',' && !virgula) {
            virgula = true;
        } else if (ch == '.') {
            Problema(pos, fmt::format("\"{}\": ponto no número (separador de milhar ou decimal); o separador "
                                      "decimal é a vírgula e não há separador de milhar",
                                      v));
            return;
        } else {
            Problema(pos, fmt::format("\"{}\" não é um número", v));
            return;
        }
    }
    // "12," has a comma with no decimals and ",5" starts with one; both are not numbers.
    if (digitos == 0 || (virgula && decimais == 0) || s.front() == ',') {
        Problema(pos, fmt::format("\"{}\" não é um número", v));
        return;
    }
    // A sign is only reported once the rest is a well-formed number, so "-abc" reads as not a
    // number.
    if (negativo) {
        Problema(pos, fmt::format("\"{}\" é negativo; os campos numéricos do leiaute não têm sinal", v));
        return;
    }
    if (virgula && c.decimais < 0) {
        Problema(pos, fmt::format("\"{}\": o campo é inteiro, sem casas decimais", v));
        return;
    }
    if (decimais > c.decimais && c.decimais >= 0) {
        Problema(pos, fmt::format("\"{}\" tem {} casas decimais; o leiaute permite {}", v, decimais, c.decimais));
        return;
    }
    // For "42" with an exact size of 4, the message suggests "0042", padded with zeros to the
    // size.
    if (c.exato && digitos != c.tamanho)
        Problema(pos, fmt::format("\"{}\" tem {} dígitos; o leiaute exige exatamente {}{}", v, digitos, c.tamanho,
                                  digitos < c.tamanho ? fmt::format(", p.ex. \"{:0>{}}\"", v, c.tamanho) : ""));
    else if (c.tamanho > 0 && digitos > c.tamanho)
        Problema(pos, fmt::format("\"{}\" tem {} dígitos; o leiaute permite até {}", v, digitos, c.tamanho));
}

}  // namespace

// Builds a field checker; soLinha is passed through to the date limit above.
std::unique_ptr<TVerificadorEfd> NovoVerificadorCampos(bool soLinha) {
    return std::make_unique<TVerificadorCampos>(soLinha);
}

}  // namespace sped
