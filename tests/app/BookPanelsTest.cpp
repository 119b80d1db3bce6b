// The book pane's panels as a user reaches them from the real main window: the cover
// and metadata panel from the add menu (a dropped cover, the fields written when the
// panel closes), the EPUB export from the Generate button (missing cover, save panel,
// sheet, the book checked by epubcheck), and the movie grabber from the page face
// (a frame grabbed, dragged into the page).
#include "tests/app/BookPaneFixture.h"

#include "book/BookExportController.h"
#include "book/BookMetadataPanel.h"
#include "book/BookPageDocument.h"
#include "book/BookPageEditor.h"
#include "book/BookImages.h"
#include "platform/media/FrameGrabber.h"
#include "views/ImageBrowserView.h"
#include "tests/support/MovieFixtures.h"
#include "book/MovieGrabber.h"
#include "platform/player/MoviePlayer.h"
#include "controls/ZTMButton.h"
#include "book/ZTPageBrowserView.h"
#include "controls/ZTProHeaderTabButton.h"
#include "player/ZTQTMovieView.h"
#include "views/ZTScaleImageView.h"

#include <QDateEdit>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

namespace {

QAction* menuItem(QMenu* menu, const char* name) {
    emit menu->aboutToShow();
    return menu->findChild<QAction*>(QLatin1String(name));
}

// Drops the files on `target` as the desktop does.
void dropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QString writePicture(const QString& path, int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.save(path);
    return path;
}

class BookPanels : public BookPaneTest {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    void TearDown() override {
        if (MovieGrabber* g = MovieGrabber::existingController()) g->close();
        QApplication::processEvents();
        BookPaneTest::TearDown();
    }
};

TEST_F(BookPanels, CoverDropAndMetadataFieldsAreStoredWhenThePanelCloses) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    menuItem(c->addMenu(), "bookShowMetadataItem")->trigger();
    BookMetadataPanel* panel = c->metadataPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentTab(), BookMetadataPanel::CoverTab);
    // A book opened for the first time: empty fields, today's date.
    EXPECT_EQ(panel->titleField()->text(), QString());
    EXPECT_EQ(panel->dateField()->date(), QDate::currentDate());

    dropFiles(panel->coverWell(), {writePicture(home.file("wide.png"), 1522, 1000, Qt::red)});
    const QImage cover(bookFolder() + "/cover.png");
    ASSERT_EQ(cover.size(), QSize(761, 1000));
    EXPECT_EQ(cover.pixelColor(380, 500), QColor(Qt::red));
    EXPECT_EQ(cover.pixelColor(380, 100).alpha(), 0);
    EXPECT_EQ(panel->coverInfoField()->text(), ZTLocalizedString("ResizeImageString").arg("761", "1000", "1522", "1000"));

    panel->metaTabButton()->click();
    EXPECT_EQ(panel->currentTab(), BookMetadataPanel::MetadataTab);
    panel->titleField()->setText("Trip & <Co> \"2\"");
    panel->authorField()->setText("Ann");
    panel->dateField()->setDate(QDate(2020, 2, 29));
    panel->commentsField()->setPlainText("Two\nlines");
    // The metadata file went away meanwhile: closing writes it again instead of losing the fields.
    QFile::remove(bookFolder() + "/metadata.plist");
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    const Plist::ReadResult meta = Plist::readFile(bookFolder() + "/metadata.plist");
    ASSERT_TRUE(meta.ok());
    EXPECT_EQ(meta.value["title"].toString(), "Trip & <Co> \"2\"");
    EXPECT_EQ(meta.value["creator"].toString(), "Ann");
    EXPECT_EQ(meta.value["date"].toDate().date(), QDate(2020, 2, 29));
    EXPECT_EQ(meta.value["description"].toString(), "Two\nlines");
    EXPECT_EQ(UserDefaults::standard().objectForKey(BookMetadataPanel::kFrameKey).toData().size(), 16);

    // Opening it again shows the stored cover's size.
    c->addPageAction(0);
    EXPECT_EQ(panel->currentTab(), BookMetadataPanel::CoverTab);
    EXPECT_EQ(panel->coverInfoField()->text(), "761 x 1000");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

TEST_F(BookPanels, GenerateAsksForACoverThenWritesABookEpubcheckAccepts) {
    openLibrary();
    // A main window smaller than the screen, as at a first start.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    browser->window()->setGeometry(area.left() + 20, area.top() + 30, 760, 520);
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    // No cover yet: told so, and the panel opens on its cover tab; no save panel.
    c->generateButton()->click();
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("Alert") + ": " + ZTLocalizedString("NoCoverImage")});
    ASSERT_TRUE(c->metadataPanel()->isVisible());
    EXPECT_EQ(c->metadataPanel()->currentTab(), BookMetadataPanel::CoverTab);
    // The Generate button the alert sends the user back to is not under the panel.
    const QRect generate(c->generateButton()->mapToGlobal(QPoint(0, 0)), c->generateButton()->size());
    EXPECT_FALSE(c->metadataPanel()->frameGeometry().intersects(generate));
    EXPECT_TRUE(proposed.isEmpty());
    alerts.clear();

    dropFiles(c->metadataPanel()->coverWell(), {writePicture(home.file("c.png"), 600, 800, Qt::darkGreen)});
    c->metadataPanel()->titleField()->setText("Trip & <Co>");
    // A page with words and a picture.
    c->editPageAction();
    auto* text = c->pageEditor()->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, "Day one");
    QString error;
    ASSERT_TRUE(c->pageEditor()->insertImageFiles({writePicture(home.file("cover.png"), 1600, 1200, Qt::blue)}, &error))
        << error.toStdString();
    c->backButton()->click();

    const QString old = home.file("Books/trip.epub");
    QDir().mkpath(home.file("Books"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old book");
    }
    savePath = home.file("Books/trip");
    bool ended = false;
    EpubWriter::Result result;
    QObject::connect(c->exportController(), &BookExportController::exportEnded, c,
                     [&](const EpubWriter::Result& r, const QString&) { ended = true; result = r; });
    c->generateButton()->click();
    EXPECT_FALSE(c->metadataPanel()->isVisible());  // closed (and stored) before the export
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Trip & <Co>.epub");
    ASSERT_TRUE(c->exportController()->sheet());
    ASSERT_TRUE(waitFor([&] { return ended; }, 60000));
    EXPECT_EQ(result.outcome, EpubWriter::Outcome::Finished) << result.error.toStdString();
    EXPECT_FALSE(c->exportController()->sheet()->isVisible());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    QFile book(old);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(58).mid(30, 28), "mimetypeapplication/epub+zip");
    QProcess check;
    check.start("java", {"-jar", "/usr/share/java/epubcheck.jar", old});
    // A bound for a checker that never ends; on a busy machine the checker takes minutes.
    ASSERT_TRUE(check.waitForFinished(400000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString() << check.readAllStandardError().toStdString();
}

TEST_F(BookPanels, GrabbedFrameIsNamedByMovieAndTimeAndDragsIntoThePage) {
    openLibrary(MovieFixtures::movMovie());
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    c->editPageAction();
    c->movieToolButton()->click();
    MovieGrabber* g = MovieGrabber::existingController();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->workingPath(), bookFolder() + "/shots");
    EXPECT_FALSE(g->grabButton()->isEnabled());
    g->movieBrowser()->setSelectionIndexes({0}, false);
    ASSERT_TRUE(waitFor([g] { return g->movieView()->isMovieLoaded() && g->movieView()->hasFrameIndex(); }));
    EXPECT_TRUE(g->grabButton()->isEnabled());
    EXPECT_EQ(g->titleField()->text(), ZTLocalizedString("MovieTitle").arg("Movie One"));
    g->movieView()->moveToPlayedFrame(g->movieView()->timeWithFrame(10));
    const int64_t at = g->movieView()->currentTime().value;
    bool done = false, ok = false;
    QObject::connect(g, &MovieGrabber::grabFinished, g, [&](bool r) { done = true; ok = r; });
    g->grabButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(ok) << alerts.join('\n').toStdString();
    const QString shot = bookFolder() + "/shots/" + MovieGrabber::shotName("M1", at);
    ASSERT_EQ(g->shotArray(), QStringList{shot});
    const MainThreadFiles::Allowed fixture;
    FrameGrabber movie(MovieFixtures::movMovie());
    const QSizeF natural = movie.naturalSize();
    EXPECT_EQ(QImageReader(shot).size(), BookImages::fittedSize(QSize(int(natural.width()), int(natural.height()))));

    // Dragged out of the shot grid and dropped on the page.
    g->shotBrowser()->setSelectionIndexes({0}, false);
    std::unique_ptr<QMimeData> drag(g->shotBrowser()->model()->mimeData({g->shotBrowser()->model()->index(0, 0)}));
    ASSERT_TRUE(drag && drag->hasUrls());
    EXPECT_EQ(drag->urls().first().toLocalFile(), shot);
    auto* text = c->pageEditor()->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    dropFiles(text->viewport(), {shot});
    EXPECT_TRUE(c->pageEditor()->isModified());
    c->backButton()->click();
    const QStringList files = QDir(c->book()->contentPath(0)).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QFileInfo(shot).fileName())) << files.join(',').toStdString();
    QTextDocument page;
    ASSERT_TRUE(BookPageDocument::read(c->book()->contentPath(0), &page));
    EXPECT_EQ(BookPageDocument::imageNames(page), QStringList{QFileInfo(shot).fileName()});

    // Leaving the book closes the grabber.
    ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
    QApplication::processEvents();
    EXPECT_TRUE(waitFor([] { return MovieGrabber::existingController() == nullptr; }, 5000));
}

}  // namespace
