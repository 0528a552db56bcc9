#include "documents/RegrasDocumentos.h"

#include "app/Parametros.h"
#include "blockc/RegrasDocumento.h"
#include "support/Texto.h"

namespace sped::documentos {
namespace {

constexpr std::size_t kTamanhoNota = 255;

// The empty complementary-information element an electronic invoice leaves
// in the text when it had none.
constexpr std::string_view kInfCplVazio = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";

std::string SemInfCplVazio(std::string texto) {
    for (auto pos = texto.find(kInfCplVazio); pos != std::string::npos; pos = texto.find(kInfCplVazio, pos))
        texto.erase(pos, kInfCplVazio.size());
    return texto;
}

}  // namespace

TContribuicoesDocumento ContribuicoesDocumento(const TNotaEntrada& ne, const TParametros& p) {
    const bool janela = ne.ENTRADA_NE && NaJanelaExclusaoIcms(p, *ne.ENTRADA_NE);
    TContribuicoesDocumento c;
    c.base = Arredondar(BaseSemIcms(janela, ne.VRICM_NE, ne.VALOR_NE), 2);
    c.pis = ValorContribuicao(c.base, ne.ALIQ_PIS_NE);
    c.cofins = ValorContribuicao(c.base, ne.ALIQ_COFINS_NE);
    return c;
}

std::string PrimeiraParteNota(std::string_view texto) {
    std::string t = Aparar(SemInfCplVazio(Aparar(texto)));
    if (t.size() <= kTamanhoNota) return t;
    const auto branco = t.rfind(' ', kTamanhoNota - 1);
    return Aparar(t.substr(0, branco == std::string::npos ? kTamanhoNota : branco));
}

std::string NaturezaFrete(std::string_view freteEntSai, const std::optional<TVendaTransportada>& venda,
                          const std::optional<TCompraTransportada>& compra) {
    if (freteEntSai != "E") {
        // Freight of a sale: who bears it, by the carried invoice.
        if (!venda) return "9";
        if (venda->CFOP_NS.size() < 2 || venda->CFOP_NS[1] != '1') return "9";
        return venda->TPFRETE_NS == "1" ? "0" : "1";
    }
    // Freight of a purchase: whether the carried invoice gave a credit.
    if (!compra) return "3";
    return compra->VALORPIS_NE.Sinal() > 0 || compra->VALORCOFINS_NE.Sinal() > 0 ? "2" : "3";
}

TValoresD100 ValoresD100(const TNotaEntrada& ne, const std::string& modelo, const TParametros& p,
                         std::string_view codInstalacao) {
    TValoresD100 v;
    v.SER = ne.SERFISC_NE.size() < 3 && SerieComTresDigitos(modelo, false, p, codInstalacao)
                ? std::string(3 - ne.SERFISC_NE.size(), '0') + ne.SERFISC_NE
                : ne.SERFISC_NE;
    v.IND_FRT = IndicadorFrete(ne.TPFRETE_NE);
    v.VL_NT = ne.ISENTOICMS_NE + ne.OUTROSICMS_NE;
    if (modelo == "57") {
        // The carrier issues the CT-e; NUM_DOC comes from the key itself, so
        // the key is compared with the number the ERP keeps.
        v.TP_CTE.assign(1, '0');
        v.conferirChave = true;
        v.numeroChave = Aparar(ne.DOCTO_FISCAL_NE).empty() ? std::to_string(ne.DOCTO_NE) : ne.DOCTO_FISCAL_NE;
    }
    return v;
}

bool SituacaoDaDireitoACredito(const std::optional<std::string>& direitoCredito) {
    return direitoCredito && *direitoCredito != "N";
}

TCreditoDocumento CreditoDocumento(bool pisCredita, bool cofinsCredita, std::string_view natBcCred) {
    if (!pisCredita && !cofinsCredita) return TCreditoDocumento::nenhum;
    return Aparar(natBcCred).empty() ? TCreditoDocumento::semNatureza : TCreditoDocumento::apurado;
}

}  // namespace sped::documentos
