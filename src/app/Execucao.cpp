#include "app/Execucao.h"

#include "app/DPrinc.h"

namespace sped {

DataHora TPeriodo::Inicio() const { return FazerDataHora(inicio); }
DataHora TPeriodo::Fim() const { return FazerDataHora(fim, 23, 59, 59); }

TParametrosAcumulacao ParametrosAcumulacao(const TParametros& p) {
    return {p.INCID_TRIB, p.TIPO_CONTRIB, p.DATA_INI, p.DATA_FIM, p.CODCONT_PREV};
}

TExecucao::TExecucao(TdmPrinc& dm)
    : periodo{dm.cdsParams.DATA_INI, dm.cdsParams.DATA_FIM},
      blocoM(ParametrosAcumulacao(dm.cdsParams)),
      armazem_(dm.armazem) {
    armazem_.filialAtual = 0;
    // The one place where the store's C170 lines reach Block M.
    armazem_.DefinirGanchoC170([this](const TRegistroEFD& c170) { blocoM.AcumularContribuicaoC170(c170); });
    armazem_.DefinirGanchoColisao([&erros = dm.cdsErros](std::string_view cod, std::string_view campo,
                                                         std::string_view escrito, std::string_view primeiro,
                                                         std::string_view outro) {
        erros.AdicionarErro(cod, MensagemColisao(cod, campo, escrito, primeiro, outro));
    });
}

TExecucao::~TExecucao() {
    armazem_.DefinirGanchoC170({});
    armazem_.DefinirGanchoColisao({});
}

int TExecucao::filialAtual() const { return armazem_.filialAtual; }
void TExecucao::DefinirFilialAtual(int codFilial) { armazem_.filialAtual = codFilial; }

}  // namespace sped
