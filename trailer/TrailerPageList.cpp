/*
 * Applies the page list rules as free functions over a Value array. A selection is first sorted,
 * stripped of duplicates and checked for range and ends. Rows are then removed or moved from the
 * highest index down, so lower indexes stay valid. New elements take their defaults from the
 * folder's theme, item and movie size, and dragged elements travel as an XML property list.
 */
#include "trailer/TrailerPageList.h"

#include "trailer/TrailerFolder.h"

#include "platform/Plist.h"
#include "utilities/ZTWebElements.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace TrailerPageList {

namespace {

// Sorting and dropping duplicates lets callers walk the rows backwards without taking one row out
// twice.
QVector<int> sortedUnique(QVector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

bool isEnd(const Value& element) {
    const QString kind = element["kind"].toString();
    return kind == QLatin1String("header") || kind == QLatin1String("footer");
}

Value newElement(int tag, const TrailerFolder& folder) {
    const int theme = folder.themeIndex();
    const ZTItem item = folder.item();
    switch (tag) {
    case AddTitle: {
        Value e = ZTTitleElement(theme);
        if (!item.rated().isEmpty()) {
            e.set(QStringLiteral("showRated"), true);
            e.set(QStringLiteral("rated"), item.rated());
        }
        return e;
    }
    case AddPoster: {
        Value e = ZTPosterElement(theme);
        // The poster is referenced only when the item has a trailer folder and a poster.png file
        // exists in it.
        const QString poster = item.trailerPath() + QStringLiteral("/poster.png");
        if (!item.trailerPath().isEmpty() && QFileInfo(poster).isFile()) e.set(QStringLiteral("posterpath"), poster);
        return e;
    }
    case AddMovie: {
        // For a natural size of 853.33 by 479.6, the box gets 853 by 480.
        Value e = ZTMovieBoxElement(theme);
        // Rounded as the exporter rounds the converted movie's size, so page and movie agree.
        e.set(QStringLiteral("width"), static_cast<long long>(std::lround(folder.naturalSize().width())));
        e.set(QStringLiteral("height"), static_cast<long long>(std::lround(folder.naturalSize().height())));
        return e;
    }
    case AddStoryboard: return ZTStoryboardElement(theme);
    case AddCustom: return ZTCustomElement(theme);
    default: return Value();
    }
}

int insertElement(Value& list, const Value& element) {
    // For [header, title, footer] the index is 2, so the new element lands just before the footer.
    const int index = list.isEmpty() ? 0 : int(list.size()) - 1;
    list.insert(size_t(index), element);
    return index;
}

QVector<int> removableIndexes(const Value& list, const QVector<int>& selection) {
    QVector<int> out;
    for (int i : sortedUnique(selection))
        if (i >= 0 && i < int(list.size()) && !isEnd(list.at(size_t(i)))) out << i;
    return out;
}

int removeElements(Value& list, const QVector<int>& selection) {
    const QVector<int> rows = removableIndexes(list, selection);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) list.removeAt(size_t(*it));
    return int(rows.size());
}

QVector<int> draggableIndexes(const Value& list, const QVector<int>& selection) {
    QVector<int> out;
    // Row 0 and the last row are excluded by position as well as by kind, so a list whose ends are
    // misplaced still keeps its first and last rows fixed.
    const int last = int(list.size()) - 1;
    for (int i : sortedUnique(selection))
        if (i > 0 && i < last && !isEnd(list.at(size_t(i)))) out << i;
    return out;
}

QByteArray dragData(const Value& list, const QVector<int>& selection) {
    const QVector<int> rows = draggableIndexes(list, selection);
    if (rows.isEmpty()) return QByteArray();
    Value dragged = Value::array();
    for (int i : rows) dragged.append(list.at(size_t(i)));
    return Plist::toXml(dragged);
}

// For [header, a, b, footer] a drop may land at 1, 2 or 3; at 3 it goes just before the footer.
bool canDropAt(const Value& list, int index) { return index >= 1 && index < int(list.size()); }

QVector<int> moveElements(Value& list, const QVector<int>& selection, int index) {
    if (!canDropAt(list, index)) return {};
    const QVector<int> rows = draggableIndexes(list, selection);
    if (rows.isEmpty()) return {};
    // Taken out from the highest row down; every row taken above the drop point moves it up.
    QVector<Value> held;
    // Example: [H, A, B, C, F] with rows {1, 2} dropped at 4. Taking out B and then A lowers the
    // index to 2 and leaves [H, C, F]; inserting gives [H, C, A, B, F] and the rows {2, 3}.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        held.prepend(list.at(size_t(*it)));
        list.removeAt(size_t(*it));
        if (*it < index) --index;
    }
    // Never before the header nor after the footer.
    index = std::clamp(index, list.isEmpty() ? 0 : 1, std::max(int(list.size()) - 1, 0));
    QVector<int> placed;
    for (int k = 0; k < held.size(); ++k) {
        list.insert(size_t(index + k), held[k]);
        placed << index + k;
    }
    return placed;
}

void applyTheme(Value& list, int theme) {
    // The theme is clamped once, so every element receives the same number.
    const int t = ZTClampWebTheme(theme);
    for (size_t i = 0; i < list.size(); ++i) {
        Value e = list.at(i);
        e.set(QStringLiteral("type"), t);
    }
}

}  // namespace TrailerPageList
