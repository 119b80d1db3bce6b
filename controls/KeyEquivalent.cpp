/*
 * Stores each button's key equivalent in a dynamic Qt property. For a key event, it turns the key
 * into the same string form and clicks the first matching button in the window that is visible
 * within it and enabled.
 */
#include "controls/KeyEquivalent.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

void KeyEquivalent::set(QAbstractButton* button, const QString& keyEquivalent) {
    button->setProperty(kProperty, keyEquivalent);
}

QString KeyEquivalent::of(const QAbstractButton* button) {
    return button->property(kProperty).toString();
}

QString KeyEquivalent::fromEvent(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\033");
    default: return event->text();
    }
}

bool KeyEquivalent::perform(QWidget* window, const QKeyEvent* event) {
    const QString key = fromEvent(event);
    // Returning early on an empty key stops buttons with no key equivalent, whose property reads
    // as empty, from matching.
    if (!window || key.isEmpty()) return false;
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (of(b) != key || !b->isVisibleTo(window) || !b->isEnabled()) continue;
        b->click();
        return true;
    }
    return false;
}
