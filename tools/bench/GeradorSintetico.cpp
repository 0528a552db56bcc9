/*
 * Builds a seeded, repeatable stream of SPED registers for load tests and hands each one, with its
 * establishment, to the caller's Destino. Gerar sets the budget and loops over Nota, which emits
 * an establishment's opening once, then participant, nature, an optional note and the C100,
 * followed by one to six Item calls that each emit unit, item, account and C170. Every register
 * passes through Emitir, which counts the budget down and drops whatever exceeds it, so the total
 * is exact even when the last invoice is cut short. The member registers are reused across calls
 * and refilled field by field.
 */
#include "GeradorSintetico.h"

#include <fmt/format.h>

#include "framework/Formatacao.h"

namespace sped::bench {

namespace {

// Pool sizes for the random codes; these small pools make most participant, item, unit, nature,
// note and account registers repeats.
constexpr int kParticipantes = 3000;
constexpr int kItens = 8000;
constexpr int kUnidades = 15;
constexpr int kNaturezas = 30;
constexpr int kNotas = 200;
constexpr int kContas = 50;

// Money fields carry two decimals.
std::string Valor(double v) { return FormatarValor(2, v); }

}  // namespace

// Establishment number padded to four digits, then 90 plus the number in two: establishment 1
// gives 12345678000191, establishment 4 gives 12345678000494.
std::string TGeradorSintetico::CnpjFilial(int filial) { return fmt::format("12345678{:04}{:02}", filial, 90 + filial); }

void TGeradorSintetico::Emitir(int filial, const TRegistroEFD& reg) {
    // Once the budget is spent every further register is dropped, which is how a run stops
    // mid-invoice on the exact count.
    if (restantes_ <= 0) return;
    --restantes_;
    (*destino_)(filial, reg);
}

void TGeradorSintetico::Gerar(std::int64_t registros, const Destino& destino) {
    destino_ = &destino;
    // A count of zero or less makes Abertura emit nothing and skips the loop.
    restantes_ = registros;
    Abertura();
    // Each pass emits one invoice; the draw below sends six in ten to establishment 1 and spreads
    // the rest evenly over 2, 3 and 4 through 2 + Sorteio(3).
    while (restantes_ > 0) {
        // Establishment 1 (the head office) sells most.
        int filial = Sorteio(10) < 6 ? 1 : 2 + Sorteio(kFiliais - 1);
        Nota(filial);
    }
    destino_ = nullptr;
}

void TGeradorSintetico::Abertura() {
    TRegistroEFD r;
    // Four opening registers, all for establishment 1, filled with placeholder fields CAMPO1 up to
    // the given count, each holding VALOR and its index.
    for (auto [cod, campos] :
         {std::pair{"0000", 14}, std::pair{"0001", 1}, std::pair{"0100", 13}, std::pair{"0110", 4}}) {
        // The same register is reused, so clearing drops the fields left by the previous code,
        // whose field count differs.
        r.clear();
        AtribuirValor(r, "REG", cod);
        for (int i = 1; i <= campos; ++i) AtribuirValor(r, fmt::format("CAMPO{}", i), fmt::format("VALOR {}", i));
        Emitir(1, r);
    }
}

void TGeradorSintetico::Nota(int filial) {
    // The first invoice of an establishment emits its 0140 and C010; filialAberta_ is indexed by
    // establishment 1 to kFiliais, leaving slot 0 unused.
    if (!filialAberta_[filial]) {
        filialAberta_[filial] = true;
        std::string cnpj = CnpjFilial(filial);
        // rOutro_ carries two different layouts, so it is cleared before each, unlike the
        // fixed-layout members below that are simply overwritten.
        rOutro_.clear();
        AtribuirValor(rOutro_, "REG", "0140");
        AtribuirValor(rOutro_, "COD_EST", cnpj);
        AtribuirValor(rOutro_, "NOME", fmt::format("EMPRESA MODELO LTDA FILIAL {}", filial));
        AtribuirValor(rOutro_, "CNPJ", cnpj);
        AtribuirValor(rOutro_, "UF", "SP");
        AtribuirValor(rOutro_, "IE", "110042490114");
        AtribuirValor(rOutro_, "COD_MUN", "3550308");
        AtribuirValor(rOutro_, "IM", "");
        AtribuirValor(rOutro_, "SUFRAMA", "");
        Emitir(filial, rOutro_);
        rOutro_.clear();
        AtribuirValor(rOutro_, "REG", "C010");
        AtribuirValor(rOutro_, "CNPJ", cnpj);
        AtribuirValor(rOutro_, "IND_ESCRI", "2");
        Emitir(filial, rOutro_);
    }

    // One participant of kParticipantes per invoice, and its 0150 is emitted every time, so
    // repeats are frequent.
    int participante = Sorteio(kParticipantes);
    AtribuirValor(r0150_, "REG", "0150");
    AtribuirValor(r0150_, "COD_PART", fmt::format("C{:06}", participante));
    AtribuirValor(r0150_, "NOME", fmt::format("CLIENTE EXEMPLO DE NOME RAZOAVEL {}", participante));
    AtribuirValor(r0150_, "COD_PAIS", "01058");
    // Eight-digit code plus a fixed suffix: participant 42 gives 10000042000199.
    AtribuirValor(r0150_, "CNPJ", fmt::format("{:08}000199", 10000000 + participante));
    AtribuirValor(r0150_, "CPF", "");
    AtribuirValor(r0150_, "IE", "");
    AtribuirValor(r0150_, "COD_MUN", "3550308");
    AtribuirValor(r0150_, "SUFRAMA", "");
    AtribuirValor(r0150_, "END", "RUA DAS FLORES");
    AtribuirValor(r0150_, "NUM", std::to_string(participante % 900 + 1));
    AtribuirValor(r0150_, "COMPL", "");
    AtribuirValor(r0150_, "BAIRRO", "CENTRO");
    Emitir(filial, r0150_);

    int natureza = Sorteio(kNaturezas);
    AtribuirValor(r0400_, "REG", "0400");
    AtribuirValor(r0400_, "COD_NAT", fmt::format("{:06}", natureza + 1));
    AtribuirValor(r0400_, "DESCR_NAT", fmt::format("VENDA DE MERCADORIA {}", natureza));
    Emitir(filial, r0400_);

    // About one invoice in five carries a 0450.
    if (Sorteio(5) == 0) {
        int nota = Sorteio(kNotas);
        AtribuirValor(r0450_, "REG", "0450");
        AtribuirValor(r0450_, "COD_INF", fmt::format("{:06}", nota + 1));
        AtribuirValor(r0450_, "TXT", fmt::format("INFORMACAO COMPLEMENTAR NUMERO {}", nota));
        Emitir(filial, r0450_);
    }

    // The number advances even when Emitir drops the C100, and it feeds both NUM_DOC and the
    // access key.
    ++numeroNota_;
    // From 100.00 up to 9099.99 in cent steps; ICMS, PIS and COFINS below are 18, 1.65 and 7.6
    // percent of it.
    double total = 100.0 + static_cast<double>(Sorteio(900000)) / 100.0;
    AtribuirValor(rC100_, "REG", "C100");
    AtribuirValor(rC100_, "IND_OPER", "1");
    AtribuirValor(rC100_, "IND_EMIT", "0");
    AtribuirValor(rC100_, "COD_PART", fmt::format("C{:06}", participante));
    AtribuirValor(rC100_, "COD_MOD", "55");
    AtribuirValor(rC100_, "COD_SIT", "00");
    AtribuirValor(rC100_, "SER", "1");
    AtribuirValor(rC100_, "NUM_DOC", std::to_string(numeroNota_));
    AtribuirValor(rC100_, "CHV_NFE", fmt::format("3521031234567800019055001{:09}1{:08}", numeroNota_, numeroNota_));
    AtribuirValor(rC100_, "DT_DOC", "15032021");
    AtribuirValor(rC100_, "DT_E_S", "15032021");
    AtribuirValor(rC100_, "VL_DOC", Valor(total));
    AtribuirValor(rC100_, "IND_PGTO", "1");
    AtribuirValor(rC100_, "VL_DESC", Valor(0));
    AtribuirValor(rC100_, "VL_ABAT_NT", Valor(0));
    AtribuirValor(rC100_, "VL_MERC", Valor(total));
    AtribuirValor(rC100_, "IND_FRT", "9");
    AtribuirValor(rC100_, "VL_FRT", Valor(0));
    AtribuirValor(rC100_, "VL_SEG", Valor(0));
    AtribuirValor(rC100_, "VL_OUT_DA", Valor(0));
    AtribuirValor(rC100_, "VL_BC_ICMS", Valor(total));
    AtribuirValor(rC100_, "VL_ICMS", Valor(total * 0.18));
    AtribuirValor(rC100_, "VL_BC_ICMS_ST", Valor(0));
    AtribuirValor(rC100_, "VL_ICMS_ST", Valor(0));
    AtribuirValor(rC100_, "VL_IPI", Valor(0));
    AtribuirValor(rC100_, "VL_PIS", Valor(total * 0.0165));
    AtribuirValor(rC100_, "VL_COFINS", Valor(total * 0.076));
    AtribuirValor(rC100_, "VL_PIS_ST", Valor(0));
    AtribuirValor(rC100_, "VL_COFINS_ST", Valor(0));
    Emitir(filial, rC100_);

    // One to six C170 lines, numbered from 1 within the invoice.
    int itens = 1 + Sorteio(6);
    for (int i = 1; i <= itens; ++i) Item(filial, i);
}

void TGeradorSintetico::Item(int filial, int numItem) {
    int item = Sorteio(kItens);
    // The unit comes from the item code, so a given item always gets the same unit.
    int unidade = item % kUnidades;
    std::string codItem = fmt::format("{:08}", item);
    std::string unid = fmt::format("UN{}", unidade);

    AtribuirValor(r0190_, "REG", "0190");
    AtribuirValor(r0190_, "UNID", unid);
    AtribuirValor(r0190_, "DESCR", fmt::format("UNIDADE {}", unidade));
    // 0190, 0200 and 0500 go out with every line, so most of them are repeats.
    Emitir(filial, r0190_);

    AtribuirValor(r0200_, "REG", "0200");
    AtribuirValor(r0200_, "COD_ITEM", codItem);
    AtribuirValor(r0200_, "DESCR_ITEM", fmt::format("PRODUTO DE TESTE COM DESCRICAO MEDIA {}", item));
    AtribuirValor(r0200_, "COD_BARRA", "");
    AtribuirValor(r0200_, "COD_ANT_ITEM", "");
    AtribuirValor(r0200_, "UNID_INV", unid);
    AtribuirValor(r0200_, "TIPO_ITEM", "00");
    AtribuirValor(r0200_, "COD_NCM", "84713012");
    AtribuirValor(r0200_, "EX_IPI", "");
    AtribuirValor(r0200_, "COD_GEN", "84");
    AtribuirValor(r0200_, "COD_LST", "");
    AtribuirValor(r0200_, "ALIQ_ICMS", Valor(18));
    Emitir(filial, r0200_);

    // Accounts 1.1.00 to 1.1.49.
    std::string conta = fmt::format("1.1.{:02}", Sorteio(kContas));
    AtribuirValor(r0500_, "REG", "0500");
    AtribuirValor(r0500_, "DT_ALT", "01012020");
    AtribuirValor(r0500_, "COD_NAT_CC", "01");
    AtribuirValor(r0500_, "IND_CTA", "A");
    AtribuirValor(r0500_, "NIVEL", "3");
    AtribuirValor(r0500_, "COD_CTA", conta);
    AtribuirValor(r0500_, "NOME_CTA", "RECEITA DE VENDAS");
    AtribuirValor(r0500_, "COD_CTA_REF", "");
    AtribuirValor(r0500_, "CNPJ_EST", "");
    Emitir(filial, r0500_);

    // Quantity 1 to 50 and unit price 1.00 to 1000.99; for example 3 at 10.01 gives 30.03, the
    // rounding clearing any binary error of the product before VL_ITEM and the taxes use it.
    double qtd = 1 + Sorteio(50);
    double unitario = 1.0 + static_cast<double>(Sorteio(100000)) / 100.0;
    double valor = ArredondarValor(qtd * unitario, 2, Arredondamento::MeioAfastandoDoZero);
    AtribuirValor(rC170_, "REG", "C170");
    AtribuirValor(rC170_, "NUM_ITEM", std::to_string(numItem));
    AtribuirValor(rC170_, "COD_ITEM", codItem);
    AtribuirValor(rC170_, "DESCR_COMPL", "");
    // Quantity is written with five decimals, the PIS and COFINS rates below with four.
    AtribuirValor(rC170_, "QTD", FormatarValor(5, qtd));
    AtribuirValor(rC170_, "UNID", unid);
    AtribuirValor(rC170_, "VL_ITEM", Valor(valor));
    AtribuirValor(rC170_, "VL_DESC", Valor(0));
    AtribuirValor(rC170_, "IND_MOV", "0");
    AtribuirValor(rC170_, "CST_ICMS", "000");
    AtribuirValor(rC170_, "CFOP", "5102");
    AtribuirValor(rC170_, "COD_NAT", "000001");
    AtribuirValor(rC170_, "VL_BC_ICMS", Valor(valor));
    AtribuirValor(rC170_, "ALIQ_ICMS", Valor(18));
    AtribuirValor(rC170_, "VL_ICMS", Valor(valor * 0.18));
    AtribuirValor(rC170_, "VL_BC_ICMS_ST", Valor(0));
    AtribuirValor(rC170_, "ALIQ_ST", Valor(0));
    AtribuirValor(rC170_, "VL_ICMS_ST", Valor(0));
    AtribuirValor(rC170_, "IND_APUR", "0");
    AtribuirValor(rC170_, "CST_IPI", "53");
    AtribuirValor(rC170_, "COD_ENQ", "");
    AtribuirValor(rC170_, "VL_BC_IPI", Valor(0));
    AtribuirValor(rC170_, "ALIQ_IPI", Valor(0));
    AtribuirValor(rC170_, "VL_IPI", Valor(0));
    AtribuirValor(rC170_, "CST_PIS", "01");
    AtribuirValor(rC170_, "VL_BC_PIS", Valor(valor));
    AtribuirValor(rC170_, "ALIQ_PIS", FormatarValor(4, 1.65));
    AtribuirValor(rC170_, "QUANT_BC_PIS", "");
    AtribuirValor(rC170_, "ALIQ_PIS_QUANT", "");
    AtribuirValor(rC170_, "VL_PIS", Valor(valor * 0.0165));
    AtribuirValor(rC170_, "CST_COFINS", "01");
    AtribuirValor(rC170_, "VL_BC_COFINS", Valor(valor));
    AtribuirValor(rC170_, "ALIQ_COFINS", FormatarValor(4, 7.6));
    AtribuirValor(rC170_, "QUANT_BC_COFINS", "");
    AtribuirValor(rC170_, "ALIQ_COFINS_QUANT", "");
    AtribuirValor(rC170_, "VL_COFINS", Valor(valor * 0.076));
    AtribuirValor(rC170_, "COD_CTA", conta);
    Emitir(filial, rC170_);
}

}  // namespace sped::bench
