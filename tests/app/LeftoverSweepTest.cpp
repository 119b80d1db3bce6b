// What killed runs left goes at the next start, in every folder the program writes
// atomically and in the export folders the queue knows; nothing else is touched.
#include "app/LeftoverSweep.h"

#include "platform/LeftoverFiles.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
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
    writeRaw(elsewhere + "/.poster.plist.a1B2c3", "not below the library");
    ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath()));
    ASSERT_TRUE(QFile::link(elsewhere, node + "Link"));

    struct Case {
        QString path;
        bool removed;
    };
    const std::vector<Case> cases = {
        {StandardPaths::configFolder() + "/.defaults.plist.Ab12Cd", true},
        {library + "/.Marquetide.plist.x9Y8z7", true},
        {node + "/.playlist.index.QwErTy", true},
        {node + "/.poster.plist.000000", true},
        {node + "/.web.plist.zzzzzz", true},
        {node + "/.book.plist.A1b2C3", true},
        {node + "/rtfd/P.rtfd/.page.xml.k2L3m4", true},
        {node + "/M1.mqprj/.M1.jpg.Zx81Ab", true},
        {StandardPaths::appSupportFolder() + "/.Trailer.mov.plist.aaBB11", true},
        {exports + "/.Holiday.mov.part", true},
        {trailerSite + "/.trailer.mov.part", true},
        // Not of our naming, or not ours to sweep: they stay.
        {node + "/playlist.index", false},
        {node + "/.playlist.index.bak", false},
        {node + "/.playlist.index.a1B2c3d", false},
        {node + "/.hidden", false},
        {node + "/.a1B2c3", false},
        {exports + "/.notes.part", false},
        {exports + "/.Holiday.mov.a1B2c3", false},
        {exports + "/Holiday.mov.part", false},
        {home.file("Desktop/.Holiday.mov.part"), false},
    };
    for (const Case& c : cases) writeRaw(c.path, "left");
    // A write going on now holds its temporary file.
    const LeftoverFiles::WriteHold running(node + "/.poster.plist.HLD123");
    ASSERT_TRUE(running.isHeld());

    const int removed = LeftoverSweep::sweep(LeftoverSweep::places());
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(c.path), !c.removed) << c.path.toStdString();
        expected += c.removed;
    }
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(QFile::exists(node + "/.poster.plist.HLD123"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/.poster.plist.a1B2c3"));
    EXPECT_TRUE(QFileInfo(node + "Link").isSymLink());
}

}  // namespace
