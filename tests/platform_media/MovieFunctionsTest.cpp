#include "MediaFile.h"
#include "MediaFormats.h"
#include "MovieFixtures.h"
#include "ZTFunctions.h"
#include "ZTMovieFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}  // namespace

TEST(MovieFunctions, FormatListsAppendTheExtraExtensions) {
    const QStringList list = ZTCheckQuickTimeFormatList();
    EXPECT_EQ(ZTAvailableVideoFormat().size(), 11);
    for (const QString& e : ZTAvailableVideoFormat()) EXPECT_TRUE(list.contains(e)) << e.toStdString();
    // Those the reader does not name come last, in the extra list's order.
    EXPECT_EQ(list.mid(list.size() - 2), (QStringList{"flc", "divx"}));
    EXPECT_EQ(list.mid(0, list.size() - 2), MediaFormats::importableExtensions());
    QStringList unique = list;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(ZTAvailableVideoFormatHFSType().first(), QStringLiteral("'MooV'"));
}

// A dropped folder gives its movies only: any case of extension, no sub-folders, no
// hidden files, extensionless files by their content.
TEST(MovieFunctions, ImportableListFromFilesAndFolders) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Holiday films"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), folder + QStringLiteral("/B Beach.MKV")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/A clip")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/sub/inner.mov")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/.hidden.mov")));
    writeText(folder + QStringLiteral("/C notes.txt"), "not a movie\n");
    writeText(folder + QStringLiteral("/D readme"), "not a movie either\n");
    const QString single = dir.filePath(QStringLiteral("caf\u00e9 \"night\".mov"));
    writeText(single, "even a broken one is offered: import reports it\n");
    const QString bare = dir.filePath(QStringLiteral("bare"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), bare));
    const QString text = dir.filePath(QStringLiteral("text"));
    writeText(text, "plain words\n");

    const QStringList got = ZTMakeImportableMovieList({single, folder, bare, text, dir.filePath(QStringLiteral("gone.mov"))});
    EXPECT_EQ(got, (QStringList{single, folder + QStringLiteral("/A clip"), folder + QStringLiteral("/B Beach.MKV"), bare,
                                dir.filePath(QStringLiteral("gone.mov"))}));
    EXPECT_TRUE(ZTMakeImportableMovieList({}).isEmpty());
    EXPECT_EQ(ZTFileTypeCode(bare), QStringLiteral("'MooV'"));
    EXPECT_EQ(ZTFileTypeCode(text), QString());
}

TEST(MovieFunctions, MetadataComponentsAndSizes) {
    auto movie = MediaFile::open(MovieFixtures::mp4Movie());
    ASSERT_TRUE(movie);
    EXPECT_FALSE(ZTReadMetadataInMovie(*movie, QStringLiteral("name")).has_value());
    EXPECT_TRUE(ZTCheckPerianInstalled());
    EXPECT_TRUE(ZTCheckWMVInstalled());
    EXPECT_TRUE(ZTCheckDivXInstalled());
    EXPECT_EQ(ZTGetFileSizeWithPath(QStringLiteral("/no/such/file")), QStringLiteral("N/A"));
    EXPECT_EQ(ZTGetFileSizeWithPath(MovieFixtures::mp4Movie()),
              ZTFormattedFileSizeWithBytes(double(QFileInfo(MovieFixtures::mp4Movie()).size())));
}

TEST(MovieFunctions, VisibilityAndLinks) {
    QTemporaryDir dir;
    writeText(dir.filePath(QStringLiteral("shown")), "x");
    writeText(dir.filePath(QStringLiteral("secret")), "x");
    writeText(dir.filePath(QStringLiteral(".dot")), "x");
    writeText(dir.filePath(QStringLiteral(".hidden")), "other\nsecret\n");
    EXPECT_TRUE(isVisibleFileAtPath(dir.filePath(QStringLiteral("shown"))));
    EXPECT_FALSE(isVisibleFileAtPath(dir.filePath(QStringLiteral("secret"))));
    EXPECT_FALSE(isVisibleFileAtPath(dir.filePath(QStringLiteral(".dot"))));
    EXPECT_FALSE(isVisibleFileAtPath(QStringLiteral("/etc")));
    EXPECT_TRUE(FileIsInvisible(dir.filePath(QStringLiteral(".dot"))));
    EXPECT_FALSE(FileIsInvisible(dir.filePath(QStringLiteral("shown"))));

    const QString target = dir.filePath(QStringLiteral("shown"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link1"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("link1")), dir.filePath(QStringLiteral("link2"))));
    EXPECT_EQ(ResolveAliasToPath(dir.filePath(QStringLiteral("link2"))), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(ResolveAliasToPath(target), target);
}

// When the desktop has no program for a file or an address, the user is told which one
// (here no desktop is there at all: the headless platform opens nothing).
TEST(MovieFunctions, DesktopThatCannotOpenIsReported) {
    QStringList told;
    ZTDesktopOpenFailedHandler() = [&](const QString& target) { told << target; };
    EXPECT_FALSE(ZTOpenWithDesktop(QUrl::fromLocalFile(QStringLiteral("/tmp/Marquetide Help.pdf"))));
    EXPECT_FALSE(ZTOpenWithDesktop(QUrl(QStringLiteral("mailto:support@marquetide.org"))));
    ZTDesktopOpenFailedHandler() = nullptr;
    EXPECT_EQ(told, (QStringList{QStringLiteral("/tmp/Marquetide Help.pdf"), QStringLiteral("mailto:support@marquetide.org")}));
}
