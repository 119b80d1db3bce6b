#pragma once
// Writes the trailer web page of a trailer folder into a folder of its own:
//
//   index.html   the page (UTF-8, replaced atomically)
//   poster.png   the trailer's poster
//   image/       the marks and the ten pictures of the page's theme
//   media/       empty
//   shots/       the scene thumbnails, "<start>.png"
//   trailer.mov  written later by the conversion program (or the sample movie of a preview)
//
// Every file is replaced through a temporary file and a rename, so writing again
// over an older page leaves no stale poster or picture behind, and a failure leaves
// the older file whole. Pure file work: callable without a window.
#include "trailer/TrailerPageMarkup.h"

#include <QSize>
#include <QString>
#include <QStringList>

class TrailerFolder;

namespace TrailerPageWriter {

// The ten theme pictures of theme t, in copy order ("bg<t>.png", …).
QStringList themeImageNames(int theme);

// The page text (index.html) of the folder's elements, theme and scenes; empty with
// the reason in `error` when the style sheet template is unusable.
QString pageText(const TrailerFolder& folder, const TrailerPageMarkup::MovieFacts& facts, QString* error = nullptr);

// Writes the page into `path` (created when missing). Fails, saying why, when `path`
// is an existing file, a folder cannot be made or a file cannot be written.
bool generateHTMLInPath(const TrailerFolder& folder, const TrailerPageMarkup::MovieFacts& facts, const QString& path,
                        QString* error = nullptr);

// Whether `path` holds a page this program wrote (its index.html names the program
// as generator).
bool isOurPage(const QString& path);
// Whether writing into `path` needs the user's word: an existing folder with files
// in it that is not one of our pages.
bool needsConfirmation(const QString& path);

// A folder name made from the display title: path separators and characters file
// systems refuse replaced, leading dots and blanks dropped; `fallback` (the movie's
// file name) when nothing is left.
QString folderNameForTitle(const QString& title, const QString& fallback);

// The first custom element whose markup is not a well-formed fragment: its 1-based
// position in the page and the parser's message; 0 when all are sound.
int malformedCustomElement(const Value& elements, QString* error = nullptr);

// Copies `source` over `target` through a temporary file and a rename.
bool copyReplacing(const QString& source, const QString& target, QString* error = nullptr);

}  // namespace TrailerPageWriter
