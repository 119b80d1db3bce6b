/*
 * Turns a resume position into its "ID::value" text and back, and keeps that text in the playlist
 * folder's file. Reading goes through a size-bounded read and then the parser; writing formats the
 * text and replaces the file atomically. Any malformed text yields no position.
 */
#include "player/PlaylistResume.h"

#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace PlaylistResume {

namespace {
// An ID and a 64-bit number fit many times over; a larger file is not ours.
constexpr qint64 kLimit = 4096;
const QString kSeparator = QStringLiteral("::");
}  // namespace

QString format(const Position& position) {
    return position.itemID + kSeparator + QString::number(static_cast<long long>(position.timeValue));
}

std::optional<Position> parse(const QString& text) {
    const qsizetype at = text.indexOf(kSeparator);
    // A missing separator (-1) or an empty ID (separator at 0) names no position; the ID ends at
    // the first "::", so an ID holding "::" pushes its rest into the number, which then fails.
    if (at <= 0) return std::nullopt;
    const QString id = text.left(at);
    const QString number = text.mid(at + kSeparator.size());
    if (number.isEmpty()) return std::nullopt;
    // Only ASCII digits pass, so a sign, space or trailing line end rejects the text; ok still
    // rejects a number past the 64-bit range.
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return Position{id, int64_t(value)};
}

std::optional<Position> read(const QString& folder) {
    if (folder.isEmpty()) return std::nullopt;
    const SafeFile::ReadResult file = SafeFile::read(QDir(folder).filePath(kFileName), kLimit);
    if (!file.ok()) return std::nullopt;
    return parse(QString::fromUtf8(file.bytes));
}

bool write(const QString& folder, const Position& position) {
    if (folder.isEmpty() || position.itemID.isEmpty() || !QFileInfo(folder).isDir()) return false;
    return AtomicFile::write(QDir(folder).filePath(kFileName), format(position).toUtf8());
}

}  // namespace PlaylistResume
