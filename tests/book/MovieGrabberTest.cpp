// The grabber's shot files: their names and the order they are listed in.
#include "book/MovieGrabber.h"

#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// shotName joins the id and the number with a dash and adds ".jpg". Parsing splits at the last
// dash, so an id that holds dashes of its own, like the long one here, keeps them and only the
// text after the last dash has to be a number. A wrong extension, no dash, a value that is not a
// number, or an empty id before the dash all give no result.
TEST(MovieGrabberTest, ShotNamesSplitAtTheLastDash) {
    EXPECT_EQ(MovieGrabber::shotName("U", 12345), "U-12345.jpg");
    EXPECT_EQ(MovieGrabber::shotName("U", 0), "U-0.jpg");
    struct Case {
        const char* name;
        bool ok;
        const char* id;
        int64_t value;
    } cases[] = {
        {"U-12345.jpg", true, "U", 12345},
        {"6F1C2E9A-1B2C-4D5E-8F90-ABCDEF012345-600.jpg", true, "6F1C2E9A-1B2C-4D5E-8F90-ABCDEF012345", 600},
        {"U-0.jpg", true, "U", 0},
        {"U-12.png", false, "", 0},
        {"nodash.jpg", false, "", 0},
        {"U-abc.jpg", false, "", 0},
        {"-5.jpg", false, "", 0},
    };
    for (const Case& k : cases) {
        const auto parsed = MovieGrabber::parseShotName(QString::fromLatin1(k.name));
        ASSERT_EQ(parsed.has_value(), k.ok) << k.name;
        if (!k.ok) continue;
        EXPECT_EQ(parsed->first, QString::fromLatin1(k.id)) << k.name;
        EXPECT_EQ(parsed->second, k.value) << k.name;
    }
}

// A shot is a .jpg file whose name parses. notes.txt, the .png and the dot-file are all left out.
// Shots are ordered by number as a file manager shows them, so 9 comes before 10 and 10 before
// 100, where plain text order would give 10, 100, 9. A folder that does not exist gives an empty
// list.
TEST(MovieGrabberTest, ShotsAreTheJpegFilesInFileManagerOrder) {
    TempHome home;
    const QString shots = home.file("shots");
    QDir().mkpath(shots);
    for (const char* name : {"M-10.jpg", "M-9.jpg", "M-100.jpg", "notes.txt", "M-5.png", ".hidden-1.jpg"}) {
        QFile f(shots + "/" + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(MovieGrabber::shotsInFolder(shots),
              (QStringList{shots + "/M-9.jpg", shots + "/M-10.jpg", shots + "/M-100.jpg"}));
    EXPECT_TRUE(MovieGrabber::shotsInFolder(home.file("missing")).isEmpty());
}

}  // namespace
