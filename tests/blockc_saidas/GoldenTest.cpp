// One small company month of outgoing invoices through the command line,
// compared line by line with its expected file.
#include "ArquivoDourado.h"

namespace sped::test {
namespace {

TEST(GoldenSaidas, MesDeUmaEmpresaPelaLinhaDeComando) {
    CompararComArquivoDourado(SPED_GOLDEN_DIR,
                              {"INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1", "APROP_CRED=1",
                               "GERAR_ENTRADAS=N", "COD_RECEITA_M205=691201", "COD_RECEITA_M605=585601"});
}

}  // namespace
}  // namespace sped::test
