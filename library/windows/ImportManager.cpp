#include "library/windows/ImportManager.h"
#include "platform/DialogStart.h"
#include "platform/FilePanel.h"

#include "library/BrowserDataSource.h"
#include "library/windows/ImportController.h"
#include "library/windows/ImportProgressSheet.h"
#include "library/ImportQueue.h"
#include "library/ItemsDataSourceInterface.h"
#include "library/ProjectFolderSweep.h"
#include "library/LibraryFiles.h"
#include "library/LibraryKeys.h"
#include "platform/PathPresence.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ThreadName.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTProgressIndicator.h"
#include "platform/WorkerCall.h"
#include "platform/Workers.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <utility>

namespace {


Value resultEntry(const QString& path, bool imported, const QString& error) {
    Value entry = Value::dict({{QStringLiteral("status"), Value(imported)}, {QStringLiteral("path"), Value(path)}});
    if (!error.isEmpty()) entry.set(QStringLiteral("error"), Value(error));
    return entry;
}

QStringList defaultChoosePaths(bool foldersOnly, const QStringList& types, const QString& startFolder) {
    QWidget* parent = QApplication::activeWindow();
    if (foldersOnly) {
        const QString folder = FilePanel::existingFolder(parent, ZTLocalizedString("ChooseFolder"), startFolder);
        return folder.isEmpty() ? QStringList() : QStringList{folder};
    }
    QStringList patterns;
    for (const QString& t : types) patterns << QStringLiteral("*.") + t << QStringLiteral("*.") + t.toUpper();
    patterns.removeDuplicates();
    // The prompt promises files or folders: the platform's file chooser picks only one
    // kind, so this one is our own, with a button that takes the folder it shows (its
    // movies are imported, as a folder given any other way is).
    FilePanel panel(parent, ZTLocalizedString("ChooseQuickTimeFiles"), startFolder);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilters({ZTLocalizedString("MovieFilesFilter") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                              QStringLiteral(")"),
                          ZTLocalizedString("AllFilesFilter") + QStringLiteral(" (*)")});
    QStringList chosen;
    if (auto* box = panel->findChild<QDialogButtonBox*>()) {
        QPushButton* folder = box->addButton(ZTLocalizedString("ImportThisFolder"), QDialogButtonBox::ActionRole);
        QFileDialog* shown = panel.panel();
        QObject::connect(folder, &QPushButton::clicked, shown, [shown, &chosen] {
            // A folder selected in the list, else the folder the chooser shows.
            for (const QString& p : shown->selectedFiles())
                if (QFileInfo(p).isDir()) chosen << p;
            if (chosen.isEmpty()) chosen << shown->directory().absolutePath();
            shown->QDialog::accept();
        });
    }
    if (panel.exec() != QDialog::Accepted) return {};
    return chosen.isEmpty() ? panel->selectedFiles() : chosen;
}

}  // namespace

struct ImportManager::FileJob {
    Value node;  // touched on the main thread only
    ImportMovie::Target target;
    QStringList paths;
    bool joinSelection = false;
};

struct ImportManager::Run {
    explicit Run(QObject* owner) : link(owner) {}
    // Calls `fn` on the main thread; false once the manager stopped waiting for the thread.
    bool post(std::function<void()> fn) {
        return link.post([fn = std::move(fn)](QObject*) { fn(); });
    }
    Workers::OwnerLink<QObject> link;
    std::atomic_bool cancel{false};
    int workers = 0;
};

struct ImportManager::FolderJob {
    QStringList sources;
    QString parentID;  // empty: the new nodes go to the top level
    QString dataPath;
    Value subtitleEncoding;
};

ImportManager::ImportManager(BrowserDataSource& source) : m_source(source), m_context(std::make_unique<QObject>()) {
    m_saveTimer = new QTimer(m_context.get());
    m_saveTimer->setSingleShot(true);
    QObject::connect(m_saveTimer, &QTimer::timeout, m_context.get(), [this] { saveImported(false); });
}

ImportManager::~ImportManager() {
    stopSweep();
    if (m_run) {
        m_run->cancel = true;
        letImportGo();
    }
    // The movies already handed over still join the library (their thumbnails and
    // project folders are on disk); only the windows are left alone this late.
    m_closing = true;
    QCoreApplication::sendPostedEvents(m_context.get(), QEvent::MetaCall);
    m_endStep = {};
    // And the file holds them: this may be the last moment anyone writes it.
    if (m_unsavedSince.isValid()) saveImported(false);
    delete m_sheet.data();
}

QStringList ImportManager::checkQuickTimeFormatList() { return ZTCheckQuickTimeFormatList(); }

void ImportManager::onMain(std::function<void()> fn) {
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

void ImportManager::launch(std::function<void(Run&)> body, std::function<void(bool)> endStep) {
    // The previous import's thread has handed over its last step already (isImporting
    // went false there); it is only left to be joined.
    if (m_thread.joinable()) m_thread.join();
    m_endStep = std::move(endStep);
    m_run = std::make_shared<Run>(m_context.get());
    m_run->workers = m_workers;
    // Counted: a thread left behind in a drive that stopped answering still counts for
    // the quit's wait.
    m_thread = std::thread([run = m_run, body = std::move(body), counted = Workers::running()] {
        ThreadName::set("Import");
        body(*run);
        run->link.workerEnded();
    });
}

void ImportManager::endImport(bool abandoned) {
    if (std::function<void(bool)> step = std::exchange(m_endStep, {})) step(abandoned);
}

QStringList ImportManager::foldersInWork() const {
    QStringList folders;
    for (const QString& p : m_notImported + m_importPaths) folders << QFileInfo(p).path();
    folders.removeDuplicates();
    return folders;
}

void ImportManager::letImportGo() {
    if (!m_thread.joinable()) return;  // let go already
    // The files in work on drives that answer are finished within the quit's bound; the
    // drives are asked again every kStopWait.
    auto drives = std::make_unique<PathPresence::Polled>(foldersInWork(), kStopWait);
    QElapsedTimer asked, waited;
    asked.start();
    waited.start();
    while (!m_run->link.waitEnded(std::chrono::milliseconds(20))) {
        if (waited.elapsed() >= kQuitWait.count()) break;
        if (asked.elapsed() < kStopWait.count()) continue;
        if (!drives->answered()) break;  // it holds a file in work for as long as it sleeps
        drives = std::make_unique<PathPresence::Polled>(foldersInWork(), kStopWait);
        asked.restart();
    }
    m_run->link.letGo(m_thread, std::chrono::milliseconds(0));
}

void ImportManager::abandonImport() {
    if (!m_endStep) return;
    // Nothing more of the thread reaches us; what it handed over before joins the
    // library (its last step too, when it got there after all).
    m_run->link.letGo(m_thread, std::chrono::milliseconds(0));
    QCoreApplication::sendPostedEvents(m_context.get(), QEvent::MetaCall);
    endImport(true);
}

// ---------------------------------------------------------------------------------
// Starting

void ImportManager::importAction() {
    m_source.endEditingField();
    const Value node = m_source.selectedItem();
    if (!node.isDict()) return;
    const NodeType type = nodeTypeOrProject(node);
    if (type != NodeType::Project && type != NodeType::Playlist && type != NodeType::Trailer && type != NodeType::Folder)
        return;
    const bool folders = type == NodeType::Folder;
    // The last import's folder once its drive has answered (the panel lists it on this
    // thread), else the home folder.
    const QString start =
        DialogStart::folder(StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::MOVIEIMPORTLOCATION)));
    const QStringList chosen = m_hooks.choosePaths ? m_hooks.choosePaths(folders, checkQuickTimeFormatList(), start)
                                                   : defaultChoosePaths(folders, checkQuickTimeFormatList(), start);
    if (chosen.isEmpty()) return;
    // The next panel opens where this one ended.
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION,
                                       StandardPaths::abbreviateWithTilde(QFileInfo(chosen.first()).absolutePath()));
    // What the chosen paths are is asked on the import thread (a drive may have stopped
    // answering since the panel listed them).
    if (folders) {
        startFolderImport(chosen, node);
    } else {
        startFileImport(node, chosen);
    }
}

void ImportManager::importFromSource(const QStringList& paths) {
    const Value node = m_source.selectedItem();
    if (!node.isDict() || paths.isEmpty() || Workers::quitHasBegun()) return;
    // Dropped files may lie on a drive that stopped answering, and a dropped folder may
    // hold thousands: both are asked on workers, never here.
    ++m_dropsInWork;
    ZTMakeImportableMovieListLater(paths, m_context.get(), [this, node](const QStringList& movies, const QStringList& silent) {
        if (m_closing || Workers::quitHasBegun()) return;
        if (movies.isEmpty()) {
            --m_dropsInWork;  // nothing among them is a movie: nothing happens
        } else {
            whenIdle([this, node, movies] {
                --m_dropsInWork;
                if (m_hooks.stopEditing) m_hooks.stopEditing();
                startFileImport(node, movies);
            });
        }
        tellNotAnswered(silent);
    });
}

bool ImportManager::canStart() {
    // Nothing starts once the quit has begun: the library is written already.
    if (m_isImporting || Workers::quitHasBegun()) return false;
    if (!m_source.isLibraryUsable()) {
        // Nothing may be added to the empty library shown in place of one that could
        // not be read: it would be lost, or written over the user's file.
        const QString title = ZTLocalizedString("Alert");
        const QString message = ZTLocalizedString("LibrarySaveRefused").arg(m_source.libraryPath());
        if (m_hooks.alert) {
            m_hooks.alert(title, message);
        } else {
            ZTAlertWindow::runNotice(title, message);
        }
        return false;
    }
    // The folders this import makes are named by no record until their movies join the
    // library: the sweep must not see them.
    stopSweep();
    return true;
}

bool ImportManager::takesMovies(const Value& node) const {
    if (!node.isDict()) return false;
    // Movies belong to projects, playlists and trailers; a folder, smart folder or
    // movie book would hold records nothing shows.
    const NodeType type = nodeTypeOrProject(node);
    return (type == NodeType::Project || type == NodeType::Playlist || type == NodeType::Trailer) &&
           LibraryFiles::isUsableID(node.value(LibraryKeys::ID).toString()) && m_source.checkExistItem(node);
}

bool ImportManager::startFileImport(const Value& node, const QStringList& paths) {
    return startFileImport(node, paths, false);
}

bool ImportManager::startFileImport(const Value& node, const QStringList& paths, bool joinSelection) {
    if (paths.isEmpty() || !takesMovies(node) || !canStart()) return false;

    auto job = std::make_shared<FileJob>();
    job->joinSelection = joinSelection;
    m_notImported = paths;
    m_takenAt.clear();
    job->node = node;
    job->target = ImportMovie::targetForNode(node.value(LibraryKeys::ID).toString(), nodeTypeOrProject(node));
    job->paths = paths;
    m_importPaths = paths;
    setIsImporting(true);
    showImportProgress();
    // The movies that joined the node, selected once it is shown again (main thread only).
    auto imported = std::make_shared<QStringList>();
    launch([this, job, imported](Run& run) { importMovie(this, run, *job, imported); },
           [this, node = job->node, imported, join = job->joinSelection](bool) {
               const bool written = writeImported();
               updateSelectedItem(node, *imported, join);
               setIsImporting(false);
               hideImportProgress();
               finish(node.value(LibraryKeys::Name).toString());
               afterImport(written);
           });
    return true;
}

bool ImportManager::importWhenAnswered(const Value& node, const QStringList& paths) {
    if (paths.isEmpty() || !takesMovies(node) || Workers::quitHasBegun()) return false;
    // The import thread that searched a folder or read a movie on a drive that stopped
    // answering would be held for good, and the quit with it: only what answered goes there.
    PathPresence::ask(paths, m_context.get(), [this, node, paths](const QHash<QString, PathPresence::Found>& found) {
        QStringList answered, silent;
        for (const QString& p : paths) (found.value(p).answered ? answered : silent) << p;
        if (m_closing || Workers::quitHasBegun()) return;
        if (!answered.isEmpty()) whenIdle([this, node, answered] { startFileImport(node, answered); });
        tellNotAnswered(silent);
    });
    return true;
}

void ImportManager::tellNotAnswered(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QStringList lines;
    for (const QString& p : paths)
        lines << ZTLocalizedString("OpenFileReason").arg(QFileInfo(p).fileName(), ZTLocalizedString("OpenFileNoAnswer"));
    const QString title = ZTLocalizedString("Alert");
    const QString message = ZTLocalizedString("OpenFileIgnored").arg(lines.join(QLatin1Char('\n')));
    if (m_hooks.alert) m_hooks.alert(title, message);
    else ZTAlertWindow::runNotice(title, message);
}

bool ImportManager::startFolderImport(const QStringList& folders, const Value& parent) {
    QString parentID;
    if (parent.isDict()) {
        if (nodeTypeOrProject(parent) != NodeType::Folder || !m_source.checkExistItem(parent)) return false;
        parentID = parent.value(LibraryKeys::ID).toString();
        if (parentID.isEmpty()) return false;
    }
    if (!canStart()) return false;

    auto job = std::make_shared<FolderJob>();
    job->sources = folders;
    job->parentID = parentID;
    job->dataPath = ZTArchiveDataPath();
    job->subtitleEncoding = UserDefaults::standard().objectForKey(SettingsKey::ZTSUBTITLEENCODING);
    m_importPaths = folders;
    setIsImporting(true);
    showImportProgress();
    // The names of the folders made into nodes (main thread only).
    auto titles = std::make_shared<QStringList>();
    launch([this, job, titles](Run& run) { importMovieFromFolder(this, run, *job, titles); },
           [this, titles](bool abandoned) {
               // The last node joined the library without being shown.
               if (abandoned && !m_closing) m_source.loadLibrary();
               const bool written = writeImported();
               setIsImporting(false);
               hideImportProgress();
               finish(titles->join(QStringLiteral(", ")));
               afterImport(written);
           });
    return true;
}

QStringList ImportManager::expandFolders(const QStringList& paths) {
    QStringList files;
    for (const QString& p : paths) {
        const QStringList movies = QFileInfo(p).isDir() ? ZTMakeImportableMovieList({p}) : QStringList();
        // Anything else, and a folder without movies, stays in the list: the user asked
        // for it, so it is imported or its failure reported.
        if (movies.isEmpty()) files << p;
        else files << movies;
    }
    return files;
}

// ---------------------------------------------------------------------------------
// The import threads

void ImportManager::importMovie(ImportManager* self, Run& run, const FileJob& job,
                                const std::shared_ptr<QStringList>& imported) {
    const QStringList files = expandFolders(job.paths);
    const int total = int(files.size());
    const Value node = job.node;
    // Before any of them is handed over: the files are known now.
    if (!run.post([self, files] { self->m_notImported = files; })) return;
    ImportQueue::run(files, job.target, run.workers, [&](ImportMovie::Result&& r, int index) {
        auto result = std::make_shared<ImportMovie::Result>(std::move(r));
        const bool handed = run.post([self, result, node, index, total, imported] {
            self->commit(*result, node, true);
            if (result->imported()) {
                *imported << result->record.value(LibraryKeys::ID).toString();
                if (self->m_notImported.removeOne(result->path))
                    self->m_takenAt.emplace_back(result->path, Value::mutationCount());
            }
            self->updateImportProgress(QFileInfo(result->path).completeBaseName(), index + 1, total);
        });
        // The import was ended without this file: it leaves nothing behind.
        if (!handed) ImportMovie::discard(*result);
        return handed && !run.cancel.load();
    });
    run.post([self] { self->endImport(false); });
}

void ImportManager::importMovieFromFolder(ImportManager* self, Run& run, const FolderJob& job,
                                          const std::shared_ptr<QStringList>& titles) {
    struct Gathered {
        QString id, name;
        QStringList files;
    };
    std::vector<Gathered> gathered;
    int total = 0;
    for (const QString& folder : job.sources) {
        const QFileInfo info(folder);
        QString problem;
        if (!info.isDir()) problem = ZTLocalizedString("ImportErrNotAFolder").arg(info.fileName());
        else if (!info.isReadable() || !info.isExecutable())
            problem = ZTLocalizedString("ImportErrFolderUnreadable").arg(info.fileName());
        Gathered g;
        if (problem.isEmpty()) {
            g.files = ZTMakeImportableMovieList({folder});
            if (g.files.isEmpty()) problem = ImportMovie::noMoviesIn(folder);
        }
        if (!problem.isEmpty()) {
            if (!run.post([self, folder, problem] { self->m_results.append(resultEntry(folder, false, problem)); }))
                return;
            continue;
        }
        g.id = ZTUUID();
        g.name = QDir(folder).dirName();
        total += int(g.files.size());
        gathered.push_back(std::move(g));
    }

    int done = 0;
    for (size_t k = 0; k < gathered.size(); ++k) {
        const Gathered& g = gathered[k];
        ImportMovie::Target target;
        target.nodeID = g.id;
        target.nodeType = NodeType::Project;
        target.nodeFolder = job.dataPath + QLatin1Char('/') + g.id;
        target.subtitleEncoding = job.subtitleEncoding;
        QDir().mkpath(target.nodeFolder);

        // The node record lives on the main thread from its first step on. It joins the
        // library at once, so each write during its import holds it with the movies it
        // has so far; the tree shows it once its movies are in.
        auto node = std::make_shared<Value>();
        const bool made = run.post([self, node, g, titles, parentID = job.parentID] {
            *titles << g.name;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            *node = Value::dict({{LibraryKeys::ID, Value(g.id)},
                                 {LibraryKeys::Type, nodeTypeValue(NodeType::Project)},
                                 {LibraryKeys::Name, Value(g.name)},
                                 {LibraryKeys::KeyList, Value::array()},
                                 {QStringLiteral("DateCreated"), Value(now)},
                                 {LibraryKeys::DateModified, Value(now)},
                                 {QStringLiteral("Label"), Value(-1)},
                                 {QStringLiteral("Index"), Value(0)}});
            if (!parentID.isEmpty()) node->set(LibraryKeys::Parent, Value(parentID));
            Value lib = self->m_source.libraryDictionary().value(LibraryKeys::Library);
            if (lib.isArray()) lib.append(*node);
        });
        if (!made) return;
        bool cancelled = false;
        const int base = done;
        done += ImportQueue::run(g.files, target, run.workers, [&](ImportMovie::Result&& r, int index) {
            auto result = std::make_shared<ImportMovie::Result>(std::move(r));
            const int position = base + index + 1;
            const bool handed = run.post([self, result, node, position, total] {
                self->commit(*result, *node, false);
                self->updateImportProgress(QFileInfo(result->path).completeBaseName(), position, total);
            });
            // The import was ended without this file: it leaves nothing behind.
            if (!handed) ImportMovie::discard(*result);
            cancelled = !handed || run.cancel.load();
            return !cancelled;
        });
        const bool last = k + 1 == gathered.size();
        run.post([self, node, select = last && !cancelled] {
            // A node stays in the library even when none of its files could be imported:
            // its folder is what the user asked for.
            self->m_source.loadLibrary();
            if (select) self->m_importItem = *node;
        });
        if (cancelled) break;
    }
    run.post([self] { self->endImport(false); });
}

// ---------------------------------------------------------------------------------
// Main-thread steps

void ImportManager::commit(ImportMovie::Result& result, Value node, bool nodeInLibrary) {
    if (result.imported()) {
        Value master = m_source.libraryDictionary().value(LibraryKeys::MasterList);
        const bool nodeHere = node.isDict() && (!nodeInLibrary || m_source.checkExistItem(node));
        if (nodeHere && master.isDict()) {
            Value keys = node.value(LibraryKeys::KeyList);
            if (!keys.isArray()) {
                keys = Value::array();
                node.set(LibraryKeys::KeyList, keys);
            }
            const QString id = result.record.value(LibraryKeys::ID).toString();
            master.set(id, result.record);
            keys.append(Value(id));
            noteImported();
        } else {
            ImportMovie::discard(result);
            result.record = Value();
            result.error = ZTLocalizedString("ImportErrProjectRemoved").arg(QFileInfo(result.path).fileName());
        }
    }
    m_results.append(resultEntry(result.path, result.imported(), result.error));
}

void ImportManager::finish(const QString& projectTitle) {
    m_lastResults = m_results;
    m_results = Value::array();
    // A stopped import's files stay named: nobody sees its results.
    if (m_closing) return;
    m_notImported.clear();
    m_takenAt.clear();
    bool failed = false;
    for (size_t i = 0; i < m_lastResults.size() && !failed; ++i)
        failed = !m_lastResults.at(i).value(QStringLiteral("status")).toBool();
    if (!failed) return;
    if (m_hooks.showImportResult) {
        m_hooks.showImportResult(m_lastResults, projectTitle);
        return;
    }
    ImportController* controller = ImportController::defaultController();
    controller->setImportFileArray(m_lastResults, projectTitle);
    controller->showWindow();
}

QStringList ImportManager::filesNotImported() const {
    QStringList files = m_notImported;
    const unsigned long long written = m_source.writtenAtMutation();
    for (const auto& [path, takenAt] : m_takenAt)
        if (written < takenAt) files << path;
    return files;
}

void ImportManager::updateSelectedItem(const Value& node, const QStringList& imported, bool joinSelection) {
    if (m_closing || !m_source.checkExistItem(node)) return;
    const QString nodeID = node.value(LibraryKeys::ID).toString();
    QStringList selection = imported;
    if (joinSelection && nodeID == m_lastSelectedNode) selection = m_lastSelected + imported;
    m_lastSelected = selection;
    m_lastSelectedNode = nodeID;
    if (m_source.hooks().reloadData) m_source.hooks().reloadData();
    m_source.deselectAllItem();
    m_source.selectItem(node);
    // What the import brought is what the user looks for next, however the files came
    // (the import command, a drop, a later start): not the movie that sorts first.
    ItemsDataSourceInterface* pane = m_source.itemsDataSource();
    if (pane && !selection.isEmpty()) pane->selectItems(selection);
}

void ImportManager::updateImportedItems() {
    if (m_importItem.isDict() && m_source.checkExistItem(m_importItem)) {
        m_source.deselectAllItem();
        m_source.selectItem(m_importItem);
    }
    m_importItem = Value();
}

// ---------------------------------------------------------------------------------
// The progress sheet

ImportProgressSheet* ImportManager::progressSheet() const {
    if (!m_sheet) {
        auto* self = const_cast<ImportManager*>(this);
        QWidget* window = m_hooks.sheetWindow ? m_hooks.sheetWindow() : nullptr;
        self->m_sheet = new ImportProgressSheet(window);
        QObject::connect(m_sheet->cancelButton(), &ZTMButton::clicked, m_context.get(),
                         [self] { self->cancelImportAction(); });
    }
    return m_sheet;
}

void ImportManager::showImportProgress() {
    ImportProgressSheet* sheet = progressSheet();
    sheet->reset();
    sheet->setWindowModality(sheet->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->show();
}

void ImportManager::hideImportProgress() {
    ImportProgressSheet* sheet = progressSheet();
    sheet->reset();
    sheet->hide();
    if (m_importItem.isDict() && !m_closing) onMain([this] { updateImportedItems(); });
}

void ImportManager::updateImportProgress(const QString& name, int index, int count) {
    ImportProgressSheet* sheet = progressSheet();
    // One arg() call: a file name holding "%2" must not take the numbers' places.
    sheet->setStatus(ZTLocalizedString("ImportMovie").arg(name, QString::number(index), QString::number(count)));
    ZTProgressIndicator* bar = sheet->progressView();
    bar->setCurrentIndex(index);
    bar->setTotalCount(count);
    bar->setDoubleValue(count > 0 ? double(index * 100 / count) : 0.0);
}

void ImportManager::cancelImportAction() {
    if (!m_endStep) return;
    m_run->cancel = true;
    QTimer::singleShot(kCancelWait, m_context.get(), [this, run = std::weak_ptr<Run>(m_run)] { checkCancelled(run); });
}

void ImportManager::checkCancelled(const std::weak_ptr<Run>& run) {
    if (run.lock() != m_run || !m_endStep) return;  // it has ended
    // Still at work after the cancel: a long file, or a file on a drive that stopped
    // answering, which holds the thread (and with it the sheet) until the drive answers.
    // The drives of the files not yet taken are asked: one that does not answer ends the
    // import without its thread.
    PathPresence::ask(foldersInWork(), m_context.get(),
                      [this, run](const QHash<QString, PathPresence::Found>& found) {
                          if (run.lock() != m_run || !m_endStep) return;
                          for (const PathPresence::Found& f : found) {
                              if (!f.answered) {
                                  abandonImport();
                                  return;
                              }
                          }
                          QTimer::singleShot(kCancelWait, m_context.get(), [this, run] { checkCancelled(run); });
                      },
                      kCancelWait);
}

void ImportManager::stopImport() {
    stopSweep();
    if (!m_run) return;
    m_run->cancel = true;
    letImportGo();
    const bool closing = m_closing;
    m_closing = true;
    QCoreApplication::sendPostedEvents(m_context.get(), QEvent::MetaCall);
    endImport(true);
    m_closing = closing;
    // The caller writes the library next (or, after the library moved, must not).
    m_saveTimer->stop();
    m_unsavedSince.invalidate();
    // What waited for the import's end is told it has ended; whoever asked knows whether
    // the program is still going.
    if (!m_closing) runWhenIdleSoon();
}

// ---------------------------------------------------------------------------------
// Writing the library as movies join it

void ImportManager::noteImported() {
    if (!m_unsavedSince.isValid()) m_unsavedSince.start();
    // While the import is being ended, whoever ends it writes the library.
    if (m_closing) return;
    const qint64 wait = m_saveInterval <= 0 ? 0 : std::max<qint64>(m_saveInterval, 20 * m_lastWriteMs);
    const qint64 waited = m_unsavedSince.elapsed();
    if (waited >= wait) saveImported(false);
    else if (!m_saveTimer->isActive()) m_saveTimer->start(int(wait - waited));
}

bool ImportManager::saveImported(bool tell) {
    m_saveTimer->stop();
    m_unsavedSince.invalidate();
    QElapsedTimer clock;
    clock.start();
    const bool written = m_source.saveLibraryContents(tell);
    m_lastWriteMs = clock.elapsed();
    // Not written: the movies still wait for a write (the next batch's, or the end's).
    if (!written) m_unsavedSince.start();
    return written;
}

bool ImportManager::writeImported() {
    if (m_closing || !m_unsavedSince.isValid()) return true;
    // A failure is told once the sheet is gone (afterImport), not over it; the writes
    // during the import would have told it every few seconds.
    return saveImported(false);
}

void ImportManager::afterImport(bool written) {
    if (m_closing) return;
    if (!written) saveImported(true);  // once more, and the user hears why it fails
    if (m_sweepAgain) sweepOrphanedProjectFolders();
    runWhenIdleSoon();
}

// ---------------------------------------------------------------------------------
// Work that waits for the import's end

void ImportManager::whenIdle(std::function<void()> fn) {
    m_whenIdle.push_back(std::move(fn));
    if (!m_isImporting) runWhenIdleSoon();
}

void ImportManager::runWhenIdleSoon() {
    if (m_whenIdle.empty()) return;
    // Queued behind the import's last steps (the selection of a folder import's node
    // among them), so the work finds the library as the import left it.
    onMain([this] {
        // An import started meanwhile, or by the work itself, runs the rest at its end.
        while (!m_whenIdle.empty() && !m_isImporting && !m_closing) {
            const std::function<void()> fn = std::move(m_whenIdle.front());
            m_whenIdle.erase(m_whenIdle.begin());
            fn();
        }
    });
}

// ---------------------------------------------------------------------------------
// What killed imports left

void ImportManager::sweepOrphanedProjectFolders() {
    if (m_isImporting) {
        m_sweepAgain = true;
        return;
    }
    if (m_sweepRunning) return;
    if (m_sweepThread.joinable()) m_sweepThread.join();  // the last one has ended
    m_sweepAgain = false;
    if (Workers::quitHasBegun() || !m_source.isLibraryUsable()) return;
    // The Data folder of the library the names come from, which is the one read.
    const QString data = QFileInfo(m_source.libraryPath()).absolutePath() + QStringLiteral("/Data");
    QSet<QString> named = ProjectFolderSweep::namedIn(m_source.libraryDictionary());
    QSet<QString> others = ProjectFolderSweep::othersIn(m_source.libraryDictionary());
    m_stopSweep = false;
    m_sweepRunning = true;
    m_sweepThread = std::thread([this, data, named = std::move(named), others = std::move(others)] {
        ThreadName::set("ProjectSweep");
        const auto stop = [this] { return m_stopSweep.load() || Workers::quitHasBegun(); };
        ProjectFolderSweep::sweep(data, named, stop, others);
        m_sweepStopped = stop();
        m_sweepRunning = false;
    });
}

void ImportManager::stopSweep() {
    if (!m_sweepThread.joinable()) return;
    m_stopSweep = true;
    m_sweepThread.join();
    // Stopped before its end: the rest is swept once the import that stopped it is over.
    if (m_sweepStopped) m_sweepAgain = true;
}

