/*
 * Converts between Windows-1252 bytes and QString, passing through UTF-8 in both directions.
 */
#include "gui/TextoQt.h"

#include "support/Codificacao.h"

namespace sped::gui {

QString ParaQString(std::string_view cp1252) { return QString::fromStdString(Cp1252ParaUtf8(cp1252)); }

std::string ParaCp1252(const QString& texto) { return Utf8ParaCp1252(texto.toStdString()); }

}  // namespace sped::gui
