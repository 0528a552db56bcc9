#include <QApplication>

#include "gui/Inicio.h"
#include "gui/Mensagens.h"
#include "gui/Traducoes.h"

int main(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sped-efd-gui"));
    sped::gui::InstalarTraducoes(aplicacao);
    sped::gui::TMensagensQt mensagens;
    return sped::gui::ExecutarPrograma(aplicacao, QApplication::arguments().mid(1), mensagens);
}
