#pragma once
// Qt's own texts (dialog buttons, the print preview, the file chooser, the
// calendar) in Portuguese.
class QCoreApplication;

namespace sped::gui {

// Loads Qt's Brazilian Portuguese translations from Qt's translations folder
// and sets the Brazilian locale for dates and numbers; false when the
// translations are not installed.
bool InstalarTraducoes(QCoreApplication& aplicacao);

}  // namespace sped::gui
