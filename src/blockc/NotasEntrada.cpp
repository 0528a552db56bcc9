#include "blockc/NotasEntrada.h"

#include <algorithm>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "block0/Bloco0.h"
#include "blockc/BlocoC.h"
#include "blockc/ChaveAcesso.h"
#include "blockc/DocumentoEntrada.h"
#include "blockc/RegrasDocumento.h"
#include "blockm/Acumuladores.h"
#include "db/LeituraValores.h"
#include "framework/Formatacao.h"
#include "framework/RegrasConteudo.h"

namespace sped {
namespace {

constexpr const char* kListaSelecaoNotaEnt =
    "select FILIAL_NE, DOCTO_NE, SERIE_NE, FORNEC_NE, EMISSAO_NE, ENTRADA_NE, VALOR_NE, CLIFOR_NE, ALIQICMS_NE, "
    "CTE_COD_MUNICIPIO_INI_NE,\n"
    "       CHAVE_NFE_NE, PRAZO_NE, NUMPARCELAS_NE, TPDOC_NE, EMITENTE_NE, VALORPIS_NE, VALORCOFINS_NE, "
    "CTE_COD_MUNICIPIO_FIM_NE, \n"
    "       VRDESCTO_NE, TPFRETE_NE, VRFRETE_NE, VRSEGURO_NE, VRDESPESA_NE, BICM_NE, VRICM_NE, CST_ICMS_NE, "
    "CFISIPI_NE, CTE_COD_MUNICIPIO_ENV_NE,\n"
    "       BICMSSUBST_NE, VRICMSSUBST_NE, VRIPI_NE, VRSERVICO_NE, FRETE_ENTSAI_NE, ISENTOICMS_NE, OUTROSICMS_NE, "
    "ALIQ_ICMS_ST_NE, COD_GRUPO_TENSAO_ELETRICA_NE,\n"
    "       OBS_NE, NATOPER_NE, SERFISC_NE, DOCTO_FISCAL_NE, OBSREGENT_NE, DESC_NATOPER_NE, VALOR_ISS_NE, "
    "COD_CLASSE_CONSUMO_NE, SIT_DOC_NE,\n"
    "       CST_PIS_NE, CST_COFINS_NE, ALIQ_PIS_NE, ALIQ_COFINS_NE, VALORPIS_NE, VALORCOFINS_NE, NAT_BC_CRED_NE, "
    "FRETE_ENTSAI_NE, FINALIDADE_NFE_NE,\n"
    "       (select DESC_TA from TABELA where NUM_TA='17' and COD_TA=NE.NATOPER_NE) as NATOPER, FRETEFORA_NE, "
    "INDPAG_XML_NE, TIPO_LIGACAO_ELETRICA_NE,\n"
    "       (iif(coalesce(NE.NUMPARCELAS_NE, 0) = 0,\n"
    "       (select count(*) from TITULO TI where TI.FILIAL_TI = NE.FILIAL_NE and TI.NUM_TI = NE.DOCTO_NE and "
    "TI.FORNEC_TI = NE.FORNEC_NE and TI.CLIFORREP_TI = NE.CLIFOR_NE and TI.EMISSAO_TI = NE.EMISSAO_NE), "
    "NE.NUMPARCELAS_NE)) as QTDE_PARC,\n"
    "       (select first 1 CODCONTAB_CC FROM CCUSTO where NUMDUP_CC = NE.DOCTO_NE and FORNEC_CC = NE.FORNEC_NE and "
    "FILIAL_CC = NE.FILIAL_NE) as CCUSTO_CODCONTAB,\n"
    "       (select CGC_FI from FILIAL FI where FI.COD_FI = NE.FILIAL_NE) as CNPJ_FILIAL\n"
    "from NOTAENT NE\n";

constexpr const char* kSqlNfEmisPropria =
    "select TPNOTA_NS, SITUACAO_NS, CODSTATUS_NFE_NS\n"
    "from NOTASAI\n"
    "where FILIAL_NS=:FIL\n"
    "and DOCTO_NS=:DOC\n"
    "and SERIE_NS=:SER";

constexpr const char* kSqlDocImport =
    "select distinct TPDOC_IMPORT_EMP, NUMDOC_IMPORT_EMP, NUM_ACDRAW_IMPORT_EMP, sum(VALOR_PIS_EMP) as VALOR_PIS, "
    "sum(VALOR_COFINS_EMP) as VALOR_COFINS\n"
    "from ENTRADAMP\n"
    "where FILIAL_EMP=:FIL\n"
    "and DOCTO_EMP=:DOC\n"
    "and SERIE_EMP=:SER\n"
    "and FORNEC_EMP=:FORNEC\n"
    "and NUMDOC_IMPORT_EMP is not null\n"
    "group by TPDOC_IMPORT_EMP, NUMDOC_IMPORT_EMP, NUM_ACDRAW_IMPORT_EMP\n"
    "order by TPDOC_IMPORT_EMP, NUMDOC_IMPORT_EMP, NUM_ACDRAW_IMPORT_EMP";

std::string CondicoesSelecao(const TdmPrinc& dm) {
    return "where " + dm.FiltroFiliais("FILIAL_NE") +
           "\n"
           "and ENTRADA_NE>=:DATA_INI\n"
           "and ENTRADA_NE<=:DATA_FIM\n"
           "and (((TPDOC_NE <> 'NFS') AND (TPDOC_NE <> 'CTRS')) OR (TPDOC_NE IS NULL))\n";
}

std::optional<DataHora> ComoDataHora(std::optional<Dia> d) {
    if (!d) return std::nullopt;
    return DataHora{*d};
}

// The columns in the order of the select list.
TNotaEntrada LerNotaEntrada(TLeitorColunas& l) {
    TNotaEntrada n;
    n.FILIAL_NE = l.Inteiro("FILIAL_NE");
    n.DOCTO_NE = l.Inteiro("DOCTO_NE");
    n.SERIE_NE = l.Texto("SERIE_NE");
    n.FORNEC_NE = l.Inteiro("FORNEC_NE");
    n.EMISSAO_NE = ComoDataHora(l.Data("EMISSAO_NE"));
    n.ENTRADA_NE = ComoDataHora(l.Data("ENTRADA_NE"));
    n.VALOR_NE = l.Exato("VALOR_NE");
    n.CLIFOR_NE = l.Texto("CLIFOR_NE");
    n.ALIQICMS_NE = l.Exato("ALIQICMS_NE");
    n.CTE_COD_MUNICIPIO_INI_NE = l.Texto("CTE_COD_MUNICIPIO_INI_NE");
    n.CHAVE_NFE_NE = l.Texto("CHAVE_NFE_NE");
    n.PRAZO_NE = l.Texto("PRAZO_NE");
    n.NUMPARCELAS_NE = InteiroOpcionalDeValor(l.Valor("NUMPARCELAS_NE"));
    n.TPDOC_NE = l.Texto("TPDOC_NE");
    n.EMITENTE_NE = l.Texto("EMITENTE_NE");
    n.VALORPIS_NE = l.Exato("VALORPIS_NE");
    n.VALORCOFINS_NE = l.Exato("VALORCOFINS_NE");
    n.CTE_COD_MUNICIPIO_FIM_NE = l.Texto("CTE_COD_MUNICIPIO_FIM_NE");
    n.VRDESCTO_NE = l.Exato("VRDESCTO_NE");
    n.TPFRETE_NE = l.Texto("TPFRETE_NE");
    n.VRFRETE_NE = l.Exato("VRFRETE_NE");
    n.VRSEGURO_NE = l.Exato("VRSEGURO_NE");
    n.VRDESPESA_NE = l.Exato("VRDESPESA_NE");
    n.BICM_NE = l.Exato("BICM_NE");
    n.VRICM_NE = l.Exato("VRICM_NE");
    n.CST_ICMS_NE = l.Texto("CST_ICMS_NE");
    n.CFISIPI_NE = l.Texto("CFISIPI_NE");
    n.CTE_COD_MUNICIPIO_ENV_NE = l.Texto("CTE_COD_MUNICIPIO_ENV_NE");
    n.BICMSSUBST_NE = l.Exato("BICMSSUBST_NE");
    n.VRICMSSUBST_NE = l.Exato("VRICMSSUBST_NE");
    n.VRIPI_NE = l.Exato("VRIPI_NE");
    n.VRSERVICO_NE = l.Exato("VRSERVICO_NE");
    n.FRETE_ENTSAI_NE = l.Texto("FRETE_ENTSAI_NE");
    n.ISENTOICMS_NE = l.Exato("ISENTOICMS_NE");
    n.OUTROSICMS_NE = l.Exato("OUTROSICMS_NE");
    n.ALIQ_ICMS_ST_NE = l.Exato("ALIQ_ICMS_ST_NE");
    n.COD_GRUPO_TENSAO_ELETRICA_NE = l.Texto("COD_GRUPO_TENSAO_ELETRICA_NE");
    n.OBS_NE = l.Texto("OBS_NE");
    n.NATOPER_NE = l.Texto("NATOPER_NE");
    n.SERFISC_NE = l.Texto("SERFISC_NE");
    n.DOCTO_FISCAL_NE = l.Texto("DOCTO_FISCAL_NE");
    n.OBSREGENT_NE = l.Texto("OBSREGENT_NE");
    n.DESC_NATOPER_NE = l.Texto("DESC_NATOPER_NE");
    n.VALOR_ISS_NE = l.Exato("VALOR_ISS_NE");
    n.COD_CLASSE_CONSUMO_NE = l.Texto("COD_CLASSE_CONSUMO_NE");
    n.SIT_DOC_NE = l.Texto("SIT_DOC_NE");
    n.CST_PIS_NE = l.Texto("CST_PIS_NE");
    n.CST_COFINS_NE = l.Texto("CST_COFINS_NE");
    n.ALIQ_PIS_NE = l.Exato("ALIQ_PIS_NE");
    n.ALIQ_COFINS_NE = l.Exato("ALIQ_COFINS_NE");
    n.NAT_BC_CRED_NE = l.Texto("NAT_BC_CRED_NE");
    n.FINALIDADE_NFE_NE = l.Texto("FINALIDADE_NFE_NE");
    n.NATOPER = l.Texto("NATOPER");
    n.FRETEFORA_NE = l.Texto("FRETEFORA_NE");
    n.INDPAG_XML_NE = l.Texto("INDPAG_XML_NE");
    n.TIPO_LIGACAO_ELETRICA_NE = l.Texto("TIPO_LIGACAO_ELETRICA_NE");
    n.QTDE_PARC = l.Inteiro("QTDE_PARC");
    n.CCUSTO_CODCONTAB = l.Texto("CCUSTO_CODCONTAB");
    n.CNPJ_FILIAL = l.Texto("CNPJ_FILIAL");
    return n;
}

bool StatusDenegacao(const std::string& status) {
    return status == "110" || status == "301" || status == "302" || status == "303" || status == "205";
}

bool SegundoCaractere(const std::string& s, char c) { return s.size() >= 2 && s[1] == c; }

std::string Data(const std::optional<DataHora>& d) { return d ? FormatarData(*d) : std::string(); }

}  // namespace

std::int64_t SelecionarNotasEntrada(TdmPrinc& dm, const TPeriodo& periodo,
                                    const std::function<void(std::int64_t)>& aoContar,
                                    const std::function<void(const TNotaEntrada&)>& visitar) {
    const std::string condicoes = CondicoesSelecao(dm);
    std::int64_t quantidade = 0;
    {
        db::Statement& st = dm.Consulta("select count(*) as QTDE_REG from NOTAENT NE\n" + condicoes);
        st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
        auto c = st.open(dm.Leitura());
        if (c.next()) quantidade = c.getInt(0);
    }
    if (quantidade <= 0) return 0;
    if (aoContar) aoContar(quantidade);

    db::Statement& st = dm.Consulta(kListaSelecaoNotaEnt + condicoes + "order by FILIAL_NE, ENTRADA_NE, DOCTO_NE");
    st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    auto c = st.open(dm.Leitura());
    TLeitorColunas l(c, "NOTAENT", {"FILIAL_NE", "DOCTO_NE", "SERIE_NE", "FORNEC_NE"});
    while (c.next()) visitar(LerNotaEntrada(l));
    return quantidade;
}

void GerarNotasEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs) {
    const auto aoContar = [&](std::int64_t quantidade) {
        dm.progresso.minimo = 0;
        dm.progresso.maximo = static_cast<int>(quantidade);
        dm.progresso.posicao = 0;
        dm.progresso.SetTexto("Processando Notas de Entrada...");
    };
    SelecionarNotasEntrada(dm, run.periodo, aoContar,
                           [&](const TNotaEntrada& nota) { DespacharNotaEntrada(dm, run, docs, nota); });
}

namespace {

// The register a document of the entry walk opens, by its model.
const char* RegistroDoDocumento(const std::string& modelo) {
    if (ModeloNaLista(modelo, kModelosTransporte)) return "D100";
    if (ModeloNaLista(modelo, kModelosUtilidade)) return "C500";
    if (ModeloNaLista(modelo, kModelosTelecom)) return "D500";
    return "C100";
}

// What makes a document the same fiscal document whatever its internal
// number: establishment, issuer, participant, model, series, number, key.
// Whether the document repeats one already written (reported, and left out).
bool DocumentoEntradaRepetido(TdmPrinc& dm, TExecucao& run, const std::string& modelo, const TNotaEntrada& n) {
    const char* registro = RegistroDoDocumento(modelo);
    return DocumentoRepetido(dm, run, registro,
                             {registro, n.CNPJ_FILIAL, n.EMITENTE_NE, n.CLIFOR_NE, std::to_string(n.FORNEC_NE), modelo,
                              n.SERFISC_NE, NumeroDocumentoEntrada(n), n.CHAVE_NFE_NE},
                             DescricaoNotaEntrada(n));
}

void Despachar(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs, const TNotaEntrada& nota,
               const std::string& modelo) {
    const int filial = static_cast<int>(nota.FILIAL_NE);
    run.DefinirFilialAtual(filial);
    // A builder not given leaves its documents out, 0140 included.
    if (ModeloNaLista(modelo, kModelosTransporte)) {
        if (!docs.transporte || DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.transporte(nota);
    } else if (ModeloNaLista(modelo, kModelosUtilidade)) {
        if (!docs.utilidade || DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.utilidade(nota);
    } else if (ModeloNaLista(modelo, kModelosTelecom)) {
        if (!docs.telecomComCredito || !docs.telecom || !docs.telecomComCredito(nota)) return;
        if (DocumentoEntradaRepetido(dm, run, modelo, nota)) return;
        GerarReg0140(dm, run, filial);
        docs.telecom(nota);
    } else if (ModeloNaLista(modelo, kModelosMercadoria)) {
        GerarNotaEntradaMercadoria(dm, run, nota);
    } else {
        dm.progresso.Avancar();
    }
}

}  // namespace

void DespacharNotaEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs, const TNotaEntrada& nota) {
    dm.progresso.Avancar();
    const std::string modelo = ModeloDocumento(dm.caches, nota.TPDOC_NE);
    // An amount that still does not fit while the document is written ends
    // that document, not the run.
    try {
        Despachar(dm, run, docs, nota, modelo);
    } catch (const std::overflow_error& e) {
        dm.AdicionarErro(RegistroDoDocumento(modelo),
                         MensagemValorForaDoLimiteAoGravar(DescricaoNotaEntrada(nota), e.what()));
    }
}

void GerarNotaEntradaMercadoria(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& nota) {
    const std::vector<TItemEntrada> itens = AbrirItensEntrada(dm, nota);
    if (!TemItemComDireitoCredito(dm, itens)) return;
    // A figure that does not fit leaves the invoice out, with its reason.
    auto problema = ValorForaDoLimiteItensEntrada(dm, itens);
    if (!problema) {
        TConferenciaValores conferir;
        conferir("NOTAENT.VRDESPESA_NE + VRICMSSUBST_NE + despesas dos itens",
                 [&] { (void)(nota.VRDESPESA_NE + nota.VRICMSSUBST_NE + TotaisItensEntrada(dm, itens).despesas); });
        conferir("NOTAENT.VRDESCTO_NE + descontos dos itens",
                 [&] { (void)(nota.VRDESCTO_NE + TotaisItensEntrada(dm, itens).desconto); });
        problema = conferir.problema();
    }
    if (problema) {
        dm.AdicionarErro("C100", MensagemValorForaDoLimite(DescricaoNotaEntrada(nota), *problema));
        return;
    }
    if (DocumentoEntradaRepetido(dm, run, ModeloDocumento(dm.caches, nota.TPDOC_NE), nota)) return;

    const int filial = static_cast<int>(nota.FILIAL_NE);
    GerarReg0140(dm, run, filial);
    run.DefinirFilialAtual(filial);
    const std::string situacao = SituacaoDocumentoEntrada(dm, nota);
    TDocumentoEntrada doc{nota, situacao, GerarRegC100Entrada(dm, run, nota, situacao, itens)};
    if (SituacaoSemValores(situacao)) return;

    if (!ProcessarInfComplementar(dm, run, static_cast<int>(nota.FILIAL_NE), nota.FORNEC_NE, nota.DOCTO_NE,
                                  nota.SERIE_NE, 'E', nota.EMITENTE_NE == "S")) {
        if (!nota.OBS_NE.empty())
            GerarRegC110(dm, run, nota.OBS_NE);
        else if (SegundoCaractere(nota.NATOPER_NE, '2'))  // a return of goods
            GerarRegC110(dm, run, nota.DESC_NATOPER_NE);
    }
    GerarRegC120(dm, run, nota.FILIAL_NE, nota.FORNEC_NE, nota.SERIE_NE, nota.DOCTO_NE);
    for (const TItemEntrada& item : itens) GerarItensEntrada(dm, run, doc, item);
}

bool TemItemComDireitoCredito(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens) {
    const auto daCredito = [&](const std::string& cst) {
        const TCstPisCofins* c = dm.caches.CstPisCofins(cst);
        return c && c->DIREITO_CRED_PF != "N";
    };
    for (const TItemEntrada& it : itens)
        if (daCredito(it.CST_PIS) || daCredito(it.CST_COFINS)) return true;
    return false;
}

std::string IndicadorEmitente(const TNotaEntrada& nota) { return nota.EMITENTE_NE == "S" ? "0" : "1"; }

std::string SituacaoDocumentoEntrada(TdmPrinc& dm, const TNotaEntrada& nota) {
    if (IndicadorEmitente(nota) == "0") {
        // An entry the company issued itself keeps its status with the outgoing invoices.
        db::Statement& st = dm.Consulta(kSqlNfEmisPropria);
        st.set("FIL", nota.FILIAL_NE).set("DOC", nota.DOCTO_NE).set("SER", nota.SERIE_NE);
        auto c = st.open(dm.Leitura());
        if (c.next()) {
            if (Texto(c, "TPNOTA_NS") == "C" && Texto(c, "SITUACAO_NS") != "I") return "02";
            if (StatusDenegacao(Texto(c, "CODSTATUS_NFE_NS"))) return "04";
        }
    }
    if (!nota.SIT_DOC_NE.empty()) return nota.SIT_DOC_NE;
    if (nota.FINALIDADE_NFE_NE == "2") return "06";
    return "00";
}

TTotaisItensEntrada TotaisItensEntrada(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens) {
    const TParametros& p = dm.cdsParams;
    const TRegraTamanho regra = RegraTamanho(dm);
    const bool ipiComoDespesa = dm.instalacao.codContabilidade == "TREVANI" && p.DATA_INI >= FazerDia(2016, 1, 1);
    const TValor zero;
    TTotaisItensEntrada t;
    for (const TItemEntrada& it : itens) {
        const TValor valor = ValorItemEntrada(regra, it);
        t.mercadoria += valor;
        if (it.PERC_DESCTO > zero)
            // Exact at two more places, then to the nearest ten-thousandth.
            t.desconto += ParaDezMilesimos(TValor::Dividir(
                valor * it.PERC_DESCTO, TValor::Inteiro(100),
                std::min(TValor::kMaxCasas, valor.casas() + it.PERC_DESCTO.casas() + 2), Arredondamento::Truncar));
        if (it.VR_DESCTO > zero) t.desconto += ParaDezMilesimos(it.VR_DESCTO);
        // What the line's C170 carries.
        const TContribuicoesItem c = ContribuicoesItemEntrada(p, it);
        t.pis += c.VL_PIS;
        t.cofins += c.VL_COFINS;
        if (it.DESPES_EMP > zero) t.despesas += ParaDezMilesimos(it.DESPES_EMP);
        if (it.TOT_DESCTO_SUFRAMA_EMP > zero) t.suframa += ParaDezMilesimos(it.TOT_DESCTO_SUFRAMA_EMP);
        if (it.VRIPI > zero) {
            const std::string& tf = it.TIPO_FISCAL_MP;
            if (ipiComoDespesa && tf != "06" && tf != "01" && !tf.empty())
                t.despesas += ParaDezMilesimos(it.VRIPI);
            else
                t.ipi += ParaDezMilesimos(it.VRIPI);
        }
    }
    for (TValor* v : {&t.mercadoria, &t.desconto, &t.pis, &t.cofins, &t.suframa}) *v = Arredondar(*v, 2);
    return t;
}

std::string GerarRegC100Entrada(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& nota, const std::string& situacao,
                                const std::vector<TItemEntrada>& itens) {
    const TParametros& p = dm.cdsParams;
    GerarRegC010(dm, run, nota.CNPJ_FILIAL);
    const bool semConteudo = SituacaoSemValores(situacao);
    std::string codPart;
    if (!semConteudo)
        codPart = GerarReg0150(
            dm, run, nota.CLIFOR_NE, nota.FORNEC_NE,
            "NE=" + std::to_string(nota.FILIAL_NE) + "-" + std::to_string(nota.DOCTO_NE) + "-" + nota.SERIE_NE);
    const TTotaisItensEntrada t = TotaisItensEntrada(dm, itens);
    const std::string modelo = ModeloDocumento(dm.caches, nota.TPDOC_NE);

    std::string serie = nota.SERFISC_NE;
    if (SerieComTresDigitos(modelo, IndicadorEmitente(nota) == "0", p, dm.instalacao.codContabilidade) &&
        serie.size() < 3)
        serie.insert(0, 3 - serie.size(), '0');
    std::string chave = nota.CHAVE_NFE_NE;
    const bool antesDe2011 = nota.ENTRADA_NE && *nota.ENTRADA_NE < DataHora{FazerDia(2011, 1, 1)};
    if (((situacao == "02" || situacao == "03") && antesDe2011) || situacao == "05") chave.clear();
    TValor outras = nota.VRDESPESA_NE + t.despesas;
    if (p.DATA_INI >= FazerDia(2016, 1, 1)) outras += nota.VRICMSSUBST_NE;
    const TValor zero;

    TRegistroEFD reg;
    AtribuirValor(reg, "REG", "C100");
    AtribuirValor(reg, "IND_OPER", "0");
    AtribuirValor(reg, "IND_EMIT", IndicadorEmitente(nota));
    AtribuirValor(reg, "COD_PART", codPart);
    AtribuirValor(reg, "COD_MOD", modelo);
    AtribuirValor(reg, "COD_SIT", situacao);
    AtribuirValor(reg, "SER", serie);
    AtribuirValor(reg, "NUM_DOC", NumeroDocumentoEntrada(nota));
    AtribuirValor(reg, "CHV_NFE", chave);
    AtribuirValor(reg, "DT_DOC", Data(nota.EMISSAO_NE));
    AtribuirValor(reg, "DT_E_S", Data(nota.ENTRADA_NE));
    AtribuirValor(reg, "VL_DOC", nota.VALOR_NE.Formatar(2));
    AtribuirValor(reg, "IND_PAGTO", IndicadorPagamento(nota.PRAZO_NE, nota.INDPAG_XML_NE, nota.QTDE_PARC, p.DATA_INI));
    AtribuirValor(reg, "VL_DESC", (nota.VRDESCTO_NE + t.desconto).Formatar(2));
    AtribuirValor(reg, "VL_ABAT_NT", t.suframa.Formatar(2));
    AtribuirValor(reg, "VL_MERC", t.mercadoria.Formatar(2));
    AtribuirValor(reg, "IND_FRT", IndicadorFrete(nota.TPFRETE_NE));
    AtribuirValor(reg, "VL_FRT", nota.VRFRETE_NE.Formatar(2));
    AtribuirValor(reg, "VL_SEG", nota.VRSEGURO_NE.Formatar(2));
    AtribuirValor(reg, "VL_OUT_DA", outras.Formatar(2));
    AtribuirValor(reg, "VL_BC_ICMS", nota.BICM_NE.Formatar(2));
    AtribuirValor(reg, "VL_ICMS", nota.VRICM_NE.Formatar(2));
    AtribuirValor(reg, "VL_BC_ICMS_ST", zero.Formatar(2));
    AtribuirValor(reg, "VL_ICMS_ST", zero.Formatar(2));
    AtribuirValor(reg, "VL_IPI", t.ipi.Formatar(2));
    AtribuirValor(reg, "VL_PIS", t.pis.Formatar(2));
    AtribuirValor(reg, "VL_COFINS", t.cofins.Formatar(2));
    AtribuirValor(reg, "VL_PIS_ST", zero.Formatar(2));
    AtribuirValor(reg, "VL_COFINS_ST", zero.Formatar(2));
    // A document without content keeps only its identification.
    if (semConteudo) TRegrasConteudo::Padrao().documentoSemValores.DeixarSoIdentificacao(reg);
    ConferirRegistroDocumento(dm, reg, DescricaoNotaEntrada(nota));
    run.Gravar(reg);

    if (modelo == "55" || modelo == "65") {
        // NUM_DOC is read from the key itself, so the key is compared with
        // the number the ERP keeps for the document.
        const std::string numero =
            Aparar(nota.DOCTO_FISCAL_NE).empty() ? std::to_string(nota.DOCTO_NE) : nota.DOCTO_FISCAL_NE;
        const TDocumentoChave doc{modelo, serie, numero,
                                  IndicadorEmitente(nota) == "0"
                                      ? nota.CNPJ_FILIAL
                                      : DocumentoParticipante(run, nota.CLIFOR_NE, nota.FORNEC_NE)};
        ConferirChaveAcesso(dm.cdsErros, "C100",
                            "NF entrada num. " + std::to_string(nota.DOCTO_NE) + ", série " + nota.SERIE_NE +
                                ", fornecedor " + std::to_string(nota.FORNEC_NE) + ", filial " +
                                std::to_string(nota.FILIAL_NE),
                            chave, doc);
    }
    return codPart;
}

void GerarRegC120(TdmPrinc& dm, TExecucao& run, std::int64_t filial, std::int64_t fornec, const std::string& serie,
                  std::int64_t docto) {
    db::Statement& st = dm.Consulta(kSqlDocImport);
    st.set("FIL", filial).set("DOC", docto).set("SER", serie).set("FORNEC", fornec);
    auto c = st.open(dm.Leitura());
    while (c.next()) {
        const std::string numero = Texto(c, "NUMDOC_IMPORT_EMP");
        if (numero.empty()) continue;
        const std::string tipo = Texto(c, "TPDOC_IMPORT_EMP");
        TRegistroEFD reg;
        AtribuirValor(reg, "REG", "C120");
        AtribuirValor(reg, "COD_DOC_IMP", tipo == "DI" ? "0" : tipo == "DSI" ? "1" : "");
        AtribuirValor(reg, "NUM_DOC_IMP", numero);
        AtribuirValor(reg, "PIS_IMP", ValorExatoEstritoDeValor(c.get("VALOR_PIS")).Formatar(2));
        AtribuirValor(reg, "COFINS_IMP", ValorExatoEstritoDeValor(c.get("VALOR_COFINS")).Formatar(2));
        AtribuirValor(reg, "NUM_ACDRAW", Texto(c, "NUM_ACDRAW_IMPORT_EMP"));
        run.Gravar(reg);
    }
}

}  // namespace sped
