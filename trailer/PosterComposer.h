#pragma once
// The trailer's poster without a window: its settings (poster.plist), the picture the
// user placed (poster_template.png) and the finished poster (poster.png), all in the
// trailer folder, and how a poster is composed from a picture, a background colour and
// the frame image of a poster kind.
//
// Composing: the frame image of the kind sets the poster's size; the picture goes into
// the kind's picture area (fitted, or stretched to fill it) on the background colour,
// and the frame is drawn over both. "iTunesRoundPoster" rounds the area's corners.
//
// Every file is replaced whole through a temporary file, so a failed write leaves the
// previous poster and template as they were. The template is always real PNG data,
// whatever the dropped file was. Reading a picture is safe on any thread: only regular
// files are read, and a picture too large to decode is refused with a reason.
#include "platform/Value.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace Poster {

// The kind used whenever none (or an unknown one) is stored.
QString defaultKind();
// The grey behind the picture.
QColor defaultBackground();
// Corner radius of the picture area for a kind (13 for the round artwork, else 0).
double cornerRadius(const QString& kind);

struct Settings {
    bool stretch = false;
    QString kind = defaultKind();
    Value filters = Value::array();
    QColor background = defaultBackground();
};

// poster.plist's dictionary: "isStretch", "posterType", "filters" and "backgroundColor"
// ("r--g--b--a" with six decimals each).
Value settingsToPlist(const Settings& settings);
// Missing or unusable values take their defaults (an unknown kind reads as the default).
Settings settingsFromPlist(const Value& plist);

// The kind's frame image at its own size; null for an unknown kind.
QImage frameImage(const QString& kind);
// The picture area of a kind in the frame image, origin top left.
QRectF pictureArea(const QString& kind, double frameHeight);

// The finished poster: `picture` (may be null: background and frame only) in the kind's
// picture area on `background`, under the frame image.
QImage compose(const QImage& picture, const QString& kind, bool stretch, const QColor& background);

// File extensions a dropped picture may have (lower case).
const QStringList& pictureExtensions();
// Pictures are composed from a copy at most this long on its longer side (the posters
// are far smaller).
constexpr int kWorkingSide = 1200;
// Pictures larger than this (width x height) are refused before decoding.
constexpr qint64 kMaxPixels = 60'000'000;
// Picture files larger than this are refused before reading.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

struct Picture {
    QImage image;   // at its full size
    QString error;  // empty on success; says why the picture could not be used
    bool ok() const { return error.isEmpty(); }
};
// Reads and decodes a picture file; an unknown extension, a missing or special file,
// or data no decoder reads give an error. Any thread.
Picture readPicture(const QString& path);
// The same for picture data that came without a file.
Picture readPicture(const QByteArray& data, const QString& name);
// An image that arrived already decoded.
Picture fromImage(const QImage& image, const QString& name);
// The copy a poster is composed from: the picture, reduced to kWorkingSide when larger.
QImage workingCopy(const QImage& picture);

// The three files of one trailer folder.
class Files {
public:
    explicit Files(const QString& workingPath = QString()) : m_path(workingPath) {}
    QString workingPath() const { return m_path; }
    QString settingsPath() const;
    QString templatePath() const;
    QString posterPath() const;

    // Reads poster.plist; `found` says whether the file was there and readable, `error`
    // why a file that is there could not be used (empty when missing or fine).
    Settings readSettings(bool* found = nullptr, QString* error = nullptr) const;
    // Writes poster.plist, then (only when that worked and `poster` is not null) poster.png.
    [[nodiscard]] bool save(const Settings& settings, const QImage& poster, QString* error) const;
    // Keeps the picture as the template (PNG). The old template stays when this fails.
    [[nodiscard]] bool saveTemplate(const QImage& picture, QString* error) const;

private:
    QString m_path;
};

}  // namespace Poster
