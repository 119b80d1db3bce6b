#pragma once
// Listing everything below a folder for the media and movie browsers, off the main
// thread.
//
// scanFolder() is the listing itself: depth first, a folder before its contents, each
// folder's entries in Finder order. Hidden entries (names starting with a dot) are left
// out with everything below them. A symbolic link is listed but never entered, so a
// link back up the tree cannot make the scan loop. A folder that cannot be read is
// listed and skipped. Nothing but a regular file is ever opened: a named pipe or a
// device would block the reader. The scan checks its cancel flag between entries.
//
// FolderScanner runs one scan at a time on a worker and hands the result to the main
// thread in one queued call. Starting a scan, cancelling or destroying the scanner
// makes the running one stale: it is told to stop, and whatever it still delivers is
// dropped, so the browser only ever shows the folder last chosen.
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

struct FolderEntry {
    // The size of a listing made without sizes (FolderScanOptions::readSizes off).
    static constexpr qint64 kSizeNotRead = -2;
    QString path;       // full path
    qint64 size = -1;   // bytes of a regular file; -1 when it could not be read
    bool isFolder = false;
};

struct FolderScanOptions {
    // Only movie files (by extension, regular files or links to them), sorted by file
    // name; folders are not listed.
    bool moviesOnly = false;
    // With moviesOnly: each candidate is also opened with FFmpeg and kept only when it
    // opens. Off, the listing is the walk alone and the caller probes what it shows.
    bool probeMovies = true;
    // With moviesOnly: each file's size is read (a call per file). Off, the sizes are
    // kSizeNotRead and the listing reads only the folders, as fast as the `find` tool;
    // the movie browser's probes read the size when they open the file.
    bool readSizes = true;
    // Called on the worker for every entry looked at (tests stop a scan half way with it).
    std::function<void(const QString& path)> visited;
};

struct FolderScanResult {
    QString folder;
    QVector<FolderEntry> entries;
    bool folderReadable = false;  // the chosen folder itself could be listed
    int unreadableFolders = 0;    // folders below it that could not be listed
    bool cancelled = false;
};

// The scan itself; runs on whatever thread calls it.
FolderScanResult scanFolder(const QString& folder, const FolderScanOptions& options, const std::atomic<bool>& cancel);

class FolderScanner : public QObject {
    Q_OBJECT
public:
    explicit FolderScanner(QObject* parent = nullptr);
    ~FolderScanner() override;

    // Starts scanning `folder` on a worker; any running scan becomes stale.
    void start(const QString& folder, const FolderScanOptions& options = {});
    // Stops the running scan; nothing more is delivered for it.
    void cancel();
    bool isScanning() const { return m_scanning; }
    // How many scans were started; a result belongs to the last one.
    quint64 generation() const { return m_generation; }

signals:
    // The last started scan finished (main thread).
    void finished(const FolderScanResult& result);

private:
    struct Shared;
    void deliver(quint64 generation, const FolderScanResult& result);
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    quint64 m_generation = 0;
    bool m_scanning = false;
};
