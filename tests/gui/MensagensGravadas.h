/*
 * Records instead of displaying: each message goes into mostradas and each question into
 * perguntas, and every question is answered with resposta, which is true unless a test sets it.
 */
#pragma once
// Message boxes that only record what they were asked to show.
#include <QString>
#include <vector>

#include "gui/Mensagens.h"

namespace sped::gui::teste {

class TMensagensGravadas : public TMensagens {
public:
    struct Mensagem {
        Tipo tipo;
        QString titulo;
        QString texto;
    };

    void Mostrar(QWidget*, Tipo tipo, const QString& titulo, const QString& texto) override {
        mostradas.push_back({tipo, titulo, texto});
    }
    bool Perguntar(QWidget*, const QString& titulo, const QString& texto) override {
        // Questions carry no kind of their own, so they are stored as Informacao.
        perguntas.push_back({Tipo::Informacao, titulo, texto});
        return resposta;
    }

    std::vector<Mensagem> mostradas;
    std::vector<Mensagem> perguntas;
    bool resposta = true;
};

}  // namespace sped::gui::teste
