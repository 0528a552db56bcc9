#pragma once
// The Block 0 builders. Each lives in its own unit; the document producers
// call them for the codes they write, and the run calls the opening step and,
// at its end, the item registers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/NovoRegistro.h"
#include "support/DataHora.h"
#include "support/Valor.h"

namespace sped {

class TdmPrinc;
class TExecucao;

// Layout version of the file (COD_VER of 0000), by the last day of the
// period: every new layout of the EFD-Contribuições took effect on a fixed date.
std::string VersaoLeiaute(Dia dataFim);

// A new register `codigo` of the file's layout version, the one of the
// period's last day.
TNovoRegistro NovoRegistro(const TExecucao& run, std::string_view codigo);

// The company's name as 0000 takes it: letters lose their accents (Ç, Á, À,
// Â, Ã, É, Ê, Í, Ó, Ô, Õ, Ú, Ü and their lower case), and every character
// other than a plain letter, a digit, the blank and / , . - @ : & * + _ < > ( )
// ! ? ' $ % becomes a blank. Other names keep their accents.
std::string NomeEmpresa0000(std::string_view nome);

// 0000, 0001, 0100, 0110, 0111 (when due) and the declared establishment's 0140.
void GerarAbertura0(TdmPrinc& dm, TExecucao& run);
// The establishment's 0140, once per run; sets the current establishment.
void GerarReg0140(TdmPrinc& dm, TExecucao& run, int codFilial);
// 0145 (Block P): the three amounts at any scale, written at two places.
void GerarReg0145(TExecucao& run, const std::string& infCompl, TValor vlRecTot, TValor vlRecAtiv,
                  TValor vlRecDemaisAtiv);

// The participant's code for COD_PART; writes its 0150 under the current
// establishment the first time.
std::string GerarReg0150(TdmPrinc& dm, TExecucao& run, const std::string& cliForRep, std::int64_t codigo,
                         const std::string& origem);

// The CNPJ, or without one the CPF, of a participant as its 0150 carries
// it; empty when GerarReg0150 has not been asked for it in this run.
std::string DocumentoParticipante(TExecucao& run, const std::string& cliForRep, std::int64_t codigo);

// What a document line says of its item.
struct TEntrada0200 {
    std::string codItemProposto;
    std::string produto;  // empty for a raw material
    std::int64_t idProdItemEstoque = 0;
    std::string descricaoProposta;
    std::string rotulo;  // the caller's label of the document; not used
    std::string unidadeLinha;
    std::string tamanho;
    std::string cor;
    std::int64_t mprima = 0;  // 0 for products
    std::string padroniz;
};
struct TResultado0200 {
    std::string codItem;   // empty when the item could not be resolved
    std::string codConta;  // the item's account, empty when unresolved
    // Why the item could not be resolved (product or raw material not
    // registered); nothing of Block 0 was written for it.
    std::optional<std::string> erro;

    // What the document line writes as COD_ITEM: the item's code, or for an
    // item that could not be resolved the problem's text, which the caller
    // also puts in the error list.
    const std::string& CodItemDaLinha() const { return erro ? *erro : codItem; }
};
// Resolves the item, writes the 0190 of its units at once and records the
// item (0200) and its history (0205) for the end of the run.
TResultado0200 GerarReg0200(TdmPrinc& dm, TExecucao& run, const TEntrada0200& entrada);
void GerarReg0190(TdmPrinc& dm, TExecucao& run, const std::string& unidade);
// Run step after Block 1: every item met, with its history.
void GravarCdsReg0200_E_Filhos(TdmPrinc& dm, TExecucao& run);

// Billing code of a product line (incoming items).
std::string CodigoFaturamento(TdmPrinc& dm, TExecucao& run, const std::string& produto, const std::string& padroniz,
                              const std::string& codBarrasLinha, const std::string& tamanho);

// COD_NAT of a nature text (empty and an error entry when the text is empty).
std::string GerarReg0400(TdmPrinc& dm, TExecucao& run, const std::string& natureza, const std::string& docto);
// COD_INF of a complementary text; every call writes a new 0450.
std::string GerarReg0450(TdmPrinc& dm, TExecucao& run, const std::string& texto);
// COD_CTA of an ERP account code; writes its 0500 once per run. `documento`
// names the document (and item) that uses the account, for the message when
// the account is not in the chart.
std::string GerarReg0500(TdmPrinc& dm, TExecucao& run, const std::string& contaErp, const std::string& documento);

}  // namespace sped
