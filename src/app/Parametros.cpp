/*
 * Defines the fields of the parameter record and how each is turned to and from text, checks a
 * record before a run, and saves and loads it as a JSON file. The kCampos table, holding name,
 * member pointer, width and cut flag, drives everything else: LocalizarCampo finds an entry by
 * name, LerCampoTexto and DefinirCampoTexto visit its member pointer, and SalvarParametros and
 * CarregarParametrosSalvos walk it. ListasCodigos holds the coded fields, used both by validation
 * and by OpcoesDoCampo. ConferirParametros checks the establishment and IND_REG_CUM first, then
 * hands over to ValidarValoresParametros, and the first broken rule ends the check.
 */
#include "app/Parametros.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Filiais.h"
#include "support/Codificacao.h"
#include "support/Datas.h"
#include "support/Texto.h"
#include "support/URotinas.h"

namespace sped {
namespace {

using P = TParametros;

// COD_FI is an INTEGER column: every code from 0 (none) up to its largest value.
constexpr std::int64_t kMaiorCodigoFilial = std::numeric_limits<std::int32_t>::max();

// Each entry gives the key, the member it reaches, a width and whether longer text is cut. A width
// of 0 means no limit, since Cortar and the length check both skip widths of zero or less. With
// the cut flag, text is trimmed when set; without it, text is kept whole and
// ValidarValoresParametros refuses it when too long. The table order is also the key order of the
// saved JSON.
const std::vector<TCampoParametro> kCampos = {
    {"FILIAL", &P::FILIAL, 0},
    {"CNPJ_FIL", &P::CNPJ_FIL, 18, true},
    {"INSC_FIL", &P::INSC_FIL, 15, true},
    {"FILIAL_2", &P::FILIAL_2, 0},
    {"FILIAL_3", &P::FILIAL_3, 0},
    {"FILIAL_4", &P::FILIAL_4, 0},
    {"DATA_INI", &P::DATA_INI, 0},
    {"DATA_FIM", &P::DATA_FIM, 0},
    {"TIPO_ESCRITURACAO", &P::TIPO_ESCRITURACAO, 1},
    {"NUM_REC_ANTERIOR", &P::NUM_REC_ANTERIOR, 41},
    {"INCID_TRIB", &P::INCID_TRIB, 1},
    {"IND_REG_CUM", &P::IND_REG_CUM, 1},
    {"APROP_CRED", &P::APROP_CRED, 1},
    {"TIPO_CONTRIB", &P::TIPO_CONTRIB, 1},
    {"COD_RECEITA_M205", &P::COD_RECEITA_M205, 6},
    {"COD_RECEITA_M605", &P::COD_RECEITA_M605, 6},
    {"GERAR_ENTRADAS", &P::GERAR_ENTRADAS, 1},
    {"GERAR_SAIDAS", &P::GERAR_SAIDAS, 1},
    {"DIR_GERACAO", &P::DIR_GERACAO, 255},
    {"GERAR_REG_P", &P::GERAR_REG_P, 1},
    {"INCID_TRIB_PREV", &P::INCID_TRIB_PREV, 1},
    {"CODCONT_PREV", &P::CODCONT_PREV, 20},
    {"COD_RECEITA_DCTF", &P::COD_RECEITA_DCTF, 20},
    {"GERAR_REG_1010", &P::GERAR_REG_1010, 1},
    {"NUM_PROCESSO_REG_1010", &P::NUM_PROCESSO_REG_1010, 20, true},
    {"IDENTIF_SECAO_JUD_REG_1010", &P::IDENTIF_SECAO_JUD_REG_1010, 50, true},
    {"IDENTIF_VARA_REG_1010", &P::IDENTIF_VARA_REG_1010, 2},
    {"IND_NAT_ACAO_REG_1010", &P::IND_NAT_ACAO_REG_1010, 2},
    {"DESC_DESCICAO_JUD_REG_1010", &P::DESC_DESCICAO_JUD_REG_1010, 100, true},
    {"DT_SETENCA_JUD_REG_1010", &P::DT_SETENCA_JUD_REG_1010, 0},
    {"REG_1011_SEM_ICMS_BC_PISCOFINS", &P::REG_1011_SEM_ICMS_BC_PISCOFINS, 1},
    {"REG_1011_CFOP_SAIDA", &P::REG_1011_CFOP_SAIDA, 200},
    {"REG_1011_CFOP_ENTRADA", &P::REG_1011_CFOP_ENTRADA, 200},
    {"SEPARAR_ARQ_POR_FILIAL", &P::SEPARAR_ARQ_POR_FILIAL, 0},
    {"SERIE_DOCTO_3_DIGITOS", &P::SERIE_DOCTO_3_DIGITOS, 0},
    {"GERAR_C170_SAI_QTDE_ZERO", &P::GERAR_C170_SAI_QTDE_ZERO, 1, true},
    {"DT_INI_ABAT_ICMS_BC_PIS_COFINS", &P::DT_INI_ABAT_ICMS_BC_PIS_COFINS, 0},
    {"DT_FIM_ABAT_ICMS_BC_PIS_COFINS", &P::DT_FIM_ABAT_ICMS_BC_PIS_COFINS, 0},
    {"GERAR_CODCONTAB_D100_D500", &P::GERAR_CODCONTAB_D100_D500, 2, true},
    {"VALIDAR_REG_0205", &P::VALIDAR_REG_0205, 0},
    {"PESQ_NCM_PADRONIZ_PRODUTO", &P::PESQ_NCM_PADRONIZ_PRODUTO, 0},
    {"PROD_ITEM_ESTOQUE", &P::PROD_ITEM_ESTOQUE, 0},
    {"GERAR_DESC_PROD_ITEM_EST", &P::GERAR_DESC_PROD_ITEM_EST, 0},
    {"CFOP_DEVOLUCAO", &P::CFOP_DEVOLUCAO, 100, true},
    {"GRUPO_PROD_DEVOL", &P::GRUPO_PROD_DEVOL, 5, true},
    {"FORMA_AGRUP_ITENS", &P::FORMA_AGRUP_ITENS, 20, true},
    {"CONSIDERAR_COD_CONT_CADASTRO", &P::CONSIDERAR_COD_CONT_CADASTRO, 0},
};

// Four-digit year, then two-digit month and day, joined by hyphens; InterpretarDataHora reads this
// form back, so saved dates and field texts round-trip.
std::string TextoData(Dia d) {
    std::chrono::year_month_day ymd{d};
    return fmt::format("{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
}

// Splits the instant at its day boundary and formats the rest as hours, minutes and seconds;
// fractions of a second are not written.
std::string TextoDataHora(DataHora t) {
    auto dia = std::chrono::floor<std::chrono::days>(t);
    std::chrono::hh_mm_ss hms{t - dia};
    return TextoData(Dia{dia}) +
           fmt::format(" {:02}:{:02}:{:02}", hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

// An establishment code: digits only, 0 to kMaiorCodigoFilial.
bool LerNumero(std::string_view s, int& v) {
    // Parses into 64 bits so a value past the 32-bit range is seen and refused rather than
    // wrapped. The '-' test is needed because from_chars accepts a sign: "-0" parses to 0 and
    // would pass the n < 0 test. A trailing character also fails, as in "12a", where p stops at
    // 'a'.
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty() || s.front() == '-' || n < 0 ||
        n > kMaiorCodigoFilial)
        return false;
    v = static_cast<int>(n);
    return true;
}

// Accepts "yyyy-mm-dd" or "dd/mm/yyyy", optionally followed by whitespace and "hh:mm:ss"; anything
// else gives nullopt.
std::optional<DataHora> InterpretarDataHora(std::string_view s) {
    int a = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    std::string t(s);
    char sep1 = 0, sep2 = 0;
    int lidos = 0;
    // %n stores how many characters the date took without counting toward the return value, so the
    // remainder can be checked on its own.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &a, &m, &d, &lidos) == 3) {
        sep1 = '-';
    } else if (std::sscanf(t.c_str(), "%2d/%2d/%4d%n", &d, &m, &a, &lidos) == 3) {
        sep2 = '/';
    } else {
        return std::nullopt;
    }
    (void)sep1;
    (void)sep2;
    // Whatever follows the date must be exactly a time; n must reach the end, so extra text after
    // the seconds is refused.
    std::string resto = t.substr(static_cast<std::size_t>(lidos));
    if (!resto.empty()) {
        int n = 0;
        if (std::sscanf(resto.c_str(), " %2d:%2d:%2d%n", &hh, &mi, &ss, &n) != 3 ||
            static_cast<std::size_t>(n) != resto.size())
            return std::nullopt;
    }
    std::chrono::year_month_day ymd{std::chrono::year{a}, std::chrono::month(static_cast<unsigned>(m)),
                                    std::chrono::day(static_cast<unsigned>(d))};
    // ok() refuses days that the month lacks, such as day 30 of February; the hour, minute and
    // second bounds are checked here because sscanf only limits the width.
    if (!ymd.ok() || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    return FazerDataHora(Dia{ymd}, hh, mi, ss);
}

// Cuts by bytes; the texts kept here are CP1252, which uses one byte per character. A width of 0
// or less keeps the text whole.
std::string Cortar(std::string_view v, int tamanho) {
    if (tamanho > 0 && v.size() > static_cast<std::size_t>(tamanho)) v = v.substr(0, tamanho);
    return std::string(v);
}

// Punctuation of a CNPJ/CPF text by its length, as stored.
std::string Pontuar(const std::string& s) {
    // Eleven digits are shaped as a CPF (3.3.3-2) and fourteen as a CNPJ (2.3.3/4-2). A text of
    // any other length, such as one already punctuated, is returned unchanged. A 14-digit CNPJ
    // becomes 18 characters, exactly CNPJ_FIL's width.
    if (s.size() == 11) return s.substr(0, 3) + "." + s.substr(3, 3) + "." + s.substr(6, 3) + "-" + s.substr(9);
    if (s.size() == 14)
        return s.substr(0, 2) + "." + s.substr(2, 3) + "." + s.substr(5, 3) + "/" + s.substr(8, 4) + "-" + s.substr(12);
    return s;
}

// A field with a fixed list of codes, as the window's lists offer them.
struct TListaCodigos {
    // Pointer to the string member that holds the code, read through p.*membro during validation.
    std::string TParametros::*membro;
    const char* nome;
    const char* rotulo;
    std::vector<std::pair<const char*, const char*>> codigos;  // code, label; "" = may stay empty
};

// Built once on first call. A pair whose code is "" lets the field stay empty. Codes with an empty
// label, as in IND_NAT_ACAO_REG_1010, are listed bare in messages.
const std::vector<TListaCodigos>& ListasCodigos() {
    static const std::vector<TListaCodigos> listas = {
        {&P::TIPO_ESCRITURACAO,
         "TIPO_ESCRITURACAO",
         "Tipo de escrituração",
         {{"0", "Original"}, {"1", "Retificadora"}}},
        {&P::INCID_TRIB,
         "INCID_TRIB",
         "Incidencia Tributária",
         {{"1", "não-cumulativo"}, {"2", "cumulativo"}, {"3", "não-cumulativo e cumulativo"}}},
        {&P::APROP_CRED, "APROP_CRED", "Apropriação de crédito", {{"", ""}, {"1", "direta"}, {"2", "rateio"}}},
        {&P::TIPO_CONTRIB,
         "TIPO_CONTRIB",
         "Tipo de contribuição apurada",
         {{"1", "alíquota básica"}, {"2", "alíquotas específicas"}}},
        {&P::GERAR_ENTRADAS, "GERAR_ENTRADAS", "Entradas", {{"", ""}, {"S", "sim"}, {"N", "não"}}},
        {&P::GERAR_SAIDAS, "GERAR_SAIDAS", "Saídas", {{"", ""}, {"S", "sim"}, {"N", "não"}}},
        {&P::GERAR_REG_P, "GERAR_REG_P", "Gerar Bloco P", {{"", ""}, {"S", "sim"}, {"N", "não"}}},
        {&P::INCID_TRIB_PREV,
         "INCID_TRIB_PREV",
         "Incidência da contribuição previdenciária",
         {{"", ""}, {"1", "receita bruta"}, {"2", "receita bruta e remunerações"}}},
        {&P::GERAR_REG_1010, "GERAR_REG_1010", "Gerar registro 1010", {{"", ""}, {"S", "sim"}, {"N", "não"}}},
        {&P::IND_NAT_ACAO_REG_1010,
         "IND_NAT_ACAO_REG_1010",
         "Natureza da ação judicial",
         {{"", ""},
          {"01", ""},
          {"02", ""},
          {"03", ""},
          {"04", ""},
          {"05", ""},
          {"06", ""},
          {"07", ""},
          {"08", ""},
          {"09", ""},
          {"12", ""},
          {"13", ""},
          {"14", ""},
          {"15", ""},
          {"16", ""},
          {"17", ""},
          {"19", ""},
          {"99", ""}}},
        {&P::REG_1011_SEM_ICMS_BC_PISCOFINS,
         "REG_1011_SEM_ICMS_BC_PISCOFINS",
         "Registro 1011 sem ICMS na base",
         {{"", ""}, {"S", "sim"}, {"N", "não"}}},
    };
    return listas;
}

// Day/month/year, the form used in messages shown to the user, unlike TextoData's stored form.
std::string TextoDia(Dia d) {
    std::chrono::year_month_day ymd{d};
    return fmt::format("{:02}/{:02}/{:04}", unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year()));
}

// The codes joined by '|', leaving out the empty code even where it is accepted; APROP_CRED gives
// "1|2".
std::string Opcoes(const TListaCodigos& l) {
    std::string opcoes;
    for (const auto& [codigo, rotulo] : l.codigos) {
        if (*codigo == '\0') continue;
        if (!opcoes.empty()) opcoes += '|';
        opcoes += codigo;
    }
    return opcoes;
}

// Field, value and options stay empty for refusals not tied to one field, such as the period
// checks.
TRecusaParametros Recusa(std::string mensagem, std::string campo = {}, std::string valor = {},
                         std::string opcoes = {}) {
    return {std::move(mensagem), std::move(campo), std::move(valor), std::move(opcoes)};
}

// Exactly six ASCII digits; a sign, space or a length of five or seven fails.
bool SeisDigitos(const std::string& v) {
    return v.size() == 6 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each coded field holds one of its codes, the period is in order and within
// the time the filing exists, and an amending filing names the receipt of the
// filing it amends.
std::optional<TRecusaParametros> ValidarValoresParametros(const TParametros& p, Dia hoje) {
    // Rules run in a fixed order and the first failure is returned: coded lists, text widths,
    // APROP_CRED, period, revenue codes, then receipt.
    for (const auto& l : ListasCodigos()) {
        const std::string& v = p.*l.membro;
        bool aceito = false;
        std::string opcoes;
        // Checks membership and builds the readable list in one pass, e.g. APROP_CRED gives "1
        // (direta), 2 (rateio)".
        for (const auto& [codigo, rotulo] : l.codigos) {
            if (v == codigo) aceito = true;
            if (*codigo == '\0') continue;
            if (!opcoes.empty()) opcoes += ", ";
            opcoes += *rotulo ? fmt::format("{} ({})", codigo, rotulo) : std::string(codigo);
        }
        if (aceito) continue;
        // An empty value that the list does not accept asks the user to choose; a non-empty one is
        // named as refused.
        if (v.empty())
            return Recusa(fmt::format("Selecione uma opção no campo \"{}\" ({}): {}.", l.rotulo, l.nome, opcoes),
                          l.nome, v, Opcoes(l));
        return Recusa(
            fmt::format("O campo \"{}\" ({}) não aceita \"{}\"; as opções são {}.", l.rotulo, l.nome, v, opcoes),
            l.nome, v, Opcoes(l));
    }
    // Texts kept whole: a value longer than its field is refused as it was given.
    for (const auto& c : kCampos) {
        // Only string fields with a positive width and no cut flag; cut fields were already
        // trimmed when set, so they cannot be too long here.
        const auto* membro = std::get_if<std::string TParametros::*>(&c.membro);
        if (!membro || c.cortar || c.tamanho <= 0) continue;
        const std::string& v = p.**membro;
        if (v.size() > static_cast<std::size_t>(c.tamanho))
            return Recusa(fmt::format("O campo {} aceita no máximo {} caracteres; \"{}\" tem {}.", c.nome, c.tamanho, v,
                                      v.size()),
                          c.nome, v);
    }
    // The credits shared by both regimes need their method in 0110.
    if ((p.INCID_TRIB == "1" || p.INCID_TRIB == "3") && p.APROP_CRED.empty())
        return Recusa(
            "Selecione o \"Método de apropriação de créditos comuns\" (APROP_CRED): o regime não-cumulativo o exige "
            "no registro 0110.",
            "APROP_CRED", "", "1|2");
    // Order first, so a reversed period is reported as such rather than as a partial month.
    if (p.DATA_INI > p.DATA_FIM)
        return Recusa(fmt::format("A data inicial do período ({}) é posterior à data final ({}).", TextoDia(p.DATA_INI),
                                  TextoDia(p.DATA_FIM)));
    const Dia primeiroDia = FazerDia(2011, 4, 1);
    if (p.DATA_INI < primeiroDia)
        return Recusa(fmt::format("O período começa em {}, antes de 04/2011, o primeiro mês da EFD-Contribuições.",
                                  TextoDia(p.DATA_INI)));
    // A period starting today passes; only a later start is refused.
    if (p.DATA_INI > hoje)
        return Recusa(fmt::format("O período começa em {}, depois de hoje ({}): não há o que escriturar.",
                                  TextoDia(p.DATA_INI), TextoDia(hoje)));
    // Both ends must be the first and last day of DATA_INI's month. A period ending on day 30 of a
    // 31-day month is refused, and the message gives the whole month from MesDe.
    if (!MesInteiro(p.DATA_INI, p.DATA_FIM)) {
        const auto [inicio, fim] = MesDe(p.DATA_INI);
        return Recusa(fmt::format(
            "O período de {} a {} não é um mês inteiro: a escrituração é mensal, de {} a {}. Um período menor só "
            "vale com uma situação especial (IND_SIT_ESP), que esta geração não declara.",
            TextoDia(p.DATA_INI), TextoDia(p.DATA_FIM), TextoDia(inicio), TextoDia(fim)));
    }
    // The revenue codes go to M205/M605 whenever the outgoing invoices give
    // a contribution to pay.
    if (p.GERAR_SAIDAS == "S")
        for (const auto& [nome, valor] :
             {std::pair{"COD_RECEITA_M205", &p.COD_RECEITA_M205}, std::pair{"COD_RECEITA_M605", &p.COD_RECEITA_M605}})
            if (!valor->empty() && !SeisDigitos(*valor))
                return Recusa(fmt::format("O código de receita {} \"{}\" não tem a forma do código da DCTF: seis "
                                          "dígitos (ex.: {}).",
                                          nome, *valor, std::string_view(nome).ends_with("205") ? "691201" : "585601"),
                              nome, *valor, "seis dígitos");
    // Only an amending filing (code "1") needs the previous receipt; an original one may leave it
    // empty.
    if (p.TIPO_ESCRITURACAO == "1" && p.NUM_REC_ANTERIOR.empty())
        return Recusa(
            "Escrituração retificadora: informe o número do recibo da escrituração que ela retifica "
            "(NUM_REC_ANTERIOR, 41 caracteres).",
            "NUM_REC_ANTERIOR", "", "recibo de 41 caracteres");
    // The length must match exactly; shorter and longer receipts are both refused.
    if (p.TIPO_ESCRITURACAO == "1" && p.NUM_REC_ANTERIOR.size() != kTamanhoReciboAnterior)
        return Recusa(fmt::format("O número do recibo da escrituração anterior (NUM_REC_ANTERIOR) \"{}\" tem {} "
                                  "caracteres; o recibo tem {}.",
                                  p.NUM_REC_ANTERIOR, p.NUM_REC_ANTERIOR.size(), kTamanhoReciboAnterior),
                      "NUM_REC_ANTERIOR", p.NUM_REC_ANTERIOR, "recibo de 41 caracteres");
    return std::nullopt;
}

}  // namespace

const std::vector<TCampoParametro>& CamposParametros() { return kCampos; }

// Linear search, ignoring case, so "filial" finds FILIAL; an unknown name gives nullptr, which
// callers must check.
const TCampoParametro* LocalizarCampo(std::string_view nome) {
    for (const auto& c : kCampos)
        if (IguaisSemCaixa(c.nome, nome)) return &c;
    return nullptr;
}

// Renders each member type in the form DefinirCampoTexto accepts back: integer in decimal, Boolean
// as S/N, Dia as yyyy-mm-dd, and an unset date-time as an empty text.
std::string LerCampoTexto(const TParametros& p, const TCampoParametro& campo) {
    struct V {
        const TParametros& p;
        std::string operator()(std::string TParametros::*m) const { return p.*m; }
        std::string operator()(int TParametros::*m) const { return std::to_string(p.*m); }
        std::string operator()(bool TParametros::*m) const { return p.*m ? "S" : "N"; }
        std::string operator()(Dia TParametros::*m) const { return TextoData(p.*m); }
        std::string operator()(std::optional<DataHora> TParametros::*m) const {
            return (p.*m) ? TextoDataHora(*(p.*m)) : std::string();
        }
    };
    return std::visit(V{p}, campo.membro);
}

// An unknown name throws ErroParametro. The lambda only builds the error and the visitor throws
// it, so each message names the field and the form expected.
void DefinirCampoTexto(TParametros& p, std::string_view nome, std::string_view valor) {
    const TCampoParametro* campo = LocalizarCampo(nome);
    if (!campo) throw ErroParametro(fmt::format("Campo \"{}\" não existe no registro de parâmetros.", nome));
    auto invalido = [&](const char* esperado) {
        return ErroParametro(fmt::format("Valor \"{}\" inválido para o campo {} ({}).", valor, campo->nome, esperado));
    };
    struct V {
        TParametros& p;
        std::string_view valor;
        int tamanho;
        bool cortar;
        const decltype(invalido)& erro;
        // The cut fields are trimmed silently; the others keep their whole text, for validation to
        // refuse.
        void operator()(std::string TParametros::*m) const {
            p.*m = cortar ? Cortar(valor, tamanho) : std::string(valor);
        }
        void operator()(int TParametros::*m) const {
            int v = 0;
            if (!LerNumero(valor, v)) throw erro("código de 0 a 2147483647");
            p.*m = v;
        }
        // Accepts S, s, true or 1 for true, and N, n, false, 0 or an empty text for false;
        // anything else, such as "Sim", throws.
        void operator()(bool TParametros::*m) const {
            if (valor == "S" || valor == "s" || valor == "true" || valor == "1")
                p.*m = true;
            else if (valor == "N" || valor == "n" || valor == "false" || valor == "0" || valor.empty())
                p.*m = false;
            else
                throw erro("S ou N");
        }
        // A time after the date is accepted and dropped by flooring to the day.
        void operator()(Dia TParametros::*m) const {
            auto t = InterpretarDataHora(valor);
            if (!t) throw erro("data aaaa-mm-dd");
            p.*m = std::chrono::floor<std::chrono::days>(*t);
        }
        // An empty text unsets the value rather than failing, so a blank window field clears it.
        void operator()(std::optional<DataHora> TParametros::*m) const {
            if (valor.empty()) {
                p.*m = std::nullopt;
                return;
            }
            auto t = InterpretarDataHora(valor);
            if (!t) throw erro("data aaaa-mm-dd [hh:mm:ss]");
            p.*m = *t;
        }
    };
    std::visit(V{p, valor, campo->tamanho, campo->cortar, invalido}, campo->membro);
}

// Refills the three fields that come from the establishment. A code not found clears them, so
// values from the previous establishment do not stay. The CNPJ is punctuated before being cut to
// 18.
void AoAlterarFilial(TParametros& p, const TFiliais& filiais) {
    if (const TFilial* f = filiais.Localizar(p.FILIAL)) {
        p.CNPJ_FIL = Cortar(Pontuar(f->CGC_FI), 18);
        p.INSC_FIL = Cortar(f->INSC_FI, 15);
        p.FORMA_AGRUP_ITENS = Cortar(f->EMISNOTA_FORMA_AGRUP_ITENS_FI, 20);
    } else {
        p.CNPJ_FIL.clear();
        p.INSC_FIL.clear();
        p.FORMA_AGRUP_ITENS.clear();
    }
}

// Only INCID_TRIB "2" (cumulative in the list) turns incoming invoices off; any other value, empty
// included, turns them on.
void AoAlterarIncidTrib(TParametros& p) { p.GERAR_ENTRADAS = p.INCID_TRIB == "2" ? "N" : "S"; }

namespace {

// FILIAL, then FILIAL_2, FILIAL_3... set (FILIAL_2 turns the list on).
std::vector<int> FiliaisDoFiltro(const TParametros& p) {
    // FILIAL is always first, and FILIAL_2 at 0 means a single establishment. The loop asks
    // kCampos for FILIAL_2 up to FILIAL_99, skipping names that have no entry. Zeros are dropped
    // but duplicates kept: FILIAL 1, FILIAL_2 3, FILIAL_3 0 and FILIAL_4 1 give {1, 3, 1}.
    std::vector<int> filiais{p.FILIAL};
    if (p.FILIAL_2 == 0) return filiais;
    for (int n = 2; n <= 99; ++n) {
        const TCampoParametro* campo = LocalizarCampo("FILIAL_" + std::to_string(n));
        if (!campo) continue;
        // FILIAL_n entries hold int members; std::get would throw bad_variant_access for any other
        // type.
        const int v = p.*std::get<int TParametros::*>(campo->membro);
        if (v > 0) filiais.push_back(v);
    }
    return filiais;
}

}  // namespace

// Returns a condition with a leading space, ready to append to a query; with the list above and
// column COD_FI it gives " COD_FI in (1, 3, 1)".
std::string FiltroFiliais(const TParametros& p, std::string_view coluna) {
    const std::vector<int> filiais = FiliaisDoFiltro(p);
    if (p.FILIAL_2 == 0) return fmt::format(" {}={}", coluna, p.FILIAL);
    return fmt::format(" {} in ({})", coluna, fmt::join(filiais, ", "));
}

// The same codes sorted and without repeats: {1, 3, 1} becomes {1, 3}.
std::vector<int> CodigosFiliais(const TParametros& p) {
    std::vector<int> filiais = FiliaisDoFiltro(p);
    std::sort(filiais.begin(), filiais.end());
    filiais.erase(std::unique(filiais.begin(), filiais.end()), filiais.end());
    return filiais;
}

// The establishment and IND_REG_CUM are checked before ValidarValoresParametros. IND_REG_CUM codes
// 1 and 2 are valid but refused as unsupported, so both refusals offer only "9".
std::optional<TRecusaParametros> ConferirParametros(const TParametros& p, const TFiliais& filiais, Dia hoje) {
    const TFilial* f = filiais.Localizar(p.FILIAL);
    if (!f)
        return Recusa(fmt::format("Filial inválida: o código {} não está no cadastro de filiais.", p.FILIAL), "FILIAL",
                      p.FILIAL ? std::to_string(p.FILIAL) : std::string());
    if (f->FANTASIA_FI.empty())
        return Recusa(
            "O campo \"Nome Fantasia\" da filial é de preenchimento obrigatório.\n"
            "caso não possua nome de fantasia, preencher com parte da razão social pela qual é conhecida.");
    if (p.INCID_TRIB.empty())
        return Recusa("Selecione uma opção no campo \"Incidencia Tributária\" .", "INCID_TRIB", "", "1|2|3");
    if (p.IND_REG_CUM.empty())
        return Recusa("Selecione uma opção no campo \"Indicador de crédito\" .", "IND_REG_CUM", "", "9");
    if (p.IND_REG_CUM != "1" && p.IND_REG_CUM != "2" && p.IND_REG_CUM != "9")
        return Recusa(fmt::format("O campo \"Indicador de crédito\" (IND_REG_CUM) não aceita \"{}\"; as opções são "
                                  "1 (regime de caixa), 2 (regime de competência, consolidada), 9 (regime de "
                                  "competência, detalhada).",
                                  p.IND_REG_CUM),
                      "IND_REG_CUM", p.IND_REG_CUM, "9");
    if (p.IND_REG_CUM != "9")
        return Recusa(
            "\"Indicador de crédito\" não suportado.\n"
            "O sistema está preparado para gerar apenas arquivos de Escrituração detalhada pelo Regime de "
            "Competência.",
            "IND_REG_CUM", p.IND_REG_CUM, "9");
    return ValidarValoresParametros(p, hoje);
}

// The same checks, keeping only the message for callers that need no field or options.
std::optional<std::string> ValidarParametros(const TParametros& p, const TFiliais& filiais, Dia hoje) {
    if (auto recusa = ConferirParametros(p, filiais, hoje)) return std::move(recusa->mensagem);
    return std::nullopt;
}

bool MesInteiro(Dia inicio, Dia fim) {
    const auto [primeiro, ultimo] = MesDe(inicio);
    return inicio == primeiro && fim == ultimo;
}

// std::chrono::last gives the true last day, whether 28, 29, 30 or 31.
std::pair<Dia, Dia> MesDe(Dia dia) {
    const std::chrono::year_month_day ymd{dia};
    return {Dia{ymd.year() / ymd.month() / 1}, Dia{ymd.year() / ymd.month() / std::chrono::last}};
}

// IND_REG_CUM is not among the code lists and gets "9", the one code ConferirParametros accepts;
// an unknown field gives an empty text.
std::string OpcoesDoCampo(std::string_view campo) {
    if (IguaisSemCaixa(campo, "IND_REG_CUM")) return "9";
    for (const auto& l : ListasCodigos())
        if (IguaisSemCaixa(l.nome, campo)) return Opcoes(l);
    return {};
}

const std::vector<std::string>& CamposObrigatorios() {
    static const std::vector<std::string> campos = {"INCID_TRIB", "IND_REG_CUM", "TIPO_ESCRITURACAO", "APROP_CRED",
                                                    "TIPO_CONTRIB"};
    return campos;
}

// Today is taken as the local clock floored to the day.
std::optional<std::string> ValidarParametros(const TParametros& p, const TFiliais& filiais) {
    return ValidarParametros(p, filiais, std::chrono::floor<std::chrono::days>(AgoraLocal()));
}

// Writes every kCampos field in table order. Texts are converted from CP1252 to UTF-8, as JSON
// requires, and an unset date-time is written as null.
void SalvarParametros(const TParametros& p, const std::filesystem::path& arquivo) {
    nlohmann::ordered_json campos = nlohmann::ordered_json::object();
    for (const auto& c : kCampos) {
        struct V {
            const TParametros& p;
            nlohmann::ordered_json operator()(std::string TParametros::*m) const { return Cp1252ParaUtf8(p.*m); }
            nlohmann::ordered_json operator()(int TParametros::*m) const { return p.*m; }
            nlohmann::ordered_json operator()(bool TParametros::*m) const { return p.*m; }
            nlohmann::ordered_json operator()(Dia TParametros::*m) const { return TextoData(p.*m); }
            nlohmann::ordered_json operator()(std::optional<DataHora> TParametros::*m) const {
                return (p.*m) ? nlohmann::ordered_json(TextoDataHora(*(p.*m))) : nlohmann::ordered_json(nullptr);
            }
        };
        campos[c.nome] = std::visit(V{p}, c.membro);
    }
    nlohmann::ordered_json doc = {{"formato", "sped-efd-parametros"}, {"versao", 1}, {"campos", campos}};
    // A bare file name has an empty parent, so the current directory is used instead.
    std::filesystem::create_directories(arquivo.parent_path().empty() ? "." : arquivo.parent_path());
    // Writes to a ".tmp" sibling and renames it over the target, so a failed write leaves the
    // previous record in place.
    const auto temporario = arquivo.string() + ".tmp";
    {
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << '\n';
        out.flush();
        // Checked after flush so a failed write is reported before the rename.
        if (!out) throw ErroRegistroSalvo(fmt::format("Não foi possível gravar \"{}\".", arquivo.string()));
    }
    std::filesystem::rename(temporario, arquivo);
}

// Reads the whole file and parses it; a file that cannot be opened or read as JSON raises
// ErroRegistroSalvo naming it.
void CarregarParametrosSalvos(TParametros& p, const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroRegistroSalvo(fmt::format("Não foi possível ler \"{}\".", arquivo.string()));
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(ss.str());
    } catch (const std::exception& e) {
        throw ErroRegistroSalvo(fmt::format("Arquivo de parâmetros \"{}\" danificado: {}", arquivo.string(), e.what()));
    }
    if (!doc.is_object() || !doc.contains("campos") || !doc["campos"].is_object())
        throw ErroRegistroSalvo(fmt::format("Arquivo de parâmetros \"{}\" danificado: sem campos.", arquivo.string()));
    // Works on a copy of p, so keys missing from the file keep their current values and any
    // failure leaves p untouched.
    TParametros lido = p;
    for (const auto& [nome, valor] : doc["campos"].items()) {
        const TCampoParametro* campo = LocalizarCampo(nome);
        // Unknown keys are ignored. FORMA_AGRUP_ITENS is never loaded, since AoAlterarFilial fills
        // it from the establishment.
        if (!campo || std::string_view(campo->nome) == "FORMA_AGRUP_ITENS") continue;
        auto tipoErrado = [&](const char* esperado) {
            return ErroRegistroSalvo(
                fmt::format("Arquivo de parâmetros \"{}\" danificado: campo {}: esperado {}, "
                            "encontrado {}.",
                            arquivo.string(), nome, esperado, valor.dump()));
        };
        try {
            if (std::holds_alternative<std::string TParametros::*>(campo->membro)) {
                if (!valor.is_string()) throw tipoErrado("um texto");
                // Converted back from UTF-8 to CP1252 and cut to width only for cut fields, as
                // DefinirCampoTexto does.
                const std::string texto = Utf8ParaCp1252(valor.get<std::string>());
                lido.*std::get<std::string TParametros::*>(campo->membro) =
                    campo->cortar ? Cortar(texto, campo->tamanho) : texto;
            } else if (std::holds_alternative<int TParametros::*>(campo->membro)) {
                // A code of establishment: a whole number, never a fraction or a Boolean.
                if (!valor.is_number_integer()) throw tipoErrado("um número inteiro");
                // A huge unsigned value is capped at 2^62 before becoming signed, so it cannot
                // wrap to a negative; the range test then refuses it, as it does 3000000000.
                const bool semSinal = valor.is_number_unsigned();
                const auto n = semSinal ? static_cast<std::int64_t>(std::min<std::uint64_t>(valor.get<std::uint64_t>(),
                                                                                            std::uint64_t{1} << 62))
                                        : valor.get<std::int64_t>();
                if (n < 0 || n > kMaiorCodigoFilial) throw tipoErrado("um código de 0 a 2147483647");
                lido.*std::get<int TParametros::*>(campo->membro) = static_cast<int>(n);
            } else if (std::holds_alternative<bool TParametros::*>(campo->membro)) {
                if (!valor.is_boolean()) throw tipoErrado("true ou false");
                lido.*std::get<bool TParametros::*>(campo->membro) = valor.get<bool>();
            } else if (!valor.is_null() && !valor.is_string()) {
                throw tipoErrado("uma data \"aaaa-mm-dd\" em texto");
            } else if (valor.is_null()) {
                DefinirCampoTexto(lido, campo->nome, "");
            } else {
                DefinirCampoTexto(lido, campo->nome, valor.get<std::string>());
            }
        } catch (const ErroRegistroSalvo&) {
            throw;
        } catch (const std::exception& e) {
            throw ErroRegistroSalvo(
                fmt::format("Arquivo de parâmetros \"{}\" danificado: campo {}: {}", arquivo.string(), nome, e.what()));
        }
    }
    p = std::move(lido);
}

// Uses the program's folder when it is writable. Otherwise it uses XDG_CONFIG_HOME, then
// HOME/.config, then the temporary directory, each with a "sped-efd" folder that SalvarParametros
// creates when saving.
std::filesystem::path ArquivoParametrosPadrao() {
    const std::string nome = "sped-efd-parametros.json";
    std::filesystem::path pasta = PastaPrograma();
    if (::access(pasta.c_str(), W_OK) == 0) return pasta / nome;
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = std::filesystem::temp_directory_path();
    return config / "sped-efd" / nome;
}

}  // namespace sped
