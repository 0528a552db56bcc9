#pragma once
// The run context: the ERP connection, the parameter record, the
// establishments, the reference caches, the register store, the error list,
// the progress object and the state of a run. The logic of each part of the
// file lives in its own unit and works on this context.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Caches.h"
#include "app/Filiais.h"
#include "app/Parametros.h"
#include "block0/EstadoBloco0.h"
#include "block0/EstadoParticipantes.h"
#include "blockp1/EstadoBloco1.h"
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

    std::string FiltroFiliais(std::string_view coluna) const { return sped::FiltroFiliais(cdsParams, coluna); }
    const TFilial* FilialDeclarada() const { return cdsFil.Localizar(cdsParams.FILIAL); }

    void GravarRegistro(const TRegistroEFD& reg) { armazem.GravarRegistro(reg); }
    void AdicionarErro(std::string_view reg, std::string_view mens) { cdsErros.AdicionarErro(reg, mens); }
    int& filialAtual() { return armazem.filialAtual; }

    // Period bounds as the queries use them: first day 00:00:00, last day
    // 23:59:59.
    DataHora InicioPeriodo() const;
    DataHora FimPeriodo() const;

    TConfigInstalacao instalacao;
    TFiliais cdsFil;
    TParametros cdsParams;
    bool carregandoParametros = false;
    TCaches caches;
    TUnidadesComerciais cdsUnComercNF;
    TListaErros cdsErros;
    TProgresso progresso;
    TArmazemRegistros armazem;

    // Run state, reset by the run's set-up.
    std::set<std::string> estabelecimentosEscritos;  // register code + CNPJ (C010, D010)
    std::string filiaisEmitidas;                     // "-001-007": establishments whose 0140 was asked for
    double aliqIcmsInternaUF = 0;                    // internal ICMS rate of the declared establishment's state
    TEstadoBloco0 bloco0;
    TEstadoParticipantes participantes;
    TEstadoBloco1 bloco1;

private:
    std::optional<db::Transaction> leitura_;
    std::unordered_map<std::string, std::unique_ptr<db::Statement>> consultas_;
};

}  // namespace sped
