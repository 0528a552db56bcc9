#include <fmt/format.h>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"

namespace sped {
namespace {

// The code cut into the mask's segments and joined by dots: 1234567 with
// segments 1, 1, 2, 3 gives 1.2.34.567. A code shorter than the mask leaves
// empty segments (trailing dots); no segments leave the code as it is.
std::string AplicarMascara(const std::string& cod, const std::vector<int>& segmentos) {
    if (segmentos.empty()) return cod;
    std::string formatado;
    std::size_t pos = 0;
    for (int tamanho : segmentos) {
        const std::string parte = pos < cod.size() ? cod.substr(pos, static_cast<std::size_t>(tamanho)) : "";
        pos += static_cast<std::size_t>(tamanho);
        if (!formatado.empty()) formatado += '.';
        formatado += parte;
    }
    return formatado;
}

}  // namespace

// The account is written under its code for the file (CODCONTAB_SPED_CC when
// the chart gives one), reformatted by the installation's mask when it asks
// for it. An account missing from the chart is passed on as it is, without
// 0500, and reported once per document that uses it.
std::string GerarReg0500(TdmPrinc& dm, TExecucao& run, const std::string& contaErp, const std::string& documento) {
    if (contaErp.empty()) return contaErp;
    const TContaContabil* conta = dm.caches.ContaContabil(contaErp);
    if (!conta) {
        if (run.bloco0.contasForaDoPlano.insert(contaErp + '\0' + documento).second)
            dm.AdicionarErro("0500", fmt::format("Conta contábil \"{}\" não está no plano de contas (CONTACONTABIL); "
                                                 "o documento {} a usa sem registro 0500.",
                                                 contaErp, documento.empty() ? "(não informado)" : documento));
        return contaErp;
    }

    std::string codCta = conta->CODCONTAB_SPED_CC.empty() ? contaErp : conta->CODCONTAB_SPED_CC;
    if (dm.instalacao.codContabFormatado) codCta = AplicarMascara(codCta, dm.instalacao.mascaraConta);

    TNovoRegistro reg = NovoRegistro(run, "0500");
    reg.Data("DT_ALT", run.parametros.DATA_INI)
        .TextoInteiro("COD_NAT_CC", conta->COD_NATUREZA_CC)
        .TextoInteiro("IND_CTA", conta->AS_CC)
        .TextoInteiro("NIVEL", conta->NIVEL_CC)
        .TextoInteiro("COD_CTA", codCta)
        // NOME_CTA takes 60 characters and the chart's description may have
        // up to 100: it is written whole, and the check reports a longer one.
        .TextoInteiro("NOME_CTA", conta->DESC_CC)
        .TextoInteiro("COD_CTA_REF", conta->COD_CONTA_REF_CC);
    dm.GravarRegistro(reg);
    return codCta;
}

}  // namespace sped
