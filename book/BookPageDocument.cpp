/*
 * Stores a rich-text page as a folder holding an XML copy of a QTextDocument and the picture files
 * it names. Writer walks the document tree once: it numbers the lists first so that blocks can
 * refer to them, then writes frames, tables, cells, blocks and runs with their format properties
 * as typed values. Reader replays that XML through a QTextCursor, rebuilding lists, nested frames
 * and tables, and raises an error once nesting passes kMaxNesting. write() stores the attachments,
 * then the document, and only then deletes files no picture uses. readPage() loads the XML, or the
 * older HTML file when the XML is absent, keeps a copy of an unreadable XML file, and registers an
 * image resource for each picture name.
 */
#include "book/BookPageDocument.h"

#include "book/BookImages.h"

#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"

#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QPen>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLength>
#include <QTextList>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace BookPageDocument {

namespace {

const QString kDocumentName = QStringLiteral("page.xml");
const QString kOldDocumentName = QStringLiteral("page.html");
// Makes "page.xml.damaged". write() never deletes this file and attachmentPath() refuses it as a
// picture name, so a kept copy survives later saves.
const QString kDamagedName = kDocumentName + QStringLiteral(".damaged");
constexpr int kFormatVersion = 1;
// Frames and tables inside each other, as deep as a page document may go. Laying out
// every level costs more than the one before (a thousand levels take most of a second
// to draw, a hundred thousand minutes), and no page made by hand nests more than a few.
constexpr int kMaxNesting = 64;

// Text and names go into XML text, which cannot hold most control characters, lone
// surrogates or U+FFFE/U+FFFF, and whose readers fold "\r" into "\n". Such characters
// (and the backslash that escapes them) are written as \uXXXX.
bool needsEscape(QChar c) {
    const ushort u = c.unicode();
    return u == '\\' || (u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF || c.isSurrogate();
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair is an ordinary character in XML.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (needsEscape(c)) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString unescaped(const QString& text) {
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 5 < text.size() && text.at(i + 1) == QLatin1Char('u')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 5;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Writes the four 16-bit components, so opaque red becomes "65535,0,0,65535". An invalid colour
// becomes "-", which colorFrom() turns back into an invalid QColor because it does not split into
// four parts.
QString colorText(const QColor& color) {
    if (!color.isValid())
        return QStringLiteral("-");
    const QRgba64 c = color.rgba64();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(QString::number(c.red()), QString::number(c.green()), QString::number(c.blue()),
             QString::number(c.alpha()));
}

QColor colorFrom(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QColor();
    return QColor(QRgba64::fromRgba64(parts[0].toUShort(), parts[1].toUShort(), parts[2].toUShort(),
                                      parts[3].toUShort()));
}

// Seventeen significant digits are enough for the written text to read back as the same double.
QString realText(double value) { return QString::number(value, 'g', 17); }

// One property value. Answers false for a kind of value a page never holds (it is
// left out rather than written in a form that could not be read back).
bool writeValue(QXmlStreamWriter& xml, const QVariant& value) {
    const QMetaType type = value.metaType();
    // The "t" codes written here are the ones readValue() tests for. Each case writes its
    // attributes before its character data, because attributes must come before any content of an
    // element.
    switch (type.id()) {
    case QMetaType::Bool:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        xml.writeCharacters(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("i"));
        // Every integer type is written as a 64-bit number. readValue() gives back an int when the
        // value fits and a qlonglong otherwise, so a UInt above the int range returns as a
        // qlonglong.
        xml.writeCharacters(QString::number(value.toLongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("d"));
        xml.writeCharacters(realText(value.toDouble()));
        return true;
    case QMetaType::QString:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
        xml.writeCharacters(escaped(value.toString()));
        return true;
    case QMetaType::QStringList:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("sl"));
        for (const QString& s : value.toStringList())
            xml.writeTextElement(QStringLiteral("s"), escaped(s));
        return true;
    case QMetaType::QColor:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("c"));
        xml.writeCharacters(colorText(value.value<QColor>()));
        return true;
    case QMetaType::QBrush: {
        // Pages only ever hold plain colour fills (or none).
        const QBrush brush = value.value<QBrush>();
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("brush"));
        xml.writeAttribute(QStringLiteral("style"), QString::number(int(brush.style())));
        xml.writeCharacters(colorText(brush.color()));
        return true;
    }
    case QMetaType::QPen: {
        const QPen pen = value.value<QPen>();
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("pen"));
        xml.writeAttribute(QStringLiteral("style"), QString::number(int(pen.style())));
        xml.writeAttribute(QStringLiteral("width"), realText(pen.widthF()));
        xml.writeAttribute(QStringLiteral("cap"), QString::number(int(pen.capStyle())));
        xml.writeAttribute(QStringLiteral("join"), QString::number(int(pen.joinStyle())));
        xml.writeCharacters(colorText(pen.color()));
        return true;
    }
    case QMetaType::QTextLength: {
        const QTextLength length = value.value<QTextLength>();
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("len"));
        xml.writeAttribute(QStringLiteral("kind"), QString::number(int(length.type())));
        xml.writeCharacters(realText(length.rawValue()));
        return true;
    }
    // Each item goes into its own <v> child through a recursive call. An item of an unwritable
    // kind still gets an empty <v>, and that reads back as an invalid QVariant inside the list.
    case QMetaType::QVariantList:
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("list"));
        for (const QVariant& item : value.toList()) {
            xml.writeStartElement(QStringLiteral("v"));
            writeValue(xml, item);
            xml.writeEndElement();
        }
        return true;
    default:
        break;
    }
    // QTextOption::Tab has no fixed QMetaType id for the switch, so its type is compared after it.
    if (type == QMetaType::fromType<QTextOption::Tab>()) {
        const auto tab = value.value<QTextOption::Tab>();
        xml.writeAttribute(QStringLiteral("t"), QStringLiteral("tab"));
        xml.writeAttribute(QStringLiteral("kind"), QString::number(int(tab.type)));
        xml.writeAttribute(QStringLiteral("delimiter"), QString::number(tab.delimiter.unicode()));
        xml.writeCharacters(realText(tab.position));
        return true;
    }
    return false;
}

// Runs writeValue() against a throwaway writer to learn, before anything reaches the real stream,
// whether the value can be written. writeFormat() can then leave out the whole <p> element instead
// of leaving an empty one behind. The start element gives the probe's attributes somewhere to go.
bool writableValue(const QVariant& value) {
    QByteArray scratch;
    QXmlStreamWriter probe(&scratch);
    probe.writeStartElement(QStringLiteral("v"));
    return writeValue(probe, value);
}

void writeFormat(QXmlStreamWriter& xml, const QString& element, const QTextFormat& format) {
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("type"), QString::number(format.type()));
    const QMap<int, QVariant> properties = format.properties();
    // QMap yields the properties by ascending id, so the same format always produces the same XML.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        // Object indexes tie blocks to lists and frames of this one document; the
        // structure around the format says that instead.
        if (it.key() == QTextFormat::ObjectIndex || !writableValue(it.value()))
            continue;
        xml.writeStartElement(QStringLiteral("p"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
        writeValue(xml, it.value());
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Holds the list numbering for one serialize() call. writeDocument() must run first, because
// writeBlock() looks the numbers up.
class Writer {
public:
    explicit Writer(QXmlStreamWriter& xml) : m_xml(xml) {}

    void writeDocument(const QTextDocument& document) {
        m_xml.writeStartElement(QStringLiteral("page"));
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(kFormatVersion));
        // Lists come first so that every block can name its list by number.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextList* list = block.textList();
            if (list && !m_lists.contains(list)) {
                m_xml.writeStartElement(QStringLiteral("list"));
                m_xml.writeAttribute(QStringLiteral("id"), QString::number(m_lists.size()));
                writeFormat(m_xml, QStringLiteral("fmt"), list->format());
                m_xml.writeEndElement();
                // Lists are numbered 0, 1, 2, ... in the order their first block appears. Reader
                // uses these numbers as keys in m_listFormats.
                m_lists.insert(list, int(m_lists.size()));
            }
        }
        // The root frame is written as an ordinary <frame>. Reader takes the first top-level
        // <frame> as the root.
        writeFrame(document.rootFrame());
        m_xml.writeEndElement();
    }

private:
    void writeFrame(QTextFrame* frame) {
        // A table is a frame subclass, so frames reached through writeContents() are checked here
        // and sent to writeTable() when they are tables.
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            writeTable(table);
            return;
        }
        m_xml.writeStartElement(QStringLiteral("frame"));
        writeFormat(m_xml, QStringLiteral("fmt"), frame->frameFormat());
        writeContents(frame->begin(), frame->end());
        m_xml.writeEndElement();
    }

    void writeTable(QTextTable* table) {
        m_xml.writeStartElement(QStringLiteral("table"));
        m_xml.writeAttribute(QStringLiteral("rows"), QString::number(table->rows()));
        m_xml.writeAttribute(QStringLiteral("columns"), QString::number(table->columns()));
        writeFormat(m_xml, QStringLiteral("fmt"), table->format());
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                // cellAt() returns the covering cell for a spanned position. If (0,0) spans two
                // columns, cellAt(0,1) reports column 0, so only the top-left corner of each span
                // is written.
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;  // covered by a spanning cell
                m_xml.writeStartElement(QStringLiteral("cell"));
                m_xml.writeAttribute(QStringLiteral("row"), QString::number(r));
                m_xml.writeAttribute(QStringLiteral("column"), QString::number(c));
                m_xml.writeAttribute(QStringLiteral("rowspan"), QString::number(cell.rowSpan()));
                m_xml.writeAttribute(QStringLiteral("colspan"), QString::number(cell.columnSpan()));
                writeFormat(m_xml, QStringLiteral("fmt"), cell.format());
                writeContents(cell.begin(), cell.end());
                m_xml.writeEndElement();
            }
        }
        m_xml.writeEndElement();
    }

    // A frame's iterator yields child frames and blocks in document order. Recursion through
    // writeFrame() therefore follows the nesting exactly.
    void writeContents(QTextFrame::iterator it, const QTextFrame::iterator& end) {
        for (; it != end; ++it) {
            if (QTextFrame* child = it.currentFrame())
                writeFrame(child);
            else
                writeBlock(it.currentBlock());
        }
    }

    void writeBlock(const QTextBlock& block) {
        m_xml.writeStartElement(QStringLiteral("block"));
        if (QTextList* list = block.textList())
            m_xml.writeAttribute(QStringLiteral("list"), QString::number(m_lists.value(list)));
        // The block format and block char format come before the runs, which Reader::readBlock()
        // relies on. An empty block gets no run elements.
        writeFormat(m_xml, QStringLiteral("bf"), block.blockFormat());
        writeFormat(m_xml, QStringLiteral("cf"), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            m_xml.writeStartElement(QStringLiteral("run"));
            writeFormat(m_xml, QStringLiteral("fmt"), fragment.charFormat());
            m_xml.writeTextElement(QStringLiteral("text"), escaped(fragment.text()));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    QXmlStreamWriter& m_xml;
    QHash<QTextList*, int> m_lists;
};

// ---- reading

QVariant readValue(QXmlStreamReader& xml, int depth = 0) {
    // Lists of lists hold nothing a format uses past a few levels; each level is a call.
    if (depth > kMaxNesting) {
        xml.raiseError(QStringLiteral("format values are nested more than %1 deep").arg(kMaxNesting));
        return QVariant();
    }
    // The type is read while the reader still stands on the start element. readElementText() below
    // moves it to the end element, where there are no attributes left.
    const QString type = xml.attributes().value(QStringLiteral("t")).toString();
    // A copy, so that number() and the pen's width still see the start element's attributes after
    // the text is read.
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto number = [&](const char* name) { return attributes.value(QLatin1String(name)).toInt(); };
    if (type == QLatin1String("sl")) {
        QStringList list;
        while (xml.readNextStartElement())
            list << unescaped(xml.readElementText());
        return list;
    }
    if (type == QLatin1String("list")) {
        QVariantList list;
        while (xml.readNextStartElement())
            list << readValue(xml, depth + 1);
        return list;
    }
    // Everything else keeps its value as character data, so reading the text ends this element.
    const QString text = xml.readElementText();
    if (type == QLatin1String("b"))
        return text == QLatin1String("1");
    if (type == QLatin1String("i")) {
        const qlonglong v = text.toLongLong();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return v;
    }
    if (type == QLatin1String("d"))
        return text.toDouble();
    if (type == QLatin1String("s"))
        return unescaped(text);
    if (type == QLatin1String("c"))
        return colorFrom(text);
    if (type == QLatin1String("brush"))
        return QBrush(colorFrom(text), Qt::BrushStyle(number("style")));
    if (type == QLatin1String("pen")) {
        QPen pen(QBrush(colorFrom(text)), attributes.value(QLatin1String("width")).toDouble(),
                 Qt::PenStyle(number("style")), Qt::PenCapStyle(number("cap")), Qt::PenJoinStyle(number("join")));
        return pen;
    }
    if (type == QLatin1String("len"))
        return QVariant::fromValue(QTextLength(QTextLength::Type(number("kind")), text.toDouble()));
    if (type == QLatin1String("tab")) {
        QTextOption::Tab tab(text.toDouble(), QTextOption::TabType(number("kind")), QChar(ushort(number("delimiter"))));
        return QVariant::fromValue(tab);
    }
    // An unknown type code gives an invalid QVariant. readFormat() drops it instead of setting the
    // property.
    return QVariant();
}

// Reads a format element whose start the reader stands on, up to its end.
QTextFormat readFormat(QXmlStreamReader& xml) {
    // The format's type is set from the element's "type" attribute. readFormat() returns a plain
    // QTextFormat, and callers convert it with toBlockFormat(), toCharFormat() and similar.
    QTextFormat format(xml.attributes().value(QStringLiteral("type")).toInt());
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("p")) {
            xml.skipCurrentElement();
            continue;
        }
        const int id = xml.attributes().value(QStringLiteral("id")).toInt();
        const QVariant value = readValue(xml);
        // ObjectIndex is dropped here as well as on writing, so hand-edited input cannot tie a
        // format to a list or frame by index.
        if (id != QTextFormat::ObjectIndex && value.isValid())
            format.setProperty(id, value);
    }
    return format;
}

// Rebuilds one page into m_document through cursors. The lists read at the top of the page are
// applied lazily as blocks name them. m_depth counts the frames and tables open at the moment.
class Reader {
public:
    Reader(QXmlStreamReader& xml, QTextDocument* document) : m_xml(xml), m_document(document) {}

    // List definitions may appear anywhere among the page's children, but only those read before a
    // block are known to it. The first <frame> fills the root frame, and any later top-level frame
    // is skipped. An error raised at any depth stops the loop and makes the result false.
    bool readDocument() {
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("page")) {
            m_xml.raiseError(QStringLiteral("not a page document"));
            return false;
        }
        QTextCursor cursor(m_document);
        bool rootSeen = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("list")) {
                const int id = m_xml.attributes().value(QStringLiteral("id")).toInt();
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("fmt"))
                        m_listFormats.insert(id, readFormat(m_xml).toListFormat());
                    else
                        m_xml.skipCurrentElement();
                }
            } else if (m_xml.name() == QLatin1String("frame") && !rootSeen) {
                rootSeen = true;
                readContents(cursor, m_document->rootFrame());
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return !m_xml.hasError();
    }

private:
    // Steps into a frame or a table; false (and the document is damaged) when that
    // goes deeper than a page may nest.
    bool enter() {
        // Each successful call must be paired with a decrement. The callers do this with a scope
        // guard, so early returns keep the count right.
        if (++m_depth <= kMaxNesting)
            return true;
        m_xml.raiseError(QStringLiteral("frames and tables are nested more than %1 deep").arg(kMaxNesting));
        return false;
    }

    // Reads the children of a frame or the root frame. `cursor` stands in the
    // container's first (empty) block, which the first block element takes over.
    void readContents(QTextCursor& cursor, QTextFrame* frame) {
        if (!enter())
            return;
        const auto leave = qScopeGuard([this] { --m_depth; });
        // A new container starts with one empty block. The first block element fills it instead of
        // adding a second block.
        bool fresh = true;  // the cursor's block is still unused
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("fmt")) {
                // Formats compare their properties in the order they were set: a frame
                // format equal to the one the frame has is left as it stands.
                const QTextFrameFormat format = readFormat(m_xml).toFrameFormat();
                if (format.properties() != frame->frameFormat().properties())
                    frame->setFrameFormat(format);
            }
            else
                readContent(cursor, fresh);
        }
    }

    // One block, table or frame element, which the reader stands on.
    void readContent(QTextCursor& cursor, bool& fresh) {
        // After a table or frame the cursor moves to lastPosition() + 1, the empty block that
        // follows the frame. fresh is set again so the next block element reuses that block.
        const auto name = m_xml.name();
        if (name == QLatin1String("block")) {
            readBlock(cursor, fresh);
            fresh = false;
        } else if (name == QLatin1String("table")) {
            if (QTextTable* table = readTable(cursor)) {
                cursor.setPosition(table->lastPosition() + 1);
                fresh = true;
            }
        } else if (name == QLatin1String("frame")) {
            // The frame is created with a default format. Its <fmt> child then replaces the format
            // when it differs.
            QTextFrame* child = cursor.insertFrame(QTextFrameFormat());
            QTextCursor inside = child->firstCursorPosition();
            readContents(inside, child);
            cursor.setPosition(child->lastPosition() + 1);
            fresh = true;
        } else {
            m_xml.skipCurrentElement();
        }
    }

    // A list id of -1 means the block belongs to no list. bf and cf must come before the first
    // run: settle() fixes the formats of the block once, at the first run or at the end of the
    // element, and formats read later are not applied.
    void readBlock(QTextCursor& cursor, bool fresh) {
        const QStringView listId = m_xml.attributes().value(QStringLiteral("list"));
        const int list = listId.isEmpty() ? -1 : listId.toInt();
        QTextBlockFormat blockFormat;
        QTextCharFormat charFormat;
        bool formatted = false;
        // A fresh block takes the formats in place. Otherwise a new block is inserted after the
        // cursor with them. In both cases the cursor ends in the block whose runs follow.
        const auto settle = [&] {
            if (formatted)
                return;
            formatted = true;
            if (fresh) {
                cursor.setBlockFormat(blockFormat);
                cursor.setBlockCharFormat(charFormat);
            } else {
                cursor.insertBlock(blockFormat, charFormat);
            }
            // The first block naming a list creates the QTextList from its format, and later
            // blocks join it. An id with no list definition leaves the block unlisted.
            if (list >= 0 && m_listFormats.contains(list)) {
                if (QTextList* existing = m_lists.value(list))
                    existing->add(cursor.block());
                else
                    m_lists.insert(list, cursor.createList(m_listFormats.value(list)));
            }
        };
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("bf")) {
                blockFormat = readFormat(m_xml).toBlockFormat();
            } else if (name == QLatin1String("cf")) {
                charFormat = readFormat(m_xml).toCharFormat();
            } else if (name == QLatin1String("run")) {
                settle();
                QTextCharFormat format;
                QString text;
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("fmt"))
                        format = readFormat(m_xml).toCharFormat();
                    else if (m_xml.name() == QLatin1String("text"))
                        text = unescaped(m_xml.readElementText());
                    else
                        m_xml.skipCurrentElement();
                }
                // Paragraph and frame breaks belong to the structure, never to a run.
                text.remove(QChar::ParagraphSeparator);
                text.remove(QChar(0xFDD0));
                text.remove(QChar(0xFDD1));
                // insertText() would turn a newline or carriage return into a new block, so these
                // are removed to keep the run inside the block being built.
                text.remove(QLatin1Char('\n'));
                text.remove(QLatin1Char('\r'));
                // Runs with empty text are not inserted, which also keeps a run made only of
                // removed characters from adding anything.
                if (!text.isEmpty())
                    cursor.insertText(text, format);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        settle();
    }

    QTextTable* readTable(QTextCursor& cursor) {
        // A table of 400 by 300 has 120000 cells and is skipped whole, as is one with no rows or
        // columns. The product is taken in 64 bits so huge counts cannot overflow.
        const int rows = m_xml.attributes().value(QStringLiteral("rows")).toInt();
        const int columns = m_xml.attributes().value(QStringLiteral("columns")).toInt();
        // A table far beyond anything a page holds is refused rather than built.
        if (rows < 1 || columns < 1 || qint64(rows) * columns > 100000) {
            m_xml.skipCurrentElement();
            return nullptr;
        }
        if (!enter())
            return nullptr;
        const auto leave = qScopeGuard([this] { --m_depth; });
        QTextTable* table = nullptr;
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            // A <fmt> counts only before the table exists. A format that comes after a cell is
            // skipped, and the table keeps its default format.
            if (name == QLatin1String("fmt") && !table) {
                table = cursor.insertTable(rows, columns, readFormat(m_xml).toTableFormat());
            } else if (name == QLatin1String("cell")) {
                if (!table)
                    table = cursor.insertTable(rows, columns);
                readCell(table);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // A table element without cells still leaves an empty table of the given size, so the
        // caller's cursor can step past it.
        if (!table)
            table = cursor.insertTable(rows, columns);
        return table;
    }

    void readCell(QTextTable* table) {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const int row = attributes.value(QStringLiteral("row")).toInt();
        const int column = attributes.value(QStringLiteral("column")).toInt();
        const int rowSpan = std::max(1, attributes.value(QStringLiteral("rowspan")).toInt());
        const int columnSpan = std::max(1, attributes.value(QStringLiteral("colspan")).toInt());
        // Cells outside the table are skipped together with their contents.
        if (row < 0 || column < 0 || row >= table->rows() || column >= table->columns()) {
            m_xml.skipCurrentElement();
            return;
        }
        // Spans are clipped to the table's edge. In a 3-by-3 table, a cell at column 2 with
        // colspan 4 merges min(4, 1) = 1 column.
        if (rowSpan > 1 || columnSpan > 1)
            table->mergeCells(row, column, std::min(rowSpan, table->rows() - row),
                              std::min(columnSpan, table->columns() - column));
        // The cell is looked up after merging, and its contents start in its own fresh first
        // block, just like a frame's.
        QTextTableCell cell = table->cellAt(row, column);
        QTextCursor inside = cell.firstCursorPosition();
        bool fresh = true;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("fmt"))
                cell.setFormat(readFormat(m_xml).toCharFormat());
            else
                readContent(inside, fresh);
        }
    }

    QXmlStreamReader& m_xml;
    QTextDocument* m_document;
    // Filled from the <list> elements, keyed by the number Writer gave each list.
    QMap<int, QTextListFormat> m_listFormats;
    // The QTextList created for each list number, set when its first block is read.
    QMap<int, QTextList*> m_lists;
    int m_depth = 0;  // frames and tables the reader stands in
};

// Keeps only the last component after either kind of slash. Control characters, DEL, colons and
// surrogates (which also drops characters outside the BMP) are removed, then leading dots and
// surrounding spaces. For example, "../x/.page.xml" becomes "page.xml", and because that is
// reserved it becomes "image-page.xml". An empty result becomes "image".
QString plainName(const QString& wanted) {
    QString name = wanted.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != QChar(0x7F) && !c.isSurrogate() && c != QLatin1Char(':'))
            clean += c;
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    // Keeps the first 100 and the last 20 characters, so a long name still ends with its
    // extension.
    if (clean.size() > 120)
        clean = clean.left(100) + clean.right(20);
    if (clean.isEmpty() || clean == kDocumentName || clean == kOldDocumentName || clean == kDamagedName)
        clean = QStringLiteral("image") + (clean.isEmpty() ? QString() : QStringLiteral("-") + clean);
    return clean;
}

}  // namespace

QString documentPath(const QString& package) { return package + QLatin1Char('/') + kDocumentName; }

QString damagedCopyPath(const QString& package) { return package + QLatin1Char('/') + kDamagedName; }

// Refuses names that are empty, hidden (which includes ".."), that contain either slash, or that
// match one of the package's own files. Only what is left is joined to the package path.
QString attachmentPath(const QString& package, const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name == kDocumentName || name == kOldDocumentName ||
        name == kDamagedName)
        return QString();
    return package + QLatin1Char('/') + name;
}

// When "1.tif" and "1-2.tif" are both taken, the loop returns "1-3.tif". The stem ends at the last
// dot, so "a.tar.gz" tries "a.tar-2.gz". Because taken is finite, the loop always finds a free
// name.
QString uniqueAttachmentName(const QString& wanted, const QSet<QString>& taken) {
    const QString name = plainName(wanted);
    if (!taken.contains(name))
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(stem, QString::number(n), suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// The names come from image char formats in every block, tables and frames included. A name used
// by several pictures is listed once, at its first place.
QStringList imageNames(const QTextDocument& document) {
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

// The auto-formatting whitespace between elements is skipped again by readNextStartElement() on
// reading. Run text stays inside its <text> element unchanged.
QByteArray serialize(const QTextDocument& document) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    Writer(xml).writeDocument(document);
    xml.writeEndDocument();
    return bytes;
}

// The document is cleared before reading and cleared again on failure, so a caller never sees a
// partly loaded page. The undo setting is restored whatever the result.
bool deserialize(const QByteArray& bytes, QTextDocument* document, QString* error) {
    document->clear();
    QXmlStreamReader xml(bytes);
    Reader reader(xml, document);
    // Nothing in the document should record undo steps for the load itself.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    const bool ok = reader.readDocument();
    document->setUndoRedoEnabled(undo);
    if (!ok) {
        if (error)
            *error = QStringLiteral("The page document is damaged (line %1): %2")
                         .arg(QString::number(xml.lineNumber()), xml.errorString());
        document->clear();
        return false;
    }
    return true;
}

// Writes with no attachments and no pictures, so every other file in the package is deleted,
// except the damaged copy.
bool writeEmpty(const QString& package, QString* error) {
    QTextDocument empty;
    return write(package, empty, {}, error);
}

// Attachments are written before the document, so the document never points at a picture file that
// is not there yet. A refused name stops the write before the document is touched, but attachments
// already written stay.
bool write(const QString& package, const QTextDocument& document, const QMap<QString, QByteArray>& attachments,
           QString* error) {
    if (!QDir().mkpath(package)) {
        if (error)
            *error = QStringLiteral("Could not create the page folder %1.").arg(package);
        return false;
    }
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
        const QString path = attachmentPath(package, it.key());
        if (path.isEmpty()) {
            if (error)
                *error = QStringLiteral("The picture name %1 cannot be stored in a page.").arg(it.key());
            return false;
        }
        if (!AtomicFile::write(path, it.value(), error))
            return false;
    }
    // This is the point after which the new page stands. The clean-up below runs only when this
    // write succeeded.
    if (!AtomicFile::write(documentPath(package), serialize(document), error))
        return false;
    // Pictures the page no longer shows, and the older form of the document, go only
    // once the new document stands.
    const QStringList used = imageNames(document);
    // Only plain files are looked at, so subfolders of the package are left alone.
    const QFileInfoList files = QDir(package).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // page.html is not among the kept names, so an old page's HTML goes with the first
        // successful write.
        if (name == kDocumentName || name == kDamagedName || attachments.contains(name) || used.contains(name))
            continue;
        QFile::remove(file.filePath());
    }
    return true;
}

namespace {
// page.html is tried only when page.xml is missing and the HTML file reads. Otherwise the error of
// the page.xml read is reported. A damaged copy is kept only for page.xml, because HTML is loaded
// with setHtml() and nothing here checks it.
bool readPage(const QString& package, QTextDocument* document, QString* error, QMap<QString, QByteArray>* attachments,
              bool decodePictures) {
    if (attachments)
        attachments->clear();
    SafeFile::ReadResult file = SafeFile::read(documentPath(package), SafeFile::kDocumentLimit);
    bool old = false;
    if (file.fileMissing) {
        const SafeFile::ReadResult html = SafeFile::read(package + QLatin1Char('/') + kOldDocumentName,
                                                         SafeFile::kDocumentLimit);
        if (html.ok()) {
            file = html;
            old = true;
        }
    }
    if (!file.ok()) {
        if (error)
            *error = file.error;
        document->clear();
        return false;
    }
    if (old) {
        document->setHtml(QString::fromUtf8(file.bytes));
    } else if (!deserialize(file.bytes, document, error)) {
        // The page shows empty and its next save writes a new document: what could
        // not be read is kept beside it first, as the book's other damaged files are.
        AtomicFile::keepCopy(documentPath(package), damagedCopyPath(package));
        return false;
    }
    // When pictures are not decoded, or a name is refused by attachmentPath(), the resource is an
    // empty QImage. Raw bytes go into attachments only for pictures that decoded.
    for (const QString& name : imageNames(*document)) {
        const QString path = decodePictures ? attachmentPath(package, name) : QString();
        QImage image;
        if (!path.isEmpty()) {
            image = BookImages::load(path);
            if (attachments && !image.isNull()) {
                const SafeFile::ReadResult bytes = SafeFile::read(path, SafeFile::kDocumentLimit);
                if (bytes.ok())
                    attachments->insert(name, bytes.bytes);
            }
        }
        // A missing picture still gets a resource, so the document never goes
        // looking for the name on disk by itself.
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return true;
}
}  // namespace

// Decodes each picture and can collect the picture files, for a page that will be shown or edited.
bool read(const QString& package, QTextDocument* document, QString* error, QMap<QString, QByteArray>* attachments) {
    return readPage(package, document, error, attachments, true);
}

// Passes no attachments map and false for decoding, so each picture name gets an empty image
// resource.
bool readWithoutPictures(const QString& package, QTextDocument* document, QString* error) {
    return readPage(package, document, error, nullptr, false);
}

}  // namespace BookPageDocument
