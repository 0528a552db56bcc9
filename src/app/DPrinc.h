#pragma once
// The program context: what lives as long as the program — the ERP
// connection and its read transaction, the prepared statements, the parameter
// record, the establishments, the reference caches, the installation
// settings, the register store, the error list and the progress object. The
// state of one run lives in TExecucao (app/Execucao.h); the logic of each part
// of the file lives in its own unit and works on both.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Caches.h"
#include "app/Filiais.h"
#include "app/Parametros.h"
#include "db/Database.h"
#include "framework/ArmazemRegistros.h"
#include "framework/ListaErros.h"
#include "framework/Progresso.h"
#include "framework/RegistroEFD.h"

namespace sped {

// Installation settings read from PARAM at start-up.
struct TConfigInstalacao {
    std::string codContabilidade;     // CONTABIL / COD_CONTABILIDADE
    bool codContabFormatado = false;  // SPED / COD_CONTAB_FORMATADO = "S"
    bool gerarCorMPrima = true;       // SPED / GERAR_COR_MPRIMA <> "N"
    bool gerarGradeMP = false;        // SPED / GERAR_GRADE_MP = "S"
    std::vector<int> mascaraConta;    // CONTA_CONTABIL / FORMATO, segment lengths
};

// "020203" -> 2, 2, 3: consecutive pairs of digits, those above 0.
std::vector<int> InterpretarMascaraConta(std::string_view formato);

class TProdutoFat;

class TdmPrinc {
    // Declared first: the store and the statements below use it.
    db::Connection con_;

public:
    explicit TdmPrinc(db::Connection con);
    ~TdmPrinc();
    TdmPrinc(const TdmPrinc&) = delete;
    TdmPrinc& operator=(const TdmPrinc&) = delete;

    db::Connection& sqlCon() { return con_; }
    // The transaction every read of a run uses (read committed, so it sees
    // what other transactions commit). Started when first asked for.
    db::Transaction& Leitura();
    // Commits the read transaction (end of a run or of start-up).
    void FinalizarLeitura();

    // A statement prepared once for the life of the connection and reused:
    // the text is the key. Close its cursor before asking for it again.
    db::Statement& Consulta(const std::string& sql);

    // PARAM lookups: VALOR_PA of (GRUPO_PA, PARAM_PA), empty when absent.
    std::string LerParametro(std::string_view grupo, std::string_view param);
    int LerParametroInteiro(std::string_view grupo, std::string_view param);

    // Start-up steps after the connection: establishments, the parameter
    // record (saved record, defaults, PARAM values) and installation settings.
    void AbrirFiliais();
    void CarregarParametros(const std::optional<std::filesystem::path>& registroSalvo, Dia hoje);
    void LerConfigInstalacao();
    void GravarParametros(const std::filesystem::path& arquivo);

    // The establishment the record declares now, for the window and the
    // command line; a run reads its own copy (TExecucao::parametros).
    const TFilial* FilialDeclarada() const { return cdsFil.Localizar(cdsParams.FILIAL); }

    // A line of a register kept once per file; an establishment's registers
    // go through the run (TExecucao::Gravar), which gives their establishment.
    void GravarRegistro(const TRegistroEFD& reg) { armazem.GravarRegistro(reg); }
    void AdicionarErro(std::string_view reg, std::string_view mens) { cdsErros.AdicionarErro(reg, mens); }
    // A problem about a value written as it is into field `campo` of `reg`:
    // the layout check of the written file does not report it again.
    void AdicionarErro(std::string_view reg, std::string_view mens, std::string_view campo, std::string_view valor) {
        cdsErros.AdicionarErro(reg, mens, campo, valor);
    }

    TConfigInstalacao instalacao;
    TFiliais cdsFil;
    // The editable parameter record that the window and the command line fill
    // before a run; a run works from the copy it took when it started.
    TParametros cdsParams;
    bool carregandoParametros = false;
    TCaches caches;
    TListaErros cdsErros;
    TProgresso progresso;
    TArmazemRegistros armazem;

    // Block 0's billing-code object: made on first use, it keeps the
    // installation settings it read for the life of the program.
    std::shared_ptr<TProdutoFat> produtoFat;
    // Where Block 0 saves statement texts for support; empty: beside the
    // program, else in the user's data folder.
    std::vector<std::filesystem::path> pastasSql;

private:
    std::optional<db::Transaction> leitura_;
    std::unordered_map<std::string, std::unique_ptr<db::Statement>> consultas_;
};

}  // namespace sped
