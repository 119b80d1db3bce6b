// The chapter list of the project pane as the user adds chapters by hand: however long
// the list, the new chapter's row is brought into view with its title editor open, so
// the name typed next is seen where it goes; and a name still being typed when the
// next chapter is added stays with the chapter it was typed for.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "project/MovieProjectViewController.h"
#include "controls/ZTProHeaderTabButton.h"
#include "player/ZTQTMovieView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The title editor open in the list, if any.
QLineEdit* openEditor(QTableWidget* table) {
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}
}  // namespace

TEST_F(ProjectPaneTest, ANewChapterIsScrolledIntoViewAndKeepsTheNameTypedForIt) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    QApplication::processEvents();
    QTableWidget* table = c->chapterTableView();
    ZTQTMovieView* view = c->movieView();
    auto titles = [&] {
        QStringList out;
        for (size_t i = 0; i < c->chapterArray().size(); ++i) out << c->chapterArray().at(i)["title"].toString();
        return out;
    };
    // More chapters than the list shows at once, each one frame after the last and named
    // as it comes.
    ASSERT_TRUE(waitMove(view, [&] { view->moveToPlayedFrame(0); }));
    const int frames = 12;
    for (int n = 1; n <= frames; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(waitMove(view, [&] { c->stepForwardAction(); }));
        addChapter(c);
        ASSERT_EQ(table->rowCount(), n);
        QLineEdit* editor = openEditor(table);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), ZTLocalizedString("untitled"));
        EXPECT_TRUE(table->viewport()->rect().contains(editor->geometry()))
            << "editor at " << editor->geometry().top() << " in a list " << table->viewport()->height() << " high";
        EXPECT_TRUE(table->viewport()->rect().contains(table->visualItemRect(table->item(n - 1, 0))));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Scene %1").arg(n));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the list takes the typed title from the event loop
        EXPECT_EQ(openEditor(table), nullptr);
    }
    EXPECT_GT(table->rowCount() * table->rowHeight(0), table->viewport()->height()) << "the list must overflow";
    QStringList expected;
    for (int n = 1; n <= frames; ++n) expected << QStringLiteral("Scene %1").arg(n);
    EXPECT_EQ(titles(), expected);

    // A chapter later in the movie, its name typed but not yet confirmed, then one before
    // all the others: the typed name stays with its own chapter.
    ASSERT_TRUE(waitMove(view, [&] { c->stepForwardAction(); }));
    addChapter(c);
    QLineEdit* editor = openEditor(table);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Late"));
    ASSERT_TRUE(waitMove(view, [&] { view->moveToPlayedFrame(0); }));
    addChapter(c);
    expected.prepend(ZTLocalizedString("untitled"));
    expected << QStringLiteral("Late");
    EXPECT_EQ(titles(), expected);
    editor = openEditor(table);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), ZTLocalizedString("untitled"));
    EXPECT_TRUE(table->viewport()->rect().contains(editor->geometry()));
}
