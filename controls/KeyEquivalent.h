#pragma once
// Key equivalents: a button answers a key (Return, Escape, a letter) pressed anywhere
// in its window, as dialogs expect of their OK and Cancel buttons. Any button takes
// part by holding its key equivalent in the property below.
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace KeyEquivalent {
inline constexpr const char* kProperty = "keyEquivalent";

void set(QAbstractButton* button, const QString& keyEquivalent);
QString of(const QAbstractButton* button);
// "\r" for Return and Enter, "\033" for Escape, otherwise the text the key types.
QString fromEvent(const QKeyEvent* event);
// Clicks the first visible, enabled button in `window` whose key equivalent is the
// key pressed; false when no button answers it.
bool perform(QWidget* window, const QKeyEvent* event);
}
