#pragma once
// What the keyword checklists share (the one-movie inspector's and the keyword rows of
// the several-movie view): the library's keywords in Finder order, a movie's keywords
// split, and the checked rows joined back. Which names they refuse is the metadata
// lists' rule (MetadataLists::isStorableName).
#include "platform/Value.h"

#include <QStringList>

namespace KeywordChecklist {
// The keyword names of the library's KeywordsList, Finder-sorted, without duplicates.
QStringList sortedStore(const Value& store);
// A movie's comma-separated keywords, empty parts left out (no text: none).
QStringList split(const Value& keywords);
// The movie's new keywords: the checked rows in row order, then the keywords the movie
// had that have no row (an imported keyword the library's list lacks stays).
QString join(const QStringList& rows, const QStringList& checked, const Value& stored);
}  // namespace KeywordChecklist
