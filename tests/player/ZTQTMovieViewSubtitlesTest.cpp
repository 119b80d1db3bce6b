// The movie view's subtitles: a library movie plays with its project's store drawn
// over the picture, per clock tick; parsed files are imported into a store once the
// movie has loaded; the lookup is bounded by the movie's frames.
#include "platform/KeyedArchive.h"
#include "platform/player/MoviePlayer.h"
#include "tests/support/MovieFixtures.h"
#include "platform/NotificationCenter.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "platform/Plist.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/SubtitleStore.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/ZTItem.h"
#include "player/ZTQTMovieView.h"
#include "subtitles/ZTSubTitle.h"
#include "subtitles/ZTSubtitleDisplayView.h"
#include "tests/support/MainThreadCheck.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace PlayerTestSupport;

namespace {

// Black frames only, so every bright pixel of the view is subtitle text.
QString blackMovie() {
    return MovieFixtures::make(QStringLiteral("black-25fps-4s.mp4"),
                               {"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=4", "-c:v", "libx264", "-pix_fmt",
                                "yuv420p", "-g", "25"});
}

Value entry(int64_t start, int64_t end, const QString& text) {
    return Value::dict({{"startTime", Value::integer(start)}, {"endTime", Value::integer(end)},
                        {"startTimeValue", Value::integer(start * 512)}, {"endTimeValue", Value::integer(end * 512)},
                        {"rating", 0}, {"content", text}});
}

Value parsedCue(const QString& text, float start, float end) {
    return Value::dict({{"content", text}, {"startTime", Value(start)}, {"endTime", Value(end)}, {"rating", 0}});
}

// Pixels of the view that are clearly coloured: subtitle text over the black picture.
int brightPixels(const QImage& image, const std::function<bool(QRgb)>& is) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixel(x, y))) ++n;
    return n;
}
bool whitish(QRgb p) { return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180; }
// How many rows, top to bottom, the subtitle text spans.
int textHeight(const QImage& image) {
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (whitish(image.pixel(x, y))) rows.insert(y);
    return rows.empty() ? 0 : *rows.rbegin() - *rows.begin() + 1;
}
bool reddish(QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; }

class MovieViewSubtitlesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(project));
        UserDefaults::standard().setString("ZTSUBTITLEFONT", "DejaVuSans-Bold");
        UserDefaults::standard().setFloat("ZTSUBTITLEFONTSIZE", 30.0f);
        UserDefaults::standard().setFloat("ZTSUBTITLEMARGINY", 10.0f);
        UserDefaults::standard().setData("ZTSUBTITLEFONTCOLOR", KeyedArchive::archiveColor(Qt::white));
        UserDefaults::standard().setData("ZTSUBTITLESHADOWCLR", KeyedArchive::archiveColor(Qt::black));
        view.resize(320, 240);
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    void openAndWait(const std::function<void()>& open) {
        open();
        ASSERT_NE(view.currentMovie(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return view.isMovieLoaded(); }));
        ASSERT_TRUE(waitUntil([&] { return view.hasFrameIndex(); }));
    }
    void goToFrame(int frame) {
        view.moveToPlayedFrame(view.timeWithFrame(frame));
        ASSERT_TRUE(waitUntil([&] { return !view.currentMovie()->isBusy(); }));
    }
    QString shown() const { return view.subtitleDisplayView() ? view.subtitleDisplayView()->displayString() : QString(); }

    TempHome home;
    QString project = home.file("Library/Data/node/movie.mqprj");
    ZTQTMovieView view;
};

// The road a user takes: a library movie whose project has a store plays with its
// subtitles over the picture, shown from the start frame up to (not including) the
// end frame.
TEST_F(MovieViewSubtitlesTest, LibraryMovieShowsItsStoreOverThePicture) {
    Value store = Value::dict({{"25", entry(25, 49, "HELLO WORLD")}, {"75", entry(75, 80, "Later")}});
    ASSERT_TRUE(Plist::writeFile(project + "/English.mqsubtitle", store));
    ASSERT_TRUE(Plist::writeFile(project + "/Deutsch.mqsubtitle", Value::dict({{"1", entry(1, 99, "Falsch")}})));
    ZTItem item(Value::dict({{"MoviePath", blackMovie()}, {"ProjectPath", project}, {"SubtitleLang", "English"}}));
    std::vector<long long> announced;
    NotificationCenter::defaultCenter().addObserver(this, "ZTUpdatePlayIndexFrame",
                                                    [&](const Notification& n) { announced.push_back(n.object.toInt64()); });
    openAndWait([&] { MainThreadCheck::directly([&] { view.setCurrentMovie(item); }); });
    ASSERT_TRUE(view.isLoadSubtitle());
    EXPECT_EQ(view.subtitleLanguage(), "English");
    view.show();

    struct Step {
        int frame;
        QString text;
    };
    const Step steps[] = {{10, QString()}, {30, "HELLO WORLD"}, {48, "HELLO WORLD"}, {49, QString()}, {60, QString()},
                          {76, "Later"}, {30, "HELLO WORLD"}, {5, QString()}};
    for (const Step& s : steps) {
        goToFrame(s.frame);
        EXPECT_EQ(shown(), s.text) << "frame " << s.frame;
        const int white = brightPixels(view.grab().toImage(), whitish);
        if (s.text.isEmpty()) EXPECT_EQ(white, 0) << "frame " << s.frame;
        else EXPECT_GT(white, 100) << "frame " << s.frame;
    }
    // Each time a subtitle comes on screen while none was, the frame reached is
    // announced (the move from "Later" straight into the first is not).
    EXPECT_EQ(announced, (std::vector<long long>{30, 76}));

    // Changed preferences reach the overlay at once, without waiting for a tick.
    goToFrame(30);
    UserDefaults::standard().setData("ZTSUBTITLEFONTCOLOR", KeyedArchive::archiveColor(Qt::red));
    NotificationCenter::defaultCenter().postNotification("ZTUpdateSubtitleAttribute", Value());
    const QImage red = view.grab().toImage();
    EXPECT_GT(brightPixels(red, reddish), 100);
    EXPECT_EQ(brightPixels(red, whitish), 0);
}

TEST_F(MovieViewSubtitlesTest, ImportBeforeLoadWaitsAndStoresTheSameWhenever) {
    Value parsed = Value::dict();
    parsed.set("0", parsedCue("One", 1.0f, 2.5f));
    parsed.set("1", parsedCue("Two", 1.01f, 2.0f));  // the same start frame: merged
    parsed.set("2", parsedCue("Three", 3.0f, 99999.0f));  // past the movie's end: clamped
    QStringList captions;
    NotificationCenter::defaultCenter().addObserver(this, "ZTUpdateCaptionInfo",
                                                    [&](const Notification& n) { captions << n.object.toString(); });
    // Asked right after opening, before the movie has loaded (the playlist does so).
    openAndWait([&] {
        MainThreadCheck::directly([&] { view.setCurrentMovie(blackMovie()); });
        view.loadSubtitle(parsed, false, project, "English");
        EXPECT_FALSE(view.isLoadSubtitle());
    });
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitUntil([&] { return !captions.isEmpty(); }));
    EXPECT_EQ(captions, QStringList({"English"}));
    const SubtitleStore::ReadResult first = SubtitleStore::read(project, "English");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(SubtitleStore::orderedKeys(first.store), QStringList({"25", "75"}));
    const Value merged = first.store.value("25");
    EXPECT_EQ(merged.value("content").toString(), "One\nTwo");
    EXPECT_EQ(merged.value("endTime").toInt64(), 49);
    EXPECT_EQ(merged.value("startTimeValue").toInt64(), view.subtitleTimeValueForFrame(25));
    EXPECT_EQ(first.store.value("75").value("endTime").toInt64(), view.totalFrame() - 1);
    EXPECT_EQ(view.subtitleDictionary().size(), 2u);

    // The same file imported again, now that the movie and its frame index are there,
    // stores the very same values.
    view.loadSubtitle(parsed, false, project, "French");
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitUntil([&] { return captions.size() == 2; }));
    EXPECT_EQ(SubtitleStore::read(project, "French").store, first.store);
}

// Cues that start after the movie's end are left out of the store, and the log says how
// many: one cue in the singular, more in the plural.
TEST_F(MovieViewSubtitlesTest, CuesLeftOutAfterTheEndAreCountedInTheLogInTheirNumber) {
    openAndWait([&] { MainThreadCheck::directly([&] { view.setCurrentMovie(blackMovie()); }); });
    const struct {
        int after;
        const char* said;
    } cases[] = {
        {1, "1 subtitle cue of English left out: it starts after the movie's end"},
        {2, "2 subtitle cues of English left out: they start after the movie's end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Value parsed = Value::dict();
        parsed.set("0", parsedCue("Kept", 1.0f, 2.0f));
        for (int i = 0; i < c.after; ++i) parsed.set(QString::number(i + 1), parsedCue("After", 10.0f + float(i), 11.0f + float(i)));
        testing::internal::CaptureStderr();
        view.loadSubtitle(parsed, false, project, "English");
        const std::string said = testing::internal::GetCapturedStderr();
        SubtitleStore::waitForWriter();
        EXPECT_TRUE(said.find(c.said) != std::string::npos) << said;
        EXPECT_EQ(view.subtitleDictionary().size(), 1u);
    }
}

TEST_F(MovieViewSubtitlesTest, DamagedHugeOverlappingAndEmptyStores) {
    openAndWait([&] { MainThreadCheck::directly([&] { view.setCurrentMovie(blackMovie()); }); });
    // A cue over a hundred thousand hours costs the movie's frames, not its own; a
    // damaged entry is left out; where entries overlap the later one in Finder order
    // owns the frames.
    Value store = Value::dict({{"0", entry(0, 9'000'000'000'000LL, "Forever")},
                               {"20", entry(20, 30, "Inner")},
                               {"40", Value::dict({{"startTime", "forty"}, {"endTime", 1.5}, {"content", "Damaged"}})}});
    view.setSubtitleDictionary(store);
    goToFrame(25);
    EXPECT_EQ(shown(), "Inner");
    goToFrame(10);
    EXPECT_EQ(shown(), "Forever");
    goToFrame(40);
    EXPECT_EQ(shown(), "Forever");

    view.setSubtitleDictionary(Value::dict());
    EXPECT_TRUE(view.isLoadSubtitle());
    goToFrame(12);
    EXPECT_EQ(shown(), QString());
    view.setSubtitleDictionary(Value());
    EXPECT_FALSE(view.isLoadSubtitle());

    // No movie, no frames: nothing is imported or written.
    ZTQTMovieView empty;
    empty.loadSubtitle(Value::dict({{"0", parsedCue("x", 1, 2)}}), false, project, "Empty");
    SubtitleStore::waitForWriter();
    EXPECT_FALSE(QFileInfo::exists(project + "/Empty.mqsubtitle"));
}

TEST_F(MovieViewSubtitlesTest, RenderAttributesCarryTheUsersStyle) {
    UserDefaults::standard().setInteger("ZTSUBTITLEALIGNMENT", 1);
    const Value a = ZTQTMovieView::subtitleRenderFontAttributes();
    ASSERT_TRUE(SubtitleAttributes::font(a).has_value());
    EXPECT_DOUBLE_EQ(SubtitleAttributes::fontSize(*SubtitleAttributes::font(a)), 30.0);
    EXPECT_EQ(SubtitleAttributes::color(a), QColor(Qt::white));
    const auto shadow = SubtitleAttributes::shadow(a);
    ASSERT_TRUE(shadow.has_value());
    EXPECT_EQ(shadow->offset, QSizeF(1.5, -1.5));
    EXPECT_EQ(SubtitleAttributes::paragraphStyle(a)->alignment, TextAlignment::Right);
    // A font that is not installed still gives a font (the closest family).
    UserDefaults::standard().setString("ZTSUBTITLEFONT", "NoSuchFont-Bold");
    EXPECT_TRUE(SubtitleAttributes::font(ZTQTMovieView::subtitleFontAttributes()).has_value());
}

// Subtitle files as people have them, with style tags and entities, imported and
// drawn: the store keeps plain text and the picture shows no markup; a SAMI line
// break is drawn as a second line.
TEST_F(MovieViewSubtitlesTest, ImportedFilesKeepAndShowNoMarkup) {
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    };
    const QString srt =
        write("movie.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an8}<I>Tom</I> &amp; <font color=\"red\">Jerry</font>\r\n");
    const QString smi = write("movie.smi", "<SAMI><BODY><SYNC Start=2000><P Class=ENCC>Top<br>Bottom</P></SYNC>"
                                           "<SYNC Start=3000><P Class=ENCC>&nbsp;</P></SYNC></BODY></SAMI>");
    openAndWait([&] { MainThreadCheck::directly([&] { view.setCurrentMovie(blackMovie()); }); });
    view.show();

    struct Step {
        QString file;
        QString language;
        QString text;
        int frame;
    };
    const Step steps[] = {{srt, "English", "Tom & Jerry", 30}, {smi, "Deutsch", "Top\rBottom", 60}};
    int oneLine = 0;
    for (const Step& s : steps) {
        view.loadSubtitle(ZTSubTitle(s.file, QStringLiteral("UTF-8")).subTitleItems(), false, project, s.language);
        SubtitleStore::waitForWriter();
        const SubtitleStore::ReadResult store = SubtitleStore::read(project, s.language);
        ASSERT_TRUE(store.ok()) << s.language.toStdString();
        ASSERT_EQ(store.store.size(), 1u) << s.language.toStdString();
        EXPECT_EQ(SubtitleStore::orderedEntries(store.store).at(0).value("content").toString(), s.text);

        goToFrame(s.frame);
        EXPECT_EQ(shown(), s.text);
        const int height = textHeight(view.grab().toImage());
        if (oneLine == 0) {
            EXPECT_GT(height, 10);
            oneLine = height;
        } else {
            // Two lines, not one line with a mark where the break was.
            EXPECT_GT(height, oneLine * 3 / 2);
        }
    }
}

}  // namespace
