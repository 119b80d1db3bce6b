#include "app/MenuKeys.h"

#include "utilities/ZTFunctions.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace {
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Presses the standard key in the focused widget of the window in front.
void pressInFocus(QKeySequence::StandardKey which) {
    QWidget* focus = QApplication::focusWidget();
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(which);
    if (!focus || bindings.isEmpty() || bindings.first().isEmpty()) return;
    const QKeyCombination combo = bindings.first()[0];
    QKeyEvent press(QEvent::KeyPress, int(combo.key()), combo.keyboardModifiers());
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, int(combo.key()), combo.keyboardModifiers());
    QApplication::sendEvent(focus, &release);
}
}  // namespace

MenuKeys::MenuKeys(QWidget* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow) {
    qApp->installEventFilter(this);
}

MenuKeys::~MenuKeys() {
    if (qApp) qApp->removeEventFilter(this);
}

void MenuKeys::reachFromEveryWindow(QAction* action) {
    action->setShortcutContext(Qt::ApplicationShortcut);
    m_actions << action;
    for (const QKeySequence& keys : action->shortcuts())
        if (keys.count() == 1 && !(keys[0].keyboardModifiers() & kCommandModifiers)) m_plainKeys.insert(int(keys[0].key()));
}

void MenuKeys::fillEditMenu(QMenu* menu) {
    const struct {
        const char* key;
        QKeySequence::StandardKey which;
    } entries[] = {
        {"EditUndo", QKeySequence::Undo}, {"EditRedo", QKeySequence::Redo},   {nullptr, QKeySequence::UnknownKey},
        {"EditCut", QKeySequence::Cut},   {"EditCopy", QKeySequence::Copy},   {"EditPaste", QKeySequence::Paste},
        {nullptr, QKeySequence::UnknownKey}, {"EditSelectAll", QKeySequence::SelectAll},
    };
    for (const auto& e : entries) {
        if (!e.key) {
            menu->addSeparator();
            continue;
        }
        // The key after the tab is shown in the menu's shortcut column.
        const QString keys = QKeySequence(e.which).toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(ZTLocalizedString(e.key) + QLatin1Char('\t') + keys);
        a->setObjectName(QString::fromLatin1(e.key));
        const QKeySequence::StandardKey which = e.which;
        QObject::connect(a, &QAction::triggered, menu, [which] { pressInFocus(which); });
    }
}

bool MenuKeys::focusKeepsKey(QWidget* focus, QKeyCombination key) const {
    if (!focus || focus->window() == m_mainWindow) return false;
    if (key.keyboardModifiers() & kCommandModifiers || !m_plainKeys.contains(int(key.key()))) return false;
    return qobject_cast<QAbstractButton*>(focus) || qobject_cast<QComboBox*>(focus) ||
           qobject_cast<QAbstractSlider*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // A menu's shortcut counts only while a widget it belongs to is visible; the menu
        // bar is not while the movie plays in full screen (its window is hidden), so
        // every other window carries the entries too.
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window != m_mainWindow && !(window->windowType() == Qt::Popup) &&
            !(window->windowType() == Qt::ToolTip)) {
            for (QAction* a : std::as_const(m_actions))
                if (a && !window->actions().contains(a)) window->addAction(a);
        }
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (focusKeepsKey(static_cast<QWidget*>(watched), key->keyCombination())) {
            // Accepted: the key goes to the widget, not to the menu.
            key->accept();
            return true;
        }
    }
    return false;
}
