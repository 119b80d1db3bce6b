// FFmpeg's libraries are opened at their first use; one removed or replaced while the
// program runs must not end it: the reading fails as for an unreadable movie, and the
// user is told once which library is missing.
#include "platform/LazyLibraries.h"
#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaFormats.h"
#include "tests/support/MovieFixtures.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>

namespace {
const char* const kChild = "MQ_LAZY_CHILD_MOVIE";
}

// Run only as the child of the test below, with a library hidden from the loader.
TEST(LazyLibrariesChild, ReadsNoMovieAndTellsOnce) {
    const QString movie = qEnvironmentVariable(kChild);
    if (movie.isEmpty()) GTEST_SKIP() << "run by LazyLibraries.AMissingLibraryIsNamedAndTheProgramGoesOn";
    QStringList alerts;
    LazyLibraries::setAlert([&](const QString& text) { alerts << text; });

    QString message;
    MediaError error = MediaError::None;
    EXPECT_EQ(MediaFile::open(movie, &message, &error), nullptr);
    EXPECT_EQ(error, MediaError::Unreadable);
    EXPECT_TRUE(message.contains(qEnvironmentVariable("MQ_HIDE_SONAME"))) << qPrintable(message);
    FrameGrabber grabber(movie);
    EXPECT_FALSE(grabber.isValid());
    EXPECT_FALSE(MediaFormats::canOpen(movie));
    EXPECT_TRUE(MediaFormats::typeCodeOfFile(movie).isEmpty());
    EXPECT_TRUE(MediaFormats::importableExtensions().isEmpty());

    // The alert comes on the main thread's event loop, once for all those attempts.
    const QDeadlineTimer deadline(30000);
    while (alerts.isEmpty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), LazyLibraries::failure(LazyLibraries::Set::FFmpeg));
    std::printf("ALERT: %s\n", qPrintable(alerts.first()));
    std::fflush(stdout);
}

// The child run above, with each library hidden in turn: it ends normally (no abort),
// and its one alert names the hidden library and the loader's reason.
TEST(LazyLibraries, AMissingLibraryIsNamedAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the loader's audit library and AddressSanitizer's runtime cannot both be first in the child";
#endif
    const QString movie = MovieFixtures::mp4Movie();  // made before: the ffmpeg tool needs the libraries
    ASSERT_FALSE(movie.isEmpty());
    const QByteArray hidden[] = {
        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
        "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    };
    for (const QByteArray& soname : hidden) {
        SCOPED_TRACE(soname.constData());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_AUDIT"), QStringLiteral(MQ_HIDE_LIBRARY));
        env.insert(QStringLiteral("MQ_HIDE_SONAME"), QString::fromLatin1(soname));
        env.insert(QString::fromLatin1(kChild), movie);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LazyLibrariesChild.ReadsNoMovieAndTellsOnce")});
        ASSERT_TRUE(child.waitForStarted(30000));
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData() << child.readAllStandardError().constData();
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("ALERT: " + soname + " cannot be loaded: ")) << out.constData();
        EXPECT_TRUE(out.contains("cannot open shared object file")) << out.constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    }
}
