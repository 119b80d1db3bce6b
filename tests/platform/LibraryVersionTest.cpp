#include "platform/LibraryVersion.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A stand-in for a library: the ELF header of a real shared library of this machine
// (`header`, its first 64 bytes), then `text` (stated versions and the like).
void writeLibrary(const QString& path, QByteArray header, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header.append(text));
}

}  // namespace

// For every library the loader's cache names for this kind of program, the file found is
// the one ldconfig names.
TEST(LibraryVersion, TheCacheGivesTheFileLdconfigNames) {
    const QString listing = run(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
    ASSERT_FALSE(listing.isEmpty());
    QMap<QString, QStringList> files;
    QStringList withVariants;  // also listed for particular processors: left to the loader
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\S+) \(libc6,x86-64(, hwcap[^)]*)?\) => (\S+)$)"));
    for (const QString& text : listing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;
        if (m.captured(2).isEmpty()) files[m.captured(1)].append(m.captured(3));
        else withVariants.append(m.captured(1));
    }
    for (const QString& soname : withVariants) files.remove(soname);
    ASSERT_GT(files.size(), 20);
    int compared = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.value().size() != 1) continue;
        EXPECT_EQ(LibraryVersion::fileFor(it.key().toLocal8Bit(), {}, QStringLiteral("/etc/ld.so.cache")), it.value().front())
            << it.key().toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 20);
    EXPECT_TRUE(LibraryVersion::fileFor("libnothing-of-the-kind.so.1", {}, QStringLiteral("/etc/ld.so.cache")).isEmpty());
}

// The version read from the installed libavformat's file is the one the ffmpeg tools
// report for the libavformat they run with.
TEST(LibraryVersion, TheInstalledLibavformatStatesTheVersionFFmpegReports) {
    const QString report = run(QStringLiteral("ffprobe"), {QStringLiteral("-version")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(libavformat\s+\d+\.\s*\d+\.\s*\d+ / \s*(\d+)\.\s*(\d+)\.\s*(\d+))")).match(report);
    ASSERT_TRUE(m.hasMatch()) << report.toStdString();
    const int major = m.captured(1).toInt();
    const QString file = LibraryVersion::fileFor("libavformat.so." + QByteArray::number(major), {}, QStringLiteral("/etc/ld.so.cache"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(LibraryVersion::statedIn(file, "Lavf", major),
              QVersionNumber(major, m.captured(2).toInt(), m.captured(3).toInt()));
    EXPECT_TRUE(LibraryVersion::statedIn(file, "Lavf", major + 1).isNull()) << "another major is not taken";
}

// LD_LIBRARY_PATH's folders come before the cache, files for another kind of program are
// passed over as the loader does, and wherever the loader's choice is not certain the
// answer is empty (the caller then loads the library and asks it).
TEST(LibraryVersion, TheSearchPathComesFirstAndAnUncertainChoiceGivesNoAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cache = QStringLiteral("/etc/ld.so.cache");
    const QString libc = LibraryVersion::fileFor("libc.so.6", {}, cache);
    ASSERT_FALSE(libc.isEmpty());
    QFile real(libc);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray header = real.read(64);
    QByteArray otherClass = header;
    otherClass[4] = otherClass[4] == 2 ? 1 : 2;  // EI_CLASS: 32 against 64 bits

    const QString d = dir.path();
    writeLibrary(d + "/plain/libfake.so.3", header, QByteArray("x\0Lfak3.4.5\0y", 13));
    writeLibrary(d + "/other/libfake.so.3", otherClass, QByteArray("\0Lfak3.9.9\0", 11));
    writeLibrary(d + "/variants/libfake.so.3", header, QByteArray("\0Lfak3.1.1\0", 11));
    QDir().mkpath(d + "/variants/glibc-hwcaps/x86-64-v3");
    writeLibrary(d + "/libcaswell/libc.so.6", header, QByteArray("\0Lfak6.0.0\0", 11));
    writeLibrary(d + "/empty/unrelated", header, {});

    struct Case {
        const char* name;
        QByteArray searchPath;
        QByteArray soname;
        QString file;  // relative to the temporary folder; "=libc" for the cache's libc, empty for no answer
    };
    const Case cases[] = {
        {"found in the search path", "/plain", "libfake.so.3", "/plain/libfake.so.3"},
        {"another word size is passed over", "/other:/plain", "libfake.so.3", "/plain/libfake.so.3"},
        {"the search path before the cache", "/libcaswell", "libc.so.6", "/libcaswell/libc.so.6"},
        {"the cache when the search path has none", "/empty", "libc.so.6", "=libc"},
        {"a folder of processor variants", "/variants", "libfake.so.3", {}},
        {"an empty entry (the current folder)", "/empty::/plain", "libfake.so.3", {}},
        {"a $-word", "/$LIB:/plain", "libfake.so.3", {}},
        {"nowhere", "/empty", "libfake.so.3", {}},
        {"a path instead of a name", "/plain", "/plain/libfake.so.3", {}},
    };
    for (const Case& c : cases) {
        QByteArray path;
        for (const QByteArray& folder : c.searchPath.split(':'))
            path += (path.isEmpty() ? "" : ":") + (folder.startsWith('/') ? QFile::encodeName(d) + folder : folder);
        const QString expected = c.file == QStringLiteral("=libc") ? libc : c.file.isEmpty() ? QString() : d + c.file;
        EXPECT_EQ(LibraryVersion::fileFor(c.soname, path, cache), expected) << c.name;
    }

    // What a file states: one version of the major asked for, as a text of its own.
    writeLibrary(d + "/two", header, QByteArray("\0Lfak3.4.5\0\0Lfak3.4.6\0", 22));
    writeLibrary(d + "/same-twice", header, QByteArray("\0Lfak3.4.5\0\0Lfak3.4.5\0", 22));
    writeLibrary(d + "/inside", header, QByteArray("VN:Lfak3.4.5,\0", 14));
    writeLibrary(d + "/short", header, QByteArray("\0Lfak3.4\0\0Lfak3.4.x\0", 19));
    writeLibrary(d + "/other-major", header, QByteArray("\0Lfak2.4.5\0\0Lfak3.7.100\0", 24));
    const struct {
        const char* file;
        QVersionNumber version;
    } statements[] = {
        {"/plain/libfake.so.3", {3, 4, 5}}, {"/two", {}}, {"/same-twice", {3, 4, 5}}, {"/inside", {}},
        {"/short", {}},                    {"/other-major", {3, 7, 100}},           {"/missing", {}},
    };
    for (const auto& s : statements) EXPECT_EQ(LibraryVersion::statedIn(d + s.file, "Lfak", 3), s.version) << s.file;
}

// A library this process has loaded already is asked directly: no answer from its file.
TEST(LibraryVersion, ALoadedLibraryIsLeftToAnswerItself) {
    EXPECT_TRUE(LibraryVersion::ofInstalled("libc.so.6", "GLIBC", 2).isNull());
}
