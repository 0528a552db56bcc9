#pragma once
// Enter moves the focus to the next control of a window, as Tab does, and
// the key goes no further. A list that is dropped down keeps its Enter: its
// pop-up is a window of its own, so the key never reaches this filter.
#include <QObject>
#include <functional>

class QWidget;

namespace sped::gui {

class TFiltroEnter : public QObject {
    Q_OBJECT
public:
    // `avancar` moves the focus (the window's focusNextPrevChild(true)).
    TFiltroEnter(QWidget* janela, std::function<void()> avancar);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QWidget* janela_;
    std::function<void()> avancar_;
};

}  // namespace sped::gui
