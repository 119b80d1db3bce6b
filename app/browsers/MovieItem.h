#pragma once
// The items of the media and movie browsers' grids: one per listed path, titled with
// the path's last component and subtitled with the file's size. The size is read by
// the folder scan on its worker, so painting never touches the disk.
#include "FolderScan.h"

#include <QAbstractListModel>
#include <QString>
#include <QVector>

class MovieItem {
public:
    MovieItem() = default;
    explicit MovieItem(const FolderEntry& entry) : mPath(entry.path), m_size(entry.size), m_isFolder(entry.isFolder) {}

    void setPath(const QString& path) { mPath = path; }
    QString path() const { return mPath; }
    bool isFolder() const { return m_isFolder; }

    QString imageUID() const { return mPath; }
    QString imageTitle() const;
    // The formatted size; a file whose size could not be read shows zero bytes, a
    // folder shows nothing.
    QString imageSubtitle() const;

private:
    QString mPath;
    qint64 m_size = -1;
    bool m_isFolder = false;
};

// The grids' model: the items in order, answering the grid's roles.
class MovieItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setItems(QVector<MovieItem> items);
    const QVector<MovieItem>& items() const { return m_items; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QVector<MovieItem> m_items;
};
