/*
 * Runs the single movie browser window, with a folder list on the left and, on the right, a stack
 * holding either the results page (grid, count, Preview button, zoom slider) or a spinner.
 * Selecting a folder starts a movies-only FolderScanner that neither opens files nor reads sizes.
 * loadMovieData then fills the grid and numbers each item with a probe id. On the next event-loop
 * turn it starts MovieProbes over all the paths, with the rows on screen given first. Probe
 * answers go into the model and refresh the count when rows change, and scrolling or zooming
 * re-ranks what is wanted. stopSearch stops the scanner, the probes and any probe start still
 * waiting; it runs on a folder change, on close, on destruction and when the application quits.
 */
#include "app/browsers/MovieBrowserController.h"

#include "app/browsers/FolderBrowserGrid.h"
#include "app/browsers/FolderScan.h"
#include "views/ImageBrowserView.h"
#include "app/browsers/MovieProbes.h"
#include "app/browsers/SearchFolders.h"
#include "views/SpinningIndicator.h"
#include "platform/StandardPaths.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "views/ZTPlainLabel.h"
#include "utilities/SettingsKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The slider runs from 20 to 100, which is zoom 0.2 to 1.0.
constexpr int kSliderScale = 100;  // the slider's integer steps per zoom unit

QPointer<MovieBrowserController>& sharedController() {
    static QPointer<MovieBrowserController> shared;
    return shared;
}
}  // namespace

std::function<void(const QUrl&)>& MovieBrowserController::previewHook() {
    static std::function<void(const QUrl&)> hook;
    return hook;
}

QString MovieBrowserController::countText(int count) {
    // Counts below 2, so 0 and 1, take the singular string; 5 takes "MediaItems" with 5 filled in
    // through arg.
    return ZTLocalizedString(count < 2 ? "MediaItem" : "MediaItems").arg(count);
}

// Made once and reused; unlike the media browser, the window is always top-level whatever the
// host.
MovieBrowserController* MovieBrowserController::movieController(QWidget* host) {
    QPointer<MovieBrowserController>& shared = sharedController();
    if (!shared) {
        shared = new MovieBrowserController(host);
        shared->awakeFromNib();
    }
    return shared;
}

MovieBrowserController* MovieBrowserController::existingController() { return sharedController(); }

MovieBrowserController::MovieBrowserController(QWidget* host) : QWidget(host, Qt::Window) { MovieBrowserNib(); }

MovieBrowserController::~MovieBrowserController() {
    // Also called here so the scanner and probes stop even when the window goes without a close
    // event.
    stopSearch();
    if (sharedController() == this) sharedController() = nullptr;
}

void MovieBrowserController::MovieBrowserNib() {
    setObjectName(QStringLiteral("MovieBrowser"));
    setWindowTitle(ZTLocalizedString("MovieBrowserWindow"));
    setMinimumSize(480, 320);
    resize(820, 540);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split);

    // Row i of this list stands for mMovieArray[i]; outlineViewSelectionDidChange relies on that.
    mOutlineView = new QTreeWidget(split);
    mOutlineView->setObjectName(QStringLiteral("movieOutlineView"));
    mOutlineView->setHeaderHidden(true);
    mOutlineView->setRootIsDecorated(false);
    mOutlineView->setColumnCount(1);
    mOutlineView->setIconSize(QSize(16, 16));
    mOutlineView->setFont(Fonts::boldSystem(10));
    mOutlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mOutlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    mOutlineView->setMinimumWidth(150);

    // Page 0 is the results and page 1 the spinner; every setCurrentIndex call depends on this
    // order.
    mTabView = new QStackedWidget(split);
    mMovieResultView = new QWidget;
    auto* column = new QVBoxLayout(mMovieResultView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mMovieGridView = new ImageBrowserView(mMovieResultView);
    mMovieGridView->setObjectName(QStringLiteral("movieGridView"));
    mItemModel = new MovieItemModel(this);
    mMovieGridView->setModel(mItemModel);
    mMovieGridView->setSpaceActsAsDoubleClick(true);
    column->addWidget(mMovieGridView, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    mPreviewButton = new QPushButton(ZTLocalizedString("Preview"), mMovieResultView);
    mPreviewButton->setObjectName(QStringLiteral("previewButton"));
    mMediaCountField = ZTPlainLabel(QString(), mMovieResultView);
    mMediaCountField->setObjectName(QStringLiteral("mediaCountField"));
    mMediaCountField->setAlignment(Qt::AlignCenter);
    mSlider = new QSlider(Qt::Horizontal, mMovieResultView);
    mSlider->setObjectName(QStringLiteral("zoomSlider"));
    mSlider->setMaximumWidth(140);
    bar->addWidget(mPreviewButton);
    bar->addWidget(mMediaCountField, 1);
    bar->addWidget(mSlider);
    column->addLayout(bar);
    mTabView->addWidget(mMovieResultView);

    auto* progressPage = new QWidget;
    auto* progressLayout = new QVBoxLayout(progressPage);
    mProgressIndicator = new SpinningIndicator(progressPage);
    mProgressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    mProgressIndicator->setFixedSize(32, 32);
    progressLayout->addStretch(1);
    progressLayout->addWidget(mProgressIndicator, 0, Qt::AlignCenter);
    progressLayout->addStretch(1);
    mTabView->addWidget(progressPage);
    // The results pane takes any extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({190, 630});

    m_scanner = new FolderScanner(this);
    connect(m_scanner, &FolderScanner::finished, this,
            [this](const FolderScanResult& result) { loadMovieData(result.entries); });
    m_probes = new MovieProbes(this);
    connect(m_probes, &MovieProbes::answered, this, &MovieBrowserController::probesAnswered);
    // Forwarded straight on as the controller's own moviesProbed signal.
    connect(m_probes, &MovieProbes::finished, this, &MovieBrowserController::moviesProbed);
    // The rows on screen are probed first, wherever the user scrolls or zooms to.
    connect(mMovieGridView->verticalScrollBar(), &QScrollBar::valueChanged, this, &MovieBrowserController::wantShownRows);
    // The range changes when zoom or the item count changes the content height, so the rows on
    // screen change without any scrolling.
    connect(mMovieGridView->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MovieBrowserController::wantShownRows);
    // The probes' workers are joined before the program's objects go.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MovieBrowserController::stopSearch);
    mItemModel->setDragsFiles(true);
    mMovieGridView->setDragEnabled(true);
    connect(mOutlineView, &QTreeWidget::itemSelectionChanged, this, &MovieBrowserController::outlineViewSelectionDidChange);
    connect(mMovieGridView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MovieBrowserController::imageBrowserSelectionDidChange);
    connect(mMovieGridView, &ImageBrowserView::cellDoubleClicked, this, [this] { showPreviewAction(); });
    connect(mPreviewButton, &QPushButton::clicked, this, [this] { showPreviewAction(); });
    connect(mSlider, &QSlider::valueChanged, this, &MovieBrowserController::zoomSliderDidChange);
}

void MovieBrowserController::awakeFromNib() {
    // The folders the user keeps movies in; the first row of the other system's
    // media library has nothing to point at here and is left out.
    // Then the folders the user names in the preferences, for both browsers.
    QStringList folders;
    // Blank entries are skipped, and so are paths that clean to one already added; "~/Movies" and
    // "~/Movies/" give one row.
    auto add = [&folders](const QString& path) {
        if (path.trimmed().isEmpty()) return;
        const QString folder = QDir::cleanPath(StandardPaths::expandTilde(path));
        if (!folders.contains(folder)) folders << folder;
    };
    UserDefaults& defaults = UserDefaults::standard();
    for (const QString& path : defaults.stringArrayForKey(SettingsKey::MOVIESEARCHLOCATION)) add(path);
    for (const SearchFolders::Folder& f : SearchFolders::read()) add(f.path);
    // Preference locations come first, then the search folders, each in stored order.
    setMovieArray(folders);
    mTabView->setCurrentIndex(0);

    FolderGridLook look;
    look.background = QColor::fromRgbF(0.26f, 0.27f, 0.28f, 1.0f);
    look.text = Qt::white;
    look.titleFont = Fonts::boldSystem(11);
    look.subtitleFont = Fonts::system(10);
    FolderBrowserGrid::setUp(mMovieGridView, look);
    mSlider->setRange(int(0.2 * kSliderScale), 1 * kSliderScale);
    mSlider->setValue(int(0.2 * kSliderScale));
    mMovieGridView->setZoomValue(0.2);
    mMediaCountField->clear();
    mPreviewButton->setEnabled(false);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size()));
        // Centres the window in the screen's free area after fitting it inside.
        move(area.center() - rect().center());
    }
}

void MovieBrowserController::showWindow() {
    show();
    raise();
    activateWindow();
}

void MovieBrowserController::setMovieArray(const QStringList& folders) {
    mMovieArray = folders;
    const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
    mOutlineView->clear();
    for (const QString& folder : mMovieArray) {
        // The row shows only the last path component, and the tooltip holds the full path; for "/"
        // that component is empty, so the row has just its icon.
        auto* row = new QTreeWidgetItem(mOutlineView, {QFileInfo(folder).fileName()});
        row->setIcon(0, folderIcon);
        row->setToolTip(0, folder);
    }
}

const QVector<MovieItem>& MovieBrowserController::itemArray() const { return mItemModel->items(); }

void MovieBrowserController::setItemArray(QVector<MovieItem> items) { mItemModel->setItems(std::move(items)); }

bool MovieBrowserController::isSearching() const { return m_scanner->isScanning(); }

// A deferred probe start counts as probing, from loadMovieData until its timer fires.
bool MovieBrowserController::isProbing() const { return m_probesPending || m_probes->isProbing(); }

void MovieBrowserController::stopSearch() {
    // Clearing the flag makes the deferred start in loadMovieData return without starting.
    m_probesPending = false;
    if (m_scanner) m_scanner->cancel();
    if (m_probes) m_probes->stop();
}

void MovieBrowserController::outlineViewSelectionDidChange() {
    const QList<QTreeWidgetItem*> selected = mOutlineView->selectedItems();
    // -1 when nothing is selected.
    const int row = selected.isEmpty() ? -1 : mOutlineView->indexOfTopLevelItem(selected.first());
    mPreviewButton->setEnabled(false);
    // No valid selection resets everything to an empty results page.
    if (row < 0 || row >= mMovieArray.size()) {
        mSelectedIndex = -1;
        m_shownFolder.clear();
        stopSearch();
        mProgressIndicator->stopAnimation();
        mTabView->setCurrentIndex(0);
        setItemArray({});
        mMediaCountField->clear();
        return;
    }
    // The folder on show (or being searched) chosen again: nothing to redo.
    if (row == mSelectedIndex && m_shownFolder == mMovieArray[row]) return;
    mSelectedIndex = row;
    m_shownFolder = mMovieArray[row];
    // The old folder's probes and any deferred start are dropped before the grid is emptied.
    m_probesPending = false;
    m_probes->stop();
    setItemArray({});
    mMediaCountField->clear();
    mTabView->setCurrentIndex(1);
    mProgressIndicator->startAnimation();
    // The listing alone, names without sizes: what opening the files tells, and their
    // sizes, come from the probes afterwards (rows on screen first).
    FolderScanOptions options;
    // Movies only, listed without opening a file or reading its size; the probes supply both
    // later.
    options.moviesOnly = true;
    options.probeMovies = false;
    options.readSizes = false;
    m_scanner->start(m_shownFolder, options);
}

void MovieBrowserController::loadMovieData(const QVector<FolderEntry>& found) {
    QVector<MovieItem> items;
    QStringList paths;
    items.reserve(found.size());
    paths.reserve(found.size());
    for (const FolderEntry& e : found) {
        MovieItem item(e);
        // A probe id is the item's position in paths, so the third entry gets id 2. Rows may drop
        // out later, so shownRowsToProbe maps rows back to ids instead of using rows.
        item.setProbeId(int(paths.size()));
        paths << e.path;
        items.push_back(std::move(item));
    }
    mMediaCountField->setText(countText(int(items.size())));
    setItemArray(std::move(items));
    mProgressIndicator->stopAnimation();
    mTabView->setCurrentIndex(0);
    emit moviesLoaded();
    // No probes will run for an empty folder, so moviesProbed is sent at once.
    if (paths.isEmpty()) {
        emit moviesProbed();
        return;
    }
    // The probes start once the rows are drawn, so their workers' start does not hold
    // up the first picture of the folder.
    m_probesPending = true;
    // The paths are copied into the call, which runs on a later turn of the event loop.
    QTimer::singleShot(0, this, [this, paths] {
        // exchange both reads and clears the flag, so the probes start at most once.
        if (!std::exchange(m_probesPending, false)) return;  // stopped meanwhile
        m_probes->start(paths, shownRowsToProbe());
    });
}

void MovieBrowserController::probesAnswered(const QVector<MovieProbeAnswer>& answers) {
    const int before = mItemModel->rowCount();
    mItemModel->applyProbeAnswers(answers);
    // The count is of the movies shown: files that did not open are not among them.
    if (mItemModel->rowCount() != before) {
        mMediaCountField->setText(countText(mItemModel->rowCount()));
        wantShownRows();
    }
}

void MovieBrowserController::wantShownRows() {
    // Only while probes run; the first list of wanted rows is passed to start itself.
    if (m_probes->isProbing()) m_probes->setWanted(shownRowsToProbe());
}

QVector<int> MovieBrowserController::shownRowsToProbe() const {
    // The visible area in content coordinates: scrolled 300 with a 600×400 viewport gives the band
    // from y 300 to 699.
    const QRect shown(0, mMovieGridView->verticalScrollBar()->value(), mMovieGridView->viewport()->width(),
                      mMovieGridView->viewport()->height());
    QVector<int> ids;
    const QVector<MovieItem>& items = itemArray();
    for (const QPair<int, int>& range : mMovieGridView->layout().rangesIn(shown))
        for (int row = range.first; row <= range.second && row < items.size(); ++row)
            if (items[row].durationMs() < 0) ids << items[row].probeId();
    return ids;
}

void MovieBrowserController::imageBrowserSelectionDidChange() {
    // Preview is offered only for exactly one selected item.
    mPreviewButton->setEnabled(mMovieGridView->selectionIndexes().size() == 1);
}

QList<QUrl> MovieBrowserController::showPreviewAction() {
    QList<QUrl> urls;
    const QVector<MovieItem>& items = itemArray();
    for (int row : mMovieGridView->selectionIndexes())
        if (row >= 0 && row < items.size()) urls << QUrl::fromLocalFile(items[row].path());
    if (urls.isEmpty()) return urls;
    // Only the first selected file is previewed, though every selected URL is returned.
    if (previewHook()) previewHook()(urls.first());
    else ZTOpenWithDesktop(urls.first());
    return urls;
}

void MovieBrowserController::zoomSliderDidChange() {
    // A slider value of 50 gives zoom 0.5; the update makes the viewport repaint at the new size.
    mMovieGridView->setZoomValue(double(mSlider->value()) / kSliderScale);
    mMovieGridView->viewport()->update();
}

void MovieBrowserController::closeEvent(QCloseEvent* event) {
    // Stops the scan and the probes before the window is hidden and deleted later.
    stopSearch();
    mProgressIndicator->stopAnimation();
    if (sharedController() == this) sharedController() = nullptr;
    event->accept();
    hide();
    deleteLater();
}
