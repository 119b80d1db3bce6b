/*
 * Helpers for the keyword checklists: sortedStore lists the library's keyword names, split breaks
 * a movie's keyword text apart, and join rebuilds that text from the checked rows.
 */
#include "app/content/KeywordChecklist.h"

#include "utilities/ZTStringExtension.h"

#include <algorithm>

namespace KeywordChecklist {

// Collects the dictionary's values, not its keys; non-string and empty values are skipped.
QStringList sortedStore(const Value& store)
{
    QStringList out;
    if (store.isDict())
        for (const QString& k : store.keys()) {
            const Value v = store.value(k);
            if (v.isString() && !v.toString().isEmpty())
                out << v.toString();
        }
    out.removeDuplicates();
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return ZTStringExtension::finderStyleCompare(a, b) < 0; });
    return out;
}

QStringList split(const Value& keywords)
{
    QStringList out;
    if (!keywords.isString())
        return out;
    // The parts are not trimmed: "a, b" yields "a" and " b".
    for (const QString& k : keywords.toString().split(QLatin1Char(',')))
        if (!k.isEmpty())
            out << k;
    return out;
}

// For example, rows A and B, checked B, and stored "A,C" give "B,C". A has a row and is unchecked,
// so it is dropped; C has no row, so it stays.
QString join(const QStringList& rows, const QStringList& checked, const Value& stored)
{
    QStringList out = checked;
    for (const QString& k : split(stored))
        if (!rows.contains(k) && !out.contains(k))
            out << k;
    return out.join(QLatin1Char(','));
}

}  // namespace KeywordChecklist
