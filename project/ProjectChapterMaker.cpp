#include "project/ProjectChapterMaker.h"

#include "platform/AtomicFile.h"
#include "platform/ThreadName.h"
#include "platform/WorkerCall.h"
#include "platform/media/FrameGrabber.h"
#include "project/ProjectChapters.h"
#include "utilities/ZTImageExtension.h"

#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {
// How long the maker's end waits for its worker: a picture is made well within it; a
// worker held longer is held by the movie's drive and is left behind.
constexpr std::chrono::milliseconds kLeftBehindAfter{250};
}

// What the worker uses, owned jointly by the maker and its worker.
struct ProjectChapterMaker::Work {
    QString moviePath;
    QString folder;
    int32_t scale = 0;
    std::vector<Point> points;
    std::vector<int64_t> existing;
    std::atomic_bool cancel{false};
    Workers::OwnerLink<ProjectChapterMaker> link;  // calls to the maker, and its end

    explicit Work(ProjectChapterMaker* maker) : link(maker) {}
};

ProjectChapterMaker::ProjectChapterMaker(const QString& moviePath, const QString& chapterFolder, int32_t timeScale,
                                         std::vector<Point> points, std::vector<int64_t> existingTimes, QObject* parent)
    : QObject(parent), m_work(std::make_shared<Work>(this)) {
    m_work->moviePath = moviePath;
    m_work->folder = chapterFolder;
    m_work->scale = timeScale;
    m_work->points = std::move(points);
    m_work->existing = std::move(existingTimes);
    std::sort(m_work->existing.begin(), m_work->existing.end());
}

ProjectChapterMaker::~ProjectChapterMaker() {
    m_work->cancel = true;
    m_work->link.letGo(m_thread, kLeftBehindAfter);
}

void ProjectChapterMaker::cancel() { m_work->cancel = true; }

bool ProjectChapterMaker::isCancelled() const { return m_work->cancel; }

int ProjectChapterMaker::total() const { return int(m_work->points.size()); }

void ProjectChapterMaker::start() {
    if (m_thread.joinable()) return;
    // Counted from before it starts, so the quit cannot miss a worker left behind.
    m_thread = std::thread([work = m_work, running = Workers::running()] {
        ThreadName::set("ChapterMaker");
        run(work);
        work->link.workerEnded();
    });
}

void ProjectChapterMaker::run(const std::shared_ptr<Work>& work) {
    Work& w = *work;
    std::unique_ptr<FrameGrabber> grabber = std::make_unique<FrameGrabber>(w.moviePath);
    const int total = int(w.points.size());
    for (int i = 0; i < total && !w.cancel; ++i) {
        Result r;
        r.point = w.points[size_t(i)];
        r.index = i + 1;
        r.total = total;
        r.skipped = std::binary_search(w.existing.begin(), w.existing.end(), r.point.time);
        if (!r.skipped && grabber->isValid()) {
            // A time inside a frame shows that frame: the grabber answers the last frame
            // starting at or before the time (the one on screen then). The chapter keeps
            // the time it was asked for, so the numbering of intervals stays exact.
            const QImage image = grabber->imageAt(MediaTime{r.point.time, w.scale}, FrameGrabber::Mode::Exact);
            const QByteArray bytes =
                ZTImageExtension::representationForFileType(image, ZTImageExtension::JPEG, 0.8);
            r.imagePath = ProjectChapters::imagePath(w.folder, r.point.time);
            r.written = !bytes.isEmpty() && AtomicFile::write(r.imagePath, bytes);
        }
        w.link.post([r](ProjectChapterMaker* o) { emit o->pictureDone(r); });
    }
    // The movie is closed before the maker hears the end.
    grabber.reset();
    const bool cancelled = w.cancel;
    w.link.post([cancelled](ProjectChapterMaker* o) { emit o->finished(cancelled); });
}
