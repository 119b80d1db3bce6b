/*
 * Tests the user-defaults store, the standard folders, and the string table that turns text keys
 * into shown text. Each test first makes a TempHome, and the paths below are checked against that
 * home's path. UserDefaults::standard() returns one shared store, so each test goes through the
 * same object. StringTable is static, so a test that loads it resets it at the end.
 */
#include "platform/UserDefaults.h"

#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/StringTable.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QFile>

#include <gtest/gtest.h>

TEST(UserDefaults, RegisteredMissingAndTypedValues) {
    TempHome home;
    UserDefaults& d = UserDefaults::standard();
    // Registered values answer reads, but they do not count as the user's own values.
    d.registerDefaults(Value::dict({{"VOL", 0.5}, {"ON", true}}));
    EXPECT_DOUBLE_EQ(d.doubleForKey("VOL"), 0.5);
    EXPECT_FALSE(d.hasUserValue("VOL"));

    d.setInteger("COUNT", 7);
    // Only one default is applied: COUNT already holds the user's 7, so NAME alone is set.
    EXPECT_EQ(d.setMissingDefaults(Value::dict({{"COUNT", 1}, {"NAME", "x"}})), 1);
    EXPECT_EQ(d.integerForKey("COUNT"), 7);  // the user's value stays
    EXPECT_EQ(d.stringForKey("NAME"), "x");
    d.setData("FRAME", QByteArray(16, '\x01'));
    EXPECT_EQ(d.dataForKey("FRAME").size(), 16);
    EXPECT_EQ(d.integerForKey("NAME"), 0);  // wrong type: empty value
    ASSERT_TRUE(d.synchronize());

    // Reading the saved file directly checks what synchronize wrote, not the store's memory.
    Plist::ReadResult r = Plist::readFile(d.filePath());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value["COUNT"].toInt(), 7);
    EXPECT_FALSE(r.value.contains("VOL"));  // registered values are never written

    // After reload, both the integer and the 16 bytes of data come back from the file.
    d.reload();
    EXPECT_EQ(d.integerForKey("COUNT"), 7);
    EXPECT_EQ(d.dataForKey("FRAME"), QByteArray(16, '\x01'));
}

TEST(UserDefaults, DamagedFileIsSetAsideNotOverwritten) {
    TempHome home;
    UserDefaults& d = UserDefaults::standard();
    // The config folder must exist before a damaged file can be placed at filePath.
    QDir().mkpath(StandardPaths::configFolder());
    {
        QFile f(d.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The dict is never closed, so reading this file fails and loadProblem is set.
        f.write("<?xml version=\"1.0\"?><plist><dict><key>A</key>");
    }
    d.reload();
    EXPECT_FALSE(d.loadProblem().isEmpty());
    // Saving after a failed load renames the unreadable file to ".damaged" with its bytes
    // unchanged, rather than writing over it.
    d.setBool("B", true);
    ASSERT_TRUE(d.synchronize());
    QFile aside(d.filePath() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("<?xml version=\"1.0\"?><plist><dict><key>A</key>"));
}

TEST(StandardPaths, FollowTheEnvironmentAndTilde) {
    TempHome home;
    EXPECT_EQ(StandardPaths::home(), home.path());
    EXPECT_EQ(StandardPaths::appSupportFolder(), home.path() + "/.local/share/Marquetide");
    EXPECT_EQ(StandardPaths::documentsFolder(), home.path() + "/Documents");
    EXPECT_EQ(StandardPaths::abbreviateWithTilde(home.path() + "/Videos/a b.mqlib"), "~/Videos/a b.mqlib");
    EXPECT_EQ(StandardPaths::expandTilde("~/Videos/x"), home.path() + "/Videos/x");
    EXPECT_EQ(StandardPaths::abbreviateWithTilde("/elsewhere/x"), "/elsewhere/x");
    // user-dirs.dirs wins when it names another folder.
    QFile f(home.path() + "/.config/user-dirs.dirs");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This names a videos folder under $HOME, and moviesFolder follows it.
    f.write("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    f.close();
    EXPECT_EQ(StandardPaths::moviesFolder(), home.path() + "/Filme");
}

TEST(StringTable, LooksUpAndFallsBackToTheKey) {
    TempHome home;
    const QString path = home.file("t.plist");
    ASSERT_TRUE(Plist::writeFile(path, Value::dict({{"Hello", "Bonjour"}})));
    ASSERT_TRUE(StringTable::load(path));
    EXPECT_EQ(StringTable::lookup("Hello"), "Bonjour");
    EXPECT_EQ(StringTable::lookup("NoSuchKey"), "NoSuchKey");
    // A failed load keeps the table loaded before, as the next line checks.
    EXPECT_FALSE(StringTable::load(home.file("missing.plist")));
    EXPECT_EQ(StringTable::lookup("Hello"), "Bonjour");
    // The table outlives this test, so it is cleared here for later tests.
    StringTable::reset();
}

// Every text key has one text: the string files are read in turn, so a key defined twice
// with different texts would show whichever file happened to be read last.
TEST(StringTable, NoKeyHasTwoDifferentTexts) {
    QMap<QString, QPair<QString, QString>> seen;  // key -> (file, text)
    QStringList clashes;
    for (const QFileInfo& f : QDir(QStringLiteral(":/strings")).entryInfoList({QStringLiteral("*.plist")}, QDir::Files)) {
        const Plist::ReadResult r = Plist::readFile(f.filePath());
        ASSERT_TRUE(r.ok()) << f.fileName().toStdString();
        for (const QString& key : r.value.keys()) {
            const QString text = r.value.value(key).toString();
            auto it = seen.find(key);
            // The same text in two files is no clash; only the first file to define a key is
            // recorded for it.
            if (it != seen.end() && it->second != text)
                clashes << QStringLiteral("%1 (%2, %3)").arg(key, it->first, f.fileName());
            else
                seen.insert(key, {f.fileName(), text});
        }
    }
    // Every clash is listed as the key and its two files, so one run shows all of them.
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QStringLiteral("; ")).toStdString();
}
