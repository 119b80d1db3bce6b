// The playlist view's ticks and totals. Each movie of a playlist node is ticked when it
// takes part in playback (the entries themselves live in ItemsDragDrop, which also
// reorders them). The ticks are kept with the playlist node, one per movie ID (a
// playlist lists a movie once, so reordering or removing movies cannot shift them onto
// others); a movie without one is ticked.
#include "app/content/ItemsDataSource.h"

#include "controls/ZTMButton.h"
#include "library/BrowserDataSource.h"
#include "app/content/ItemsDragDrop.h"
#include "utilities/ZTFunctions.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The node's key for its unticked movies: movie ID -> NO.
const QString kUseKey = QStringLiteral("PlaylistUse");
}  // namespace

bool ItemsDataSource::playlistUseOf(const ZTItem& item) const
{
    const Value node = m_delegate ? m_delegate->selectedItem() : Value();
    const Value stored = node.isDict() ? node.value(kUseKey) : Value();
    const Value flag = stored.isDict() ? stored.value(item.itemID()) : Value();
    return !flag.isNumber() || flag.toBool();
}

void ItemsDataSource::updatePlaylistItemsfromViewItem()
{
    // A tick changed: the node keeps the ticks, and the totals follow.
    const Value node = m_delegate ? m_delegate->selectedItem() : Value();
    if (!node.isDict() || currentSelectedType() != NodeType::Playlist)
        return;
    Value unticked = Value::dict();
    for (const ItemsDragDrop::PlaylistEntry& entry : m_dragDrop->playlistArray())
        if (!entry.use)
            unticked.set(entry.item.itemID(), Value(false));
    Value stored = node;
    if (stored.value(kUseKey) != unticked) {
        stored.set(kUseKey, unticked.isEmpty() ? Value() : unticked);
        m_delegate->saveLibrary();
    }
    calculatePlaylistTime();
}

void ItemsDataSource::calculatePlaylistTime()
{
    if (QWidget* view = currentWorkspaceView(); view && view->objectName() == QLatin1String("playlistView"))
        showPlaylistTotals(view);
}

void ItemsDataSource::showPlaylistTotals(QWidget* view)
{
    int count = 0;
    double seconds = 0;
    qint64 bytes = 0;
    for (const ItemsDragDrop::PlaylistEntry& entry : m_dragDrop->playlistArray()) {
        if (!entry.use)
            continue;
        ++count;
        seconds += entry.item.duration();
        bytes += entry.item.size().toInt64();
    }
    auto set = [view](const char* name, const QString& text) {
        if (auto* field = view->findChild<QLabel*>(QString::fromLatin1(name)))
            field->setText(text);
    };
    set("playlistFilesField", QString::number(count));
    set("playlistFilesMsgField", ZTLocalizedString(count > 1 ? "FilesMsg" : "FileMsg"));
    set("playlistTimeField", seconds > 0 ? ZTConvertSecsToString(float(seconds)) : QStringLiteral("0:00, 0KB"));
    set("playlistSizeField", ZTFormattedFileSizeWithBytes(double(bytes)));
    if (auto* play = view->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton"))) {
        play->setButtonTitle(ZTLocalizedString(count > 1 ? "PlayItems" : "PlayItem"), true);
        play->setEnabled(count >= 1 && bool(m_factory.playlist));
    }
}
