#pragma once
// The real program (MQ_PROGRAM, the one this build made) in a child process, for tests
// that start it, kill it or end it as a session does, and look at what it left on disk.
#include "platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <functional>

// Defaults for a start that asks the user nothing on its own: no first-start guide and
// no update check, written where the child reads them. False when they could not be written.
[[nodiscard]] inline bool quietDefaults() {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
    defaults.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    return defaults.synchronize();
}

// Started with `arguments`, headless, its errors on the test's; killed if still running
// when it goes.
class RealProgram {
public:
    explicit RealProgram(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MQ_PROGRAM), arguments);
    }
    ~RealProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    bool started() { return m_process.waitForStarted(10000); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Waits while the program runs for `state`, at most a minute.
    bool waitFor(const std::function<bool()>& state) {
        QElapsedTimer clock;
        clock.start();
        while (!state() && running() && clock.elapsed() < 60000) QThread::msleep(20);
        return state();
    }
    // Only while it runs: a process id of 0 would signal the test's own process group.
    void signal(int sig) {
        if (const qint64 pid = m_process.processId(); pid > 0) ::kill(pid_t(pid), sig);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};
