/*
 * Checks that opening a library deletes the temporary copies a killed save left in the library
 * folder, and keeps every other file. The test writes a one-node library and fills the folder with
 * truncated plist fragments under leftover names and under look-alike names. It then opens the
 * library and compares the folder listing and the saved node names.
 */
#include "tests/library/LibraryFixture.h"

// A save killed half way left its temporary copy beside the library; the next start
// removes it, and only it.
TEST_F(LibraryTest, StartRemovesWhatAKilledSaveLeftBesideTheLibrary) {
    write(library({node("P1", 0, "Holiday")}));
    const QString folder = libraryFolder();
    auto make = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><plist><dict><key>Library</key>");
    };
    // Both leftovers are hidden, start with the full plist name, and end in the temp marker
    // followed by exactly six characters.
    const QStringList leftovers = {".Marquetide.plist.marquetide-temp-Xy12Ab", ".Marquetide.plist.marquetide-temp-000000"};
    // Each look-alike breaks the leftover pattern in some way: another suffix, no leading dot, a
    // seventh trailing character, another plist name, or no temp marker.
    const QStringList lookAlikes = {".Marquetide.plist.bak", "Marquetide.plist.marquetide-temp-Xy12Ab",
                                    ".Marquetide.plist.marquetide-temp-Xy12Ab7", ".Defaults.plist.marquetide-temp-Xy12Ab",
                                    ".Marquetide.plist.Xy12Ab", ".Marquetide.plist.backup"};
    // All files get the same half-written XML, so only the name can decide whether a file is
    // removed.
    for (const QString& name : leftovers + lookAlikes) make(folder + QLatin1Char('/') + name);

    open();
    EXPECT_TRUE(alerts.empty());
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : leftovers) EXPECT_FALSE(left.contains(name)) << name.toStdString();
    for (const QString& name : lookAlikes) EXPECT_TRUE(left.contains(name)) << name.toStdString();
    EXPECT_EQ(names(saved()["Library"]), QStringList{"Holiday"});
}
