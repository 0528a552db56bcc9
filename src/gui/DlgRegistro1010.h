#pragma once
// "Registro 1010": the judicial process of register 1010 and the options of
// register 1011.
#include "gui/DialogoRegistro.h"

namespace sped::gui {

class TdlgRegistro1010 : public TDialogoRegistro {
    Q_OBJECT
public:
    TdlgRegistro1010(QWidget* pai, TVinculos& vinculos);
};

}  // namespace sped::gui
