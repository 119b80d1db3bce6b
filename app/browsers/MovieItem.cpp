/*
 * Formats the grid items' titles and subtitles and keeps the list model the grid reads. setItems
 * replaces the items wholesale, and applyProbeAnswers then updates subtitles in place or removes
 * rows. After either, a table from probe number to row is rebuilt so later answers find their row.
 * When drags are enabled, the model offers items as local file URLs for copying.
 */
#include "app/browsers/MovieItem.h"

#include "views/ImageBrowserView.h"
#include "app/browsers/MovieProbes.h"
#include "utilities/ZTFunctions.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {
// h:mm:ss, or m:ss under an hour.
QString shortLength(qint64 ms) {
    // Rounds to the nearest second: 59,500 ms gives 60 s and shows 1:00, while 3,599,400 ms gives
    // 3599 s and stays 59:59.
    const qint64 s = (ms + 500) / 1000;
    return s >= 3600 ? QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                     : QString::asprintf("%lld:%02lld", s / 60, s % 60);
}
}  // namespace

QString MovieItem::imageTitle() const { return QFileInfo(mPath).fileName(); }

QString MovieItem::imageSubtitle() const {
    if (m_isFolder || m_size == FolderEntry::kSizeNotRead) return {};
    // A negative size other than the not-read marker is clamped here, so it shows as zero bytes.
    const QString size = ZTFormattedFileSizeWithBytes(double(std::max<qint64>(0, m_size)));
    if (m_durationMs < 0) return size;
    return ZTLocalizedString("SizeAndLength").arg(size, shortLength(m_durationMs));
}

void MovieItemModel::setItems(QVector<MovieItem> items) {
    beginResetModel();
    m_items = std::move(items);
    rebuildProbeRows();
    endResetModel();
}

void MovieItemModel::rebuildProbeRows() {
    // The table is sized by the highest probe number, so numbers need not be dense: items numbered
    // 0 and 5 give six slots, and slots 1 to 4 stay -1.
    int highest = -1;
    for (const MovieItem& item : m_items) highest = std::max(highest, item.probeId());
    m_rowOfProbeId.fill(-1, highest + 1);
    for (int row = 0; row < m_items.size(); ++row)
        if (m_items[row].probeId() >= 0) m_rowOfProbeId[m_items[row].probeId()] = row;
}

int MovieItemModel::rowOfProbeId(int id) const {
    return id >= 0 && id < m_rowOfProbeId.size() ? m_rowOfProbeId[id] : -1;
}

void MovieItemModel::applyProbeAnswers(const QVector<MovieProbeAnswer>& answers) {
    // The range starts empty (last below first), so no dataChanged is sent when no answer changes
    // a subtitle.
    int first = int(m_items.size()), last = -1;
    QVector<int> leaving;
    for (const MovieProbeAnswer& a : answers) {
        const int row = rowOfProbeId(a.id);
        if (row < 0) continue;
        if (!a.opens) {
            leaving << row;
            continue;
        }
        MovieItem& item = m_items[row];
        // A row counts as changed only when it gains its size or a length; an answer bringing
        // neither is left out of the repainted range.
        const bool sizeComes = item.size() == FolderEntry::kSizeNotRead;
        if (sizeComes) item.setSize(a.size);
        if (a.durationMs >= 0) item.setDurationMs(a.durationMs);
        else if (!sizeComes) continue;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first) emit dataChanged(index(first), index(last), {ImageBrowserRole::Subtitle});
    if (leaving.isEmpty()) return;
    // Runs of neighbouring rows leave together, from the end so the rows before stay put.
    std::sort(leaving.begin(), leaving.end(), std::greater<int>());
    for (int i = 0; i < leaving.size();) {
        int j = i;
        while (j + 1 < leaving.size() && leaving[j + 1] == leaving[j] - 1) ++j;
        const int from = leaving[j], to = leaving[i];
        beginRemoveRows({}, from, to);
        m_items.remove(from, to - from + 1);
        endRemoveRows();
        i = j + 1;
    }
    // Later items shifted up, so the table is rebuilt; the removed items' numbers now map to -1.
    rebuildProbeRows();
}

Qt::ItemFlags MovieItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (m_dragsFiles && index.isValid()) f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList MovieItemModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* MovieItemModel::mimeData(const QModelIndexList& indexes) const {
    if (!m_dragsFiles) return nullptr;
    QList<QUrl> urls;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.row() < m_items.size()) urls << QUrl::fromLocalFile(m_items[i.row()].path());
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions MovieItemModel::supportedDragActions() const {
    return m_dragsFiles ? Qt::CopyAction : Qt::IgnoreAction;
}

int MovieItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant MovieItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const MovieItem& item = m_items[index.row()];
    switch (role) {
    case ImageBrowserRole::ImageUID: return item.imageUID();
    case ImageBrowserRole::ImageVersion: return 0u;
    case ImageBrowserRole::Title: return item.imageTitle();
    case ImageBrowserRole::Subtitle: return item.imageSubtitle();
    case ImageBrowserRole::Kind: return int(ImageBrowserCellKind::Other);
    default: return {};
    }
}
