#pragma once
// The operator's parameter record (cdsParams): what a run needs besides the
// company's data. Fields keep the names the window, the saved record and the
// command line's --set use.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/DataHora.h"

namespace sped {

class TFiliais;

struct TParametros {
    // Edited by the operator.
    int FILIAL = 0;
    std::string CNPJ_FIL;  // computed from the establishment
    std::string INSC_FIL;  // computed from the establishment
    int FILIAL_2 = 0;
    int FILIAL_3 = 0;
    int FILIAL_4 = 0;
    Dia DATA_INI{};
    Dia DATA_FIM{};
    std::string TIPO_ESCRITURACAO;
    std::string NUM_REC_ANTERIOR;  // receipt of the filing an amending one (TIPO_ESCRITURACAO "1") replaces
    std::string INCID_TRIB;
    std::string IND_REG_CUM;
    std::string APROP_CRED;
    std::string TIPO_CONTRIB;
    std::string COD_RECEITA_M205;
    std::string COD_RECEITA_M605;
    std::string GERAR_ENTRADAS;
    std::string GERAR_SAIDAS;
    std::string DIR_GERACAO;
    std::string GERAR_REG_P;
    std::string INCID_TRIB_PREV;
    std::string CODCONT_PREV;
    std::string COD_RECEITA_DCTF;
    std::string GERAR_REG_1010;
    std::string NUM_PROCESSO_REG_1010;
    std::string IDENTIF_SECAO_JUD_REG_1010;
    std::string IDENTIF_VARA_REG_1010;
    std::string IND_NAT_ACAO_REG_1010;
    std::string DESC_DESCICAO_JUD_REG_1010;
    std::optional<DataHora> DT_SETENCA_JUD_REG_1010;
    std::string REG_1011_SEM_ICMS_BC_PISCOFINS;
    std::string REG_1011_CFOP_SAIDA;
    std::string REG_1011_CFOP_ENTRADA;

    // Read from the ERP's PARAM table at start-up.
    bool SEPARAR_ARQ_POR_FILIAL = false;
    bool SERIE_DOCTO_3_DIGITOS = false;
    std::string GERAR_C170_SAI_QTDE_ZERO;
    std::optional<DataHora> DT_INI_ABAT_ICMS_BC_PIS_COFINS;
    std::optional<DataHora> DT_FIM_ABAT_ICMS_BC_PIS_COFINS;
    std::string GERAR_CODCONTAB_D100_D500;
    bool VALIDAR_REG_0205 = false;
    bool PESQ_NCM_PADRONIZ_PRODUTO = false;
    bool PROD_ITEM_ESTOQUE = false;
    bool GERAR_DESC_PROD_ITEM_EST = false;
    std::string CFOP_DEVOLUCAO;
    std::string GRUPO_PROD_DEVOL;

    // Kept only in the saved record.
    std::string FORMA_AGRUP_ITENS;
    bool CONSIDERAR_COD_CONT_CADASTRO = false;
};

// Access to the fields by name (the saved record, --set, the filter's
// FILIAL_n lookup).
struct TCampoParametro {
    using Membro = std::variant<std::string TParametros::*, int TParametros::*, bool TParametros::*, Dia TParametros::*,
                                std::optional<DataHora> TParametros::*>;
    const char* nome;
    Membro membro;
    int tamanho;  // text width in bytes; 0 for other types
    // Free text (a description, or a value copied from the establishment or
    // PARAM) is cut to the width. Every other text is a code, a receipt, a
    // list or a folder: it is kept whole, and validation refuses a value
    // longer than the width, quoting it, so that "21" never becomes "2".
    bool cortar = false;
};

const std::vector<TCampoParametro>& CamposParametros();
const TCampoParametro* LocalizarCampo(std::string_view nome);  // ignores letter case

// Field value as text: dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss",
// Booleans "S"/"N", integers in decimal.
std::string LerCampoTexto(const TParametros& p, const TCampoParametro& campo);

// Why a value given for a field was refused.
class ErroParametro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets a field from text in the same forms (dates also dd/mm/yyyy; Booleans
// also true/false/1/0; establishment codes 0 to 2147483647). Unknown field or
// bad value: ErroParametro quoting the whole value.
void DefinirCampoTexto(TParametros& p, std::string_view nome, std::string_view valor);

// Reaction to a change of FILIAL: the establishment's CNPJ (punctuated),
// state registration and item grouping form, or empty when unknown.
void AoAlterarFilial(TParametros& p, const TFiliais& filiais);
// Reaction to a change of INCID_TRIB (not while loading): the cumulative
// regime alone has no credits, so incoming documents are off for it.
void AoAlterarIncidTrib(TParametros& p);

// The establishment filter appended after "and" in the document queries.
std::string FiltroFiliais(const TParametros& p, std::string_view coluna);
// The establishments FiltroFiliais selects, in ascending order of code.
std::vector<int> CodigosFiliais(const TParametros& p);

// Length of the receipt number of a filing (0000 NUM_REC_ANTERIOR).
inline constexpr std::size_t kTamanhoReciboAnterior = 41;

// Why a run may not start: the operator's message, and for a field that is
// missing or holds no code of its own, the field (its name in the record,
// the name --set takes), the value refused and the codes it takes ("1|2|3"),
// so that the command line can name the option to use.
struct TRecusaParametros {
    std::string mensagem;
    std::string campo;   // empty when the refusal is not about one field's value
    std::string valor;   // the value refused, as given; empty when missing
    std::string opcoes;  // "1|2|3"; empty for a field without a list
};
std::optional<TRecusaParametros> ConferirParametros(const TParametros& p, const TFiliais& filiais, Dia hoje);

// Whether DATA_INI to DATA_FIM is one whole calendar month.
bool MesInteiro(Dia inicio, Dia fim);
// The first and last day of the month of `dia`.
std::pair<Dia, Dia> MesDe(Dia dia);

// The codes a coded field takes, "1|2|3"; empty for a field without a list.
std::string OpcoesDoCampo(std::string_view campo);

// The fields a run needs set (the coded choices of the window), in order.
const std::vector<std::string>& CamposObrigatorios();

// Empty when a run may start; otherwise the operator's message. After the
// establishment and the credit regime: every coded field holds one of its
// codes and no kept-whole text is longer than its width (the message quotes
// the whole value), DATA_INI <= DATA_FIM, the period starts from 04/2011 and
// not after `hoje` and is one whole month (the file never declares a special
// situation, IND_SIT_ESP, that would allow less), the credit appropriation
// method is chosen for the non-cumulative regime (INCID_TRIB 1 or 3), the
// revenue codes of M205/M605 have six digits when outgoing invoices are
// generated (a code left empty is the layout check's), and an amending filing
// has its 41-character NUM_REC_ANTERIOR.
std::optional<std::string> ValidarParametros(const TParametros& p, const TFiliais& filiais, Dia hoje);
// The same with today's local date.
std::optional<std::string> ValidarParametros(const TParametros& p, const TFiliais& filiais);

// The saved record: every field, typed, in a JSON file.
class ErroRegistroSalvo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void SalvarParametros(const TParametros& p, const std::filesystem::path& arquivo);
// Copies every saved field except FORMA_AGRUP_ITENS. A damaged file raises
// ErroRegistroSalvo naming the file.
void CarregarParametrosSalvos(TParametros& p, const std::filesystem::path& arquivo);

// Where the record lives: beside the executable when that folder is
// writable, otherwise in the user's configuration folder.
std::filesystem::path ArquivoParametrosPadrao();

}  // namespace sped
