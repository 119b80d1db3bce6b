#pragma once
// Finding scenes in a movie. The movie is walked in fixed steps of `interval` seconds;
// at each step from the second on, the frame shown one step earlier and the frame shown
// at the step are reduced to 64 x 48 grey and compared by their mean grey difference
// (0 equal, 1 black against white). Where the difference reaches the threshold set by
// the sensitivity, the step's time is a scene: its 200-pixel thumbnail is written and
// its record made. The first step (0 to one interval) is never compared.
//
// The walk runs on a worker of its own, which splits the movie at key frames among
// scanners of their own (one per core) and compares the steps in order; the caller's
// thread gets progress and, once, the list of scenes found (also after a cancel).
#include "platform/media/MediaTime.h"
#include "platform/Value.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace SceneDetection {

constexpr int kMinInterval = 1, kMaxInterval = 60, kDefaultInterval = 10;
constexpr int kMinSensitivity = 1, kMaxSensitivity = 100, kDefaultSensitivity = 60;

// What a typed field holds, kept numeric and within [1, limit]: an empty text is 1;
// digits above the limit give the limit, 0 gives 1; any other character drops the last
// one typed, and what is left reading as 0 gives 1.
QString fieldText(const QString& typed, int limit);
// The value to detect with, whatever the field shows ("1a" reads 1, "999" the limit).
int clampedValue(const QString& text, int limit, int fallback);

// The mean grey difference at which a step is a scene: 0.1 at sensitivity 100, 0.9 at 1.
float threshold(double sensitivity);
// The step in time units: interval x scale in 64 bits; 0 when that is not positive.
int64_t stepFor(int intervalSeconds, int32_t timeScale);
// How many steps fit in the duration (k >= 1 with k x step <= duration).
int64_t stepCount(int64_t duration, int64_t step);
// Mean absolute difference of two grey pictures of one size, 0..1; -1 when they differ
// in size or are empty.
float difference(const QByteArray& a, const QByteArray& b);

struct Params {
    QString moviePath;
    QString sceneFolder;      // where <start>.png thumbnails go
    int interval = kDefaultInterval;
    int sensitivity = kDefaultSensitivity;
    int32_t timeScale = 600;  // the item's movie, as the lists count time
    double fps = 0.0;         // for time codes
    QSizeF naturalSize;
};

struct Result {
    QList<Value> records;  // {start, startTime, comment, goodShot, goodAudio}, ascending
    int found = 0;         // scenes found, thumbnails written or not
    int failedWrites = 0;  // scenes left out because their thumbnail could not be written
    bool cancelled = false;
    QString error;         // the movie could not be read
};

// The whole walk on the calling thread. `progress` gets (percent, scenes found so far).
Result run(const Params& params, const std::atomic_bool& cancel, const std::function<void(int, int)>& progress = {});

}  // namespace SceneDetection

// One detection run at a time, on a worker thread. The object's own thread hears of
// progress and of the end; destroying it cancels the run and waits for the worker.
class SceneDetector : public QObject {
    Q_OBJECT
public:
    explicit SceneDetector(QObject* parent = nullptr);
    ~SceneDetector() override;

    // False while a run is going on.
    bool start(const SceneDetection::Params& params);
    // Asks the worker to stop after the step it is on; what it found so far is handed over.
    void cancel() { m_cancel = true; }
    // Cancels and waits for the worker; the pending hand-over is dropped.
    void cancelAndWait();
    bool isRunning() const { return m_running; }

signals:
    void progressChanged(int percent, int found);
    void finished(const SceneDetection::Result& result);

private:
    void join();
    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    // Bumped whenever a run is abandoned, so its late hand-over is ignored.
    std::shared_ptr<std::atomic_int> m_generation = std::make_shared<std::atomic_int>(0);
};
