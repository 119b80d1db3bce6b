// The real program with a damaged library shows its start-up alert; the session then
// ends (SIGTERM). The program ends promptly, normally, and leaves the library folder
// exactly as it was.
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "tests/support/TempHome.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

namespace {
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(StartupAlertQuit, SigtermWhileTheDamagedLibraryAlertIsUpEndsTheProgramAndKeepsTheFile) {
    TempHome home;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(SettingsKey::ZTSHOWGUIDE, false);
    defaults.setBool(SettingsKey::ZTUSEAUTOUPDATE, false);
    ASSERT_TRUE(defaults.synchronize());
    QDir().mkpath(ZTArchiveDataPath());
    // The user's library, cut short (a power cut while it was copied).
    Value lib = ZTDefaultXML();
    lib["Library"].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Films"}, {"KeyList", Value::array()}}));
    const QByteArray whole = Plist::toXml(lib);
    const QByteArray damaged = whole.left(whole.size() / 2);
    {
        QFile f(ZTCurrentWorkingPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // The other first files of a library that has been opened before.
    ASSERT_TRUE(Plist::writeFile(ZTCurrentMetadataPath(), Value::dict()));
    ASSERT_TRUE(Plist::writeFile(ZTCurrentParagraphStylesPath(), Value::dict()));
    const QStringList folderBefore = QDir(ZTCurrentArchivePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The program writes the clock to this file once its first window (the alert: the
    // main window is never shown with a damaged library) is on the screen.
    const QString shown = home.file(QStringLiteral("first-window"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MQ_FIRST_EXPOSED_FILE"), shown);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MQ_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(shown).size() == 0 && clock.elapsed() < 60000 && program.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_GT(QFileInfo(shown).size(), 0) << "the alert came up";
    ASSERT_EQ(program.state(), QProcess::Running) << "the alert waits for the user";

    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    EXPECT_TRUE(ended) << "the program ended after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(bytesOf(ZTCurrentWorkingPath()), damaged);
    EXPECT_EQ(QDir(ZTCurrentArchivePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ").toStdString(),
              folderBefore.join(", ").toStdString());
}
