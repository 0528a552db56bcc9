#pragma once
// The title strip across the top of the window.
#include <QWidget>

namespace sped::gui {

class TBanner : public QWidget {
    Q_OBJECT
public:
    explicit TBanner(QWidget* pai = nullptr);

protected:
    void paintEvent(QPaintEvent* evento) override;
};

}  // namespace sped::gui
