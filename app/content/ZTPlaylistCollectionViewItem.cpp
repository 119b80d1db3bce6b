/*
 * Builds one fixed-height playlist row with these parts: a use checkbox and thumbnail; title,
 * subtitle-status and rating lines; HD and subtitle badges; size and time; and a tool button. The
 * tool button's menu holds a language submenu and an encoding submenu. The background child sits
 * under the others and is sized to the row on each resize; it draws three images and, while
 * selected, a blue rounded outline. setupValueForUIComponents pushes every value into the widgets,
 * on construction, after the beside-file lookup answers, and after each menu choice. The encoding
 * proposal comes from the encoding list's shared worker helper and is read only when the menu
 * opens.
 */
#include "app/content/ZTPlaylistCollectionViewItem.h"

#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Text.h"
#include "app/content/ZTCollectionViewItem.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "views/EntryPictures.h"
#include "views/ZTPlainLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 62;
constexpr QSize kThumbSize(56, 42);

// Labels let mouse events through to what lies under them, so clicking text acts like clicking the
// row.
QLabel* label(QWidget* parent, int size, bool bold, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    QLabel* l = ZTPlainLabel(QString(), parent, size, bold);
    l->setAlignment(alignment);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Goes from the named image through a QImage to a QPixmap on every call.
QPixmap pixmapOf(const QString& name) { return QPixmap::fromImage(NamedImage::image(name).toImage()); }
}  // namespace

// ---- The background ------------------------------------------------------------------------

void PlaylistCollectionBgView::setSelected(bool selected) {
    mIsSelected = selected;
    update();
}

// The rect is inset by 8 on each side horizontally and by 5 top and bottom. Example: bounds
// (0,0,400,62) give (8,5,384,52).
QRectF PlaylistCollectionBgView::selectedRectInBound(const QRectF& bounds) {
    // 8 in from the left, 5 up from the bottom, 16 narrower and 10 lower.
    return QRectF(bounds.x() + 8, bounds.y() + 5, bounds.width() - 16, bounds.height() - 10);
}

void PlaylistCollectionBgView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Image left = NamedImage::image(QStringLiteral("pl_l"));
    const Image centre = NamedImage::image(QStringLiteral("pl_c"));
    const Image right = NamedImage::image(QStringLiteral("pl_r"));
    const qreal w = width();
    const qreal h = height();
    // The ends at their own widths, the centre stretched between them.
    left.draw(p, QRectF(0, 0, left.size().width(), h));
    // The centre width is clamped at zero, so a row narrower than both ends draws no centre and
    // the right end overlaps the left.
    centre.draw(p, QRectF(left.size().width(), 0, std::max<qreal>(0, w - left.size().width() - right.size().width()), h));
    right.draw(p, QRectF(w - right.size().width(), 0, right.size().width(), h));
    // Antialiasing is switched on only for the outline. The 3-pixel pen is centred on the rect's
    // edge, so half of it falls outside the inset rect.
    if (mIsSelected) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgbF(0.09, 0.383, 0.812), 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(selectedRectInBound(QRectF(rect())), 7.0, 7.0);
    }
}

// ---- The entry -------------------------------------------------------------------------------

ZTPlaylistCollectionViewItem::ZTPlaylistCollectionViewItem(const ZTItem& item, bool use, EntryPictures* pictures, QWidget* parent)
    : CollectionItemView(parent), m_item(item), m_use(use), m_pictures(pictures) {
    // Object names let these widgets be found by name with findChild.
    setObjectName(QStringLiteral("playlistEntry"));
    setFixedHeight(kRowHeight);
    mBgView = new PlaylistCollectionBgView(this);
    // Lowered so it stays beneath every other child. It is not in the layout, so resizeEvent sizes
    // it by hand.
    mBgView->lower();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    mUseBtn = new QCheckBox(this);
    mUseBtn->setObjectName(QStringLiteral("mUseBtn"));
    row->addWidget(mUseBtn);
    mImageView = label(this, 10, false, Qt::AlignCenter);
    mImageView->setFixedSize(kThumbSize);
    row->addWidget(mImageView);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    mTitleField = label(this, 12, true);
    mSubtitleField = label(this, 10, false);
    mRatingField = label(this, 10, false);
    for (QLabel* l : {mTitleField, mSubtitleField, mRatingField}) {
        // The ignored horizontal policy lets the text lines shrink below their text width, so long
        // names never widen the row.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    mHDImageView = label(this, 10, false, Qt::AlignCenter);
    mHDImageView->setObjectName(QStringLiteral("mHDImageView"));
    mSubtitleImageView = label(this, 10, false, Qt::AlignCenter);
    mSubtitleImageView->setObjectName(QStringLiteral("mSubtitleImageView"));
    row->addWidget(mHDImageView);
    row->addWidget(mSubtitleImageView);
    auto* numbers = new QVBoxLayout;
    mMovieSizeField = label(this, 10, false, Qt::AlignRight | Qt::AlignVCenter);
    mTimeField = label(this, 10, true, Qt::AlignRight | Qt::AlignVCenter);
    numbers->addWidget(mMovieSizeField);
    numbers->addWidget(mTimeField);
    row->addLayout(numbers);
    mToolBtn = new QToolButton(this);
    mToolBtn->setObjectName(QStringLiteral("mToolBtn"));
    mToolBtn->setIcon(QIcon(pixmapOf(QStringLiteral("30_22_toolsMenu"))));
    mToolBtn->setIconSize(QSize(30, 22));
    // The menu opens as soon as the button is pressed; the button has no separate click action.
    mToolBtn->setPopupMode(QToolButton::InstantPopup);
    mToolBtn->setAutoRaise(true);
    row->addWidget(mToolBtn);

    // The tool menu: languages, then encodings.
    mToolMenu = new QMenu(this);
    m_languageMenu = new QMenu(ZTLocalizedString("SubtitleLanguage"), mToolMenu);
    for (const QString& language : ZTDefaultCountryList()) {
        // Language actions carry only their text; menuWillOpen compares that text with the item's
        // language and stored languages.
        QAction* a = m_languageMenu->addAction(language);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, language] { changeLanguageAction(language); });
    }
    m_encodingMenu = new QMenu(ZTLocalizedString("Encoding"), mToolMenu);
    for (const auto& [title, iana] : ZTCollectionViewItem::textEncodingMenu()) {
        QAction* a = m_encodingMenu->addAction(title);
        a->setCheckable(true);
        // Each encoding action carries its IANA name as data, which menuWillOpen compares with
        // m_proposed.
        a->setData(iana);
        const QString name = iana;
        connect(a, &QAction::triggered, this, [this, name] { changeEncodingAction(name); });
    }
    mToolMenu->addMenu(m_languageMenu);
    mToolMenu->addMenu(m_encodingMenu);
    // Enabled and checked states are recomputed on every open and cleared on every close.
    connect(mToolMenu, &QMenu::aboutToShow, this, &ZTPlaylistCollectionViewItem::menuWillOpen);
    connect(mToolMenu, &QMenu::aboutToHide, this, &ZTPlaylistCollectionViewItem::menuDidClose);
    mToolBtn->setMenu(mToolMenu);

    // clicked fires only on user clicks, so setUse never triggers useChanged, which may be unset.
    connect(mUseBtn, &QAbstractButton::clicked, this, [this](bool checked) {
        m_use = checked;
        if (useChanged) useChanged(checked);
    });
    setupValueForUIComponents();
    // The proposal is started only after the beside files are known, since proposeEncoding needs
    // the file path.
    m_beside.ask(m_item.moviePath(), this, [this] {
        setupValueForUIComponents();
        proposeEncoding();
    });
}

void ZTPlaylistCollectionViewItem::proposeEncoding() {
    // Clearing first means the menu marks the recorded encoding until the worker answers. With a
    // subtitle store or no beside file, the proposal stays empty.
    m_proposed.clear();
    if (m_item.hasSubtitle()) return;
    const QString file = m_beside.file(m_item.moviePath());
    if (file.isEmpty()) return;
    const QString recorded = m_item.encodingType();
    ZTCollectionViewItem::proposeEncodingLater(this, file, recorded, [this, recorded](const QString& name) {
        if (m_item.encodingType() == recorded) m_proposed = name;  // else asked again for the new one
    });
}

// setChecked does not emit clicked, so useChanged is not called from here.
void ZTPlaylistCollectionViewItem::setUse(bool use) {
    m_use = use;
    mUseBtn->setChecked(use);
}

QString ZTPlaylistCollectionViewItem::rating() const {
    const int stars = m_item.rating();
    // Example: 3 stars give the rating label followed by ZTGenerateRating(3); zero or fewer give
    // the no-rating text.
    if (stars > 0) return ZTLocalizedString("RatingLabel") + ZTGenerateRating(stars);
    return ZTLocalizedString("NoRating");
}

QString ZTPlaylistCollectionViewItem::subtitleStatus() const { return m_beside.status(m_item); }

// Returns image names for pixmapOf, not pixmaps.
QString ZTPlaylistCollectionViewItem::hdImage() const { return m_item.isHD() ? QStringLiteral("hd_icon") : QStringLiteral("sd_icon"); }

QString ZTPlaylistCollectionViewItem::subtitleImage() const {
    return m_item.hasSubtitle() ? QStringLiteral("sub_ok") : QStringLiteral("no_sub");
}


// Overwrites every widget from the item. The thumbnail is set only when an EntryPictures object
// was given.
void ZTPlaylistCollectionViewItem::setupValueForUIComponents() {
    mUseBtn->setChecked(m_use);
    mTitleField->setText(textForOneLine(name()));
    mSubtitleField->setText(textForOneLine(subtitleStatus()));
    mRatingField->setText(rating());
    mMovieSizeField->setText(movieSize());
    mTimeField->setText(time());
    mHDImageView->setPixmap(pixmapOf(hdImage()));
    mSubtitleImageView->setPixmap(pixmapOf(subtitleImage()));
    if (m_pictures)
        m_pictures->show(mImageView, m_item.thumbPath());
}

bool ZTPlaylistCollectionViewItem::hasPicture() const { return EntryPictures::showsPicture(mImageView); }

void ZTPlaylistCollectionViewItem::resizeEvent(QResizeEvent* event) {
    CollectionItemView::resizeEvent(event);
    // The background is outside the layout, so it is matched to the full row on each resize.
    mBgView->setGeometry(rect());
}

void ZTPlaylistCollectionViewItem::setSelected(bool selected) {
    CollectionItemView::setSelected(selected);
    mBgView->setSelected(selected);
}

void ZTPlaylistCollectionViewItem::menuWillOpen() {
    // Languages need a subtitle file beside the movie; encodings also need the movie
    // to have no store (a store is already text).
    const bool languages = m_beside.any(m_item);
    const bool encodings = languages && !m_item.hasSubtitle();
    m_languageMenu->menuAction()->setEnabled(languages);
    m_encodingMenu->menuAction()->setEnabled(encodings);
    // With a store, only the languages that have one can be chosen.
    const QStringList stored = m_item.hasSubtitle() ? m_item.availableMarquetideSubtitles() : QStringList();
    const QString language = m_item.language();
    // A language is checked only when its text equals the item's language, so at most one is
    // checked.
    for (QAction* a : m_languageMenu->actions()) {
        a->setEnabled(languages && (!m_item.hasSubtitle() || stored.contains(a->text())));
        a->setChecked(a->text() == language);
    }
    // Marked: the encoding the file reads in (the recorded one when it does), as the
    // player's own encoding choice proposes it (the record's until the file was read).
    const bool proposed = encodings && !m_proposed.isEmpty();
    const QString encoding = m_item.currentEncodingName();
    for (QAction* a : m_encodingMenu->actions()) {
        a->setEnabled(encodings);
        // Example: with a proposal set, the action whose data equals it is checked, even if the
        // recorded display name names another entry.
        a->setChecked(proposed ? a->data().toString() == m_proposed : a->text() == encoding);
    }
}

void ZTPlaylistCollectionViewItem::menuDidClose() {
    // Every check mark is cleared on close; the next open sets them again from the item.
    for (QMenu* menu : {m_languageMenu, m_encodingMenu})
        for (QAction* a : menu->actions()) a->setChecked(false);
}

// A language change starts no new encoding proposal.
void ZTPlaylistCollectionViewItem::changeLanguageAction(const QString& language) {
    m_item.setLanguage(language);
    setupValueForUIComponents();
}

// The proposal is asked again right away. The earlier worker's answer is dropped because the
// recorded encoding no longer matches, unless the same encoding was chosen.
void ZTPlaylistCollectionViewItem::changeEncodingAction(const QString& ianaName) {
    m_item.setEncodingType(ianaName);
    setupValueForUIComponents();
    proposeEncoding();
}
