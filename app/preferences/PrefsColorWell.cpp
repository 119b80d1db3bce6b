/*
 * Draws a clickable colour swatch and lets the user replace its colour through chooser() or the
 * colour dialog, emitting colorChosen for each accepted pick.
 */
#include "app/preferences/PrefsColorWell.h"

#include <QColorDialog>
#include <QPainter>

PrefsColorWell::PrefsColorWell(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &PrefsColorWell::choose);
}

std::function<QColor(const QColor&, QWidget*)>& PrefsColorWell::chooser() {
    static std::function<QColor(const QColor&, QWidget*)> hook;
    return hook;
}

void PrefsColorWell::setColor(const QColor& color) {
    // An invalid colour is ignored, and an equal one skips the repaint.
    if (!color.isValid() || color == mColor) return;
    mColor = color;
    update();
}

void PrefsColorWell::choose() {
    const QColor picked = chooser() ? chooser()(mColor, this)
                                    : QColorDialog::getColor(mColor, this, QString(), QColorDialog::ShowAlphaChannel);
    // An invalid answer means the choice was cancelled, so nothing changes and no signal is sent.
    if (!picked.isValid()) return;
    setColor(picked);
    // Sent even when the pick equals the current colour.
    emit colorChosen(picked);
}

void PrefsColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(frame, palette().color(QPalette::Button));
    // The swatch sits 4 pixels inside the frame. The checks are 5-pixel cells that alternate white
    // and light grey by the parity of column plus row (cell (1,0) is grey), trimmed at the
    // swatch's edges.
    const QRect swatch = frame.adjusted(4, 4, -3, -3);
    // Checks under the colour, so its transparency shows.
    for (int y = swatch.top(); y <= swatch.bottom(); y += 5)
        for (int x = swatch.left(); x <= swatch.right(); x += 5)
            p.fillRect(QRect(x, y, 5, 5).intersected(swatch), ((x - swatch.left()) / 5 + (y - swatch.top()) / 5) % 2 ? Qt::lightGray : Qt::white);
    p.fillRect(swatch, mColor);
    // The frame takes the highlight colour while the button is held down.
    p.setPen(palette().color(isDown() ? QPalette::Highlight : QPalette::Mid));
    p.drawRect(frame);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
