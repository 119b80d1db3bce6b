/*
 * Presents a list of ZTItem records as a flat Qt table whose columns follow the order of the key
 * table below. setItems and itemChanged keep a per-thumbnail-path picture version in
 * m_pictureVersions, and views get that version with the path through the ImageUID and
 * ImageVersion roles. The model does not edit items itself: setData and the editable flag depend
 * on the m_cellEdit callback. Drags carry only a few identifying fields of each selected movie.
 */
#include "ItemsModel.h"

#include "ContentTexts.h"
#include "DragTypes.h"
#include "ImageBrowserView.h"
#include "Text.h"
#include "ZTFunctions.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace {
// Indexed by column number, so the order must match the column enum from Name to Format; the same
// keys are used to look up the localized header texts.
const char* const kColumnKeys[ItemsModel::ColumnCount] = {"Name",        "Duration",     "Rating",    "Description", "DateCreated",
                                                          "DateModified", "FrameSize", "Size",        "Format"};
}

QString ItemsModel::columnKey(int column)
{
    // Any column outside the table gives an empty key.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumnKeys[column]) : QString();
}

int ItemsModel::columnForKey(const QString& key)
{
    // Linear search that reverses columnKey; an unknown key gives -1.
    for (int c = 0; c < ColumnCount; ++c)
        if (key == QLatin1String(kColumnKeys[c]))
            return c;
    return -1;
}

void ItemsModel::setItems(const QList<ZTItem>& givenItems)
{
    // The items of a new list are fresh copies whose picture versions start again; a
    // thumbnail that was replaced under the same path (a relinked movie, new artwork)
    // must keep its newer version, or the cache hands back what it held for the old one.
    QList<ZTItem> items = givenItems;
    for (ZTItem& item : items) {
        // operator[] inserts zero for a path not seen before, so on its first sighting an item
        // keeps its own version. For example, a stored 3 and an item version 1 both become 3.
        unsigned& known = m_pictureVersions[item.thumbPath()];
        known = std::max(known, item.imageVersion());
        item.setImageVersion(known);
    }
    // A change in size is signalled only as rows removed from or added at the tail, and the rows
    // both lists share are then reported through dataChanged. For example, going from 5 rows to 3
    // removes rows 3 to 4 and then refreshes rows 0 to 2.
    const int oldCount = count(), newCount = int(items.size());
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_items = items;
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_items = items;
        endInsertRows();
    } else {
        // With equal counts there is no change in structure, so only dataChanged below is emitted.
        m_items = items;
    }
    const int common = std::min(oldCount, newCount);
    if (common > 0)
        emit dataChanged(index(0, 0), index(common - 1, ColumnCount - 1));
}

void ItemsModel::itemChanged(int row, bool newPicture)
{
    // Rows outside the list are ignored without a signal.
    if (row < 0 || row >= count())
        return;
    if (newPicture) {
        unsigned& known = m_pictureVersions[m_items[row].thumbPath()];
        // The new version is one past the larger of the stored and the item's version, so it
        // always increases. For example, stored 4 and item 2 give 5.
        known = std::max(known, m_items[row].imageVersion()) + 1;
        m_items[row].setImageVersion(known);
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ItemsModel::allItemsChanged()
{
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, ColumnCount - 1));
}

int ItemsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

int ItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ItemsModel::cellText(const ZTItem& item, int column)
{
    // An unknown column falls through to an empty string.
    switch (column) {
    case Name: return item.itemName();
    case Duration: return item.durationAsString();
    case Rating: return ContentTexts::starText(item.itemDict().value(QStringLiteral("Rating")).toDouble());
    case Description: return item.itemDict().value(QStringLiteral("Description")).toString();
    case DateCreated: return ContentTexts::dateText(item.dateCreated());
    case DateModified: return ContentTexts::dateText(item.dateModified());
    // Gives, for example, "1920 x 1080".
    case FrameSize: return QStringLiteral("%1 x %2").arg(QString::number(item.width()), QString::number(item.height()));
    case Size: return ZTFormattedFileSizeWithBytes(item.size().toDouble());
    case Format: return item.format();
    }
    return QString();
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const
{
    // The column is not checked here, because cellText gives an empty string for an unknown
    // column.
    if (!index.isValid() || index.row() >= count())
        return {};
    const ZTItem& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Shown on one line; editing (below) gets the whole text.
        return textForOneLine(cellText(item, index.column()));
    case Qt::EditRole:
        // Only Name and Description return edit text, which matches the columns that flags makes
        // editable.
        return index.column() == Name || index.column() == Description ? cellText(item, index.column()) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == Description ? textForOneLine(cellText(item, Description)) : QVariant();
    // The thumbnail path together with ImageVersion tells the browser whether a cached picture is
    // still current.
    case ImageBrowserRole::ImageUID:
        return item.thumbPath();
    case ImageBrowserRole::ImageVersion:
        return item.imageVersion();
    case ImageBrowserRole::Subtitle:
        return ContentTexts::starText(item.itemDict().value(QStringLiteral("Rating")).toDouble());
    case ImageBrowserRole::LabelText:
        // A movie whose file is gone says so on its thumbnail at once, not only when
        // selected; asked as it is drawn, so a relinked movie shows its time again.
        return QFileInfo::exists(item.moviePath()) ? item.durationAsString() : ZTLocalizedString("MovieMissingBadge");
    case ImageBrowserRole::Kind:
        return int(ImageBrowserCellKind::Movie);
    }
    return {};
}

QVariant ItemsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return ZTLocalizedString(columnKey(section));
    return {};
}

Qt::ItemFlags ItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    // A cell is editable only when an edit callback is set, and only in the Name or Description
    // column.
    if (m_cellEdit && (index.column() == Name || index.column() == Description))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || role != Qt::EditRole || !m_cellEdit)
        return false;
    // The callback decides whether the edit is accepted, and its answer is returned.
    return m_cellEdit(index.row(), index.column(), value.toString());
}

QStringList ItemsModel::mimeTypes() const
{
    return {DragTypes::ZTDragAndDropMedia};
}

QMimeData* ItemsModel::mimeData(const QModelIndexList& indexes) const
{
    // Only what the source list reads of a dragged movie, in ascending row order; the
    // full records of thousands of movies would be megabytes made at drag start.
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.row() < count())
            rows << i.row();
    // A selection gives one index per column of each row, so sorting and then removing duplicates
    // leaves each row once. For example, rows 7, 2, 7 become 2, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // If no index is valid, no drag data is made.
    if (rows.isEmpty())
        return nullptr;
    Value records = Value::array();
    for (int r : rows) {
        const Value record = m_items[r].itemDict();
        Value slim = Value::dict();
        for (const char* key : {"ID", "PID", "Type", "MovieTrailer"}) {
            const Value v = record.value(QLatin1String(key));
            // Keys that are absent or null are left out of the slim record.
            if (!v.isNull())
                slim.set(QLatin1String(key), v);
        }
        records.append(slim);
    }
    // Following Qt's convention, whoever calls mimeData takes ownership of the returned object.
    auto* data = new QMimeData;
    DragTypes::setValue(data, DragTypes::ZTDragAndDropMedia, records);
    return data;
}
