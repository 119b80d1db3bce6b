/*
 * A floating tool window that lists a playlist's entries as rows and has a second page showing one
 * entry's details. Each row emits play/pause and information requests. The window turns these into
 * a single selection, the rows' playing marks and calls on its delegate to play or pause. One
 * instance is shared through s_shared: closing the window clears that pointer, and
 * Qt::WA_DeleteOnClose deletes it, so the next sharedController call builds a fresh one. The
 * details page fills its subtitle line later from the drive's answer, and a generation counter
 * drops answers that are out of date.
 */
#include "player/PlaylistController.h"

#include "controls/Button.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "platform/PathPresence.h"
#include "platform/graphics/Text.h"
#include "platform/WindowFrame.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "utilities/SettingsKeys.h"
#include "subtitles/ZTSubTitle.h"
#include "views/EntryPictures.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The window sharedController hands out. It is cleared both in closeEvent and in the destructor,
// so a window that has been closed or deleted is never handed out again.
PlaylistController* s_shared = nullptr;

constexpr int kRowHeight = 54;
constexpr QSize kThumbSize(64, 44);

// The label shows plain text, so names are never read as rich text. `grey` sets red, green and
// blue equally: 1.0 gives white, and 0.783 gives the lighter grey the duration line uses.
QLabel* whiteLabel(QWidget* parent, int size, bool bold, double grey = 1.0) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgbF(grey, grey, grey));
    l->setPalette(pal);
    return l;
}

void setImages(Button* b, const char* image, const char* alternate) {
    b->setImage(NamedImage::image(QLatin1String(image)));
    b->setAlternateImage(NamedImage::image(QLatin1String(alternate)));
}
}  // namespace

// ---- The row background ------------------------------------------------------------------

PlaylistCellView::PlaylistCellView(QWidget* parent) : QWidget(parent) {}

void PlaylistCellView::setSelected(bool selected) {
    mIsSelected = selected;
    update();
}

void PlaylistCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    // Drawn bottom-up: a light line on top, the body, a dark line at the bottom.
    p.fillRect(QRect(0, 0, w, 1), QColor::fromRgbF(0.209, 0.209, 0.209));
    // The body fills the rows between the two one-pixel lines. With the 54-pixel row height it
    // covers rows 1 to 52.
    p.fillRect(QRect(0, 1, w, h - 2), QColor::fromRgbF(0.16, 0.16, 0.16));
    p.fillRect(QRect(0, h - 1, w, 1), QColor::fromRgbF(0.061, 0.061, 0.061));
    // The selection gradient runs from left to right over the whole rect, covering both edge
    // lines.
    if (mIsSelected) {
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0.0, QColor::fromRgbF(0.0, 0.5, 0.7));
        g.setColorAt(1.0, QColor::fromRgbF(0.0, 0.23, 0.65));
        p.fillRect(rect(), g);
    }
}

// The base handler runs first, and only then is the row told through doubleClicked.
void PlaylistCellView::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ---- A row ---------------------------------------------------------------------------------

PlaylistCellViewItem::PlaylistCellViewItem(const ZTItem& item, EntryPictures* pictures, QWidget* parent)
    : CollectionItemView(parent), m_item(item), m_pictures(pictures) {
    setFixedHeight(kRowHeight);
    // The background is a child that is lowered beneath the labels and buttons. resizeEvent keeps
    // its geometry equal to the row's.
    mBgView = new PlaylistCellView(this);
    mBgView->lower();
    // The background's double click goes to this row alone.
    connect(mBgView, &PlaylistCellView::doubleClicked, this, &PlaylistCellViewItem::doubleClickFromView);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    mImageView = new QLabel(this);
    mImageView->setFixedSize(kThumbSize);
    mImageView->setAlignment(Qt::AlignCenter);
    // The thumbnail ignores the mouse, so clicks and double clicks on it reach the background
    // beneath, which emits doubleClicked.
    mImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mImageView);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    mTitleField = whiteLabel(this, 11, false);
    mTitleField->setObjectName(QStringLiteral("mTitleField"));
    mTimeField = whiteLabel(this, 10, false, 0.783);
    mTimeField->setObjectName(QStringLiteral("mTimeField"));
    for (QLabel* l : {mTitleField, mTimeField}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setMinimumWidth(20);
        // An Ignored horizontal policy with a 20-pixel minimum lets long names be cut off instead
        // of widening the row.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
    mPlayBtn = new Button(this);
    mPlayBtn->setObjectName(QStringLiteral("mPlayBtn"));
    mPlayBtn->setFixedSize(21, 21);
    mInfoBtn = new Button(this);
    mInfoBtn->setObjectName(QStringLiteral("mInfoBtn"));
    mInfoBtn->setFixedSize(25, 21);
    setImages(mInfoBtn, "30-25_info", "30-25_info_p");
    row->addWidget(mPlayBtn);
    row->addWidget(mInfoBtn);
    connect(mPlayBtn, &QAbstractButton::clicked, this, &PlaylistCellViewItem::playAndPauseAction);
    connect(mInfoBtn, &QAbstractButton::clicked, this, &PlaylistCellViewItem::showInformationAction);
    // This sets the play image and leaves the row unselected, since setPlaying also sets the
    // selection.
    setPlaying(false);
    mPlayBtn->setToolTip(ZTLocalizedString("PlayAndPause"));
    mInfoBtn->setToolTip(ZTLocalizedString("ShowMovieInfo"));
    // This runs last because it writes into the thumbnail and the two labels built above.
    setupValueForUIComponents();
}

void PlaylistCellViewItem::setupValueForUIComponents() {
    // Without an EntryPictures object the row shows no thumbnail.
    if (m_pictures) m_pictures->show(mImageView, m_item.thumbPath());
    mTitleField->setText(textForOneLine(m_item.name()));
    mTimeField->setText(m_item.durationAsLocalizedString());
}

bool PlaylistCellViewItem::hasPicture() const { return EntryPictures::showsPicture(mImageView); }

void PlaylistCellViewItem::resizeEvent(QResizeEvent* event) {
    CollectionItemView::resizeEvent(event);
    mBgView->setGeometry(rect());
}

void PlaylistCellViewItem::setSelected(bool selected) {
    CollectionItemView::setSelected(selected);
    mBgView->setSelected(selected);
}

// A row that is marked playing is also selected, and one that is marked stopped is deselected. The
// button shows pause while the row plays and play otherwise.
void PlaylistCellViewItem::setPlaying(bool playing) {
    mIsPlaying = playing;
    if (playing) setImages(mPlayBtn, "blk21_pause", "blk21_pause_p");
    else setImages(mPlayBtn, "blk21_play", "blk21_play_p");
    setSelected(playing);
    update();
}

// The row passes itself along, so the window can look up its index among the collection's items.
void PlaylistCellViewItem::playAndPauseAction() { emit playAndPauseRequested(this); }

void PlaylistCellViewItem::showInformationAction() { emit informationRequested(this); }

void PlaylistCellViewItem::doubleClickFromView() {
    // A double click toggles play only on a row that is already selected.
    if (isSelected()) playAndPauseAction();
}

// ---- The window ---------------------------------------------------------------------------

PlaylistController* PlaylistController::sharedController() {
    // The window is created on first use and kept until it closes.
    if (!s_shared) s_shared = new PlaylistController;
    return s_shared;
}

// Unlike sharedController, this never creates a window and answers null when there is none.
PlaylistController* PlaylistController::existingController() { return s_shared; }

bool PlaylistController::isShown() { return s_shared && s_shared->isVisible(); }

// The window is a Qt::Tool window, so it floats above the main window. It starts with an empty
// list, which leaves the total at zero and the play index at -1.
PlaylistController::PlaylistController() : QWidget(nullptr, Qt::Tool), mPictures(new EntryPictures(this)) {
    setObjectName(QStringLiteral("playlistWindow"));
    setupViews();
    setupWindow();
    setItemList({});
    setPlayIndex(-1);
}

PlaylistController::~PlaylistController() {
    // The pointer is cleared only if it still points at this window, so a newer shared window is
    // not forgotten.
    if (s_shared == this) s_shared = nullptr;
    // The main window takes the keyboard back.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
}

void PlaylistController::setupWindow() {
    setWindowTitle(ZTLocalizedString("PlayList"));
    // Closing deletes the window, which is why closeEvent gives up the shared pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size(320, 420);
    const QSize minimum(240, 200);
    setMinimumSize(minimum);
    // A stored frame, checked against the minimum size, takes the place of the default placement.
    if (const std::optional<QRect> stored = WindowFrame::storedFrame(SettingsKey::WINDOWPLYHUDFRAME, minimum)) {
        setGeometry(*stored);
    } else {
        // At the top right of the screen, its title bar included.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 1024, 768);
        resize(size);
        // The +1 is needed because QRect::right() is inclusive. On a screen spanning x from 0 to
        // 1919, a 320-wide window goes to x 1600 and its right edge lands on 1919.
        move(screen.right() - size.width() + 1, screen.top());
    }
}

void PlaylistController::setupViews() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.09, 0.09, 0.09));
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Page one of the stack is the list and page two is the details; changeViewAction switches
    // between them.
    mMainView = new QStackedWidget(this);
    root->addWidget(mMainView, 1);

    mListView = new QWidget;
    auto* listLayout = new QVBoxLayout(mListView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    mCollectionView = new ZTCollectionView(mListView);
    mCollectionView->setObjectName(QStringLiteral("playlistWindowCollectionView"));
    mCollectionView->setAllowsMultipleSelection(false);
    QPalette dark = mCollectionView->palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.09, 0.09, 0.09));
    dark.setColor(QPalette::Base, QColor::fromRgbF(0.09, 0.09, 0.09));
    mCollectionView->setPalette(dark);
    mCollectionView->viewport()->setAutoFillBackground(true);
    mCollectionView->widget()->setAutoFillBackground(true);
    mCollectionView->widget()->setPalette(dark);
    listLayout->addWidget(mCollectionView, 1);
    mTotalTimeField = whiteLabel(mListView, 11, false);
    mTotalTimeField->setObjectName(QStringLiteral("mTotalTimeField"));
    mTotalTimeField->setAlignment(Qt::AlignCenter);
    mTotalTimeField->setContentsMargins(4, 4, 4, 4);
    listLayout->addWidget(mTotalTimeField);
    mMainView->addWidget(mListView);

    mInformationView = new QWidget;
    auto* info = new QVBoxLayout(mInformationView);
    info->setContentsMargins(10, 8, 10, 8);
    mNameField = whiteLabel(mInformationView, 12, true);
    mNameField->setObjectName(QStringLiteral("mNameField"));
    mNameField->setWordWrap(true);
    info->addWidget(mNameField);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // Each key gets a bold label and a wrapping value field named after the key plus "Field". The
    // pairs stored in mInformationFields are what informationField looks up.
    const char* labels[] = {"DateCreatedMsg", "DateModifiedMsg", "DurationShotMsg", "SizeMsg",   "DataSizeMsg",
                            "SubtitleLang",   "SubtitleMsg",     "SubtitleEncodingMsg", "FormatMsg", "KeywordMsg"};
    int r = 0;
    for (const char* key : labels) {
        QLabel* label = whiteLabel(mInformationView, 10, true);
        // Every label ends in a colon, whichever table its text comes from.
        QString text = ZTLocalizedString(key);
        if (!text.endsWith(QLatin1Char(':'))) text += QLatin1Char(':');
        label->setText(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QLabel* value = whiteLabel(mInformationView, 10, false);
        value->setObjectName(QLatin1String(key) + QStringLiteral("Field"));
        value->setWordWrap(true);
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r, 1);
        mInformationFields.emplace_back(key, value);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    info->addLayout(grid);
    info->addStretch(1);
    auto* buttons = new QHBoxLayout;
    mBackBtn = new QPushButton(ZTLocalizedString("Back"), mInformationView);
    mBackBtn->setObjectName(QStringLiteral("mBackBtn"));
    mPrevBtn = new QPushButton(QStringLiteral("◀"), mInformationView);
    mPrevBtn->setObjectName(QStringLiteral("mPrevBtn"));
    mNextBtn = new QPushButton(QStringLiteral("▶"), mInformationView);
    mNextBtn->setObjectName(QStringLiteral("mNextBtn"));
    buttons->addWidget(mBackBtn);
    buttons->addStretch(1);
    buttons->addWidget(mPrevBtn);
    buttons->addWidget(mNextBtn);
    info->addLayout(buttons);
    connect(mBackBtn, &QAbstractButton::clicked, this, &PlaylistController::changeViewAction);
    connect(mPrevBtn, &QAbstractButton::clicked, this, &PlaylistController::showPreviousItemAction);
    connect(mNextBtn, &QAbstractButton::clicked, this, &PlaylistController::showNextItemAction);
    mMainView->addWidget(mInformationView);

    // The window starts on the list page, and mIsInforView must agree with that for
    // changeViewAction's toggle to work.
    mMainView->setCurrentWidget(mListView);
    mIsInforView = false;
}

QLabel* PlaylistController::informationField(const char* key) const {
    // "Name" is not among the stored keys; it maps to the bold title field. An unknown key answers
    // null.
    if (qstrcmp(key, "Name") == 0) return mNameField;
    for (const auto& [k, field] : mInformationFields)
        if (qstrcmp(k, key) == 0) return field;
    return nullptr;
}

PlaylistCellViewItem* PlaylistController::cellItem(int index) const {
    // The cast answers null for any item that is not a playlist row, and callers check for that.
    return qobject_cast<PlaylistCellViewItem*>(mCollectionView->itemAt(index));
}

void PlaylistController::setItemList(const QList<ZTItem>& items) {
    // Every row is rebuilt from the new list. The connections capture the row, not its index, so
    // indexes are looked up when a signal fires.
    mItemList = items;
    std::vector<CollectionItemView*> rows;
    for (const ZTItem& item : mItemList) {
        auto* row = new PlaylistCellViewItem(item, mPictures);
        connect(row, &PlaylistCellViewItem::playAndPauseRequested, this, [this](PlaylistCellViewItem* r) {
            // The index is the row's position in the collection. A row that is not found gives the
            // item count, which the handlers treat as out of range.
            const int index = int(std::find(mCollectionView->items().begin(), mCollectionView->items().end(), r) -
                                  mCollectionView->items().begin());
            selectOnly(index);
            // The row's own playing mark is passed as wasPlaying, so the click toggles: a playing
            // row asks for pause, and a stopped row asks for play.
            updatePlayStatusAtIndex(index, r->isPlaying());
        });
        connect(row, &PlaylistCellViewItem::informationRequested, this, [this](PlaylistCellViewItem* r) {
            const int index = int(std::find(mCollectionView->items().begin(), mCollectionView->items().end(), r) -
                                  mCollectionView->items().begin());
            selectOnly(index);
            showInformationAtIndex(index);
        });
        rows.push_back(row);
    }
    mCollectionView->setItems(rows);
    calculateTotalTime();
    if (mItemList.isEmpty()) {
        setPlayIndex(-1);
        return;
    }
    // With no play index yet, the first entry is chosen. The call below then marks that row
    // playing and asks the delegate to play it, because wasPlaying is false.
    if (mPlayingIndex < 0) setPlayIndex(0);
    updatePlayStatusAtIndex(mPlayingIndex, false);
}

void PlaylistController::calculateTotalTime() {
    double seconds = 0;
    // Durations are summed in seconds; for example, 90.5 and 30 give 120.5 before the value is
    // formatted.
    for (const ZTItem& item : mItemList) seconds += item.duration();
    mTotalTimeField->setText(ZTLocalizedString("TotalTime").arg(ZTConvertSecsToString(float(seconds))));
}

void PlaylistController::selectOnly(int index) { mCollectionView->setSelectionIndexes({index}); }

int PlaylistController::firstSelectedIndex() const {
    const std::vector<int> selected = mCollectionView->selectionIndexes();
    return selected.empty() ? -1 : selected.front();
}

void PlaylistController::setCurrentPlayIndex(int index, bool playing) {
    // This only shows the state and never calls the delegate. An index out of range stops every
    // row and clears the selection.
    for (int i = 0; i < mCollectionView->count(); ++i)
        if (PlaylistCellViewItem* row = cellItem(i)) row->setPlaying(i == index && playing);
    std::vector<int> selection;
    if (index >= 0 && index < mCollectionView->count()) selection.push_back(index);
    mCollectionView->setSelectionIndexes(selection);
}

void PlaylistController::updatePlayStatusAtIndex(int index, bool wasPlaying) {
    // Every other row is stopped first, so at most one row shows as playing.
    const bool isEntry = index >= 0 && index < mCollectionView->count();
    for (int i = 0; i < mCollectionView->count(); ++i)
        if (i != index)
            if (PlaylistCellViewItem* row = cellItem(i)) row->setPlaying(false);
    // This is a toggle: with row 2 playing and wasPlaying true, playing becomes false, the row is
    // stopped and the delegate is asked to pause.
    const bool playing = isEntry && !wasPlaying;
    if (isEntry) {
        cellItem(index)->setPlaying(playing);
        mPlayingIndex = index;
    }
    // Nothing is asked of the delegate when there is none or when no entry has ever been the play
    // index. An index that is out of range but not negative still leads to a pause request.
    if (!mDelegate || mPlayingIndex < 0) return;
    if (playing) mDelegate->requestPlayMovieAtIndex(this);
    else mDelegate->requestPauseMovieAtIndex(this);
}

// ---- The information page -------------------------------------------------------------------

QString PlaylistController::subtitleStatus(const ZTItem& item, const std::function<bool(const QString& path)>& isFile) {
    // A project store wins over files on disk, so `isFile` is not consulted in that case.
    if (item.hasSubtitle()) return ZTLocalizedString("AvailableMarquetdeSubtitle");
    const QString files = item.availableSubtitleFiles(isFile);
    // The "not found" text is returned bare rather than wrapped in the "available" phrasing.
    if (files == ZTLocalizedString("SubtitleNotFound")) return files;
    return ZTLocalizedString("AvailableExternalSubtitle").arg(files);
}

void PlaylistController::parsedDetailInformation(const ZTItem& item) {
    mNameField->setText(textForOneLine(item.name()));
    const QLocale locale;
    const auto date = [&locale](const QDateTime& d) { return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : QString(); };
    const std::pair<const char*, QString> values[] = {
        {"DateCreatedMsg", date(item.dateCreated())},
        {"DateModifiedMsg", date(item.dateModified())},
        {"DurationShotMsg", item.durationAsString()},
        {"SizeMsg", item.movieSizeAsString()},
        {"DataSizeMsg", item.fileSizeAsString()},
        {"SubtitleLang", item.currentLanguage()},
        // Filled in once the movie's drive has said which subtitle files stand beside it.
        {"SubtitleMsg", item.hasSubtitle() ? subtitleStatus(item, {}) : QString()},
        {"SubtitleEncodingMsg", item.currentEncodingName()},
        {"FormatMsg", item.format()},
        {"KeywordMsg", item.keywords()},
    };
    for (const auto& [key, text] : values)
        if (QLabel* field = informationField(key)) field->setText(textForOneLine(text));
    // The counter goes up on every call, so a drive answer that arrives after the page has moved
    // to another entry is dropped.
    const quint64 generation = ++m_informationGeneration;
    // With a store, the status above is already final and the drive is not asked.
    if (item.hasSubtitle()) return;
    // A drive that stopped answering (a network share) must not hold the window: it is
    // asked on workers, and a file it did not answer for in time is taken as not there.
    PathPresence::ask(ZTSubTitle::filesBesideMovie(item.moviePath()), this,
                      [this, item, generation](const QHash<QString, PathPresence::Found>& found) {
                          if (generation != m_informationGeneration) return;
                          if (QLabel* field = informationField("SubtitleMsg"))
                              field->setText(textForOneLine(
                                  subtitleStatus(item, [&found](const QString& path) { return found.value(path).isFile; })));
                      });
}

void PlaylistController::showInformationAtIndex(int index) {
    // An out-of-range index is ignored. The page is switched to only when the list is showing, so
    // a second call does not flip back.
    if (index < 0 || index >= mItemList.size()) return;
    parsedDetailInformation(mItemList[index]);
    if (!mIsInforView) changeViewAction();
    updatePrevAndNextButtons();
}

void PlaylistController::changeViewAction() {
    mIsInforView = !mIsInforView;
    mMainView->setCurrentWidget(mIsInforView ? mInformationView : mListView);
}

void PlaylistController::showPreviousItemAction() {
    const int count = int(mItemList.size());
    if (count == 0) return;
    int s = firstSelectedIndex();
    // With nothing selected (the player reselected the playing entry elsewhere), the
    // entry on the page stands in for the selection.
    if (s < 1) s = count;
    // This wraps around: with 4 entries and entry 0 selected, s becomes 4 and entry 3 is shown.
    selectOnly(s - 1);
    parsedDetailInformation(mItemList[s - 1]);
    updatePrevAndNextButtons();
}

void PlaylistController::showNextItemAction() {
    const int count = int(mItemList.size());
    if (count == 0) return;
    const int s = firstSelectedIndex();
    // This also wraps: with 4 entries, entry 3 or no selection leads to entry 0.
    const int next = s >= 0 && s < count - 1 ? s + 1 : 0;
    selectOnly(next);
    parsedDetailInformation(mItemList[next]);
    updatePrevAndNextButtons();
}

void PlaylistController::updatePrevAndNextButtons() {
    const int s = firstSelectedIndex();
    const int last = int(mItemList.size()) - 1;
    // The buttons are disabled at the ends even though the actions wrap. With nothing selected,
    // both are disabled.
    mPrevBtn->setEnabled(s > 0);
    mNextBtn->setEnabled(s >= 0 && s < last);
}

// ---- Showing and closing ------------------------------------------------------------------

void PlaylistController::showWindow() {
    show();
    // Raising brings an already open window in front of the others.
    raise();
}

// This goes through closeEvent, so the frame is saved and the delegate is told.
void PlaylistController::closePlaylistController() { close(); }

void PlaylistController::closeEvent(QCloseEvent* event) {
    // The flag makes the frame save, the delegate call and the release of the shared pointer
    // happen once, however many close events arrive.
    if (!m_closing) {
        m_closing = true;
        WindowFrame::saveFrame(geometry(), SettingsKey::WINDOWPLYHUDFRAME);
        if (mDelegate) mDelegate->playlistControllerWillClose(this);
        // The window goes with its controller; the next use makes a new one.
        if (s_shared == this) s_shared = nullptr;
    }
    // The close is always accepted, and Qt::WA_DeleteOnClose then deletes the window.
    event->accept();
}
