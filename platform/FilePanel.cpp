#include "platform/FilePanel.h"

#include "platform/DialogStart.h"
#include "platform/Workers.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTimer>

#include <memory>
#include <sys/syscall.h>

namespace {

using namespace std::chrono_literals;

int s_setAside = 0;

// How often a panel set aside looks whether its look-up thread came back.
constexpr std::chrono::milliseconds kLookAgain{250};

// The threads of this process now, by the kernel's id.
QList<int> threadsNow() {
    QList<int> ids;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids << id.toInt();
    return ids;
}

QByteArray threadFile(int id, const char* name) {
    QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(QString::number(id), QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Of the threads a panel started as it was made, its look-up threads (Qt names them so).
QList<int> lookUpThreads(const QList<int>& started) {
    QList<int> lookUps;
    for (int id : started)
        if (threadFile(id, "comm").startsWith("QFileInfoGather")) lookUps << id;
    return lookUps;
}

// Whether every look-up thread waits for work (or is gone). Only the window's thread gives
// them work, so one found waiting here is still waiting as the panel goes right after; one
// that is in the file system (a drive that sleeps) is not waited for.
bool lookUpsFree(const QList<int>& lookUps) {
    for (int id : lookUps) {
        const QByteArray call = threadFile(id, "syscall");
        if (!call.isEmpty() && call.split(' ').value(0).toLong() != SYS_futex) return false;
    }
    return true;
}

// A closed panel set aside, counted for the quit while it waits.
struct SetAside {
    SetAside() { ++s_setAside; }
    ~SetAside() { --s_setAside; }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;
    Workers::Running counted;
};

void destroyWhenFree(QFileDialog* panel, const QList<int>& lookUps, const std::shared_ptr<SetAside>& aside) {
    if (lookUpsFree(lookUps)) {
        delete panel;
        return;
    }
    QTimer::singleShot(kLookAgain, panel, [panel, lookUps, aside] { destroyWhenFree(panel, lookUps, aside); });
}

void letGo(QFileDialog* panel, const QList<int>& started) {
    panel->hide();
    // What the next panel remembers: the home folder, no history.
    panel->setHistory({});
    panel->setDirectory(QDir::homePath());
    const QList<int> lookUps = lookUpThreads(started);
    if (lookUpsFree(lookUps)) {
        delete panel;
        return;
    }
    // A window of its own from now on, which lists nothing again: the window it belonged
    // to may go before it does, and the home folder changes all the time.
    panel->setParent(nullptr);
    if (auto* model = panel->findChild<QFileSystemModel*>()) model->setOption(QFileSystemModel::DontWatchForChanges);
    destroyWhenFree(panel, lookUps, std::make_shared<SetAside>());
}

}  // namespace

FilePanel::FilePanel(QWidget* parent, const QString& caption, const QString& wanted, const QString& filter) {
    const QString start = DialogStart::folder(wanted.isEmpty() ? QDir::homePath() : wanted);
    const QList<int> before = threadsNow();
    m_panel = new QFileDialog(parent, caption, start, filter);
    for (int id : threadsNow())
        if (!before.contains(id)) m_started << id;
}

FilePanel::~FilePanel() { letGo(m_panel, m_started); }

QString FilePanel::existingFolder(QWidget* parent, const QString& caption, const QString& wanted) {
    FilePanel panel(parent, caption, wanted);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    if (panel.exec() != QDialog::Accepted) return QString();
    return panel->selectedFiles().value(0);
}

QString FilePanel::saveFileName(QWidget* parent, const QString& caption, const QString& wanted, const QString& name,
                                const QString& filter) {
    FilePanel panel(parent, caption, wanted, filter);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->selectFile(name);
    if (panel.exec() != QDialog::Accepted) return QString();
    return panel->selectedFiles().value(0);
}

QStringList FilePanel::openFileNames(QWidget* parent, const QString& caption, const QString& wanted,
                                     const QString& filter) {
    FilePanel panel(parent, caption, wanted, filter);
    panel->setFileMode(QFileDialog::ExistingFiles);
    if (panel.exec() != QDialog::Accepted) return {};
    return panel->selectedFiles();
}

int FilePanel::setAside() { return s_setAside; }
