#include "trailer/SceneDetection.h"

#include "platform/AtomicFile.h"
#include "platform/media/FrameGrabber.h"
#include "platform/media/FrameScanner.h"
#include "platform/ThreadName.h"
#include "trailer/TrailerFolder.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace SceneDetection {

namespace {
// The number of the leading digits; -1 without any, `big` when they overflow.
long long leadingNumber(const QString& text, long long big) {
    int n = 0;
    while (n < text.size() && text[n] >= QLatin1Char('0') && text[n] <= QLatin1Char('9')) ++n;
    if (n == 0) return -1;
    bool ok = false;
    const long long v = text.left(n).toLongLong(&ok);
    return ok ? v : big;
}
}  // namespace

QString fieldText(const QString& typed, int limit) {
    if (typed.isEmpty()) return QStringLiteral("1");
    bool digits = true;
    for (QChar c : typed) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digits) {
        bool ok = false;
        const long long v = typed.toLongLong(&ok);
        if (!ok || v > limit) return QString::number(limit);
        if (v == 0) return QStringLiteral("1");
        return typed;
    }
    const QString left = typed.left(typed.size() - 1);
    // What is left reads as a number by its leading digits ("1a" reads 1).
    if (leadingNumber(left, 1) <= 0) return QStringLiteral("1");
    return left;
}


int clampedValue(const QString& text, int limit, int fallback) {
    // Only the leading digits count; anything else left in the field is ignored.
    const long long v = leadingNumber(text, limit);
    if (v < 0) return std::clamp(fallback, 1, limit);
    return int(std::clamp<long long>(v, 1, limit));
}

float threshold(double sensitivity) {
    const double s = std::clamp(sensitivity, double(kMinSensitivity), double(kMaxSensitivity));
    return float((100.0 - s) * 0.8 / 99.0 + 0.1);
}

int64_t stepFor(int intervalSeconds, int32_t timeScale) {
    const int64_t step = int64_t(intervalSeconds) * int64_t(timeScale);
    return step > 0 ? step : 0;
}

int64_t stepCount(int64_t duration, int64_t step) { return step > 0 && duration > 0 ? duration / step : 0; }

float difference(const QByteArray& a, const QByteArray& b) {
    if (a.isEmpty() || a.size() != b.size()) return -1.0f;
    const auto* p = reinterpret_cast<const uint8_t*>(a.constData());
    const auto* q = reinterpret_cast<const uint8_t*>(b.constData());
    int64_t sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i) sum += std::abs(int(p[i]) - int(q[i]));
    return float(double(sum) / 255.0 / double(a.size()));
}

namespace {

// The steps [first, end) of the walk one scanner makes.
struct Walk {
    int64_t first = 1;
    int64_t end = 1;
};

// Splits the steps 1..steps among up to `workers` scanners. Each walk begins at the
// first step after a key frame, where its scanner starts decoding, so no frame is
// decoded by two scanners.
std::vector<Walk> walksFor(FrameScanner& probe, int64_t steps, int64_t step, int32_t scale, int workers) {
    std::vector<Walk> walks;
    int64_t first = 1;
    for (int i = 1; i < workers; ++i) {
        const int64_t wanted = 1 + steps * i / workers;
        const MediaTime key = probe.keyFrameAtOrBefore(MediaTime{wanted * step, scale});
        const int64_t k = key.value <= step ? 1 : (key.value + step - 1) / step;
        if (k <= first || k > steps) continue;  // a long stretch without key frames
        walks.push_back({first, k});
        first = k;
    }
    walks.push_back({first, steps + 1});
    return walks;
}

// What the scanners found, handed to the thread that compares the steps in order.
struct StepPictures {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QByteArray> grey;     // by step
    std::vector<QImage> picture;      // by step: where a scene may be
    std::vector<char> ready;          // by step
    std::vector<char> walkDone;       // by walk: it ended (finished, cancelled or stopped)
    std::atomic_bool stop{false};
};

}  // namespace

Result run(const Params& params, const std::atomic_bool& cancel, const std::function<void(int, int)>& progress) {
    Result result;
    FrameScanner probe(params.moviePath, QSize(64, 48), 5.0, 1);
    if (!probe.isValid()) {
        result.error = probe.errorString();
        return result;
    }
    const int32_t scale = params.timeScale > 0 ? params.timeScale : probe.timeScale();
    const int64_t duration = probe.duration().convertedTo(scale).value;
    const int interval = std::clamp(params.interval, kMinInterval, kMaxInterval);
    const int64_t step = stepFor(interval, scale);
    const int64_t steps = stepCount(duration, step);
    const float limit = threshold(params.sensitivity);
    const QSizeF natural = params.naturalSize.isEmpty() ? QSizeF(200, 150) : params.naturalSize;
    const QSize thumb(TrailerFolder::kSceneThumbWidth,
                      std::max(1, int(std::lround(natural.height() * TrailerFolder::kSceneThumbWidth / natural.width()))));
    QDir().mkpath(params.sceneFolder);
    std::unique_ptr<FrameGrabber> grabber;  // only when a scanner had no picture to give
    TrailerFolder times;
    times.setMovieFacts(scale, params.fps, natural);
    if (steps <= 0) return result;

    // Stretches of the movie between key frames decode independently: one scanner per
    // core, each with a decoder of one thread, keeps every core busy without the
    // hand-offs between the threads of one decoder.
    const int workers = int(std::clamp<int64_t>(steps / 2, 1, std::max(1, QThread::idealThreadCount())));
    const std::vector<Walk> walks = workers > 1 ? walksFor(probe, steps, step, scale, workers)
                                                : std::vector<Walk>{{1, steps + 1}};
    StepPictures found;
    found.grey.resize(size_t(steps + 1));
    found.picture.resize(size_t(steps + 1));
    found.ready.assign(size_t(steps + 1), 0);
    found.walkDone.assign(walks.size(), 0);
    std::vector<size_t> walkOf(size_t(steps + 1), 0);
    for (size_t w = 0; w < walks.size(); ++w)
        for (int64_t k = walks[w].first; k < walks[w].end; ++k) walkOf[size_t(k)] = w;

    std::vector<std::thread> threads;
    for (size_t w = 0; w < walks.size(); ++w) {
        threads.emplace_back([&, w] {
            ThreadName::set("SceneWalk");
            const Walk walk = walks[w];
            FrameScanner scanner(params.moviePath, QSize(64, 48), 5.0, walks.size() > 1 ? 1 : 0);
            QByteArray previous;
            for (int64_t k = walk.first; k < walk.end && scanner.isValid(); ++k) {
                if (cancel || found.stop) break;
                QByteArray grey = scanner.greyAt(MediaTime{k * step, scale});
                // The colour picture of a step that may be a scene, while its frame is at
                // hand: a change within the walk, or the walk's first step, which is
                // compared with the step before it only once that is known.
                QImage picture;
                if (k >= 2 && !grey.isEmpty() &&
                    (k == walk.first || (!previous.isEmpty() && difference(previous, grey) >= limit)))
                    picture = scanner.currentImage(thumb);
                previous = grey;
                std::lock_guard lock(found.mutex);
                found.grey[size_t(k)] = std::move(grey);
                found.picture[size_t(k)] = std::move(picture);
                found.ready[size_t(k)] = 1;
                found.changed.notify_all();
            }
            std::lock_guard lock(found.mutex);
            found.walkDone[w] = 1;
            found.changed.notify_all();
        });
    }

    QByteArray previous;
    for (int64_t k = 1; k <= steps; ++k) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        QByteArray current;
        QImage picture;
        {
            std::unique_lock lock(found.mutex);
            found.changed.wait(lock, [&] { return found.ready[size_t(k)] || found.walkDone[walkOf[size_t(k)]]; });
            if (!found.ready[size_t(k)]) {
                // The walk stopped short: cancelled, or its scanner could not read the
                // movie (a step without a picture, as when a frame cannot be decoded).
                if (cancel) {
                    result.cancelled = true;
                    break;
                }
                previous.clear();
                if (progress) progress(int(k * 100 / steps), result.found);
                continue;
            }
            current = std::move(found.grey[size_t(k)]);
            picture = std::move(found.picture[size_t(k)]);
        }
        const int64_t t = k * step;
        if (k >= 2 && !previous.isEmpty() && !current.isEmpty()) {
            const float d = difference(previous, current);
            if (d >= limit) {
                ++result.found;
                // The frame just compared is the scene's picture: no second decode.
                if (picture.isNull()) {
                    if (!grabber) grabber = std::make_unique<FrameGrabber>(params.moviePath);
                    picture = grabber->imageAt(MediaTime{t, scale}, FrameGrabber::Mode::Exact, thumb);
                }
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                const QString path = params.sceneFolder + QStringLiteral("/%1.png").arg(QString::number(t));
                if (!picture.isNull() && picture.save(&buffer, "PNG") && AtomicFile::write(path, png)) {
                    result.records << Value::dict({{QStringLiteral("start"), Value(static_cast<long long>(t))},
                                                   {QStringLiteral("startTime"), times.timeCode(t)},
                                                   {QStringLiteral("comment"), QString("")},
                                                   {QStringLiteral("goodShot"), false},
                                                   {QStringLiteral("goodAudio"), false}});
                } else {
                    ++result.failedWrites;
                }
            }
        }
        previous = std::move(current);
        if (progress) progress(int(k * 100 / steps), result.found);
    }
    found.stop = true;
    for (std::thread& t : threads) t.join();
    return result;
}

}  // namespace SceneDetection

SceneDetector::SceneDetector(QObject* parent) : QObject(parent) {}

SceneDetector::~SceneDetector() { cancelAndWait(); }

void SceneDetector::join() {
    if (m_thread.joinable()) m_thread.join();
}

bool SceneDetector::start(const SceneDetection::Params& params) {
    if (m_running) return false;
    join();
    m_cancel = false;
    m_running = true;
    const int generation = ++*m_generation;
    std::shared_ptr<std::atomic_int> current = m_generation;
    QPointer<SceneDetector> self(this);
    m_thread = std::thread([this, params, generation, current, self] {
        ThreadName::set("SceneDetection");
        auto alive = [&] { return *current == generation; };
        SceneDetection::Result result = SceneDetection::run(params, m_cancel, [&](int percent, int found) {
            if (!alive()) return;
            QMetaObject::invokeMethod(this, [self, percent, found, current, generation] {
                if (self && *current == generation) emit self->progressChanged(percent, found);
            }, Qt::QueuedConnection);
        });
        if (!alive()) return;
        QMetaObject::invokeMethod(this, [self, result = std::move(result), current, generation] {
            if (!self || *current != generation) return;
            self->m_running = false;
            self->join();
            emit self->finished(result);
        }, Qt::QueuedConnection);
    });
    return true;
}

void SceneDetector::cancelAndWait() {
    m_cancel = true;
    ++*m_generation;
    join();
    m_running = false;
}
