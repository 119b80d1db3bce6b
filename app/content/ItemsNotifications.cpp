// The content pane's answers to changes made elsewhere in the program: the metadata
// inspectors, the player's snapshot, the project pane's rating, the playlist's ticks,
// the source list's trailer registration, the metadata lists and the library-wide
// rewrites of genres, studios and keywords.
//
// Each handler writes what it was handed into the movies concerned (the items hold the
// library's records, so the library changes with them), redraws their rows without a
// model reset (a reset would drop the selection and close an open pane), stores the
// library at once, and shows the selection afresh so the views under the items read the
// new values.
#include "app/content/ItemsDataSource.h"

#include "app/content/ArtworkHandOver.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsModel.h"
#include "platform/NotificationCenter.h"
#include "utilities/ZTNotifications.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

void ItemsDataSource::installChangeObservers()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, ZTNotification::UpdateSavedItem, [this](const Notification&) { updateSavedItem(); });
    nc.addObserver(this, ZTNotification::UpdatePosterImage, [this](const Notification&) { updatePosterImage(); });
    nc.addObserver(this, ZTNotification::UpdateRating,
                   [this](const Notification& n) { updateRatingActionWithNoti(n.object); });
    nc.addObserver(this, ZTNotification::UpdatePlaylistItem,
                   [this](const Notification&) { updatePlaylistItemsfromViewItem(); });
    nc.addObserver(this, ZTNotification::RegisteredTrailerItem,
                   [this](const Notification& n) { updateRegisteredTrailerItem(n.object); });
    nc.addObserver(this, ZTNotification::UpdateMetadata, [this](const Notification&) { updateMetadataInformation(); });
}

int ItemsDataSource::firstSelectedRow() const
{
    for (int row : m_grid->selectionIndexes())
        if (row >= 0 && row < m_items.size())
            return row;
    return -1;
}

void ItemsDataSource::reapplySelection(const QVector<int>& rows)
{
    // Through an empty selection, so the views under the items are made afresh even
    // when the rows are the same.
    m_grid->setSelectionIndexes({}, false);
    m_grid->setSelectionIndexes(rows, false);
}

void ItemsDataSource::selectAlone(int row)
{
    // Selecting the movie alone changes nothing when it already is, so the project pane
    // the change came from (its rating, its snapshot) stays open. Without a pane the
    // summary is made again to show the new values.
    const bool alone = m_grid->selectionIndexes() == QVector<int>{row};
    m_grid->setSelectionIndexes({row}, false);
    if (alone && !openPane())
        selectionDidChange();
}

void ItemsDataSource::updateSavedItem()
{
    // The inspector has written its fields into the first selected movie's record.
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    ZTItem& item = m_items[row];
    Value record = item.itemDict();
    item.setDateModified(QDateTime::currentDateTime());
    if (const Value v = record.value(QStringLiteral("imdbID")); v.isString())
        item.setImdbID(v.toString());
    if (const Value v = record.value(QStringLiteral("tagChimpID")); v.isString())
        item.setTagChimpID(v.toString());
    const Value artworkValue = record.value(QStringLiteral("artwork"));
    if (artworkValue.isString() && !artworkValue.toString().isEmpty()) {
        const QString artwork = artworkValue.toString();
        // Only a poster that was really copied makes the movie one with cover art.
        if (ZTHandOverArtwork(item, artwork)) {
            item.setHasArtCover(true);
            m_model->itemChanged(row, true);
        }
        ZTRemoveHandedOverFile(artwork);
    }
    record.remove(QStringLiteral("artwork"));
    m_model->itemChanged(row);
    if (m_delegate)
        m_delegate->saveLibrary();
    reapplySelection({row});
}

void ItemsDataSource::updatePosterImage()
{
    // The player wrote a snapshot over the first selected movie's poster: the same path,
    // a new picture.
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    ZTItem& item = m_items[row];
    item.setThumbPath(item.thumbPath());
    m_model->itemChanged(row, true);
    item.setImageVersion(m_model->item(row).imageVersion());
    selectAlone(row);
}

void ItemsDataSource::updateRatingActionWithNoti(const Value& rating)
{
    if (!rating.isNumber())
        return;
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    // A rating is no edit of the movie: its modification date stays.
    m_items[row].setRating(int(std::clamp<long long>(rating.toInt64(), 0, 5)));
    m_model->itemChanged(row);
    if (m_delegate)
        m_delegate->saveLibrary();
    selectAlone(row);
}

void ItemsDataSource::updateRegisteredTrailerItem(const Value& movieIDs)
{
    // The movies the source list appended to a trailer node, by ID: they are what gets
    // registered, whatever is selected here now (the drag may have cleared the selection).
    if (!movieIDs.isArray() || !m_delegate)
        return;
    const Value master = m_delegate->libraryDictionary().value(QStringLiteral("MasterList"));
    if (!master.isDict())
        return;
    QSet<QString> registered;
    for (size_t i = 0; i < movieIDs.size(); ++i) {
        const Value id = movieIDs.at(i);
        const Value record = id.isString() ? master.value(id.toString()) : Value();
        if (!record.isDict())
            continue;
        ZTItem(record).setMovieTrailer(true);
        registered.insert(id.toString());
    }
    if (registered.isEmpty())
        return;
    for (int row = 0; row < m_items.size(); ++row)
        if (registered.contains(m_items[row].itemID()))
            m_model->itemChanged(row);
    m_delegate->saveLibrary();
    const QVector<int> rows = m_grid->selectionIndexes();
    if (!rows.isEmpty())
        reapplySelection(rows);
}

void ItemsDataSource::updateMetadataInformation()
{
    // The studio, genre or video-kind lists changed: the item menu and, when the
    // several-movie view is shown, its pop-ups offer the new lists.
    buildItemMenu();
    if (QWidget* view = currentWorkspaceView(); view && view->objectName() == QLatin1String("multipleSelectionView"))
        fillMultipleSelectionPopups(view->findChild<QWidget*>(QStringLiteral("multipleSelectionPopups")));
}

void ItemsDataSource::updateMuliSeletionViewContents()
{
    // Genres, studios or keywords were renamed in every record: the rows redraw, and the
    // view under the items is made again from the rewritten records. An open pane (a
    // movie playing) is left alone rather than closed for a rename made elsewhere.
    m_model->allItemsChanged();
    if (!openPane())
        selectionDidChange();
}
