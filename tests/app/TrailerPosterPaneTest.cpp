// The trailer pane's MakePoster tab in the real main window (offscreen): a picture is
// dropped into the poster well, every kind is chosen from the pop-up, the picture is
// stretched, the pane is left and opened again; the poster file is checked with ffprobe.
// The poster search opens its addresses through the tab's opener (nothing is opened).
#include "tests/app/ProjectPaneFixture.h"

#include "trailer/MovieTrailerViewController.h"
#include "trailer/PosterComposer.h"
#include "app/content/TrailerPaneHost.h"
#include "trailer/TrailerPosterTab.h"
#include "trailer/ZTPosterImageView.h"

#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "controls/PopUpButton.h"
#include "controls/ZTProCheckboxButton.h"
#include "utilities/ZTWebElements.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>

namespace {

class TrailerPosterPaneTest : public ProjectPaneTest {
protected:
    void SetUp() override {
        MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
        const QString movie = MovieFixtures::make(
            QStringLiteral("poster_pane_grey.mov"),
            {"-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
        openLibrary({{QStringLiteral("M1"), movie}}, Value(), 2);
        if (HasFatalFailure()) return;
        item = ZTItem(record("M1"));
        QDir().mkpath(item.trailerPath());
    }
    // Opens the movie's trailer from its Edit button and goes to the MakePoster tab.
    MovieTrailerViewController* openPosterTab() {
        MovieTrailerViewController* c = clickEditTrailer(QStringLiteral("M1"));
        if (!c) return nullptr;
        c->setEnvironment({[this](const QString&, const QString& message, bool) {
            alerts << message;
            return true;
        }});
        auto* tab = c->view()->findChild<QAbstractButton*>(QStringLiteral("trailerTab2"));
        EXPECT_NE(tab, nullptr);
        if (!tab) return nullptr;
        tab->click();
        EXPECT_EQ(c->currentTab(), 2);
        auto* stack = c->view()->findChild<QStackedWidget*>();
        EXPECT_EQ(stack->currentWidget(), c->posterTab());
        EXPECT_TRUE(c->posterTab()->isVisible());
        return c;
    }
    void leave() {
        pane->grid()->setSelectionIndexes({}, false);
        QApplication::processEvents();
        EXPECT_EQ(pane->openPane(), nullptr);
    }
    static void choose(PopUpButton* popUp, const QString& title) {
        QAction* a = popUp->itemWithTitle(title);
        ASSERT_NE(a, nullptr) << title.toStdString();
        a->trigger();
    }
    // Width and height of a picture file as ffprobe reads them.
    static QSize probedSize(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                                            "csv=p=0", path});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return QSize();
        const QList<QByteArray> wh = p.readAllStandardOutput().trimmed().split(',');
        return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    }
    QString posterFile() const { return item.trailerPath() + QStringLiteral("/poster.png"); }
    Value posterSettings() const { return Plist::readFile(item.trailerPath() + QStringLiteral("/poster.plist")).value; }

    ZTItem item;
    QStringList alerts;
};

TEST_F(TrailerPosterPaneTest, APictureDroppedInBecomesThePosterInEveryKindAndIsKept) {
    MovieTrailerViewController* c = openPosterTab();
    ASSERT_NE(c, nullptr);
    TrailerPosterTab* tab = c->posterTab();
    ZTPosterImageView* well = tab->posterView();
    EXPECT_EQ(tab->stylePopUp()->titleOfSelectedItem(), "General");
    QStringList titles;
    for (QAction* a : tab->stylePopUp()->itemArray()) titles << PopUpButton::titleOfItem(a);
    EXPECT_EQ(titles, (QStringList{"General", "iTunes Flat", "iTunes Round", "Blu-ray", "HD DVD", "DVD"}));

    // The user drags a picture file from the file manager onto the well.
    QImage picture(120, 180, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString file = home.path() + QStringLiteral("/cover.jpg");
    ASSERT_TRUE(picture.save(file, "JPEG"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(well, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(well, &drop);
    ASSERT_TRUE(drop.isAccepted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(posterFile()) && !well->isBusy(); }));
    EXPECT_EQ(probedSize(posterFile()), Poster::frameImage("GeneralPoster").size());

    // Each kind from the pop-up: the poster file takes the kind's frame at once.
    for (const char* title : {"iTunes Flat", "iTunes Round", "Blu-ray", "HD DVD", "General", "DVD"}) {
        SCOPED_TRACE(title);
        choose(tab->stylePopUp(), QString::fromLatin1(title));
        QString kind;
        for (int i = 0; i < kZTPosterTemplateCount; ++i)
            if (ZTPosterHumanName(*ZTPosterNameAtIndex(i)) == QLatin1String(title)) kind = *ZTPosterNameAtIndex(i);
        EXPECT_EQ(well->posterType(), kind);
        EXPECT_EQ(posterSettings()["posterType"].toString(), kind);
        EXPECT_EQ(probedSize(posterFile()), Poster::frameImage(kind).size());
    }
    tab->stretchButton()->click();
    EXPECT_TRUE(well->stretchMode());
    EXPECT_TRUE(posterSettings()["isStretch"].toBool());
    const QImage poster(posterFile());
    const QRectF area = Poster::pictureArea("DVDPoster", poster.height());
    // Stretched, the picture reaches the top of the area.
    EXPECT_GT(qRed(poster.pixel((area.topLeft() + QPointF(area.width() / 2, 3)).toPoint())), 150);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    // Leave the trailer and open it again: kind, stretch and picture are kept.
    leave();
    c = openPosterTab();
    ASSERT_NE(c, nullptr);
    tab = c->posterTab();
    EXPECT_EQ(tab->stylePopUp()->titleOfSelectedItem(), "DVD");
    EXPECT_TRUE(tab->stretchButton()->isChecked());
    ASSERT_TRUE(waitFor([&] { return !tab->posterView()->image().isNull(); }));
    EXPECT_EQ(tab->posterView()->image().size(), Poster::frameImage("DVDPoster").size());
}

TEST_F(TrailerPosterPaneTest, SearchOpensTheChosenSitesWithTheKeywordEncoded) {
    MovieTrailerViewController* c = openPosterTab();
    ASSERT_NE(c, nullptr);
    TrailerPosterTab* tab = c->posterTab();
    QList<QUrl> opened;
    tab->setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    for (const char* id : {"Amazon", "IMDB", "IMPAwards", "MovieGoods", "MoviePoster", "MoviePosterShop", "TheTVDB"}) {
        ZTProCheckboxButton* b = tab->siteButton(id);
        ASSERT_NE(b, nullptr);
        if (b->isChecked() != (qstrcmp(id, "IMDB") == 0 || qstrcmp(id, "TheTVDB") == 0)) b->click();
    }
    // Return with an empty field opens nothing.
    QTest::keyClick(tab->keywordField(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    QTest::keyClicks(tab->keywordField(), QStringLiteral("Tom & Jerry"));
    QTest::keyClick(tab->keywordField(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toEncoded(), "https://www.imdb.com/find?s=all&q=Tom+%26+Jerry");
    EXPECT_EQ(opened[1].toEncoded(), "https://thetvdb.com/?string=Tom+%26+Jerry&searchseriesid=&tab=listseries&function=Search");
    auto* search = tab->findChild<QAbstractButton*>(QStringLiteral("trailerPosterSearchButton"));
    ASSERT_NE(search, nullptr);
    search->click();
    EXPECT_EQ(opened.size(), 4);
    // The keyword is emptied when a trailer opens.
    leave();
    c = openPosterTab();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->posterTab()->keywordField()->text().isEmpty());
}

}  // namespace
