#include "MovieItem.h"

#include "ImageBrowserView.h"
#include "ZTFunctions.h"

#include <QFileInfo>

QString MovieItem::imageTitle() const { return QFileInfo(mPath).fileName(); }

QString MovieItem::imageSubtitle() const {
    if (m_isFolder) return {};
    return ZTFormattedFileSizeWithBytes(double(std::max<qint64>(0, m_size)));
}

void MovieItemModel::setItems(QVector<MovieItem> items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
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
