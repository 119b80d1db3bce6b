/*
 * Implements the number fields' typing rule on plain digit strings: leadingNumber reads the digits
 * up to the first other character and caps at the int maximum, and filteredText and valueOf hold
 * that number to the field's range.
 */
#include "app/preferences/DigitFilter.h"

#include <algorithm>

namespace DigitFilter {

namespace {
// The leading digits as a number; `overflow` when they pass what an int holds.
long long leadingNumber(const QString& text, bool* overflow) {
    long long value = 0;
    *overflow = false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so a long run of digits stops at once instead of growing past
        // what a long long holds.
        if (value > 2147483647LL) {
            *overflow = true;
            return 2147483647LL;
        }
    }
    return value;
}
}  // namespace

bool checkSignedNumber(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString filteredText(const QString& typed, int minimum, int maximum, int stored) {
    if (typed.isEmpty()) return QString::number(stored);
    bool overflow = false;
    if (checkSignedNumber(typed)) {
        const long long value = leadingNumber(typed, &overflow);
        if (overflow || value > maximum) return QString::number(maximum);
        if (value < minimum) return QString::number(minimum);
        return typed;
    }
    // The typed non-digit is taken as the last character: '12a' shows '12', while 'a' or '0x'
    // leaves nothing above 0 and shows the minimum.
    const QString remains = typed.chopped(1);
    return leadingNumber(remains, &overflow) != 0 || overflow ? remains : QString::number(minimum);
}

int valueOf(const QString& text, int minimum, int maximum) {
    bool overflow = false;
    const long long value = leadingNumber(text, &overflow);
    return int(std::clamp<long long>(overflow ? maximum : value, minimum, maximum));
}

}  // namespace DigitFilter
