/*
 * Starts the graphical program: calls UmaArenaDeMemoria before the QApplication exists, installs
 * translations, and returns what ExecutarPrograma returns, given the arguments after the program
 * name.
 */
#include <QApplication>

#include "gui/Inicio.h"
#include "gui/Mensagens.h"
#include "gui/Traducoes.h"
#include "support/Memoria.h"

int main(int argc, char** argv) {
    sped::UmaArenaDeMemoria();
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sped-efd-gui"));
    sped::gui::InstalarTraducoes(aplicacao);
    sped::gui::TMensagensQt mensagens;
    return sped::gui::ExecutarPrograma(aplicacao, QApplication::arguments().mid(1), mensagens);
}
