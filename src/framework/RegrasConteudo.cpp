/*
 * Turns the content-rules JSON into a TRegrasConteudo that the checkers read. Ler walks the
 * document section by section. Small parsers in the anonymous namespace handle value ranges, month
 * texts, condition clauses and formula expressions. LerLista fills the fields every rule shares
 * before each rule kind reads its own. Any malformed input ends in a std::runtime_error raised
 * through Recusar, and Padrao parses the embedded copy once and keeps it.
 */
#include "framework/RegrasConteudo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/Codificacao.h"
#include "support/Texto.h"

// The rules' JSON, embedded by the build (see cmake/EmbutirTexto.cmake).
extern const unsigned char kRegrasConteudoJson[];
extern const std::size_t kRegrasConteudoJsonTamanho;

namespace sped {

namespace {

using Json = nlohmann::json;

// Every parse failure goes through here so that messages share one prefix; [[noreturn]] lets
// LerSeveridade end on the call with no return after it.
[[noreturn]] void Recusar(std::string_view oque) {
    throw std::runtime_error(fmt::format("Regras de conteúdo: {}", oque));
}

// "50..66" gives 50, 51 ... 66 at the width of its first code; anything else itself.
void Espalhar(std::string_view v, std::vector<std::string>& saida) {
    // Only the first ".." splits a range. "01..03" yields "01", "02", "03", each padded to the
    // width of "01". "5..10" is refused because the ends differ in width. When the start exceeds
    // the end, the loop adds nothing.
    const auto p = v.find("..");
    if (p == std::string_view::npos) {
        saida.emplace_back(v);
        return;
    }
    const std::string_view de = v.substr(0, p), ate = v.substr(p + 2);
    if (!SoDigitos(de) || !SoDigitos(ate) || de.size() != ate.size()) Recusar(fmt::format("faixa \"{}\"", v));
    for (int n = std::stoi(std::string(de)); n <= std::stoi(std::string(ate)); ++n)
        saida.push_back(fmt::format("{:0{}}", n, de.size()));
}

// Each JSON string is expanded, so ["01", "50..52"] gives 01, 50, 51, 52; a non-string item throws
// a JSON exception, which Ler turns into a refusal.
std::vector<std::string> ListaValores(const Json& lista) {
    std::vector<std::string> v;
    for (const auto& x : lista) Espalhar(x.get<std::string>(), v);
    return v;
}

// A missing key gives an empty list, and items are taken as written, with no range expansion,
// unlike ListaValores.
std::vector<std::string> Lista(const Json& j, const char* nome) {
    std::vector<std::string> v;
    if (j.contains(nome))
        for (const auto& x : j.at(nome)) v.push_back(x.get<std::string>());
    return v;
}

Dia LerMes(std::string_view texto) {
    unsigned mes = 0;
    int ano = 0;
    const std::string t(texto);
    // Only the exact "MM/AAAA" shape of seven characters with a month from 1 to 12 passes; the
    // result is the first day of that month.
    if (t.size() != 7 || std::sscanf(t.c_str(), "%2u/%4d", &mes, &ano) != 2 || mes < 1 || mes > 12)
        Recusar(fmt::format("mês \"{}\"", texto));
    return Dia{std::chrono::year{ano} / std::chrono::month{mes} / 1};
}

TClausula LerClausula(std::string_view t) {
    using Op = TClausula::TOperador;
    TClausula c;
    // Strips the suffix from t itself, so the later nome(t) sees only the field text.
    auto sufixo = [&](std::string_view s) {
        if (!t.ends_with(s)) return false;
        t.remove_suffix(s.size());
        return true;
    };
    // "C170.VL_PIS" sets registro "C170" and campo "VL_PIS"; without a dot, registro stays empty.
    // A register that is not four characters long, or an empty field name, is refused.
    auto nome = [&](std::string_view n) {
        const auto ponto = n.find('.');
        if (ponto != std::string_view::npos) {
            c.registro = std::string(n.substr(0, ponto));
            n.remove_prefix(ponto + 1);
        }
        if (n.empty() || (!c.registro.empty() && c.registro.size() != 4)) Recusar(fmt::format("cláusula \"{}\"", t));
        c.campo = std::string(n);
    };
    // The word-suffix forms are tested first, so the operator search below only ever sees "campo
    // op valores" text.
    if (sufixo(" vazio")) {
        c.operador = Op::Vazio;
        nome(t);
        return c;
    }
    if (sufixo(" preenchido")) {
        c.operador = Op::Preenchido;
        nome(t);
        return c;
    }
    // "PERIODO>=" has nine characters and "PERIODO<" eight; index 7 tells them apart, and the
    // month text follows the operator.
    if (t.starts_with("PERIODO>=") || t.starts_with("PERIODO<")) {
        const bool desde = t[7] == '>';
        c.operador = desde ? Op::PeriodoDesde : Op::PeriodoAntes;
        c.mes = LerMes(t.substr(desde ? 9 : 8));
        return c;
    }
    // The operator is the first of these characters; at position 0 there would be no field name.
    // "COD_SIT=00 01" splits at 7, giving Igual with values "00" and "01".
    const auto p = t.find_first_of("=!>^$");
    if (p == std::string_view::npos || p == 0) Recusar(fmt::format("cláusula \"{}\"", t));
    std::string_view resto = t.substr(p + 1);
    switch (t[p]) {
        case '=':
            c.operador = Op::Igual;
            break;
        case '!':
            // '!' is accepted only as "!="; the '=' is dropped before the values are read.
            if (resto.empty() || resto.front() != '=') Recusar(fmt::format("cláusula \"{}\"", t));
            resto.remove_prefix(1);
            c.operador = Op::Diferente;
            break;
        case '>':
            c.operador = Op::Maior;
            break;
        case '^':
            c.operador = Op::Prefixo;
            break;
        default:
            c.operador = Op::Sufixo;
            break;
    }
    nome(t.substr(0, p));
    // Values are separated by single spaces; doubled spaces leave empty pieces, which are skipped,
    // and each piece may be a range.
    while (!resto.empty()) {
        const auto espaco = resto.find(' ');
        const std::string_view v = resto.substr(0, espaco);
        if (!v.empty()) Espalhar(v, c.valores);
        if (espaco == std::string_view::npos) break;
        resto.remove_prefix(espaco + 1);
    }
    if (c.valores.empty()) Recusar(fmt::format("cláusula sem valores \"{}\"", t));
    return c;
}

TSeveridade LerSeveridade(const Json& j) {
    // A rule with no "severidade" is an error; only "E" and "W" are accepted.
    const std::string s = j.value("severidade", std::string("E"));
    if (s == "E") return TSeveridade::Erro;
    if (s == "W") return TSeveridade::Aviso;
    Recusar(fmt::format("severidade \"{}\"", s));
}

// "regra" and "registro" are required and throw when absent; without "se" the condition stays
// empty and holds for every line.
void LerBase(const Json& j, TRegraConteudo& r) {
    r.regra = j.at("regra").get<std::string>();
    r.registro = j.at("registro").get<std::string>();
    r.exceto = Lista(j, "exceto_registros");
    r.severidade = LerSeveridade(j);
    if (j.contains("se")) r.se = LerCondicao(j.at("se").get<std::string>());
}

// LerBase runs before completar, so the rule-kind reader can already use r.regra in its refusal
// messages; a missing list name gives an empty vector.
template <typename T, typename F>
std::vector<T> LerLista(const Json& raiz, const char* nome, F completar) {
    std::vector<T> v;
    if (!raiz.contains(nome)) return v;
    for (const auto& j : raiz.at(nome)) {
        T r;
        LerBase(j, r);
        completar(j, r);
        v.push_back(std::move(r));
    }
    return v;
}

void LerRegraCampos(const Json& j, TRegraCampos& r) {
    r.campos = Lista(j, "campos");
    r.mesmoVazio = j.value("mesmo_vazio", false);
    // A field rule that names no fields is refused rather than kept as a rule that never applies.
    if (r.campos.empty()) Recusar(fmt::format("{} sem campos", r.regra));
}

// "VL_CRED + VL_AJUS_ACRES - VL_AJUS_REDUC".
std::vector<std::pair<int, std::string>> LerExpressao(std::string_view e) {
    std::vector<std::pair<int, std::string>> termos;
    int sinal = 1;
    bool esperaCampo = true;
    while (!e.empty()) {
        const auto espaco = e.find(' ');
        const std::string_view t = e.substr(0, espaco);
        e.remove_prefix(espaco == std::string_view::npos ? e.size() : espaco + 1);
        if (t.empty()) continue;
        if (esperaCampo) {
            termos.emplace_back(sinal, std::string(t));
            esperaCampo = false;
        } else if (t == "+" || t == "-") {
            sinal = t == "+" ? 1 : -1;
            esperaCampo = true;
        } else {
            Recusar(fmt::format("expressão \"{}\"", t));
        }
    }
    if (termos.empty() || esperaCampo) Recusar("expressão incompleta");
    return termos;
}

}  // namespace

// Splits on " e " so "COD_INC_TRIB=1 3 e IND_APRO_CRED=2" gives two clauses that must all hold; an
// empty text gives no clauses, and the whole text is kept for messages.
TCondicao LerCondicao(std::string_view texto) {
    TCondicao c;
    c.texto = std::string(texto);
    while (!texto.empty()) {
        const auto e = texto.find(" e ");
        c.clausulas.push_back(LerClausula(texto.substr(0, e)));
        if (e == std::string_view::npos) break;
        texto.remove_prefix(e + 3);
    }
    return c;
}

// Returns the first code entry whose field matches, or null when the field names no code.
const TDefinicaoCodigo* TRegrasConteudo::Codigo(std::string_view campo) const {
    for (const auto& c : codigos)
        if (c.campo == campo) return &c;
    return nullptr;
}

// Returns null for a register the layout does not know, that is a negative index. Otherwise it
// returns the first code of that register whose field exists in this layout's version of it.
const TDefinicaoCodigo* TRegrasConteudo::CodigoDefinido(const TLeiauteEfd& leiaute, std::string_view registro) const {
    const int indice = leiaute.Indice(registro);
    if (indice < 0) return nullptr;
    const auto& campos = leiaute.Registro(indice).campos;
    for (const auto& c : codigos)
        if (c.registro == registro &&
            std::any_of(campos.begin(), campos.end(), [&](const TCampoLeiaute& f) { return f.nome == c.campo; }))
            return &c;
    return nullptr;
}

TRegrasConteudo TRegrasConteudo::Ler(std::string_view texto) {
    TRegrasConteudo r;
    // Required keys are read with at and throw JSON exceptions, which the catch below turns into a
    // refusal. Refusals from the helpers are std::runtime_error and pass through unchanged.
    try {
        const Json j = Json::parse(texto);
        const Json& est = j.at("estabelecimento");
        r.definicaoEstabelecimento = {est.at("define").at("registro").get<std::string>(),
                                      est.at("define").at("campo").get<std::string>()};
        for (const auto& a : est.at("abrem"))
            r.aberturasEstabelecimento.emplace_back(a.at("registro").get<std::string>(),
                                                    a.at("campo").get<std::string>());
        // nlohmann::json keeps object keys sorted, so codigos is in field-name order;
        // porEstabelecimento is true only for the escopo "estabelecimento".
        for (const auto& [campo, d] : j.at("codigos").items())
            r.codigos.push_back(
                {campo, d.at("registro").get<std::string>(), d.at("escopo").get<std::string>() == "estabelecimento"});
        for (const auto& [reg, modelo] : j.at("descritores").items())
            r.descritores[reg] = Utf8ParaCp1252(modelo.get<std::string>());
        const Json& datas = j.at("datas");
        for (const auto& c : datas.at("ate_o_fim")) r.datasAteOFim.push_back(c.get<std::string>());
        // Both date lists share this reader; "ordem" defaults to false.
        auto lerDatas = [](const Json& x, TRegraDatas& d) {
            d.campos = Lista(x, "campos");
            d.ordem = x.value("ordem", false);
        };
        r.datasNoPeriodo = LerLista<TRegraDatas>(datas, "no_periodo", lerDatas);
        r.datasDocumentos = LerLista<TRegraDatas>(datas, "documentos", lerDatas);
        for (const auto& [uf, codigo] : j.at("uf_ibge").items()) r.ufIbge[uf] = codigo.get<std::string>();
        r.chavesAcesso = LerLista<TRegraChaveAcesso>(j, "chaves_acesso", [](const Json& x, TRegraChaveAcesso& c) {
            c.campo = x.at("campo").get<std::string>();
            c.modelo = x.at("modelo").get<std::string>();
            c.serie = x.at("serie").get<std::string>();
            c.numero = x.at("numero").get<std::string>();
            if (x.contains("propria")) c.propria = LerCondicao(x.at("propria").get<std::string>());
            c.raizEmitente = x.value("raiz_emitente", false);
        });
        if (j.contains("documento_sem_valores")) {
            const Json& d = j.at("documento_sem_valores");
            r.documentoSemValores.registro = d.at("registro").get<std::string>();
            r.documentoSemValores.situacao = d.at("situacao").get<std::string>();
            r.documentoSemValores.situacoes = Lista(d, "situacoes");
            r.documentoSemValores.identificacaoAte = d.at("identificacao_ate").get<std::string>();
        }
        r.obrigatorios = LerLista<TRegraCampos>(j, "obrigatorios", LerRegraCampos);
        r.vazios = LerLista<TRegraCampos>(j, "vazios", LerRegraCampos);
        r.zeros = LerLista<TRegraCampos>(j, "zeros", LerRegraCampos);
        r.positivos = LerLista<TRegraCampos>(j, "positivos", LerRegraCampos);
        r.diferentes = LerLista<TRegraCampos>(j, "diferentes", LerRegraCampos);
        r.valores = LerLista<TRegraValores>(j, "valores", [](const Json& x, TRegraValores& v) {
            v.campo = x.at("campo").get<std::string>();
            // The presence of "exceto" makes the list forbidden values, and "valores" is then not
            // read.
            v.proibidos = x.contains("exceto");
            v.valores = ListaValores(x.at(v.proibidos ? "exceto" : "valores"));
        });
        r.formulas = LerLista<TRegraFormula>(j, "formulas", [](const Json& x, TRegraFormula& f) {
            using C = TRegraFormula::TComparacao;
            f.campo = x.at("campo").get<std::string>();
            // Exactly one of the four comparison keys must appear; none or several are refused.
            int quantas = 0;
            for (auto [nome, comparacao] : {std::pair{"igual", C::Igual}, std::pair{"ate", C::Ate},
                                            std::pair{"menor", C::Menor}, std::pair{"minimo", C::Minimo}}) {
                if (!x.contains(nome)) continue;
                ++quantas;
                f.comparacao = comparacao;
                f.expressao = x.at(nome).get<std::string>();
            }
            if (quantas != 1) Recusar(fmt::format("{}: uma comparação por fórmula", f.regra));
            f.termos = LerExpressao(f.expressao);
        });
        r.produtos = LerLista<TRegraProduto>(j, "produtos", [](const Json& x, TRegraProduto& p) {
            p.campo = x.at("campo").get<std::string>();
            p.bases = Lista(x, "base");
            p.aliquota = x.at("aliquota").get<std::string>();
            // The quantity and quantity-rate fields are optional and stay empty when absent.
            p.quantidade = x.value("quantidade", std::string());
            p.aliquotaQuantidade = x.value("aliquota_quantidade", std::string());
            if (p.bases.empty()) Recusar(fmt::format("{} sem base", p.regra));
        });
        r.somas = LerLista<TRegraSoma>(j, "somas", [](const Json& x, TRegraSoma& s) {
            s.campo = x.at("campo").get<std::string>();
            s.deRegistro = x.at("de").at("registro").get<std::string>();
            s.deCampo = x.at("de").at("campo").get<std::string>();
            if (x.at("de").contains("se")) s.deSe = LerCondicao(x.at("de").at("se").get<std::string>());
            // "escopo" is required here; any value other than "arquivo" means the sum runs over
            // the children.
            s.arquivo = x.at("escopo").get<std::string>() == "arquivo";
            s.soComFilhos = x.value("so_com_filhos", false);
        });
        r.filhos = LerLista<TRegraFilhos>(j, "filhos", [](const Json& x, TRegraFilhos& f) {
            f.filhos = Lista(x, "filhos");
            // Unlike somas, "escopo" is optional here and defaults to the children.
            f.arquivo = x.value("escopo", std::string("filhos")) == "arquivo";
        });
        // A prohibition needs only the shared fields read by LerBase.
        r.proibidos = LerLista<TRegraProibido>(j, "proibidos", [](const Json&, TRegraProibido&) {});
        r.chaves = LerLista<TRegraChave>(j, "chaves", [](const Json& x, TRegraChave& c) {
            using E = TRegraChave::TEscopo;
            c.campos = Lista(x, "campos");
            const std::string escopo = x.at("escopo").get<std::string>();
            // "pai" and "estabelecimento" are named; any other text falls to Arquivo.
            c.escopo = escopo == "pai" ? E::Pai : escopo == "estabelecimento" ? E::Estabelecimento : E::Arquivo;
            if (x.contains("campos_se"))
                for (const auto& [campo, se] : x.at("campos_se").items())
                    c.camposSe[campo] = LerCondicao(se.get<std::string>());
        });
        // The whole "tributos" section and each of its keys are required.
        const Json& t = j.at("tributos");
        r.tributos.cstCredito = ListaValores(t.at("cst_credito"));
        r.tributos.cstContribuicao = ListaValores(t.at("cst_contribuicao"));
        r.tributos.cstSemContribuicao = ListaValores(t.at("cst_sem_contribuicao"));
        r.tributos.contribuicaoNaoCumulativa = ListaValores(t.at("contribuicao_nao_cumulativa"));
        r.tributos.contribuicaoCumulativa = ListaValores(t.at("contribuicao_cumulativa"));
        r.tributos.itens = t.at("itens").at("registro").get<std::string>();
        r.tributos.valorItem = t.at("itens").at("valor").get<std::string>();
        for (const auto& x : t.at("lista")) {
            TTributoRegras tr;
            tr.nome = x.at("nome").get<std::string>();
            tr.credito = x.at("credito").get<std::string>();
            tr.detalhe = x.at("detalhe").get<std::string>();
            tr.apuracao = x.at("apuracao").get<std::string>();
            tr.contribuicao = x.at("contribuicao").get<std::string>();
            tr.receitas = x.at("receitas").get<std::string>();
            tr.cst = x.at("cst").get<std::string>();
            tr.aliquota = x.at("aliquota").get<std::string>();
            tr.base = x.at("base").get<std::string>();
            tr.baseTotalDetalhe = x.at("base_total_detalhe").get<std::string>();
            tr.documentosCredito = Lista(x, "documentos_credito");
            r.tributos.lista.push_back(std::move(tr));
        }
    } catch (const Json::exception& e) {
        Recusar(fmt::format("JSON inválido ({})", e.what()));
    }
    return r;
}

// The function-local static is initialised once, even with several threads. If parsing throws, the
// static stays uninitialised and the next call parses again.
const TRegrasConteudo& TRegrasConteudo::Padrao() {
    static const TRegrasConteudo regras =
        Ler(std::string_view(reinterpret_cast<const char*>(kRegrasConteudoJson), kRegrasConteudoJsonTamanho));
    return regras;
}

bool TDocumentoSemValores::SemValores(std::string_view codSit) const {
    // A situation counts only on an exact match with one of the listed codes.
    return std::find(situacoes.begin(), situacoes.end(), codSit) != situacoes.end();
}

// Clears the values of every entry after the one named identificacaoAte; that entry and the ones
// before keep theirs. When no entry has that name, the register is left as it was.
void TDocumentoSemValores::DeixarSoIdentificacao(TRegistroEFD& reg) const {
    auto& entradas = reg.entradas();
    const auto ultimo = std::find_if(entradas.begin(), entradas.end(),
                                     [&](const TRegistroEFD::Entrada& e) { return e.nome == identificacaoAte; });
    if (ultimo == entradas.end()) return;
    for (auto it = std::next(ultimo); it != entradas.end(); ++it) it->valor.clear();
}

}  // namespace sped
