/*
 * Builds a plain-text label and wraps it in a ZTProToolTipWindow styled as a small dark bubble
 * with an arrow, then fades it in. hide fades the bubble out and clears the caller's pointer. The
 * caller keeps the window that show returns and passes it to hide later.
 */
#include "controls/ZTToolTipBubble.h"

#include "views/ZTProToolTipWindow.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace ZTToolTipBubble {
QLabel* tooltipView(const QString& text, double extraWidth) {
    // Empty text gives no label.
    if (text.isEmpty()) return nullptr;
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(10.0);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setText(text);
    const QFontMetricsF fm(font);
    // Twelve points high as drawn on the original's font; never less than a line here.
    const double h = std::max(12.0, std::ceil(fm.height()));
    // The width is the text's advance plus extraWidth, rounded up; 40.2 + 5.5 gives 46.
    label->resize(int(std::ceil(fm.horizontalAdvance(text) + extraWidth)), int(h));
    return label;
}

ZTProToolTipWindow* show(QWidget* button, const QString& text, const QPoint& point, double extraWidth, double alpha) {
    QLabel* label = tooltipView(text, extraWidth);
    ZTProToolTipWindow* bubble = ZTProToolTipWindow::create(label, point, button->window(), 11, 1.0);
    // A null window from create is passed back as null.
    if (!bubble) return nullptr;
    bubble->setAttribute(Qt::WA_ShowWithoutActivating);
    // The bubble takes no focus and lets the mouse pass through to whatever is under it.
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    bubble->setViewMargin(3.0);
    bubble->setBorderWidth(0.0);
    // alpha sets only the black background's opacity.
    bubble->setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(alpha)));
    bubble->setArrowBaseWidth(0.0);
    bubble->setArrowHeight(3.0);
    bubble->setHasArrow(2.0);
    bubble->setCornerRadius(4.0);
    bubble->fadeIn();
    return bubble;
}

void hide(QPointer<ZTProToolTipWindow>& bubble) {
    if (bubble) bubble->fadeOut();
    // The pointer is cleared at once, before the fade ends, so the caller no longer holds the
    // window.
    bubble = nullptr;
}
}
