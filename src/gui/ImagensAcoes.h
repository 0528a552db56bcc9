#pragma once
// The pictures of the buttons, chosen by action name ("EXECUTAR", "NOVO",
// "ABRIR_JANELA", "FECHAR", and "PASTA" and "SALVAR" for the folder chooser
// and the PDF); the style's standard icons serve.
#include <QIcon>
#include <string_view>

namespace sped::gui {

QIcon IconeAcao(std::string_view acao);

}  // namespace sped::gui
