/*
 * Turns a text document into an XHTML 1.1 page with a streaming XML writer, so elements are opened
 * and closed in order and the writer escapes the text. document writes the head with a fixed style
 * sheet and then hands the root frame to flow, which walks blocks and nested frames. Blocks become
 * paragraphs or list items, and tables go to writeTable, which calls flow again for each cell.
 * Each block's runs go through inlines and text. Pictures are asked of the caller's ImageHref, and
 * a run's formatting becomes an inline CSS style built by charStyle.
 */
#include "book/XhtmlPageWriter.h"

#include "utilities/XmlText.h"

#include <QColor>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamWriter>

namespace XhtmlPageWriter {

QString xmlSafe(const QString& text) {
    // The object replacement character stands for a picture in the document: the
    // picture is written as an element of its own.
    return XmlText::legalText(text).remove(QChar(0xFFFC));
}

namespace {

const QString kXhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

QString cssColor(const QBrush& brush) {
    // A brush with no fill gives an empty string, which callers take as "write no colour";
    // otherwise the colour is written as #rrggbb with its alpha dropped.
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name(QColor::HexRgb);
}

// Only properties the format carries become rules, joined by ';'. A bold italic underlined red run
// with no family or size gives
// "font-weight:bold;font-style:italic;text-decoration:underline;color:#ff0000".
QString charStyle(const QTextCharFormat& format) {
    QStringList rules;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        QString family = families.first();
        // Quotes, semicolons and backslashes are removed so the name cannot end the quoted CSS
        // string or the rule early: Foo's Font is written as 'Foos Font'.
        family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';')).remove(QLatin1Char('\\'));
        rules << QStringLiteral("font-family:'%1'").arg(family);
    }
    // The size rule is written only when the format sets a size above zero; otherwise the run
    // takes the page's size.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        rules << QStringLiteral("font-size:%1pt").arg(format.fontPointSize());
    // Any weight from DemiBold (600) up counts as bold; lighter weights write nothing.
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold)
        rules << QStringLiteral("font-weight:bold");
    if (format.fontItalic())
        rules << QStringLiteral("font-style:italic");
    QStringList decorations;
    if (format.fontUnderline())
        decorations << QStringLiteral("underline");
    if (format.fontStrikeOut())
        decorations << QStringLiteral("line-through");
    if (!decorations.isEmpty())
        rules << QStringLiteral("text-decoration:") + decorations.join(QLatin1Char(' '));
    if (format.hasProperty(QTextFormat::ForegroundBrush) && !cssColor(format.foreground()).isEmpty())
        rules << QStringLiteral("color:") + cssColor(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && !cssColor(format.background()).isEmpty())
        rules << QStringLiteral("background-color:") + cssColor(format.background());
    return rules.join(QLatin1Char(';'));
}

QString blockStyle(const QTextBlockFormat& format) {
    // Without an explicit alignment the block follows the page's default and gets no rule; left
    // alignment also writes nothing.
    if (!format.hasProperty(QTextFormat::BlockAlignment))
        return QString();
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    // Centre is tested before justify and right, so an alignment holding several horizontal flags
    // is written as the first of these it has.
    if (align & Qt::AlignHCenter)
        return QStringLiteral("text-align:center");
    if (align & Qt::AlignJustify)
        return QStringLiteral("text-align:justify");
    if (align & (Qt::AlignRight))
        return QStringLiteral("text-align:right");
    return QString();
}

QString listTag(const QTextListFormat& format) {
    // Disc, circle and square bullets make an unordered list; every numbered or lettered style
    // makes an ordered one.
    switch (format.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return QStringLiteral("ul");
    default:
        return QStringLiteral("ol");
    }
}

QString listStyle(const QTextListFormat& format) {
    // Disc and decimal are the default markers of ul and ol, so they need no style.
    switch (format.style()) {
    case QTextListFormat::ListCircle: return QStringLiteral("list-style-type:circle");
    case QTextListFormat::ListSquare: return QStringLiteral("list-style-type:square");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("list-style-type:lower-alpha");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("list-style-type:upper-alpha");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("list-style-type:lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("list-style-type:upper-roman");
    default: return QString();
    }
}

bool isWebLink(const QString& href) {
    // Only http, https and mailto anchors become links, compared in lower case so "HTTP:" counts.
    // Any other scheme, or an address with none, leaves the run as plain text.
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

class Writer {
public:
    // m_imageHref is kept by reference, so the function passed in must outlive the writer; write()
    // keeps it alive for the whole call.
    Writer(QByteArray* out, const ImageHref& imageHref) : m_xml(out), m_imageHref(imageHref) {}

    void document(const QTextDocument& doc, const QString& title) {
        // The XML declaration and the DOCTYPE are each followed by a line break so they stand on
        // lines of their own.
        m_xml.writeStartDocument();
        m_xml.writeCharacters(QStringLiteral("\n"));
        m_xml.writeDTD(QStringLiteral(
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"));
        m_xml.writeCharacters(QStringLiteral("\n"));
        m_xml.writeStartElement(QStringLiteral("html"));
        m_xml.writeDefaultNamespace(kXhtmlNamespace);
        m_xml.writeStartElement(QStringLiteral("head"));
        m_xml.writeStartElement(QStringLiteral("meta"));
        m_xml.writeAttribute(QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
        m_xml.writeAttribute(QStringLiteral("content"), QStringLiteral("application/xhtml+xml; charset=utf-8"));
        m_xml.writeEndElement();
        m_xml.writeTextElement(QStringLiteral("title"), xmlSafe(title));
        m_xml.writeStartElement(QStringLiteral("style"));
        m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
        // The fixed sheet removes paragraph margins, draws cell borders and keeps pictures within
        // the page width.
        m_xml.writeCharacters(QStringLiteral(
            "p { margin: 0 } table { width: 100%; border-collapse: collapse } td { border: 1px solid #808080; "
            "vertical-align: top } img { max-width: 100% }"));
        m_xml.writeEndElement();
        m_xml.writeEndElement();  // head
        m_xml.writeStartElement(QStringLiteral("body"));
        // Only the root frame's children are walked here; nested frames are written from inside
        // flow.
        flow(doc.rootFrame()->begin(), doc.rootFrame()->end());
        m_xml.writeEndElement();  // body
        m_xml.writeEndElement();  // html
        m_xml.writeEndDocument();
    }

private:
    // openList is the list whose element is open; wroteBlock records whether this frame or cell
    // produced any element.
    void flow(QTextFrame::iterator it, QTextFrame::iterator end) {
        QTextList* openList = nullptr;
        bool wroteBlock = false;
        for (; it != end; ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                // Any open list is closed first, because a table or div cannot sit directly inside
                // ul or ol.
                closeList(&openList);
                if (auto* table = qobject_cast<QTextTable*>(frame))
                    writeTable(table);
                else {
                    m_xml.writeStartElement(QStringLiteral("div"));
                    flow(frame->begin(), frame->end());
                    m_xml.writeEndElement();
                }
                wroteBlock = true;
                continue;
            }
            const QTextBlock block = it.currentBlock();
            QTextList* list = block.textList();
            // Consecutive blocks of one list share one ul or ol, and a block of another list or of
            // no list closes it. A list broken by a plain paragraph is opened again as a new
            // element.
            if (list != openList) {
                closeList(&openList);
                if (list) {
                    m_xml.writeStartElement(listTag(list->format()));
                    const QString style = listStyle(list->format());
                    if (!style.isEmpty())
                        m_xml.writeAttribute(QStringLiteral("style"), style);
                    openList = list;
                }
            }
            // Blocks of a list become li inside the open list; all other blocks become p.
            m_xml.writeStartElement(list ? QStringLiteral("li") : QStringLiteral("p"));
            const QString style = blockStyle(block.blockFormat());
            if (!style.isEmpty())
                m_xml.writeAttribute(QStringLiteral("style"), style);
            inlines(block);
            m_xml.writeEndElement();
            wroteBlock = true;
        }
        // The last list must be closed before the caller ends the frame's or cell's element;
        // otherwise the caller's end tag would close the list instead.
        closeList(&openList);
        // A cell or frame holds at least one block, so its element is never empty.
        if (!wroteBlock)
            m_xml.writeEmptyElement(QStringLiteral("p"));
    }

    void closeList(QTextList** list) {
        if (*list) {
            m_xml.writeEndElement();
            *list = nullptr;
        }
    }

    void writeTable(QTextTable* table) {
        m_xml.writeStartElement(QStringLiteral("table"));
        for (int row = 0; row < table->rows(); ++row) {
            bool rowOpen = false;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // cellAt on a covered place returns the spanning cell, whose origin differs. With
                // a cell at (0,0) spanning two columns, place (0,1) answers row 0, column 0 and is
                // skipped, so that cell is written once with colspan 2.
                if (!cell.isValid() || cell.row() != row || cell.column() != column)
                    continue;  // covered by a spanning cell
                // The row element is opened only at the row's first own cell, which is what lets a
                // row with none be left out.
                if (!rowOpen) {
                    m_xml.writeStartElement(QStringLiteral("tr"));
                    rowOpen = true;
                }
                m_xml.writeStartElement(QStringLiteral("td"));
                if (cell.columnSpan() > 1)
                    m_xml.writeAttribute(QStringLiteral("colspan"), QString::number(cell.columnSpan()));
                if (cell.rowSpan() > 1)
                    m_xml.writeAttribute(QStringLiteral("rowspan"), QString::number(cell.rowSpan()));
                const QString background = cssColor(cell.format().background());
                // The background is written only when the cell's format sets one that has a fill.
                if (cell.format().hasProperty(QTextFormat::BackgroundBrush) && !background.isEmpty())
                    m_xml.writeAttribute(QStringLiteral("style"), QStringLiteral("background-color:") + background);
                // Each cell's content goes through flow, so cells can hold lists, frames and
                // nested tables.
                flow(cell.begin(), cell.end());
                m_xml.writeEndElement();
            }
            // A row wholly covered by cells spanning from above has no cells of its
            // own; an empty row element is not allowed, so it is left out.
            if (rowOpen)
                m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void inlines(const QTextBlock& block) {
        // Each fragment is a run of text with one character format; a picture is a fragment of its
        // own.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                // With no callback, or with an empty answer, the picture is left out and nothing
                // marks its place.
                const QString href = m_imageHref ? m_imageHref(image.name()) : QString();
                if (href.isEmpty())
                    continue;
                m_xml.writeEmptyElement(QStringLiteral("img"));
                m_xml.writeAttribute(QStringLiteral("src"), href);
                // The alt text is the last path part of the picture name, so "media/photo.png"
                // gives "photo.png".
                m_xml.writeAttribute(QStringLiteral("alt"), xmlSafe(QFileInfo(image.name()).fileName()));
                continue;
            }
            const bool link = format.isAnchor() && isWebLink(format.anchorHref());
            // The a element opens before the span and closes after it, so the two nest properly.
            if (link) {
                m_xml.writeStartElement(QStringLiteral("a"));
                // FullyEncoded percent-encodes characters such as spaces, so the attribute holds
                // an encoded URI.
                m_xml.writeAttribute(QStringLiteral("href"), QUrl(format.anchorHref()).toString(QUrl::FullyEncoded));
            }
            const QString style = charStyle(format);
            if (!style.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("span"));
                m_xml.writeAttribute(QStringLiteral("style"), style);
            }
            text(fragment.text());
            if (!style.isEmpty())
                m_xml.writeEndElement();
            if (link)
                m_xml.writeEndElement();
        }
    }

    void text(const QString& raw) {
        // Line breaks inside a paragraph (shift-return) become <br/>.
        const QString safe = xmlSafe(raw);
        qsizetype start = 0;
        // The loop runs one step past the end so the last piece of text is written. "ab", U+2028,
        // "c" writes "ab", a br and "c"; two separators in a row write two br with nothing between
        // them.
        for (qsizetype i = 0; i <= safe.size(); ++i) {
            if (i == safe.size() || safe.at(i) == QChar::LineSeparator) {
                if (i > start)
                    m_xml.writeCharacters(safe.mid(start, i - start));
                if (i < safe.size())
                    m_xml.writeEmptyElement(QStringLiteral("br"));
                start = i + 1;
            }
        }
    }

    QXmlStreamWriter m_xml;
    const ImageHref& m_imageHref;
};

}  // namespace

// The writer appends to out while document() runs, and out is returned once the document is
// complete.
QByteArray write(const QTextDocument& document, const QString& title, const ImageHref& imageHref) {
    QByteArray out;
    Writer writer(&out, imageHref);
    writer.document(document, title);
    return out;
}

}  // namespace XhtmlPageWriter
