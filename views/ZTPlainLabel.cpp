/*
 * Creates a QLabel under `parent` that shows `text` only as plain text. It can set a point size,
 * bold and a WindowText colour, and leaves the font or palette untouched when none of these is
 * given.
 */
#include "views/ZTPlainLabel.h"

QLabel* ZTPlainLabel(const QString& text, QWidget* parent, int points, bool bold, const QColor& colour) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (points > 0 || bold) {
        QFont f = l->font();
        if (points > 0) f.setPointSize(points);
        f.setBold(bold);
        l->setFont(f);
    }
    if (colour.isValid()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
    return l;
}
