#pragma once
// The EPUB 2.0 book made from a book folder: mimetype, container, package document,
// table of contents, cover page, one XHTML section per page and the pictures.
//
// The export works from a snapshot taken on the main thread (page list, chapter
// titles, metadata), so the worker never touches the pane or the live page list. The
// archive is written to a hidden temporary file beside the destination and renamed
// over it only when everything was written: a failed or cancelled export leaves the
// previous file as it was, and no folder beside the destination is ever used. A
// destination that is a link is replaced through it (beside the file it leads to).

#include "platform/Value.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>

#include <atomic>
#include <functional>

class BookFolder;

struct EpubBook {
    struct Page {
        QString package;       // the page package folder
        QString chapterTitle;
    };
    QString identifier;        // the OPF unique identifier and the NCX uid
    QString title;             // never empty
    QString language = QStringLiteral("en-US");
    Value metadata = Value::dict();  // creator, publisher, copyright, date, genre, description
    QString coverPath;
    QList<Page> pages;

    // The snapshot of a book, with a new identifier. An empty or unreadable title
    // becomes `untitled`.
    static EpubBook fromFolder(const BookFolder& folder, const QString& untitled);
};

namespace EpubWriter {

enum class Outcome { Finished, Cancelled, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    QString error;  // for Failed: what went wrong, naming the file
    QStringList warnings;  // pictures that could not be read and were left out
};

// Status reports: the string-table key of the step and the percent done, in order.
using Progress = std::function<void(const char* statusKey, int percent)>;

// The destination the user's chosen name stands for: ".epub" appended unless the name
// already ends in it (in any case).
QString destinationFor(const QString& chosen);

// Writes the book to `destination`. `cancel` is polled between steps.
Result write(const EpubBook& book, const QString& destination, const std::atomic_bool* cancel = nullptr,
             const Progress& progress = {});

// The documents of the archive, exposed for their tests.
QByteArray containerXml();
QByteArray packageDocument(const EpubBook& book, int pageCount, const QStringList& imageNames);
QByteArray tableOfContents(const EpubBook& book);
QByteArray coverPage(const QString& title);
// "image/png" or "image/jpeg", from the exported picture's extension.
QString imageMimeType(const QString& name);

}  // namespace EpubWriter
