#include "platform/Collation.h"

#include <QByteArray>

#include <unicode/coll.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<icu::Collator> makeCollator() {
    // Without a language set (LANG=C) ICU's default is en_US_POSIX, whose collation
    // is byte order (all capitals first); a user without a locale still expects
    // names sorted as words, so that case falls back to the root collation.
    icu::Locale locale = icu::Locale::getDefault();
    if (QByteArray(locale.getVariant()).compare("POSIX", Qt::CaseInsensitive) == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !c) {
        status = U_ZERO_ERROR;
        c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!c) return c;
    // Secondary strength: base letters and accents count, case and width do not.
    c->setStrength(icu::Collator::SECONDARY);
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    return c;
}

// One collator per thread: comparing is cheap, creating is not, and sharing one
// across threads is not something ICU promises for every build.
icu::Collator* collator() {
    thread_local std::unique_ptr<icu::Collator> c = makeCollator();
    return c.get();
}

}  // namespace

int Collation::finderCompare(const QString& a, const QString& b) {
    icu::Collator* c = collator();
    if (!c) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return (r > 0) - (r < 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compare(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                                          reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()), status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QByteArray Collation::finderSortKey(const QString& s) {
    icu::Collator* c = collator();
    if (!c) return s.toCaseFolded().toUtf8();
    const auto* text = reinterpret_cast<const UChar*>(s.utf16());
    const auto length = static_cast<int32_t>(s.size());
    QByteArray key(64, Qt::Uninitialized);
    int32_t needed = c->getSortKey(text, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (needed > key.size()) {
        key.resize(needed);
        needed = c->getSortKey(text, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    // The key ends with a zero byte, left out so keys compare as plain byte strings.
    key.resize(std::max(0, needed - 1));
    return key;
}
