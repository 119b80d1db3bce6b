#pragma once
// Opening listed movie files with FFmpeg on a few worker threads, for the movie browser:
// a folder is shown as soon as it is listed, and what only opening a file can tell (that
// it is a movie at all, its length) comes in afterwards, row by row, with the file's size
// (read here too, so the listing need not look at each file).
//
// The files are numbered by their place in the list given to start(). Workers take the
// numbers the browser says are on screen first (setWanted), then the rest in order.
// Answers reach the main thread in batches (one queued call for whatever has come in
// since the last), so thousands of small answers never flood the event loop.
//
// start() with a new list, stop() and the destructor stop the workers without waiting for
// them: a worker ends after the file it is opening, and nothing of a stopped round is
// delivered afterwards. A file on a drive that stopped answering (a sleeping NAS) holds its
// worker for as long as the drive sleeps, and the window must not wait for that: the
// round's state is owned jointly by the workers, and each worker counts for the quit.
#include <QObject>
#include <QStringList>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

struct MovieProbeAnswer {
    int id = -1;              // the file's place in the list given to start()
    bool opens = false;       // FFmpeg opens it and finds a picture or sound in it
    qint64 durationMs = -1;   // its length, -1 when the file does not tell
    qint64 size = -1;         // its bytes (a link's file's), -1 when they cannot be read
};

class MovieProbes : public QObject {
    Q_OBJECT
public:
    explicit MovieProbes(QObject* parent = nullptr);
    ~MovieProbes() override;

    // Probes `paths` on `threads` workers (0: a few, by the machine's cores), the
    // `wanted` ones first (as setWanted), from the workers' very first file; a running
    // round is stopped first.
    void start(const QStringList& paths, const QVector<int>& wanted = {}, int threads = 0);
    // Tells the workers to stop (never waits for them); answers not yet delivered are dropped.
    void stop();
    // The files to probe before any other, nearest the start of the list first.
    void setWanted(const QVector<int>& ids);
    bool isProbing() const { return m_running; }
    int answeredCount() const { return m_answered; }
    int count() const { return int(m_paths.size()); }

    // Called on a worker before each file is opened (tests hold a round with it).
    static std::function<void(const QString& path)>& probingHook();
    // How many probe workers are alive in the program, stopped ones still opening a file
    // included.
    static int workersAlive();

signals:
    // Answers of this round, in the order they came (main thread).
    void answered(const QVector<MovieProbeAnswer>& answers);
    // Every file of the round is answered (main thread, after the last `answered`).
    void finished();

private:
    struct Round;
    static void work(const std::shared_ptr<Round>& round);
    void deliver(const std::shared_ptr<Round>& round);
    static MovieProbeAnswer probe(const QString& path, int id);

    std::shared_ptr<Round> m_round;
    QStringList m_paths;
    bool m_running = false;
    int m_answered = 0;
};
