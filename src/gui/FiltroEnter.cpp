#include "gui/FiltroEnter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sped::gui {

TFiltroEnter::TFiltroEnter(QWidget* janela, std::function<void()> avancar)
    : QObject(janela), janela_(janela), avancar_(std::move(avancar)) {
    // On the application, so that every control of the window is seen,
    // those created later too.
    qApp->installEventFilter(this);
}

bool TFiltroEnter::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress || !alvo->isWidgetType()) return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
    if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (static_cast<QWidget*>(alvo)->window() != janela_) return false;
    avancar_();
    return true;
}

}  // namespace sped::gui
