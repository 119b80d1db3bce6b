/*
 * Shows a single window that lists a book's movies in one grid, plays the chosen movie with
 * transport controls, and saves frames as JPEG shots into a working folder that a second grid
 * lists and lets the user drag out. One GrabberListModel class serves both grids, and it answers
 * as a movie list or as a shot list depending on which setter ran last. Choosing a movie first
 * checks that its file is there and then reads its header off the main thread, and a counter drops
 * answers that arrive after another movie was chosen. A 200 ms timer keeps the clock labels, the
 * slider and the play image in step. Grabbing decodes a frame on a worker thread and posts the
 * result back to the main thread, where the shot list grows or an alert is shown. Shot file names
 * carry the movie ID and the time value, so a double-clicked shot can reopen its movie at that
 * time.
 */
#include "book/MovieGrabber.h"

#include "book/BookImages.h"

#include "platform/AtomicFile.h"
#include "platform/Collation.h"
#include "platform/graphics/Colors.h"
#include "platform/media/FrameGrabber.h"
#include "views/ImageBrowserView.h"
#include "views/ZTImageBrowserBackgroundLayer.h"
#include "views/ZTProImageBrowserCell.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowFrame.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "player/ZTQTMovieView.h"
#include "platform/PathPresence.h"
#include "platform/Workers.h"
#include "platform/player/DriveReading.h"
#include "platform/player/MovieHeader.h"
#include "utilities/SettingsKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Builds one transport button, 36 pixels wide; `image` is a named image and `tip` a localization
// key.
ZTMButton* transportButton(const char* name, const char* image, const char* tip, QWidget* parent) {
    auto* b = new ZTMButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setPosition(3, false);
    b->setButtonImage(NamedImage::image(QString::fromLatin1(image)));
    b->setToolTip(ZTLocalizedString(tip));
    b->setFixedWidth(36);
    return b;
}

// Makes a plain-text label whose text is a grey of level `white`, where 1.0 is full white; plain
// text makes a title with markup show as typed.
QLabel* whiteLabel(const QString& name, QWidget* parent, double white = 1.0) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Colors::white(white));
    l->setPalette(pal);
    return l;
}

// Converts to whole seconds as value / scale, clamped at 0, then pads each field to two digits.
// For example, value 7385000 at scale 1000 gives 7385 s, shown as "02:03:05". A scale of 0 or
// below gives "00:00:00".
QString clockText(const MediaTime& t) {
    const int64_t s = t.scale > 0 ? std::max<int64_t>(0, t.value / t.scale) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

// ---- the two lists ----

void GrabberListModel::setMovies(const QList<ZTItem>& movies) {
    // Resetting puts the model in movie mode; the shot paths stay stored but are not shown.
    beginResetModel();
    m_shots = false;
    m_movies = movies;
    endResetModel();
}

void GrabberListModel::setShots(const QStringList& paths) {
    beginResetModel();
    m_shots = true;
    m_paths = paths;
    endResetModel();
}

int GrabberListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, and they come from whichever list the
    // mode selects.
    return parent.isValid() ? 0 : int(m_shots ? m_paths.size() : m_movies.size());
}

QVariant GrabberListModel::data(const QModelIndex& index, int role) const {
    // Rejects an index past the current mode's list, for example one that outlived a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (m_shots) {
        // Shot rows are keyed by their file path and carry no title or subtitle.
        const QString& path = m_paths[index.row()];
        switch (role) {
        case ImageBrowserRole::ImageUID: return path;
        case ImageBrowserRole::ImageVersion: return 1u;
        case ImageBrowserRole::Kind: return int(ImageBrowserCellKind::Shot);
        default: return {};
        }
    }
    const ZTItem& movie = m_movies[index.row()];
    switch (role) {
    // Movie rows take their key, title and subtitle from the item itself.
    case ImageBrowserRole::ImageUID: return movie.imageRepresentation();
    case ImageBrowserRole::ImageVersion: return 1u;
    case ImageBrowserRole::Title: return movie.imageTitle();
    case ImageBrowserRole::Subtitle: return movie.imageSubtitle();
    case ImageBrowserRole::Kind: return int(ImageBrowserCellKind::Movie);
    default: return {};
    }
}

Qt::ItemFlags GrabberListModel::flags(const QModelIndex& index) const {
    // Only shot rows can be dragged; movie rows keep the base flags.
    return QAbstractListModel::flags(index) | (m_shots ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
}

QMimeData* GrabberListModel::mimeData(const QModelIndexList& indexes) const {
    // Movie mode and an empty drag give no data.
    if (!m_shots || indexes.isEmpty())
        return nullptr;
    // Drops duplicate rows and sorts the rest, so the URLs follow list order; for example, rows 4,
    // 1, 4 give the files of rows 1 and 4.
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (!rows.contains(i.row()))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (int r : rows)
        urls << QUrl::fromLocalFile(m_paths[r]);
    // Qt's drag takes ownership of the returned object.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// ---- the window ----

QPointer<MovieGrabber>& MovieGrabber::shared() {
    // The QPointer turns null when the window deletes itself on close, so the next
    // sharedController() builds a fresh window.
    static QPointer<MovieGrabber> instance;
    return instance;
}

MovieGrabber* MovieGrabber::sharedController() {
    // Creates the window only when none is alive; existingController() never creates one and may
    // return null.
    if (!shared())
        shared() = new MovieGrabber;
    return shared();
}

MovieGrabber* MovieGrabber::existingController() { return shared(); }

// A parentless top-level window that is destroyed on close, which also clears the shared pointer.
MovieGrabber::MovieGrabber() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("movieGrabberWindow"));
    m_alert = [](const QString& title, const QString& message, bool cancel) {
        return ZTAlertWindow::runQuestion(title, message, cancel);
    };
    MovieGrabberNib();
    // A quit of the movie browser closes this window too.
    NotificationCenter::defaultCenter().addObserver(this, ZTNotification::MovieBrowserQuit,
                                                    [this](const Notification&) { close(); });
}

MovieGrabber::~MovieGrabber() {
    // Stops observing before anything else, then asks for the key window to be updated.
    NotificationCenter::defaultCenter().removeObserver(this);
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
}

void MovieGrabber::MovieGrabberNib() {
    setWindowTitle(ZTLocalizedString("MovieBrowser"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colors::white(0.129));
    setPalette(pal);
    resize(760, 720);
    // Lays everything out top to bottom: movie grid, title and format labels, the player (which
    // takes the spare height), transport row, guide text, shot grid and delete row.
    auto* column = new QVBoxLayout(this);

    m_movies = new GrabberListModel(this);
    // Fixes each model's mode before its view first reads it.
    m_movies->setMovies({});
    mMovieBrowserView = new ImageBrowserView(this);
    mMovieBrowserView->setObjectName(QStringLiteral("grabberMovieBrowser"));
    mMovieBrowserView->setModel(m_movies);
    setupImageBrowserView(mMovieBrowserView);
    mMovieBrowserView->setAllowsMultipleSelection(false);
    column->addWidget(mMovieBrowserView);

    mMovieTitleField = whiteLabel(QStringLiteral("grabberTitleField"), this);
    // A dimmer grey of about 0.63 keeps the format below the title in weight.
    mMovieFormatField = whiteLabel(QStringLiteral("grabberFormatField"), this, 1.0 / 3.0 + 0.3);
    // The dashes stand until a movie is chosen.
    mMovieTitleField->setText(ZTLocalizedString("MovieTitle").arg(QStringLiteral("-----")));
    mMovieFormatField->setText(ZTLocalizedString("MovieFormat").arg(QStringLiteral("-----")));
    column->addWidget(mMovieTitleField);
    column->addWidget(mMovieFormatField);

    mMovieView = new ZTQTMovieView(this);
    mMovieView->setObjectName(QStringLiteral("grabberMovieView"));
    mMovieView->setMinimumHeight(240);
    column->addWidget(mMovieView, 1);

    auto* transport = new QHBoxLayout;
    mGotoBeginBtn = transportButton("grabberGotoBegin", "gotoBeg", "GotoBeginBtnStr", this);
    mStepBackwardBtn = transportButton("grabberStepBackward", "sbackward", "StepBackwardBtnStr", this);
    mPlayBtn = transportButton("grabberPlay", "blk_25_play", "PlayAndPauseBtnStr", this);
    mStepForwardBtn = transportButton("grabberStepForward", "sforward", "StepForwardBtnStr", this);
    mGotoEndBtn = transportButton("grabberGotoEnd", "gotoEnd", "GotoEndBtnStr", this);
    mGrabBtn = new ZTMButton(this);
    mGrabBtn->setObjectName(QStringLiteral("grabberGrabButton"));
    mGrabBtn->setPosition(3, false);
    mGrabBtn->setTitle(ZTLocalizedString("MovieGrab"));
    mMovieTimeField = whiteLabel(QStringLiteral("grabberTimeField"), this);
    mRemainTimeField = whiteLabel(QStringLiteral("grabberRemainField"), this);
    mMovieSlider = new QSlider(Qt::Horizontal, this);
    mMovieSlider->setObjectName(QStringLiteral("grabberSlider"));
    connect(mGotoBeginBtn, &QAbstractButton::clicked, this, [this] { mMovieView->gotoBeginAction(); });
    connect(mGotoEndBtn, &QAbstractButton::clicked, this, [this] { mMovieView->gotoEndAction(); });
    connect(mStepBackwardBtn, &QAbstractButton::clicked, this, [this] { mMovieView->stepBackwardAction(); });
    connect(mStepForwardBtn, &QAbstractButton::clicked, this, [this] { mMovieView->stepForwardAction(); });
    connect(mPlayBtn, &QAbstractButton::clicked, this, [this] { mMovieView->moviePlayAction(); });
    connect(mGrabBtn, &QAbstractButton::clicked, this, &MovieGrabber::grabAction);
    // sliderMoved fires only on user drags, so the timer's setValue in updateMovieTime never seeks
    // the movie back.
    connect(mMovieSlider, &QSlider::sliderMoved, this, [this](int value) { mMovieView->moveToPlayedFrame(value); });
    for (QWidget* w : std::initializer_list<QWidget*>{mGotoBeginBtn, mStepBackwardBtn, mPlayBtn, mStepForwardBtn, mGotoEndBtn})
        transport->addWidget(w);
    transport->addWidget(mMovieTimeField);
    transport->addWidget(mMovieSlider, 1);
    transport->addWidget(mRemainTimeField);
    transport->addWidget(mGrabBtn);
    column->addLayout(transport);

    mShotGuideTextField = whiteLabel(QStringLiteral("grabberGuideField"), this);
    mShotGuideTextField->setText(ZTLocalizedString("MovieFrameImgDragMsg"));
    column->addWidget(mShotGuideTextField);
    m_shots = new GrabberListModel(this);
    m_shots->setShots({});
    mShotImageBrowserView = new ImageBrowserView(this);
    mShotImageBrowserView->setObjectName(QStringLiteral("grabberShotBrowser"));
    mShotImageBrowserView->setModel(m_shots);
    setupImageBrowserView(mShotImageBrowserView);
    mShotImageBrowserView->setAllowsMultipleSelection(true);
    mShotImageBrowserView->setDragEnabled(true);
    column->addWidget(mShotImageBrowserView);
    auto* shotRow = new QHBoxLayout;
    mDeleteShotBtn = new ZTMButton(this);
    mDeleteShotBtn->setObjectName(QStringLiteral("grabberDeleteButton"));
    mDeleteShotBtn->setPosition(3, false);
    mDeleteShotBtn->setTitle(ZTLocalizedString("MovieDeleteShot"));
    // Stays disabled until the shot grid has a selection (see the selectionChanged handler below).
    mDeleteShotBtn->setEnabled(false);
    shotRow->addStretch(1);
    shotRow->addWidget(mDeleteShotBtn);
    column->addLayout(shotRow);
    connect(mDeleteShotBtn, &QAbstractButton::clicked, this, &MovieGrabber::deleteShotAction);
    // The Delete key and the button run the same confirmed delete.
    connect(mShotImageBrowserView, &ImageBrowserView::deleteKeyPressed, this, &MovieGrabber::deleteShotAction);
    connect(mShotImageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { mDeleteShotBtn->setEnabled(!mShotImageBrowserView->selectionIndexes().isEmpty()); });
    connect(mShotImageBrowserView, &ImageBrowserView::cellDoubleClicked, this, &MovieGrabber::goToShot);
    // The movie grid's selection drives loading; an empty selection passes -1, which unloads.
    connect(mMovieBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QVector<int> rows = mMovieBrowserView->selectionIndexes();
        selectMovie(rows.isEmpty() ? -1 : rows.first());
    });

    // Started in selectMovie and stopped on close and on each change of movie.
    m_clock = new QTimer(this);
    m_clock->setInterval(200);
    connect(m_clock, &QTimer::timeout, this, &MovieGrabber::updateMovieTime);
    // The transport stays off until showMovie has a header to give the player.
    setTransportEnabled(false);
    mMovieTimeField->setText(QStringLiteral("--:--:--"));
    mRemainTimeField->setText(QStringLiteral("--:--:--"));
}

void MovieGrabber::setupImageBrowserView(ImageBrowserView* view) {
    // Both grids: small cells on a flat dark ground (no texture), the movie grid's look.
    view->setZoomValue(0.12);
    view->setBackgroundPainter(std::make_shared<ZTImageBrowserBackgroundLayer>(QImage()));
    view->setCellPainter(std::make_shared<ZTProImageBrowserCell>());
    // One row of cells: the picture side at zoom 0.12, plus the title area, plus a 30 px margin.
    view->setFixedHeight(ImageBrowserView::pictureSideForZoom(0.12) + view->cellPainter().titleAreaHeight() + 30);
}

void MovieGrabber::setTransportEnabled(bool enabled) {
    // The grab button and the slider are switched along with the playback buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{mGotoBeginBtn, mStepBackwardBtn, mPlayBtn, mStepForwardBtn, mGotoEndBtn,
                                                      mGrabBtn, mMovieSlider})
        w->setEnabled(enabled);
}

void MovieGrabber::showWindow() {
    // The saved frame is restored only when the window is not already shown; a visible window
    // keeps its place and is just raised.
    if (!isVisible()) {
        const QRect frame = WindowFrame::restoredGeometry(QString(SettingsKey::ZTBOOKMOVIELISTWINFRAME), size(), minimumSizeHint());
        setGeometry(frame);
    }
    show();
    raise();
    activateWindow();
}

void MovieGrabber::closeEvent(QCloseEvent* event) {
    // Saves the frame on every close; the window is deleted right after, so the clock and playback
    // are stopped here first.
    WindowFrame::saveFrame(geometry(), SettingsKey::ZTBOOKMOVIELISTWINFRAME);
    m_clock->stop();
    mMovieView->stopAction();
    event->accept();
}

void MovieGrabber::setMovieArray(const QList<ZTItem>& movies, const QString& shotsPath) {
    // The shots folder is where grabs are written and from which the shot grid is read.
    mWorkingPath = shotsPath;
    m_movies->setMovies(movies);
    loadShots();
}

QString MovieGrabber::shotName(const QString& movieID, int64_t timeValue) {
    // For example, ID "m7" at time value 1234 gives "m7-1234.jpg".
    return movieID + QStringLiteral("-%1.jpg").arg(timeValue);
}

std::optional<std::pair<QString, int64_t>> MovieGrabber::parseShotName(const QString& fileName) {
    // Inverse of shotName. Only a lower-case ".jpg" ending is accepted.
    if (!fileName.endsWith(QLatin1String(".jpg")))
        return std::nullopt;
    const QString base = fileName.chopped(4);
    // Splits at the last dash, so an ID that holds dashes survives: "a-b-1234.jpg" gives ("a-b",
    // 1234). No dash, or an empty ID, is rejected, and so is a tail that is not a number.
    const int dash = int(base.lastIndexOf(QLatin1Char('-')));
    if (dash <= 0)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = base.mid(dash + 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(base.left(dash), int64_t(value));
}

QStringList MovieGrabber::shotsInFolder(const QString& folder) {
    // Full paths of the folder's .jpg files, in Finder-style collation order.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    std::sort(names.begin(), names.end(), Collation::finderLess);
    QStringList paths;
    for (const QString& n : names)
        paths << QDir(folder).filePath(n);
    return paths;
}

void MovieGrabber::loadShots() {
    // A missing folder leaves the shot list as it was rather than clearing it.
    if (!QFileInfo(mWorkingPath).isDir())
        return;
    m_shots->setShots(shotsInFolder(mWorkingPath));
}

// Reports the loaded row, which can differ from the grid's selection while a load is pending.
int MovieGrabber::selectedMovie() const { return m_loaded; }

void MovieGrabber::selectMovie(int row) {
    // A row that is not yet the grid's sole selection is selected there instead; the
    // selectionChanged handler then calls back with the grid in agreement, so code and clicks take
    // one path.
    if (row >= 0 && mMovieBrowserView->selectionIndexes() != QVector<int>{row}) {
        mMovieBrowserView->setSelectionIndexes({row}, false);  // comes back here through the selection
        return;
    }
    // Choosing the loaded movie again neither restarts nor rewinds it.
    if (row == m_loaded)
        return;
    // Stops the old movie before anything is switched.
    mMovieView->stopAction();
    m_clock->stop();
    mPlayBtn->setButtonImage(NamedImage::image(QStringLiteral("blk_25_play")));
    m_loaded = row;
    // For no row or an out-of-range row, bumps the counter so pending presence and header answers
    // are dropped; the title and format labels keep their last text.
    if (row < 0 || row >= m_movies->rowCount()) {
        ++m_movieAsked;
        m_movieSet = false;
        m_loaded = -1;
        setTransportEnabled(false);
        mMovieTimeField->setText(QStringLiteral("--:--:--"));
        mRemainTimeField->setText(QStringLiteral("--:--:--"));
        return;
    }
    const ZTItem movie = m_movies->movies().at(row);
    setTransportEnabled(false);
    // Remains false until showMovie, so a pending shot time waits for the player.
    m_movieSet = false;
    mMovieTitleField->setText(ZTLocalizedString("MovieTitle").arg(movie.itemName()));
    mMovieFormatField->setText(ZTLocalizedString("MovieFormat").arg(movie.format()));
    mMovieTimeField->setText(QStringLiteral("00:00:00"));
    // Runs from now on; updateMovieTime does nothing until the player reports a loaded movie.
    m_clock->start();
    // The movie's drive is asked first, and the movie's header read, off the main thread:
    // a drive that stopped answering (a share asleep) would hold the window.
    const quint64 asked = ++m_movieAsked;
    const QString path = movie.moviePath();
    PathPresence::ask({path}, this, [this, asked, path](const QHash<QString, PathPresence::Found>& found) {
        if (asked != m_movieAsked)
            return;  // another movie was chosen meanwhile
        const PathPresence::Found file = found.value(path);
        // `answered` tells a drive that replied without the file apart from one that never
        // replied. The transport stays off in both cases.
        if (!file.isFile) {
            mMovieFormatField->setText(ZTLocalizedString(file.answered ? "FileNotFound" : "MovieDriveSilent"));
            return;
        }
        // The header is also read off the main thread, and its answer is dropped if another movie
        // was chosen while it was read.
        DriveReading::read<HeaderFacts>(this, [path] { return MovieHeader::readFast(path); }, [this, asked, path](HeaderFacts header) {
            if (asked == m_movieAsked)
                showMovie(path, header);
        });
    });
}

void MovieGrabber::showMovie(const QString& path, const HeaderFacts& header) {
    // The slider's range is the duration's value in its own scale, clamped to INT_MAX; for
    // example, 90000 at scale 600 gives 0..90000.
    setTransportEnabled(true);
    mMovieView->setCurrentMovie(path, header);
    m_movieSet = true;
    if (mMovieView->isMovieLoaded()) {
        const MediaTime duration = mMovieView->currentQTTime();
        mMovieSlider->setRange(0, int(std::min<int64_t>(duration.value, INT_MAX)));
        mMovieSlider->setValue(0);
        mRemainTimeField->setText(clockText(duration));
    }
    // Applies a shot time set by goToShot before this movie finished loading.
    moveToShot();
}

void MovieGrabber::moveToShot() {
    // -1 means no pending time. std::exchange resets it, so each time is applied only once.
    if (m_shotTime < 0 || !m_movieSet)
        return;
    mMovieView->moveToPlayedFrame(std::exchange(m_shotTime, -1));
    updateMovieTime();
}

void MovieGrabber::updateMovieTime() {
    if (m_loaded < 0 || !mMovieView->isMovieLoaded())
        return;
    const MediaTime now = mMovieView->currentTime();
    const MediaTime duration = mMovieView->currentQTTime();
    mMovieTimeField->setText(clockText(now));
    // Remaining time is the duration minus the current time converted to the duration's scale. For
    // example, 6000/600 minus 2500/1000 (1500/600) leaves 4500/600, shown as "00:00:07".
    mRemainTimeField->setText(clockText(MediaTime{duration.value - now.convertedTo(duration.scale).value, duration.scale}));
    // Leaves the slider alone while the user holds it.
    if (!mMovieSlider->isSliderDown())
        mMovieSlider->setValue(int(std::min<int64_t>(now.convertedTo(duration.scale).value, INT_MAX)));
    mPlayBtn->setButtonImage(NamedImage::image(QString::fromLatin1(mMovieView->isPlaying() ? "blk_25_pause" : "blk_25_play")));
}

void MovieGrabber::grabAction() {
    // Needs a loaded movie, a target folder and no grab already in flight.
    if (m_loaded < 0 || mWorkingPath.isEmpty() || m_grabbing || !mMovieView->isMovieLoaded())
        return;
    // Pauses playback first, so the time read next is the frame the movie stays on.
    if (mMovieView->isPlaying())
        mMovieView->moviePlayAction();
    const ZTItem movie = m_movies->movies().at(m_loaded);
    const QString path = movie.moviePath();
    const MediaTime time = mMovieView->currentTime();
    // The same movie at the same time gives the same name, so a repeat grab rewrites that file and
    // is not listed twice.
    const QString target = QDir(mWorkingPath).filePath(shotName(movie.itemID(), time.value));
    m_grabbing = true;
    mGrabBtn->setEnabled(false);
    // Lets the posted result notice a window that was closed and deleted during the grab.
    QPointer<MovieGrabber> self(this);
    // Decoding the exact frame can take a moment: a worker does it with its own grabber.
    // No object joins the thread: the quit counts it and waits for it.
    QThread* worker = QThread::create([self, path, time, target, running = Workers::running()] {
        QString error;
        FrameGrabber grabber(path);
        QImage frame;
        if (!grabber.isValid())
            error = grabber.errorString();
        else {
            const QSizeF natural = grabber.naturalSize();
            // Decodes the exact frame, sized by BookImages::fittedSize from the movie's natural
            // size.
            frame = grabber.imageAt(time, FrameGrabber::Mode::Exact,
                                    BookImages::fittedSize(QSize(int(natural.width()), int(natural.height()))));
            if (frame.isNull())
                error = QStringLiteral("The movie %1 has no picture at this time.").arg(path);
        }
        if (!frame.isNull())
            AtomicFile::write(target, ZTImageExtension::JPEGRepresentation(frame), &error);
        // Success needs a frame, the file on disk and no error text.
        const bool ok = !frame.isNull() && QFileInfo::exists(target) && error.isEmpty();
        // The result runs on the application object's thread, queued; the window may be gone by
        // then, hence the check.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, ok, error, target] {
                if (!self)
                    return;
                self->m_grabbing = false;
                // Re-enabled only if a movie is still loaded.
                self->mGrabBtn->setEnabled(self->m_loaded >= 0);
                if (ok) {
                    // The new shot is appended at the end, not sorted in, until the folder is
                    // listed again.
                    QStringList shots = self->m_shots->shots();
                    if (!shots.contains(target))
                        shots << target;
                    self->m_shots->setShots(shots);
                } else if (self->m_alert) {
                    self->m_alert(ZTLocalizedString("Alert"), ZTLocalizedString("MovieGrabErr").arg(error), false);
                }
                emit self->grabFinished(ok);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once its function returns.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->setObjectName(QStringLiteral("MovieGrabber"));
    worker->start();
}

void MovieGrabber::deleteShotAction() {
    // The shots to delete are the ones selected in the shot grid.
    const QVector<int> rows = mShotImageBrowserView->selectionIndexes();
    if (rows.isEmpty())
        return;
    // No alert function, or Cancel, deletes nothing.
    if (!m_alert || !m_alert(ZTLocalizedString("Alert"), ZTLocalizedString("RemoveItemMsg"), true))
        return;
    QStringList shots = m_shots->shots();
    // Walks the rows from last to first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QFile::remove(shots.at(*it));  // a file already gone is removed from the list all the same
        shots.removeAt(*it);
    }
    m_shots->setShots(shots);
}

void MovieGrabber::goToShot(int row) {
    // Double-click on a shot: its name gives the movie ID and time. Names that do not parse, and
    // movies no longer listed, are ignored.
    const QStringList shots = m_shots->shots();
    if (row < 0 || row >= shots.size())
        return;
    const auto parsed = parseShotName(QFileInfo(shots.at(row)).fileName());
    if (!parsed)
        return;
    const QList<ZTItem> movies = m_movies->movies();
    for (int i = 0; i < movies.size(); ++i) {
        if (movies[i].itemID() != parsed->first)
            continue;
        // Once the movie is shown: another one is opened first.
        m_shotTime = parsed->second;
        selectMovie(i);
        moveToShot();
        return;
    }
}
