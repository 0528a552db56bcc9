/*
 * Applies the model, number, series width, freight indicator and account rules to incoming
 * documents, reading dm's cached tables and parameters. Only GerarRegC010 writes: it records each
 * establishment it wrote in dm, so later calls for that establishment skip it.
 */
#include "documents/RegrasNotas.h"

#include "app/DPrinc.h"
#include "app/LeituraValores.h"

namespace sped::documentos {

std::string ModeloDocumento(const TdmPrinc& dm, const std::string& tpDoc) {
    const TTipoDocFiscal* tipo = dm.caches.TipoDocFiscal(tpDoc);
    return tipo ? tipo->MODELO_DOC_TD : tpDoc;
}

std::string NumeroDocumentoEntrada(const TNotaEntrada& ne) {
    const std::string chave = Aparar(ne.CHAVE_NFE_NE);
    // Offsets 25 to 33 of the 44-character access key hold the document number.
    if (chave.size() == 44) return chave.substr(25, 9);
    if (!Aparar(ne.DOCTO_FISCAL_NE).empty()) return ne.DOCTO_FISCAL_NE;
    return std::to_string(ne.DOCTO_NE);
}

bool SerieComTresDigitos(const TdmPrinc& dm, const std::string& modelo) {
    // The dashes keep partial codes apart: "5" is sought as "-5-" and does not match "55".
    if (modelo.empty() || std::string("-55-65-57-67-").find("-" + modelo + "-") == std::string::npos) return false;
    if (dm.cdsParams.SERIE_DOCTO_3_DIGITOS) return true;
    const std::string& instalacao = dm.instalacao.codContabilidade;
    const Dia inicio = dm.cdsParams.DATA_INI;
    // Without the parameter, only these installations use three digits, each from its own period
    // start onward.
    if (instalacao == "OLMEDRA" || instalacao == "VIRSO") return inicio >= FazerDia(2017, 9, 1);
    if (instalacao == "MERAN_TOSKO") return inicio >= FazerDia(2018, 6, 1);
    if (instalacao == "FENIRO") return inicio >= FazerDia(2017, 11, 1);
    return false;
}

std::string IndicadorFrete(const std::string& tpFrete) {
    // "3" becomes "2"; any other text, such as "0" or "35", passes unchanged.
    if (tpFrete.size() == 1 && tpFrete[0] >= '1' && tpFrete[0] <= '5') return std::string(1, char(tpFrete[0] - 1));
    return tpFrete;
}

std::string ContaDoCfop(const TdmPrinc& dm, const std::string& cfop, const std::string& conta) {
    if (!Aparar(conta).empty() && dm.cdsParams.CONSIDERAR_COD_CONT_CADASTRO) return conta;
    const TCFOP* cf = dm.caches.CFOPPorCodigo(cfop);
    // Otherwise the CFOP's nonempty SPED account wins, and conta is the last fallback even when
    // blank.
    if (cf && !cf->CODCONTAB_SPED_CF.empty()) return cf->CODCONTAB_SPED_CF;
    return conta;
}

void GerarRegC010(TdmPrinc& dm, const std::string& cnpj) {
    if (!dm.estabelecimentosEscritos.insert("C010" + cnpj).second) return;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "C010");
    AtribuirValor(reg, "CNPJ", cnpj);
    AtribuirValor(reg, "IND_ESCRI", "2");
    dm.GravarRegistro(reg);
}

}  // namespace sped::documentos
