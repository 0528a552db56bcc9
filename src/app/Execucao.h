#pragma once
// One run of the generator: the parameters it was started with, everything
// the producers learn while they write one file (items and participants met,
// establishments already opened, the commercial units of the period, the
// inputs of Blocks M, P and 1, the current establishment) and the way its
// lines reach the store (Gravar). GerarArquivoSped builds a new one for every
// run, so a run never sees what the previous one left; what lives as long as
// the program (connection, caches, store, error list) stays in TdmPrinc.
#include <set>
#include <string>
#include <unordered_map>

#include "app/Caches.h"
#include "app/Parametros.h"
#include "block0/EstadoBloco0.h"
#include "block0/EstadoParticipantes.h"
#include "blockm/Acumuladores.h"
#include "blockp1/EstadoBloco1.h"
#include "support/DataHora.h"
#include "support/IdentidadesVistas.h"

namespace sped {

class TdmPrinc;
class TArmazemRegistros;
struct TRegistroEFD;

// The period of a run, as a value: first and last day.
struct TPeriodo {
    Dia inicio{};
    Dia fim{};

    // Bounds as the queries use them: first day 00:00:00, last day 23:59:59.
    DataHora Inicio() const;
    DataHora Fim() const;
};

// What the accumulators of Blocks M and P read of the parameter record.
TParametrosAcumulacao ParametrosAcumulacao(const TParametros& p);

class TExecucao {
public:
    // Takes a copy of the parameter record as it is now; the period and the
    // accumulators' parameters come from that copy. No establishment is
    // current until a TEscopoFilial names one. One run at a time per context: the
    // previous run must be gone before the next is made.
    explicit TExecucao(TdmPrinc& dm);
    ~TExecucao();
    TExecucao(const TExecucao&) = delete;
    TExecucao& operator=(const TExecucao&) = delete;

    // The parameters the run was started with.
    const TParametros parametros;
    const TPeriodo periodo;

    TEstadoBloco0 bloco0;
    TEstadoParticipantes participantes;
    TEstadoBloco1 bloco1;
    TAcumuladoresM blocoM;

    std::set<std::string> estabelecimentosEscritos;  // register code + CNPJ (C010, D010)
    // The fiscal identity of each document written (establishment, issuer,
    // participant, model, series, number, key) and how messages name it: the
    // same document under a second internal number is written once.
    TIdentidadesVistas documentosEscritos;
    std::string filiaisEmitidas;  // "-001-007": establishments whose 0140 was asked for
    TValor aliqIcmsInternaUF;     // internal ICMS rate of the declared establishment's state
    TUnidadesComerciais cdsUnComercNF;

    // Stores a line of the run, under the current establishment when the
    // register is kept per establishment; such a line with no establishment
    // current is a fault of its producer and raises std::logic_error. A stored C170 feeds blocoM: the
    // one place where the item lines reach Block M.
    void Gravar(const TRegistroEFD& reg);

    // The establishment under which Block 0 tables and Blocks C, D and P are
    // kept now: Gravar gives it with every line, and the store groups and
    // places the lines by it. 0 outside every TEscopoFilial; only the guard
    // below sets it.
    int filialAtual() const { return filial_; }

    // Puts the lines written while it lives under `codFilial`; the
    // establishment before it is back when it ends, whatever happened. The
    // code that writes an establishment's lines holds one for as long as it
    // writes them.
    class TEscopoFilial {
    public:
        TEscopoFilial(TExecucao& run, int codFilial) : run_(run), anterior_(run.filial_) { run_.filial_ = codFilial; }
        ~TEscopoFilial() { run_.filial_ = anterior_; }
        TEscopoFilial(const TEscopoFilial&) = delete;
        TEscopoFilial& operator=(const TEscopoFilial&) = delete;

    private:
        TExecucao& run_;
        int anterior_;
    };

private:
    TArmazemRegistros& armazem_;
    int filial_ = 0;
};

}  // namespace sped
