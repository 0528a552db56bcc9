#include "gui/AbrirDesktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <stdexcept>

#include "gui/TextoQt.h"

using namespace Qt::StringLiterals;

namespace sped::gui {

void AbrirNoDesktop(const std::filesystem::path& caminho) {
    const QString nome = QString::fromStdString(caminho.string());
    // xdg-open ends once the program it chose has started; its status tells
    // whether one was found (QDesktopServices does not wait for it).
    auto* processo = new QProcess(QCoreApplication::instance());
    processo->setProgram(u"xdg-open"_s);
    processo->setArguments({nome});
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    processo->start();
    if (!processo->waitForStarted(5000)) {
        processo->deleteLater();
        throw std::runtime_error(ParaCp1252(
            u"Não foi possível abrir \"%1\": o programa xdg-open, que abre arquivos no ambiente gráfico, não foi "
            u"encontrado. Abra-o pelo gerenciador de arquivos."_s.arg(nome)));
    }
    if (!processo->waitForFinished(10000)) {
        // Still running (a program kept in the foreground): it opened.
        QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
        return;
    }
    processo->deleteLater();
    if (processo->exitStatus() != QProcess::NormalExit || processo->exitCode() != 0)
        throw std::runtime_error(ParaCp1252(
            u"Não foi possível abrir \"%1\": nenhum programa do ambiente gráfico o abriu (xdg-open terminou com o "
            u"código %2). Abra-o com um editor de texto ou pelo gerenciador de arquivos."_s.arg(nome)
                .arg(processo->exitCode())));
}

}  // namespace sped::gui
