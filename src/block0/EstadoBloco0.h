#pragma once
// Run state of the Block 0 builders: the items and their histories met during
// the run (written at its end) and the natures of operation already coded;
// plus what the item builders remember so that a repeated document line is
// recognised in memory. (The billing-code object and the folders of saved
// statements live as long as the program, in TdmPrinc.)
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/Valor.h"
#include "support/DataHora.h"

namespace sped {

struct TReg0200 {
    int ID = 0;
    std::string COD_ITEM;
    std::string DESCR_ITEM;
    std::string COD_BARRA;
    std::string COD_ANT_ITEM;
    std::string UNID_INV;
    std::string TIPO_ITEM;
    std::string COD_NCM;
    std::string EX_IPI;
    std::string COD_GEN;
    std::string COD_LST;
    TValor ALIQ_ICMS;
    std::string CEST;
    // The establishments whose documents use the item, in the order met: the
    // item is described under each of them.
    std::vector<int> FILIAIS;

    // Records that the current establishment uses the item.
    void UsadoEm(int filial) {
        if (std::find(FILIAIS.begin(), FILIAIS.end(), filial) == FILIAIS.end()) FILIAIS.push_back(filial);
    }
};

// A nature of operation met in the run: its code, and the establishments
// under which its 0400 was written.
struct TNaturezaOperacao {
    std::string COD;
    std::vector<int> filiais;
};

struct TReg0205 {
    int ID_0200 = 0;
    std::string DESCR_ANT_ITEM;
    std::optional<DataHora> DT_INI;
    std::optional<DataHora> DT_FIM;
    std::string COD_ANT_ITEM;
};

// What a document line resolved to, kept so that the same line met again
// needs no resolution: the code it returns, its account and the item's unit.
struct TItemMemorizado {
    std::string codItem;  // or the "ERRO" text
    std::string codConta;
    std::string unidade;
    TReg0200* item = nullptr;  // its entry in cdsReg0200; none for an "ERRO" text
};

// A stock item (PROD_ITEM_ESTOQUE) as read by its identifier.
struct TItemEstoqueLido {
    std::string codigo;     // CODIGO_PI
    std::string descricao;  // DESCRICAO_PI
};

// A billing code computed in this run, with the object's state it left.
struct TFaturamentoMemorizado {
    std::string padroniz;
    std::string tamanho;
    std::string descProduto;
    std::string descPadroniz;
    std::string codBarras;
    std::int64_t ligacaoMPrima = 0;
    std::string codigo;
    std::string descricao;
};

struct TEstadoBloco0 {
    std::map<std::string, TReg0200> cdsReg0200;           // by COD_ITEM
    std::multimap<int, TReg0205> cdsReg0205;              // by ID_0200, in order of addition
    int contadorItens = 0;                                // last ID given
    std::map<std::string, TNaturezaOperacao> cdsNatOper;  // by NATOPER

    // Per run: document lines already resolved (key: every input that
    // decides the item), units whose 0190 was written under an establishment
    // (key: establishment, NUL, unit), billing codes already computed, answers
    // of the history look-ups (key: look-up and its arguments; no value when
    // nothing was found) and statement texts already saved to the SQL folder.
    std::unordered_map<std::string, TItemMemorizado> itensResolvidos;
    std::unordered_set<std::string> unidadesEscritas;
    std::unordered_map<std::string, TFaturamentoMemorizado> codigosFaturamento;
    std::unordered_map<std::string, std::optional<std::string>> consultasItem;
    std::unordered_map<std::int64_t, std::optional<TItemEstoqueLido>> itensEstoque;  // by ID_PI
    std::unordered_set<std::string> sqlSalvos;
    // Item codes as the file holds them (cut to 60 characters) -> the full
    // code that took it first; full codes already reported for sharing one.
    std::unordered_map<std::string, std::string> codigosItemNoArquivo;
    std::unordered_set<std::string> codigosItemColididos;
    // Accounts missing from the chart already reported (account, NUL, document).
    std::unordered_set<std::string> contasForaDoPlano;
};

}  // namespace sped
