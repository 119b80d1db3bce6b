// The menus' keys from the other windows of the program: the Subtitles window in front,
// then the movie in full screen. Every key a menu shows reaches its entry; Space pauses
// and plays the movie from both; a button that has the focus keeps Space; the Edit menu
// works on the focused field of the window in front.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "controls/SearchField.h"
#include "subtitles/editor/SubtitleController.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// In front, with no field holding the keys.
bool bringToFront(QWidget* window) {
    window->raise();
    if (QWidget* focus = window->focusWidget()) focus->clearFocus();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    return QApplication::activeWindow() == window;
}

// The keys a user presses in the window in front.
void press(QWidget* window, const QKeySequence& keys) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, keys[0].key(), keys[0].keyboardModifiers());
    QApplication::processEvents();
}

// Every entry of the menu bar (submenus included) that shows a key.
QList<QAction*> entriesWithKeys(QMenuBar* bar) {
    QList<QAction*> found;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        emit menu->aboutToShow();  // the Control menu fills itself here
        for (QAction* a : menu->actions()) {
            if (a->menu()) walk(a->menu());
            else if (!a->shortcut().isEmpty()) found << a;
        }
    };
    for (QMenu* m : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) walk(m);
    return found;
}
}  // namespace

TEST_F(ProjectPaneTest, EveryMenuKeyWorksWhileTheSubtitlesWindowIsInFront) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ZTQTMovieView* view = c->movieView();
    SubtitleController* editor = clickSubtitleTab();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(bringToFront(editor));

    // Space plays and pauses the movie from the Subtitles window.
    const bool wasPlaying = view->isPlaying();
    press(editor, QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(waitFor([&] { return view->isPlaying() != wasPlaying; }));
    press(editor, QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(waitFor([&] { return view->isPlaying() == wasPlaying; }));

    // A button with the focus keeps Space: it is pressed, the movie goes on as it was.
    auto* button = new QPushButton(QStringLiteral("Keeps Space"), editor);
    button->show();
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    press(editor, QKeySequence(Qt::Key_Space));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(view->isPlaying(), wasPlaying);
    delete button;

    // Every other entry that shows a key answers it (its work is not what is looked at
    // here: the entries are cut off from it, so nothing opens, quits or moves).
    const QList<QAction*> entries = entriesWithKeys(browser->mainWindow()->menuBar());
    ASSERT_GE(entries.size(), 15);
    for (QAction* a : entries) QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    for (QAction* a : entries) {
        if (!a->isEnabled()) a->setEnabled(true);
        QSignalSpy triggered(a, &QAction::triggered);
        ASSERT_TRUE(bringToFront(editor));
        press(editor, a->shortcut());
        EXPECT_EQ(triggered.count(), 1) << a->objectName().toStdString() << " " << a->shortcut().toString().toStdString();
    }
    editor->close();
    QApplication::processEvents();
}

TEST_F(ProjectPaneTest, SpaceAndTheMovieKeysWorkInFullScreen) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ZTQTMovieView* view = c->movieView();
    if (view->isPlaying()) controlItem("PlayAndPauseWithShortCut")->trigger();
    ASSERT_TRUE(waitFor([view] { return !view->isPlaying(); }));
    controlItem("EnterFullScreen")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(view->isInFullScreenMode());
    ASSERT_TRUE(view->isWindow());
    ASSERT_TRUE(bringToFront(view));
    // The panel is there at entry.
    ASSERT_NE(view->fullScreenControlView(), nullptr);
    EXPECT_TRUE(view->fullScreenControlView()->isVisible());

    press(view, QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(waitFor([view] { return view->isPlaying(); }));
    press(view, QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(waitFor([view] { return !view->isPlaying(); }));
    // Ctrl+End and Ctrl+Home move the movie as in the window.
    const qint64 start = view->currentTime().value;
    press(view, QKeySequence(Qt::CTRL | Qt::Key_End));
    EXPECT_TRUE(waitFor([&] { return view->currentTime().value > start; }));
    press(view, QKeySequence(Qt::CTRL | Qt::Key_Home));
    EXPECT_TRUE(waitFor([&] { return view->currentTime().value == 0; }));
    // The panel hides after a while without the mouse and comes back when it moves.
    QWidget* panel = view->fullScreenControlView();
    EXPECT_TRUE(waitFor([panel] { return !panel->isVisible(); }));
    QMouseEvent moved(QEvent::MouseMove, QPointF(40, 40), view->mapToGlobal(QPointF(40, 40)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &moved);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(view->isMouseTimerActive());
    // Ctrl+F leaves full screen again.
    press(view, QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(waitFor([view] { return !view->isInFullScreenMode(); }));
}

TEST_F(ProjectPaneTest, TheEditMenuWorksOnTheFocusedFieldOfTheWindowInFront) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    ASSERT_NE(openProject(QStringLiteral("M1")), nullptr);
    SubtitleController* editor = clickSubtitleTab();
    ASSERT_NE(editor, nullptr);
    QLineEdit* field = editor->searchField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(bringToFront(editor));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("night"));
    ASSERT_EQ(field->text(), QStringLiteral("night"));

    QMenu* edit = browser->menuNamed(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    auto entry = [edit](const char* name) {
        QAction* a = edit->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };
    // Each entry names its key in the menu.
    for (const auto& [name, key] : {std::pair{"EditUndo", QKeySequence::Undo}, std::pair{"EditCut", QKeySequence::Cut},
                                    std::pair{"EditCopy", QKeySequence::Copy}, std::pair{"EditPaste", QKeySequence::Paste},
                                    std::pair{"EditSelectAll", QKeySequence::SelectAll}})
        EXPECT_TRUE(entry(name)->text().endsWith(QKeySequence(key).toString(QKeySequence::NativeText))) << name;

    entry("EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("night"));
    entry("EditCut")->trigger();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("night"));
    entry("EditUndo")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("night"));
    entry("EditRedo")->trigger();
    EXPECT_EQ(field->text(), QString());
    entry("EditPaste")->trigger();
    entry("EditPaste")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("nightnight"));
    entry("EditSelectAll")->trigger();
    QApplication::clipboard()->clear();
    entry("EditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("nightnight"));
    editor->close();
    QApplication::processEvents();
}
