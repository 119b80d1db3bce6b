/*
 * Turns a smart folder's stored condition into two forms. makeQuery writes one predicate text
 * clause per criterion, and Evaluator builds one test per criterion to run on records directly.
 * evaluate lists the master-list records that pass. Both read the same keys, Name, Keyword,
 * Duration, Rating, Date and FrameSize, each with an Operator tag. They skip an entry that is not
 * a dictionary, a text entry without a keyword, and a date entry without a start date. Duration
 * stores a position in minuteItems, not minutes.
 */
#include "library/SmartFolderCriteria.h"

#include "library/ZTItem.h"

#include <QTimeZone>

#include <unicode/unistr.h>

#include <cmath>
#include <functional>

namespace K = SmartFolderKeys;

namespace SmartFolderCriteria {

const QList<int>& minuteItems() {
    // Positions stored under Mins index this list, and minutesAt maps an out-of-range position to
    // its first entry.
    static const QList<int> items{1, 5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
    return items;
}

const QList<int>& widthItems() {
    static const QList<int> items{320, 480, 640, 720, 960, 1280, 1440, 1920, 2560, 3840};
    return items;
}

// This is local midnight of the date's local calendar day, whatever zone the value carries.
QDateTime startOfDay(const QDateTime& date) { return date.toLocalTime().date().startOfDay(); }

QDateTime endOfDay(const QDateTime& date) {
    // The next day's start, one second back: a 25-hour day keeps its last hour.
    return date.toLocalTime().date().addDays(1).startOfDay().addSecs(-1);
}

namespace {

// Seconds since 1 January 2001 GMT, the reference date of the stored query texts.
double referenceSeconds(const QDateTime& date) {
    // A date before the reference gives a negative count, and dividing by 1000.0 keeps
    // milliseconds as a fraction.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference.msecsTo(date) / 1000.0;
}

// Full Unicode case folding ("Straße" and "STRASSE" fold alike), which QString's
// simple folding lacks.
QString folded(const QString& s) {
    // The folded text may differ in length from the input (ß becomes ss), so the result takes the
    // ICU buffer's own length.
    icu::UnicodeString u(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
    u.foldCase();
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

// Anything not a number reads as 0, which selects the first operator of each criterion: like for
// text, == for numbers, a single day for dates.
int intOf(const Value& v) { return v.isNumber() ? v.toInt() : 0; }

// A number that is really a number (a bool in its place is a damaged value).
bool numberOf(const Value& v, double* out) {
    // Only finite integers or reals pass, so NaN or infinity in a record fails a numeric test
    // instead of being compared.
    if (!v.isInteger() && !v.isReal()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return false;
    *out = d;
    return true;
}

// Text tags map as 0 like, 1 contains, 2 begins with, 3 ends with, and any other tag exact
// equality; all but the last ignore case. For tag 0 and "a*b", the pattern is *a\*b*, which quoted
// writes as '*a\\*b*'.
QString textCriterion(const QString& key, int tag, const QString& text) {
    switch (tag) {
    case 0: {
        // The user's * and ? are characters, not wildcards.
        QString pattern;
        for (QChar c : text) {
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('\\')) pattern += QLatin1Char('\\');
            pattern += c;
        }
        return QStringLiteral("%1 like[c] %2").arg(key, quoted(QStringLiteral("*") + pattern + QStringLiteral("*")));
    }
    case 1: return QStringLiteral("%1 contains[c] %2").arg(key, quoted(text));
    case 2: return QStringLiteral("%1 beginswith[c] %2").arg(key, quoted(text));
    case 3: return QStringLiteral("%1 endswith[c] %2").arg(key, quoted(text));
    default: return QStringLiteral("%1 == %2").arg(key, quoted(text));
    }
}

QString numberCriterion(const QString& key, int tag, long long number) {
    // Tag 0 gives ==, tag 1 gives >=, and any other tag gives <=.
    const char* op = tag == 0 ? "==" : tag == 1 ? ">=" : "<=";
    return QStringLiteral("%1 %2 %3").arg(key, QLatin1String(op), QString::number(number));
}

QString castDate(double seconds) {
    // Uses six decimal places, so 86400.5 seconds becomes CAST(86400.500000, "NSDate").
    return QStringLiteral("CAST(%1, \"NSDate\")").arg(QString::asprintf("%f", seconds));
}

QString fieldOfDateMode(int dateMode) {
    // A missing mode reads as 0 and picks the creation date; any other number picks the
    // modification date.
    return dateMode == 0 ? QStringLiteral("DateCreated") : QStringLiteral("DateModified");
}

bool hasText(const Value& entry) { return entry.isDict() && entry.value(QStringLiteral("Keyword")).isString() &&
                                          !entry.value(QStringLiteral("Keyword")).toString().isEmpty(); }

int minutesAt(int position) {
    const QList<int>& items = minuteItems();
    // Position 3 gives 15 minutes, and -1 or 12 gives the first item, 1 minute.
    return position >= 0 && position < items.size() ? items.at(position) : items.value(0);
}

}  // namespace

// Puts a backslash before each quote and backslash and doubles each percent sign: it's 5% becomes
// 'it\'s 5%%'.
QString quoted(const QString& text) {
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// Clauses come in a fixed order, one per criterion present: name, keywords, duration, rating,
// date, width. The list is not joined here.
QStringList makeQuery(const Value& condition) {
    QStringList out;
    if (!condition.isDict()) return out;
    const Value name = condition.value(K::Name);
    if (hasText(name))
        out << textCriterion(QStringLiteral("Name"), intOf(name.value(K::Operator)), name.value(QStringLiteral("Keyword")).toString());
    const Value keyword = condition.value(K::Keyword);
    if (hasText(keyword))
        out << textCriterion(QStringLiteral("Keywords"), intOf(keyword.value(K::Operator)),
                             keyword.value(QStringLiteral("Keyword")).toString());
    const Value duration = condition.value(K::Duration);
    // The seconds are minutes times 60: Mins position 4 with tag 1 gives "Duration >= 1200".
    if (duration.isDict())
        out << numberCriterion(QStringLiteral("Duration"), intOf(duration.value(K::Operator)),
                               60LL * minutesAt(intOf(duration.value(QStringLiteral("Mins")))));
    const Value rating = condition.value(K::Rating);
    if (rating.isDict())
        out << numberCriterion(QStringLiteral("Rating"), intOf(rating.value(K::Operator)),
                               intOf(rating.value(QStringLiteral("Rating"))));
    const Value date = condition.value(K::Date);
    // Mode 1 means after the start and mode 2 before it. Mode 0 covers the start's whole local
    // day. Any other mode runs from the start's day through the end date's day, or through the
    // start's day when the end is missing or invalid.
    if (date.isDict() && date.value(QStringLiteral("startDate")).isDate()) {
        const QString field = fieldOfDateMode(intOf(date.value(QStringLiteral("DateMode"))));
        const QDateTime start = date.value(QStringLiteral("startDate")).toDate();
        const int mode = intOf(date.value(K::Operator));
        if (mode == 1) {
            out << QStringLiteral("%1 > %2").arg(field, castDate(referenceSeconds(start)));
        } else if (mode == 2) {
            out << QStringLiteral("%1 < %2").arg(field, castDate(referenceSeconds(start)));
        } else {
            const QDateTime endSource = mode == 0 ? start : date.value(QStringLiteral("endDate")).toDate();
            const QDateTime from = startOfDay(start);
            const QDateTime to = endOfDay(endSource.isValid() ? endSource : start);
            out << QStringLiteral("%1 >= %2 AND %1 <= %3").arg(field, castDate(referenceSeconds(from)),
                                                               castDate(referenceSeconds(to)));
        }
    }
    const Value frame = condition.value(K::FrameSize);
    if (frame.isDict())
        out << numberCriterion(QStringLiteral("Width"), intOf(frame.value(K::Operator)), intOf(frame.value(QStringLiteral("Width"))));
    return out;
}

// ---------------------------------------------------------------------------------

namespace {

// Tags above 3 compare exactly, with case. Lower tags, negatives included, fold both sides and
// test begins with, ends with or contains. The wanted text is folded once here rather than for
// every record.
std::function<bool(const Value&)> textTest(const QString& key, int tag, const QString& text) {
    if (tag > 3) {
        return [key, text](const Value& r) {
            const Value v = r.value(key);
            return v.isString() && v.toString() == text;
        };
    }
    // Compared by Unicode case folding, as the case-insensitive comparisons promise.
    const QString wanted = folded(text);
    return [key, tag, wanted](const Value& r) {
        const Value v = r.value(key);
        if (!v.isString()) return false;
        const QString s = folded(v.toString());
        switch (tag) {
        case 2: return s.startsWith(wanted);
        case 3: return s.endsWith(wanted);
        default: return s.contains(wanted);  // "like *text*" and "contains" are the same test
        }
    };
}

// This uses the same tag mapping as numberCriterion.
bool compareNumber(int tag, double value, double target) {
    if (tag == 0) return value == target;
    if (tag == 1) return value >= target;
    return value <= target;
}

}  // namespace

// Each criterion becomes one closure in m_tests, holding copies of the values it needs, so later
// changes to condition do not reach it.
Evaluator::Evaluator(const Value& condition, bool matchAll) : m_matchAll(matchAll) {
    if (!condition.isDict()) return;
    const Value name = condition.value(K::Name);
    if (hasText(name))
        m_tests.push_back((textTest(QStringLiteral("Name"), intOf(name.value(K::Operator)),
                                            name.value(QStringLiteral("Keyword")).toString())));
    const Value keyword = condition.value(K::Keyword);
    if (hasText(keyword))
        m_tests.push_back((textTest(QStringLiteral("Keywords"), intOf(keyword.value(K::Operator)),
                                            keyword.value(QStringLiteral("Keyword")).toString())));
    const Value duration = condition.value(K::Duration);
    if (duration.isDict()) {
        const int tag = intOf(duration.value(K::Operator));
        const double seconds = 60.0 * minutesAt(intOf(duration.value(QStringLiteral("Mins"))));
        m_tests.push_back(([tag, seconds](const Value& r) {
            double d = 0;
            return numberOf(r.value(QStringLiteral("Duration")), &d) && compareNumber(tag, d, seconds);
        }));
    }
    const Value rating = condition.value(K::Rating);
    if (rating.isDict()) {
        const int tag = intOf(rating.value(K::Operator));
        const int stars = intOf(rating.value(QStringLiteral("Rating")));
        // numberOf only checks that a usable rating is present; the comparison then uses ZTItem's
        // rating.
        m_tests.push_back(([tag, stars](const Value& r) {
            double d = 0;
            // A record shows its rating rounded to whole stars (2.6 shows 3); it is
            // compared as shown.
            return numberOf(r.value(QStringLiteral("Rating")), &d) && compareNumber(tag, ZTItem(r).rating(), stars);
        }));
    }
    const Value date = condition.value(K::Date);
    if (date.isDict() && date.value(QStringLiteral("startDate")).isDate()) {
        const QString field = fieldOfDateMode(intOf(date.value(QStringLiteral("DateMode"))));
        const QDateTime start = date.value(QStringLiteral("startDate")).toDate();
        const int mode = intOf(date.value(K::Operator));
        if (mode == 1 || mode == 2) {
            const qint64 at = start.toMSecsSinceEpoch();
            // After and before compare milliseconds directly, with no rounding to days.
            m_tests.push_back(([field, mode, at](const Value& r) {
                const Value v = r.value(field);
                if (!v.isDate() || !v.toDate().isValid()) return false;
                const qint64 t = v.toDate().toMSecsSinceEpoch();
                return mode == 1 ? t > at : t < at;
            }));
        } else {
            const QDateTime endSource = mode == 0 ? start : date.value(QStringLiteral("endDate")).toDate();
            // For a one-day range on 10 March, from is 00:00:00.000 local time and to is
            // 23:59:59.999.
            const qint64 from = startOfDay(start).toMSecsSinceEpoch();
            // Whole seconds, as stored times are compared: the last second counts whole.
            const qint64 to = endOfDay(endSource.isValid() ? endSource : start).toMSecsSinceEpoch() + 999;
            m_tests.push_back(([field, from, to](const Value& r) {
                const Value v = r.value(field);
                if (!v.isDate() || !v.toDate().isValid()) return false;
                const qint64 t = v.toDate().toMSecsSinceEpoch();
                return t >= from && t <= to;
            }));
        }
    }
    const Value frame = condition.value(K::FrameSize);
    if (frame.isDict()) {
        const int tag = intOf(frame.value(K::Operator));
        const int width = intOf(frame.value(QStringLiteral("Width")));
        // The stored width is compared as it is, with no mapping through widthItems.
        m_tests.push_back(([tag, width](const Value& r) {
            double d = 0;
            return numberOf(r.value(QStringLiteral("Width")), &d) && compareNumber(tag, d, width);
        }));
    }
}

// With no tests nothing matches. In all-mode the first failure ends it, and passing every test
// answers true. In any-mode the first pass ends it, and failing every test answers false.
bool Evaluator::matches(const Value& record) const {
    if (m_tests.empty() || !record.isDict()) return false;
    for (const auto& t : m_tests) {
        const bool hit = t(record);
        if (m_matchAll && !hit) return false;
        if (!m_matchAll && hit) return true;
    }
    return m_matchAll;
}

QStringList evaluate(const Value& masterList, const Value& filters) {
    QStringList out;
    if (!masterList.isDict() || !filters.isDict()) return out;
    const Value op = filters.value(K::Operator);
    // An Operator that is missing, not a number, or 0 means every criterion must hold; any other
    // number means one is enough.
    const Evaluator evaluator(filters.value(K::Condition), !op.isNumber() || op.toInt() == 0);
    // An empty condition yields an empty list, not every record.
    if (evaluator.isEmpty()) return out;
    for (const auto& [key, record] : *masterList.dictStorage()) {
        if (!evaluator.matches(record)) continue;
        const Value id = record.value(QStringLiteral("ID"));
        // A record is listed by its string ID, or by its master-list key when it has none.
        out << (id.isString() ? id.toString() : key);
    }
    return out;
}

}  // namespace SmartFolderCriteria
