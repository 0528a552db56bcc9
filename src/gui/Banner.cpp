/*
 * Paints the window's title strip: a horizontal blue gradient, a yellow rule along the bottom, the
 * bold title on the left and the italic subtitle on the right.
 */
#include "gui/Banner.h"

#include <QLinearGradient>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace sped::gui {

// The height is fixed, so layouts change only the width.
TBanner::TBanner(QWidget* pai) : QWidget(pai) { setFixedHeight(40); }

void TBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(rect().topLeft(), rect().topRight());
    fundo.setColorAt(0.0, QColor(0x0b, 0x3d, 0x6e));
    fundo.setColorAt(1.0, QColor(0x3f, 0x8f, 0xc9));
    p.fillRect(rect(), fundo);
    // A 3-pixel rule along the bottom edge.
    p.fillRect(QRect(0, height() - 3, width(), 3), QColor(0xf2, 0xb1, 0x34));

    QFont titulo = font();
    titulo.setPointSizeF(titulo.pointSizeF() * 1.6);
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(Qt::white);
    // Text is inset 14 pixels from each side and kept above the rule.
    const QRect area = rect().adjusted(14, 0, -14, -3);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, u"SPED - EFD Contribuições"_s);

    QFont subtitulo = font();
    subtitulo.setItalic(true);
    p.setFont(subtitulo);
    p.setPen(QColor(0xe8, 0xf1, 0xfa));
    p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, u"PIS/PASEP e COFINS"_s);
}

}  // namespace sped::gui
