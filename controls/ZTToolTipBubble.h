#pragma once
// The dark one-line bubble the hover tool-tip buttons show under themselves, in an
// attached pop-over (arrow on its top edge near the left end, pointing up at the
// button), fading in and out.
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;
#include "views/ZTProToolTipWindow.h"

namespace ZTToolTipBubble {
// The bubble's label: white 10-point text on nothing, `extraWidth` wider than the
// text; null for an empty text.
QLabel* tooltipView(const QString& text, double extraWidth);
// Shows the bubble for `button` with the arrow's tip at `point` (the button's window's
// coordinates); null when the text is empty.
ZTProToolTipWindow* show(QWidget* button, const QString& text, const QPoint& point, double extraWidth, double alpha);
// Fades the bubble out and lets it go; nothing for null.
void hide(QPointer<ZTProToolTipWindow>& bubble);
}
