#pragma once
// The items of the media and movie browsers' grids: one per listed path, titled with
// the path's last component and subtitled with the file's size (and, once a probe has
// told it, a movie's length). The size is read by the folder scan on its worker, or
// (the movie browser) by the probes with the length, so painting never touches the disk.
#include "app/browsers/FolderScan.h"

#include <QAbstractListModel>
#include <QString>
#include <QVector>

struct MovieProbeAnswer;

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
    // folder, or a file whose size is not read yet, shows nothing. A movie's length
    // follows the size once it is known.
    QString imageSubtitle() const;
    qint64 size() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }

    // The length a probe found, -1 while unknown.
    qint64 durationMs() const { return m_durationMs; }
    void setDurationMs(qint64 ms) { m_durationMs = ms; }
    // The item's number among the files handed to the probes (-1: not probed).
    int probeId() const { return m_probeId; }
    void setProbeId(int id) { m_probeId = id; }

private:
    QString mPath;
    qint64 m_size = -1;
    qint64 m_durationMs = -1;
    int m_probeId = -1;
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

    // Takes probe answers in: a movie's size (when the listing did not read it) and
    // length show, a file that did not open as a movie leaves the grid. Answers about
    // items no longer listed are ignored.
    void applyProbeAnswers(const QVector<MovieProbeAnswer>& answers);
    // The row of the item with this probe number, -1 when it is not listed.
    int rowOfProbeId(int id) const;

    // Items may be dragged out as their files (into the library or elsewhere).
    void setDragsFiles(bool on) { m_dragsFiles = on; }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    void rebuildProbeRows();
    QVector<MovieItem> m_items;
    QVector<int> m_rowOfProbeId;  // by probe number; -1 for an item that left
    bool m_dragsFiles = false;
};
