#pragma once
// A page package, rtfd/<ID>.rtfd: a folder holding the page document (page.xml, our
// own form of the text document) and the page's pictures as files beside it.
//
// page.xml keeps the document exactly: every block, character, list, table, cell
// and frame format is written property by property, lists with their marker style,
// prefix and suffix, tables with their spans, pictures as their format (name, size).
// A picture in the document is named by its file name in the package; names that
// would reach outside the package are refused when the page is written or read.
// Packages written before page.xml existed hold page.html and are still read.

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

class QTextDocument;

namespace BookPageDocument {

QString documentPath(const QString& package);
// Where read() keeps a page document it could not read, before anything writes the
// page again.
QString damagedCopyPath(const QString& package);
// The file of attachment `name` in `package`, or an empty string for a name that is
// not a plain file name (a path, "..", a hidden name, the document's own name).
QString attachmentPath(const QString& package, const QString& name);
// A plain file name made from `wanted` (its last path component, without control
// characters, hidden dots or the document's own name) that none of `taken` uses:
// "1.tif", then "1-2.tif", "1-3.tif", ...
QString uniqueAttachmentName(const QString& wanted, const QSet<QString>& taken);
// The picture names the document's images use, in document order, each once.
QStringList imageNames(const QTextDocument& document);

bool writeEmpty(const QString& package, QString* error = nullptr);
// Writes the document and the given attachments (name -> encoded picture) into the
// package, each file atomically. Pictures of the package that the document no longer
// uses are removed after the document is written.
bool write(const QString& package, const QTextDocument& document, const QMap<QString, QByteArray>& attachments,
           QString* error = nullptr);
// Reads the page into `document`, with its pictures as image resources. A page
// document that cannot be read (damaged, or frames and tables nested deeper than a
// page goes) leaves the document empty and is copied to damagedCopyPath() first. When
// `attachments` is given it receives the encoded picture files the document uses.
bool read(const QString& package, QTextDocument* document, QString* error = nullptr,
          QMap<QString, QByteArray>* attachments = nullptr);
// Reads the page as read() does but leaves its pictures undecoded (each gets an empty
// image resource): for writing the page out, where every picture is taken from its file.
// Decoding them here was most of a book export's time.
bool readWithoutPictures(const QString& package, QTextDocument* document, QString* error = nullptr);

// The page document alone, as page.xml holds it.
QByteArray serialize(const QTextDocument& document);
// Rebuilds `document` from page.xml bytes; false (and an empty document) when the
// bytes are not a page document.
bool deserialize(const QByteArray& bytes, QTextDocument* document, QString* error = nullptr);

}  // namespace BookPageDocument
