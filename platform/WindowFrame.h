#pragma once
// Window frames kept in the defaults as 16 bytes: four 32-bit floats x, y, width,
// height in the processor's byte order, in the stored convention of the original
// files (origin at the bottom left of the primary screen, y growing upwards). The
// rectangle is the window's area inside the desktop's frame (Qt's geometry): the title
// bar belongs to the window manager, whose size is unknown until the window is shown,
// and restoring a rectangle that includes it would move the window by that much
// from run to run.
//
// Every window that remembers its place goes through here, so the frame is converted
// in one place only and never drifts by the title bar's height from run to run, and
// a damaged or stale value (short data, NaN, a size below the window's minimum, a
// monitor that is gone) never places a window where the user cannot reach it.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace WindowFrame {
// The 16 bytes of a frame given in the stored convention.
QByteArray encode(float x, float y, float width, float height);
// The four floats, or nothing unless the data is exactly 16 bytes of finite values
// with a positive size.
std::optional<QRectF> decode(const QByteArray& data);

// Stored convention <-> Qt's top-left screen coordinates.
// `referenceHeight` is the height of the primary screen's full geometry.
QRect fromStored(const QRectF& stored, int referenceHeight);
QRectF toStored(const QRect& frame, int referenceHeight);

// The frame the stored data asks for, checked: at least `minimum` in size and
// overlapping an available screen area (`screens`, Qt coordinates) by a usable
// part; else nothing.
std::optional<QRect> validFrame(const QByteArray& data, const QSize& minimum, const QList<QRect>& screens,
                                int referenceHeight);

// A window's geometry (Qt coordinates) as 16 bytes.
QByteArray frameData(const QRect& geometry);
// The geometry to give a window of minimum size `minimum` and current size `size`:
// the frame of `data` when it is valid, else `size` (bounded by the screen) centred on
// the primary screen's available area. `restored` says which.
QRect restoredGeometry(const QByteArray& data, const QSize& size, const QSize& minimum, bool* restored = nullptr);

// Where a panel of `size` belongs when it has no place of its own: beside `host` (the
// frame of the window it serves), to its right, else to its left, top edges level; and
// where the screen's free `area` has no room beside it, in a corner of `area` (top
// right, bottom right, bottom left, top left). Always inside `area` (a panel larger
// than it is cut to it). Of these places the one covering least of `keepClear` wins,
// then the one covering least of `host`, then the first.
QRect besideWindow(const QSize& size, const QRect& host, const QRect& area, const QList<QRect>& keepClear);

// The same through a defaults key.
// The frame stored under the key, checked against the screens there are now; nothing
// when it is missing, damaged or unreachable (the caller then places the window).
std::optional<QRect> storedFrame(const QString& defaultsKey, const QSize& minimum);
void saveFrame(const QRect& geometry, const QString& defaultsKey);
QRect restoredGeometry(const QString& defaultsKey, const QSize& size, const QSize& minimum, bool* restored = nullptr);
}
