#include "views/ThumbnailCache.h"

#include "platform/SafeImageReader.h"
#include "platform/ThreadName.h"
#include "platform/Workers.h"

#include <QMetaObject>
#include <QWaitCondition>

#include <algorithm>
#include <chrono>
#include <deque>
#include <system_error>
#include <thread>

namespace {
// Decoders at work at once.
constexpr int kWorkers = 2;
// A decoder on one picture this long is taken as held by a drive that stopped answering:
// it no longer counts among the decoders at work, so the other pictures are not left
// waiting behind it; never more than kMostWorkers threads in all, held ones included.
constexpr auto kHeldAfter = std::chrono::seconds(3);
constexpr int kMostWorkers = 6;
}  // namespace

struct ThumbnailCache::Shared {
    QMutex mutex;
    QWaitCondition idle;
    std::deque<Request> queue;
    struct Decoding {
        int side = 0;
        std::chrono::steady_clock::time_point since;
    };
    QHash<QString, Decoding> inFlight;  // path → what is being decoded
    int running = 0;
    // The decoders at work that are not held (see kHeldAfter). Called with the mutex held.
    int free() const
    {
        const auto now = std::chrono::steady_clock::now();
        int held = 0;
        for (const Decoding& d : inFlight)
            if (now - d.since >= kHeldAfter)
                ++held;
        return running - held;
    }
    bool stopping = false;
    // Where finished pictures go; cleared (under the mutex) when the cache goes, so a
    // decoder left behind posts nothing to it.
    ThumbnailCache* owner = nullptr;
};

ThumbnailCache::ThumbnailCache(QObject* parent)
    : QObject(parent), m_decoder(&ThumbnailCache::decodeImageFile), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    // Pictures still waiting while decoders are held get another decoder once they count as held.
    m_heldCheck.setSingleShot(true);
    m_heldCheck.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kHeldAfter) + std::chrono::milliseconds(50));
    connect(&m_heldCheck, &QTimer::timeout, this, &ThumbnailCache::startWorkers);
}

ThumbnailCache::~ThumbnailCache()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->stopping = true;
    m_shared->queue.clear();
    m_shared->owner = nullptr;
    // The decoders at work are not waited for: one may be held by a drive that stopped
    // answering (a poster on a share that fell asleep), and the window would wait with
    // it. Each owns its share of the state and its decoder, posts nothing once the owner
    // is gone, and is counted for the quit.
}

int ThumbnailCache::bucketSide(int side)
{
    if (side <= 64)
        return 64;
    return ((side + 127) / 128) * 128;
}

QImage ThumbnailCache::decodeImageFile(const QString& path, int side)
{
    if (path.isEmpty())
        return {};
    // Only a regular file, opened without waiting: a pipe named as a poster would hold
    // the decoder for ever.
    SafeImageReader reader(path);
    // A decoder that was held in opening the file while the program quit reads no more.
    if (!reader.isOpen() || Workers::quitHasBegun())
        return {};
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && side > 0 && (natural.width() > side || natural.height() > side))
        reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull())
        return {};
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return img;
}

void ThumbnailCache::setByteBudget(qint64 bytes)
{
    m_budget = std::max<qint64>(0, bytes);
    trim();
}

ThumbnailCache::Lookup ThumbnailCache::image(const QString& path, unsigned version, int side)
{
    Lookup out;
    auto it = m_index.find(path);
    if (it == m_index.end())
        return out;
    auto entry = it.value();
    m_lru.splice(m_lru.begin(), m_lru, entry);
    if (entry->version != version)
        return out;  // another version: the old picture must not be shown
    out.failed = entry->failed;
    out.image = entry->image;
    out.exact = entry->failed || entry->side >= bucketSide(side);
    return out;
}

void ThumbnailCache::setWanted(const QVector<Request>& wanted)
{
    std::deque<Request> queue;
    for (const Request& r : wanted) {
        auto it = m_index.constFind(r.path);
        const int side = bucketSide(r.side);
        if (it != m_index.constEnd() && it.value()->version == r.version &&
            (it.value()->failed || it.value()->side >= side))
            continue;
        queue.push_back({r.path, r.version, side});
    }
    bool start = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        // Skip what a worker is decoding right now at a size large enough.
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&](const Request& r) {
                                       auto f = m_shared->inFlight.constFind(r.path);
                                       return f != m_shared->inFlight.constEnd() && f->side >= r.side;
                                   }),
                    queue.end());
        m_shared->queue = std::move(queue);
        start = !m_shared->queue.empty();
    }
    if (start)
        startWorkers();
}

void ThumbnailCache::startWorkers()
{
    QMutexLocker lock(&m_shared->mutex);
    if (Workers::quitHasBegun())
        return;
    for (int free = m_shared->free(); free < kWorkers && int(m_shared->queue.size()) > free && m_shared->running < kMostWorkers;
         ++free) {
        // Detached: the worker owns its share of the state and its decoder, and the
        // cache's end does not depend on joining it (see the header); the quit counts it.
        std::thread worker;
        try {
            worker = std::thread(&ThumbnailCache::workerLoop, m_shared, m_decoder, Workers::running());
        } catch (const std::system_error&) {
            return;  // no thread to be had now: the queue waits for the next paint's request
        }
        ++m_shared->running;
        worker.detach();
    }
    if (!m_shared->queue.empty() && m_shared->running < kMostWorkers)
        m_heldCheck.start();
}

void ThumbnailCache::workerLoop(std::shared_ptr<Shared> shared, Decoder decoder, std::shared_ptr<Workers::Running>)
{
    ThreadName::set("Thumbnails");
    for (;;) {
        Request r;
        {
            QMutexLocker l(&shared->mutex);
            if (shared->stopping || shared->queue.empty()) {
                --shared->running;
                shared->idle.wakeAll();
                return;
            }
            r = shared->queue.front();
            shared->queue.pop_front();
            shared->inFlight.insert(r.path, {r.side, std::chrono::steady_clock::now()});
        }
        const QImage img = decoder(r.path, r.side);
        QMutexLocker l(&shared->mutex);
        shared->inFlight.remove(r.path);
        // Posted while the owner is known to stand: its end clears `owner` under this
        // mutex, and what is still posted to it goes with it.
        if (ThumbnailCache* owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, r, img] { owner->deliver(r, img); }, Qt::QueuedConnection);
    }
}

void ThumbnailCache::deliver(const Request& r, const QImage& img)
{
    auto it = m_index.find(r.path);
    if (it != m_index.end()) {
        auto e = it.value();
        // A result for an older version than the one held is stale.
        if (e->version > r.version || (e->version == r.version && !e->failed && e->side > r.side && !e->image.isNull()))
            return;
        m_bytes -= e->image.sizeInBytes();
        m_lru.erase(e);
        m_index.erase(it);
    }
    Entry e{r.path, r.version, img, r.side, img.isNull()};
    m_bytes += img.sizeInBytes();
    m_lru.push_front(std::move(e));
    m_index.insert(r.path, m_lru.begin());
    trim();
    emit imageReady(r.path);
}

void ThumbnailCache::trim()
{
    while (m_bytes > m_budget && m_lru.size() > 1) {
        auto last = std::prev(m_lru.end());
        m_bytes -= last->image.sizeInBytes();
        m_index.remove(last->path);
        m_lru.pop_back();
    }
}

void ThumbnailCache::invalidate(const QString& path)
{
    auto it = m_index.find(path);
    if (it == m_index.end())
        return;
    m_bytes -= it.value()->image.sizeInBytes();
    m_lru.erase(it.value());
    m_index.erase(it);
}

void ThumbnailCache::clear()
{
    m_lru.clear();
    m_index.clear();
    m_bytes = 0;
}

void ThumbnailCache::waitForIdle()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        while (m_shared->running > 0)
            m_shared->idle.wait(&m_shared->mutex);
    }
}
