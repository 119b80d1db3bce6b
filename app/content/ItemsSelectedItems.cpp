// The content pane's answer to the several-movie inspector: the ticked values go into
// every selected movie.
#include "app/content/ArtworkHandOver.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"

#include <QDateTime>

namespace {
// The dictionary's keys in the order they are applied, with the setter each drives.
using Setter = void (ZTItem::*)(const QString&);
const std::pair<const char*, Setter> kSetters[] = {
    {"studio", &ZTItem::setStudio},
    {"genre", &ZTItem::setGenre},
    {"rated", &ZTItem::setRated},
    {"kind", &ZTItem::setVideoKind},
    {"synopsis", &ZTItem::setSynopsis},
    {"year", &ZTItem::setYear},
    {"director", &ZTItem::setDirector},
    {"actor", &ZTItem::setCast},
    {"producer", &ZTItem::setProducer},
    {"show", &ZTItem::setShowTitle},
    {"seasonNumber", &ZTItem::setSeasonNumber},
    {"episodeID", &ZTItem::setEpisodeID},
    {"episodeNumber", &ZTItem::setEpisodeNumber},
    {"comment", &ZTItem::setComment},
    {"copyright", &ZTItem::setCopyright},
    {"description", &ZTItem::setDescription},
};
}  // namespace

void ItemsDataSource::updateSelectedItems(const Value& dict)
{
    if (!dict.isDict())
        return;
    const QVector<int> rows = m_grid->selectionIndexes();
    const QDateTime now = QDateTime::currentDateTime();
    const Value artwork = dict.value(QStringLiteral("artwork"));
    const QString artworkPath = artwork.isString() ? artwork.toString() : QString();
    for (int row : rows) {
        if (row < 0 || row >= m_items.size())
            continue;
        ZTItem& item = m_items[row];
        item.setDateModified(now);
        for (const auto& [key, setter] : kSetters) {
            const Value v = dict.value(QString::fromLatin1(key));
            if (v.isString())
                (item.*setter)(v.toString());
        }
        // The movie is marked as having a cover only when its thumbnail really is one now.
        const bool newPicture = !artworkPath.isEmpty() && ZTHandOverArtwork(item, artworkPath);
        if (newPicture)
            item.setHasArtCover(true);
        m_model->itemChanged(row, newPicture);
    }
    ZTRemoveHandedOverFile(artworkPath);
    // Stored at once, so nothing is lost if the program ends before the next save.
    if (m_delegate)
        m_delegate->saveLibrary();
    // The selection is set again so the several-movie view shows the new values.
    m_grid->setSelectionIndexes({}, false);
    m_grid->setSelectionIndexes(rows, false);
}
