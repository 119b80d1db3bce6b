#pragma once
// The content pane's items as one model for both the grid (column 0, with the image
// browser's roles) and the list (nine columns). The items are the ZTItems handed by the
// source list; each holds its record by reference, so edits reach the library, and the
// model's own copy carries the image version that tells the thumbnail cache to reload.
//
// A new set of items never resets the model: rows are inserted or removed and the rest
// reported changed, so a selection model shared by two views is never thrown away.
//
// Whether a movie's file is there is checked when its cell is first drawn, and again,
// off the main thread, when a file comes or goes in a folder of the movies shown, when
// the program becomes active again, and when the items are set or changed; a row whose
// answer changed is reported changed, so its cell is redrawn with its new label.
#include "library/ZTItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

#include <functional>

class ItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Duration, Rating, Description, DateCreated, DateModified, FrameSize, Size, Format, ColumnCount };
    // The text keys of the column titles, in column order.
    static QString columnKey(int column);
    static int columnForKey(const QString& key);  // -1 for none

    explicit ItemsModel(QObject* parent = nullptr);

    void setItems(const QList<ZTItem>& items);
    const QList<ZTItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    ZTItem item(int row) const { return m_items.value(row); }
    // The record of a row was edited: redraw it; a new picture also bumps its version.
    void itemChanged(int row, bool newPicture = false);
    // Every row redrawn (keyword and metadata rewrites across the library).
    void allItemsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Who stores an edited Name or Description cell (row, column, text); answers whether
    // the movie changed. Without one the cells cannot be edited.
    void setCellEditHandler(std::function<bool(int, int, const QString&)> handler) { m_cellEdit = std::move(handler); }

    // The text a list cell shows.
    static QString cellText(const ZTItem& item, int column);

    // Checks again, off the main thread, whether the movies drawn so far are still (or
    // again) where their records say; the rows whose answer changed are reported changed.
    void checkMoviesAgain() { checkAgain(QString()); }
    // Whether the row's movie file was there when the model last checked (checked now
    // when it never was): the answer the grid's badge shows.
    bool movieIsHere(int row) const;

private:
    // What a grid cell shows of a row, kept while the record holds the values it was
    // made from: paths are expanded and labels formatted once, not on every paint.
    struct CellLook {
        QString thumbRaw, thumb;  // ThumbPath as stored, and expanded
        QString movieRaw, movie;  // MoviePath as stored, and expanded
        float duration = 0;
        QString durationText;
        double rating = 0;
        QString stars;
        bool thumbKnown = false, movieKnown = false, durationKnown = false, starsKnown = false;
        enum Presence : quint8 { Unchecked, Here, Gone } presence = Unchecked;
    };
    CellLook& look(int row) const;
    QString thumbPathOf(int row) const;
    QString labelOf(int row) const;
    CellLook::Presence presenceOf(int row) const;  // checked once, then kept until asked again
    QString subtitleOf(int row) const;
    void watchFolderOf(const QString& moviePath) const;
    // Checks the drawn rows of `folder` (every drawn row for an empty one) on a worker.
    void checkAgain(const QString& folder);
    void forgetLooks();

    mutable QVector<CellLook> m_looks;  // by row, as m_items
    quint64 m_looksGeneration = 0;      // a new item list makes older answers stale
    class QFileSystemWatcher* m_folders = nullptr;
    mutable QSet<QString> m_watched;

    QList<ZTItem> m_items;
    // The newest picture version seen for each thumbnail path, kept across new item lists.
    QHash<QString, unsigned> m_pictureVersions;
    std::function<bool(int, int, const QString&)> m_cellEdit;
};
