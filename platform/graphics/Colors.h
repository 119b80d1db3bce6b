#pragma once
// Colours as the drawing code writes them: components as fractions, grey levels as a
// single white value. Calibrated and device colours are the same here (the screen's
// colour space); the two names are kept so drawing code reads like its description.
#include <QColor>

namespace Colors {
inline QColor rgb(qreal r, qreal g, qreal b, qreal a = 1.0) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
inline QColor calibrated(qreal r, qreal g, qreal b, qreal a = 1.0) { return rgb(r, g, b, a); }
inline QColor device(qreal r, qreal g, qreal b, qreal a = 1.0) { return rgb(r, g, b, a); }
inline QColor white(qreal w, qreal a = 1.0) { return rgb(w, w, w, a); }
// 8-bit components over 255.
inline QColor rgb255(int r, int g, int b, qreal a = 1.0) { return rgb(r / 255.0, g / 255.0, b / 255.0, a); }

inline QColor black() { return white(0.0); }
inline QColor darkGray() { return white(1.0 / 3.0); }
inline QColor gray() { return white(0.5); }
inline QColor lightGray() { return white(2.0 / 3.0); }
inline QColor whiteColor() { return white(1.0); }
inline QColor clear() { return white(0.0, 0.0); }
}
