#include "project/ProjectChapterMaker.h"

#include "platform/AtomicFile.h"
#include "platform/media/FrameGrabber.h"
#include "project/ProjectChapters.h"
#include "utilities/ZTImageExtension.h"

#include <QImage>
#include <QMetaObject>

#include <algorithm>

ProjectChapterMaker::ProjectChapterMaker(const QString& moviePath, const QString& chapterFolder, int32_t timeScale,
                                         std::vector<Point> points, std::vector<int64_t> existingTimes, QObject* parent)
    : QObject(parent),
      m_moviePath(moviePath),
      m_folder(chapterFolder),
      m_scale(timeScale),
      m_points(std::move(points)),
      m_existing(std::move(existingTimes)) {
    std::sort(m_existing.begin(), m_existing.end());
}

ProjectChapterMaker::~ProjectChapterMaker() {
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
}

void ProjectChapterMaker::start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread([this] { run(); });
}

void ProjectChapterMaker::run() {
    FrameGrabber grabber(m_moviePath);
    const int total = int(m_points.size());
    for (int i = 0; i < total && !m_cancel; ++i) {
        Result r;
        r.point = m_points[size_t(i)];
        r.index = i + 1;
        r.total = total;
        r.skipped = std::binary_search(m_existing.begin(), m_existing.end(), r.point.time);
        if (!r.skipped && grabber.isValid()) {
            // A time inside a frame shows that frame: the grabber answers the last frame
            // starting at or before the time (the one on screen then). The chapter keeps
            // the time it was asked for, so the numbering of intervals stays exact.
            const QImage image = grabber.imageAt(MediaTime{r.point.time, m_scale}, FrameGrabber::Mode::Exact);
            const QByteArray bytes =
                ZTImageExtension::representationForFileType(image, ZTImageExtension::JPEG, 0.8);
            r.imagePath = ProjectChapters::imagePath(m_folder, r.point.time);
            r.written = !bytes.isEmpty() && AtomicFile::write(r.imagePath, bytes);
        }
        // Queued to this object: when the owner is gone (it waited for this thread
        // first), Qt drops the call.
        QMetaObject::invokeMethod(this, [this, r] { emit pictureDone(r); }, Qt::QueuedConnection);
    }
    const bool cancelled = m_cancel;
    QMetaObject::invokeMethod(this, [this, cancelled] { emit finished(cancelled); }, Qt::QueuedConnection);
}
