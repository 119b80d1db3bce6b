#pragma once
// Thumbnails for the grids and lists: decoded off the main thread into a cache bounded
// in bytes, keyed by path and remembering the image version it holds.
//
// Painting only asks image(): a lookup in memory, never a file-system call. A miss (or a
// held image of another version, or one too small for the size asked) queues a decode;
// each paint hands over the complete list of what it wanted (setWanted), so requests for
// cells scrolled away are dropped and the visible cells are decoded first. Decoders get
// path strings only. A finished decode is announced with imageReady on the main thread.
//
// The decoders are threads of their own that hold only what they share with the cache
// (the queue, by shared pointer) and their own copy of the decoder. When the cache goes
// it drops the queue and does not wait for them: one may be held in the file system (a
// network mount that stopped answering), so each is left to end on that state alone: its
// picture is dropped and it takes no further request. While it is held
// it does not count among the decoders at work, so the other pictures still come (up to
// a bound on the threads in all), and the quit's bounded wait counts it.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <QString>
#include <QVector>

#include <functional>
#include <list>
#include <memory>

namespace Workers {
class Running;
}

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString path;
        unsigned version = 0;
        int side = 0;  // longest side wanted, in pixels
    };
    // Turns a path into an image whose longest side is at most `side`; runs on a worker
    // thread. A null image means "none" (the cell shows its fallback).
    using Decoder = std::function<QImage(const QString& path, int side)>;

    explicit ThumbnailCache(QObject* parent = nullptr);
    ~ThumbnailCache() override;

    static QImage decodeImageFile(const QString& path, int side);  // QImageReader, scaled while reading
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }

    void setByteBudget(qint64 bytes);
    qint64 byteBudget() const { return m_budget; }
    qint64 bytesUsed() const { return m_bytes; }
    int count() const { return int(m_index.size()); }

    struct Lookup {
        QImage image;         // null while nothing usable is held
        bool failed = false;  // the decoder answered nothing for this version
        bool exact = false;   // right version and at least the size asked
    };
    // What is held for the path at this version; never touches the disk.
    Lookup image(const QString& path, unsigned version, int side);
    // The complete set of wanted decodes of one paint, visible cells first; replaces the
    // queue, so earlier requests not wanted any more are dropped.
    void setWanted(const QVector<Request>& wanted);
    // Forgets the held image of a path (its file changed without a new version).
    void invalidate(const QString& path);
    void clear();
    // Blocks until the queue is empty (tests and benchmarks).
    void waitForIdle();
    // Sizes are rounded up to steps, so zooming reuses decodes.
    static int bucketSide(int side);

signals:
    void imageReady(const QString& path);

private:
    struct Entry {
        QString path;
        unsigned version = 0;
        QImage image;
        int side = 0;
        bool failed = false;
    };
    struct Shared;
    void startWorkers();
    static void workerLoop(std::shared_ptr<Shared> shared, Decoder decoder, std::shared_ptr<Workers::Running> running);
    void deliver(const Request& r, const QImage& img);
    void trim();

    Decoder m_decoder;
    qint64 m_budget = 96ll * 1024 * 1024;
    qint64 m_bytes = 0;
    std::list<Entry> m_lru;  // front = most recently used
    QHash<QString, std::list<Entry>::iterator> m_index;

    // Shared with the workers.
    std::shared_ptr<Shared> m_shared;
    QTimer m_heldCheck;
};
