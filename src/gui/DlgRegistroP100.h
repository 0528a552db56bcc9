#pragma once
// "Registro P100": Block P on request, with its incidence, account and
// revenue code.
#include "gui/DialogoRegistro.h"

namespace sped::gui {

class TdlgRegistroP100 : public TDialogoRegistro {
    Q_OBJECT
public:
    TdlgRegistroP100(QWidget* pai, TVinculos& vinculos);
};

}  // namespace sped::gui
