#pragma once
// Dates as text, with Unicode date patterns ("MMM d, yyyy", "h:mm a") or the
// locale's styles, through ICU. Dates are shown in the local time zone; the locale
// is the user's (ICU's default) unless one is named ("en_US").
#include <QDateTime>
#include <QString>

namespace DateFormat {

enum class Style { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

QString format(const QDateTime& date, const QString& pattern, const QString& locale = QString());
QString format(const QDateTime& date, Style dateStyle, Style timeStyle, const QString& locale = QString());
// The date the whole text describes; an invalid date when the text does not match.
QDateTime parse(const QString& text, const QString& pattern, const QString& locale = QString());

// Calendar arithmetic of the locale's calendar, in local time.
int weekday(const QDateTime& date, const QString& locale = QString());              // 1 (Sunday) .. 7
QDateTime startOfWeek(const QDateTime& date, const QString& locale = QString());     // midnight
// Whole days from `from` to `to` (24-hour days of the calendar; negative when earlier).
int daysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace DateFormat
