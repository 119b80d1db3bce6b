#pragma once
// The order a file browser shows names in ("Finder order"): runs of digits compare
// as numbers ("Movie 9" before "Movie 10"), case and full/half width are ignored,
// composed and decomposed forms are equal, accents and punctuation count.
// Collation follows the user's locale (ICU's default).
#include <QByteArray>
#include <QString>

namespace Collation {
// -1, 0 or 1.
int finderCompare(const QString& a, const QString& b);
// Convenience for sorts.
inline bool finderLess(const QString& a, const QString& b) { return finderCompare(a, b) < 0; }
// A key whose byte order is that order (for sorting many names: each is collated once,
// and comparing two keys is a memcmp).
QByteArray finderSortKey(const QString& s);
}
