#pragma once
// A page package, rtfd/<ID>.rtfd: a folder holding the page document (page.html,
// the text document's own rich-text form, which keeps fonts, colours, alignment,
// lists and spanned tables) and the page's pictures as files beside it. A picture
// in the document is named by its file name in the package; names that would
// reach outside the package are refused when the page is read.

#include <QMap>
#include <QString>

class QTextDocument;

namespace BookPageDocument {

QString documentPath(const QString& package);
// The file of attachment `name` in `package`, or an empty string for a name that is
// not a plain file name (a path, "..", a hidden name).
QString attachmentPath(const QString& package, const QString& name);

bool writeEmpty(const QString& package, QString* error = nullptr);
// Writes the document and the given attachments (name -> encoded picture) into the
// package, each file atomically.
bool write(const QString& package, const QTextDocument& document, const QMap<QString, QByteArray>& attachments,
           QString* error = nullptr);
// Reads the page into `document`, with its pictures as image resources.
bool read(const QString& package, QTextDocument* document, QString* error = nullptr);

}  // namespace BookPageDocument
