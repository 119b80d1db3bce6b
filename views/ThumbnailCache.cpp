#include "views/ThumbnailCache.h"

#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QWaitCondition>

#include <algorithm>
#include <deque>

struct ThumbnailCache::Shared {
    QMutex mutex;
    QWaitCondition idle;
    std::deque<Request> queue;
    QHash<QString, int> inFlight;  // path → side being decoded
    int running = 0;
    bool stopping = false;
};

ThumbnailCache::ThumbnailCache(QObject* parent)
    : QObject(parent), m_decoder(&ThumbnailCache::decodeImageFile), m_shared(std::make_shared<Shared>())
{
    m_pool.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
    }
    m_pool.waitForDone();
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
    QImageReader reader(path);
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
                                       return f != m_shared->inFlight.constEnd() && f.value() >= r.side;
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
    const int want = m_pool.maxThreadCount();
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running < want && int(m_shared->queue.size()) > m_shared->running) {
        ++m_shared->running;
        std::shared_ptr<Shared> shared = m_shared;
        Decoder decoder = m_decoder;
        QPointer<ThumbnailCache> self(this);
        m_pool.start([shared, decoder, self] {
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
                    shared->inFlight.insert(r.path, r.side);
                }
                const QImage img = decoder(r.path, r.side);
                {
                    QMutexLocker l(&shared->mutex);
                    shared->inFlight.remove(r.path);
                }
                QMetaObject::invokeMethod(
                    self, [self, r, img] {
                        if (self)
                            self->deliver(r, img);
                    },
                    Qt::QueuedConnection);
            }
        });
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
