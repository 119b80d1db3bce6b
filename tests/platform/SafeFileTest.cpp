#include "platform/Plist.h"
#include "platform/SafeFile.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeRaw(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

// Every kind of thing that can stand where a file is expected: each is refused at
// once (a pipe would block for ever, /dev/zero never ends) and none counts as
// missing, so no caller takes it for a fresh start and writes over it.
TEST(SafeFile, RefusesAnythingButARegularFileAtOnce) {
    TempHome home;
    const QString fifo = home.file(QStringLiteral("pipe.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = home.file(QStringLiteral("zero.plist"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = home.file(QStringLiteral("folder.plist"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString big = home.file(QStringLiteral("big.plist"));
    writeRaw(big, QByteArray(4097, 'x'));
    const QString dangling = home.file(QStringLiteral("dangling.plist"));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("nowhere")), dangling));

    struct Case {
        const char* name;
        QString path;
        bool missing;
    };
    const Case cases[] = {
        {"pipe", fifo, false},
        {"link to /dev/zero", zero, false},
        {"/dev/zero itself", QStringLiteral("/dev/zero"), false},
        {"folder", folder, false},
        {"over the limit", big, false},
        {"missing", home.file(QStringLiteral("none.plist")), true},
        {"dangling link", dangling, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const SafeFile::ReadResult r = SafeFile::read(c.path, 4096);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.bytes.isEmpty());
        EXPECT_EQ(r.fileMissing, c.missing);
        EXPECT_TRUE(r.error.contains(c.path)) << r.error.toStdString();
        // The property-list reader passes the refusal on as an error, not as "missing".
        const Plist::ReadResult p = Plist::readFile(c.path, 4096);
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.fileMissing, c.missing);
        // Opened for streaming (pictures), the same things are refused; the size is the
        // reader's own matter there.
        if (c.path != big) {
            QString why;
            EXPECT_EQ(SafeFile::openRegular(c.path, &why), nullptr);
            EXPECT_TRUE(why.contains(c.path)) << why.toStdString();
        }
        EXPECT_LT(timer.elapsed(), 2000);
    }
    // A regular file opens at its start, under its own name.
    const std::unique_ptr<QFile> file = SafeFile::openRegular(big);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileName(), big);
    EXPECT_EQ(file->readAll(), QByteArray(4097, 'x'));
}

TEST(SafeFile, ReadsARegularFileUpToItsLimitAndThroughALink) {
    TempHome home;
    const QString path = home.file(QStringLiteral("ok.txt"));
    writeRaw(path, QByteArray(4096, 'y'));
    SafeFile::ReadResult r = SafeFile::read(path, 4096);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.bytes, QByteArray(4096, 'y'));
    EXPECT_FALSE(SafeFile::read(path, 4095).ok());

    const QString link = home.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    r = SafeFile::read(link, 4096);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bytes.size(), 4096);

    const QString empty = home.file(QStringLiteral("empty.txt"));
    writeRaw(empty, {});
    r = SafeFile::read(empty, 10);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.bytes.isEmpty());
}
