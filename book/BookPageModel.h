#pragma once
// The pages of a book as the page browser shows them: "Page N" over the chapter title,
// the page's thumbnail (rtfd/<ID>.jpg, or the blank page while it has none) with a
// version bumped whenever the thumbnail is written again. The rows are the book
// folder's page list itself; the pane tells the model when it changed that list.
#include <QAbstractListModel>
#include <QHash>

class BookFolder;

class BookPageModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The private drag type of the browser's own reordering.
    static const QString kDragType;

    explicit BookPageModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setBook(BookFolder* book);
    void pagesChanged();              // the list was added to, reordered or shortened
    void thumbnailChanged(int row);   // the page's thumbnail was written again
    unsigned imageVersion(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override { return {kDragType}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    BookFolder* m_book = nullptr;
    QHash<QString, unsigned> m_versions;  // by page ID: 1 at first, then one more per new thumbnail
};
