#pragma once
// The drag types of the library's own drags (source list, content pane, keyword
// window), as MIME types of QMimeData, and their payloads.
//
// Library and media payloads are property lists of node or movie records. They only
// ever mean something inside this program: a drop from another program carrying one
// of these types is refused by the receiver (check QDropEvent::source()), so data a
// stranger wrote is never taken for library data. Files travel as text/uri-list, and
// only local files are taken from it.
#include "library/MetadataLists.h"
#include "platform/Plist.h"
#include "platform/Value.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace DragTypes {

// A dragged source-list node (spelled so; the receiver uses the node it remembered).
inline const QString ZTDragAndDropLibary = QStringLiteral("application/x-marquetide-ZTDragAndDropLibary");
// An array of movie records (copies) of the dragged content-pane items.
inline const QString ZTDragAndDropMedia = QStringLiteral("application/x-marquetide-ZTDragAndDropMedia");
// A dragged keyword of the keyword window.
inline const QString ZTDragAndDropKeyword = QStringLiteral("application/x-marquetide-ZTDragAndDropKeyword");
// Rows of the playlist being reordered.
inline const QString ZTDragAndDropPlaylist = QStringLiteral("application/x-marquetide-ZTDragAndDropPlaylist");
// Files and folders of the file manager and other programs.
inline const QString FileNames = QStringLiteral("text/uri-list");

// Writes `value` as the payload of `type`.
inline void setValue(QMimeData* data, const QString& type, const Value& value) {
    data->setData(type, Plist::toXml(value));
}

// The payload of `type`; null when absent or unreadable.
inline Value value(const QMimeData* data, const QString& type) {
    if (!data || !data->hasFormat(type)) return Value();
    Plist::ReadResult r = Plist::parse(data->data(type));
    return r.error.isEmpty() ? r.value : Value();
}

// The dragged movie records; an empty array when there are none.
inline Value mediaRecords(const QMimeData* data) {
    const Value v = value(data, ZTDragAndDropMedia);
    Value out = Value::array();
    if (v.isArray())
        for (const Value& record : *v.arrayStorage())
            if (record.isDict()) out.append(record);
    return out;
}

// Bounds of a keyword drag: any program can offer the type, so its payload is checked
// before it is parsed and before anything is stored.
inline constexpr qsizetype kMaxKeywordPayloadBytes = 256 * 1024;
inline constexpr qsizetype kMaxKeywordCount = 1000;
inline constexpr qsizetype kMaxKeywordLength = 255;

// The dragged keywords, in payload order. Empty (the drop is refused) unless the payload
// is a small array of non-empty strings none of which holds a comma or a line break:
// keywords are stored joined by commas, so such a keyword would be split into others.
inline QStringList keywords(const QMimeData* data) {
    if (!data || !data->hasFormat(ZTDragAndDropKeyword)) return {};
    const QByteArray bytes = data->data(ZTDragAndDropKeyword);
    if (bytes.isEmpty() || bytes.size() > kMaxKeywordPayloadBytes) return {};
    const Plist::ReadResult r = Plist::parse(bytes);
    if (!r.error.isEmpty() || !r.value.isArray() || r.value.size() == 0 || qsizetype(r.value.size()) > kMaxKeywordCount)
        return {};
    QStringList out;
    for (const Value& v : *r.value.arrayStorage()) {
        if (!v.isString()) return {};
        const QString word = v.toString();
        if (word.size() > kMaxKeywordLength || !MetadataLists::isStorableName(word)) return {};
        out << word;
    }
    return out;
}

// The local paths of the dragged files; remote and other non-file addresses are left out.
inline QStringList localPaths(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) out << url.toLocalFile();
    return out;
}

}  // namespace DragTypes
