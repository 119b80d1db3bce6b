/*
 * Formats and parses dates with ICU patterns or locale styles, and does week and day arithmetic on
 * the locale's calendar. Each call builds its ICU formatter or calendar afresh from a locale name,
 * where an empty name means ICU's default. QDateTime crosses into ICU as milliseconds since the
 * epoch (UDate), and strings cross as raw UTF-16 buffers. When no calendar can be made, Qt's own
 * date arithmetic answers instead.
 */
#include "platform/DateFormat.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace {

icu::Locale localeFor(const QString& name) {
    return name.isEmpty() ? icu::Locale::getDefault() : icu::Locale(name.toLatin1().constData());
}

icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

// Copies length() UTF-16 units from the ICU buffer, so the result does not depend on the
// UnicodeString staying alive.
QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

UDate toUDate(const QDateTime& d) { return static_cast<UDate>(d.toMSecsSinceEpoch()); }

QDateTime fromUDate(UDate u) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(u)); }

// kNone leaves out that half of a combined date-time format, so a None date style gives only the
// time.
icu::DateFormat::EStyle icuStyle(DateFormat::Style s) {
    switch (s) {
    case DateFormat::Style::Short: return icu::DateFormat::kShort;
    case DateFormat::Style::Medium: return icu::DateFormat::kMedium;
    case DateFormat::Style::Long: return icu::DateFormat::kLong;
    case DateFormat::Style::Full: return icu::DateFormat::kFull;
    case DateFormat::Style::None: break;
    }
    return icu::DateFormat::kNone;
}

std::unique_ptr<icu::Calendar> calendarAt(const QDateTime& date, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(localeFor(locale), status));
    if (U_FAILURE(status) || !cal) return nullptr;
    cal->setTime(toUDate(date), status);
    // A calendar whose time could not be set answers null, so callers take their Qt fallback
    // rather than read a wrong date.
    return U_FAILURE(status) ? nullptr : std::move(cal);
}

}  // namespace

QString DateFormat::format(const QDateTime& date, const QString& pattern, const QString& locale) {
    if (!date.isValid()) return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat f(toIcu(pattern), localeFor(locale), status);
    if (U_FAILURE(status)) return QString();
    icu::UnicodeString out;
    f.format(toUDate(date), out);
    return fromIcu(out);
}

QString DateFormat::format(const QDateTime& date, Style dateStyle, Style timeStyle, const QString& locale) {
    // With both halves None there is nothing to format, so this answers empty before ICU is asked.
    if (!date.isValid() || (dateStyle == Style::None && timeStyle == Style::None)) return QString();
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), localeFor(locale)));
    if (!f) return QString();
    icu::UnicodeString out;
    f->format(toUDate(date), out);
    return fromIcu(out);
}

QDateTime DateFormat::parse(const QString& text, const QString& pattern, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat f(toIcu(pattern), localeFor(locale), status);
    if (U_FAILURE(status) || text.isEmpty()) return QDateTime();
    icu::ParsePosition pos(0);
    // ParsePosition records where parsing stopped and sets an error index when it fails; the
    // whole-text check below reads both.
    const UDate u = f.parse(toIcu(text), pos);
    // The whole text must be a date: "2009-08-28 junk" is not one.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != text.size()) return QDateTime();
    return fromUDate(u);
}

int DateFormat::weekday(const QDateTime& date, const QString& locale) {
    auto cal = calendarAt(date, locale);
    // Qt numbers Monday 1 to Sunday 7, and ICU numbers Sunday 1 to Saturday 7: % 7 + 1 maps Sunday
    // 7 to 1 and Monday 1 to 2.
    if (!cal) return date.date().dayOfWeek() % 7 + 1;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t w = cal->get(UCAL_DAY_OF_WEEK, status);
    return U_FAILURE(status) ? date.date().dayOfWeek() % 7 + 1 : w;
}

QDateTime DateFormat::startOfWeek(const QDateTime& date, const QString& locale) {
    auto cal = calendarAt(date, locale);
    if (cal) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t first = cal->getFirstDayOfWeek(status);
        const int32_t w = cal->get(UCAL_DAY_OF_WEEK, status);
        if (U_SUCCESS(status)) {
            // Days since the locale's first weekday: a Wednesday (4) with weeks starting Monday
            // (2) goes back 2, and a Sunday (1) goes back 6.
            const int back = (w - first + 7) % 7;
            return QDateTime(date.toLocalTime().date().addDays(-back), QTime(0, 0));
        }
    }
    // The calendar cannot say: back to the Sunday of the week.
    return QDateTime(date.toLocalTime().date().addDays(-(weekday(date, locale) - 1)), QTime(0, 0));
}

int DateFormat::daysBetween(const QDateTime& from, const QDateTime& to) {
    auto cal = calendarAt(from, QString());
    // Truncates toward zero: 36 hours gives 1 and minus 36 hours gives -1.
    if (!cal) return static_cast<int>(from.secsTo(to) / 86400);
    UErrorCode status = U_ZERO_ERROR;
    // The calendar sits at `from` in the default locale; fieldDifference counts the whole days
    // from there to `to`.
    const int32_t days = cal->fieldDifference(toUDate(to), UCAL_DATE, status);
    return U_FAILURE(status) ? static_cast<int>(from.secsTo(to) / 86400) : days;
}
