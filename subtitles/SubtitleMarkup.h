#pragma once
// The text of a subtitle cue as it is shown and stored: plain text. Subtitle files
// carry markup for styles the store has no place for (italic, bold, colours,
// positions) and HTML character entities; none of it may reach the screen or a
// burnt-in picture as text, so the reader takes it out here.
//
// Only the markup named below is touched: anything else that merely looks like a tag
// ("I <3 you", "a < b") is text.
#include <QString>

namespace SubtitleMarkup {

// SubRip cue text: <i>, <b>, <u>, <s>, <font ...> and their closing tags (any case,
// blanks allowed) are removed, and so are override blocks such as {\an8} or
// {\pos(10,20)}. A <br> (any form) is a line break, LF, unless a line ends there
// anyway.
QString stripSubRipTags(const QString& text);

// Override blocks alone ({\an8}, {\pos(142,120)\b1}): SAMI files copied from SSA/ASS
// carry them in their paragraphs too.
QString stripOverrideBlocks(const QString& text);

// The character entities of subtitle text: &amp; &lt; &gt; &quot; &apos; &nbsp;
// (names in any case; &nbsp also without its semicolon) and &#NN; / &#xNN;. An
// entity that is unknown, or names no character, stays as written.
QString decodeEntities(const QString& text);

// Whether the text holds nothing to show (only blanks, tabs, line ends and
// no-break spaces).
bool isBlank(const QString& text);

// The text without the lines at its start and end that hold nothing to show; with
// `trimEachLine`, every line also loses the blanks at its ends. Lines are separated
// by `lineBreak`.
QString trimLines(const QString& text, QChar lineBreak, bool trimEachLine);

}  // namespace SubtitleMarkup
