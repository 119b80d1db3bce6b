#include "SceneDetection.h"

#include "AtomicFile.h"
#include "FrameGrabber.h"
#include "FrameScanner.h"
#include "TrailerFolder.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>

#include <cmath>
#include <cstdlib>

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

Result run(const Params& params, const std::atomic_bool& cancel, const std::function<void(int, int)>& progress) {
    Result result;
    FrameScanner scanner(params.moviePath);
    if (!scanner.isValid()) {
        result.error = scanner.errorString();
        return result;
    }
    const int32_t scale = params.timeScale > 0 ? params.timeScale : scanner.timeScale();
    const int64_t duration = scanner.duration().convertedTo(scale).value;
    const int interval = std::clamp(params.interval, kMinInterval, kMaxInterval);
    const int64_t step = stepFor(interval, scale);
    const int64_t steps = stepCount(duration, step);
    const float limit = threshold(params.sensitivity);
    const QSizeF natural = params.naturalSize.isEmpty() ? QSizeF(200, 150) : params.naturalSize;
    const QSize thumb(TrailerFolder::kSceneThumbWidth,
                      std::max(1, int(std::lround(natural.height() * TrailerFolder::kSceneThumbWidth / natural.width()))));
    QDir().mkpath(params.sceneFolder);
    std::unique_ptr<FrameGrabber> grabber;  // only when the scanner has no picture to give
    TrailerFolder times;
    times.setMovieFacts(scale, params.fps, natural);

    QByteArray previous;
    for (int64_t k = 1; k <= steps; ++k) {
        if (cancel) {
            result.cancelled = true;
            break;
        }
        const int64_t t = k * step;
        QByteArray current = scanner.greyAt(MediaTime{t, scale});
        if (k >= 2 && !previous.isEmpty() && !current.isEmpty()) {
            const float d = difference(previous, current);
            if (d >= limit) {
                ++result.found;
                // The frame just compared is the scene's picture: no second decode.
                QImage picture = scanner.currentImage(thumb);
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
