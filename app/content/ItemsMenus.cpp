// The content pane's item menu (the grid's and the list's context menu) and the edits
// it makes on the selected movies.
//
// Every value an entry stands for travels in the entry's data: a title is only what the
// user reads ("&" is a mnemonic there, and a studio may well be called "A&B"), so marks
// and edits never read a title back.
#include "app/content/ItemsDataSource.h"

#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsModel.h"
#include "app/content/MultipleInfoInspector.h"
#include "library/LibraryKeys.h"
#include "library/MetadataLists.h"
#include "platform/graphics/NamedImage.h"
#include "library/windows/SourceListModel.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "views/ZTPlainLabel.h"
#include "views/ZTProTableView.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {
// What a menu entry shows as its own mark besides the plain check.
const char* const kMarkProperty = "markState";  // 0 off, 1 on, 2 mixed
constexpr int kOff = 0, kOn = 1, kMixed = 2;

QString menuTitle(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return t;
}

QIcon mixedIcon()
{
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 8, 12, 8);
        return QIcon(pm);
    }();
    return icon;
}

void setMark(QAction* a, int state)
{
    a->setProperty(kMarkProperty, state);
    a->setCheckable(state == kOn);
    a->setChecked(state == kOn);
    a->setIcon(state == kMixed ? mixedIcon() : QIcon());
}

QIcon nodeIcon(const QString& name)
{
    const Image img = NamedImage::image(name);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img.toImage(QSize(18, 18))));
}

int clampedRating(int rating)
{
    return std::clamp(rating, 0, 5);
}

// One movie: its values on; several: each of their values mixed. A value with no entry
// (a studio since taken off the list) marks nothing.
void markSelection(const QList<ZTItem>& sel, QMenu* rating, const std::array<QMenu*, 4>& lists)
{
    const int state = sel.size() == 1 ? kOn : kMixed;
    auto markIn = [state](QMenu* menu, const QVariant& value) {
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->data() == value)
                setMark(a, state);
    };
    for (const ZTItem& item : sel) {
        markIn(rating, clampedRating(item.rating()));
        const QString values[] = {item.studio(), item.genre(), item.rated(), item.videoKind()};
        for (int i = 0; i < 4; ++i)
            if (!values[i].isEmpty())
                markIn(lists[size_t(i)], values[i]);
    }
}
}  // namespace

QMenu* ItemsDataSource::buildRatingMenu(QWidget* parent)
{
    // Five stars down to "Unrated"; the data is the rating the entry sets.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ratingMenu"));
    for (int rating = 5; rating >= 0; --rating) {
        const QString title = rating ? ZTLocalizedString("StarMark").repeated(rating) : ZTLocalizedString("Unrated");
        QAction* a = menu->addAction(menuTitle(title));
        a->setData(rating);
        connect(a, &QAction::triggered, this, [this, rating] { updateRatingAction(rating); });
    }
    return menu;
}

// The playlists, movie trailers or movie books by name; the data is the node's position
// in that list.
QMenu* ItemsDataSource::buildAddToMenu(NodeType type, QWidget* parent)
{
    Value nodes;
    if (m_delegate)
        nodes = type == NodeType::Playlist  ? m_delegate->playlists()
                : type == NodeType::Trailer ? m_delegate->movieTrailers()
                                            : m_delegate->movieBooks();
    auto* sub = new QMenu(parent);
    const QIcon icon = nodeIcon(SourceListModel::imageNameForType(type));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int position = int(i);
        QAction* a = sub->addAction(icon, menuTitle(nodes.at(i).value(LibraryKeys::Name).toString()));
        a->setData(position);
        connect(a, &QAction::triggered, this, [this, type, position] { addToNodeAction(type, position); });
    }
    if (sub->actions().isEmpty())
        sub->addAction(ZTLocalizedString("NoItem"))->setData(-1);
    return sub;
}

QAction* ItemsDataSource::itemMenuEntry(int index) const
{
    return index >= 0 && index < m_itemEntries.size() ? m_itemEntries[index] : nullptr;
}

void ItemsDataSource::popUpItemMenu(const QPoint& globalPos)
{
    if (!m_itemMenu || !m_grid->selectionModel()->hasSelection())
        return;
    m_itemMenu->popup(globalPos);
}

// Called once from the pane's construction (through buildItemMenu's first call): the
// fourteen entries; the submenus are filled afresh each time.
void ItemsDataSource::buildItemMenu()
{
    if (!m_itemMenu) {
        m_itemMenu = new QMenu;
        m_itemMenu->setObjectName(QStringLiteral("itemMenu"));
        static const char* const keys[14] = {"GetInfo",        "Delete",         "Rating",         nullptr,
                                             "StudioLabel",    "GenreLabel",     "RatedLabel",     "VideoKindLabel",
                                             nullptr,          "AddPlaylistMsg", "AddMovieTrailerMsg", "AddMovieBookMsg",
                                             nullptr,          "ShowOriginal"};
        for (int i = 0; i < 14; ++i) {
            QAction* a = keys[i] ? m_itemMenu->addAction(ZTLocalizedString(keys[i])) : m_itemMenu->addSeparator();
            a->setData(i);
            if (keys[i])
                a->setObjectName(QString::fromLatin1(keys[i]));
            m_itemEntries << a;
        }
        connect(m_itemEntries[GetInfoEntry], &QAction::triggered, this, [this] { getInfoAction(); });
        connect(m_itemEntries[DeleteEntry], &QAction::triggered, this, [this] { deleteItemAction(); });
        connect(m_itemEntries[ShowOriginalEntry], &QAction::triggered, this, [this] { revealInFinderAction(); });
        connect(m_itemMenu, &QMenu::aboutToShow, this, &ItemsDataSource::itemMenuWillOpen);
        connect(m_itemMenu, &QMenu::aboutToHide, this, &ItemsDataSource::itemMenuDidClose);
        connect(m_grid, &ImageBrowserView::cellContextMenuRequested, this,
                [this](int, const QPoint& pos) { popUpItemMenu(pos); });
        connect(m_table, &ZTProTableView::rowContextMenuRequested, this,
                [this](int, const QPoint& pos) { popUpItemMenu(pos); });
    }

    QMenu* ratingMenu = buildRatingMenu(m_itemMenu);
    QAction* ratingEntry = m_itemEntries[RatingEntry];
    if (QMenu* old = ratingEntry->menu())
        old->deleteLater();
    ratingEntry->setMenu(ratingMenu);

    MetadataLists& lists = MetadataLists::shared();
    const struct {
        int entry;
        MetadataField field;
        QStringList values;
    } listEntries[] = {
        {StudioEntry, MetadataField::Studio, lists.studios()},
        {GenreEntry, MetadataField::Genre, lists.genres()},
        {RatedEntry, MetadataField::Rated, ZTDefaultRatedList()},
        {VideoKindEntry, MetadataField::VideoKind, lists.videoKinds()},
    };
    for (const auto& le : listEntries) {
        QAction* entry = m_itemEntries[le.entry];
        if (QMenu* old = entry->menu())
            old->deleteLater();
        QMenu* sub = buildListMenu(le.field, le.values, m_itemMenu);
        entry->setMenu(sub);
        entry->setEnabled(!sub->actions().isEmpty());
    }
    updateSubmenuInItemMenu();
}

QMenu* ItemsDataSource::buildListMenu(MetadataField field, const QStringList& values, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const QString& value : values) {
        QAction* a = menu->addAction(menuTitle(value));
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, field, value] { updateMetadataInformation(field, value); });
    }
    return menu;
}

void ItemsDataSource::updateSubmenuInItemMenu()
{
    if (!m_itemMenu)
        return;
    const struct {
        int entry;
        NodeType type;
    } kinds[] = {
        {AddPlaylistEntry, NodeType::Playlist},
        {AddTrailerEntry, NodeType::Trailer},
        {AddBookEntry, NodeType::Book},
    };
    for (const auto& k : kinds) {
        QMenu* sub = buildAddToMenu(k.type, m_itemMenu);
        QAction* entry = m_itemEntries[k.entry];
        if (QMenu* old = entry->menu())
            old->deleteLater();
        entry->setMenu(sub);
    }
}

void ItemsDataSource::itemMenuWillOpen()
{
    // The lists and the nodes may have changed since the last time.
    buildItemMenu();
    const QList<ZTItem> sel = selectedItems();
    const bool any = !sel.isEmpty();
    const std::optional<NodeType> type = currentSelectedType();
    m_itemEntries[GetInfoEntry]->setEnabled(any);
    m_itemEntries[DeleteEntry]->setEnabled(any);
    m_itemEntries[ShowOriginalEntry]->setEnabled(any);
    m_itemEntries[RatingEntry]->setEnabled(any);
    m_itemEntries[AddPlaylistEntry]->setEnabled(any && type != NodeType::Playlist);
    m_itemEntries[AddTrailerEntry]->setEnabled(any && type != NodeType::Trailer);
    m_itemEntries[AddBookEntry]->setEnabled(any && type != NodeType::Book);
    if (!any)
        return;
    markSelection(sel, m_itemEntries[RatingEntry]->menu(),
                  {m_itemEntries[StudioEntry]->menu(), m_itemEntries[GenreEntry]->menu(), m_itemEntries[RatedEntry]->menu(),
                   m_itemEntries[VideoKindEntry]->menu()});
}

void ItemsDataSource::itemMenuDidClose()
{
    for (int entry : {int(RatingEntry), int(StudioEntry), int(GenreEntry), int(RatedEntry), int(VideoKindEntry)})
        if (QMenu* sub = m_itemEntries[entry]->menu())
            for (QAction* a : sub->actions())
                setMark(a, kOff);
}

// ---- edits ----

void ItemsDataSource::editSelection(const std::function<void(ZTItem&)>& edit)
{
    const QVector<int> rows = m_grid->selectionIndexes();
    if (rows.isEmpty())
        return;
    for (int row : rows) {
        if (row < 0 || row >= m_items.size())
            continue;
        edit(m_items[row]);  // the item holds the library's record: the edit is the library's
        m_model->itemChanged(row);
    }
    // Stored at once, so nothing is lost if the program ends before the next save.
    if (m_delegate)
        m_delegate->saveLibrary();
    // One movie's summary shows the new values; an open pane (a playing movie) is left
    // alone, and the selection is not touched, so nothing closes. The several-movie view
    // stays (its pop-ups may be what sent this edit) and shows what the movies now share.
    if (!openPane() && rows.size() == 1)
        selectionDidChange();
    else if (rows.size() > 1)
        showSharedMultipleSelectionValues();
}

void ItemsDataSource::updateRatingAction(int rating)
{
    const int stars = clampedRating(rating);
    const QDateTime now = QDateTime::currentDateTime();
    editSelection([stars, now](ZTItem& item) {
        item.setRating(stars);
        item.setDateModified(now);
    });
}

void ItemsDataSource::updateMetadataInformation(MetadataField field, const QString& value)
{
    // A classification is no edit of the movie: the modification date stays.
    editSelection([field, value](ZTItem& item) {
        switch (field) {
        case MetadataField::Studio: item.setStudio(value); break;
        case MetadataField::Genre: item.setGenre(value); break;
        case MetadataField::Rated: item.setRated(value); break;
        case MetadataField::VideoKind: item.setVideoKind(value); break;
        }
    });
}

void ItemsDataSource::addToNodeAction(NodeType nodeType, int index)
{
    const QList<ZTItem> sel = selectedItems();
    if (sel.isEmpty() || !m_delegate || index < 0)
        return;
    QStringList ids;
    for (const ZTItem& it : sel)
        ids << it.itemID();
    if (nodeType == NodeType::Playlist)
        m_delegate->addPlaylistItem(ids, index);
    else if (nodeType == NodeType::Trailer)
        m_delegate->addMovieTrailerItem(ids, index);
    else if (nodeType == NodeType::Book)
        m_delegate->addMovieBookItem(ids, index);
    else
        return;
    m_delegate->saveLibrary();
}

void ItemsDataSource::revealInFinderAction()
{
    QStringList paths;
    for (const ZTItem& it : selectedItems())
        paths << it.moviePath();
    if (!paths.isEmpty())
        RevealSelectedItemsInFinder(paths);
}

// ---- the several-movie view's pop-ups ----

namespace {
// The four pop-ups of the several-movie view by name, with the field each sets.
// `sharedKey`: the field's key among the values the selected movies share
// (MultipleInfoInspector::sharedPopUpValues).
struct MultiplePopup {
    const char* name;
    const char* labelKey;
    ItemsDataSource::MetadataField field;
    const char* sharedKey;
};
const MultiplePopup kMultiplePopups[] = {
    {"multipleSelectionStudioPopupBtn", "StudioLabel", ItemsDataSource::MetadataField::Studio, "studio"},
    {"multipleSelectionGenrePopupBtn", "GenreLabel", ItemsDataSource::MetadataField::Genre, "genre"},
    {"multipleSelectionRatedPopupBtn", "RatedLabel", ItemsDataSource::MetadataField::Rated, "rated"},
    {"multipleSelectionVideoKindPopupBtn", "VideoKindLabel", ItemsDataSource::MetadataField::VideoKind, "kind"},
};
}  // namespace

QWidget* ItemsDataSource::makeMultipleSelectionPopups()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("multipleSelectionPopups"));
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(4);
    layout->setColumnStretch(1, 1);
    int line = 0;
    for (const MultiplePopup& p : kMultiplePopups) {
        auto* combo = new QComboBox;
        combo->setObjectName(QString::fromLatin1(p.name));
        const MetadataField field = p.field;
        connect(combo, &QComboBox::activated, this, [this, combo, field](int index) {
            const QVariant value = combo->itemData(index);
            if (index <= 0 || !value.isValid())
                return;
            updateMetadataInformation(field, value.toString());
        });
        // Each pop-up says which field it sets: their first entries all read the same.
        QLabel* label = ZTPlainLabel(ZTLocalizedString(p.labelKey), nullptr);
        label->setBuddy(combo);
        layout->addWidget(label, line, 0, Qt::AlignRight);
        layout->addWidget(combo, line, 1);
        ++line;
    }
    fillMultipleSelectionPopups(row);
    return row;
}

// Fills (or refills, after the lists changed) the pop-ups of a several-movie view: studio
// and genre from the metadata lists, content rating and video kind from the fixed lists.
void ItemsDataSource::fillMultipleSelectionPopups(QWidget* row)
{
    if (!row)
        return;
    MetadataLists& lists = MetadataLists::shared();
    for (const MultiplePopup& p : kMultiplePopups) {
        auto* combo = row->findChild<QComboBox*>(QString::fromLatin1(p.name));
        if (!combo)
            continue;
        const QStringList values = p.field == MetadataField::Studio  ? lists.studios()
                                   : p.field == MetadataField::Genre ? lists.genres()
                                   : p.field == MetadataField::Rated ? ZTDefaultRatedList()
                                                                     : ZTDefaultVideoKindList();
        const QSignalBlocker quiet(combo);
        combo->clear();
        // The first entry means "no change"; it carries no value.
        combo->addItem(QStringLiteral("-------"), QVariant());
        for (const QString& v : values)
            combo->addItem(v, v);
        combo->setCurrentIndex(0);
    }
    showSharedMultipleSelectionValues(row);
}

// Each pop-up of the several-movie view shows the value every selected movie has (as the
// several-movie inspector does), "-------" where they differ or have none.
void ItemsDataSource::showSharedMultipleSelectionValues(QWidget* row)
{
    if (!row) {
        QWidget* view = currentWorkspaceView();
        if (!view || view->objectName() != QLatin1String("multipleSelectionView"))
            return;
        row = view->findChild<QWidget*>(QStringLiteral("multipleSelectionPopups"));
        if (!row)
            return;
    }
    QList<Value> records;
    for (const ZTItem& item : selectedItems())
        records << item.itemDict();
    const Value shared = MultipleInfoInspector::sharedPopUpValues(records);
    for (const MultiplePopup& p : kMultiplePopups) {
        auto* combo = row->findChild<QComboBox*>(QString::fromLatin1(p.name));
        if (!combo)
            continue;
        const QString value = shared.value(QLatin1String(p.sharedKey)).toString();
        int index = value.isEmpty() ? 0 : combo->findData(value);
        // A value the list does not hold (renamed or removed since) is still what the
        // movies have.
        if (index < 0) {
            combo->addItem(value, value);
            index = combo->count() - 1;
        }
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }
}

// ---- the control strip's button menus ----

void ItemsDataSource::buildButtonMenus()
{
    auto* row = qobject_cast<QHBoxLayout*>(m_toolStrip ? m_toolStrip->layout() : nullptr);
    if (!row || m_controlExtraMenu)
        return;
    auto button = [&](const char* name, const char* tip, const char* image) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(ZTLocalizedString(tip));
        b->setAutoRaise(true);
        b->setPopupMode(QToolButton::InstantPopup);
        // The strip may be narrower than its buttons (the content pane has a small
        // minimum width): these give way first.
        b->setMinimumWidth(16);
        const Image img = NamedImage::image(QString::fromLatin1(image));
        if (!img.isNull())
            b->setIcon(QIcon(QPixmap::fromImage(img.toImage(QSize(16, 16)))));
        else
            b->setText(ZTLocalizedString(tip));
        auto* menu = new QMenu(b);
        b->setMenu(menu);
        // After the sort controls, before the stretch that pushes the search field right.
        row->insertWidget(5, b);
        return menu;
    };
    m_controlExtraMenu = button("controlExtraBtn", "PerformAction", "action");
    m_ratingMenu = button("ratingBtn", "Rating", "rating");
    m_metadataMenu = button("metadataBtn", "Meta", "metadata");

    // Extra actions: fixed entries, enabled by the selection.
    QAction* info = m_controlExtraMenu->addAction(ZTLocalizedString("GetInfo"));
    QAction* del = m_controlExtraMenu->addAction(ZTLocalizedString("Delete"));
    m_controlExtraMenu->addSeparator();
    QAction* reveal = m_controlExtraMenu->addAction(ZTLocalizedString("ShowOriginal"));
    info->setData(0);
    del->setData(1);
    reveal->setData(30);
    connect(info, &QAction::triggered, this, [this] { getInfoAction(); });
    connect(del, &QAction::triggered, this, [this] { deleteItemAction(); });
    connect(reveal, &QAction::triggered, this, [this] { revealInFinderAction(); });
    connect(m_controlExtraMenu, &QMenu::aboutToShow, this, [this, info, del, reveal] {
        const bool any = m_grid->selectionModel()->hasSelection();
        for (QAction* a : {info, del, reveal})
            a->setEnabled(any);
    });

    // Rating: filled afresh and marked each time it opens.
    connect(m_ratingMenu, &QMenu::aboutToShow, this, [this] {
        m_ratingMenu->clear();
        QMenu* fresh = buildRatingMenu(nullptr);
        const QList<QAction*> entries = fresh->actions();
        for (QAction* a : entries) {
            fresh->removeAction(a);
            a->setParent(m_ratingMenu);
            m_ratingMenu->addAction(a);
        }
        delete fresh;
        const QList<ZTItem> sel = selectedItems();
        for (QAction* a : entries)
            a->setEnabled(!sel.isEmpty());
        if (!sel.isEmpty())
            markSelection(sel, m_ratingMenu, {nullptr, nullptr, nullptr, nullptr});
    });

    // Marks live only while a menu is open.
    for (QMenu* menu : {m_ratingMenu, m_metadataMenu})
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            for (QAction* a : menu->actions()) {
                setMark(a, kOff);
                if (a->menu())
                    for (QAction* b : a->menu()->actions())
                        setMark(b, kOff);
            }
        });

    // Metadata: the four lists and the three add-to node lists, built afresh each time.
    connect(m_metadataMenu, &QMenu::aboutToShow, this, [this] {
        for (QMenu* old : m_metadataMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            old->deleteLater();
        m_metadataMenu->clear();
        MetadataLists& lists = MetadataLists::shared();
        const QList<ZTItem> sel = selectedItems();
        const std::optional<NodeType> type = currentSelectedType();
        std::array<QMenu*, 4> subs{};
        const struct {
            const char* key;
            MetadataField field;
            QStringList values;
        } listEntries[] = {
            {"StudioLabel", MetadataField::Studio, lists.studios()},
            {"GenreLabel", MetadataField::Genre, lists.genres()},
            {"RatedLabel", MetadataField::Rated, ZTDefaultRatedList()},
            {"VideoKindLabel", MetadataField::VideoKind, lists.videoKinds()},
        };
        for (size_t i = 0; i < 4; ++i) {
            subs[i] = buildListMenu(listEntries[i].field, listEntries[i].values, m_metadataMenu);
            QAction* entry = m_metadataMenu->addAction(ZTLocalizedString(listEntries[i].key));
            entry->setData(int(i));
            entry->setMenu(subs[i]);
            entry->setEnabled(!subs[i]->actions().isEmpty());
        }
        m_metadataMenu->addSeparator();
        const struct {
            const char* key;
            NodeType type;
        } nodeEntries[] = {{"AddPlaylistMsg", NodeType::Playlist},
                           {"AddMovieTrailerMsg", NodeType::Trailer},
                           {"AddMovieBookMsg", NodeType::Book}};
        int tag = 5;
        for (const auto& n : nodeEntries) {
            QAction* entry = m_metadataMenu->addAction(ZTLocalizedString(n.key));
            entry->setData(tag++);
            entry->setMenu(buildAddToMenu(n.type, m_metadataMenu));
            entry->setEnabled(!sel.isEmpty() && type != n.type);
        }
        if (!sel.isEmpty())
            markSelection(sel, nullptr, subs);
    });
}
