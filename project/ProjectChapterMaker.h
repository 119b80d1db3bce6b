#pragma once
// Writes the pictures of new chapters on a worker thread: one exact frame per point,
// as "<chapter folder>/<time>.jpg" (JPEG quality 80). The worker owns its own frame
// grabber and touches nothing else: it hands each point back to the main thread
// (pictureDone), where the pane checks it against the list as it is then, inserts it
// and writes the list. Points whose time was already in the list when the worker
// started are passed over without a picture.
//
// cancel() is seen before each point; the destructor cancels and joins the worker when it
// ends at once. A worker held by the movie's drive (a share that fell asleep while the
// pictures were made) is left behind instead: what it uses is its own, it tells nobody
// anything more, and it is counted as a worker of the quit (Workers.h).
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class ProjectChapterMaker : public QObject {
    Q_OBJECT
public:
    struct Point {
        int64_t time = 0;  // in the movie's time scale
        QString title;
    };
    struct Result {
        Point point;
        int index = 0;      // 1-based position among the points
        int total = 0;
        bool skipped = false;  // the time was in the list already
        bool written = false;  // the picture is there
        QString imagePath;
    };

    ProjectChapterMaker(const QString& moviePath, const QString& chapterFolder, int32_t timeScale,
                        std::vector<Point> points, std::vector<int64_t> existingTimes, QObject* parent = nullptr);
    ~ProjectChapterMaker() override;

    void start();
    void cancel();
    bool isCancelled() const;
    int total() const;

signals:
    // On the main thread, once per point in order.
    void pictureDone(const ProjectChapterMaker::Result& result);
    // On the main thread, after the last point or the cancel.
    void finished(bool cancelled);

private:
    struct Work;
    static void run(const std::shared_ptr<Work>& work);

    const std::shared_ptr<Work> m_work;
    std::thread m_thread;
};
