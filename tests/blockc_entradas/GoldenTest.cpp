// One small company month of incoming invoices through the command line,
// compared line by line with its expected file.
#include "ArquivoDourado.h"

namespace sped::test {
namespace {

TEST(GoldenEntradas, MesDeUmaEmpresaPelaLinhaDeComando) {
    CompararComArquivoDourado(
        SPED_GOLDEN_DIR,
        {"INCID_TRIB=1", "IND_REG_CUM=9", "TIPO_ESCRITURACAO=0", "TIPO_CONTRIB=1", "APROP_CRED=1", "GERAR_SAIDAS=N",
         "GERAR_ENTRADAS=S", "GERAR_REG_1010=S", "NUM_PROCESSO_REG_1010=5001234", "IDENTIF_SECAO_JUD_REG_1010=SJSP",
         "IDENTIF_VARA_REG_1010=01", "IND_NAT_ACAO_REG_1010=01", "DESC_DESCICAO_JUD_REG_1010=EXCLUSAO DO ICMS",
         "DT_SETENCA_JUD_REG_1010=2023-05-10", "REG_1011_SEM_ICMS_BC_PISCOFINS=S", "REG_1011_CFOP_ENTRADA=1202-2202"});
}

}  // namespace
}  // namespace sped::test
