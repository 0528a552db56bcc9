#pragma once
// A test's run and the establishment its lines go under, as the producers
// hold them.
#include <memory>
#include <optional>

#include "app/DPrinc.h"
#include "app/Execucao.h"
#include "app/Geracao.h"
#include "block0/Bloco0.h"

namespace sped::test {

class TRunTeste {
public:
    // A new run with the parameters as they are now (the previous one and
    // its establishment end first).
    TExecucao& Nova(TdmPrinc& dm) {
        Terminar();
        run_ = PrepararGeracao(dm);
        return *run_;
    }
    TExecucao& Run() { return *run_; }
    // What a producer does as it starts an establishment's document: the
    // lines written from here on go under `codFilial` (until the next call or
    // the run's end), and its 0140 is written once per run.
    void Estabelecimento(TdmPrinc& dm, int codFilial) {
        NaFilial(codFilial);
        GerarReg0140(dm, *run_, codFilial);
    }
    // The lines written from here on go under `codFilial`, no 0140 written.
    void NaFilial(int codFilial) {
        escopo_.reset();
        escopo_.emplace(*run_, codFilial);
    }
    void Terminar() {
        escopo_.reset();
        run_.reset();
    }

private:
    std::unique_ptr<TExecucao> run_;
    // Declared after run_: it ends first.
    std::optional<TExecucao::TEscopoFilial> escopo_;
};

}  // namespace sped::test
