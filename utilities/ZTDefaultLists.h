#pragma once
// The fixed vocabularies of Marquetide: ratings, video kinds, genres and studios
// offered for a movie's metadata, the date formats, subtitle file types, the colours
// of the seven colour labels, the subtitle languages, and the first paragraph styles
// of movie books with the rules for the images placed in a book.
//
// Each call returns a new list. Where a position is stored (colour labels,
// languages) the order is part of the file formats and must not change.

#include "platform/Value.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QStringList>

QStringList ZTDefaultRatedList();
QStringList ZTDefaultVideoKindList();
QStringList ZTDefaultGenreList();
QStringList ZTDefaultStudioList();
// Unicode date patterns; the first is the default date format.
QStringList ZTSupportedDateFormat();
// Extensions of subtitle files that can be imported.
QStringList ZTSupportedSubtitles();
// Names of the installed fonts in PostScript style ("DejaVuSans-Bold"), sorted
// ignoring case. Needs the GUI application object.
QStringList ZTAvailableFontList();

// The colours of labels 0 (Red) to 6 (Gray).
QList<QColor> ZTColorLabelArray();

// The 37 subtitle languages, looked up; a language's position is its classic
// language code.
QStringList ZTDefaultCountryList();
// The position of a (looked-up) language name; 0 (English) when it is not listed.
int ZTContryCodeFromLang(const QString& name);

// Eight paragraph-style dictionaries {Title, fontName, fontSize}.
Value ZTBookDefaultParagraphStyles();
QStringList ZTBookImageAvaliableTypes();
// MIME type of a book image by its extension; "image/jpeg" for anything unknown.
QString ZTBookImageMimeType(const QString& path);
// The size an image takes on a book page: fitted into 761 × 1000 points.
QSizeF ZTBookImageSize(float width, float height);
