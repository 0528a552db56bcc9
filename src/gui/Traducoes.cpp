/*
 * Sets Brazilian Portuguese as the default locale and loads Qt's own translation files for it.
 */
#include "gui/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace sped::gui {

bool InstalarTraducoes(QCoreApplication& aplicacao) {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool carregou = false;
    // Both module names are tried. A translator that fails to load or install is deleted, and the
    // result is true when at least one was installed.
    for (const QString& modulo : {u"qtbase"_s, u"qt"_s}) {
        auto* traducao = new QTranslator(&aplicacao);
        if (traducao->load(brasil, modulo, u"_"_s, pasta) && QCoreApplication::installTranslator(traducao))
            carregou = true;
        else
            delete traducao;
    }
    return carregou;
}

}  // namespace sped::gui
