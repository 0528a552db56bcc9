/*
 * Picks one complementary invoice text at random: one of five fixed short texts, a long multi-line
 * template filled with an order number and a region, or a text that opens with an empty infCpl
 * element and then gives an approximate tax amount.
 */
#include "Textos.h"

#include <fmt/format.h>

#include <string_view>

namespace sped::demo {

std::string TextoComplementar(Aleatorio& rnd) {
    static constexpr std::string_view kCurtos[] = {
        "Pedido do cliente nº 4521 - entrega programada.",
        "Mercadoria transportada por conta do destinatário.",
        "Não aceitamos devoluções após 30 dias | Garantia de fábrica de 90 dias.",
        "Documento emitido por estabelecimento industrial optante pelo regime normal.",
        "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>",
    };
    static constexpr std::string_view kLongo =
        "Venda realizada conforme pedido de compra nº {} e tabela de preços vigente.\r\n"
        "Pagamento por boleto bancário | vencimentos conforme duplicatas | juros de mora de 1% ao mês após o "
        "vencimento.\r\nProdutos conferidos na expedição; avarias devem ser comunicadas em até 48 horas após o "
        "recebimento, com registro no conhecimento de transporte.\r\nRepresentante comercial: região {} | "
        "Atendimento ao cliente: sac@calcadosaurora.com.br | Obrigado pela preferência!";
    static constexpr std::string_view kComElementoVazio =
        "<infCpl xmlns=\"http://www.portalfiscal.inf.br/nfe\"/> Tributos aproximados: R$ {},{:02} (Federal) "
        "conforme Lei 12.741/2012.";
    // Values below 5 index kCurtos directly, so its five entries must stay at indexes 0 to 4; 5 to
    // 7 choose the long template and anything higher the empty-element text.
    const auto escolha = rnd.entre(0, 9);
    if (escolha < 5) return std::string(kCurtos[escolha]);
    if (escolha < 8) {
        const auto pedido = rnd.entre(1000, 99999);
        const auto regiao = rnd.entre(1, 12);
        // fmt::runtime skips compile-time format checking, so the number of {} in each template
        // must match the arguments passed, two in both cases.
        return fmt::format(fmt::runtime(kLongo), pedido, regiao);
    }
    const auto reais = rnd.entre(1, 999);
    const auto centavos = rnd.entre(0, 99);
    // Centavos are padded to two digits, so 12 reais and 5 centavos read "R$ 12,05".
    return fmt::format(fmt::runtime(kComElementoVazio), reais, centavos);
}

}  // namespace sped::demo
