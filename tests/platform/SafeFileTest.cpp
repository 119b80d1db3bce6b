#include "platform/Plist.h"
#include "platform/MainThreadFiles.h"
#include "platform/SafeFile.h"
#include "platform/SafeImageReader.h"

#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeRaw(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
// An uncompressed 24-bit TGA (an 18-byte head, the rows from the bottom up, blue first,
// and the 26-byte foot of the format's second version, which Qt's reader asks for at the
// file's end), which Qt reads but does not write: its head begins as an icon's does.
QByteArray tga(const QImage& picture) {
    QByteArray bytes(18, '\0');
    bytes[2] = 2;  // true colour, not compressed
    qToLittleEndian<quint16>(quint16(picture.width()), bytes.data() + 12);
    qToLittleEndian<quint16>(quint16(picture.height()), bytes.data() + 14);
    bytes[16] = 24;
    for (int y = picture.height() - 1; y >= 0; --y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y);
            bytes.append(char(qBlue(rgb))).append(char(qGreen(rgb))).append(char(qRed(rgb)));
        }
    bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    return bytes;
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

// A file on a drive that stops answering holds the thread reading it, and no other: while
// a thread waits on a file of the sleeping share that is no picture (Qt's own look would
// read its contents to find a format), a picture of the local disk reads at once on
// another thread (the window's, say).
TEST(SafeImageReader, AFileOnASleepingDriveHoldsNoOtherThreadsPicture) {
    TempHome home;
    const QString source = home.file(QStringLiteral("disk"));
    const QString share = home.file(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(share));
    writeRaw(source + QStringLiteral("/Far.mov"), QByteArray(65536, '\x01'));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString near = home.file(QStringLiteral("near.jpg"));
    ASSERT_TRUE(picture.save(near, "JPEG"));
    SleepyMount drive(source, share);
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();

    std::atomic_bool opened{false}, go{false}, farDone{false}, nearDone{false};
    std::thread far([&] {
        SafeImageReader reader(share + QStringLiteral("/Far.mov"));
        opened = true;
        while (!go) std::this_thread::yield();
        EXPECT_FALSE(reader.canRead());
        farDone = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!opened && clock.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(opened.load());
    drive.sleep();
    go = true;
    // The far thread has looked at its file, or waits on the share.
    clock.restart();
    while (!farDone && !drive.waitForHeldRequest(10) && clock.elapsed() < 60000) {
    }
    std::thread nearReader([&] {
        EXPECT_FALSE(SafeImageReader::readImage(near).isNull());
        nearDone = true;
    });
    // A hold lasts until the share wakes: a minute tells it from a busy machine.
    clock.restart();
    while (!nearDone && clock.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(nearDone.load()) << "the local picture waited for the sleeping share";
    drive.wake();
    far.join();
    nearReader.join();
}

// A picture reads as Qt's own reader given its path reads it, whatever its format: each
// format Qt writes, and TGA in a small picture and in one larger than the head the reader
// looks at, each named by its suffix.
TEST(SafeImageReader, APictureReadsInTheFormatItsSuffixNames) {
    // The reader itself, called by the test on its thread.
    const MainThreadFiles::Allowed direct;

    TempHome home;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QImage large(160, 120, QImage::Format_RGB32);
    large.fill(Qt::darkMagenta);
    QStringList paths;
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QString path = home.file(QStringLiteral("picture.") + QString::fromLatin1(format));
        EXPECT_TRUE(picture.save(path, format.constData())) << format.constData();
        paths << path;
    }
    for (const auto& [name, tgaPicture] : {std::pair{"small.tga", picture}, std::pair{"large.tga", large}}) {
        const QString path = home.file(QLatin1String(name));
        writeRaw(path, tga(tgaPicture));
        paths << path;
    }
    ASSERT_GT(paths.size(), 4);
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QImageReader qt(path);
        const QSize size = qt.size();
        const QImage byQt = qt.read();
        ASSERT_FALSE(byQt.isNull()) << name.toStdString() << ": Qt's own reader does not read it";
        SafeImageReader reader(path);
        ASSERT_TRUE(reader.isOpen()) << name.toStdString();
        EXPECT_EQ(reader.size(), size) << name.toStdString();
        const QImage safe = reader.read();
        EXPECT_FALSE(safe.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(safe, byQt) << name.toStdString();
    }
}
