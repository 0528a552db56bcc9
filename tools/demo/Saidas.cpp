/*
 * Generates demo outgoing invoices and writes them into the NOTASAI, ITENSNS, ITENSNS_PISCOFINS,
 * INFCOMPL_NF, INFCOMPL_NF_AJUSTES and FRETE_NOTAFISCAL tables through one inserter per table.
 * gerar spreads the requested count over the establishments, and for each invoice gerarNota builds
 * a Nota, lets gerarItens write the item rows and sum them into a Totais, then writes the header
 * from those sums. Items must therefore be written before their header, because the header reads
 * the totals, the first CFOP and the zero-rate CSTs that the items set. Generation also advances
 * shared counters and lists held in ctx_.empresa, such as the invoice numbers, proximoCte, fretes
 * and vendidos. Every inserter is finished only once, after all invoices exist.
 */
#include "Saidas.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "Documentos.h"
#include "Textos.h"
#include "Valores.h"

namespace sped::demo {

namespace {

using std::chrono::days;

// Used only to pick the interstate ICMS rate: destinations in these states get the higher rate.
bool SulSudeste(std::string_view uf) {
    return uf == "SP" || uf == "MG" || uf == "RJ" || uf == "PR" || uf == "SC" || uf == "RS";
}

// Internal rate when origin and destination share a state, in the same four-implied-decimal scale
// as the other rates: 170000 for RS, 180000 for any other state.
std::int64_t AliquotaInterna(std::string_view uf) { return uf == "RS" ? 170000 : 180000; }

// Builds the header's operation description from the invoice's first CFOP; any code not listed
// falls back to the generic description.
std::string Natureza(std::string_view cfop) {
    if (cfop == "5101" || cfop == "6101") return "VENDA DE PRODUÇÃO DO ESTABELECIMENTO";
    if (cfop == "5102" || cfop == "6102") return "VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS";
    if (cfop == "7101") return "EXPORTAÇÃO DE PRODUÇÃO DO ESTABELECIMENTO";
    if (cfop == "5124") return "INDUSTRIALIZAÇÃO EFETUADA PARA OUTRA EMPRESA";
    if (cfop == "5901") return "REMESSA PARA INDUSTRIALIZAÇÃO";
    if (cfop == "1202" || cfop == "2202") return "DEVOLUÇÃO DE VENDA";
    return "OUTRAS SAÍDAS";
}

}  // namespace

// Running per-invoice sums in centavos, added to by each item row and read once by gerarNota to
// fill the header columns and the invoice total.
struct Saidas::Totais {
    std::int64_t mercadoria = 0, desconto = 0, ipi = 0, baseIcms = 0, icms = 0, baseSt = 0, st = 0, pis = 0, cofins = 0,
                 frete = 0, sufIcms = 0, sufPis = 0, sufCofins = 0;
};

// Per-invoice state shared between gerarNota and the item methods; the item methods write
// primeiroCfop and cstsSemAliquota back into it.
struct Saidas::Nota {
    const FilialDemo* filial = nullptr;
    Tipo tipo = Tipo::Venda;
    Dia emissao;
    int numero = 0;
    std::string serie;
    const ParticipanteDemo* destinatario = nullptr;
    bool exportacao = false;
    bool interestadual = false;
    bool substituicao = false;
    std::int64_t freteCentavos = 0;
    std::string primeiroCfop;
    std::set<std::string> cstsSemAliquota;  // zero-rate CSTs of the invoice
    // Set by gerarItens in about 2% of invoices; when true, gerarNota writes no revenue-nature
    // rows even if zero-rate CSTs were collected.
    bool semNaturezaReceita = false;
};

// Each inserter is bound to one table on the shared connection; rows are passed to it with inserir
// and it is finished with concluir at the end of gerar.
Saidas::Saidas(Contexto& ctx, long long notas)
    : ctx_(ctx),
      notas_(notas),
      notasai_(ctx.con, "NOTASAI"),
      itens_(ctx.con, "ITENSNS"),
      pisCofins_(ctx.con, "ITENSNS_PISCOFINS"),
      infCompl_(ctx.con, "INFCOMPL_NF"),
      ajustes_(ctx.con, "INFCOMPL_NF_AJUSTES"),
      fretes_(ctx.con, "FRETE_NOTAFISCAL") {}

void Saidas::gerar() {
    auto& emp = ctx_.empresa;
    // Inclusive day count, so a period whose inicio and fim are the same date still has one day to
    // draw from.
    const long long diasNoPeriodo = (emp.fim - emp.inicio).count() + 1;
    // Splits the invoices 60%, 25% and the rest over the establishments in order; integer division
    // leaves any remainder to the third, e.g. 7 invoices give 4, 1 and 2.
    const long long partes[] = {notas_ * 60 / 100, notas_ * 25 / 100, notas_ - notas_ * 60 / 100 - notas_ * 25 / 100};
    for (std::size_t f = 0; f < emp.filiais.size(); ++f) {
        // Draws one random day offset per invoice and sorts them, so the numbers handed out below
        // rise with the emission date within each establishment.
        std::vector<long long> dias(static_cast<std::size_t>(partes[f]));
        for (auto& d : dias) d = ctx_.rnd.entre(0, diasNoPeriodo - 1);
        std::sort(dias.begin(), dias.end());
        for (const long long d : dias) {
            const Tipo tipo = sortearTipo();
            auto& filial = emp.filiais[f];
            // Model 01 and service invoices use counters held by this object across all
            // establishments; every other type consumes the establishment's own proximaNota.
            int numero = 0;
            if (tipo == Tipo::Modelo01) {
                numero = proximaSerie2_++;
            } else if (tipo == Tipo::Servico) {
                numero = proximaServico_++;
            } else {
                numero = filial.proximaNota++;
            }
            gerarNota(filial, tipo, emp.inicio + days{d}, numero);
        }
    }
    // Runs only after every establishment has been generated, so all rows written above go through
    // each inserter before concluir is called on it.
    for (auto* ins : {&notasai_, &itens_, &pisCofins_, &infCompl_, &ajustes_, &fretes_}) ins->concluir(ctx_.tx);
}

// Cumulative thresholds give about 1.8% cancelled, 0.2% voided, 1% denied, 1% complementary, 0.5%
// third-party, 1% model 01, 0.5% service, 1% representative, 0.5% each for the two processing
// types and for entries, and 91.5% ordinary sales.
Saidas::Tipo Saidas::sortearTipo() {
    const double r = ctx_.rnd.real();
    if (r < 0.018) return Tipo::Cancelada;
    if (r < 0.020) return Tipo::Inutilizada;
    if (r < 0.030) return Tipo::Denegada;
    if (r < 0.040) return Tipo::Complementar;
    if (r < 0.045) return Tipo::Terceiros;
    if (r < 0.055) return Tipo::Modelo01;
    if (r < 0.060) return Tipo::Servico;
    if (r < 0.070) return Tipo::Representante;
    if (r < 0.075) return Tipo::RemessaIndustrializacao;
    if (r < 0.080) return Tipo::Industrializacao;
    if (r < 0.085) return Tipo::Entrada;
    return Tipo::Venda;
}

// Builds one invoice: picks the recipient, writes the items (which fill the totals), then the
// header, an optional freight link, the zero-rate revenue natures and, sometimes, complementary
// information.
void Saidas::gerarNota(const FilialDemo& filial, Tipo tipo, Dia emissao, int numero) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    Nota nota;
    nota.filial = &filial;
    nota.tipo = tipo;
    nota.emissao = emissao;
    nota.numero = numero;
    // The series follows the type: "2" for model 01, "S" for service, "1" otherwise; SERFISC_NS
    // later writes "U" in place of "S".
    nota.serie = tipo == Tipo::Modelo01 ? "2" : (tipo == Tipo::Servico ? "S" : "1");
    if (tipo == Tipo::Representante) {
        nota.destinatario = &rnd.escolher(emp.representantes);
    } else if (tipo == Tipo::RemessaIndustrializacao || tipo == Tipo::Industrializacao) {
        nota.destinatario = &rnd.escolher(emp.terceirizados);
    } else {
        nota.destinatario = &rnd.escolher(emp.clientes);
    }
    // Derived flags, from most to least specific: uf "EX" means export, which excludes both
    // interstate and tax substitution. Substitution depends only on the recipient code, e.g. code
    // 27 gives 27 % 20 == 7.
    nota.exportacao = nota.destinatario->uf == "EX";
    nota.interestadual = !nota.exportacao && nota.destinatario->uf != filial.uf;
    nota.substituicao = !nota.exportacao && nota.destinatario->codigo % 20 == 7;

    Totais t;
    // Only ordinary sales can carry freight (10% of them, 25.00 to 350.00); itemProduto adds it to
    // the first item only.
    const bool comFrete = tipo == Tipo::Venda && rnd.chance(0.1);
    if (comFrete) nota.freteCentavos = rnd.entre(2500, 35000);
    // Must run before the header is built, because the header's totals and CFOP come from the
    // items.
    gerarItens(nota, t);

    // Freight type comes out '1' about 60% of the time, '2' about 30% and '9' about 10%; a carrier
    // is attached to 70% of the invoices whose type is not '9'.
    const char tpfrete = rnd.chance(0.6) ? '1' : (rnd.chance(0.75) ? '2' : '9');
    const bool comTransportadora = tpfrete != '9' && rnd.chance(0.7);
    const ParticipanteDemo* transp = comTransportadora ? &rnd.escolher(emp.transportadoras) : nullptr;

    const bool eletronica = tipo != Tipo::Modelo01 && tipo != Tipo::Servico;
    // An invoice a third party issues in the company's name carries that
    // party's document and its own number (DOCTO_FISCAL_NS) in the key.
    const bool deTerceiro = tipo == Tipo::Terceiros;
    // Only electronic invoices get an access key. Third-party invoices use the recipient's
    // document and the number 900000 + numero, the same value written to DOCTO_FISCAL_NS.
    const std::string chave =
        eletronica ? ChaveAcesso(CodigoUf(filial.uf), static_cast<int>(std::chrono::year_month_day(emissao).year()),
                                 static_cast<int>(unsigned(std::chrono::year_month_day(emissao).month())),
                                 deTerceiro ? nota.destinatario->documento : filial.cnpj, "55", 1,
                                 deTerceiro ? 900000 + numero : numero, rnd.entre(10000000, 99999999))
                   : std::string();
    // Defaults describe a normal outgoing invoice; non-electronic invoices get an empty status
    // code, and the switch below overrides only the listed types.
    std::string tpnota = "S", situacao = "N", status = eletronica ? "100" : "";
    switch (tipo) {
        case Tipo::Cancelada:
            tpnota = "C";
            situacao = "C";
            status = "101";
            break;
        case Tipo::Inutilizada:
            tpnota = "C";
            situacao = "I";
            status = "102";
            break;
        case Tipo::Denegada:
            tpnota = "N";
            status = "302";
            break;
        case Tipo::Terceiros:
            tpnota = "A";
            break;
        case Tipo::Entrada:
            tpnota = "E";
            break;
        default:
            break;
    }
    // Invoice total: goods less discount, plus IPI, substitution ICMS and freight, less the three
    // SUFRAMA discounts; own ICMS is not added. Complementary invoices write only the goods sum in
    // VALOR_NS.
    const std::int64_t valor = t.mercadoria - t.desconto + t.ipi + t.st + t.frete - t.sufIcms - t.sufPis - t.sufCofins;
    // kPrazos and kParcelas are indexed together by this draw, so both tables must keep exactly
    // six entries in matching order.
    const auto prazoIdx = rnd.indice(6);
    static constexpr std::string_view kPrazos[] = {"A VISTA",     "30 DD",     "30/60 DD",
                                                   "30/60/90 DD", "28/56 DDL", "CONTRA APRESENTACAO"};
    static constexpr int kParcelas[] = {0, 1, 2, 3, 2, 0};
    const double saida = rnd.real();
    // The same draw decides the exit date: below 0.15 it is the next day, from 0.95 on DTSAIDA_NS
    // is null, otherwise it is the emission day.
    const Dia dtsaida = emissao + days{saida < 0.15 ? 1 : 0};
    const bool indPagXml = rnd.chance(0.7);
    const auto pesoLiquido = rnd.entre(1000, 500000);

    Linha l;
    l.com("FILIAL_NS", I(filial.codigo))
        .com("DOCTO_NS", I(numero))
        .com("SERIE_NS", nota.serie)
        .com("EMISSAO_NS", emissao)
        .com("DTSAIDA_NS", saida < 0.95 ? db::Value{dtsaida} : db::Value{})
        .com("VALOR_NS", Centavos(tipo == Tipo::Complementar ? t.mercadoria : valor))
        .texto("CLIFORREP_NS", std::string(1, nota.destinatario->tipo))
        .com("CODIGO_NS", I(nota.destinatario->codigo))
        .texto("CNPJ_NS", nota.destinatario->documento)
        .texto("UF_NS", nota.destinatario->uf)
        .texto("INSCEST_NS", "")
        .texto("CHAVE_NFE_NS", chave)
        .texto("NUM_PROTOC_NFE_NS", eletronica ? fmt::format("1{:02}24{:010}", CodigoUf(filial.uf), numero) : "")
        .texto("CODSTATUS_NFE_NS", status)
        .texto("FINALIDADE_NFE_NS", tipo == Tipo::Complementar ? "2" : (eletronica ? "1" : ""))
        .texto("ESPECIE_DOC_NS", tipo == Tipo::Servico ? "NFS" : (eletronica ? "NFE" : "NF"))
        .texto("MODELO_DOC_NS", tipo == Tipo::Servico ? "" : (eletronica ? "55" : "01"))
        .texto("SERFISC_NS", nota.serie == "S" ? "U" : nota.serie)
        .texto("DOCTO_FISCAL_NS", tipo == Tipo::Terceiros ? fmt::format("{}", 900000 + numero) : "")
        .texto("TPNOTA_NS", tpnota)
        .texto("SITUACAO_NS", situacao)
        // An entry the company issues carries no CFOP on the invoice itself.
        .com("CFOP_NS", tipo == Tipo::Entrada ? db::Value{} : db::Value{nota.primeiroCfop})
        .texto("NATOPER_NS", Natureza(nota.primeiroCfop))
        .texto("PRAZO_NS", kPrazos[prazoIdx])
        .com("NUMPARC_NS", I(kParcelas[prazoIdx]))
        .texto("INDPAG_XML_NS", indPagXml ? (prazoIdx == 0 ? "0" : "1") : "")
        .com("VRMERC_NS", Centavos(t.mercadoria))
        .com("VRDESCTO_NS", Centavos(t.desconto))
        .com("VRDESCTOSUFRAMA_NS", Centavos(t.sufIcms))
        .com("VRDESCTOPIS_NS", Centavos(t.sufPis))
        .com("VRDESCTOCOFINS_NS", Centavos(t.sufCofins))
        .texto("TPFRETE_NS", std::string(1, tpfrete))
        .com("VRFRETE_NS", Centavos(t.frete))
        .com("VRSEGURO_NS", Centavos(0))
        .com("VRDESPESA_NS", Centavos(0))
        .com("BICMS_NS", Centavos(t.baseIcms))
        .com("VRICMS_NS", Centavos(t.icms))
        .com("BSUBSTICM_NS", Centavos(t.baseSt))
        .com("VALSUBSTICM_NS", Centavos(t.st))
        .com("VRIPI_NS", Centavos(t.ipi))
        .com("VALORPIS_NS", Centavos(t.pis))
        .com("VALORCOFINS_NS", Centavos(t.cofins))
        .com("OBSERVACOES_NS", rnd.chance(0.15) ? db::Value{TextoComplementar(rnd)} : db::Value{})
        .com("TRANSP_NS", transp ? db::Value{I(transp->codigo)} : db::Value{})
        .com("PESOL_NS", db::Decimal{pesoLiquido, 3})
        .com("PESOB_NS", db::Decimal{pesoLiquido + pesoLiquido / 10, 3})
        .texto("PLACA_NS", transp ? fmt::format("ABC{}D{:02}", transp->codigo % 10, numero % 100) : "")
        .texto("PLACA_UF_NS", transp ? transp->uf : "")
        .com("QTVOLUME_NS", I(1 + numero % 12))
        .texto("FRETEICMS_NS", "N")
        .com("VRICMFRETE_NS", Centavos(0))
        .com("BICMFRETE_NS", Centavos(0))
        .com("ALIQICMFRETE_NS", DecimosMilesimos(0));
    // Some sales carried by a carrier name the freight document (CT-e) issued for them.
    const bool comCte = tipo == Tipo::Venda && tpfrete == '1' && transp && rnd.chance(0.12);
    if (comCte) {
        // Pre-increment: the first freight document number is the stored proximoCte plus one, and
        // the counter keeps the last number used.
        const int cte = ++emp.proximoCte;
        l.com("NFFRETE_NS", I(cte)).com("SERIEFRETE_NS", std::string("1")).com("TRNSPFRETE_NS", I(transp->codigo));
        // Recorded in the company state as well; the row's ID_FN below is the list size after this
        // push, i.e. the 1-based position of this entry.
        emp.fretes.push_back({filial.codigo, transp->codigo, cte, "1", true, t.mercadoria, emissao});
        Linha fn;
        fn.com("ID_FN", I(static_cast<long long>(emp.fretes.size())))
            .texto("TIPONOTA_FN", "S")
            .com("FILIALNOTA_FN", I(filial.codigo))
            .com("DOCTONOTA_FN", I(numero))
            .texto("SERIENOTA_FN", nota.serie)
            .com("FORNECNOTA_FN", std::int64_t{0})
            .com("CONHEC_FN", I(cte))
            .texto("SERIECONHEC_FN", "1")
            .com("TRANSP_FN", I(transp->codigo));
        fretes_.inserir(ctx_.tx, std::move(fn));
    } else {
        // Without a freight document the three freight columns are still set, to null.
        l.com("NFFRETE_NS", db::Value{}).com("SERIEFRETE_NS", db::Value{}).com("TRNSPFRETE_NS", db::Value{});
    }
    notasai_.inserir(ctx_.tx, std::move(l));

    // Nature of revenue of the zero-rate items, typed by the operator (now and
    // then forgotten).
    for (const auto& cst : nota.cstsSemAliquota) {
        // Checked inside the loop, so a flagged invoice stops on its first CST and writes no rows
        // at all.
        if (nota.semNaturezaReceita) break;
        // Only "06" and "08" can reach this set, from itemProduto; "999" covers any other value.
        // The std::set also drops duplicates, so each CST is written once per invoice, with one
        // row for PIS ("P") and one for COFINS ("C").
        const std::string natureza = cst == "06" ? "130" : (cst == "08" ? "201" : "999");
        for (const char* tributo : {"P", "C"}) {
            Linha pc;
            pc.com("FILIAL_PC", I(filial.codigo))
                .com("DOCTO_PC", I(numero))
                .com("SERIE_PC", nota.serie)
                .com("CST_PC", cst)
                .com("PIS_COFINS_PC", std::string(tributo))
                .texto("COD_NAT_RECEITA_PC", natureza)
                .texto("DESC_NAT_RECEITA_PC",
                       cst == "08" ? "Exportação de mercadorias para o exterior" : "Vendas com alíquota zero");
            pisCofins_.inserir(ctx_.tx, std::move(pc));
        }
    }
    // About 8% of invoices get complementary-information rows, written after the header.
    if (rnd.chance(0.08)) informacoesComplementares(nota);
}

void Saidas::gerarItens(Nota& nota, Totais& t) {
    auto& rnd = ctx_.rnd;
    // Complementary invoices have exactly one item, others 1 to 8; only remittances for processing
    // use raw materials.
    const int quantidade = nota.tipo == Tipo::Complementar ? 1 : static_cast<int>(rnd.entre(1, 8));
    for (int item = 1; item <= quantidade; ++item) {
        if (nota.tipo == Tipo::RemessaIndustrializacao) {
            itemMateria(nota, item, t);
        } else {
            itemProduto(nota, item, t);
        }
    }
    // Drawn after the items, so the flag is independent of whether any zero-rate CST was
    // collected.
    if (rnd.chance(0.02)) nota.semNaturezaReceita = true;
}

void Saidas::itemProduto(Nota& nota, int item, Totais& t) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    const FilialDemo& filial = *nota.filial;
    // Needs non-empty product and padronizacoes lists; tamanhos may be empty, which gives an empty
    // size.
    const ProdutoDemo& p = emp.produtos[rnd.indice(emp.produtos.size())];
    const std::string& pad = p.padronizacoes[rnd.indice(p.padronizacoes.size())];
    const std::string tam = p.tamanhos.empty() ? std::string() : p.tamanhos[rnd.indice(p.tamanhos.size())];
    // Products with an mprima above zero take CFOP x102, the others x101.
    const bool revenda = p.mprima > 0;

    // Processing always uses 5124 and entries 1202/2202, whatever the destination; otherwise an
    // interstate domestic product with mprima 0 gives "6101" and an in-state one with mprima set
    // gives "5102".
    std::string cfop;
    if (nota.tipo == Tipo::Industrializacao) {
        cfop = "5124";
    } else if (nota.tipo == Tipo::Entrada) {
        cfop = nota.interestadual ? "2202" : "1202";
    } else if (nota.exportacao) {
        cfop = "7101";
    } else {
        cfop = fmt::format("{}{}", nota.interestadual ? '6' : '5', revenda ? "102" : "101");
    }
    // Only the first item's CFOP reaches the header's CFOP_NS and NATOPER_NS.
    if (item == 1) nota.primeiroCfop = cfop;

    const bool complementar = nota.tipo == Tipo::Complementar;
    // Quantities carry four implied decimals (1 to 60 whole units); the price varies up to 10%
    // either way around the product price, e.g. 1000 centavos gives 900 to 1100.
    const std::int64_t qtde4 = complementar ? 0 : rnd.entre(1, 60) * 10000;
    const std::int64_t preco =
        complementar ? 0 : p.precoCentavos + rnd.entre(-p.precoCentavos / 10, p.precoCentavos / 10);
    const std::int64_t valor = complementar ? rnd.entre(5000, 50000) : Total(qtde4, preco);
    // Rates use the same four-implied-decimal scale as the ICMS rates written with
    // DecimosMilesimos, so 50000 is a 5% discount and 100000 a 10% IPI.
    const std::int64_t desconto = rnd.chance(0.2) ? Percentual(valor, 50000) : 0;
    const std::int64_t ipi = p.comIpi && !nota.exportacao ? Percentual(valor - desconto, 100000) : 0;
    const std::int64_t frete = item == 1 ? nota.freteCentavos : 0;
    const bool suframa = nota.destinatario->suframa;

    std::string cstIcms = "000";
    // Interstate rate looks at the destination state (12% south/southeast, 7% elsewhere); internal
    // rate looks at the establishment's state. Export and SUFRAMA then zero it, in that order of
    // precedence.
    std::int64_t aliqIcms =
        nota.interestadual ? (SulSudeste(nota.destinatario->uf) ? 120000 : 70000) : AliquotaInterna(filial.uf);
    if (nota.exportacao) {
        cstIcms = "041";
        aliqIcms = 0;
    } else if (suframa) {
        cstIcms = "040";
        aliqIcms = 0;
    } else if (nota.substituicao) {
        cstIcms = "010";
    } else if (rnd.chance(0.003)) {
        cstIcms = "00";  // typed without the origin digit
    }
    // SUFRAMA recipients get ICMS (7%), PIS and COFINS discounts computed on the gross item value;
    // prreal subtracts them from the net value.
    const std::int64_t sufIcms = suframa ? Percentual(valor, 70000) : 0;
    const std::int64_t sufPis = suframa ? Percentual(valor, kAliqPis) : 0;
    const std::int64_t sufCofins = suframa ? Percentual(valor, kAliqCofins) : 0;
    const std::int64_t prreal = valor - desconto + ipi - sufIcms - sufPis - sufCofins;
    // Freight enters the ICMS base only when the item is taxed, and it is non-zero only on item 1,
    // so it is counted once per invoice.
    const std::int64_t baseIcms = aliqIcms > 0 ? valor - desconto + frete : 0;
    const std::int64_t icms = Percentual(baseIcms, aliqIcms);
    // Substitution base is 140% of value plus IPI; the substitution tax is 18% of that less the
    // item's own ICMS, floored at zero. E.g. value 100000 with 18% ICMS: 18000 own, base 140000,
    // 25200 - 18000 = 7200.
    const std::int64_t baseSt = cstIcms == "010" ? Percentual(valor + ipi, 1400000) : 0;
    const std::int64_t st = cstIcms == "010" ? std::max<std::int64_t>(0, Percentual(baseSt, 180000) - icms) : 0;

    std::string cstPis = "01";
    std::int64_t aliqPis = kAliqPis, aliqCofins = kAliqCofins;
    if (nota.exportacao) {
        cstPis = "08";
    } else if (suframa || rnd.chance(0.03)) {
        cstPis = "06";
    }
    // Any CST other than "01" zeroes both rates and is recorded on the invoice so gerarNota can
    // write its revenue nature.
    if (cstPis != "01") {
        aliqPis = 0;
        aliqCofins = 0;
        nota.cstsSemAliquota.insert(cstPis);
    }
    // Complementary items use their plain value as base; others use prreal. BCALC_PIS_COFINS_SA is
    // filled only for complementary items for the same reason.
    const std::int64_t basePisCofins = BaseContribuicoes(nota.emissao, complementar ? valor : prreal, icms);
    const std::int64_t pis = Percentual(basePisCofins, aliqPis);
    const std::int64_t cofins = Percentual(basePisCofins, aliqCofins);

    std::string codigo;
    // Item code depends on the establishment's grouping: a barcode lookup, product plus
    // padronização (dotted only when mprima is set), or dotted code with the size, e.g. "123",
    // "01", "38" gives "123.01.38".
    if (filial.formaAgrupamento == "PRODPADTAMCB") {
        // std::map::at throws if the product, padronização and size combination has no barcode;
        // CODBARRAS_SA below performs the same lookup for every grouping.
        codigo = emp.codigosBarras.at({p.codigo, pad, tam});
    } else if (filial.formaAgrupamento == "PRODPAD") {
        codigo = revenda ? fmt::format("{}.{}", p.codigo, pad) : p.codigo + pad;
    } else {
        codigo = tam.empty() ? fmt::format("{}.{}", p.codigo, pad) : fmt::format("{}.{}.{}", p.codigo, pad, tam);
    }
    // Stock id is optional: a missing entry leaves ID_PROD_ITEM_ESTOQUE_SA null.
    const auto estoque = emp.itensEstoque.find({p.codigo, pad, tam});

    Linha l;
    l.com("FILIAL_SA", I(filial.codigo))
        .com("DOCTO_SA", I(nota.numero))
        .com("SERIE_SA", nota.serie)
        .com("ITEM_SA", I(item))
        .com("DATA_SA", nota.emissao)
        .texto("PROD_SA", codigo)
        .texto("DESC_SA", tam.empty() ? p.descricao : fmt::format("{} Nº {}", p.descricao, tam))
        .texto("COD_PROD_SA", p.codigo)
        .texto("COD_PADRON_SA", pad)
        .texto("TAMANHO_SA", tam)
        .com("COD_MPRIMA_SA", std::int64_t{0})
        .texto("COR_MPRIMA_SA", "")
        .com("ID_PROD_ITEM_ESTOQUE_SA", estoque != emp.itensEstoque.end() ? db::Value{I(estoque->second)} : db::Value{})
        .texto("CODBARRAS_SA", emp.codigosBarras.at({p.codigo, pad, tam}))
        .texto("INFAD_SA", rnd.chance(0.1) ? fmt::format("Pedido {} - item {}", nota.numero * 3 + 17, item) : "")
        .texto("UN_SA", p.unidade)
        .com("QTDE_SA", DecimosMilesimos(qtde4))
        .com("QTDE_REAL_SA", DecimosMilesimos(rnd.chance(0.9) ? qtde4 : 0))
        .com("PRECO_SA", db::Decimal{preco * 100, 4})
        .com("PRREAL_SA", Centavos(complementar ? 0 : prreal))
        .com("VRDESCTO_SA", Centavos(desconto))
        .texto("CST_SA", cstIcms)
        .texto("CFOP_SA", cfop)
        .com("BICM_SA", Centavos(baseIcms))
        .com("ALIQICM_SA", DecimosMilesimos(aliqIcms))
        .com("VRICM_SA", Centavos(icms))
        .com("VR_DESON_ICMS_SA", Centavos(sufIcms))
        .com("BASE_ICMS_SUBST_SA", Centavos(baseSt))
        .com("ALIQ_ICMS_SUBST_SA", DecimosMilesimos(baseSt > 0 ? 180000 : 0))
        .com("VALOR_ICMS_SUBST_SA", Centavos(st))
        .texto("CST_IPI_SA", "50")
        .texto("CODTRIB_IPI_SA", "999")
        .com("BASECALCIPI_SA", Centavos(ipi > 0 ? valor - desconto : 0))
        .com("ALIQIPI_SA", DecimosMilesimos(ipi > 0 ? 100000 : 0))
        .com("VRIPI_SA", Centavos(ipi))
        .texto("CST_PIS_SA", cstPis)
        .texto("CST_COFINS_SA", cstPis)
        .com("BCALC_PIS_COFINS_SA", complementar ? db::Value{Centavos(valor)} : db::Value{})
        .com("ALIQ_PIS_SA", DecimosMilesimos(aliqPis))
        .com("ALIQ_COFINS_SA", DecimosMilesimos(aliqCofins))
        .com("VALOR_PIS_SA", Centavos(pis))
        .com("VALOR_COFINS_SA", Centavos(cofins))
        .com("BCALC_SUF_ICMS_SA", Centavos(suframa ? valor : 0))
        .com("ALIQ_SUF_ICMS_SA", DecimosMilesimos(suframa ? 70000 : 0))
        .com("VRDESCTO_SUFRAMA_SA", Centavos(sufIcms))
        .com("VRDESCTO_SUF_PIS_SA", Centavos(sufPis))
        .com("VRDESCTO_SUF_COFINS_SA", Centavos(sufCofins))
        .com("VRFRETE_SA", Centavos(frete))
        .com("VRSEGURO_SA", Centavos(0))
        .com("VRDESPESA_SA", Centavos(0));
    // Item rows are written before the header of their invoice.
    itens_.inserir(ctx_.tx, std::move(l));

    // Sums feed the header totals and the invoice value in gerarNota.
    t.mercadoria += valor;
    t.desconto += desconto;
    t.ipi += ipi;
    t.baseIcms += baseIcms;
    t.icms += icms;
    t.baseSt += baseSt;
    t.st += st;
    t.pis += pis;
    t.cofins += cofins;
    t.frete += frete;
    t.sufIcms += sufIcms;
    t.sufPis += sufPis;
    t.sufCofins += sufCofins;
    // About 0.5% of ordinary-sale items are kept in emp.vendidos together with their quantity and
    // price.
    if (nota.tipo == Tipo::Venda && !complementar && rnd.chance(0.005)) {
        emp.vendidos.push_back({filial.codigo, nota.numero, nota.serie, item, nota.destinatario->codigo, p.codigo, pad,
                                tam, qtde4, preco});
    }
}

// Writes a raw-material item for remittances: 10 to 500 whole units, no ICMS, IPI, PIS or COFINS,
// and only the goods total is accumulated.
void Saidas::itemMateria(Nota& nota, int item, Totais& t) {
    auto& rnd = ctx_.rnd;
    auto& emp = ctx_.empresa;
    const MateriaDemo& m = emp.materias[rnd.indice(emp.materias.size())];
    const std::string cor = m.cores.empty() ? std::string() : m.cores[rnd.indice(m.cores.size())];
    const std::string tam = m.tamanhos.empty() ? std::string() : m.tamanhos[rnd.indice(m.tamanhos.size())];
    const std::int64_t qtde4 = rnd.entre(10, 500) * 10000;
    const std::int64_t valor = Total(qtde4, m.precoCentavos);
    // Every material item uses 5901, so the header's nature is the remittance one.
    if (item == 1) nota.primeiroCfop = "5901";
    // Code is the material number with the colour and size appended when present, e.g. 45 with
    // colour "AZ" and no size gives "45.AZ".
    std::string codigo = fmt::format("{}", m.codigo);
    if (!cor.empty()) codigo += "." + cor;
    if (!tam.empty()) codigo += "." + tam;
    Linha l;
    l.com("FILIAL_SA", I(nota.filial->codigo))
        .com("DOCTO_SA", I(nota.numero))
        .com("SERIE_SA", nota.serie)
        .com("ITEM_SA", I(item))
        .com("DATA_SA", nota.emissao)
        .texto("PROD_SA", codigo)
        .texto("DESC_SA", m.descricao)
        .texto("COD_PROD_SA", fmt::format("{}", m.codigo))
        .texto("COD_PADRON_SA", "")
        .texto("TAMANHO_SA", tam)
        .com("COD_MPRIMA_SA", I(m.codigo))
        .texto("COR_MPRIMA_SA", cor)
        .com("ID_PROD_ITEM_ESTOQUE_SA", db::Value{})
        .texto("CODBARRAS_SA", "")
        .texto("INFAD_SA", "")
        .texto("UN_SA", m.unidade)
        .com("QTDE_SA", DecimosMilesimos(qtde4))
        .com("QTDE_REAL_SA", DecimosMilesimos(qtde4))
        .com("PRECO_SA", db::Decimal{m.precoCentavos * 100, 4})
        .com("PRREAL_SA", Centavos(valor))
        .com("VRDESCTO_SA", Centavos(0))
        .texto("CST_SA", "050")
        .texto("CFOP_SA", "5901")
        .com("BICM_SA", Centavos(0))
        .com("ALIQICM_SA", DecimosMilesimos(0))
        .com("VRICM_SA", Centavos(0))
        .com("VR_DESON_ICMS_SA", Centavos(0))
        .com("BASE_ICMS_SUBST_SA", Centavos(0))
        .com("ALIQ_ICMS_SUBST_SA", DecimosMilesimos(0))
        .com("VALOR_ICMS_SUBST_SA", Centavos(0))
        .texto("CST_IPI_SA", "55")
        .texto("CODTRIB_IPI_SA", "999")
        .com("BASECALCIPI_SA", Centavos(0))
        .com("ALIQIPI_SA", DecimosMilesimos(0))
        .com("VRIPI_SA", Centavos(0))
        .texto("CST_PIS_SA", "49")
        .texto("CST_COFINS_SA", "49")
        .com("BCALC_PIS_COFINS_SA", db::Value{})
        .com("ALIQ_PIS_SA", DecimosMilesimos(0))
        .com("ALIQ_COFINS_SA", DecimosMilesimos(0))
        .com("VALOR_PIS_SA", Centavos(0))
        .com("VALOR_COFINS_SA", Centavos(0))
        .com("BCALC_SUF_ICMS_SA", Centavos(0))
        .com("ALIQ_SUF_ICMS_SA", DecimosMilesimos(0))
        .com("VRDESCTO_SUFRAMA_SA", Centavos(0))
        .com("VRDESCTO_SUF_PIS_SA", Centavos(0))
        .com("VRDESCTO_SUF_COFINS_SA", Centavos(0))
        .com("VRFRETE_SA", Centavos(0))
        .com("VRSEGURO_SA", Centavos(0))
        .com("VRDESPESA_SA", Centavos(0));
    itens_.inserir(ctx_.tx, std::move(l));
    t.mercadoria += valor;
}

// Writes one or two complementary-information rows for the invoice and, for the first row only, an
// occasional ICMS adjustment row.
void Saidas::informacoesComplementares(const Nota& nota) {
    auto& rnd = ctx_.rnd;
    const int linhas = static_cast<int>(rnd.entre(1, 2));
    for (int i = 1; i <= linhas; ++i) {
        // First row draws code 1 or 2 and the second 3 or 4, zero-padded to six digits, so the two
        // rows never share a code.
        const std::string codigo = fmt::format("{:06}", i == 1 ? rnd.entre(1, 2) : rnd.entre(3, 4));
        // About 20% of rows are typed C195, the rest C110.
        const bool c195 = rnd.chance(0.2);
        Linha l;
        l.com("FILIAL_IC", I(nota.filial->codigo))
            .com("FORNEC_IC", std::int64_t{0})
            .com("DOCTO_IC", I(nota.numero))
            .com("SERIE_IC", nota.serie)
            .com("COD_INF_IC", codigo)
            .texto("TIPO_REG_IC", c195 ? "C195" : "C110")
            .com("TXT_COMPL_IC", TextoComplementar(rnd));
        infCompl_.inserir(ctx_.tx, std::move(l));
        // The adjustment reuses the first row's code; its adjustment code is the establishment's
        // state followed by a fixed suffix, e.g. "SP10000001", with a value of 1.00 to 99.99.
        if (i == 1 && rnd.chance(0.2)) {
            Linha aj;
            aj.com("FILIAL_AJ", I(nota.filial->codigo))
                .com("FORNEC_AJ", std::int64_t{0})
                .com("DOCTO_AJ", I(nota.numero))
                .com("SERIE_AJ", nota.serie)
                .com("SEQ_AJ", std::int64_t{1})
                .texto("COD_INF_AJ", codigo)
                .texto("COD_AJUSTE_AJ", fmt::format("{}10000001", nota.filial->uf))
                .texto("DESC_COMPL_AJ", "Estorno de crédito de ICMS")
                .texto("COD_ITEM_AJ", "")
                .com("VL_BC_ICMS_AJ", Centavos(0))
                .com("ALIQ_ICMS_AJ", DecimosMilesimos(0))
                .com("VL_ICMS_AJ", Centavos(rnd.entre(100, 9999)))
                .com("VL_OUTROS_AJ", Centavos(0));
            ajustes_.inserir(ctx_.tx, std::move(aj));
        }
    }
}

}  // namespace sped::demo
