// One small company month of freight, utility and telecom documents over two
// establishments through the command line, compared line by line with its
// expected file.
#include "ArquivoDourado.h"

namespace sped::test {
namespace {

TEST(GoldenDocumentos, MesComFretesContasDeConsumoETelefoniaEmDuasFiliais) {
    CompararComArquivoDourado(SPED_GOLDEN_DIR,
                              {"FILIAL_2=2", "INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1",
                               "APROP_CRED=1", "GERAR_SAIDAS=N", "GERAR_ENTRADAS=S"});
}

}  // namespace
}  // namespace sped::test
