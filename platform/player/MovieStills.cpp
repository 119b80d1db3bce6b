#include "MovieStills.h"

#include "FrameGrabber.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {
// How many frames the run reads on to a frame asked for ahead of it rather than going
// back to a key frame: a request replaced while its run is under way (a step back asked
// for while the group of pictures before is still being decoded) goes on with it.
constexpr ptrdiff_t kReadOnLimit = 64;

size_t distance(size_t a, size_t b) { return a > b ? a - b : b - a; }
}

MovieStills::MovieStills(const QString& path, std::vector<int64_t> frameTimes, int32_t timeScale,
                         qint64 budgetBytes, QObject* parent)
    : QObject(parent), m_path(path), m_times(std::move(frameTimes)), m_scale(timeScale),
      m_budget(std::max<qint64>(0, budgetBytes)) {
    m_worker = std::thread([this] { run(); });
}

MovieStills::~MovieStills() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

QImage MovieStills::picture(int64_t frameTime) const {
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_kept.find(frameTime);
    return it == m_kept.end() ? QImage() : it->second.image;
}

void MovieStills::want(size_t first, size_t last, size_t focus, const QSize& box, size_t keepFrom) {
    if (m_times.empty() || box.isEmpty()) return;
    last = std::min(last, m_times.size() - 1);
    first = std::min(first, last);
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_failed) return;
        if (box != m_keptBox) {
            m_kept.clear();
            m_bytes = 0;
            m_keptBox = box;
        }
        m_job = Job{first, last, std::clamp(focus, first, last), std::min(keepFrom, first), box, m_job.serial + 1};
    }
    m_wake.notify_all();
}

void MovieStills::rest() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_doneSerial = ++m_job.serial;
}

void MovieStills::clear() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_kept.clear();
    m_bytes = 0;
}

bool MovieStills::isIdle() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_doneSerial == m_job.serial;
}

bool MovieStills::failed() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_failed;
}

qint64 MovieStills::bytes() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_bytes;
}

qint64 MovieStills::peakBytes() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_peak;
}

size_t MovieStills::count() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_kept.size();
}

ptrdiff_t MovieStills::indexOf(int64_t time) const {
    auto it = std::lower_bound(m_times.begin(), m_times.end(), time);
    return it != m_times.end() && *it == time ? it - m_times.begin() : -1;
}

bool MovieStills::missingIn(const Job& job, size_t* index) const {
    for (size_t i = job.first; i <= job.last; ++i) {
        if (!m_kept.count(m_times[i])) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool MovieStills::hasRoomFor(size_t index, qint64 bytes, size_t focus) const {
    if (m_bytes + bytes <= m_budget) return true;
    const size_t d = distance(index, focus);
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const auto& k) { return distance(k.second.index, focus) > d; });
}

// Room is made by dropping the pictures farthest from where the user is, never one
// nearer than the new picture.
bool MovieStills::keep(size_t index, const QImage& image, size_t focus) {
    std::lock_guard<std::mutex> lk(m_mutex);
    const qint64 size = image.sizeInBytes();
    if (size > m_budget || m_kept.count(m_times[index])) return false;
    const size_t d = distance(index, focus);
    while (m_bytes + size > m_budget) {
        auto farthest = std::max_element(m_kept.begin(), m_kept.end(), [&](const auto& a, const auto& b) {
            return distance(a.second.index, focus) < distance(b.second.index, focus);
        });
        if (farthest == m_kept.end() || distance(farthest->second.index, focus) <= d) return false;
        m_bytes -= farthest->second.image.sizeInBytes();
        m_kept.erase(farthest);
    }
    m_kept.emplace(m_times[index], Kept{image, index});
    m_bytes += size;
    m_peak = std::max(m_peak, m_bytes);
    return true;
}

void MovieStills::run() {
    std::unique_ptr<FrameGrabber> grabber;  // opened on the first request, on this thread
    ptrdiff_t next = -1;                    // the frame the run answers next, when known
    qint64 pictureBytes = 0;                // what one picture of the box takes
    QSize box;
    std::set<size_t> passed;  // frames of this request the run went past without keeping
    quint64 serial = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lk(m_mutex);
            m_wake.wait(lk, [this] { return m_quit || m_job.serial != m_doneSerial; });
            if (m_quit) return;
            job = m_job;
        }
        const auto finish = [&] {
            std::lock_guard<std::mutex> lk(m_mutex);
            if (m_job.serial == job.serial) m_doneSerial = job.serial;
        };
        if (job.serial != serial) {
            serial = job.serial;
            passed.clear();
        }
        if (!grabber) {
            grabber = std::make_unique<FrameGrabber>(m_path);
            if (!grabber->isValid()) {
                std::lock_guard<std::mutex> lk(m_mutex);
                m_failed = true;
                m_doneSerial = m_job.serial;
                continue;
            }
        }
        if (job.box != box) {
            box = job.box;
            pictureBytes = 0;
        }
        const auto missing = [&](size_t* index) {
            std::lock_guard<std::mutex> lk(m_mutex);
            Job open = job;
            while (missingIn(open, index)) {
                if (!passed.count(*index)) return true;
                if (*index == open.last) return false;
                open.first = *index + 1;
            }
            return false;
        };
        size_t wanted = 0;
        if (!missing(&wanted)) {
            finish();
            continue;
        }
        if (next < 0 || ptrdiff_t(wanted) < next || ptrdiff_t(wanted) - next > kReadOnLimit) {
            next = -1;
            if (!grabber->startRun(MediaTime{m_times[wanted], m_scale})) {
                finish();
                continue;
            }
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                if (m_quit) return;
                if (m_job.serial != job.serial) break;
            }
            MediaTime time;
            if (!grabber->nextFrame(&time)) {
                next = -1;
                for (size_t i = wanted; i <= job.last; ++i) passed.insert(i);
                break;
            }
            const ptrdiff_t index = time.scale > 0 ? indexOf(time.convertedTo(m_scale).value) : -1;
            if (index < 0) continue;  // a frame the index does not count
            next = index + 1;
            bool room;
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                room = size_t(index) >= job.keepFrom && !m_kept.count(m_times[size_t(index)]) &&
                       hasRoomFor(size_t(index), pictureBytes, job.focus);
            }
            if (room) {
                const QImage image = grabber->runImage(box);
                if (!image.isNull()) {
                    pictureBytes = image.sizeInBytes();
                    const qint64 time = m_times[size_t(index)];
                    if (keep(size_t(index), image, job.focus))
                        QMetaObject::invokeMethod(this, [this, time] { emit pictureReady(time); }, Qt::QueuedConnection);
                }
            }
            // What the run went past without keeping it is not asked for again by this request.
            while (missing(&wanted) && wanted <= size_t(index)) passed.insert(wanted);
            if (!missing(&wanted)) break;
        }
    }
}
