#include "app/content/ItemsModel.h"

#include "app/content/ContentTexts.h"
#include "library/DragTypes.h"
#include "views/ImageBrowserView.h"
#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const char* const kColumnKeys[ItemsModel::ColumnCount] = {"Name",        "Duration",     "Rating",    "Description", "DateCreated",
                                                          "DateModified", "FrameSize", "Size",        "Format"};
}

QString ItemsModel::columnKey(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kColumnKeys[column]) : QString();
}

ItemsModel::ItemsModel(QObject* parent) : QAbstractTableModel(parent), m_folders(new QFileSystemWatcher(this))
{
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) { checkAgain(folder); });
    // Back from the file manager or a disk mounted meanwhile: every drawn movie again.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkMoviesAgain();
        });
}

int ItemsModel::columnForKey(const QString& key)
{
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
        unsigned& known = m_pictureVersions[item.thumbPath()];
        known = std::max(known, item.imageVersion());
        item.setImageVersion(known);
    }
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
        m_items = items;
    }
    forgetLooks();
    const int common = std::min(oldCount, newCount);
    if (common > 0)
        emit dataChanged(index(0, 0), index(common - 1, ColumnCount - 1));
}

void ItemsModel::itemChanged(int row, bool newPicture)
{
    if (row < 0 || row >= count())
        return;
    if (newPicture) {
        unsigned& known = m_pictureVersions[m_items[row].thumbPath()];
        known = std::max(known, m_items[row].imageVersion()) + 1;
        m_items[row].setImageVersion(known);
    }
    if (row < m_looks.size())
        m_looks[row] = CellLook();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ItemsModel::allItemsChanged()
{
    forgetLooks();
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, ColumnCount - 1));
}

int ItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ItemsModel::cellText(const ZTItem& item, int column)
{
    switch (column) {
    case Name: return item.itemName();
    case Duration: return item.durationAsString();
    case Rating: return ContentTexts::starText(item.itemDict().value(QStringLiteral("Rating")).toDouble());
    case Description: return item.itemDict().value(QStringLiteral("Description")).toString();
    case DateCreated: return ContentTexts::dateText(item.dateCreated());
    case DateModified: return ContentTexts::dateText(item.dateModified());
    case FrameSize: return QStringLiteral("%1 x %2").arg(QString::number(item.width()), QString::number(item.height()));
    case Size: return ZTFormattedFileSizeWithBytes(item.size().toDouble());
    case Format: return item.format();
    }
    return QString();
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ZTItem& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Shown on one line; editing (below) gets the whole text.
        return textForOneLine(cellText(item, index.column()));
    case Qt::EditRole:
        return index.column() == Name || index.column() == Description ? cellText(item, index.column()) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == Description ? textForOneLine(cellText(item, Description)) : QVariant();
    case ImageBrowserRole::ImageUID:
        return thumbPathOf(index.row());
    case ImageBrowserRole::ImageVersion:
        return item.imageVersion();
    case ImageBrowserRole::Subtitle:
        return subtitleOf(index.row());
    case ImageBrowserRole::LabelText:
        // A movie whose file is gone says so on its thumbnail at once, not only when
        // selected, and shows its time again once its file is back.
        return labelOf(index.row());
    case ImageBrowserRole::Kind:
        return int(ImageBrowserCellKind::Movie);
    }
    return {};
}

namespace {
// A path as the record stores it; null when it holds none.
QString storedPath(const ZTItem& item, const QString& key)
{
    const Value v = item.itemDict().value(key);
    return v.isString() ? v.toString() : QString();
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QString();
}
}

ItemsModel::CellLook& ItemsModel::look(int row) const
{
    if (m_looks.size() != m_items.size())
        m_looks.resize(m_items.size());
    return m_looks[row];
}

void ItemsModel::forgetLooks()
{
    m_looks.clear();
    m_looks.resize(m_items.size());
    ++m_looksGeneration;
}

QString ItemsModel::thumbPathOf(int row) const
{
    CellLook& l = look(row);
    const QString raw = storedPath(m_items[row], QStringLiteral("ThumbPath"));
    if (!l.thumbKnown || raw != l.thumbRaw || raw.isNull() != l.thumbRaw.isNull()) {
        l.thumbRaw = raw;
        l.thumb = raw.isNull() ? QString() : StandardPaths::expandTilde(raw);
        l.thumbKnown = true;
    }
    return l.thumb;
}

QString ItemsModel::subtitleOf(int row) const
{
    CellLook& l = look(row);
    const double rating = m_items[row].itemDict().value(QStringLiteral("Rating")).toDouble();
    if (!l.starsKnown || rating != l.rating) {
        l.rating = rating;
        l.stars = ContentTexts::starText(rating);
        l.starsKnown = true;
    }
    return l.stars;
}

bool ItemsModel::movieIsHere(int row) const
{
    return row >= 0 && row < count() && presenceOf(row) == CellLook::Here;
}

QString ItemsModel::labelOf(int row) const
{
    CellLook& l = look(row);
    const ZTItem& item = m_items[row];
    const float duration = item.duration();
    if (!l.durationKnown || duration != l.duration) {
        l.duration = duration;
        l.durationText = item.durationAsString();
        l.durationKnown = true;
    }
    return presenceOf(row) == CellLook::Here ? l.durationText : ZTLocalizedString("MovieMissingBadge");
}

ItemsModel::CellLook::Presence ItemsModel::presenceOf(int row) const
{
    CellLook& l = look(row);
    const ZTItem& item = m_items[row];
    const QString raw = storedPath(item, QStringLiteral("MoviePath"));
    if (!l.movieKnown || raw != l.movieRaw || raw.isNull() != l.movieRaw.isNull()) {
        l.movieRaw = raw;
        l.movie = raw.isNull() ? QString() : StandardPaths::expandTilde(raw);
        l.movieKnown = true;
        l.presence = CellLook::Unchecked;
    }
    if (l.presence == CellLook::Unchecked) {
        // Once, as the cell is first drawn; afterwards the folder's changes, the program
        // becoming active and new items ask again.
        l.presence = QFileInfo::exists(l.movie) ? CellLook::Here : CellLook::Gone;
        watchFolderOf(l.movie);
    }
    return l.presence;
}

void ItemsModel::watchFolderOf(const QString& moviePath) const
{
    // A bound on the watches a library of movies in thousands of folders takes; rows
    // beyond it are still checked again when the program becomes active.
    constexpr int kMostFolders = 512;
    const QString folder = folderOf(moviePath);
    if (folder.isEmpty() || m_watched.contains(folder) || m_watched.size() >= kMostFolders)
        return;
    m_watched.insert(folder);
    if (QFileInfo(folder).isDir())
        m_folders->addPath(folder);
}

void ItemsModel::checkAgain(const QString& folder)
{
    struct Ask {
        int row;
        QString path;
        bool here = false;
    };
    auto asks = std::make_shared<std::vector<Ask>>();
    for (int r = 0; r < m_looks.size(); ++r) {
        const CellLook& l = m_looks[r];
        if (l.presence != CellLook::Unchecked && (folder.isEmpty() || folderOf(l.movie) == folder))
            asks->push_back({r, l.movie});
    }
    if (asks->empty())
        return;
    const quint64 generation = m_looksGeneration;
    QPointer<ItemsModel> self(this);
    QThreadPool::globalInstance()->start([asks, generation, self] {
        for (Ask& a : *asks)
            a.here = QFileInfo::exists(a.path);
        QMetaObject::invokeMethod(
            self,
            [asks, generation, self] {
                if (!self || generation != self->m_looksGeneration)
                    return;  // a new item list asks for itself
                for (const Ask& a : *asks) {
                    if (a.row >= self->m_looks.size())
                        continue;
                    CellLook& l = self->m_looks[a.row];
                    const auto now = a.here ? CellLook::Here : CellLook::Gone;
                    if (l.presence == CellLook::Unchecked || l.movie != a.path || l.presence == now)
                        continue;
                    l.presence = now;
                    const QModelIndex cell = self->index(a.row, 0);
                    emit self->dataChanged(cell, cell, {ImageBrowserRole::LabelText});
                }
            },
            Qt::QueuedConnection);
    });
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
    if (m_cellEdit && (index.column() == Name || index.column() == Description))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= count() || role != Qt::EditRole || !m_cellEdit)
        return false;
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
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return nullptr;
    Value records = Value::array();
    for (int r : rows) {
        const Value record = m_items[r].itemDict();
        Value slim = Value::dict();
        for (const char* key : {"ID", "PID", "Type", "MovieTrailer"}) {
            const Value v = record.value(QLatin1String(key));
            if (!v.isNull())
                slim.set(QLatin1String(key), v);
        }
        records.append(slim);
    }
    auto* data = new QMimeData;
    DragTypes::setValue(data, DragTypes::ZTDragAndDropMedia, records);
    return data;
}
