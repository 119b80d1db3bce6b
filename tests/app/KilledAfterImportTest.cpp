// The real program, killed outright (a crash, a kill, a power cut) once a movie named on
// its command line is imported, keeps the movie: the library file holds it without any
// save or quit. And what an import killed before that write leaves (a project folder
// no record names) goes at the next start, while everything else in the library stays.
#include "tests/app/RealProgram.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <gtest/gtest.h>

namespace {

Value libraryOnDisk() {
    const Plist::ReadResult read = Plist::readFile(ZTCurrentWorkingPath());
    return read.ok() ? read.value : Value();
}

void makeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

}  // namespace

TEST(KilledAfterImport, TheMovieStaysAndWhatAKilledImportLeftGoesAtTheNextStart) {
    TempHome home;
    ASSERT_TRUE(quietDefaults());

    QString recordID, projectPath, thumbPath, nodeID;
    {
        RealProgram program({MovieFixtures::mp4Movie()});
        ASSERT_TRUE(program.started());
        // Imported is what the file says: the program is never asked to save or quit.
        ASSERT_TRUE(program.waitFor([] { return !libraryOnDisk().value("MasterList").isEmpty(); }))
            << "the imported movie never reached the library file";
        ASSERT_TRUE(program.running());
        program.signal(SIGKILL);
        ASSERT_TRUE(program.process().waitForFinished(20000));
        EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
    }
    const Value lib = libraryOnDisk();
    ASSERT_EQ(lib.value("MasterList").size(), 1u);
    recordID = lib.value("MasterList").keys().first();
    const Value record = lib.value("MasterList").value(recordID);
    EXPECT_EQ(record.value("MoviePath").toString(), StandardPaths::abbreviateWithTilde(MovieFixtures::mp4Movie()));
    nodeID = record.value("PID").toString();
    bool listed = false;
    for (size_t i = 0; i < lib.value("Library").size(); ++i) {
        const Value node = lib.value("Library").at(i);
        if (node.value("ID").toString() == nodeID) listed = node.value("KeyList").toStringList() == QStringList{recordID};
    }
    EXPECT_TRUE(listed) << "its project lists it";
    projectPath = StandardPaths::expandTilde(record.value("ProjectPath").toString());
    thumbPath = StandardPaths::expandTilde(record.value("ThumbPath").toString());
    EXPECT_TRUE(QFileInfo(projectPath).isDir());
    EXPECT_GT(QFileInfo(thumbPath).size(), 0);

    // What an import killed before its write leaves, beside what the user keeps there.
    const QString leftID = ZTUUID();
    const QString leftover = ZTArchiveDataPath() + "/" + nodeID + "/" + leftID + ".mqprj";
    QDir().mkpath(leftover);
    makeFile(leftover + "/" + leftID + ".jpg", QByteArray("\xff\xd8\xff\xe0", 4));
    const QString keptID = ZTUUID();
    const QString withNotes = ZTArchiveDataPath() + "/" + nodeID + "/" + keptID + ".mqprj";
    QDir().mkpath(withNotes);
    makeFile(withNotes + "/notes.txt", "the user's");
    const QString usersFolder = ZTArchiveDataPath() + "/" + nodeID + "/Scans";
    QDir().mkpath(usersFolder);

    RealProgram again({});
    ASSERT_TRUE(again.started());
    EXPECT_TRUE(again.waitFor([&] { return !QFileInfo::exists(leftover); })) << "the leftover stayed";
    ASSERT_TRUE(again.running());
    again.signal(SIGTERM);
    ASSERT_TRUE(again.process().waitForFinished(30000));
    EXPECT_EQ(again.process().exitCode(), 0);
    EXPECT_TRUE(QFileInfo(thumbPath).isFile());
    EXPECT_TRUE(QFileInfo(withNotes + "/notes.txt").isFile());
    EXPECT_TRUE(QFileInfo(usersFolder).isDir());
    EXPECT_EQ(libraryOnDisk().value("MasterList").keys(), QStringList{recordID});
}
