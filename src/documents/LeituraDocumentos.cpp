#include "documents/LeituraDocumentos.h"

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "db/LeituraValores.h"

namespace sped::documentos {
namespace {

// The documents of the entry walk, as NE: the run's establishments and the
// period's entries (a few more than the walk takes; their rows are not asked for).
std::string CondicoesPeriodo(const TParametros& p) {
    return "where" + FiltroFiliais(p, "NE.FILIAL_NE") +
           "\n"
           "and NE.ENTRADA_NE>=:DATA_INI\n"
           "and NE.ENTRADA_NE<=:DATA_FIM\n";
}

constexpr const char* kChave = "NE.FILIAL_NE, NE.FORNEC_NE, NE.DOCTO_NE, NE.SERIE_NE";

ChaveDocumentoEntrada LerChave(TLeitorColunas& l) {
    return {l.Inteiro("FILIAL_NE"), l.Inteiro("FORNEC_NE"), l.Inteiro("DOCTO_NE"), l.Texto("SERIE_NE")};
}

// Runs `sql` for the period and hands each row to `ler` with its document's key.
template <class F>
void LerPorDocumento(TdmPrinc& dm, const TPeriodo& periodo, const std::string& sql, const char* tabela, F&& ler) {
    db::Statement& st = dm.Consulta(sql);
    st.set("DATA_INI", periodo.Inicio()).set("DATA_FIM", periodo.Fim());
    auto c = st.open(dm.Leitura());
    TLeitorColunas l(c, tabela, {"FILIAL_NE", "FORNEC_NE", "DOCTO_NE", "SERIE_NE"});
    while (c.next()) ler(LerChave(l), l);
}

}  // namespace

TDadosFretes LerDadosFretes(TdmPrinc& dm, const TParametros& p, const TPeriodo& periodo) {
    const std::string condicoes = CondicoesPeriodo(p);
    TDadosFretes d;
    // Each map keeps a document's first row: the rows come in key order. The
    // carried invoice is found by its freight index alone ("+ 0" keeps the
    // engine from also walking the establishment's index, which would list
    // every invoice of the establishment for each document).
    LerPorDocumento(dm, periodo,
                    std::string("select ") + kChave +
                        ", I.TXT_COMPL_IC\n"
                        "from NOTAENT NE\n"
                        "inner join INFCOMPL_NF I on I.FILIAL_IC = NE.FILIAL_NE and I.FORNEC_IC = NE.FORNEC_NE and "
                        "I.DOCTO_IC = NE.DOCTO_NE and I.SERIE_IC = NE.SERIE_NE\n" +
                        condicoes + "order by " + kChave + ", I.COD_INF_IC",
                    "INFCOMPL_NF", [&](ChaveDocumentoEntrada chave, TLeitorColunas& l) {
                        d.textoComplementar.try_emplace(std::move(chave), l.Texto("TXT_COMPL_IC"));
                    });
    LerPorDocumento(
        dm, periodo,
        std::string("select ") + kChave +
            ", NS.CFOP_NS, NS.TPFRETE_NS\n"
            "from NOTAENT NE\n"
            "inner join NOTASAI NS on NS.NFFRETE_NS = NE.DOCTO_NE and NS.SERIEFRETE_NS = NE.SERIE_NE and "
            "NS.TRNSPFRETE_NS = NE.FORNEC_NE and NS.FILIAL_NS + 0 = NE.FILIAL_NE\n" +
            condicoes + "order by " + kChave + ", NS.DOCTO_NS, NS.SERIE_NS",
        "NOTASAI", [&](ChaveDocumentoEntrada chave, TLeitorColunas& l) {
            d.vendas.try_emplace(std::move(chave), TVendaTransportada{l.Texto("CFOP_NS"), l.Texto("TPFRETE_NS")});
        });
    LerPorDocumento(dm, periodo,
                    std::string("select ") + kChave +
                        ", C.VALORPIS_NE as VALORPIS_CARREGADA, C.VALORCOFINS_NE as VALORCOFINS_CARREGADA\n"
                        "from NOTAENT NE\n"
                        "inner join NOTAENT C on C.FRETE_NF_NE = NE.DOCTO_NE and C.FRETESERIE_NE = NE.SERIE_NE and "
                        "C.FRETEFORNEC_NE = NE.FORNEC_NE and C.FILIAL_NE + 0 = NE.FILIAL_NE\n" +
                        condicoes + "order by " + kChave + ", C.FORNEC_NE, C.DOCTO_NE, C.SERIE_NE",
                    "NOTAENT", [&](ChaveDocumentoEntrada chave, TLeitorColunas& l) {
                        d.compras.try_emplace(std::move(chave), TCompraTransportada{l.Exato("VALORPIS_CARREGADA"),
                                                                                    l.Exato("VALORCOFINS_CARREGADA")});
                    });
    return d;
}

std::string TDadosFretes::TextoComplementar(const TNotaEntrada& ne) const {
    auto it = textoComplementar.find(ChaveDe(ne));
    return it == textoComplementar.end() ? std::string() : it->second;
}

std::optional<TVendaTransportada> TDadosFretes::Venda(const TNotaEntrada& ne) const {
    auto it = vendas.find(ChaveDe(ne));
    if (it == vendas.end()) return std::nullopt;
    return it->second;
}

std::optional<TCompraTransportada> TDadosFretes::Compra(const TNotaEntrada& ne) const {
    auto it = compras.find(ChaveDe(ne));
    if (it == compras.end()) return std::nullopt;
    return it->second;
}

}  // namespace sped::documentos
