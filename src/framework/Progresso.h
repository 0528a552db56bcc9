#pragma once
// Progress of a run: the producers set the range and advance; whoever shows it
// (window, terminal) sets the handler. Every step is also where a run that
// was asked to stop (framework/Interrupcao.h) stops.
#include <functional>
#include <string>

#include "framework/Interrupcao.h"

namespace sped {

class TProgresso {
public:
    using Handler = std::function<void(const TProgresso&)>;

    int minimo = 0;
    int maximo = 0;
    int posicao = 0;

    const std::string& texto() const { return texto_; }

    // Raises ErroInterrompido when the run was asked to stop.
    void Avancar(int n = 1) {
        VerificarInterrupcao();
        posicao += n;
        Notificar();
    }
    void SetTexto(std::string texto) {
        texto_ = std::move(texto);
        Notificar();
    }
    void SetHandler(Handler h) { handler_ = std::move(h); }

private:
    void Notificar() const {
        if (handler_) handler_(*this);
    }
    std::string texto_;
    Handler handler_;
};

}  // namespace sped
