// Freight documents: D010, D100, D101, D105 and their PIS credit.
#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockc/DocumentoEntrada.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "documents/Comuns.h"
#include "documents/Documentos.h"

namespace sped {

using namespace documentos;

namespace {

constexpr std::size_t kTamanhoNota = 255;

// The empty complementary-information element an electronic invoice leaves
// in the text when it had none.
constexpr std::string_view kInfCplVazio = "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>";

std::string SemInfCplVazio(std::string texto) {
    for (auto pos = texto.find(kInfCplVazio); pos != std::string::npos; pos = texto.find(kInfCplVazio, pos))
        texto.erase(pos, kInfCplVazio.size());
    return texto;
}

}  // namespace

std::string documentos::PrimeiraParteNota(std::string_view texto) {
    std::string t = Aparar(SemInfCplVazio(Aparar(texto)));
    if (t.size() <= kTamanhoNota) return t;
    const auto branco = t.rfind(' ', kTamanhoNota - 1);
    return Aparar(t.substr(0, branco == std::string::npos ? kTamanhoNota : branco));
}

namespace {

// COD_INF of a freight document: one 0450 with the first piece of its first
// complementary text; empty when it has none.
std::string InformacaoComplementar(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    db::Statement& st = dm.Consulta(
        "select COD_INF_IC, TXT_COMPL_IC, O.OBS_OBS\n"
        "from INFCOMPL_NF I\n"
        "left join OBSNF O on O.FILIAL_OBS = :FIL and O.COD_OBS = I.COD_INF_IC\n"
        "where FILIAL_IC=:FIL\n"
        "and FORNEC_IC=:FORNEC\n"
        "and DOCTO_IC=:DOC\n"
        "and SERIE_IC=:SER");
    st.set("FIL", ne.FILIAL_NE).set("FORNEC", ne.FORNEC_NE).set("DOC", ne.DOCTO_NE).set("SER", ne.SERIE_NE);
    std::string texto;
    {
        auto c = st.open(dm.Leitura());
        if (!c.next()) return {};
        texto = Texto(c, "TXT_COMPL_IC");
    }
    const std::string parte = PrimeiraParteNota(texto);
    return parte.empty() ? std::string() : GerarReg0450(dm, run, parte);
}

std::string Serie(const TdmPrinc& dm, const std::string& serie, const std::string& modelo) {
    if (serie.size() >= 3 || !SerieComTresDigitos(modelo, false, dm.cdsParams, dm.instalacao.codContabilidade))
        return serie;
    return std::string(3 - serie.size(), '0') + serie;
}

}  // namespace

void GerarRegD010(TdmPrinc& /*dm*/, TExecucao& run, const std::string& cnpj) {
    if (!run.estabelecimentosEscritos.insert("D010" + cnpj).second) return;
    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "D010");
    AtribuirValor(reg, "CNPJ", cnpj);
    run.Gravar(reg);
}

std::string IndicadorNaturezaFrete(TdmPrinc& dm, const TNotaEntrada& ne) {
    auto parametros = [&](db::Statement& st) -> db::Statement& {
        return st.set("DOC", ne.DOCTO_NE).set("SER", ne.SERIE_NE).set("FORNEC", ne.FORNEC_NE).set("FIL", ne.FILIAL_NE);
    };
    if (ne.FRETE_ENTSAI_NE != "E") {
        // Freight of a sale: who bears it, by the carried invoice.
        db::Statement& st = dm.Consulta(
            "select CFOP_NS, TPFRETE_NS from NOTASAI\n"
            "where NFFRETE_NS=:DOC\n"
            "and   SERIEFRETE_NS=:SER\n"
            "and   TRNSPFRETE_NS=:FORNEC\n"
            "and   FILIAL_NS=:FIL");
        auto c = parametros(st).open(dm.Leitura());
        if (!c.next()) return "9";
        const std::string cfop = Texto(c, "CFOP_NS");
        if (cfop.size() < 2 || cfop[1] != '1') return "9";
        return Texto(c, "TPFRETE_NS") == "1" ? "0" : "1";
    }
    // Freight of a purchase: whether the carried invoice gave a credit.
    db::Statement& st = dm.Consulta(
        "select VALORPIS_NE, VALORCOFINS_NE from NOTAENT\n"
        "where FRETE_NF_NE=:DOC\n"
        "and   FRETESERIE_NE=:SER\n"
        "and   FRETEFORNEC_NE=:FORNEC\n"
        "and   FILIAL_NE=:FIL");
    auto c = parametros(st).open(dm.Leitura());
    if (!c.next()) return "3";
    const auto positivo = [&](const char* col) { return c.getDecimal(col).raw > 0; };
    return positivo("VALORPIS_NE") || positivo("VALORCOFINS_NE") ? "2" : "3";
}

void AcumularCreditoDocumento(TdmPrinc& dm, TAcumuladoresM& acum, const TNotaEntrada& ne, TValor base) {
    const bool credito = !acum.CodCred(ne.CST_PIS_NE, false).empty() || !acum.CodCred(ne.CST_COFINS_NE, false).empty();
    if (!credito) return;
    if (Aparar(ne.NAT_BC_CRED_NE).empty()) {
        dm.AdicionarErro("M105", "Natureza da base de cálculo do crédito não informada no documento " +
                                     OrigemDocumento(ne) + ": o crédito do documento não foi apurado.");
        return;
    }
    acum.AcumularCredito('P', ne.NAT_BC_CRED_NE, ne.CST_PIS_NE, ne.ALIQ_PIS_NE, base);
    acum.AcumularCredito('C', ne.NAT_BC_CRED_NE, ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, base);
}

void GerarDocumentoTransporte(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& ne) {
    GerarRegD010(dm, run, ne.CNPJ_FILIAL);

    const std::string modelo = ModeloDocumento(dm.caches, ne.TPDOC_NE);
    const std::string codPart = ParticipanteDocumento(dm, run, ne);
    const std::string codInf = InformacaoComplementar(dm, run, ne);
    const std::string contaD100 = dm.cdsParams.GERAR_CODCONTAB_D100_D500 == "N"
                                      ? std::string()
                                      : GerarReg0500(dm, run, ne.CCUSTO_CODCONTAB, DescricaoNotaEntrada(ne));

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "D100");
    AtribuirValor(reg, "IND_OPER", "0");
    AtribuirValor(reg, "IND_EMIT", "1");
    AtribuirValor(reg, "COD_PART", codPart);
    AtribuirValor(reg, "COD_MOD", modelo);
    AtribuirValor(reg, "COD_SIT", "00");
    AtribuirValor(reg, "SER", Serie(dm, ne.SERFISC_NE, modelo));
    AtribuirValor(reg, "SUB", "");
    AtribuirValor(reg, "NUM_DOC", NumeroDocumentoEntrada(ne));
    AtribuirValor(reg, "CHV_CTE", ne.CHAVE_NFE_NE);
    AtribuirValor(reg, "DT_DOC", Data(ne.EMISSAO_NE));
    AtribuirValor(reg, "DT_A_P", Data(ne.ENTRADA_NE));
    AtribuirValor(reg, "TP_CTE", modelo == "57" ? "0" : "");
    AtribuirValor(reg, "CHV_CTE_REF", "");
    AtribuirValor(reg, "VL_DOC", Valor2(ne.VALOR_NE));
    AtribuirValor(reg, "VL_DESC", Valor2(ne.VRDESCTO_NE));
    AtribuirValor(reg, "IND_FRT", IndicadorFrete(ne.TPFRETE_NE));
    AtribuirValor(reg, "VL_SERV", Valor2(ne.VALOR_NE));
    AtribuirValor(reg, "VL_BC_ICMS", Valor2(ne.BICM_NE));
    AtribuirValor(reg, "VL_ICMS", Valor2(ne.VRICM_NE));
    AtribuirValor(reg, "VL_NT", Valor2(ne.ISENTOICMS_NE + ne.OUTROSICMS_NE));
    AtribuirValor(reg, "COD_INF", codInf);
    AtribuirValor(reg, "COD_CTA", contaD100);
    ConferirRegistroDocumento(dm, reg, DescricaoNotaEntrada(ne));
    run.Gravar(reg);
    if (modelo == "57") {
        // The carrier issues the CT-e; NUM_DOC comes from the key itself, so
        // the key is compared with the number the ERP keeps.
        const std::string numero =
            Aparar(ne.DOCTO_FISCAL_NE).empty() ? std::to_string(ne.DOCTO_NE) : ne.DOCTO_FISCAL_NE;
        const TDocumentoChave doc{modelo, LerValor(reg, "SER"), numero,
                                  DocumentoParticipante(run, ne.CLIFOR_NE, ne.FORNEC_NE)};
        ConferirChaveAcesso(dm.cdsErros, "D100",
                            "CT-e num. " + std::to_string(ne.DOCTO_NE) + ", série " + ne.SERIE_NE + ", fornecedor " +
                                std::to_string(ne.FORNEC_NE) + ", filial " + std::to_string(ne.FILIAL_NE),
                            ne.CHAVE_NFE_NE, doc);
    }

    // The nature of the freight is the same for both details: asked once.
    const std::string conta = GerarReg0500(dm, run, ContaCfop(dm, ne.NATOPER_NE), DescricaoNotaEntrada(ne));
    const std::string natureza = IndicadorNaturezaFrete(dm, ne);
    const TContribuicoesDocumento pc = ContribuicoesDocumento(dm, ne);
    auto detalhe = [&](const char* codigo, const char* sufixo, const std::string& cst, TValor aliq, TValor valor) {
        const std::string s = sufixo;
        TRegistroEFD det;
        AtribuirValor(det, "REG", codigo);
        AtribuirValor(det, "IND_NAT_FRT", natureza);
        AtribuirValor(det, "VL_ITEM", Valor2(ne.VALOR_NE));
        AtribuirValor(det, "CST_" + s, cst);
        AtribuirValor(det, "NAT_BC_CRED", ne.NAT_BC_CRED_NE);
        AtribuirValor(det, "VL_BC_" + s, Valor2(pc.base));
        AtribuirValor(det, "ALIQ_" + s, Valor2(aliq));
        AtribuirValor(det, "VL_" + s, Valor2(valor));
        AtribuirValor(det, "COD_CTA", conta);
        ConferirRegistroDocumento(dm, det, DescricaoNotaEntrada(ne));
        run.Gravar(det);
    };
    detalhe("D101", "PIS", ne.CST_PIS_NE, ne.ALIQ_PIS_NE, pc.pis);
    detalhe("D105", "COFINS", ne.CST_COFINS_NE, ne.ALIQ_COFINS_NE, pc.cofins);
    ConferirContribuicoesDocumento(dm, ne, pc, "D101", "D105");

    AcumularCreditoDocumento(dm, run.blocoM, ne, pc.base);
}

}  // namespace sped
