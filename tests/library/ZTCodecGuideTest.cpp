/*
 * Tests the codec guide window. Posting the ShowGuide notice makes the guide pending, and after
 * its show delay it runs as a modal window whose three download buttons reflect what its component
 * checks answer. The Guide helper injects those checks and records each page the guide asks to
 * open instead of opening it. postAndRun posts the notice, polls until the window runs modally,
 * hands the guide to a callback that must end the run, and waits until the guide is no longer
 * pending. Each test makes a TempHome first, so the show-guide default it sets and reads starts
 * from a fresh home.
 */
#include "platform/NotificationCenter.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "views/ZTTransparentWindow.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSet>
#include <QFontMetrics>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The default that decides whether a posted notice shows the guide; pressing Continue with the box
// checked stores false in it.
const QString kShowGuide = SettingsKey::ZTSHOWGUIDE;

// The answers the injected component checks give. All are false by default, so a default Guide
// shows every row as a download.
struct Installed {
    bool perian = false, wmv = false, divx = false;
};

// A guide whose component tests answer `installed` and whose opened pages are recorded.
struct Guide {
    // Pages the guide asked to open, in order, filled by the injected open callback so nothing is
    // launched.
    QList<QUrl> opened;
    // Declared after opened, so the list is built before the guide whose callback appends to it.
    ZTCodecGuide guide;

    // Each check captures its own copy of installed, so it keeps giving the same answer for the
    // Guide's whole life; the zero delay keeps tests from waiting before the run starts.
    explicit Guide(Installed installed = {})
        : guide(ZTCodecGuide::Environment{[installed] { return installed.perian; }, [installed] { return installed.wmv; },
                                          [installed] { return installed.divx; },
                                          [this](const QUrl& url) { opened.append(url); }}) {
        guide.setShowDelay(0);
    }
};

// Posts the notification and, once the guide runs modally, calls `during`; answers
// whether the guide was shown. A safety timer ends a run the test failed to end.
bool postAndRun(Guide& g, const std::function<void(ZTCodecGuide&)>& during) {
    NotificationCenter::defaultCenter().postNotification(ZTNotification::ShowGuide);
    // With the default off, the guide never becomes pending and nothing will run, so false is
    // returned without starting the loop.
    if (!g.guide.isPending()) return false;
    bool shown = false;
    QEventLoop wait;
    QTimer poll;
    // Runs every 5 ms. during is called only on the first tick that finds the window running
    // modally, and the loop ends on the first tick that finds the guide no longer pending.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ZTTransparentWindow* w = g.guide.guideWindow();
        if (!shown && w->isRunningModal()) {
            shown = true;
            EXPECT_TRUE(w->isVisible());
            during(g.guide);
        }
        if (!g.guide.isPending()) wait.quit();
    });
    QTimer safety;
    safety.setSingleShot(true);
    // After 5 seconds this records a failure and sends the Continue action itself, so a callback
    // that forgot to end the run fails instead of blocking; the next poll then quits the loop.
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the guide was still running";
        g.guide.downloadCodecAction(g.guide.continueButton());
    });
    poll.start(5);
    safety.start(5000);
    // Blocks until the poll quits; the result says whether during ran at all.
    wait.exec();
    return shown;
}

void pressContinue(ZTCodecGuide& guide) {
    // Clicks Continue as a user would, which ends the modal run.
    guide.continueButton()->click();
}
}

// Installed components show the "installed" image on a disabled button; missing ones show
// "download" on an enabled button. Continue with the box left checked hides the window and stores
// false, so a second post shows nothing.
TEST(CodecGuide, ButtonsShowWhatIsInstalledAndContinueCloses) {
    struct Case {
        const char* what;
        Installed installed;
    };
    const Case cases[] = {
        {"nothing installed", {false, false, false}},
        {"all installed", {true, true, true}},
        {"only Windows Media missing", {true, false, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        UserDefaults::standard().setBool(kShowGuide, true);
        Guide g(k.installed);
        // Button states are copied while the window is modal and compared only after the run has
        // ended. For "only Windows Media missing" ({true, false, true}) the expected images are
        // installed, download, installed, and enabled is false, true, false.
        struct Seen {
            QString image;
            bool enabled;
        } seen[3];
        const bool shown = postAndRun(g, [&](ZTCodecGuide& guide) {
            const QAbstractButton* buttons[] = {guide.perianDownloadButton(), guide.wmvDownloadButton(),
                                                guide.divxDownloadButton()};
            for (int i = 0; i < 3; ++i) seen[i] = {ZTCodecGuide::buttonImageName(buttons[i]), buttons[i]->isEnabled()};
            // The box starts checked each time the guide is shown.
            EXPECT_TRUE(guide.dontShowAgainButton()->isChecked());
            pressContinue(guide);
        });
        ASSERT_TRUE(shown);
        const bool installed[] = {k.installed.perian, k.installed.wmv, k.installed.divx};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].image, installed[i] ? QStringLiteral("installed") : QStringLiteral("download"));
            EXPECT_EQ(seen[i].enabled, !installed[i]);
        }
        EXPECT_FALSE(g.guide.guideWindow()->isVisible());
        // The box was left on: the guide is not shown again.
        EXPECT_FALSE(UserDefaults::standard().boolForKey(kShowGuide));
        // The default is now false, so postAndRun returns at its pending check without running.
        EXPECT_FALSE(postAndRun(g, [](ZTCodecGuide&) {}));
        // Continue alone opens no page.
        EXPECT_TRUE(g.opened.isEmpty());
    }
}

// Built without posting: the window cannot be closed by the user, and every title and button text
// is the localized string for its key.
TEST(CodecGuide, SetUpFromTheStringTableAndImages) {
    TempHome home;
    Guide g;
    ZTCodecGuide& guide = g.guide;
    ZTTransparentWindow* window = guide.guideWindow();
    EXPECT_FALSE(window->canBeClose());
    EXPECT_EQ(guide.perianTitleField()->text(), ZTLocalizedString("Perain"));
    EXPECT_EQ(guide.wmvTitleField()->text(), ZTLocalizedString("Flip4MacWMV"));
    EXPECT_EQ(guide.divxTitleField()->text(), ZTLocalizedString("DivXforMac"));
    EXPECT_EQ(guide.dontShowAgainButton()->text(), ZTLocalizedString("DontShowAgain"));
    EXPECT_EQ(guide.continueButton()->buttonTitle(), ZTLocalizedString("Continue"));
    // ("Continue" reads as its own key.)
    for (const char* key : {"Perain", "Flip4MacWMV", "DivXforMac", "DontShowAgain"})
        EXPECT_NE(ZTLocalizedString(key), QLatin1String(key)) << key << " has a text";
    // Both button images must load from the named images.
    for (const char* name : {"download", "installed"})
        EXPECT_FALSE(NamedImage::image(QLatin1String(name)).isNull()) << name;
}

// Unchecking the box before Continue keeps the default true. The next showing has the box checked
// again, and Continue then stores false.
TEST(CodecGuide, BoxSwitchedOffKeepsTheGuideComing) {
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, true);
    Guide g;
    ASSERT_TRUE(postAndRun(g, [](ZTCodecGuide& guide) {
        guide.dontShowAgainButton()->setChecked(false);
        pressContinue(guide);
    }));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kShowGuide));
    // Shown again, with the box switched on again.
    bool boxOn = false;
    ASSERT_TRUE(postAndRun(g, [&](ZTCodecGuide& guide) {
        boxOn = guide.dontShowAgainButton()->isChecked();
        pressContinue(guide);
    }));
    EXPECT_TRUE(boxOn);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kShowGuide));
    // Stored, not only remembered for this run.
    UserDefaults::standard().reload();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kShowGuide));
}

// With the default off the post leaves the guide not pending, so the callback, which would record
// a failure, never runs.
TEST(CodecGuide, NothingWhileTheDefaultIsOff) {
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, false);
    Guide g;
    EXPECT_FALSE(postAndRun(g, [](ZTCodecGuide&) { ADD_FAILURE() << "shown"; }));
    EXPECT_FALSE(g.guide.isPending());
}

// Each download button opens its page through the injected callback, in click order, and the guide
// stays visible and modal. A left press at window point (5, 5), with its global position mapped
// from the window, leaves it open too.
TEST(CodecGuide, DownloadsOpenTheirPagesAndLeaveTheGuideOpen) {
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, true);
    Guide g;
    bool openAfterDownloads = false, openAfterBackgroundClick = false;
    ASSERT_TRUE(postAndRun(g, [&](ZTCodecGuide& guide) {
        guide.perianDownloadButton()->click();
        guide.wmvDownloadButton()->click();
        guide.divxDownloadButton()->click();
        openAfterDownloads = guide.guideWindow()->isVisible() && guide.guideWindow()->isRunningModal();
        // A click on the background does not close it either.
        ZTTransparentWindow* w = guide.guideWindow();
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &click);
        openAfterBackgroundClick = w->isVisible() && w->isRunningModal();
        // Return answers Continue.
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &ret);
    }));
    EXPECT_TRUE(openAfterDownloads);
    EXPECT_TRUE(openAfterBackgroundClick);
    // Each button's page is asked for once, in the order the buttons were clicked.
    EXPECT_EQ(g.opened, (QList<QUrl>{ZTCodecGuide::perianDownloadURL(), ZTCodecGuide::wmvDownloadURL(),
                                     ZTCodecGuide::divxDownloadURL()}));
    // Every page must be asked for over https.
    for (const QUrl& url : g.opened) EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(g.guide.guideWindow()->isVisible());
    EXPECT_FALSE(g.guide.isPending());
}

// The run starts only after the 50 ms delay. A second notice posted during the run must not leave
// a second showing behind. The 120 ms single-shot click is parented to the guide, so it ends the
// run after the second notice has been handled.
TEST(CodecGuide, ShownAfterTheDelayAndOnlyOnceForRepeatedNotices) {
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, true);
    Guide g;
    g.guide.setShowDelay(50);
    int runs = 0;
    const bool shown = postAndRun(g, [&](ZTCodecGuide& guide) {
        ++runs;
        // A second notice while the guide shows starts no second modal run.
        NotificationCenter::defaultCenter().postNotification(ZTNotification::ShowGuide);
        QTimer::singleShot(120, &guide, [&guide] { guide.continueButton()->click(); });
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(g.guide.isPending());
    EXPECT_FALSE(g.guide.guideWindow()->isVisible());
}

// With a 500 ms delay, the guide is pending right after the post, and one pass of the event queue
// does not show the window.
TEST(CodecGuide, NotShownBeforeTheDelay) {
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, true);
    Guide g;
    g.guide.setShowDelay(500);
    NotificationCenter::defaultCenter().postNotification(ZTNotification::ShowGuide);
    EXPECT_TRUE(g.guide.isPending());
    QApplication::processEvents();
    EXPECT_FALSE(g.guide.guideWindow()->isVisible());
}

namespace {

// The names the ffmpeg tool lists for its demuxers ("-demuxers") or decoders
// ("-decoders"): an independent answer to what this system's FFmpeg reads.
QSet<QString> ffmpegNames(const char* list) {
    QProcess ffmpeg;
    // Runs ffmpeg with -hide_banner and the list flag. A run that does not finish within 30
    // seconds yields an empty set, which the assertion in the ffmpeg test then catches.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QString::fromLatin1(list)});
    if (!ffmpeg.waitForFinished(30000)) return {};
    QSet<QString> names;
    bool body = false;
    for (const QString& line : QString::fromUtf8(ffmpeg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The dashes line ends the legend of flag letters; only lines after it list names.
        if (line.trimmed().startsWith(QLatin1String("--"))) {
            body = true;
            continue;
        }
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // After whitespace is collapsed, field 0 is the flag column and field 1 the names. Legend
        // lines and lines with fewer than two fields, such as a blank last line, are skipped.
        if (!body || fields.size() < 2) continue;
        // A field listing several names, such as a,b, adds a and b separately.
        for (const QString& name : fields[1].split(QLatin1Char(','))) names << name;
    }
    return names;
}

}  // namespace

// With the system's own checks, each row is ticked exactly when FFmpeg has its
// demuxer and decoders; the rows name FFmpeg's parts, not another system's
// components, and each fits its place.
TEST(CodecGuide, RowsNameFFmpegsPartsAndTickWhatItReads) {
    // The environment's three checks are left empty, so the guide's own checks decide the ticks.
    // Each row's expected tick comes from the ffmpeg tool's lists.
    TempHome home;
    UserDefaults::standard().setBool(kShowGuide, true);
    const QSet<QString> demuxers = ffmpegNames("-demuxers"), decoders = ffmpegNames("-decoders");
    // An absent tool or an unparsed listing gives empty sets; this check stops the test before
    // every row would wrongly be expected as a download.
    ASSERT_TRUE(demuxers.contains(QStringLiteral("avi")) && decoders.contains(QStringLiteral("h264")));
    // True only when every listed name is in the set.
    const auto has = [](const QSet<QString>& set, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!set.contains(QLatin1String(n))) return false;
        return true;
    };
    // Matroska needs the matroska demuxer with the h264 and ac3 decoders; Windows Media needs asf
    // with wmv1, wmv2, wmv3 and wmav2; MPEG-4 Part 2 needs avi with mpeg4.
    const bool reads[] = {has(demuxers, {"matroska"}) && has(decoders, {"h264", "ac3"}),
                          has(demuxers, {"asf"}) && has(decoders, {"wmv1", "wmv2", "wmv3", "wmav2"}),
                          has(demuxers, {"avi"}) && has(decoders, {"mpeg4"})};

    ZTCodecGuide guide(ZTCodecGuide::Environment{{}, {}, {}, [](const QUrl&) {}});
    guide.setShowDelay(60 * 60 * 1000);  // prepared, never run
    // Calls the notice handler directly with an empty notification. That fills in the rows, while
    // the hour-long delay keeps the window from ever running.
    guide.showGuideActionWithNoti(Notification{});
    const QAbstractButton* buttons[] = {guide.perianDownloadButton(), guide.wmvDownloadButton(), guide.divxDownloadButton()};
    const QLabel* titles[] = {guide.perianTitleField(), guide.wmvTitleField(), guide.divxTitleField()};
    const char* formats[] = {"Matroska", "Windows Media", "MPEG-4 Part 2"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(formats[i]);
        EXPECT_EQ(ZTCodecGuide::buttonImageName(buttons[i]), reads[i] ? QStringLiteral("installed") : QStringLiteral("download"));
        EXPECT_EQ(buttons[i]->isEnabled(), !reads[i]);
        const QString title = titles[i]->text();
        // Each title must name FFmpeg and its row's format.
        EXPECT_TRUE(title.contains(QLatin1String("FFmpeg")) && title.contains(QLatin1String(formats[i]))) << title.toStdString();
        for (const char* other : {"Perian", "Flip4Mac", "DivX", "Mac"})
            EXPECT_FALSE(title.contains(QLatin1String(other))) << title.toStdString();
        // The title must fit within its label's width when measured in the label's own font.
        EXPECT_LE(QFontMetrics(titles[i]->font()).horizontalAdvance(title), titles[i]->width()) << title.toStdString();
        // The first row's download page must be on FFmpeg's own host.
        EXPECT_EQ(ZTCodecGuide::perianDownloadURL().host(), QStringLiteral("ffmpeg.org"));
    }
}
