/*
 * List model over a BookFolder's pages for the image browser. Rows are read straight from the
 * folder on each call, so the pane must call pagesChanged after changing the list. Thumbnail
 * versions are kept per page ID, so a reordered page keeps its version. Drags carry only the
 * private type, with no row data.
 */
#include "book/BookPageModel.h"

#include "book/BookFolder.h"

#include "views/ImageBrowserView.h"
#include "utilities/ZTFunctions.h"

#include <QFileInfo>
#include <QMimeData>

const QString BookPageModel::kDragType = QStringLiteral("application/x-ZTDRagAndDropBookIndex");

// The reset tells views to drop every row; the versions are cleared because their IDs belong to
// the previous book.
void BookPageModel::setBook(BookFolder* book) {
    beginResetModel();
    m_book = book;
    m_versions.clear();
    endResetModel();
}

// A full reset; m_versions is kept, since it is keyed by ID and not by row.
void BookPageModel::pagesChanged() {
    beginResetModel();
    endResetModel();
}

void BookPageModel::thumbnailChanged(int row) {
    if (!m_book || row < 0 || row >= m_book->pageCount())
        return;
    const QString id = m_book->pageId(row);
    // The first rewrite of a page's thumbnail takes it from the default 1 to 2; the browser sees a
    // new version and reloads.
    m_versions[id] = imageVersion(row) + 1;
    // ImageUID is included because it goes from empty to the thumbnail path when a page's first
    // thumbnail appears.
    emit dataChanged(index(row), index(row), {ImageBrowserRole::ImageVersion, ImageBrowserRole::ImageUID});
}

unsigned BookPageModel::imageVersion(int row) const {
    if (!m_book || row < 0 || row >= m_book->pageCount())
        return 0;
    // Pages never rewritten report version 1.
    return m_versions.value(m_book->pageId(row), 1);
}

int BookPageModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() || !m_book ? 0 : m_book->pageCount();
}

QVariant BookPageModel::data(const QModelIndex& index, int role) const {
    if (!m_book || !index.isValid() || index.row() >= m_book->pageCount())
        return {};
    const int row = index.row();
    switch (role) {
    case ImageBrowserRole::Title:
        return QStringLiteral("%1 %2").arg(ZTLocalizedString("Page"),
                                           QString::number(m_book->page(row)[QStringLiteral("PageIndex")].toInt()));
    case ImageBrowserRole::Subtitle:
        return m_book->chapterTitle(row);
    case ImageBrowserRole::ImageUID: {
        // Without a thumbnail the browser draws its fallback, the blank page.
        const QString thumb = m_book->thumbPath(row);
        // Existence is checked on every call, so a thumbnail written later shows up once the view
        // asks again.
        return QFileInfo::exists(thumb) ? thumb : QString();
    }
    case ImageBrowserRole::ImageVersion:
        return imageVersion(row);
    case ImageBrowserRole::Kind:
        return int(ImageBrowserCellKind::Page);
    default:
        return {};
    }
}

Qt::ItemFlags BookPageModel::flags(const QModelIndex& index) const {
    // Every item can be dragged; reordering is a move (see supportedDragActions).
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

QMimeData* BookPageModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // The payload is empty; only the presence of the type marks the drag as the browser's own.
    data->setData(kDragType, QByteArray());
    return data;
}
