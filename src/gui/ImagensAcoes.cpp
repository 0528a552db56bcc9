/*
 * Maps an action name to one of the current style's standard icons.
 */
#include "gui/ImagensAcoes.h"

#include <QApplication>
#include <QStyle>

namespace sped::gui {

QIcon IconeAcao(std::string_view acao) {
    QStyle::StandardPixmap figura = QStyle::SP_CustomBase;
    if (acao == "EXECUTAR")
        figura = QStyle::SP_MediaPlay;
    else if (acao == "NOVO")
        figura = QStyle::SP_FileIcon;
    else if (acao == "ABRIR_JANELA")
        figura = QStyle::SP_TitleBarNormalButton;
    else if (acao == "FECHAR")
        figura = QStyle::SP_DialogCloseButton;
    else if (acao == "PASTA")
        figura = QStyle::SP_DirOpenIcon;
    else if (acao == "SALVAR")
        figura = QStyle::SP_DialogSaveButton;
    // SP_CustomBase marks that no name matched, so an empty QIcon is returned without asking the
    // style.
    if (figura == QStyle::SP_CustomBase) return {};
    return QApplication::style()->standardIcon(figura);
}

}  // namespace sped::gui
