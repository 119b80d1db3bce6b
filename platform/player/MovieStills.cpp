#include "platform/player/MovieStills.h"

#include "platform/media/FrameGrabber.h"
#include "platform/media/PictureBuffers.h"
#include "platform/ThreadName.h"
#include "platform/WorkerCall.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {
// How many frames the run reads on to a frame asked for ahead of it rather than going
// back to a key frame: a request replaced while its run is under way (a step back asked
// for while the group of pictures before is still being decoded) goes on with it.
constexpr ptrdiff_t kReadOnLimit = 64;

// Threads that share the drawing of a picture the user waits for.
const int kDrawingThreads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);

// How long the object's end waits for its worker to return. A worker waiting for work
// or decoding a frame returns within a frame's decoding; one held longer is held by the
// file system (a share that fell asleep) and is left behind.
constexpr std::chrono::milliseconds kLeftBehindAfter{250};

size_t distance(size_t a, size_t b) { return a > b ? a - b : b - a; }
}

// What the worker uses, owned jointly by the object and its worker: a worker left behind
// by the object's end (held by a drive that stopped answering) reads and writes it until
// it returns.
struct MovieStills::Shared {
    struct Job {
        size_t first = 0, last = 0, focus = 0, keepFrom = 0;
        QSize box;
        quint64 serial = 0;
    };
    struct Kept {
        QImage image;
        size_t index;
    };

    Shared(MovieStills* owner, const QString& path, std::vector<int64_t> frameTimes, int32_t timeScale,
           qint64 budgetBytes)
        : path(path), times(std::move(frameTimes)), scale(timeScale), budget(std::max<qint64>(0, budgetBytes)),
          link(owner) {}

    std::unique_ptr<FrameGrabber> openMovie();  // on the worker
    bool nextWanted(const Job& job, const std::set<size_t>& passed, qint64 pictureBytes, size_t* index) const;
    bool keep(size_t index, const QImage& image, const QSize& box, size_t focus);
    bool hasRoomFor(size_t index, qint64 bytes, size_t focus) const;  // under mutex
    ptrdiff_t indexOf(int64_t time) const;

    const QString path;
    const std::vector<int64_t> times;
    const int32_t scale;
    const qint64 budget;

    mutable std::mutex mutex;
    std::condition_variable wake;
    Workers::OwnerLink<MovieStills> link;  // calls to the object, and its end
    Job job;
    quint64 doneSerial = 0;
    bool quit = false;
    bool failed = false;
    bool opened = false;
    std::map<int64_t, Kept> kept;
    QSize keptBox;
    qint64 bytes = 0;
    qint64 peak = 0;
};

MovieStills::MovieStills(const QString& path, std::vector<int64_t> frameTimes, int32_t timeScale,
                         qint64 budgetBytes, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>(this, path, std::move(frameTimes), timeScale, budgetBytes)) {
    // Counted from before it starts, so the quit cannot miss a worker left behind.
    m_worker = std::thread([shared = m_shared, running = Workers::running()] {
        ThreadName::set("MovieStills");
        run(shared);
    });
}

MovieStills::~MovieStills() {
    {
        std::lock_guard<std::mutex> lk(m_shared->mutex);
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
    // A worker waiting for work, or decoding a frame, ends at once. One that does not
    // is inside a read the file system does not answer: the window does not wait for it.
    m_shared->link.letGo(m_worker, kLeftBehindAfter);
}

QImage MovieStills::picture(int64_t frameTime) const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    auto it = m_shared->kept.find(frameTime);
    return it == m_shared->kept.end() ? QImage() : it->second.image;
}

void MovieStills::want(size_t first, size_t last, size_t focus, const QSize& box, size_t keepFrom) {
    Shared& s = *m_shared;
    if (s.times.empty() || box.isEmpty()) return;
    last = std::min(last, s.times.size() - 1);
    first = std::min(first, last);
    {
        std::lock_guard<std::mutex> lk(s.mutex);
        if (s.failed) return;
        if (box != s.keptBox) {
            s.kept.clear();
            s.bytes = 0;
            s.keptBox = box;
        }
        s.job = Shared::Job{first, last, std::clamp(focus, first, last), std::min(keepFrom, first), box, s.job.serial + 1};
    }
    s.wake.notify_all();
}

void MovieStills::rest() {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    m_shared->doneSerial = ++m_shared->job.serial;
}

void MovieStills::clear() {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    m_shared->kept.clear();
    m_shared->bytes = 0;
}

quint64 MovieStills::latestRequest() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->job.serial;
}

bool MovieStills::isIdle() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->doneSerial == m_shared->job.serial;
}

std::function<void(const QString&)>& MovieStills::openingHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

bool MovieStills::isOpen() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->opened;
}

bool MovieStills::failed() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->failed;
}

qint64 MovieStills::budget() const { return m_shared->budget; }

qint64 MovieStills::bytes() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->bytes;
}

qint64 MovieStills::peakBytes() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->peak;
}

size_t MovieStills::count() const {
    std::lock_guard<std::mutex> lk(m_shared->mutex);
    return m_shared->kept.size();
}

ptrdiff_t MovieStills::Shared::indexOf(int64_t time) const {
    auto it = std::lower_bound(times.begin(), times.end(), time);
    return it != times.end() && *it == time ? it - times.begin() : -1;
}

bool MovieStills::Shared::hasRoomFor(size_t index, qint64 more, size_t focus) const {
    if (bytes + more <= budget) return true;
    const size_t d = distance(index, focus);
    return std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return distance(k.second.index, focus) > d; });
}

// Room is made by dropping the pictures farthest from where the user is, never one
// nearer than the new picture.
bool MovieStills::Shared::keep(size_t index, const QImage& image, const QSize& box, size_t focus) {
    std::lock_guard<std::mutex> lk(mutex);
    const qint64 size = image.sizeInBytes();
    // A picture drawn for a box the view has left since would stand for its frame at the
    // wrong size, and the frame would not be drawn again.
    if (box != keptBox || size > budget || kept.count(times[index])) return false;
    const size_t d = distance(index, focus);
    while (bytes + size > budget) {
        auto farthest = std::max_element(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
            return distance(a.second.index, focus) < distance(b.second.index, focus);
        });
        if (farthest == kept.end() || distance(farthest->second.index, focus) <= d) return false;
        bytes -= farthest->second.image.sizeInBytes();
        kept.erase(farthest);
    }
    kept.emplace(times[index], Kept{image, index});
    bytes += size;
    peak = std::max(peak, bytes);
    return true;
}

// The frame of the job to draw next: the nearest to the frame the user is at that is
// neither kept nor given up on, forward first (a step forward is the likelier one).
// False when every frame of the job is done or there is no room for the next one.
bool MovieStills::Shared::nextWanted(const Job& job, const std::set<size_t>& passed, qint64 pictureBytes,
                                     size_t* index) const {
    std::lock_guard<std::mutex> lk(mutex);
    for (size_t d = 0; d <= job.last - job.first; ++d) {
        for (const bool ahead : {true, false}) {
            if (!ahead && d == 0) continue;
            if (ahead ? job.focus + d > job.last : job.focus < job.first + d) continue;
            const size_t i = ahead ? job.focus + d : job.focus - d;
            if (kept.count(times[i]) || passed.count(i)) continue;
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
std::unique_ptr<FrameGrabber> MovieStills::Shared::openMovie() {
    if (openingHook()) openingHook()(path);
    auto grabber = std::make_unique<FrameGrabber>(path, 0, kDrawingThreads);
    // Pictures dropped leave their memory for the next ones: a run draws dozens,
    // and fresh memory for each slowed the decoding of the next seek by a third.
    grabber->setPictureBuffers(std::make_shared<PictureBuffers>(size_t(-1), size_t(budget)));
    std::lock_guard<std::mutex> lk(mutex);
    opened = true;
    if (!grabber->isValid()) failed = true;
    return grabber;
}

void MovieStills::run(std::shared_ptr<Shared> shared) {
    Shared& s = *shared;
    // The last the worker does, after the movie is closed: the object's end may be
    // waiting for it.
    struct Finish {
        Shared& s;
        ~Finish() { s.link.workerEnded(); }
    } finishing{s};
    const std::unique_ptr<FrameGrabber> grabber = s.openMovie();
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
        Shared::Job job;
        {
            std::unique_lock<std::mutex> lk(s.mutex);
            s.wake.wait(lk, [&s] { return s.quit || s.job.serial != s.doneSerial; });
            if (s.quit) return;
            job = s.job;
        }
        const auto finish = [&] {
            {
                std::lock_guard<std::mutex> lk(s.mutex);
                if (s.job.serial != job.serial) return;
                s.doneSerial = job.serial;
            }
            s.link.post([request = job.serial](MovieStills* o) { emit o->settled(request); });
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
            const qint64 time = s.times[index];
            if (!image.isNull()) pictureBytes = image.sizeInBytes();
            if (!image.isNull() && s.keep(index, image, box, job.focus))
                s.link.post([time](MovieStills* o) { emit o->pictureReady(time); });
            else
                passed.insert(index);
        };
        size_t wanted = 0;
        if (!s.nextWanted(job, passed, pictureBytes, &wanted)) {
            // What the run held on its way, before the frames asked for, is drawn last,
            // nearest first (a step back from the first of them may want it).
            auto nearest = held.end();
            {
                std::lock_guard<std::mutex> lk(s.mutex);
                for (auto h = held.begin(); h != held.end(); ++h) {
                    if (s.kept.count(s.times[h->first]) || passed.count(h->first) ||
                        !s.hasRoomFor(h->first, pictureBytes, job.focus))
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
            if (!grabber->startRun(MediaTime{s.times[wanted], s.scale}, MediaTime{s.times[decodeFrom], s.scale})) {
                passed.insert(wanted);
                continue;
            }
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lk(s.mutex);
                if (s.quit) return;
                if (s.job.serial != job.serial) break;
            }
            MediaTime time;
            if (!grabber->nextFrame(&time)) {
                // The movie ends before the frame: nothing from here on comes.
                next = -1;
                for (size_t i = wanted; i <= job.last; ++i) passed.insert(i);
                break;
            }
            const ptrdiff_t index = time.scale > 0 ? s.indexOf(time.convertedTo(s.scale).value) : -1;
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
                std::lock_guard<std::mutex> lk(s.mutex);
                if (s.kept.count(s.times[size_t(index)])) continue;
            }
            if (auto frame = grabber->holdRunFrame()) {
                const qint64 bytes = FrameGrabber::heldBytes(*frame);
                if (heldBytes + bytes <= s.budget) {
                    heldBytes += bytes;
                    held.emplace(size_t(index), std::move(frame));
                }
            }
        }
    }
}
