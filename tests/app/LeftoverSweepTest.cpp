// What killed runs left goes at the next start, in every folder the program writes
// atomically and in the export folders the queue knows; nothing else is touched.
#include "app/LeftoverSweep.h"

#include "platform/LeftoverFiles.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/KilledWrite.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void writeRaw(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Case {
    QString path;
    bool removed;
};

// Sweeps this user's places and checks that exactly the files marked removed went.
void sweepAndCheck(const std::vector<Case>& cases) {
    const int removed = LeftoverSweep::sweep(LeftoverSweep::places());
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(c.path), !c.removed) << c.path.toStdString();
        expected += c.removed;
    }
    EXPECT_EQ(removed, expected);
}

TEST(LeftoverSweep, KilledWritesAndConversionsLeaveNothingAfterTheNextStart) {
    TempHome home;
    const QString library = ZTCurrentArchivePath();
    const QString node = ZTArchiveDataPath() + "/N1";
    const QString exports = home.file("Exports");
    const QString trailerSite = home.file("Sites/Trailer");
    const QString elsewhere = home.file("Elsewhere");
    UserDefaults::standard().setString("MOVIEEXPORTLOCATION", StandardPaths::abbreviateWithTilde(exports));
    ASSERT_TRUE(QDir().mkpath(exports));
    ASSERT_TRUE(QDir().mkpath(trailerSite));
    // A job list a killed run left in the queue's folder, going to a page's folder.
    ASSERT_TRUE(Plist::writeFile(ZTDefaultAppSupportFolder() + "/Trailer.mov.plist",
                                 Value::dict({{"source", "~/a.mov"}, {"dest", trailerSite + "/trailer.mov"}})));
    writeRaw(elsewhere + "/.poster.plist.marquetide-temp-a1B2c3", "not below the library");
    ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath()));
    ASSERT_TRUE(QFile::link(elsewhere, node + "Link"));

    const std::vector<Case> cases = {
        {StandardPaths::configFolder() + "/.defaults.plist.marquetide-temp-Ab12Cd", true},
        {library + "/.Marquetide.plist.marquetide-temp-x9Y8z7", true},
        {node + "/.playlist.index.marquetide-temp-QwErTy", true},
        {node + "/.poster.plist.marquetide-temp-000000", true},
        {node + "/.web.plist.marquetide-temp-zzzzzz", true},
        {node + "/.book.plist.marquetide-temp-A1b2C3", true},
        {node + "/rtfd/P.rtfd/.page.xml.marquetide-temp-k2L3m4", true},
        {node + "/M1.mqprj/.M1.jpg.marquetide-temp-Zx81Ab", true},
        {StandardPaths::appSupportFolder() + "/.Trailer.mov.plist.marquetide-temp-aaBB11", true},
        {exports + "/.Holiday.mov.part", true},
        {trailerSite + "/.trailer.mov.part", true},
        // Not of our naming, or not ours to sweep: they stay.
        {node + "/playlist.index", false},
        {node + "/.playlist.index.bak", false},
        {node + "/.playlist.index.marquetide-temp-a1B2c3d", false},
        {node + "/.playlist.index.a1B2c3", false},
        {node + "/.hidden", false},
        {node + "/.marquetide-temp-a1B2c3", false},
        {exports + "/.notes.part", false},
        {exports + "/.Holiday.mov.marquetide-temp-a1B2c3", false},
        {exports + "/Holiday.mov.part", false},
        {home.file("Desktop/.Holiday.mov.part"), false},
    };
    for (const Case& c : cases) writeRaw(c.path, "left");
    // A write going on now holds its temporary file.
    const LeftoverFiles::WriteHold running(node + "/.poster.plist.marquetide-temp-HLD123");
    ASSERT_TRUE(running.isHeld());

    sweepAndCheck(cases);
    EXPECT_TRUE(QFile::exists(node + "/.poster.plist.marquetide-temp-HLD123"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/.poster.plist.marquetide-temp-a1B2c3"));
    EXPECT_TRUE(QFileInfo(node + "Link").isSymLink());
}

// Hidden files of the user's own in the library, the settings and the support folders
// stay, however much they look like leftovers: only names carrying the program's own
// marker, as the real writer makes them, go.
TEST(LeftoverSweep, UsersOwnHiddenFilesStayAndOnlyKilledWritesGo) {
    TempHome home;
    const QString library = ZTCurrentArchivePath();
    const QString node = ZTArchiveDataPath() + "/N1";
    const QString settings = StandardPaths::configFolder();
    const QString support = StandardPaths::appSupportFolder();
    std::vector<Case> cases;
    for (const QString& folder : {library, node, settings, support}) {
        for (const char* name : {".Marquetide.plist.backup", ".notes.old123", ".copy01", ".styles.plist.copy01",
                                 // the temporary names of earlier versions: a user may have chosen them too
                                 ".Marquetide.plist.x9Y8z7", ".poster.plist.000000"})
            cases.push_back({folder + "/" + name, false});
    }
    for (const QString& target : {library + "/Marquetide.plist", library + "/Metadata.plist", node + "/poster.plist",
                                  settings + "/defaults.plist", support + "/Trailer.mov.plist"}) {
        const QString leftover = leftoverOfKilledWrite(target);
        ASSERT_FALSE(leftover.isEmpty()) << target.toStdString();
        cases.push_back({leftover, true});
    }
    for (const Case& c : cases)
        if (!c.removed) writeRaw(c.path, "the user's own");
    sweepAndCheck(cases);
}

}  // namespace
