#pragma once
// Message boxes behind an interface, so that tests can record what the
// operator would have seen and answer the questions.
#include <QString>

class QWidget;

namespace sped::gui {

class TMensagens {
public:
    enum class Tipo { Informacao, Aviso, Erro, Critico };

    virtual ~TMensagens() = default;
    virtual void Mostrar(QWidget* pai, Tipo tipo, const QString& titulo, const QString& texto) = 0;
    // Yes/No; true for Yes.
    virtual bool Perguntar(QWidget* pai, const QString& titulo, const QString& texto) = 0;
};

// The real boxes (QMessageBox), modal, with an OK button.
class TMensagensQt : public TMensagens {
public:
    void Mostrar(QWidget* pai, Tipo tipo, const QString& titulo, const QString& texto) override;
    bool Perguntar(QWidget* pai, const QString& titulo, const QString& texto) override;
};

}  // namespace sped::gui
