#include "blockp1/Bloco1.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "blockm/ApuracaoM.h"
#include "framework/Formatacao.h"

namespace sped {
namespace {

std::string Data(const std::optional<DataHora>& d) { return d ? FormatarData(*d) : std::string(); }
std::string V2(TValor v) { return FormatarValor(2, v, Arredondamento::MeioAfastandoDoZero); }

}  // namespace

void GerarBloco1(TdmPrinc& dm, TExecucao& run) {
    const TParametros& p = dm.cdsParams;
    auto& estado = run.bloco1;
    estado.linhasBloco = 2;
    const bool gerar1010 = p.GERAR_REG_1010 == "S";
    // The period's credits left after the deduction, for the next periods.
    const std::vector<TRegistroEFD> controleCreditos = RegistrosControleCreditos(run.blocoM, run.periodo.inicio);

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "1001");
    AtribuirValor(reg, "IND_MOV", gerar1010 || !controleCreditos.empty() ? "0" : "1");
    dm.GravarRegistro(reg);

    if (gerar1010) {
        reg.clear();
        AtribuirValor(reg, "REG", "1010");
        AtribuirValor(reg, "NUM_PROC", p.NUM_PROCESSO_REG_1010);
        AtribuirValor(reg, "ID_SEC_JUD", p.IDENTIF_SECAO_JUD_REG_1010);
        AtribuirValor(reg, "ID_VARA", p.IDENTIF_VARA_REG_1010);
        AtribuirValor(reg, "IND_NAT_ACAO", p.IND_NAT_ACAO_REG_1010);
        AtribuirValor(reg, "DESC_DEC_JUD", p.DESC_DESCICAO_JUD_REG_1010);
        AtribuirValor(reg, "DT_SENT_JUD", Data(p.DT_SETENCA_JUD_REG_1010));
        dm.GravarRegistro(reg);
        ++estado.linhasBloco;

        for (const TReg1011& r : estado.cdsReg1011) {
            reg.clear();
            AtribuirValor(reg, "REG", "1011");
            AtribuirValor(reg, "REG_REF", r.REG_REF);
            AtribuirValor(reg, "CHAVE_DOC", r.CHAVE_NFE);
            AtribuirValor(reg, "COD_PART", r.COD_PART);
            AtribuirValor(reg, "COD_ITEM", r.COD_ITEM);
            AtribuirValor(reg, "DT_OPER", Data(r.DT_OPER));
            AtribuirValor(reg, "VL_OPER", V2(r.VL_OPER));
            AtribuirValor(reg, "CST_PIS", r.CST_PIS);
            AtribuirValor(reg, "VL_BC_PIS", V2(r.VL_BC_PIS));
            AtribuirValor(reg, "ALIQ_PIS", V2(r.ALIQ_PIS));
            AtribuirValor(reg, "VL_PIS", V2(r.VL_PIS));
            AtribuirValor(reg, "CST_COFINS", r.CST_COFINS);
            AtribuirValor(reg, "VL_BC_COFINS", V2(r.VL_BC_COFINS));
            AtribuirValor(reg, "ALIQ_COFINS", V2(r.ALIQ_COFINS));
            AtribuirValor(reg, "VL_COFINS", V2(r.VL_COFINS));
            AtribuirValor(reg, "CST_PIS_SUSP", r.CST_PIS_SUSP);
            AtribuirValor(reg, "VL_BC_PIS_SUSP", V2(r.VL_BC_PIS_SUSP));
            AtribuirValor(reg, "ALIQ_PIS_SUSP", V2(r.ALIQ_PIS_SUSP));
            AtribuirValor(reg, "VL_PIS_SUSP", V2(r.VL_PIS_SUSP));
            AtribuirValor(reg, "CST_COFINS_SUSP", r.CST_COFINS_SUSP);
            AtribuirValor(reg, "VL_BC_COFINS_SUSP", V2(r.VL_BC_COFINS_SUSP));
            AtribuirValor(reg, "ALIQ_COFINS_SUSP", V2(r.ALIQ_COFINS_SUSP));
            AtribuirValor(reg, "VL_COFINS_SUSP", V2(r.VL_COFINS_SUSP));
            AtribuirValor(reg, "COD_CTA", r.COD_CTA);
            AtribuirValor(reg, "COD_CCUS", "");
            AtribuirValor(reg, "DESC_DOC_OPER", "");
            dm.GravarRegistro(reg);
            ++estado.linhasBloco;
        }
    }

    for (const TRegistroEFD& r : controleCreditos) {
        dm.GravarRegistro(r);
        ++estado.linhasBloco;
    }

    reg.clear();
    AtribuirValor(reg, "REG", "1990");
    AtribuirValor(reg, "QTD_LIN_1", FormatarValor(0, estado.linhasBloco));
    dm.GravarRegistro(reg);
}

}  // namespace sped
