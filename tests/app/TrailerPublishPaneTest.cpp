// The trailer pane's Publish tab in the real main window (offscreen), driven as a user
// drives it: elements are added from the add menu, typed into and ticked, dragged
// into place, removed (never the header or footer) and restyled from the theme menu;
// the pane is left and opened again. Results are checked in the trailer's page file.
#include "tests/app/ProjectPaneFixture.h"

#include "trailer/MovieTrailerPublishView.h"
#include "trailer/MovieTrailerTemplateViews.h"
#include "trailer/MovieTrailerViewController.h"
#include "trailer/MovieTrailerWebItem.h"
#include "trailer/TrailerPagePublisher.h"
#include "app/content/TrailerPaneHost.h"

#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "views/ZTCollectionView.h"
#include "controls/ZTProCheckboxButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

namespace {

class TrailerPublishPaneTest : public ProjectPaneTest {
protected:
    void SetUp() override {
        MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
        const QString movie = MovieFixtures::make(
            QStringLiteral("publish_pane_grey.mov"),
            {"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
        openLibrary({{QStringLiteral("M1"), movie}}, Value(), 2);
        if (HasFatalFailure()) return;
        item = ZTItem(record("M1"));
        QDir().mkpath(item.trailerPath());
    }
    // Opens the movie's trailer from its Edit button and goes to the Publish tab.
    MovieTrailerPublishView* openPublishTab() {
        MovieTrailerViewController* c = clickEditTrailer(QStringLiteral("M1"));
        if (!c) return nullptr;
        MovieTrailerViewController::Environment env;
        env.alert = [this](const QString&, const QString& message, bool) {
            alerts << message;
            return confirm;
        };
        // Nothing is opened and no folder is chosen: the test sees what would be.
        env.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        env.choosePublishLocation = [this](const QString& name) -> std::optional<TrailerPagePublisher::Choice> {
            publishNames << name;
            return std::nullopt;
        };
        c->setEnvironment(env);
        auto* tab = c->view()->findChild<QAbstractButton*>(QStringLiteral("trailerTab3"));
        EXPECT_NE(tab, nullptr);
        if (!tab) return nullptr;
        tab->click();
        EXPECT_EQ(c->currentTab(), 3);
        EXPECT_EQ(c->view()->findChild<QStackedWidget*>()->currentWidget(), c->publishView());
        EXPECT_TRUE(c->publishView()->isVisible());
        return c->publishView();
    }
    void leave() {
        pane->grid()->setSelectionIndexes({}, false);
        QApplication::processEvents();
        EXPECT_EQ(pane->openPane(), nullptr);
    }
    Value page() const { return Plist::readFile(item.trailerWebPath() + QStringLiteral("/web.plist")).value; }
    static QString kinds(const Value& list) {
        QStringList out;
        for (size_t i = 0; i < list.size(); ++i) out << list.at(i)["kind"].toString();
        return out.join(QLatin1Char(','));
    }
    static QString rowKinds(MovieTrailerPublishView* v) {
        QStringList out;
        for (MovieTrailerWebItem* row : v->items()) out << row->currentType();
        return out.join(QLatin1Char(','));
    }
    static std::vector<int> selection(MovieTrailerPublishView* v) { return v->collectionView()->selectionIndexes(); }
    // A click on the row's strip, away from its controls.
    static void clickRow(MovieTrailerPublishView* v, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        MovieTrailerWebItem* r = v->items().at(row);
        QTest::mouseClick(r->templateView(), Qt::LeftButton, modifiers, QPoint(8, 4));
    }
    // Drags the selected rows and drops them on the upper edge of row `target`.
    static bool dragSelectionTo(MovieTrailerPublishView* v, int target) {
        std::unique_ptr<QMimeData> mime(v->dragMimeData());
        if (!mime) return false;
        QWidget* viewport = v->collectionView()->viewport();
        MovieTrailerWebItem* r = v->items().at(target);
        // The user scrolls the place into view first, away from the edges where the list scrolls on.
        v->collectionView()->verticalScrollBar()->setValue(r->y() - 100);
        QApplication::processEvents();
        const QPoint at = r->mapTo(viewport, QPoint(r->width() / 2, 2));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }

    ZTItem item;
    QList<QUrl> opened;
    QStringList publishNames;
};

TEST_F(TrailerPublishPaneTest, ElementsAreAddedEditedArrangedRemovedAndRestyledAndKept) {
    MovieTrailerPublishView* v = openPublishTab();
    ASSERT_NE(v, nullptr);
    // A new trailer's page.
    EXPECT_EQ(rowKinds(v), "header,title,poster,movie,storyboard,footer");
    EXPECT_EQ(kinds(page()["data"]), "header,title,poster,movie,storyboard,footer");
    EXPECT_EQ(page()["data"].at(3)["width"].toInt(), 160);
    EXPECT_EQ(page()["data"].at(3)["height"].toInt(), 120);

    // Every kind from the add menu, each just above the footer, the footer then selected.
    const QList<QAction*> add = v->elementMenu()->actions();
    ASSERT_EQ(add.size(), 5);
    const char* added[] = {"title", "poster", "movie", "storyboard", "custom"};
    for (int tag = 0; tag < 5; ++tag) {
        add[tag]->trigger();
        const Value data = page()["data"];
        ASSERT_EQ(data.size(), size_t(7 + tag));
        EXPECT_EQ(data.at(data.size() - 2)["kind"].toString(), added[tag]);
        EXPECT_EQ(data.at(data.size() - 1)["kind"].toString(), "footer");
        EXPECT_EQ(selection(v), std::vector<int>{int(data.size()) - 1});
    }
    EXPECT_EQ(v->items().size(), 11);

    // Typing and ticking go into the page file at once.
    auto* title = v->items().at(1)->findChild<QLineEdit*>(QStringLiteral("webItemField_title"));
    ASSERT_NE(title, nullptr);
    title->selectAll();
    QTest::keyClicks(title, "Night & <Day>");
    auto* loop = v->items().at(3)->findChild<ZTProCheckboxButton*>(QStringLiteral("webItemCheckbox_loop"));
    ASSERT_NE(loop, nullptr);
    QTest::mouseClick(loop, Qt::LeftButton);
    EXPECT_EQ(page()["data"].at(1)["title"].toString(), "Night & <Day>");
    EXPECT_TRUE(page()["data"].at(3)["loop"].toBool());

    // The last two middle rows dragged onto the first row after the header.
    clickRow(v, 8);
    clickRow(v, 9, Qt::ControlModifier);
    EXPECT_EQ(selection(v), (std::vector<int>{8, 9}));
    ASSERT_TRUE(dragSelectionTo(v, 1));
    EXPECT_EQ(kinds(page()["data"]), "header,storyboard,custom,title,poster,movie,storyboard,title,poster,movie,footer");
    EXPECT_EQ(rowKinds(v), kinds(page()["data"]));
    EXPECT_EQ(selection(v), (std::vector<int>{1, 2}));
    // Held near the bottom edge, a drag scrolls the list on.
    {
        QScrollBar* bar = v->collectionView()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(0);
        std::unique_ptr<QMimeData> mime(v->dragMimeData());
        QWidget* viewport = v->collectionView()->viewport();
        const QPoint bottom(40, viewport->height() - 4);
        QDragEnterEvent enter(bottom, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        EXPECT_GT(bar->value(), 0);
    }
    // Nothing lands before the header; a drag of the header alone carries nothing.
    EXPECT_FALSE(dragSelectionTo(v, 0));
    clickRow(v, 0);
    EXPECT_EQ(v->dragMimeData(), nullptr);
    EXPECT_EQ(rowKinds(v), kinds(page()["data"]));

    // Removing asks once; the header and the footer stay whatever is selected.
    alerts.clear();
    clickRow(v, 0);
    clickRow(v, 2, Qt::ControlModifier);
    clickRow(v, 10, Qt::ControlModifier);
    EXPECT_EQ(selection(v), (std::vector<int>{0, 2, 10}));
    QAbstractButton* remove = v->items().at(2)->removeButton();
    ASSERT_TRUE(remove && remove->isVisible());
    remove->click();
    QApplication::processEvents();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(kinds(page()["data"]), "header,storyboard,title,poster,movie,storyboard,title,poster,movie,footer");
    EXPECT_TRUE(selection(v).empty());
    // Cancelled, nothing goes.
    confirm = false;
    clickRow(v, 1);
    QTest::keyClick(v->collectionView(), Qt::Key_Delete);
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_EQ(page()["data"].size(), 10u);
    confirm = true;

    // A theme for the whole page: every element, the rows and the background.
    v->themeMenu()->actions().at(5)->trigger();
    EXPECT_EQ(page()["themeIndex"].toInt(), 5);
    const Value data = page()["data"];
    for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data.at(i)["type"].toInt(), 5) << i;
    for (MovieTrailerWebItem* row : v->items()) EXPECT_EQ(row->templateView()->styleIndex(), 5);
    EXPECT_EQ(v->backgroundImageName(), "bg5");
    emit v->themeMenu()->aboutToShow();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(v->themeMenu()->actions().at(t)->isChecked(), t == 5) << t;
    v->themeMenu()->hide();

    // Preview writes the page as arranged and opens it; Publish asks where to.
    auto* preview = v->findChild<QAbstractButton*>(QStringLiteral("trailerPreviewButton"));
    ASSERT_NE(preview, nullptr);
    preview->click();
    ASSERT_EQ(opened.size(), 1);
    QFile index(opened.first().toLocalFile());
    EXPECT_TRUE(index.fileName().endsWith(QStringLiteral("/Preview/index.html")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(index.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Night &amp; &lt;Day&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("body_c_5.png")));
    // Publish refuses a trailer without poster and shots before asking anything.
    alerts.clear();
    v->findChild<QAbstractButton*>(QStringLiteral("trailerPublishButton"))->click();
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("PublishError")});
    EXPECT_TRUE(publishNames.isEmpty());

    // Left and opened again: all kept.
    leave();
    v = openPublishTab();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(rowKinds(v), "header,storyboard,title,poster,movie,storyboard,title,poster,movie,footer");
    EXPECT_EQ(v->items().at(2)->findChild<QLineEdit*>(QStringLiteral("webItemField_title"))->text(), "Night & <Day>");
    EXPECT_EQ(v->items().at(0)->templateView()->styleIndex(), 5);
    EXPECT_EQ(v->backgroundImageName(), "bg5");
    EXPECT_TRUE(v->items().at(4)->findChild<ZTProCheckboxButton*>(QStringLiteral("webItemCheckbox_loop"))->isChecked());
}

}  // namespace

namespace {
// Lightness of the widget's own drawing at `at` (children included).
int lightnessAt(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at).lightness(); }
}

TEST_F(TrailerPublishPaneTest, RowsFitTheListAndTheTabTitlesSitOnALightBar) {
    MovieTrailerPublishView* v = openPublishTab();
    ASSERT_NE(v, nullptr);
    // A long line of the movie's facts must not widen the rows past the list: nothing is cut off at the right.
    v->window()->resize(900, 700);
    auto* list = v->collectionView();
    // The pane came once its movie was read: its list is laid out for the new size
    // over a few passes of the event loop.
    waitFor([&] {
        const QList<MovieTrailerWebItem*> rows = v->items();
        return !list->horizontalScrollBar()->isVisible() &&
               std::all_of(rows.begin(), rows.end(), [&](MovieTrailerWebItem* r) { return r->width() <= list->viewport()->width(); });
    }, 5000);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    for (MovieTrailerWebItem* row : v->items()) EXPECT_LE(row->width(), list->viewport()->width()) << qPrintable(row->currentType());
    // The header tabs draw dark titles with a light shadow: the bar behind them is light.
    auto* tab = v->window()->findChild<QAbstractButton*>(QStringLiteral("trailerTab1"));
    ASSERT_NE(tab, nullptr);
    QWidget* bar = tab->parentWidget();
    EXPECT_GT(lightnessAt(bar, QPoint(2, bar->height() / 2)), 160);
    // ... and an unselected tab's title is dark ink on it.
    const QImage tabImage = bar->grab(tab->geometry()).toImage();
    int ink = 0;
    for (int x = 0; x < tabImage.width(); ++x)
        for (int y = 0; y < tabImage.height(); ++y) ink += tabImage.pixelColor(x, y).lightness() < 90;
    EXPECT_GT(ink, 20);
}
