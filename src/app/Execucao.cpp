/*
 * Implements the run's period bounds, the accumulator parameters and TExecucao, which ties one run
 * to the shared store for as long as it lives. The constructor copies the parameters, derives the
 * period and Block M from that copy and sends store collisions to the error list. Gravar stores
 * lines under the current establishment, and the destructor clears the hook.
 */
#include "app/Execucao.h"

#include "app/DPrinc.h"

namespace sped {

DataHora TPeriodo::Inicio() const { return FazerDataHora(inicio); }
DataHora TPeriodo::Fim() const { return FazerDataHora(fim, 23, 59, 59); }

TParametrosAcumulacao ParametrosAcumulacao(const TParametros& p) {
    return {p.INCID_TRIB, p.TIPO_CONTRIB, p.DATA_INI, p.DATA_FIM, p.CODCONT_PREV};
}

TExecucao::TExecucao(TdmPrinc& dm)
    : parametros(dm.cdsParams),
      periodo{parametros.DATA_INI, parametros.DATA_FIM},
      blocoM(ParametrosAcumulacao(parametros)),
      armazem_(dm.armazem) {
    armazem_.DefinirGanchoColisao([&erros = dm.cdsErros](std::string_view cod, std::string_view campo,
                                                         std::string_view escrito, std::string_view primeiro,
                                                         std::string_view outro) {
        erros.AdicionarErro(cod, MensagemColisao(cod, campo, escrito, primeiro, outro));
    });
}

TExecucao::~TExecucao() { armazem_.DefinirGanchoColisao({}); }

void TExecucao::Gravar(const TRegistroEFD& reg) {
    // Outside every establishment's scope the store refuses a register kept per establishment.
    const bool gravado =
        filial_ == TArmazemRegistros::kSemFilial ? armazem_.GravarRegistro(reg) : armazem_.GravarRegistro(reg, filial_);
    // Only a line the store accepted is accumulated, so a refused C170 never reaches Block M.
    if (gravado && LerValor(reg, "REG") == "C170") blocoM.AcumularContribuicaoC170(reg);
}

}  // namespace sped
