// The queue's rows, their progress bar and the Matroska drop area.
#include "project/BatchExportController.h"
#include "project/BatchExportViewItem.h"
#include "project/MediaDropView.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTProgressIndicator.h"
#include "tests/support/MainThreadCheck.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Posts a progress update for one entry; remainTime is left out of the dictionary when `remain` is
// null, so a step can send no remaining time at all rather than an empty one.
void status(const QString& entry, double value, const QString& msg, const Value& remain = Value()) {
    Value info = Value::dict({{"fileName", entry}, {"value", value}, {"msg", msg}});
    if (!remain.isNull()) info.set("remainTime", remain);
    NotificationCenter::defaultCenter().postNotification("BatchExportCellStatus", info);
}

// A 2048-byte movie with two job lists that name it: a plain job with exportIndex 1 and a trailer
// marked ForWeb, so rows of both kinds can be built from one source.
class QueueRows : public ::testing::Test {
protected:
    TempHome home;
    QString movie = home.file("Trip.mov");
    QString job = home.file("Trip.mov.plist");
    QString trailer = home.file("Trailer.mov.plist");

    void SetUp() override {
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.close();
        ASSERT_TRUE(Plist::writeFile(job, Value::dict({{"source", movie}, {"exportIndex", 1}})));
        ASSERT_TRUE(Plist::writeFile(trailer, Value::dict({{"source", movie}, {"ForWeb", true}})));
    }
};

// A row shows its kind, the source's name and size; it follows only the status of
// its own entry, with the step texts, the remaining time and a capped bar.
TEST_F(QueueRows, RowFollowsOnlyItsOwnEntry) {
    BatchExportViewItem row(job);
    // A row for an entry that has no file; it is only used to show that statuses and locks for
    // `job` leave it untouched.
    BatchExportViewItem other(home.file("Other.mov.plist"));
    EXPECT_EQ(row.iconName(), "QuickTimeX");
    EXPECT_EQ(row.nameField()->text(), "Trip.mov");
    // The size comes with its drive's answer, asked off the main thread.
    QSignalSpy sized(&row, &BatchExportViewItem::sizeAnswered);
    // The answer may already have come before the spy was made, so the count is checked before
    // waiting up to 20 s.
    ASSERT_TRUE(sized.count() > 0 || sized.wait(20000));
    EXPECT_EQ(row.sizeField()->text(), MainThreadCheck::directly([&] { return ZTGetFileSizeWithPath(movie); }));
    EXPECT_EQ(row.nameField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(BatchExportViewItem(trailer).iconName(), "qt_web");
    // A job list that does not exist gives a row with an empty name.
    EXPECT_TRUE(BatchExportViewItem(home.file("gone.mov.plist")).nameField()->text().isEmpty());

    struct Step {
        double value;
        QString msg;
        Value remain;
        QString name, remainLine;
        double bar;
    };
    // Per step: the message is shown with the quoted file name, except for UpdateMeta, which
    // stands alone; an empty remainTime keeps the previous line ("1:05"), while no remainTime
    // clears it; the bar is capped, so 120 shows as 100; value 0 with no message brings back the
    // plain file name.
    const Step steps[] = {
        {12.5, ZTLocalizedString("WritingMov"), "1:05", ZTLocalizedString("WritingMov") + " \"Trip.mov\"",
         ZTLocalizedString("Exporting").arg("1:05"), 12.5},
        {13, ZTLocalizedString("WritingMov"), "", ZTLocalizedString("WritingMov") + " \"Trip.mov\"",
         ZTLocalizedString("Exporting").arg("1:05"), 13},  // a short remainder leaves the line
        {120, ZTLocalizedString("UpdateMeta"), Value(), ZTLocalizedString("UpdateMeta"), "", 100},
        {0, "", Value(), "Trip.mov", "", 0},
    };
    for (const Step& s : steps) {
        status(job, s.value, s.msg, s.remain);
        EXPECT_EQ(row.nameField()->text(), s.name);
        EXPECT_EQ(row.remainTimeField()->text(), s.remainLine);
        EXPECT_DOUBLE_EQ(row.progressIndicator()->doubleValue(), s.bar);
        // Each status names `job`, so the other row's bar must stay at 0 throughout.
        EXPECT_EQ(other.progressIndicator()->doubleValue(), 0.0);
    }
    // A name with markup or a "%1" is shown as it stands.
    status(job, 1, "<b>%1</b>");
    // The "%1" is not replaced by the name, and the tags stay visible because the field shows
    // plain text.
    EXPECT_EQ(row.nameField()->text(), "<b>%1</b> \"Trip.mov\"");

    // Lock notifications are filtered by fileName just like status ones: only the matching row's
    // cancel button changes.
    NotificationCenter::defaultCenter().postNotification("BatchExportCellLock", Value::dict({{"fileName", job}, {"isEnable", false}}));
    EXPECT_FALSE(row.cancelButton()->isEnabled());
    EXPECT_TRUE(other.cancelButton()->isEnabled());
    NotificationCenter::defaultCenter().postNotification("BatchExportCellLock", Value::dict({{"fileName", job}, {"isEnable", true}}));
    EXPECT_TRUE(row.cancelButton()->isEnabled());

    // A double click on a row is the row's own: nothing reaches the playlist.
    int playlistClicks = 0;
    NotificationCenter::defaultCenter().addObserver(&playlistClicks, "PlaylistCellViewDoubleClick",
                                                    [&](const Notification&) { ++playlistClicks; });
    // The event carries the same position twice (local and scene) with the left button held, as a
    // real double click would.
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(30, 20), QPointF(30, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&row, &press);
    EXPECT_EQ(playlistClicks, 0);
    NotificationCenter::defaultCenter().removeObserver(&playlistClicks);

    QString removed;
    // Clicking cancel hands the row's own entry to the remove handler and resets its bar to 0.
    row.setRemoveHandler([&](const QString& e) { removed = e; });
    row.cancelButton()->click();
    EXPECT_EQ(removed, job);
    EXPECT_EQ(row.progressIndicator()->doubleValue(), 0.0);
}

// A name wider than the row is drawn cut at its end with an ellipsis; the field keeps
// the whole text, and a name that fits is drawn whole.
TEST_F(QueueRows, ANameWiderThanTheRowEndsInAnEllipsis) {
    const QString longMovie = home.file("A holiday by the sea with the whole family and the dog.mov");
    QFile f(longMovie);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    f.close();
    const QString longJob = longMovie + ".plist";
    ASSERT_TRUE(Plist::writeFile(longJob, Value::dict({{"source", longMovie}, {"exportIndex", 1}})));
    struct Case {
        QString entry, msg;
        bool cut;
    };
    const Case cases[] = {
        {longJob, "", true},
        {longJob, ZTLocalizedString("WritingMov"), true},
        {job, "", false},
    };
    for (const Case& k : cases) {
        BatchExportViewItem row(k.entry);
        // At 330 px the long movie name does not fit in the name field while "Trip.mov" does; the
        // row is shown and events run so the field has its real size before measuring.
        row.resize(330, row.height());
        row.show();
        QApplication::processEvents();
        // The status is sent after layout, so the cut is measured on the message-plus-name text,
        // not only the file name.
        if (!k.msg.isEmpty()) status(k.entry, 10, k.msg);
        BatchExportField* name = row.nameField();
        const QString whole = name->text();
        const QString shown = name->shownText();
        // A field this narrow would make the fit check meaningless, so at least 50 px of content
        // width is required first.
        ASSERT_GT(name->contentsRect().width(), 50) << whole.toStdString();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width()) << shown.toStdString();
        if (k.cut) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // chopped(1) removes the ellipsis; what remains must be the start of the full text, so
            // the cut is made at the end and nowhere else.
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_LT(shown.size(), whole.size());
        } else {
            EXPECT_EQ(shown, whole);
        }
        // The text is drawn: the field's picture differs from the empty field's.
        const QImage picture = name->grab().toImage();
        // Clearing the text gives the empty field's picture to compare with the grab taken before.
        name->setText(QString());
        EXPECT_NE(picture, name->grab().toImage()) << whole.toStdString();
    }
}

// The bar's label is the rounded percentage alone; a bar without a range draws no
// fill; a disabled bar is drawn at half strength.
TEST(QueueProgressBar, LabelRangeAndLook) {
    // A new bar has min and max both 0, so the first grab is of a bar without a range.
    ZTBLKProgressIndicator bar;
    bar.resize(200, 14);
    bar.setDoubleValue(42.4);
    // 42.4 rounds to 42, and the label is the number with a percent sign and nothing more.
    EXPECT_EQ(bar.labelText(), "42%");
    const QImage noRange = bar.grab().toImage();  // min = max = 0: no division by zero
    bar.setMaxValue(100);
    const QImage filled = bar.grab().toImage();
    EXPECT_NE(noRange, filled);
    bar.setDoubleValue(0);
    const QImage empty = bar.grab().toImage();
    EXPECT_NE(empty, filled);
    // The disabled empty bar must look different from the enabled empty bar grabbed just before.
    bar.setEnable(false);
    EXPECT_NE(bar.grab().toImage(), empty);
}

// The test is its own delegate: didDraggedItem counts drops, copies the dragged list, then calls
// cleanUpItems, which empties the view's list as checked after the first drop.
class DropArea : public ::testing::Test, public MediaDropDelegate {
protected:
    TempHome home;
    int drops = 0;
    QStringList handed;
    void didDraggedItem(MediaDropView* view) override {
        ++drops;
        handed = view->draggedFiles();
        view->cleanUpItems();
    }
    // The caller owns the returned object; the tests delete each one at their end.
    static QMimeData* urls(const QList<QUrl>& list) {
        auto* data = new QMimeData;
        data->setUrls(list);
        return data;
    }
    // Reports whether the view accepted the drag-enter event it was sent.
    static bool enter(MediaDropView& view, QMimeData* data) {
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
        return e.isAccepted();
    }
    static void drop(MediaDropView& view, QMimeData* data) {
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
};

// Any drag of local files is taken and highlighted, whatever their kind; text and
// addresses of other places are refused; the drop hands the files over.
TEST_F(DropArea, TakesLocalFilesHighlightsAndHandsThemOver) {
    MediaDropView view;
    view.resize(204, 200);
    view.setDelegate(this);
    const QImage plain = view.grab().toImage();

    auto* text = new QMimeData;
    text->setText("just text");
    EXPECT_FALSE(enter(view, text));
    EXPECT_FALSE(view.isHighlighted());
    auto* remote = urls({QUrl("https://example.org/a.mkv")});
    EXPECT_FALSE(enter(view, remote));

    const QString a = home.file("A.mkv"), b = home.file("notes.txt");
    // Local files of any extension are kept in the order given, and the remote address between
    // them is left out of draggedFiles.
    auto* files = urls({QUrl::fromLocalFile(a), QUrl("https://example.org/b.mkv"), QUrl::fromLocalFile(b)});
    EXPECT_TRUE(enter(view, files));
    EXPECT_TRUE(view.isHighlighted());
    EXPECT_EQ(view.draggedFiles(), (QStringList{a, b}));
    const QImage lit = view.grab().toImage();
    // Column 0 at mid-height lies on the frame, which is orange only while highlighted.
    EXPECT_EQ(QColor(lit.pixel(0, 100)), QColor(255, 128, 0));  // the orange frame
    EXPECT_NE(QColor(plain.pixel(0, 100)), QColor(255, 128, 0));

    drop(view, files);
    EXPECT_FALSE(view.isHighlighted());
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(handed, (QStringList{a, b}));
    EXPECT_TRUE(view.draggedFiles().isEmpty());

    // Without a delegate the drop only ends the highlight; the list stays.
    view.setDelegate(nullptr);
    EXPECT_TRUE(enter(view, files));
    drop(view, files);
    EXPECT_FALSE(view.isHighlighted());
    EXPECT_EQ(view.draggedFiles(), (QStringList{a, b}));
    EXPECT_EQ(drops, 1);
    delete text;
    delete remote;
    delete files;
}

// The prompt's colours by highlight and look.
TEST_F(DropArea, PromptColoursByHighlightAndLook) {
    MediaDropView view;
    // Unhighlighted and not in HUD mode: a near-black prompt with a white shadow.
    EXPECT_EQ(view.promptColor(), QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    EXPECT_EQ(view.promptShadowColor(), QColor(Qt::white));
    auto* data = urls({QUrl::fromLocalFile(home.file("x.mkv"))});
    enter(view, data);
    // Only lightness is compared here, so any colour of one-third lightness passes.
    EXPECT_EQ(view.promptColor().lightnessF(), QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f).lightnessF());
    // In HUD mode the prompt turns white and the shadow takes the one-third lightness instead.
    view.setHUDMode(true);
    EXPECT_EQ(view.promptColor(), QColor(Qt::white));
    EXPECT_EQ(view.promptShadowColor().lightnessF(), QColor::fromRgbF(1 / 3.0f, 1 / 3.0f, 1 / 3.0f).lightnessF());
    delete data;
}

}  // namespace

namespace {
// The DISABLED_ prefix makes Google Test skip this unless disabled tests are asked for; it writes
// pictures of the queue and the drop area to /tmp.
TEST(QueueLook, DISABLED_Screenshots) {
    TempHome home;
    const QString movie = home.file("Trip to the sea.mov");
    QFile f(movie);
    f.open(QIODevice::WriteOnly);
    // 5 << 20 bytes is 5 MiB, so the row's size field has a megabyte-scale value to show.
    f.write(QByteArray(5 << 20, 'x'));
    f.close();
    Plist::writeFile(home.file("Trip.mov.plist"), Value::dict({{"source", movie}, {"exportIndex", 1}}));
    Plist::writeFile(home.file("Web.mov.plist"), Value::dict({{"source", movie}, {"ForWeb", true}}));
    // A default Environment: no helper is set, so the jobs are only shown, never converted.
    BatchExportController::Environment env;
    BatchExportController queue(env);
    queue.view()->resize(302, 380);
    NotificationCenter::defaultCenter().postNotification("ZTREEL_ADDJOB", Value(home.file("Trip.mov.plist")));
    NotificationCenter::defaultCenter().postNotification("ZTREEL_ADDJOB", Value(home.file("Web.mov.plist")));
    // Puts the first row at 42.4% with a message and a remaining time before the view is grabbed.
    status(home.file("Trip.mov.plist"), 42.4, ZTLocalizedString("WritingMov"), "0:01:05");
    queue.view()->show();
    QApplication::processEvents();
    queue.view()->grab().save("/tmp/queue-view.png");
    MediaDropView drop;
    drop.resize(204, 200);
    drop.setHUDMode(true);
    drop.grab().save("/tmp/queue-drop.png");
}
}  // namespace
