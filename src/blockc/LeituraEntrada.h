#pragma once
// Reading the period's incoming documents (NOTAENT): the statements and the
// column tables that give the plain structs the rules take (TNotaEntrada,
// TItemEntrada), and what the goods invoices need besides their lines
// (complementary information, import documents), read once per run.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blockc/BlocoC.h"
#include "blockc/FatiasLeitura.h"
#include "blockc/NotaEntrada.h"
#include "blockc/RegrasEntrada.h"
#include "db/Database.h"
#include "db/LeituraValores.h"

namespace sped {

class TdmPrinc;
struct TCaches;
struct TPeriodo;

// NOTAENT's key: establishment, supplier, number and series.
using ChaveNotaEntrada = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>;
inline ChaveNotaEntrada ChaveDaNota(const TNotaEntrada& n) {
    return {n.FILIAL_NE, n.FORNEC_NE, n.DOCTO_NE, n.SERIE_NE};
}

// The condition lines of the selection ("where ..." first): the chosen
// establishments, the entry date inside the period, service invoices and
// "CTRS" left out.
std::string CondicoesNotasEntrada(const TParametros& p);

// How many documents the selection takes.
std::int64_t ContarNotasEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);

// The complementary information of the selected documents, read once for the
// whole step. Each document's lines keep the database's order.
struct TInfComplementarEntrada {
    std::map<ChaveNotaEntrada, std::vector<TLinhaInfComplementar>> linhas;
    // The lines stored under partner 0, by the key of the document they
    // belong to: only the documents the company issued itself read them.
    std::map<ChaveNotaEntrada, std::vector<TLinhaInfComplementar>> linhasParceiroZero;
    std::map<ChaveNotaEntrada, std::set<std::string>> ajustes;

    // The document's lines: its own, else (issued by the company) those of partner 0.
    const std::vector<TLinhaInfComplementar>* Linhas(const ChaveNotaEntrada& chave, bool emitidaPelaEmpresa) const;
    const std::set<std::string>& Ajustes(const ChaveNotaEntrada& chave) const;
};
TInfComplementarEntrada LerInfComplementarEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);

// The import documents of the selected documents' lines, with their PIS and
// COFINS summed, each document's in type, number and drawback order.
std::map<ChaveNotaEntrada, std::vector<TDocumentoImportacao>> LerImportacoesEntrada(TdmPrinc& dm, const TParametros& p,
                                                                                    const TPeriodo& periodo);

// For the selected documents the company issued itself, how its outgoing
// invoice of the same number stands.
std::map<ChaveNotaEntrada, TNotaPropria> LerNotasPropriasEntrada(TdmPrinc& dm, const TParametros& p,
                                                                 const TPeriodo& periodo);

// The sold lines the period's returned lines refer to (their invoice, and
// either the returned item or the line's own item number).
std::map<ChaveItemVendido, TItemVendido> LerItensVendidosDevolvidos(TdmPrinc& dm, const TParametros& p,
                                                                    const TPeriodo& periodo);

// What the item lines take from the registers, read once per run: the
// nature of operation of each CFOP (TABELA 17), the group of each product and
// the supplier's own description of a raw material; the raw material's fiscal
// type comes from the run's caches. The keys are unique in the registers;
// codes compare without trailing blanks, as the database compares them.
struct TCadastrosItensEntrada {
    const TCaches* caches = nullptr;
    std::unordered_map<std::string, std::string> naturezaOperacao;                     // CFOP -> DESC_TA
    std::unordered_map<std::string, std::string> grupoProduto;                         // COD_PR -> GRUPO_PR
    std::map<std::pair<std::int64_t, std::int64_t>, std::string> descricaoFornecedor;  // supplier, raw material

    // Fills NATOPER and, on an ENTRADAMP line, TIPO_FISCAL_MP, DESCMP_FORNEC
    // and GRUPO_PR of the line `l` stands on; what is not registered is empty.
    void Completar(TItemEntrada& it, TLeitorColunas& l) const;
};
TCadastrosItensEntrada LerCadastrosItensEntrada(TdmPrinc& dm);

// A stream of item rows in the order of the documents, handed out document by
// document (see TLeitorNotasEntrada).
class TFluxoItensEntrada {
public:
    TFluxoItensEntrada(db::Cursor cursor, bool entradaMP, const TCadastrosItensEntrada& cadastros);
    TFluxoItensEntrada(const TFluxoItensEntrada&) = delete;
    TFluxoItensEntrada& operator=(const TFluxoItensEntrada&) = delete;

    // Makes the rows of the documents of (establishment, entry moment,
    // number) the ones at hand, when the stream stands on them.
    void Posicionar(std::int64_t filial, const DataHora& entrada, std::int64_t docto);
    // The rows at hand of the document of that series and supplier; empty
    // when it has none.
    std::vector<TItemEntrada> Tomar(const std::string& serie, std::int64_t fornec);
    // Fails when the stream still has rows after the last document: they
    // came out of the documents' order and would be lost.
    void ConferirFim();

private:
    db::Cursor c_;
    TLeitorColunas l_;
    bool entradaMP_;
    const TCadastrosItensEntrada& cadastros_;
    bool ha_ = false;
    [[noreturn]] void ForaDeOrdem();
    // The rows at hand, by series and supplier.
    std::map<std::pair<std::string, std::int64_t>, std::vector<TItemEntrada>> grupo_;
};

// The selected documents in establishment, entry moment and number order,
// each with its lines: those of ENTRADAMP (raw materials and products, one
// row per item and size) or, when it has none there, those of ENTRADAPROD
// (finished products grouped by item, dated on the document's entry). Three
// statements, each prepared once, walked side by side: no statement per
// document. They are run once per establishment and day of entry
// (TFatiasFilialDia).
class TLeitorNotasEntrada {
public:
    TLeitorNotasEntrada(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo);
    TLeitorNotasEntrada(const TLeitorNotasEntrada&) = delete;
    TLeitorNotasEntrada& operator=(const TLeitorNotasEntrada&) = delete;

    // The next document and its lines, size rows not merged; false after the last.
    bool Proxima(TNotaEntrada& nota, std::vector<TItemEntrada>& itens);

private:
    // Opens the next establishment and day; false after the last.
    bool ProximaFatia();
    db::Cursor Abrir(db::Statement& st) const;

    TdmPrinc& dm_;
    db::Statement& sqlNotas_;
    db::Statement& sqlItensMP_;
    db::Statement& sqlItensProd_;
    TCadastrosItensEntrada cadastros_;
    TFatiasFilialDia fatias_;
    std::optional<db::Cursor> notas_;
    std::optional<TLeitorColunas> colunas_;
    std::optional<TFluxoItensEntrada> itensMP_, itensProd_;
    std::optional<std::tuple<std::int64_t, DataHora, std::int64_t>> grupo_;
};

}  // namespace sped
