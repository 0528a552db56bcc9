// The document rules that need nothing but their inputs: no database, no run
// and no store. They are shared by the goods-invoice producers and tested by
// tables of cases.
#include <string_view>
#include <vector>

#include "app/Parametros.h"
#include "blockc/RegrasDocumento.h"
#include "framework/Formatacao.h"
#include "framework/RegrasConteudo.h"
#include "support/Texto.h"

namespace sped {

namespace {

// What an empty complementary-information element of an electronic invoice
// leaves in the database.
constexpr std::string_view kInfCplVazio = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";
constexpr std::size_t kTamanhoPedaco = 255;

std::string SemInfCplVazio(std::string texto) {
    // The search restarts where the removal happened, so back-to-back empty elements all go.
    for (std::size_t p = texto.find(kInfCplVazio); p != std::string::npos; p = texto.find(kInfCplVazio, p))
        texto.erase(p, kInfCplVazio.size());
    return texto;
}

}  // namespace

// Splits the text into trimmed pieces of at most 255 characters, cutting at the last blank within
// the first 255 when there is one, else hard at 255; empty elements are removed again before each
// cut. Example: 300 characters whose last blank in the first 255 is at index 200 give a piece of
// 200 and continue at index 201, the blank dropped.
std::vector<std::string> PedacosInfComplementar(const std::string& texto) {
    std::vector<std::string> pedacos;
    std::string resto = Aparar(texto);
    while (!resto.empty()) {
        resto = Aparar(SemInfCplVazio(std::move(resto)));
        if (resto.empty()) break;
        std::string pedaco;
        if (resto.size() <= kTamanhoPedaco) {
            pedaco = std::move(resto);
            resto.clear();
        } else {
            const std::size_t branco = std::string_view(resto).substr(0, kTamanhoPedaco).rfind(' ');
            if (branco == std::string::npos) {
                pedaco = resto.substr(0, kTamanhoPedaco);
                resto.erase(0, kTamanhoPedaco);
            } else {
                pedaco = resto.substr(0, branco);
                resto.erase(0, branco + 1);
            }
        }
        pedaco = Aparar(pedaco);
        if (!pedaco.empty()) pedacos.push_back(std::move(pedaco));
    }
    return pedacos;
}

TValor ParaDezMilesimos(TValor v) {
    constexpr int k = TValor::kDezMilesimos;
    if (v.casas() <= k) return v.Arredondado(k, Arredondamento::Truncar);  // adds places: exact
    std::int64_t d = 1;
    for (int i = k; i < v.casas(); ++i) d *= 10;
    const std::int64_t u = v.unidades();
    std::int64_t q = u / d;
    const std::int64_t r = u % d;
    const std::int64_t dobro = (r < 0 ? -r : r) * 2;  // d <= 10^14
    // Rounds half to even on the dropped digits: 0.123455 (u 123455, d 100) gives q 1234, r 55,
    // doubled 110 > 100, so 0.1235; 0.123450 doubles to exactly 100 and stays 0.1234 because 1234
    // is even.
    if (dobro > d || (dobro == d && q % 2 != 0)) q += (u < 0) ? -1 : 1;
    return TValor::DezMilesimos(q);
}

// Order matters: a "C" with SITUACAO "I" is "05" before any other "C" becomes "02", and the "02"
// and "04" cases come before finality "2", so a cancelled complementary invoice is still "02".
std::string SituacaoDocumento(const TDadosSituacao& n, std::string_view cnpjFil) {
    if (n.TPNOTA == "C" && n.SITUACAO == "I") return "05";
    if (n.TPNOTA == "C") return "02";
    if (n.TPNOTA == "N") return "04";
    for (const char* st : {"110", "301", "302", "303", "205"})
        if (n.CODSTATUS_NFE == st) return "04";
    if (n.FINALIDADE_NFE == "2") return "06";
    if (n.CNPJ == SomenteNumeros(cnpjFil) && n.VALOR.Zero()) return "08";
    if (n.TPNOTA == "A") return "08";
    return "00";
}

bool SituacaoSemValores(std::string_view codSit) {
    return TRegrasConteudo::Padrao().documentoSemValores.SemValores(codSit);
}

bool SerieComTresDigitos(std::string_view modelo, bool propria, const TParametros& p, std::string_view codInstalacao) {
    // Only a model found in the list of 55, 65, 57 and 67 can take three digits; the company's own
    // 55 and 65 always do, others by parameter or by installation from a given period start.
    if (modelo.empty() || std::string_view("-55-65-57-67-").find(modelo) == std::string_view::npos) return false;
    if (propria && (modelo == "55" || modelo == "65")) return true;
    if (p.SERIE_DOCTO_3_DIGITOS) return true;
    if (codInstalacao == "OLMEDRA" || codInstalacao == "VIRSO") return p.DATA_INI >= FazerDia(2017, 9, 1);
    if (codInstalacao == "MERAN_TOSKO") return p.DATA_INI >= FazerDia(2018, 6, 1);
    if (codInstalacao == "FENIRO") return p.DATA_INI >= FazerDia(2017, 11, 1);
    return false;
}

std::string IndicadorPagamento(std::string_view prazo, std::string_view indPagXml, std::int64_t parcelas, Dia dataIni) {
    // The indicator from the invoice XML wins; "A VISTA" is checked before "APRES" or
    // installments, so a term naming both gives "0"; with none, the period start chooses between
    // "9" and "2".
    if (!indPagXml.empty()) return std::string(indPagXml);
    if (prazo.find("A VISTA") != std::string_view::npos) return "0";
    if (prazo.find("APRES") != std::string_view::npos || parcelas > 0) return "1";
    return dataIni < FazerDia(2012, 7, 1) ? "9" : "2";
}

std::string IndicadorFrete(std::string_view tpFrete) {
    // Only one digit from "1" to "5" shifts down by one ("1" to "0", "5" to "4"); anything else,
    // empty included, passes as is.
    if (tpFrete.size() == 1 && tpFrete[0] >= '1' && tpFrete[0] <= '5') return std::string(1, char(tpFrete[0] - 1));
    return std::string(tpFrete);
}

std::string CstDoisDigitos(std::string_view cst) {
    // Keeps the last two characters: "050" becomes "50"; two or fewer characters pass unchanged.
    if (cst.size() < 3) return std::string(cst);
    return std::string(cst.substr(cst.size() - 2));
}

bool NaJanelaExclusaoIcms(const TParametros& p, Dia data) {
    // Without both bounds there is no window; both are cut to the day and inclusive, so a day
    // equal to the end bound is inside.
    if (!p.DT_INI_ABAT_ICMS_BC_PIS_COFINS || !p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS) return false;
    const Dia ini = std::chrono::floor<std::chrono::days>(*p.DT_INI_ABAT_ICMS_BC_PIS_COFINS);
    const Dia fim = std::chrono::floor<std::chrono::days>(*p.DT_FIM_ABAT_ICMS_BC_PIS_COFINS);
    return data >= ini && data <= fim;
}

bool NaJanelaExclusaoIcms(const TParametros& p, DataHora momento) {
    return NaJanelaExclusaoIcms(p, std::chrono::floor<std::chrono::days>(momento));
}

TValor BaseSemIcms(bool janela, TValor icms, TValor base) { return janela ? base - icms : base; }

TValor ValorContribuicao(TValor base, TValor aliquota) {
    // A rate of zero or below gives 0.00; else base times rate over 100, half away from zero at
    // two places: base 10.00 at 1.65 gives 0.165, written 0.17.
    if (aliquota.Sinal() <= 0) return TValor::Unidades(0, 2);
    return TValor::Dividir(base * aliquota, TValor::Inteiro(100), 2, Arredondamento::MeioAfastandoDoZero);
}

TContribuicoesItem ContribuicoesItem(TValor base, TValor aliqPis, TValor aliqCofins) {
    // The base is rounded to two places once and shared; a contribution whose rate is not above
    // zero gets a 0.00 base as well as a 0.00 value.
    const TValor base2 = Arredondar(base, 2);
    const TValor zero = TValor::Unidades(0, 2);
    TContribuicoesItem c;
    c.VL_BC_PIS = aliqPis.Sinal() > 0 ? base2 : zero;
    c.VL_PIS = ValorContribuicao(c.VL_BC_PIS, aliqPis);
    c.VL_BC_COFINS = aliqCofins.Sinal() > 0 ? base2 : zero;
    c.VL_COFINS = ValorContribuicao(c.VL_BC_COFINS, aliqCofins);
    return c;
}

bool DivergeDoCalculado(TValor armazenado, TValor calculado) {
    TValor d = armazenado - calculado;
    if (d.Sinal() < 0) d = -d;
    // Strictly above one cent: a difference of exactly 0.01 still agrees.
    return d > TValor::Unidades(1, 2);
}

TValor QuantidadeItem(const TFigurasItem& f) { return f.QTDE_REAL.Sinal() > 0 ? f.QTDE_REAL : f.QTDE; }

TValor ValorItem(const TFigurasItem& f) { return ParaDezMilesimos(QuantidadeItem(f) * f.PRECO); }

TValor DescontoItem(const TFigurasItem& f) {
    return ParaDezMilesimos(f.VRDESCTO + f.VRDESCTO_SUFRAMA + f.VRDESCTO_SUF_PIS + f.VRDESCTO_SUF_COFINS);
}

TValor ValorReceitaItem(const TFigurasItem& f, bool complementarUnico, TValor vrMercNota) {
    const TValor qtde = QuantidadeItem(f);
    TValor r;
    // With a real price the revenue is PRREAL less IPI plus ICMS ST, and the Suframa discounts
    // come off only when PRREAL matches quantity times price plus IPI less discount within 0.1:
    // PRREAL 110.00, IPI 10.00, one unit at 100.00 without discount give a difference of zero, so
    // they come off 100.00.
    if (f.PRREAL.Sinal() > 0) {
        r = ParaDezMilesimos(f.PRREAL - f.VRIPI + f.VALOR_ICMS_SUBST);
        const TValor g = ParaDezMilesimos(ParaDezMilesimos(qtde * f.PRECO) + f.VRIPI - f.VRDESCTO);
        TValor dif = g - f.PRREAL;
        if (dif.Sinal() < 0) dif = -dif;
        if (dif < TValor::Unidades(1, 1))
            r = ParaDezMilesimos(r - f.VRDESCTO_SUFRAMA - f.VRDESCTO_SUF_PIS - f.VRDESCTO_SUF_COFINS);
        return r;
    }
    // Without a real price the base is quantity times price, else the invoice's merchandise value
    // for a single-line complementary invoice, else the bare price or zero; freight, insurance,
    // expenses and IPI are then added and the Suframa discounts taken off.
    if (qtde.Sinal() > 0 && f.PRECO.Sinal() > 0)
        r = ParaDezMilesimos(qtde * f.PRECO);
    else if (complementarUnico)
        r = ParaDezMilesimos(vrMercNota);
    else
        r = f.PRECO.Sinal() > 0 ? ParaDezMilesimos(f.PRECO) : TValor::DezMilesimos(0);
    return ParaDezMilesimos(r + f.VRFRETE + f.VRSEGURO + f.VRDESPESA + f.VRIPI - f.VRDESCTO_SUFRAMA -
                            f.VRDESCTO_SUF_PIS - f.VRDESCTO_SUF_COFINS);
}
}  // namespace sped
