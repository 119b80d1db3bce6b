/*
 * Converts window rectangles between Qt's y-down screen coordinates and a 16-byte record of four
 * native floats whose y counts upward from the bottom of the primary screen. Saving runs frameData
 * and then setData in the user defaults. Restoring reads the bytes back: decode rejects malformed
 * records, fromStored flips the y axis, and validFrame asks for the minimum size and a reachable
 * overlap with some screen. When no stored frame passes, restoredGeometry centres the window on
 * the primary screen instead. besideWindow separately picks a place for a panel next to a host
 * window.
 */
#include "platform/WindowFrame.h"

#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace WindowFrame {
namespace {
// Far beyond any screen arrangement; larger values are damage, not a place.
constexpr float kLimit = 1.0e6f;
// A window counts as reachable when this much of it (or all of it, if smaller) lies
// on a screen: enough to grab the title bar.
constexpr int kReachable = 48;

int primaryHeight() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen the reference height is 0, and the flip measures from y = 0.
    return s ? s->geometry().height() : 0;
}

QList<QRect> availableScreens() {
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas.append(s->availableGeometry());
    return areas;
}

}

QByteArray encode(float x, float y, float width, float height) {
    const float v[4] = {x, y, width, height};
    // Sixteen bytes in the host's float layout and byte order.
    return QByteArray(reinterpret_cast<const char*>(v), sizeof v);
}

std::optional<QRectF> decode(const QByteArray& data) {
    // Any other length is refused; memcpy then reads the floats without alignment concerns.
    if (data.size() != 16) return std::nullopt;
    float v[4];
    std::memcpy(v, data.constData(), sizeof v);
    for (float f : v)
        if (!std::isfinite(f) || std::fabs(f) > kLimit) return std::nullopt;
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

QRect fromStored(const QRectF& stored, int referenceHeight) {
    // With a reference height of 1080, a stored y of 100 and height of 400 give top = 1080 - 500 =
    // 580. toStored maps 580 back to 100.
    const double top = referenceHeight - (stored.y() + stored.height());
    // lround rounds halves away from zero.
    return QRect(int(std::lround(stored.x())), int(std::lround(top)), int(std::lround(stored.width())),
                 int(std::lround(stored.height())));
}

QRectF toStored(const QRect& frame, int referenceHeight) {
    return QRectF(frame.x(), referenceHeight - (frame.y() + frame.height()), frame.width(), frame.height());
}

std::optional<QRect> validFrame(const QByteArray& data, const QSize& minimum, const QList<QRect>& screens,
                                int referenceHeight) {
    const std::optional<QRectF> stored = decode(data);
    if (!stored) return std::nullopt;
    const QRect frame = fromStored(*stored, referenceHeight);
    if (frame.width() < minimum.width() || frame.height() < minimum.height()) return std::nullopt;
    for (const QRect& screen : screens) {
        const QRect part = frame.intersected(screen);
        // Both overlaps must reach 48 px, or the whole width or height when the frame is smaller.
        // The top edge may sit at most 24 px above the screen's top and must lie above its bottom
        // row, so the title bar can be reached.
        if (part.width() >= std::min(kReachable, frame.width()) && part.height() >= std::min(kReachable, frame.height()) &&
            frame.top() >= screen.top() - kReachable / 2 && frame.top() < screen.bottom())
            return frame;
    }
    // Also the answer when the screen list is empty.
    return std::nullopt;
}

QByteArray frameData(const QRect& geometry) {
    const QRectF s = toStored(geometry, primaryHeight());
    return encode(float(s.x()), float(s.y()), float(s.width()), float(s.height()));
}

QRect restoredGeometry(const QByteArray& data, const QSize& size, const QSize& minimum, bool* restored) {
    const std::optional<QRect> frame = validFrame(data, minimum, availableScreens(), primaryHeight());
    if (restored) *restored = frame.has_value();
    if (frame) return *frame;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window goes to the origin, at least at the minimum size.
    if (!screen) return QRect(QPoint(0, 0), size.expandedTo(minimum));
    const QRect area = screen->availableGeometry();
    // The size is capped to the free area and then raised to the minimum, so the minimum wins on a
    // small screen. Area 1920x1080 at the origin and size 800x600 give the centre (959, 539) and
    // the top-left (559, 239).
    const QSize s = size.boundedTo(area.size()).expandedTo(minimum);
    return QRect(area.center() - QPoint(s.width() / 2, s.height() / 2), s);
}

QRect besideWindow(const QSize& size, const QRect& host, const QRect& area, const QList<QRect>& keepClear) {
    // Capping the size keeps the clamp bounds below in order (low never above high).
    const QSize s = size.boundedTo(area.size());
    // A place moved into the area: the panel keeps its size and stays reachable.
    const auto inside = [&](int x, int y) {
        x = std::clamp(x, area.left(), area.right() + 1 - s.width());
        y = std::clamp(y, area.top(), area.bottom() + 1 - s.height());
        return QRect(QPoint(x, y), s);
    };
    // Candidates in order of preference: right of the host, left of it, then the area's top-right,
    // bottom-right, bottom-left and top-left corners.
    const QRect places[] = {
        inside(host.right() + 1, host.top()),
        inside(host.left() - s.width(), host.top()),
        inside(area.right() + 1 - s.width(), area.top()),
        inside(area.right() + 1 - s.width(), area.bottom() + 1 - s.height()),
        inside(area.left(), area.bottom() + 1 - s.height()),
        inside(area.left(), area.top()),
    };
    const auto pixels = [](const QRect& place, const QRect& r) {
        const QRect common = place.intersected(r);
        return common.isEmpty() ? qint64(0) : qint64(common.width()) * common.height();
    };
    // What a place hides: first of what must stay clear, then of the window itself.
    const auto covered = [&](const QRect& place) {
        qint64 clear = 0;
        for (const QRect& r : keepClear) clear += pixels(place, r);
        return std::pair(clear, pixels(place, host));
    };
    QRect best = places[0];
    std::pair<qint64, qint64> least = covered(best);
    for (const QRect& place : places) {
        // Pairs compare lexicographically, so the area over keepClear decides first and the area
        // over the host breaks ties; strict < keeps the earlier place on a full tie.
        if (const std::pair<qint64, qint64> c = covered(place); c < least) {
            best = place;
            least = c;
        }
    }
    return best;
}

std::optional<QRect> storedFrame(const QString& defaultsKey, const QSize& minimum) {
    return validFrame(UserDefaults::standard().dataForKey(defaultsKey), minimum, availableScreens(), primaryHeight());
}

void saveFrame(const QRect& geometry, const QString& defaultsKey) {
    UserDefaults::standard().setData(defaultsKey, frameData(geometry));
}

QRect restoredGeometry(const QString& defaultsKey, const QSize& size, const QSize& minimum, bool* restored) {
    return restoredGeometry(UserDefaults::standard().dataForKey(defaultsKey), size, minimum, restored);
}
}
