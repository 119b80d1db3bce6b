#include "subtitles/editor/SubtitlePrintText.h"

#include "subtitles/editor/SubtitleEditing.h"
#include "utilities/ZTFunctions.h"
#include "subtitles/ZTSubTitle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace SubtitlePrintText {

QString normalizedContent(const QString& content) { return ZTSubTitle::standardizeStringNewlines(content); }

Value preparedEntries(const Value& entries) {
    Value list = Value::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        Value e = entries.at(i).deepCopy();
        e.set(QStringLiteral("isUse"), Value(true));
        e.set(QStringLiteral("content"), Value(normalizedContent(e.value(QStringLiteral("content")).toString())));
        list.append(e);
    }
    return list;
}

QString groupedNumber(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

int wordCount(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return 0;
    const icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    words->setText(u);
    int count = 0;
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE; end = words->next())
        if (words->getRuleStatus() != UBRK_WORD_NONE) ++count;
    return count;
}

QString buildText(const Value& entries, const Options& o) {
    const QString indent(std::clamp(o.indent, 0, 5), QLatin1Char('\t'));
    const SubtitleEditing::FrameClock clock{o.fps, o.timeScale};
    QString body;
    // The words are those of the subtitles: the time codes would count as numbers.
    QString words;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Value e = entries.at(i);
        if (!e.value(QStringLiteral("isUse")).toBool()) continue;
        if (o.time)
            body += QStringLiteral("%1%2 ~ %3\n")
                        .arg(indent, SubtitleEditing::timeCode(e.value(QStringLiteral("startTimeValue")).toInt64(), clock, true),
                             SubtitleEditing::timeCode(e.value(QStringLiteral("endTimeValue")).toInt64(), clock, true));
        const QString content = e.value(QStringLiteral("content")).toString();
        words += content + QLatin1Char('\n');
        const QStringList lines = content.split(QLatin1Char('\n'));
        for (qsizetype l = 0; l < lines.size(); ++l)
            body += QStringLiteral("%1%2\n").arg(indent, lines[l]) + (l == lines.size() - 1 ? QStringLiteral("\n") : QString());
    }
    if (!o.summary) return body;
    QString head;
    const auto line = [&](const char* key, const QString& value) {
        head += ZTLocalizedString(key).arg(indent, value).toUpper() + QLatin1Char('\n');
    };
    if (!o.title.isEmpty()) line("TitleOfSummary", o.title);
    if (!o.language.isEmpty()) line("LanguageOfSummary", o.language);
    line("SubtitlesOfSummary", groupedNumber(qint64(entries.size())));
    line("WordsOfSummary", groupedNumber(wordCount(words)));
    return head + QLatin1Char('\n') + body;
}

QString validIndentText(const QString& typed) {
    if (typed.isEmpty()) return QStringLiteral("1");
    bool digitsOnly = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly) {
        // Whatever is not a digit is dropped; what is left is judged as typed.
        QString digits;
        for (QChar c : typed)
            if (c >= u'0' && c <= u'9') digits += c;
        return validIndentText(digits);
    }
    const int value = typed.size() > 2 ? 99 : typed.toInt();
    if (value > 5) return QStringLiteral("5");
    if (value < 1) return QStringLiteral("1");
    return QString::number(value);
}

int steppedIndent(int level, bool up) {
    if (up) return level > 4 ? 5 : std::max(1, level + 1);
    return level > 1 ? std::min(5, level - 1) : 1;
}

int print(QPrinter& printer, const QString& text, const QFont& font, const QString& title) {
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());
    QFont small = font;
    small.setPointSizeF(9.0);
    small.setBold(false);
    const qreal band = QFontMetricsF(small, &printer).height() * 2.0;
    const QRectF body(area.x(), area.y() + band, area.width(), std::max<qreal>(1.0, area.height() - 2 * band));

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.documentLayout()->setPaintDevice(&printer);
    // A tab is four blanks wide at the print font. The layout counts tab stops at the
    // screen's resolution and scales them to the printer's, so the blanks are measured
    // on the screen too (measured on a printer of 1200 dpi, one tab was three inches).
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QStringLiteral("    ")));
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setPageSize(body.size());
    const int pages = std::max(1, document.pageCount());
    // Each line goes on the one page its top lies on. The layout moves a line that
    // would cross a page end to the next page, but drawing the whole document under a
    // page's clip would still put that line's glyphs at the foot of the page before,
    // clipped out of sight yet found by a search and copied with the text.
    struct PageLine {
        QTextLine line;
        QPointF at;
    };
    std::vector<std::vector<PageLine>> onPage(static_cast<size_t>(pages));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QPointF at = layout->position();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const int page = std::clamp(int((at.y() + line.y()) / body.height()), 0, pages - 1);
            onPage[size_t(page)].push_back({line, at});
        }
    }
    for (int i = 0; i < pages; ++i) {
        if (i > 0) printer.newPage();
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.x(), area.y(), area.width(), band), Qt::AlignLeft | Qt::AlignTop, title);
        painter.drawText(QRectF(area.x(), area.bottom() - band, area.width(), band), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(i + 1));
        painter.save();
        painter.translate(body.x(), body.y() - i * body.height());
        painter.setClipRect(QRectF(0, i * body.height(), body.width(), body.height()));
        painter.setFont(font);
        for (const PageLine& l : onPage[size_t(i)]) l.line.draw(&painter, l.at);
        painter.restore();
    }
    painter.end();
    return pages;
}

}  // namespace SubtitlePrintText
