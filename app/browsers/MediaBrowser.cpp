/*
 * Shows one tool window that lists everything below a search folder as a thumbnail grid.
 * mediaController makes the window on first request, and awakeFromNib places it and fills the
 * pop-up from the stored search folders. Picking a pop-up entry runs loadItemsAction, which
 * empties the grid, shows the spinner and starts the FolderScanner. The scanner's finished signal
 * turns each entry into a MovieItem, fills the model and emits itemsLoaded. Double-click or Space
 * sends the selected paths to revealHook or to the file manager; closing saves the frame, cancels
 * the scan and deletes the window later.
 */
#include "app/browsers/MediaBrowser.h"

#include "app/browsers/FolderBrowserGrid.h"
#include "app/browsers/FolderScan.h"
#include "views/ImageBrowserView.h"
#include "controls/PopUpButton.h"
#include "views/SpinningIndicator.h"
#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "views/ZTWindowFrame.h"
#include "utilities/SettingsKeys.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

const QString MediaBrowser::kFrameKey = SettingsKey::ZTMEDIAFRAME;

namespace {
// A QPointer, so it reads null once the widget is destroyed; that is how mediaController knows to
// make a new window.
QPointer<MediaBrowser>& sharedController() {
    static QPointer<MediaBrowser> shared;
    return shared;
}
}  // namespace

// Empty unless set; when it holds a target, revealSelection calls it instead of the file manager.
std::function<void(const QStringList&)>& MediaBrowser::revealHook() {
    static std::function<void(const QStringList&)> hook;
    return hook;
}

// awakeFromNib runs only for a new window, so placement and the source list are read once per
// window; a different host passed while the window lives is ignored.
MediaBrowser* MediaBrowser::mediaController(QWidget* host) {
    QPointer<MediaBrowser>& shared = sharedController();
    if (!shared) {
        shared = new MediaBrowser(host);
        shared->awakeFromNib();
    }
    return shared;
}

MediaBrowser* MediaBrowser::existingController() { return sharedController(); }

MediaBrowser::MediaBrowser(QWidget* host)
    : QWidget(host, host ? Qt::Tool : Qt::Window), mUserDefaults(UserDefaults::standard()) {
    // The window is not deleted by closing itself; closeEvent calls deleteLater after clearing the
    // shared pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);
    MediaBrowserNib();
    ZTWindowFrame::install(this, ZTWindowFrame::WindowStyle);
}

MediaBrowser::~MediaBrowser() {
    if (sharedController() == this) sharedController() = nullptr;
}

void MediaBrowser::MediaBrowserNib() {
    setObjectName(QStringLiteral("MediaBrowser"));
    setMinimumSize(320, 240);
    resize(560, 460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    mSourcePopupBtn = new ZTProPopUpButton(this);
    mSourcePopupBtn->setObjectName(QStringLiteral("sourcePopupButton"));
    mSourcePopupBtn->setMinimumWidth(180);
    m_busy = new SpinningIndicator(this);
    m_busy->setFixedSize(16, 16);
    m_busy->hide();
    bar->addWidget(mSourcePopupBtn);
    bar->addWidget(m_busy);
    bar->addStretch(1);
    column->addLayout(bar);
    mMovieGridView = new ImageBrowserView(this);
    mMovieGridView->setObjectName(QStringLiteral("movieGridView"));
    mItemModel = new MovieItemModel(this);
    mMovieGridView->setModel(mItemModel);
    mMovieGridView->setSpaceActsAsDoubleClick(true);
    column->addWidget(mMovieGridView, 1);

    m_scanner = new FolderScanner(this);
    // Runs on the main thread through the scanner's queued delivery; items keep the scan order,
    // folders included, since the scan is not movies-only.
    connect(m_scanner, &FolderScanner::finished, this, [this](const FolderScanResult& result) {
        m_busy->stopAnimation();
        m_busy->hide();
        QVector<MovieItem> items;
        items.reserve(result.entries.size());
        for (const FolderEntry& e : result.entries) items.push_back(MovieItem(e));
        setItemArray(std::move(items));
        emit itemsLoaded();
    });
    connect(mSourcePopupBtn, &PopUpButton::action, this, [this] { loadItemsAction(); });
    connect(mMovieGridView, &ImageBrowserView::cellDoubleClicked, this, [this] { revealSelection(); });
}

void MediaBrowser::awakeFromNib() {
    // A stored frame that is still usable; otherwise the top right of the screen.
    if (const std::optional<QRect> frame = WindowFrame::storedFrame(kFrameKey, minimumSize())) {
        setGeometry(*frame);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The top right corner of the screen's free area; a window's position is that
        // of its frame.
        const QRect area = screen->availableGeometry();
        // Worked example: a free area 1280 wide starting at x 0 has right() 1279, so a 560-wide
        // window moves to x 1279 + 1 - 560 = 720 and ends on the last pixel.
        resize(size().boundedTo(area.size()));
        move(area.right() + 1 - width(), area.top());
        // Lets showWindow redo the placement once, when the frame's real width is known.
        m_placeAtTopRight = true;
    }
    setWindowTitle(ZTLocalizedString("MediaBrowser"));

    mSourcePopupBtn->removeAllItems();
    mSourcePopupBtn->setUseHUDStyle(false);
    mSourceArray = SearchFolders::fromValue(mUserDefaults.arrayForKey(SearchFolders::kDefaultsKey));
    // The pop-up item's tag is the index into mSourceArray, which loadItemsAction reads back.
    for (int i = 0; i < mSourceArray.size(); ++i) mSourcePopupBtn->insertItemWithTitle(mSourceArray[i].name, i);

    FolderGridLook look;
    look.background = QColor::fromRgbF(0.705f, 0.705f, 0.705f, 1.0f);
    look.text = Qt::black;
    look.titleFont = Fonts::boldSystem(9);
    look.subtitleFont = Fonts::system(9);
    FolderBrowserGrid::setUp(mMovieGridView, look);
    mMovieGridView->setZoomValue(0.2);
}

void MediaBrowser::showWindow() {
    show();
    if (m_placeAtTopRight) {
        // Where the desktop already knows the frame's size, the whole frame goes
        // inside the screen.
        m_placeAtTopRight = false;
        // Until the window manager has added its decorations the two rectangles are equal, and the
        // first placement stands.
        if (QScreen* screen = QGuiApplication::primaryScreen(); screen && frameGeometry() != geometry()) {
            const QRect area = screen->availableGeometry();
            move(area.right() + 1 - frameGeometry().width(), area.top());
        }
    }
    raise();
    activateWindow();
}

const QVector<MovieItem>& MediaBrowser::itemArray() const { return mItemModel->items(); }

void MediaBrowser::setItemArray(QVector<MovieItem> items) { mItemModel->setItems(std::move(items)); }

bool MediaBrowser::isListing() const { return m_scanner->isScanning(); }

void MediaBrowser::loadItemsAction() {
    // Cleared first because the rows are about to be replaced.
    mMovieGridView->selectionModel()->clearSelection();
    const int index = mSourcePopupBtn->indexOfSelectedItem();
    // The index is out of range when nothing is selected or the list is empty.
    if (index < 0 || index >= mSourceArray.size()) {
        // No folder to list (the list is empty): an empty grid.
        m_scanner->cancel();
        m_listedFolder.clear();
        setItemArray({});
        return;
    }
    // Tilde expanded first, then cleaned, so a path such as "~/Movies/" becomes the home folder
    // plus "/Movies".
    m_listedFolder = QDir::cleanPath(StandardPaths::expandTilde(mSourceArray[index].path));
    // The old listing goes at once, so the grid never shows one folder under another's name.
    setItemArray({});
    m_busy->show();
    m_busy->startAnimation();
    // start cancels any running scan, so an older folder's result is never delivered.
    m_scanner->start(m_listedFolder);
}

void MediaBrowser::revealSelection() {
    QStringList paths;
    const QVector<MovieItem>& items = itemArray();
    // Rows are checked against the item count before use.
    for (int row : mMovieGridView->selectionIndexes())
        if (row >= 0 && row < items.size()) paths << items[row].path();
    if (paths.isEmpty()) return;
    if (revealHook()) revealHook()(paths);
    else RevealSelectedItemsInFinder(paths);
}

void MediaBrowser::closeEvent(QCloseEvent* event) {
    // The geometry saved here is what awakeFromNib reads back through storedFrame.
    WindowFrame::saveFrame(geometry(), kFrameKey);
    m_scanner->cancel();
    // The window goes with its controller; the next request makes a new one.
    if (sharedController() == this) sharedController() = nullptr;
    event->accept();
    hide();
    // Hidden now and deleted on a later turn of the event loop; the destructor checks the shared
    // pointer again.
    deleteLater();
}
