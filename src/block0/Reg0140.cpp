#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "block0/ConferenciaEstabelecimento.h"
#include "framework/Formatacao.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"
#include "support/URotinas.h"

namespace sped {
namespace {

// Whether "-" + codigo is a whole entry of the list "-001-007": a longer code
// sharing its digits ("-1001" for "-100") is another entry.
bool ListaContem(const std::string& lista, const std::string& entrada) {
    for (std::size_t pos = lista.find(entrada); pos != std::string::npos; pos = lista.find(entrada, pos + 1)) {
        const std::size_t fim = pos + entrada.size();
        if (fim == lista.size() || lista[fim] == '-') return true;
    }
    return false;
}

}  // namespace

void GerarReg0140(TdmPrinc& dm, TExecucao& run, int codFilial) {
    const std::string entrada = "-" + FormatarPadrao000(codFilial, 3);
    if (ListaContem(run.filiaisEmitidas, entrada)) return;
    // Recorded before the lookup: an unknown code is not looked up again.
    run.filiaisEmitidas += entrada;

    const TFilial* fil = dm.cdsFil.Localizar(codFilial);
    if (!fil) return;

    // The 0140 heads its establishment's part of Block 0; the caller's
    // establishment is back once it is written.
    const TExecucao::TEscopoFilial escopo(run, codFilial);
    // The establishment's CNPJ serves as its establishment code.
    TNovoRegistro reg = NovoRegistro(run, "0140");
    reg.TextoInteiro("COD_EST", fil->CGC_FI)
        .Texto("NOME", fil->NOME_FI)
        .TextoInteiro("CNPJ", desFormataCGCCPF(fil->CGC_FI))
        .TextoInteiro("UF", fil->UF_FI)
        .TextoInteiro("IE", fil->INSC_FI)
        .TextoInteiro("COD_MUN", fil->CODMUNICIPIO_FI)
        .TextoInteiro("IM", fil->INSCMUN_FI);
    run.Gravar(reg);
    ConferirEstabelecimento(dm.cdsErros, "0140", *fil);
}

void GerarReg0145(TExecucao& run, const std::string& infCompl, TValor vlRecTot, TValor vlRecAtiv,
                  TValor vlRecDemaisAtiv) {
    TNovoRegistro reg = NovoRegistro(run, "0145");
    reg.Texto("COD_INC_TRIB", run.parametros.INCID_TRIB_PREV)
        .Valor("VL_REC_TOT", vlRecTot)
        .Valor("VL_REC_ATIV", vlRecAtiv)
        .Valor("VL_REC_DEMAIS_ATIV", vlRecDemaisAtiv)
        .Texto("INFO_COMPL", infCompl);
    run.Gravar(reg);
}

}  // namespace sped
