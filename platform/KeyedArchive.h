#pragma once
// Colours, fonts, shadows and paragraph styles stored inside property lists (user
// defaults, job lists, project files) as data: a small property list of our own
// that records every field, so a value read back is exactly the value written.
// Reading answers nothing for data that is damaged or holds another kind of value.
#include "platform/TextStyle.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace KeyedArchive {

// The colour space names a colour is kept with; calibrated RGB unless told.
inline constexpr const char* CalibratedRGB = "NSCalibratedRGBColorSpace";
inline constexpr const char* DeviceRGB = "NSDeviceRGBColorSpace";
inline constexpr const char* CalibratedWhite = "NSCalibratedWhiteColorSpace";

// An invalid colour archives as empty data (nothing to store).
QByteArray archiveColor(const QColor& color, const QString& colorSpace = QString::fromLatin1(CalibratedRGB));
std::optional<QColor> unarchiveColor(const QByteArray& data, QString* colorSpace = nullptr);

QByteArray archiveFont(const QFont& font);
std::optional<QFont> unarchiveFont(const QByteArray& data);

QByteArray archiveShadow(const Shadow& shadow);
std::optional<Shadow> unarchiveShadow(const QByteArray& data);

QByteArray archiveParagraphStyle(const ParagraphStyle& style);
std::optional<ParagraphStyle> unarchiveParagraphStyle(const QByteArray& data);

}  // namespace KeyedArchive
