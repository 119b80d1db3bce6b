#include "platform/PathPresence.h"
#include "platform/Workers.h"
#include "tests/support/SilentMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using PathPresence::Found;

namespace {

// One question's answer, as the receiver hears it.
struct Heard {
    std::optional<QHash<QString, Found>> answer;
    int calls = 0;
    bool onReceiversThread = true;
};

std::shared_ptr<Heard> ask(const QStringList& paths, QObject* receiver, std::chrono::milliseconds limit) {
    auto heard = std::make_shared<Heard>();
    PathPresence::ask(paths, receiver, [heard, receiver](const QHash<QString, Found>& answer) {
        heard->answer = answer;
        ++heard->calls;
        heard->onReceiversThread = heard->onReceiversThread && QThread::currentThread() == receiver->thread();
    }, limit);
    return heard;
}

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 120000); }

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A local file, and a folder to mount a silent drive on with a path on it.
struct LocalAndShare {
    QTemporaryDir dir;
    const QString share = dir.filePath("Share");
    const QString local = dir.filePath("here.mov");
    const QString silent = share + "/there.mov";
    LocalAndShare() {
        QDir().mkpath(share);
        writeFile(local, "x");
    }
};

}  // namespace

// What the file system says of a file, a folder, a link and a path that names nothing,
// answered once on the receiver's thread after ask() returned; nothing at all when the
// receiver went first, nor once the quit has begun.
TEST(PathPresence, AnswersWhatIsThereOnTheReceiversThreadOnce) {
    QTemporaryDir dir;
    const QString file = dir.filePath("movie.mov"), folder = dir.filePath("Folder"), link = dir.filePath("link.mov"),
                  nothing = dir.filePath("gone.mov");
    writeFile(file, "12345");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(file, link));

    QObject receiver;
    const auto heard = ask({file, folder, link, nothing, file}, &receiver, 60s);
    EXPECT_EQ(heard->calls, 0) << "answered before ask() returned";
    ASSERT_TRUE(waitFor([&] { return heard->calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard->calls, 1);
    EXPECT_TRUE(heard->onReceiversThread);
    const QHash<QString, Found>& a = *heard->answer;
    ASSERT_EQ(a.size(), 4);
    struct Case {
        QString path;
        bool exists, isDir, isFile, isSymLink;
        qint64 size;
    };
    for (const Case& c : {Case{file, true, false, true, false, 5}, Case{folder, true, true, false, false, -2},
                          Case{link, true, false, true, true, 5}, Case{nothing, false, false, false, false, -1}}) {
        SCOPED_TRACE(c.path.toStdString());
        const Found f = a.value(c.path);
        EXPECT_TRUE(f.answered);
        EXPECT_EQ(f.exists, c.exists);
        EXPECT_EQ(f.isDir, c.isDir);
        EXPECT_EQ(f.isFile, c.isFile);
        EXPECT_EQ(f.isSymLink, c.isSymLink);
        if (c.size != -2) {
            EXPECT_EQ(f.size, c.size);
        }
    }

    // The receiver goes before the answer comes: nothing is called.
    auto gone = std::make_unique<QObject>();
    const auto unheard = ask({file}, gone.get(), 60s);
    gone.reset();
    QObject witness;
    const auto later = ask({file}, &witness, 60s);
    ASSERT_TRUE(waitFor([&] { return later->calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(unheard->calls, 0);

    // Once the quit has begun nothing is asked: every path is not there now.
    const int threads = PathPresence::threadsAlive();
    Workers::beginQuit();
    const auto quitting = ask({file}, &receiver, 60s);
    EXPECT_EQ(PathPresence::threadsAlive(), threads);
    ASSERT_TRUE(waitFor([&] { return quitting->calls > 0; }));
    Workers::forgetQuit();
    EXPECT_FALSE(quitting->answer->value(file).answered);
    EXPECT_FALSE(quitting->answer->value(file).exists);
}

// A drive that does not answer: its path is not there now once the limit passed, while a
// local path asked with it, and one asked beside it, are answered; the stuck question is
// counted as a worker of the quit, and asking the same path again starts no thread.
TEST(PathPresence, ADriveThatDoesNotAnswerHoldsNoOtherPathAndPilesNoThreadsUp) {
    const LocalAndShare places;
    const QString &share = places.share, &local = places.local, &silent = places.silent;
    ASSERT_TRUE(QFileInfo(share).isDir() && QFileInfo(local).isFile());
    const int before = PathPresence::threadsAlive();
    {
        SilentMount mount(share);
        if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();

        // Asked together: the local path is answered, the silent one is not there now.
        QObject receiver;
        const auto together = ask({silent, local}, &receiver, 3s);
        ASSERT_TRUE(mount.waitForRequest(60000)) << "the silent drive was never asked";
        // Asked beside it on another question: answered while the first still waits.
        const auto beside = ask({local}, &receiver, 10min);
        ASSERT_TRUE(waitFor([&] { return beside->calls > 0 || together->calls > 0; }));
        EXPECT_EQ(together->calls, 0) << "the local path waited for the silent drive";
        EXPECT_TRUE(beside->answer->value(local).answered);
        EXPECT_TRUE(beside->answer->value(local).exists);

        ASSERT_TRUE(waitFor([&] { return together->calls > 0; }));
        EXPECT_FALSE(together->answer->value(silent).answered);
        EXPECT_FALSE(together->answer->value(silent).exists);
        EXPECT_TRUE(together->answer->value(local).answered);
        EXPECT_TRUE(together->answer->value(local).exists);

        // The stuck thread is a worker the quit waits for (for its limit).
        EXPECT_GE(Workers::waitForAll(0ms), 1);
        // The same path asked again is answered from the stuck question at once, on no new thread.
        const int stuckThreads = PathPresence::threadsAlive();
        EXPECT_GE(stuckThreads, before + 1);
        const auto again = ask({silent}, &receiver, 3s);
        EXPECT_EQ(PathPresence::threadsAlive(), stuckThreads);
        ASSERT_TRUE(waitFor([&] { return again->calls > 0; }));
        EXPECT_FALSE(again->answer->value(silent).answered);
        EXPECT_EQ(PathPresence::threadsAlive(), stuckThreads);
    }
    // The mount gone, the threads held in it come back and end.
    EXPECT_TRUE(waitFor([&] { return PathPresence::threadsAlive() == before; }));
}

// A question the caller looks at without running its event loop (the quit waiting for a
// thread): answered once every drive has answered, never while a drive is silent.
TEST(PathPresence, APolledQuestionIsAnsweredOnlyByDrivesThatAnswer) {
    const LocalAndShare places;
    const QString &share = places.share, &local = places.local, &silent = places.silent;
    ASSERT_TRUE(QFileInfo(share).isDir() && QFileInfo(local).isFile());
    const auto answeredWithin = [](const PathPresence::Polled& polled) {
        for (int i = 0; i < 12000 && !polled.answered(); ++i) QThread::msleep(10);
        return polled.answered();
    };
    {
        const PathPresence::Polled here({local, places.dir.filePath("nothing.mov")});
        EXPECT_TRUE(answeredWithin(here)) << "a path that names nothing is an answer too";
    }
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    const PathPresence::Polled both({local, silent}, 1s);
    ASSERT_TRUE(mount.waitForRequest(60000)) << "the silent drive was never asked";
    EXPECT_FALSE(both.answered());
}
