#include "platform/FilePanel.h"

#include "platform/DialogStart.h"
#include "platform/Workers.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>
#include <sys/syscall.h>
#include <unistd.h>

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

// The threads that may look up files for the panel made after the threads `before` ran:
// Qt's look-up threads not among them, and any new thread not named yet. Qt may start a
// panel's look-up thread only once the panel first lists a folder, after it was made, and
// names it ("QFileInfoGatherer", cut to the 15 bytes the system keeps) only once it runs;
// until then it has the name of the thread that made it, the window's, which is the
// program's. Every thread of the program's own names itself (ThreadName), so a thread
// still so named is one Qt has just made, or a library's: a panel is then kept a little
// longer, never let go too soon.
QList<int> lookUpThreads(const QList<int>& before) {
    static const QByteArray unnamed = threadFile(int(::getpid()), "comm");
    QList<int> lookUps;
    for (int id : threadsNow()) {
        if (before.contains(id)) continue;
        const QByteArray name = threadFile(id, "comm");
        if (name.startsWith("QFileInfoGather") || name == unnamed) lookUps << id;
    }
    return lookUps;
}

// Whether every look-up thread of the panel made after `before` waits for work (or is
// gone). Only the window's thread gives them work, so one found waiting here is still
// waiting as the panel goes right after; one that is in the file system (a drive that
// sleeps) is not waited for.
bool lookUpsFree(const QList<int>& before) {
    for (int id : lookUpThreads(before)) {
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

// A closed panel, or its file model, waiting for its look-up threads to be free.
struct Waiting {
    QPointer<QObject> object;
    QList<int> before;  // the threads that ran before the panel was made
    DialogStart::Start start;
    std::shared_ptr<SetAside> aside;
};

QList<Waiting>& waiting() {
    static QList<Waiting> list;
    return list;
}

// Icons for a file model that shows nothing any more: none, and no question to the file
// system (a model given an icon provider asks it at once, on this thread, for every entry
// it holds, the mount point of a sleeping share among them).
class NoIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo&) const override { return {}; }
    QString type(const QFileInfo&) const override { return {}; }
};

// Outlives every model: a look-up thread left behind may still ask it.
QAbstractFileIconProvider* noIcons() {
    static NoIcons* icons = new NoIcons;
    return icons;
}

// Destroys `object` (the panel made after `before` from `start`, or its file model) once
// every look-up thread waits for work.
void destroyWhenFree(QObject* object, const QList<int>& before, const DialogStart::Start& start,
                     std::shared_ptr<SetAside> aside);

// The panel once its look-up threads wait for work. Its own destruction may hand them work
// again (the home folder listed once more, ~/NAS among its entries), which the file model's
// destruction would then wait out: the model is taken out of the panel first, with icons of
// its own (the panel's go with it), and goes once its threads are free again. Qt's panel
// writes its sidebar's shortcuts as it goes, without those kept out of it: they are put
// back right after.
void destroyFreePanel(QFileDialog* panel, const QList<int>& before, const DialogStart::Start& start,
                      const std::shared_ptr<SetAside>& aside) {
    auto* model = panel->findChild<QFileSystemModel*>();
    if (model) {
        model->setOption(QFileSystemModel::DontWatchForChanges);
        model->setIconProvider(noIcons());
        model->setParent(nullptr);
    }
    const QStringList held = start.keptOut.isEmpty() ? QStringList() : DialogStart::shortcuts();
    delete panel;
    DialogStart::putBack(start, held);
    if (model) destroyWhenFree(model, before, {}, aside);
}

// Looks again at every panel and model set aside: those whose threads are free now go.
void lookAgain() {
    for (const Waiting& w : std::exchange(waiting(), {}))
        if (w.object) destroyWhenFree(w.object, w.before, w.start, w.aside);
}

// Looks again every kLookAgain while something waits. The quit's wait for the workers holds
// the window's thread, and with it this timer: it looks again between its waits too.
void lookAgainSoon() {
    static QTimer* timer = [] {
        Workers::checkWhileWaiting(lookAgain);
        auto* t = new QTimer;
        t->setInterval(kLookAgain);
        QObject::connect(t, &QTimer::timeout, t, [t] {
            lookAgain();
            if (waiting().isEmpty()) t->stop();
        });
        return t;
    }();
    if (!timer->isActive()) timer->start();
}

void destroyWhenFree(QObject* object, const QList<int>& before, const DialogStart::Start& start,
                     std::shared_ptr<SetAside> aside) {
    if (lookUpsFree(before)) {
        if (auto* panel = qobject_cast<QFileDialog*>(object)) destroyFreePanel(panel, before, start, aside);
        else delete object;
        return;
    }
    if (!aside) aside = std::make_shared<SetAside>();
    waiting() << Waiting{object, before, start, std::move(aside)};
    lookAgainSoon();
}

void letGo(QFileDialog* panel, const QList<int>& before, const DialogStart::Start& start) {
    panel->hide();
    // What the next panel remembers: the home folder, no history.
    panel->setHistory({});
    panel->setDirectory(QDir::homePath());
    // A window of its own from now on, which lists nothing again, should it be set aside:
    // the window it belonged to may go before it does, and the home folder changes all the time.
    panel->setParent(nullptr);
    if (auto* model = panel->findChild<QFileSystemModel*>()) model->setOption(QFileSystemModel::DontWatchForChanges);
    destroyWhenFree(panel, before, start, nullptr);
}

}  // namespace

FilePanel::FilePanel(QWidget* parent, const QString& caption, const QString& wanted, const QString& filter)
    : m_start(DialogStart::start(wanted.isEmpty() ? QDir::homePath() : wanted)) {
    m_before = threadsNow();
    m_panel = new QFileDialog(parent, caption, m_start.folder, filter);
    // It has read the shortcuts it shows: those kept out of it are the settings' again, also
    // for other programs and should this one end before the panel goes.
    DialogStart::putBack(m_start);
}

FilePanel::~FilePanel() { letGo(m_panel, m_before, m_start); }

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
