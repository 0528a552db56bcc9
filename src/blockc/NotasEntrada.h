#pragma once
// The documents received or registered as entries in the period (NOTAENT):
// each goes by its model to the goods invoices of Block C (C010, C100, C110,
// C120 and its lines) or to the builders of the other documents.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "blockc/ItensEntrada.h"
#include "blockc/NotaEntrada.h"

namespace sped {

class TdmPrinc;
class TExecucao;
struct TPeriodo;

// The period's documents of the chosen establishments by entry date, service
// invoices and "CTRS" left out, in establishment, entry date and number
// order. Counts them first; when there are any, tells `aoContar` how many
// and hands each to `visitar`. Returns the count.
std::int64_t SelecionarNotasEntrada(TdmPrinc& dm, const TPeriodo& periodo,
                                    const std::function<void(std::int64_t)>& aoContar,
                                    const std::function<void(const TNotaEntrada&)>& visitar);

// The Block C step for incoming documents (GERAR_ENTRADAS "S").
void GerarNotasEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs);

// One document, dispatched by its model.
void DespacharNotaEntrada(TdmPrinc& dm, TExecucao& run, const TBuildersDocumentos& docs, const TNotaEntrada& nota);
// A goods invoice: declared when one of its lines gives credit.
void GerarNotaEntradaMercadoria(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& nota);

bool TemItemComDireitoCredito(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens);
// "0" when the company issued the entry invoice itself, else "1".
std::string IndicadorEmitente(const TNotaEntrada& nota);
std::string SituacaoDocumentoEntrada(TdmPrinc& dm, const TNotaEntrada& nota);

// The item totals of an entry's C100, in ten-thousandths.
struct TTotaisItensEntrada {
    TValor mercadoria, desconto, pis, cofins, despesas, suframa, ipi;
};
TTotaisItensEntrada TotaisItensEntrada(const TdmPrinc& dm, const std::vector<TItemEntrada>& itens);

// C100 of the entry; returns its COD_PART.
std::string GerarRegC100Entrada(TdmPrinc& dm, TExecucao& run, const TNotaEntrada& nota, const std::string& situacao,
                                const std::vector<TItemEntrada>& itens);
// One C120 per import document of the invoice's lines.
void GerarRegC120(TdmPrinc& dm, TExecucao& run, std::int64_t filial, std::int64_t fornec, const std::string& serie,
                  std::int64_t docto);

}  // namespace sped
