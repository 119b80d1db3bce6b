#pragma once
// One book page as an XHTML 1.1 document, written element by element from the
// text document (paragraphs, styled runs, lists, tables with spanned cells and
// pictures) so the result is always well-formed whatever the page holds.

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;

namespace XhtmlPageWriter {

// Answers the address of the exported picture for a picture name of the page, or an
// empty string when the picture is left out.
using ImageHref = std::function<QString(const QString& name)>;

QByteArray write(const QTextDocument& document, const QString& title, const ImageHref& imageHref);

// Text as XML allows it: control characters other than tab and line ends, the
// object replacement character and non-characters are dropped.
QString xmlSafe(const QString& text);

}  // namespace XhtmlPageWriter
