#pragma once
// The small modal dialogs of the window (registers P100 and 1010): a check
// box that asks for the register, a group with its fields, which the check
// box's click enables or disables (the group starts disabled), and "Fechar".
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace sped::gui {

class TVinculos;

class TDialogoRegistro : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally; returns when it is closed.
    void Mostrar();

    QCheckBox* marcador() const { return marcador_; }
    QGroupBox* grupo() const { return grupo_; }
    QPushButton* botaoFechar() const { return fechar_; }

protected:
    // `campoMarcador` is the "S"/"N" field of the check box.
    TDialogoRegistro(QWidget* pai, TVinculos& vinculos, const QString& titulo, const QString& textoMarcador,
                     const char* campoMarcador);

    TVinculos& vinculos_;

private:
    QCheckBox* marcador_;
    QGroupBox* grupo_;
    QPushButton* fechar_;
};

}  // namespace sped::gui
