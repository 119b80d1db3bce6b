#include "app/content/ItemsModel.h"

#include "app/content/ContentTexts.h"
#include "library/DragTypes.h"
#include "views/ImageBrowserView.h"
#include "platform/FolderWatch.h"
#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QGuiApplication>
#include <QMimeData>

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

ItemsModel::ItemsModel(QObject* parent) : QAbstractTableModel(parent), m_folders(new FolderWatch(this))
{
    connect(m_folders, &FolderWatch::directoryChanged, this, [this](const QString& folder) { checkAgain(folder); });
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
    return movieIsHere(row) ? l.durationText : ZTLocalizedString("MovieMissingBadge");
}

std::chrono::milliseconds ItemsModel::answerLimit()
{
    return std::chrono::seconds(3);
}

ItemsModel::Presence ItemsModel::moviePresence(int row) const
{
    if (row < 0 || row >= count())
        return Presence::Unknown;
    CellLook& l = look(row);
    const ZTItem& item = m_items[row];
    const QString raw = storedPath(item, QStringLiteral("MoviePath"));
    if (!l.movieKnown || raw != l.movieRaw || raw.isNull() != l.movieRaw.isNull()) {
        l.movieRaw = raw;
        l.movie = raw.isNull() ? QString() : StandardPaths::expandTilde(raw);
        l.movieKnown = true;
        l.asked = false;
    }
    if (l.movie.isEmpty())
        return Presence::Gone;
    if (!l.asked) {
        // Once, as the cell is first drawn; afterwards the folder's changes, the program
        // becoming active and new items ask again. Never here: painting must not wait.
        l.asked = true;
        ask({l.movie});
    }
    return m_known.value(l.movie, Presence::Unknown);
}

void ItemsModel::ask(const QStringList& movies) const
{
    // A bound on the watches a library of movies in thousands of folders takes; rows
    // beyond it are still checked again when the program becomes active.
    constexpr int kMostFolders = 512;
    for (const QString& movie : movies) {
        m_toAsk.insert(movie);
        const QString folder = folderOf(movie);
        if (!folder.isEmpty() && !m_watched.contains(folder) && m_watched.size() < kMostFolders) {
            m_watched.insert(folder);
            m_toAsk.insert(folder);
        }
    }
    if (m_askQueued || m_toAsk.isEmpty())
        return;
    m_askQueued = true;
    QMetaObject::invokeMethod(const_cast<ItemsModel*>(this), [this] { askNow(); }, Qt::QueuedConnection);
}

void ItemsModel::askNow() const
{
    m_askQueued = false;
    const QStringList paths(m_toAsk.cbegin(), m_toAsk.cend());
    m_toAsk.clear();
    auto* self = const_cast<ItemsModel*>(this);
    PathPresence::ask(paths, self, [self](const QHash<QString, PathPresence::Found>& answers) { self->takeAnswers(answers); },
                      answerLimit());
}

void ItemsModel::takeAnswers(const QHash<QString, PathPresence::Found>& answers)
{
    QSet<QString> changed;
    for (auto a = answers.cbegin(); a != answers.cend(); ++a) {
        if (m_watched.contains(a.key())) {
            // A folder of the movies shown: watched once it answered as one. Its drive
            // answered a moment ago, but may have fallen asleep since: the watch looks the
            // folder up on a thread of its own.
            if (a->answered && a->isDir && !m_folders->directories().contains(a.key()))
                m_folders->addPath(a.key());
            continue;
        }
        // A drive that did not answer in time: silent for now, asked again later.
        const Presence now = !a->answered ? Presence::Silent : a->exists ? Presence::Here : Presence::Gone;
        Presence& known = m_known[a.key()];
        if (known != now) {
            known = now;
            changed.insert(a.key());
        }
    }
    if (changed.isEmpty())
        return;
    // The drawn rows of the movies whose answer changed get their new label.
    for (int r = 0; r < m_looks.size(); ++r) {
        const CellLook& l = m_looks[r];
        if (l.asked && changed.contains(l.movie)) {
            const QModelIndex cell = index(r, 0);
            emit dataChanged(cell, cell, {ImageBrowserRole::LabelText});
        }
    }
}

void ItemsModel::checkAgain(const QString& folder)
{
    QStringList movies;
    for (const CellLook& l : std::as_const(m_looks))
        if (l.asked && !l.movie.isEmpty() && (folder.isEmpty() || folderOf(l.movie) == folder))
            movies << l.movie;
    if (!movies.isEmpty())
        ask(movies);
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
