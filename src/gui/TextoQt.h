#pragma once
// The core keeps its text as Windows-1252 bytes; Qt keeps it as UTF-16. Every
// text that crosses between them goes through these two.
#include <QString>
#include <string>
#include <string_view>

namespace sped::gui {

QString ParaQString(std::string_view cp1252);
std::string ParaCp1252(const QString& texto);

}  // namespace sped::gui
