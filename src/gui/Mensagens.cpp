/*
 * Shows the operator's messages and questions as modal QMessageBox calls, which return when the
 * box closes.
 */
#include "gui/Mensagens.h"

#include <QMessageBox>

namespace sped::gui {

void TMensagensQt::Mostrar(QWidget* pai, Tipo tipo, const QString& titulo, const QString& texto) {
    switch (tipo) {
        case Tipo::Informacao:
            QMessageBox::information(pai, titulo, texto);
            break;
        case Tipo::Aviso:
            QMessageBox::warning(pai, titulo, texto);
            break;
        case Tipo::Erro:
        // Erro and Critico look the same to the operator, because both use the critical box.
        case Tipo::Critico:
            QMessageBox::critical(pai, titulo, texto);
            break;
    }
}

bool TMensagensQt::Perguntar(QWidget* pai, const QString& titulo, const QString& texto) {
    // No is the default button, so pressing Enter answers No; only Yes gives true.
    return QMessageBox::question(pai, titulo, texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace sped::gui
