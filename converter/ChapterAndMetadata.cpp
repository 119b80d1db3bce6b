#include "converter/ChapterAndMetadata.h"
#include "platform/SafeFile.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace ChapterAndMetadata {

QString softwareText() { return QStringLiteral("Encoded by Marquetide (https://marquetide.org)"); }

std::vector<std::pair<QByteArray, QString>> metadataEntries(const Value& meta) {
    std::vector<std::pair<QByteArray, QString>> entries;
    if (!meta.isDict() || meta.isEmpty()) return entries;
    // The job's key, and the QuickTime metadata key ('mdta') its common key is
    // stored under, in the order they are written.
    static const std::pair<const char*, const char*> table[] = {
        {"kQTMetaDataCommonKeyArtist", "com.apple.quicktime.artist"},
        {"kQTMetaDataCommonKeyAlbum", "com.apple.quicktime.album"},
        {"kQTMetaDataCommonKeyAuthor", "com.apple.quicktime.author"},
        {"kQTMetaDataCommonKeyComment", "com.apple.quicktime.comment"},
        {"kQTMetaDataCommonKeyCopyright", "com.apple.quicktime.copyright"},
        {"kQTMetaDataCommonKeyDescription", "com.apple.quicktime.description"},
        {"kQTMetaDataCommonKeyDirector", "com.apple.quicktime.director"},
        {"kQTMetaDataCommonKeyInformation", "com.apple.quicktime.information"},
        {"kQTMetaDataCommonKeyKeywords", "com.apple.quicktime.keywords"},
        {"kQTMetaDataCommonKeyDisplayName", "com.apple.quicktime.displayname"},
        {"kQTMetaDataCommonKeyProducer", "com.apple.quicktime.producer"},
        {"kQTMetaDataCommonKeyGenre", "com.apple.quicktime.genre"},
    };
    for (const auto& [jobKey, movieKey] : table) {
        const Value v = meta.value(QString::fromLatin1(jobKey));
        // A value of another type has no text to store.
        if (v.isString()) entries.emplace_back(QByteArray(movieKey), v.toString());
    }
    entries.emplace_back(QByteArray("com.apple.quicktime.software"), softwareText());
    return entries;
}

std::vector<MovieExporter::Chapter> chapters(const Value& list, int32_t sourceTimeScale, int64_t durationValue) {
    std::vector<MovieExporter::Chapter> out;
    if (!list.isArray() || sourceTimeScale <= 0) return out;
    for (size_t i = 0; i < list.size(); ++i) {
        const Value entry = list.at(i);
        const Value time = entry.value(QStringLiteral("time"));
        // A chapter past the end would stretch the written movie's length to it.
        const bool pastTheEnd = durationValue > 0 && time.isNumber() && time.toInt64() >= durationValue;
        if (!entry.isDict() || !time.isNumber() || time.isBool() || time.toInt64() < 0 || pastTheEnd) {
            // Said in the log, so a chapter missing from the movie can be traced.
            std::fprintf(stderr, "MarquetideHelper: chapter %zu left out: %s\n", i + 1,
                         qPrintable(entry.debugString()));
            continue;
        }
        out.push_back({entry.value(QStringLiteral("title")).toString(), time.toInt64(), sourceTimeScale});
    }
    return out;
}

namespace {

// The width and height attributes of one movie element (from its table to the end of
// its object) that name the source's size, changed to the converted size.
QString fixUpMovieRegion(const QString& region, QSize source, QSize converted) {
    static const QRegularExpression attribute(QStringLiteral("(?<![\\w-])(width|height)(\\s*=\\s*\")(\\d+)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    const int controller = 16;  // the height the page adds for the controller bar
    QString result;
    int last = 0;
    auto it = attribute.globalMatch(region);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool width = m.captured(1).compare(QLatin1String("width"), Qt::CaseInsensitive) == 0;
        const int value = m.captured(3).toInt();
        int replacement = -1;
        if (width && value == source.width()) replacement = converted.width();
        if (!width && value == source.height()) replacement = converted.height();
        if (!width && value == source.height() + controller) replacement = converted.height() + controller;
        if (replacement < 0) continue;
        result += region.mid(last, m.capturedStart(3) - last);
        result += QString::number(replacement);
        last = m.capturedEnd(3);
    }
    result += region.mid(last);
    return result;
}

}  // namespace

QString fixUpMovieSize(const QString& html, QSize source, QSize converted) {
    if (source == converted) return html;
    static const QString marker = QStringLiteral("id=\"moviebox\"");
    // A page may hold several movie elements: each one shows the same movie.
    QString result;
    qsizetype done = 0;
    qsizetype box = html.indexOf(marker, 0, Qt::CaseInsensitive);
    while (box >= 0) {
        qsizetype start = html.lastIndexOf(QStringLiteral("<table"), box, Qt::CaseInsensitive);
        if (start < done) start = box;
        qsizetype end = html.indexOf(QStringLiteral("</object>"), box, Qt::CaseInsensitive);
        if (end < 0) end = html.indexOf(QStringLiteral("</div>"), box, Qt::CaseInsensitive);
        if (end < 0) end = html.size();
        result += html.mid(done, start - done);
        result += fixUpMovieRegion(html.mid(start, end - start), source, converted);
        done = end;
        box = html.indexOf(marker, std::max(end, box + 1), Qt::CaseInsensitive);
    }
    result += html.mid(done);
    return result;
}

bool fixUpWebPage(const QString& folder, QSize source, QSize converted) {
    const QString path = QDir(folder).filePath(QStringLiteral("index.html"));
    const SafeFile::ReadResult file = SafeFile::read(path, SafeFile::kTextLimit);
    if (!file.ok()) return false;
    const QByteArray& bytes = file.bytes;
    const QString text = QString::fromUtf8(bytes);
    // Not UTF-8: writing it back would garble the page.
    if (text.toUtf8() != bytes) return false;
    const QString fixed = fixUpMovieSize(text, source, converted);
    if (fixed == text) return true;
    return AtomicFile::write(path, fixed.toUtf8());
}

}  // namespace ChapterAndMetadata
