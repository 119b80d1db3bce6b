#pragma once
// The markup of the trailer web page: the fragment each page element adds to the page,
// built from the element's record alone (plus the movie's facts the editors fall back
// to), so the page never depends on which editor rows happen to exist.
//
// The page is well-formed XML: every user text goes through escapeText(), every
// element is closed and a non-breaking space is written as a character reference.
#include "platform/Value.h"

#include <QString>

class ZTItem;

namespace TrailerPageMarkup {

// User text made safe for element content and attribute values: & < > " ' become
// references and characters XML cannot carry (C0 controls but tab and line feed, lone
// surrogates, noncharacters such as U+FFFE/U+FFFF) are dropped. A carriage return is
// kept as a line end.
QString escapeText(const QString& text);


// The facts of the pane's movie the editor fields show when the element's own text is
// empty, and the information line of the title element.
struct MovieFacts {
    QString releasedDate;
    QString copyright;
    QString synopsis;
    QString genre;
    QString director;
    QString cast;
    QString information;  // "Run time: <duration>, <size>, Format <format>"

    static MovieFacts fromItem(const ZTItem* item);  // nullptr: no facts
};

// What the editor field for `key` shows: the element's text, or for "release",
// "copyright", "synopsis", "genre", "director" and "cast" the movie's fact when the
// element's text is empty. Raw text (not escaped).
QString fieldText(const Value& element, const QString& key, const MovieFacts& facts);

// The element's fragment: header, title, poster, movie and custom elements (a custom
// element with no text adds nothing); storyboards are built with the scenes by the
// page, and an unknown kind adds nothing. The theme is the element's "type".
QString htmlString(const Value& element, const MovieFacts& facts);

// Whether a custom element's text is a well-formed XML fragment (text and elements
// closed properly, only XML's own entities); `error` gets the parser's message.
bool isWellFormedFragment(const QString& html, QString* error = nullptr);

// Page theme of an element: its "type" brought into 0..7.
int elementTheme(const Value& element);

// The movie element's box size: width and height as stored, the height grown by the
// controller bar when it is shown.
constexpr int kControllerHeight = 16;

}  // namespace TrailerPageMarkup
