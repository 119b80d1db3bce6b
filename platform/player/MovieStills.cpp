#include "platform/player/MovieStills.h"

#include "platform/media/FrameGrabber.h"
#include "platform/media/PictureBuffers.h"

#include <QThread>

#include <algorithm>
#include <memory>

namespace {
// How many frames the run reads on to a frame asked for ahead of it rather than going
// back to a key frame: a request replaced while its run is under way (a step back asked
// for while the group of pictures before is still being decoded) goes on with it.
constexpr ptrdiff_t kReadOnLimit = 64;

// Threads that share the drawing of a picture the user waits for.
const int kDrawingThreads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);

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

quint64 MovieStills::latestRequest() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_job.serial;
}

bool MovieStills::isIdle() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_doneSerial == m_job.serial;
}

std::function<void(const QString&)>& MovieStills::openingHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

bool MovieStills::isOpen() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_opened;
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

bool MovieStills::hasRoomFor(size_t index, qint64 bytes, size_t focus) const {
    if (m_bytes + bytes <= m_budget) return true;
    const size_t d = distance(index, focus);
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const auto& k) { return distance(k.second.index, focus) > d; });
}

// Room is made by dropping the pictures farthest from where the user is, never one
// nearer than the new picture.
bool MovieStills::keep(size_t index, const QImage& image, const QSize& box, size_t focus) {
    std::lock_guard<std::mutex> lk(m_mutex);
    const qint64 size = image.sizeInBytes();
    // A picture drawn for a box the view has left since would stand for its frame at the
    // wrong size, and the frame would not be drawn again.
    if (box != m_keptBox || size > m_budget || m_kept.count(m_times[index])) return false;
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

// The frame of the job to draw next: the nearest to the frame the user is at that is
// neither kept nor given up on, forward first (a step forward is the likelier one).
// False when every frame of the job is done or there is no room for the next one.
bool MovieStills::nextWanted(const Job& job, const std::set<size_t>& passed, qint64 pictureBytes, size_t* index) const {
    std::lock_guard<std::mutex> lk(m_mutex);
    for (size_t d = 0; d <= job.last - job.first; ++d) {
        for (const bool ahead : {true, false}) {
            if (!ahead && d == 0) continue;
            if (ahead ? job.focus + d > job.last : job.focus < job.first + d) continue;
            const size_t i = ahead ? job.focus + d : job.focus - d;
            if (m_kept.count(m_times[i]) || passed.count(i)) continue;
            if (!hasRoomFor(i, pictureBytes, job.focus)) return false;
            *index = i;
            return true;
        }
    }
    return false;
}

// The movie is opened at once, before anything is asked for: opening reads its header,
// which for an hour of MP4 is every sample table (a tenth of a second and more), and
// the first seek or step would wait for it.
std::unique_ptr<FrameGrabber> MovieStills::openMovie() {
    if (openingHook()) openingHook()(m_path);
    auto grabber = std::make_unique<FrameGrabber>(m_path, 0, kDrawingThreads);
    // Pictures dropped leave their memory for the next ones: a run draws dozens,
    // and fresh memory for each slowed the decoding of the next seek by a third.
    grabber->setPictureBuffers(std::make_shared<PictureBuffers>(size_t(-1), size_t(m_budget)));
    std::lock_guard<std::mutex> lk(m_mutex);
    m_opened = true;
    if (!grabber->isValid()) m_failed = true;
    return grabber;
}

void MovieStills::run() {
    const std::unique_ptr<FrameGrabber> grabber = openMovie();
    ptrdiff_t next = -1;                    // the frame the run answers next, when known
    qint64 pictureBytes = 0;                // what one picture of the box takes
    QSize box;
    std::set<size_t> passed;  // frames of this request the run went past without finding
    size_t decodeFrom = 0;    // the run leaves out what no other frame needs before this
    quint64 serial = 0;
    // Frames the run decoded on its way to a nearer one, drawn once that one is kept.
    std::map<size_t, std::shared_ptr<FrameGrabber::HeldFrame>> held;
    qint64 heldBytes = 0;
    const auto dropHeld = [&](std::map<size_t, std::shared_ptr<FrameGrabber::HeldFrame>>::iterator it) {
        heldBytes -= FrameGrabber::heldBytes(*it->second);
        return held.erase(it);
    };
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lk(m_mutex);
            m_wake.wait(lk, [this] { return m_quit || m_job.serial != m_doneSerial; });
            if (m_quit) return;
            job = m_job;
        }
        const auto finish = [&] {
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                if (m_job.serial != job.serial) return;
                m_doneSerial = job.serial;
            }
            QMetaObject::invokeMethod(this, [this, request = job.serial] { emit settled(request); }, Qt::QueuedConnection);
        };
        if (job.serial != serial) {
            serial = job.serial;
            passed.clear();
            for (auto it = held.begin(); it != held.end();)
                it = it->first < job.keepFrom || it->first > job.last ? dropHeld(it) : std::next(it);
        }
        // Nothing can be kept from a movie that cannot be read.
        if (!grabber->isValid()) {
            finish();
            continue;
        }
        if (job.box != box) {
            box = job.box;
            pictureBytes = 0;
        }
        // A frame that cannot be kept (no room, or nothing drawn) is not tried again.
        const auto draw = [&](size_t index, const QImage& image) {
            const qint64 time = m_times[index];
            if (!image.isNull()) pictureBytes = image.sizeInBytes();
            if (!image.isNull() && keep(index, image, box, job.focus))
                QMetaObject::invokeMethod(this, [this, time] { emit pictureReady(time); }, Qt::QueuedConnection);
            else
                passed.insert(index);
        };
        size_t wanted = 0;
        if (!nextWanted(job, passed, pictureBytes, &wanted)) {
            // What the run held on its way, before the frames asked for, is drawn last,
            // nearest first (a step back from the first of them may want it).
            auto nearest = held.end();
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                for (auto h = held.begin(); h != held.end(); ++h) {
                    if (m_kept.count(m_times[h->first]) || passed.count(h->first) ||
                        !hasRoomFor(h->first, pictureBytes, job.focus))
                        continue;
                    if (nearest == held.end() || distance(h->first, job.focus) < distance(nearest->first, job.focus))
                        nearest = h;
                }
            }
            if (nearest == held.end()) {
                while (!held.empty()) dropHeld(held.begin());
                finish();
                continue;
            }
            const size_t index = nearest->first;
            const QImage image = grabber->heldImage(*nearest->second, box);
            dropHeld(nearest);
            draw(index, image);
            continue;
        }
        if (auto it = held.find(wanted); it != held.end()) {
            const QImage image = grabber->heldImage(*it->second, box);
            dropHeld(it);
            draw(wanted, image);
            continue;
        }
        if (next < 0 || ptrdiff_t(wanted) < next || ptrdiff_t(wanted) - next > kReadOnLimit) {
            next = -1;
            // Frames before the request are only decoded as far as the frames asked
            // for need them.
            decodeFrom = std::min(wanted, job.keepFrom);
            if (!grabber->startRun(MediaTime{m_times[wanted], m_scale}, MediaTime{m_times[decodeFrom], m_scale})) {
                passed.insert(wanted);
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
                // The movie ends before the frame: nothing from here on comes.
                next = -1;
                for (size_t i = wanted; i <= job.last; ++i) passed.insert(i);
                break;
            }
            const ptrdiff_t index = time.scale > 0 ? indexOf(time.convertedTo(m_scale).value) : -1;
            if (index < 0) continue;  // a frame the index does not count
            next = index + 1;
            if (size_t(index) == wanted) {
                draw(wanted, grabber->runImage(box));
                break;
            }
            if (size_t(index) > wanted) {
                // The frame never came; or the run was told to leave it out for a
                // request before this one: then a run of its own decodes it.
                if (wanted < decodeFrom) next = -1;
                else passed.insert(wanted);
                break;
            }
            // On the way: frames of the request are held, to be drawn after the one
            // wanted first, as long as they take no more than the pictures may.
            if (size_t(index) < job.keepFrom || size_t(index) > job.last || held.count(size_t(index))) continue;
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                if (m_kept.count(m_times[size_t(index)])) continue;
            }
            if (auto frame = grabber->holdRunFrame()) {
                const qint64 bytes = FrameGrabber::heldBytes(*frame);
                if (heldBytes + bytes <= m_budget) {
                    heldBytes += bytes;
                    held.emplace(size_t(index), std::move(frame));
                }
            }
        }
    }
}
