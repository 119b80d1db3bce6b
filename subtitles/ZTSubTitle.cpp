#include "subtitles/ZTSubTitle.h"

#include "subtitles/SubtitleMarkup.h"
#include "subtitles/SubtitleStore.h"

#include "platform/CharsetDetection.h"
#include "platform/SafeFile.h"
#include "platform/TextEncoding.h"
#include "utilities/ZTDefaultLists.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Integers longer than this are damage; they are read whole but kept at this bound,
// so arithmetic on them never overflows and the time check refuses them.
constexpr int64_t kIntegerBound = 1'000'000'000'000'000LL;  // 10^15

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Decimal digits at `p`, at most `maxDigits` of them (0: any number, kept within
// kIntegerBound); nothing when there are none or more than allowed.
std::optional<int64_t> readDigits(QStringView line, qsizetype& p, int maxDigits) {
    const qsizetype start = p;
    int64_t value = 0;
    while (p < line.size() && line.at(p) >= u'0' && line.at(p) <= u'9') {
        if (value < kIntegerBound) value = std::min<int64_t>(kIntegerBound, value * 10 + (line.at(p).unicode() - u'0'));
        ++p;
    }
    if (p == start || (maxDigits > 0 && p - start > maxDigits)) return std::nullopt;
    return value;
}

// The integer at the start of `text` (blanks before it allowed): an optional sign
// and decimal digits; nothing when there are no digits.
std::optional<int64_t> leadingInteger(QStringView text) {
    qsizetype p = 0;
    while (p < text.size() && isBlank(text.at(p))) ++p;
    bool negative = false;
    if (p < text.size() && (text.at(p) == u'-' || text.at(p) == u'+')) negative = text.at(p++) == u'-';
    const std::optional<int64_t> value = readDigits(text, p, 0);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

bool sensibleTime(double seconds) { return std::isfinite(seconds) && seconds >= 0.0 && seconds <= ZTSubTitle::kMaxSeconds; }

}  // namespace

ZTSubTitle::ZTSubTitle(const QString& path, uint32_t encoding) : mEncoding(encoding) { open(path); }

ZTSubTitle::ZTSubTitle(const QString& path, const QString& encodingName, double movieSeconds)
    : mEncoding(TextEncoding::nsEncodingForName(encodingName)), mEncodingName(encodingName),
      mMovieSeconds(sensibleTime(movieSeconds) ? movieSeconds : 0.0) {
    open(path);
}

void ZTSubTitle::open(const QString& path) {
    mKeyIndex = 0;
    if (path.isEmpty()) return;
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("smi")) startParsingSMI(path);
    else if (extension == QLatin1String("srt")) startParsingSRT(path);
}

std::optional<QString> ZTSubTitle::readText(const QString& path) const {
    // Only plain files: a pipe or a device named like a subtitle would block or never
    // end, and anything this large is no subtitle file.
    if (path.isEmpty()) return std::nullopt;
    const SafeFile::ReadResult file = SafeFile::read(path, kMaxFileSize);
    if (!file.ok()) return std::nullopt;
    // A name the caller gave wins (it may be outside the table); else the number.
    const QString name = !mEncodingName.isEmpty() ? mEncodingName : TextEncoding::nameForNSEncoding(mEncoding);
    if (name.isEmpty()) return std::nullopt;
    return TextEncoding::decode(file.bytes, name);
}

std::optional<QString> ZTSubTitle::readableEncoding(const QString& path, const QString& preferred, const QString& fallback) {
    const SafeFile::ReadResult file = SafeFile::read(path, kMaxFileSize);
    if (!file.ok()) return std::nullopt;
    return CharsetDetection::readableEncoding(file.bytes, preferred, fallback, [&path](const QString& encoding) {
        return !ZTSubTitle(path, encoding).subTitleItems().isEmpty();
    });
}

std::optional<QString> ZTSubTitle::proposedEncoding(const QString& path, const QString& recorded, const QString& fallback) {
    const std::optional<QString> readable = readableEncoding(path, recorded.isEmpty() ? fallback : recorded, fallback);
    const TextEncoding::Entry* entry = readable ? CharsetDetection::menuEntryForCharset(*readable) : nullptr;
    if (!entry || !*entry->ianaName) return std::nullopt;
    return QString::fromLatin1(entry->ianaName);
}

QStringList ZTSubTitle::filesBesideMovie(const QString& moviePath) {
    QStringList files;
    if (moviePath.isEmpty()) return files;
    const QFileInfo info(moviePath);  // names only
    const QString base = info.dir().filePath(info.completeBaseName());
    for (const QString& ext : ZTSupportedSubtitles()) files << base + QLatin1Char('.') + ext;
    return files;
}

QString ZTSubTitle::fileBesideMovie(const QString& moviePath, const std::function<bool(const QString& path)>& isFile) {
    for (const QString& candidate : filesBesideMovie(moviePath))
        if (isFile(candidate)) return candidate;
    return QString();
}

QString ZTSubTitle::fileBesideMovie(const QString& moviePath) {
    return fileBesideMovie(moviePath, [](const QString& path) { return QFileInfo(path).isFile(); });
}

void ZTSubTitle::startParsingSRT(const QString& path) {
    if (const std::optional<QString> text = readText(path)) startSRT(*text);
    mKeyIndex = 0;
}

void ZTSubTitle::startParsingSMI(const QString& path) {
    if (const std::optional<QString> text = readText(path)) parsedSMI(*text);
    mKeyIndex = 0;
}

void ZTSubTitle::addEntry(const QString& content, double start, double end) {
    // Damaged times (negative, absurdly large) would turn into billions of frames.
    if (!sensibleTime(start) || !sensibleTime(end)) return;
    // The fields in key order, handed over at once.
    ValueDict::Entries fields;
    fields.reserve(4);
    fields.emplace_back(QStringLiteral("content"), content);
    fields.emplace_back(QStringLiteral("endTime"), Value(static_cast<float>(end)));
    fields.emplace_back(QStringLiteral("rating"), Value(0));
    fields.emplace_back(QStringLiteral("startTime"), Value(static_cast<float>(start)));
    Value entry = Value::dict();
    entry.dictStorage()->assignSorted(fields);
    mParsedEntries.emplace_back(QString::number(mKeyIndex), std::move(entry));
    ++mKeyIndex;
}

void ZTSubTitle::storeParsedEntries() {
    if (mParsedEntries.empty()) return;
    // Entries of an earlier parse into the same reader stay, under their keys.
    ValueDict::Entries all;
    all.reserve(mSubTitleDict.size() + mParsedEntries.size());
    if (const ValueDict* held = mSubTitleDict.dictStorage()) all.assign(held->begin(), held->end());
    std::move(mParsedEntries.begin(), mParsedEntries.end(), std::back_inserter(all));
    mParsedEntries.clear();
    mSubTitleDict = SubtitleStore::dictFromEntries(std::move(all));
}

// ---- SubRip -------------------------------------------------------------------------

namespace {

// How long a cue whose end time is missing or damaged lasts when no later cue ends it.
constexpr double kOpenCueSeconds = 3.0;

bool isLineBlank(QChar c) { return c == u' ' || c == u'\t'; }

qsizetype skipLineBlanks(QStringView line, qsizetype p) {
    while (p < line.size() && isLineBlank(line.at(p))) ++p;
    return p;
}

// A SubRip time at `p`: H:MM:SS (minutes and seconds below 60), then a comma or a full stop and 1 to 3 digits of
// milliseconds, which may be missing altogether. The digits are the milliseconds as
// written (",5" is 5 ms). Minutes and seconds may carry a leading zero too many
// ("00:00:013,567" is 13.567 s), as some subtitle tools write them. Seconds, or
// nothing when the time is damaged.
std::optional<double> readSubRipTime(QStringView line, qsizetype& p) {
    qsizetype q = p;
    const std::optional<int64_t> h = readDigits(line, q, 0);
    if (!h || q >= line.size() || line.at(q) != u':') return std::nullopt;
    const std::optional<int64_t> m = readDigits(line, ++q, 3);
    if (!m || q >= line.size() || line.at(q) != u':') return std::nullopt;
    const std::optional<int64_t> s = readDigits(line, ++q, 3);
    if (!s || *m > 59 || *s > 59) return std::nullopt;
    int64_t ms = 0;
    if (q + 1 < line.size() && (line.at(q) == u',' || line.at(q) == u'.') && line.at(q + 1).isDigit()) {
        const std::optional<int64_t> digits = readDigits(line, ++q, 3);
        if (!digits) return std::nullopt;
        ms = *digits;
    }
    // A time ends at the end of its line, a blank or the arrow ("00:00:0x" is damage).
    if (q < line.size() && !isLineBlank(line.at(q)) && line.at(q) != u'-') return std::nullopt;
    p = q;
    // 64-bit throughout: the hours of damaged files do not overflow.
    const double seconds = double(*h * 3600 + *m * 60 + *s) + double(ms) / 1000.0;
    if (!sensibleTime(seconds)) return std::nullopt;
    return seconds;
}

// A time line: a start time, then "-->" (blanks around it or not) and the end time;
// whatever follows the end time (position fields) is not read. The end is missing
// when it is damaged or not there at all; a start time alone on its line is a time
// line too.
struct SubRipTimeLine {
    double start = 0.0;
    std::optional<double> end;
};

std::optional<SubRipTimeLine> subRipTimeLine(QStringView line) {
    qsizetype p = skipLineBlanks(line, 0);
    const std::optional<double> start = readSubRipTime(line, p);
    if (!start) return std::nullopt;
    p = skipLineBlanks(line, p);
    if (p >= line.size()) return SubRipTimeLine{*start, std::nullopt};
    if (!line.mid(p).startsWith(QLatin1String("-->"))) return std::nullopt;
    p = skipLineBlanks(line, p + 3);
    return SubRipTimeLine{*start, readSubRipTime(line, p)};
}

bool isCueNumber(QStringView line) {
    const QStringView t = line.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

namespace {

// The lines of a text whose line ends are CR LF, LF CR, LF or CR, as views into it.
// They are the lines the text has once CR LF pairs are taken as one LF, then LF CR
// pairs of what is left, then lone CRs: so "\r\n\r" is one line end, "\n\r\n" two.
// Found in one pass, without a copy of a long file.
QList<QStringView> linesOf(QStringView text) {
    QList<QStringView> lines;
    const QChar* c = text.constData();
    const qsizetype n = text.size();
    const auto crlfAt = [&](qsizetype i) { return i + 1 < n && c[i] == u'\r' && c[i + 1] == u'\n'; };
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < n) {
        qsizetype length = 0;
        if (crlfAt(i)) length = 2;
        else if (c[i] == u'\n' || c[i] == u'\r') length = 1;
        if (length == 0) {
            ++i;
            continue;
        }
        // A CR that follows a line end (and starts no CR LF of its own) belongs to it.
        const qsizetype next = i + length;
        if (c[i] != u'\r' || length == 2)
            if (next < n && c[next] == u'\r' && !crlfAt(next)) ++length;
        lines.append(text.mid(lineStart, i - lineStart));
        i += length;
        lineStart = i;
    }
    lines.append(text.mid(lineStart));
    return lines;
}

}  // namespace

QString ZTSubTitle::standardizeStringNewlines(const QString& text) {
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString s;
    s.reserve(text.size());
    const QList<QStringView> lines = linesOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) s.append(QLatin1Char('\n'));
        s.append(lines[i]);
    }
    return s;
}

void ZTSubTitle::startSRT(const QString& input) {
    QStringView text(input);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) text = text.mid(1);
    const QList<QStringView> lines = linesOf(text);
    const qsizetype count = lines.size();

    // A cue is found by its time line; the number line before it is optional. So a
    // cue begins at a time line, or at a number line right above one, even where the
    // blank line before it is missing.
    // A line with an arrow that is no time line is a damaged one: it begins a cue too,
    // which is then passed over.
    const auto isTimeLine = [&](qsizetype i) {
        return lines[i].contains(QLatin1String("-->")) || subRipTimeLine(lines[i]).has_value();
    };
    // A cue number may stand apart from its time line by empty lines in damaged files.
    const auto beginsCue = [&](qsizetype i) {
        if (isTimeLine(i)) return true;
        if (!isCueNumber(lines[i])) return false;
        qsizetype next = i + 1;
        while (next < count && lines[next].trimmed().isEmpty()) ++next;
        return next < count && isTimeLine(next);
    };
    struct Cue {
        SubRipTimeLine times;
        QString text;
    };
    std::vector<Cue> cues;
    qsizetype i = 0;
    while (i < count) {
        // Anything that is not a time line here (numbers, damaged times, stray text
        // after a cue) is passed over.
        const std::optional<SubRipTimeLine> times = subRipTimeLine(lines[i++]);
        if (!times) continue;
        QStringList cueLines;
        // The text runs up to an empty line or the next cue. A line holding only
        // blanks does not end it, so the rest of such a cue is kept.
        while (i < count && !lines[i].isEmpty() && !beginsCue(i)) cueLines << lines[i++].toString();
        cues.push_back({*times, cueLines.join(QLatin1Char('\n'))});
    }

    mParsedEntries.reserve(mParsedEntries.size() + cues.size());
    for (size_t k = 0; k < cues.size(); ++k) {
        const Cue& cue = cues[k];
        double end = cue.times.start + kOpenCueSeconds;
        if (cue.times.end) end = *cue.times.end;
        else if (k + 1 == cues.size() && mMovieSeconds > cue.times.start) end = mMovieSeconds;
        else if (k + 1 < cues.size() && cues[k + 1].times.start > cue.times.start) end = cues[k + 1].times.start;
        // Markup first, then entities: "&lt;i&gt;" is text the author meant to show.
        QString shown = removeInvalidString(SubtitleMarkup::stripSubRipTags(cue.text));
        shown = SubtitleMarkup::trimLines(SubtitleMarkup::decodeEntities(shown), QLatin1Char('\n'), false);
        if (SubtitleMarkup::isBlank(shown)) continue;
        addEntry(shown, cue.times.start, end);
    }
    storeParsedEntries();
}

// ---- SAMI ---------------------------------------------------------------------------

QString ZTSubTitle::stringRepresentationAsSMI(const QString& text) {
    // Line ends are white space in SAMI, as in HTML: a word at the end of one line
    // and the word starting the next stay two words.
    QString s;
    s.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (lineEnd) {
            if (!inBreak) {
                while (!s.isEmpty() && isLineBlank(s.back())) s.chop(1);
                s.append(QLatin1Char(' '));
            }
            inBreak = true;
            continue;
        }
        if (inBreak && isLineBlank(c)) continue;
        inBreak = false;
        s.append(c);
    }
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    return s;
}

namespace {

// The value of attribute `name` in a tag's text (what follows the tag's name), found
// wherever it stands among the attributes, with blanks around "=" and the value
// quoted or not: <P Class=KRCC>, <P ID=x class="ENUSCC">, <SYNC End=2 Start = '1'>.
// Nothing when the tag has no such attribute; empty when it has no value.
std::optional<QString> attributeValue(QStringView tag, QLatin1String name) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = tag.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0) return std::nullopt;
        from = at + name.size();
        const QChar before = at > 0 ? tag.at(at - 1) : QChar(u' ');
        if (!isBlank(before) && before != u'"' && before != u'\'') continue;  // part of another word
        qsizetype p = from;
        while (p < tag.size() && isBlank(tag.at(p))) ++p;
        if (p >= tag.size() || tag.at(p) != u'=') continue;
        ++p;
        while (p < tag.size() && isBlank(tag.at(p))) ++p;
        if (p < tag.size() && (tag.at(p) == u'"' || tag.at(p) == u'\'')) {
            const QChar quote = tag.at(p++);
            qsizetype close = tag.indexOf(quote, p);
            if (close < 0) close = tag.size();
            return tag.mid(p, close - p).trimmed().toString();
        }
        qsizetype end = p;
        while (end < tag.size() && !isBlank(tag.at(end)) && tag.at(end) != u'>' && tag.at(end) != u'/') ++end;
        return tag.mid(p, end - p).toString();
    }
}

// Adds a line to a cue's text, a SAMI line break between (nothing is added for a line
// with nothing to show).
void appendLine(QString& text, const QString& line) {
    if (SubtitleMarkup::isBlank(line)) return;
    if (!SubtitleMarkup::isBlank(text)) text.append(QLatin1String("\\n"));
    else text.clear();
    text.append(line);
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isTagNameChar(QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

QStringList ZTSubTitle::parsedSTYLE(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String("<P CLASS="), 0, Qt::CaseInsensitive);
    if (at < 0) return {QStringLiteral("noClass")};
    const qsizetype close = text.indexOf(QLatin1Char('>'), at);
    const QStringView tag = QStringView(text).mid(at + 2, close < 0 ? -1 : close - at - 2);
    // "<P CLASS=>": a class of nothing, which no paragraph has.
    const std::optional<QString> chosen = attributeValue(tag, QLatin1String("CLASS"));
    if (!chosen || chosen->isEmpty()) return {};
    return {*chosen};
}

std::optional<int64_t> ZTSubTitle::parsedSYNC(const QString& tagText) {
    // A START value may be followed by anything ("1000ms"); it must begin with a
    // number.
    const std::optional<QString> value = attributeValue(tagText, QLatin1String("START"));
    if (!value) return std::nullopt;
    return leadingInteger(*value);
}

bool ZTSubTitle::parsedP(const QString& tagText, const QStringList& chosen) {
    const std::optional<QString> cls = attributeValue(tagText, QLatin1String("CLASS"));
    // "CLASS=" with nothing after it belongs to no class at all.
    if (cls && cls->isEmpty()) return false;
    // Class names are matched as players match them, whatever their case.
    return !chosen.isEmpty() && chosen.front().compare(cls.value_or(QStringLiteral("noClass")), Qt::CaseInsensitive) == 0;
}

QString ZTSubTitle::parsedFONT(const QString& tagText) {
    // Colours are not kept: the store has no place for them.
    if (const std::optional<QString> color = attributeValue(tagText, QLatin1String("COLOR"))) parsedCOLOR(*color);
    return QString(QLatin1String(""));
}

QString ZTSubTitle::parsedCOLOR(const QString&) { return QString(QLatin1String("")); }

void ZTSubTitle::parsedSMI(const QString& input) {
    const QString text = stringRepresentationAsSMI(input);
    if (text.isEmpty()) return;
    const QStringList chosen = parsedSTYLE(text);
    qsizetype p = text.indexOf(QLatin1String("<SYNC"), 0, Qt::CaseInsensitive);
    if (p < 0) return;

    // The SYNC block being read: its paragraphs of the chosen class make its text.
    struct Block {
        int64_t start = 0;
        QString preText;     // text before the block's first paragraph
        QString paragraph;   // the paragraph being read
        QString chosenText;  // the chosen class's paragraphs read so far
        bool sawP = false;
        bool inChosen = false;
        bool holdsChosen = false;
    };
    std::optional<Block> block;
    // The cue of the chosen class that is on screen: it lasts until the next block
    // that holds the chosen class, so blocks of other classes in between don't end it.
    struct Open {
        int64_t start;
        QString text;
    };
    std::optional<Open> open;
    // A block without any paragraph belongs to the class of the last paragraph.
    bool lastPMatched = true;

    const auto endParagraph = [&] {
        if (!block) return;
        if (!block->sawP) block->preText.append(block->paragraph);
        else if (block->inChosen) appendLine(block->chosenText, block->paragraph);
        block->paragraph.clear();
    };
    const auto endBlock = [&] {
        if (!block) return;
        endParagraph();
        // Text before a block's first paragraph is not part of any paragraph.
        const bool holds = block->sawP ? block->holdsChosen : lastPMatched;
        if (!holds) return;
        const QString blockText = block->sawP ? block->chosenText : block->preText;
        // A block at the very time of the cue on screen adds to it: no cue ends where
        // it starts.
        if (open && open->start == block->start) {
            appendLine(open->text, blockText);
            return;
        }
        if (open) addSamiEntry(open->text, open->start, block->start);
        open = Open{block->start, blockText};
    };

    const qsizetype n = text.size();
    while (p < n) {
        if (text.at(p) != u'<') {
            qsizetype next = text.indexOf(QLatin1Char('<'), p);
            if (next < 0) next = n;
            if (block) block->paragraph.append(QStringView(text).mid(p, next - p));
            p = next;
            continue;
        }
        if (QStringView(text).mid(p).startsWith(QLatin1String("<!--"))) {
            const qsizetype close = text.indexOf(QLatin1String("-->"), p + 4);
            p = close < 0 ? n : close + 3;
            continue;
        }
        qsizetype q = p + 1;
        const bool closing = q < n && text.at(q) == u'/';
        if (closing) ++q;
        const qsizetype nameStart = q;
        // A tag's name starts with a letter ("<3" is text).
        if (q < n && isAsciiLetter(text.at(q))) ++q;
        if (q > nameStart)
            while (q < n && isTagNameChar(text.at(q))) ++q;
        const bool declaration = !closing && q == nameStart && q < n && (text.at(q) == u'!' || text.at(q) == u'?');
        if (q == nameStart && !declaration) {
            // Not a tag ("I <3 you"): text.
            if (block) block->paragraph.append(QLatin1Char('<'));
            ++p;
            continue;
        }
        const QStringView name = QStringView(text).mid(nameStart, q - nameStart);
        const qsizetype close = text.indexOf(QLatin1Char('>'), q);
        const QString tagText = text.mid(q, close < 0 ? -1 : close - q);
        p = close < 0 ? n : close + 1;
        const auto is = [&](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
        if (!closing && is("SYNC")) {
            // A SYNC without a time (or with a damaged one) neither ends the block nor
            // starts one.
            const std::optional<int64_t> start = parsedSYNC(tagText);
            if (!start || *start < 0 || double(*start) / 1000.0 > kMaxSeconds) continue;
            endBlock();
            block = Block{*start, {}, {}, {}, false, false, false};
        } else if (!closing && is("P")) {
            const bool match = parsedP(tagText, chosen);
            lastPMatched = match;
            if (!block) continue;
            endParagraph();
            block->sawP = true;
            block->inChosen = match;
            block->holdsChosen = block->holdsChosen || match;
        } else if (is("BR")) {
            if (block) block->paragraph.append(QLatin1String("\\n"));
        }
        // Every other tag (closing P and SYNC, BODY, FONT, B, I, SPAN, RUBY...) is
        // markup, not text.
    }
    // The last block ends the cue before it; having no end itself, it never becomes
    // an entry.
    endBlock();
    storeParsedEntries();
}

void ZTSubTitle::addSamiEntry(const QString& text, int64_t startMs, int64_t endMs) {
    QString shown = SubtitleMarkup::decodeEntities(SubtitleMarkup::stripOverrideBlocks(removeInvalidString(text)));
    shown = SubtitleMarkup::trimLines(shown, QLatin1Char('\r'), true);
    if (SubtitleMarkup::isBlank(shown)) return;
    addEntry(shown, double(static_cast<float>(double(startMs) / 1000.0)), double(static_cast<float>(double(endMs) / 1000.0)));
}

// ---- Clean-up -----------------------------------------------------------------------

QString ZTSubTitle::removeInvalidString(const QString& text) {
    QString s = text;
    while (s.contains(QLatin1String("\\n"), Qt::CaseInsensitive))
        s.replace(QLatin1String("\\n"), QLatin1String("\r"), Qt::CaseInsensitive);
    s.replace(QLatin1String(" <SAMI><HEAD>"), QString(), Qt::CaseInsensitive);
    return s;
}
