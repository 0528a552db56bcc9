#include "blockp1/Bloco1.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockm/ApuracaoM.h"

namespace sped {

void GerarBloco1(TdmPrinc& dm, TExecucao& run) {
    const TParametros& p = run.parametros;
    auto& estado = run.bloco1;
    estado.linhasBloco = 2;
    const bool gerar1010 = p.GERAR_REG_1010 == "S";
    // The period's credits left after the deduction, for the next periods.
    const std::vector<TRegistroEFD> controleCreditos = RegistrosControleCreditos(run.blocoM, run.periodo.inicio);

    dm.GravarRegistro(NovoRegistro(run, "1001").Inteiro("IND_MOV", gerar1010 || !controleCreditos.empty() ? 0 : 1));

    if (gerar1010) {
        TNovoRegistro r1010 = NovoRegistro(run, "1010");
        r1010.TextoInteiro("NUM_PROC", p.NUM_PROCESSO_REG_1010)
            .TextoInteiro("ID_SEC_JUD", p.IDENTIF_SECAO_JUD_REG_1010)
            .TextoInteiro("ID_VARA", p.IDENTIF_VARA_REG_1010)
            .TextoInteiro("IND_NAT_ACAO", p.IND_NAT_ACAO_REG_1010)
            // DESC_DEC_JUD takes 100 characters; the parameter is written
            // whole, and the check reports a longer one.
            .TextoInteiro("DESC_DEC_JUD", p.DESC_DESCICAO_JUD_REG_1010)
            .Data("DT_SENT_JUD", p.DT_SETENCA_JUD_REG_1010);
        dm.GravarRegistro(r1010);
        ++estado.linhasBloco;

        // The bases and rates (VL_BC_PIS, ALIQ_PIS, VL_BC_COFINS,
        // ALIQ_COFINS and their _SUSP fields, four places in the layout) are
        // written at two places, as the item lines they come from. COD_CCUS
        // and DESC_DOC_OPER are left empty.
        constexpr int kCasas = 2;
        for (const TReg1011& r : estado.cdsReg1011) {
            TNovoRegistro reg = NovoRegistro(run, "1011");
            reg.TextoInteiro("REG_REF", r.REG_REF)
                .TextoInteiro("CHAVE_DOC", r.CHAVE_NFE)
                .TextoInteiro("COD_PART", r.COD_PART)
                .TextoInteiro("COD_ITEM", r.COD_ITEM)
                .Data("DT_OPER", r.DT_OPER)
                .Valor("VL_OPER", r.VL_OPER)
                .TextoInteiro("CST_PIS", r.CST_PIS)
                .ValorCasas("VL_BC_PIS", r.VL_BC_PIS, kCasas)
                .ValorCasas("ALIQ_PIS", r.ALIQ_PIS, kCasas)
                .Valor("VL_PIS", r.VL_PIS)
                .TextoInteiro("CST_COFINS", r.CST_COFINS)
                .ValorCasas("VL_BC_COFINS", r.VL_BC_COFINS, kCasas)
                .ValorCasas("ALIQ_COFINS", r.ALIQ_COFINS, kCasas)
                .Valor("VL_COFINS", r.VL_COFINS)
                .TextoInteiro("CST_PIS_SUSP", r.CST_PIS_SUSP)
                .ValorCasas("VL_BC_PIS_SUSP", r.VL_BC_PIS_SUSP, kCasas)
                .ValorCasas("ALIQ_PIS_SUSP", r.ALIQ_PIS_SUSP, kCasas)
                .Valor("VL_PIS_SUSP", r.VL_PIS_SUSP)
                .TextoInteiro("CST_COFINS_SUSP", r.CST_COFINS_SUSP)
                .ValorCasas("VL_BC_COFINS_SUSP", r.VL_BC_COFINS_SUSP, kCasas)
                .ValorCasas("ALIQ_COFINS_SUSP", r.ALIQ_COFINS_SUSP, kCasas)
                .Valor("VL_COFINS_SUSP", r.VL_COFINS_SUSP)
                .TextoInteiro("COD_CTA", r.COD_CTA);
            dm.GravarRegistro(reg);
            ++estado.linhasBloco;
        }
    }

    for (const TRegistroEFD& r : controleCreditos) {
        dm.GravarRegistro(r);
        ++estado.linhasBloco;
    }

    dm.GravarRegistro(NovoRegistro(run, "1990").Inteiro("QTD_LIN_1", estado.linhasBloco));
}

}  // namespace sped
