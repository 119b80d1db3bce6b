#pragma once
// A label for user and file text: always plain text, never read as markup.
#include <QColor>
#include <QLabel>

// `points` <= 0 keeps the inherited font size; an invalid `colour` keeps the palette's.
// Without a size and bold the label keeps the font it inherits, weight included.
QLabel* ZTPlainLabel(const QString& text, QWidget* parent, int points = 0, bool bold = false, const QColor& colour = QColor());
