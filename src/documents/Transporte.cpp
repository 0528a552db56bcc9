// Freight documents: D010, D100, D101, D105 and their PIS credit.
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockc/DocumentoEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "blockm/Acumuladores.h"
#include "documents/Comuns.h"
#include "documents/Documentos.h"
#include "framework/LeiauteEfd.h"
#include "framework/NovoRegistro.h"

namespace sped {

using namespace documentos;

namespace {

// COD_INF of a freight document: one 0450 with the first piece of its first
// complementary text; empty when it has none.
std::string InformacaoComplementar(TdmPrinc& dm, TExecucao& run, const TDadosFretes& dados, const TNotaEntrada& ne) {
    // PrimeiraParteNota keeps only the first piece of the freight's complementary text; when that
    // piece is empty no 0450 is generated and COD_INF stays blank.
    const std::string parte = PrimeiraParteNota(dados.TextoComplementar(ne));
    return parte.empty() ? std::string() : GerarReg0450(dm, run, parte);
}

}  // namespace

// The document context is unused; D010 depends only on the run and the establishment's CNPJ.
void GerarRegD010(TdmPrinc& /*dm*/, TExecucao& run, const std::string& cnpj) {
    // The set's insert reports false for a key already present, so each CNPJ gets one D010 per run
    // however many freight documents it has.
    if (!run.estabelecimentosEscritos.insert("D010" + cnpj).second) return;
    TNovoRegistro reg = TLeiauteEfd::Padrao().Novo("D010", VersaoDoArquivo(run));
    reg.TextoInteiro("CNPJ", cnpj);
    run.Gravar(reg);
}

// CreditoDocumento chooses the case from whether the PIS CST and the COFINS CST each have a credit
// code, and from the credit nature the document carries.
void AcumularCreditoDocumento(TdmPrinc& dm, TAcumuladoresM& acum, const TNotaEntrada& ne, TValor base) {
    switch (CreditoDocumento(!acum.CodCred(ne.CST_PIS_NE, false).empty(),
                             !acum.CodCred(ne.CST_COFINS_NE, false).empty(), ne.NAT_BC_CRED_NE)) {
        case TCreditoDocumento::nenhum:
            return;
        case TCreditoDocumento::semNatureza:
            // A credit CST without a nature cannot be placed in M105, so the error is recorded and
            // nothing of the document is accumulated.
            dm.AdicionarErro("M105", "Natureza da base de cálculo do crédito não informada no documento " +
                                         OrigemDocumento(ne) + ": o crédito do documento não foi apurado.");
            return;
        case TCreditoDocumento::apurado:
            // PIS ('P') and COFINS ('C') are accumulated under the same nature and on the same
            // base, each with its own CST and rate.
            acum.AcumularCredito('P', ne.NAT_BC_CRED_NE, ne.CST_PIS_NE, ne.ALIQ_PIS_NE, base);
            acum.AcumularCredito('C', ne.NAT_BC_CRED_NE, ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, base);
            return;
    }
}

void GerarDocumentoTransporte(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne, const TDadosFretes& dados) {
    // D010 is requested before the D100 is written, so the document's establishment register is
    // always in place for it.
    GerarRegD010(dm, run, ne.CNPJ_FILIAL);

    const std::string modelo = ModeloDocumento(dm.caches, ne.TPDOC_NE);
    const TValoresD100 v = ValoresD100(ne, modelo, run.parametros, dm.instalacao.codContabilidade);
    const std::string codPart = ParticipanteDocumento(dm, run, ne);
    const std::string codInf = InformacaoComplementar(dm, run, dados, ne);
    // Only the value "N" leaves COD_CTA blank; any other setting registers the cost centre's
    // account as a 0500.
    const std::string contaD100 = run.parametros.GERAR_CODCONTAB_D100_D500 == "N"
                                      ? std::string()
                                      : GerarReg0500(dm, run, ne.CCUSTO_CODCONTAB, DescricaoNotaEntrada(ne));

    TNovoRegistro d100 = TLeiauteEfd::Padrao().Novo("D100", VersaoDoArquivo(run));
    d100.TextoInteiro("IND_OPER", "0")
        .TextoInteiro("IND_EMIT", "1")
        .TextoInteiro("COD_PART", codPart)
        .TextoInteiro("COD_MOD", modelo)
        .TextoInteiro("COD_SIT", "00")
        .TextoInteiro("SER", v.SER)
        .TextoInteiro("NUM_DOC", NumeroDocumentoEntrada(ne))
        .TextoInteiro("CHV_CTE", ne.CHAVE_NFE_NE)
        .TextoInteiro("TP_CT-e", v.TP_CTE)
        .Valor("VL_DOC", ne.VALOR_NE)
        .Valor("VL_DESC", ne.VRDESCTO_NE)
        .TextoInteiro("IND_FRT", v.IND_FRT)
        .Valor("VL_SERV", ne.VALOR_NE)
        .Valor("VL_BC_ICMS", ne.BICM_NE)
        .Valor("VL_ICMS", ne.VRICM_NE)
        .Valor("VL_NT", v.VL_NT)
        .TextoInteiro("COD_INF", codInf)
        .TextoInteiro("COD_CTA", contaD100);
    // DT_DOC and DT_A_P are set only when the dates are present; otherwise the fields are left as
    // the layout starts them.
    if (ne.EMISSAO_NE) d100.Data("DT_DOC", DiaDoMomento(*ne.EMISSAO_NE));
    if (ne.ENTRADA_NE) d100.Data("DT_A_P", DiaDoMomento(*ne.ENTRADA_NE));
    // The checks run before Gravar, on the complete D100, dates included.
    ConferirRegistroDocumento(dm, run.parametros, d100, DescricaoNotaEntrada(ne));
    run.Gravar(d100);
    // ValoresD100 decides whether the CT-e key is checked against the model, series, number and
    // the participant's document.
    if (v.conferirChave) {
        const TDocumentoChave doc{modelo, v.SER, v.numeroChave, DocumentoParticipante(run, ne.CLIFOR_NE, ne.FORNEC_NE)};
        ConferirChaveAcesso(dm.cdsErros, "D100",
                            "CT-e num. " + std::to_string(ne.DOCTO_NE) + ", série " + ne.SERIE_NE + ", fornecedor " +
                                std::to_string(ne.FORNEC_NE) + ", filial " + std::to_string(ne.FILIAL_NE),
                            ne.CHAVE_NFE_NE, doc);
    }

    // The nature of the freight is the same for both details.
    const std::string conta =
        GerarReg0500(dm, run, ContaCfop(dm, run.parametros, ne.NATOPER_NE), DescricaoNotaEntrada(ne));
    // The account, the nature and the contributions are worked out once and shared by D101 and
    // D105.
    const std::string natureza = NaturezaFrete(ne.FRETE_ENTSAI_NE, dados.Venda(ne), dados.Compra(ne));
    const TContribuicoesDocumento pc = ContribuicoesDocumento(ne, run.parametros);
    GravarDetalheContribuicao(dm, run, ne, "D101", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.base, pc.pis, conta,
                              natureza);
    GravarDetalheContribuicao(dm, run, ne, "D105", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.base, pc.cofins,
                              conta, natureza);
    // Both details are written before the document's contributions are checked against them.
    ConferirContribuicoesDocumento(dm, ne, pc, "D101", "D105");

    // The credit uses the same base that D101 and D105 show.
    AcumularCreditoDocumento(dm, run.blocoM, ne, pc.base);
}

}  // namespace sped
