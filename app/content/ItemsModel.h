#pragma once
// The content pane's items as one model for both the grid (column 0, with the image
// browser's roles) and the list (nine columns). The items are the ZTItems handed by the
// source list; each holds its record by reference, so edits reach the library, and the
// model's own copy carries the image version that tells the thumbnail cache to reload.
//
// A new set of items never resets the model: rows are inserted or removed and the rest
// reported changed, so a selection model shared by two views is never thrown away.
//
// Whether a movie's file is there is asked, always off the main thread (a movie on a
// network drive that stopped answering would hold it for good), when its cell is first
// drawn, and again when a file comes or goes in a folder of the movies shown, when the
// program becomes active again, and when the items are set or changed; a row whose answer
// changed is reported changed, so its cell is redrawn with its new label. Until the first
// answer a cell shows what was last known of its file, or, for a file never asked, shows
// it as there (no missing badge); a drive that does not answer within a few seconds
// counts as silent (shown missing, but not said to be gone) until it is asked again.
#include "library/ZTItem.h"
#include "platform/PathPresence.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

#include <chrono>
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
    // What is known of the row's movie file, the answer the grid's badge shows; a row
    // never asked is asked now, and its answer is reported as a change of its label.
    // Silent: its drive did not answer in time (a share asleep or off the network), so
    // whether the file is there is not known; the movie cannot be used until it answers.
    enum class Presence : quint8 { Unknown, Here, Gone, Silent };
    Presence moviePresence(int row) const;
    // Whether the row's movie is not known to be missing (a question not answered yet
    // counts as there, as its cell shows it; a drive that did not answer, as missing).
    bool movieIsHere(int row) const
    {
        const Presence p = moviePresence(row);
        return p != Presence::Gone && p != Presence::Silent;
    }
    // Takes what the drives answered about movie paths (asked by the model, or by the pane
    // about one movie, as Look Again does): the rows whose answer changed are reported
    // changed.
    void takeAnswers(const QHash<QString, PathPresence::Found>& answers);
    // How long a drive may take to answer before its movies count as gone.
    static std::chrono::milliseconds answerLimit();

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
        bool asked = false;  // the movie's presence was asked (and is followed from then on)
    };
    CellLook& look(int row) const;
    QString thumbPathOf(int row) const;
    QString labelOf(int row) const;
    QString subtitleOf(int row) const;
    // Asks about the paths (and the folders of the movies among them not watched yet)
    // with the next pass of the event loop, together with any others asked meanwhile.
    void ask(const QStringList& movies) const;
    void askNow() const;
    // Checks the drawn rows of `folder` (every drawn row for an empty one) on a worker.
    void checkAgain(const QString& folder);
    void forgetLooks();

    mutable QVector<CellLook> m_looks;  // by row, as m_items
    // The last answer for each movie path, across new item lists: shown until the new one;
    // what a row shows is what is known of its movie.
    QHash<QString, Presence> m_known;
    mutable QSet<QString> m_toAsk;
    mutable bool m_askQueued = false;
    class FolderWatch* m_folders = nullptr;
    mutable QSet<QString> m_watched;  // folders asked about for a watch

    QList<ZTItem> m_items;
    // The newest picture version seen for each thumbnail path, kept across new item lists.
    QHash<QString, unsigned> m_pictureVersions;
    std::function<bool(int, int, const QString&)> m_cellEdit;
};
