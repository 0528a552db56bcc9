/*
 * Turns the engine's db::Value variants into text, whole numbers, doubles and exact TValor
 * amounts, and reads cursor columns by name through TLeitorColunas. Each free function tests the
 * variant's alternatives in turn. The Opcional forms give no value for NULL and for unreadable
 * text, and the plain forms put their fallback in its place. TLeitorColunas looks up each column
 * name's cursor index once and reuses it. On a bad amount it wraps the std::invalid_argument from
 * ValorExatoEstritoDeValor into ErroLeituraColuna, adding the location that Onde builds.
 */
#include "db/LeituraValores.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace sped {
namespace {

// Writes raw with scale digits after a dot. With raw -5 and scale 2, "5" is padded to "005", the
// dot goes in to give "0.05", and the result is "-0.05". A scale of zero or below prints raw
// alone, adding no zeros.
std::string TextoDecimal(const db::Decimal& d) {
    if (d.scale <= 0) return std::to_string(d.raw);
    const bool negativo = d.raw < 0;
    std::string digitos = std::to_string(negativo ? -d.raw : d.raw);
    // Pads with zeros so that at least one digit stands before the dot.
    if (static_cast<int>(digitos.size()) <= d.scale) digitos.insert(0, d.scale - digitos.size() + 1, '0');
    digitos.insert(digitos.size() - d.scale, ".");
    return negativo ? "-" + digitos : digitos;
}

// The trimmed text must be read whole: "12a" and "" give no value, and so does a number outside
// the int64 range, because from_chars then reports an error.
std::optional<std::int64_t> InteiroDeTexto(std::string_view s) {
    std::string t = Aparar(s);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::optional<double> RealDeTexto(std::string_view s) {
    std::string t = Aparar(s);
    // A comma is taken as the decimal point, so "1234,56" reads as 1234.56. "1.234,56" becomes
    // "1.234.56" and gives no value, because from_chars stops at the second dot.
    for (auto& ch : t)
        if (ch == ',') ch = '.';
    if (t.empty()) return std::nullopt;
    // from_chars reads the C notation whatever the process locale is.
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string TextoDeValor(const db::Value& v) {
    struct Visitante {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        // fmt's "{}" writes the shortest text that reads back as the same double, so 0.1 prints as
        // "0.1".
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const db::Decimal& d) const { return TextoDecimal(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Dia d) const {
            std::chrono::year_month_day ymd{d};
            // Dates are written as day/month/year, for example "05/03/2024".
            return fmt::format("{:02}/{:02}/{:04}", unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year()));
        }
        std::string operator()(DataHora t) const {
            // floor, unlike truncation, keeps t - dia non-negative for instants before the epoch,
            // so hh_mm_ss always gets a time within the day.
            auto dia = std::chrono::floor<std::chrono::days>(t);
            std::chrono::hh_mm_ss hms{t - dia};
            return operator()(Dia{dia}) +
                   fmt::format(" {:02}:{:02}:{:02}", hms.hours().count(), hms.minutes().count(), hms.seconds().count());
        }
    };
    return std::visit(Visitante{}, v);
}

std::optional<std::int64_t> InteiroOpcionalDeValor(const db::Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<db::Decimal>(&v)) return d->scaledTo(0);
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (auto r = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*r));
    if (auto s = std::get_if<std::string>(&v)) return InteiroDeTexto(*s);
    return std::nullopt;
}

std::int64_t InteiroDeValor(const db::Value& v, std::int64_t seNulo) {
    return InteiroOpcionalDeValor(v).value_or(seNulo);
}

std::optional<double> RealOpcionalDeValor(const db::Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto d = std::get_if<db::Decimal>(&v)) return d->toDouble();
    if (auto r = std::get_if<double>(&v)) return *r;
    if (auto s = std::get_if<std::string>(&v)) return RealDeTexto(*s);
    return std::nullopt;
}

double RealDeValor(const db::Value& v, double seNulo) { return RealOpcionalDeValor(v).value_or(seNulo); }

std::optional<TValor> ValorExatoOpcionalDeValor(const db::Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return TValor::Inteiro(*i);
    if (auto d = std::get_if<db::Decimal>(&v)) {
        if (d->scale >= 0) return TValor::Unidades(d->raw, d->scale);
        // A negative scale means raw times a power of ten. With raw 12 and scale -3 the loop
        // multiplies three times, giving 12000.
        TValor fator = TValor::Inteiro(1);
        for (int i = d->scale; i < 0; ++i) fator = fator * TValor::Inteiro(10);
        return TValor::Inteiro(d->raw) * fator;
    }
    if (auto r = std::get_if<double>(&v)) return TValor::DeReal(*r);
    if (auto s = std::get_if<std::string>(&v)) return TValor::Ler(*s);
    return std::nullopt;
}

TValor ValorExatoDeValor(const db::Value& v, TValor seNulo) { return ValorExatoOpcionalDeValor(v).value_or(seNulo); }

TValor ValorExatoEstritoDeValor(const db::Value& v) {
    // NULL and blank text are tested before parsing, so they give a zero TValor instead of an
    // error.
    if (std::holds_alternative<std::monostate>(v)) return {};
    const std::string* s = std::get_if<std::string>(&v);
    if (s && Aparar(*s).empty()) return {};
    if (auto valor = ValorExatoOpcionalDeValor(v)) return *valor;
    if (s) throw std::invalid_argument("Valor numérico inválido: \"" + *s + "\"");
    if (std::holds_alternative<double>(v)) throw std::invalid_argument("Valor numérico inválido");
    // An int64 or Decimal always yields a value above, so only the date alternatives reach this
    // throw.
    throw std::invalid_argument("Data onde se esperava um valor");
}

TLeitorColunas::TLeitorColunas(const db::Cursor& c, std::string tabela, std::vector<const char*> documento)
    : c_(c), tabela_(std::move(tabela)), documento_(std::move(documento)) {}

std::size_t TLeitorColunas::Indice(const char* nome) {
    // Row after row the columns are asked for in the same order: the name
    // asked is most often the one after the last, or the last again.
    if (proximo_ < ordem_.size() && ordem_[proximo_].first == nome) return ordem_[proximo_++].second;
    // The same name asked twice in a row, as when Nulo and then Valor read one column, reuses the
    // last entry.
    if (proximo_ > 0 && ordem_[proximo_ - 1].first == nome) return ordem_[proximo_ - 1].second;
    auto it = posicoes_.find(nome);
    if (it == posicoes_.end()) {
        const std::size_t indice = c_.columnIndex(nome);  // a column the cursor lacks throws here
        it = posicoes_.emplace(nome, ordem_.size()).first;
        ordem_.emplace_back(nome, indice);
    }
    // Points the fast path at the entry after this one, so the next column in the usual order is
    // found without the map.
    proximo_ = it->second + 1;
    return ordem_[it->second].second;
}

std::optional<TValor> TLeitorColunas::ExatoOpcional(const char* nome) {
    const db::Value v = Valor(nome);
    try {
        // Unlike ValorExatoEstritoDeValor, which gives zero here, NULL and blank text give no
        // value.
        if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
        if (const std::string* s = std::get_if<std::string>(&v); s && Aparar(*s).empty()) return std::nullopt;
        return ValorExatoEstritoDeValor(v);
    } catch (const std::invalid_argument& e) {
        // Gives a message such as: Valor numérico inválido: "x" na coluna VALOR da tabela T (DOCTO
        // 12).
        throw ErroLeituraColuna(std::string(e.what()) + " " + Onde(nome) + ".");
    }
}

// A timestamp is cut to its day. Any other alternative, text included, gives no value.
std::optional<Dia> TLeitorColunas::Data(const char* nome) {
    const db::Value v = Valor(nome);
    if (const Dia* d = std::get_if<Dia>(&v)) return *d;
    if (const DataHora* t = std::get_if<DataHora>(&v)) return std::chrono::floor<std::chrono::days>(*t);
    return std::nullopt;
}

std::string TLeitorColunas::Onde(const char* nome) const {
    std::string onde = fmt::format("na coluna {} da tabela {}", nome, tabela_);
    // The context comes first. Then each document column the cursor has is added as name and
    // trimmed value, and the parentheses appear only if something was added.
    std::string doc = contexto_;
    for (const char* coluna : documento_) {
        if (!c_.hasColumn(coluna)) continue;
        if (!doc.empty()) doc += ", ";
        doc += fmt::format("{} {}", coluna, Aparar(TextoDeValor(c_.get(coluna))));
    }
    if (!doc.empty()) onde += " (" + doc + ")";
    return onde;
}

}  // namespace sped
