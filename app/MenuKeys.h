#pragma once
// The keys of the main window's menus, from every window of the program. The menu bar
// lives in the main window, so its shortcuts would otherwise fire only while that window
// is in front; the Subtitles window, the inspectors, the tool windows and the full-screen
// movie reach them too. A plain key (Space, "." and ",") stays with a button, pop-up,
// slider or spin box that has the focus in another window, where it already means
// something. The entries are carried by every window, so that they answer while the
// main window is hidden (the movie in full screen).
//
// The Edit menu offers undo, redo, cut, copy, paste and select all for the focused
// field of whichever window is in front: each entry presses its standard key there, so
// the field does exactly what the key does. Its keys are only named in the menu: the
// fields take them themselves, and a registered shortcut would take Paste or Select All
// away from the views that handle them on their own.
#include <QObject>
#include <QList>
#include <QPointer>
#include <QSet>

class QAction;
class QKeyCombination;
class QMenu;
class QWidget;

class MenuKeys : public QObject {
    Q_OBJECT
public:
    // `mainWindow`: the window of the menu bar, whose keys stay as they are.
    explicit MenuKeys(QWidget* mainWindow);
    ~MenuKeys() override;

    // Makes the action's shortcut work from every window.
    void reachFromEveryWindow(QAction* action);
    // Fills an (empty) Edit menu.
    static void fillEditMenu(QMenu* menu);

    // Whether the focused widget keeps a plain key instead of the menu.
    bool focusKeepsKey(QWidget* focus, QKeyCombination key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_mainWindow;
    QSet<int> m_plainKeys;
    QList<QPointer<QAction>> m_actions;
};
