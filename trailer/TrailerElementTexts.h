#pragma once
// What the fields of a page element show: the element's own text, or, while that is
// empty, the movie's (its release date, copyright, synopsis, genre, director, cast),
// and the information line about the movie under the title. The page is written from
// the same texts, so it shows what the editor showed.
#include "Value.h"
#include "ZTItem.h"

#include <QString>

namespace TrailerElementTexts {

// "Run time: <duration>, <file size>, Format <format>".
QString informationLine(const ZTItem& item);
// The movie's release date as text; empty when it has none.
QString releaseText(const ZTItem& item);
// The movie's own text for an element key ("release", "copyright", "synopsis",
// "genre", "director", "cast"); empty for any other key.
QString movieText(const QString& key, const ZTItem& item);
// The element's text under `key`, or the movie's when the element's is empty.
QString shownText(const Value& element, const QString& key, const ZTItem& item);

}  // namespace TrailerElementTexts
