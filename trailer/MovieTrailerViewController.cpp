/*
 * Controls the trailer pane. It builds the four tab pages (workspace with the edit movie and shot
 * browser, scene detection, poster, publish), a floating Source panel with the original movie,
 * scrubber and mark buttons, and the detection pop-over and progress sheet. setItem opens a
 * TrailerFolder for an item and fills every view. Shots and scenes are added by marking times in
 * the Source panel; the exact frame at that time is read through DriveReading and then stored in
 * the folder, and the browser models are rebuilt. The folder is the state all views share: each
 * action changes it, reports write failures through fileError and reloads what it shows. A mark of
 * -1 means unset, and m_waitingForFrame allows one frame read at a time.
 */
#include "trailer/MovieTrailerViewController.h"

#include "trailer/TrailerPosterTab.h"
#include "trailer/ZTPosterImageView.h"

#include "platform/media/FrameGrabber.h"
#include "views/ImageBrowserView.h"
#include "platform/media/MediaFile.h"
#include "trailer/MovieTrailerPublishView.h"
#include "platform/player/DriveReading.h"
#include "platform/player/MoviePlayer.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFrame.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "views/ZTImageBrowserBackgroundLayer.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProCheckboxButton.h"
#include "views/ZTBackgroundView.h"
#include "views/ZTPlainLabel.h"
#include "controls/ZTProHeaderTabButton.h"
#include "player/ZTTransportButton.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

// The placeholder shown wherever a time is unset.
const QString kNoTime = QStringLiteral("--:--:--:--");
// A frame not read by then may be one whose drive stopped answering: it is asked.
constexpr std::chrono::milliseconds kFrameWait{1000};

QLabel* plainLabel(const QString& text, QWidget* parent, int points = 10, bool bold = false) {
    return ZTPlainLabel(text, parent, points, bold);
}

ZTMButton* textButton(const QString& title, const char* name, QWidget* parent) {
    auto* b = new ZTMButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setPosition(3, false);
    b->setTitle(title);
    return b;
}

ZTTransportButton* transportButton(const char* image, const char* name, const QString& tip, QWidget* parent) {
    auto* b = new ZTTransportButton(parent);
    // Fast motion runs while the button is held (state 1) and ends on its release.
    if (QByteArray(image) == "rewind" || QByteArray(image) == "forward") {
        b->setContinuous(true);
        b->setState(1);
    }
    b->setObjectName(QLatin1String(name));
    b->setImage(QLatin1String(image));
    // The pressed image is the name plus "_p", for example "rewind_p".
    b->setAlternateImage(QLatin1String(image) + QStringLiteral("_p"));
    b->setToolTip(tip);
    return b;
}

}  // namespace

MovieTrailerViewController::MovieTrailerViewController(QObject* parent) : QObject(parent) {
    MovieTrailerViewController_ui();
    // Hides or restores the Source panel as the application loses or regains focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
}

void MovieTrailerViewController::applicationStateChanged(Qt::ApplicationState state) {
    // The floating Source panel stays out of the way while the user is in another
    // program, and comes back with the application.
    QWidget* panel = mMovieSourcePanel;
    if (!panel) return;
    if (state != Qt::ApplicationActive) {
        // Only a panel the user has shown and that is on screen is hidden; the flag marks it for
        // restoring.
        if (m_sourceShown && panel->isVisible()) {
            m_sourceHiddenWhileInactive = true;
            panel->hide();
        }
    } else if (m_sourceHiddenWhileInactive) {
        m_sourceHiddenWhileInactive = false;
        // On return the panel comes back only if it is still meant to be shown, so a panel toggled
        // off in the meantime stays hidden.
        if (m_sourceShown) panel->show();
    }
}

// The movie's frame grabber, kept from one frame to the next and shared by the threads
// that read it: a thread the movie's drive holds keeps it to itself.
struct TrailerFrameSource {
    // path is fixed for the source's lifetime; mutex serializes every use of grabber, which is
    // created on the first read.
    explicit TrailerFrameSource(const QString& moviePath) : path(moviePath) {}
    const QString path;
    std::mutex mutex;
    std::unique_ptr<FrameGrabber> grabber;
};

MovieTrailerViewController::~MovieTrailerViewController() {
    // teardown stops detection and playback before any view below is deleted.
    teardown();
    // Closing the grabber's file asks its drive: never here.
    if (m_frames) DriveReading::closeOffThread(std::make_unique<std::shared_ptr<TrailerFrameSource>>(std::move(m_frames)));
    // Each window is deleted through its guarded pointer, which is null if it is already gone. The
    // sheet goes before mMainView, its parent; the panel and pop-over have no parent and go only
    // here.
    delete mMovieSourcePanel.data();
    delete mSceneDetectionOptionView.data();
    delete mSceneDetectWindow.data();
    delete mMainView.data();
}

bool MovieTrailerViewController::alert(const QString& message, bool showCancel) {
    // The Environment's alert takes a title as well; without one, the modal ZTAlertWindow asks
    // instead.
    if (m_env.alert) return m_env.alert(ZTLocalizedString("Alert"), message, showCancel);
    return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message, showCancel);
}

TrailerPagePublisher MovieTrailerViewController::pagePublisher() {
    // A publisher is built fresh for each action from the current folder. Without a
    // choosePublishLocation from the Environment it falls back to a save panel over the main view.
    TrailerPagePublisher::Environment env;
    env.alert = [this](const QString&, const QString& message, bool showCancel) { return alert(message, showCancel); };
    env.choosePublishLocation = m_env.choosePublishLocation;
    if (!env.choosePublishLocation)
        env.choosePublishLocation = [this](const QString& name) { return TrailerPagePublisher::runSavePanel(mMainView, name); };
    env.openUrl = m_env.openUrl;
    return TrailerPagePublisher(m_folder, std::move(env));
}

void MovieTrailerViewController::previewAction() { pagePublisher().previewAction(); }

QString MovieTrailerViewController::publishAction() { return pagePublisher().publishAction(); }

void MovieTrailerViewController::fileError(const QString& detail) {
    QString message = ZTLocalizedString("FileSaveErr");
    // The detail, when there is one, goes on its own line under the FileSaveErr text.
    if (!detail.isEmpty()) message += QLatin1Char('\n') + detail;
    alert(message);
}

// ---- Building the pane --------------------------------------------------------------------

void MovieTrailerViewController::setupBrowserLook(ImageBrowserView* browser) {
    // A dark ground under the cells' light titles, with a line of text while empty.
    QPalette pal = browser->palette();
    pal.setColor(QPalette::Base, QColor(64, 64, 64));
    browser->setPalette(pal);
    // The background layer draws the empty-list text that setEmptyText sets.
    browser->setBackgroundPainter(std::make_shared<ZTImageBrowserTextBackgroundLayer>());
}

void MovieTrailerViewController::setEmptyText(ImageBrowserView* browser, bool empty, const char* key) {
    if (auto* layer = dynamic_cast<ZTImageBrowserTextBackgroundLayer*>(browser->backgroundPainter()))
        layer->setText(empty ? ZTLocalizedString(key) : QStringLiteral(" "));
    // The viewport is repainted, since the layer draws there.
    browser->viewport()->update();
}

void MovieTrailerViewController::MovieTrailerViewController_ui() {
    // The main view has no parent; the destructor deletes it.
    mMainView = new QWidget;
    mMainView->setObjectName(QStringLiteral("movieTrailerPane"));
    auto* root = new QVBoxLayout(mMainView);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The header tabs are drawn for a light bar: their titles are dark with a light shadow.
    auto* top = new ZTGRBoxView(mMainView);
    // The tabs pick their title colour from the ground they sit on: this bar's, not the dark pane's.
    QPalette barColours = top->palette();
    barColours.setColor(QPalette::Window, QColor(0xd6, 0xd6, 0xd6));
    top->setPalette(barColours);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 4, 8, 4);
    mMainStatusField = plainLabel(QString(), top);
    QPalette statusColours = mMainStatusField->palette();
    statusColours.setColor(QPalette::WindowText, Qt::black);
    mMainStatusField->setPalette(statusColours);
    mMainStatusField->setObjectName(QStringLiteral("trailerMainStatusField"));
    topRow->addWidget(mMainStatusField, 1);
    const char* titles[] = {"Workspace", "MakePhoto", "MakePoster", "Publish"};
    // Tab i calls changeTab(i), and i is also the index of its page in mContentView below, so the
    // order of titles and pages must match.
    for (int i = 0; i < 4; ++i) {
        auto* tab = new ZTProHeaderTabButton(top);
        tab->setObjectName(QStringLiteral("trailerTab%1").arg(i));
        tab->setText(ZTLocalizedString(titles[i]));
        tab->setMinimumWidth(96);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { changeTab(i); });
        // Kept so changeTab can redraw every tab's mode.
        mTabButtons[i] = tab;
        topRow->addWidget(tab);
    }
    topRow->addStretch(1);
    root->addWidget(top);

    mContentView = new QStackedWidget(mMainView);
    // Page order: 0 workspace, 1 scene detection, 2 poster, 3 publish, the same indexes changeTab
    // and the tab buttons use.
    mContentView->addWidget(makeWorkspaceView());
    mContentView->addWidget(makeSceneDetectView());
    mPosterTab = new TrailerPosterTab(mContentView);
    // Poster alerts are routed through this controller's alert, so the Environment's alert applies
    // there too.
    mPosterTab->posterView()->setAlert([this](const QString&, const QString& message, bool showCancel) { return alert(message, showCancel); });
    mContentView->addWidget(mPosterTab);
    mContentView->addWidget(makePublishView());
    root->addWidget(mContentView, 1);

    // The panel and detection views are built before changeTab(0), which reads the Source panel's
    // control stack and mark buttons.
    makeSourcePanel();
    makeDetectionViews();
    changeTab(0);
}

QWidget* MovieTrailerViewController::makeWorkspaceView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("trailerWorkspaceView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 4, 8, 8);

    mEditMovieView = new ZTQTMovieView(view);
    mEditMovieView->setObjectName(QStringLiteral("trailerEditMovieView"));
    mEditMovieView->setDisplayTimeOnlyMode(true);
    // As delegate, this controller gets didFinishedPlayMovie and similar callbacks from the view.
    mEditMovieView->setDelegate(this);
    mEditMovieView->setMinimumHeight(200);
    layout->addWidget(mEditMovieView, 3);

    auto* transport = new QHBoxLayout;
    transport->addStretch(1);
    auto* begin = transportButton("gotoBeg", "trailerEditGotoBeginButton", ZTLocalizedString("GotoBeginBtnStr"), view);
    begin->setAction(QStringLiteral("begin"), [this](ZTTransportButton*) { gotoBeginTrailerAction(); });
    auto* back = transportButton("rewind", "trailerEditFastBackwardButton", ZTLocalizedString("FastBackwardBtnStr"), view);
    back->setAction(QStringLiteral("rewind"), [this](ZTTransportButton* b) { fastMotion(b, false, mEditMovieView); });
    mEditPlayBtn = transportButton("play", "trailerEditPlayButton", ZTLocalizedString("PlayAndPauseBtnStr"), view);
    mEditPlayBtn->setAction(QStringLiteral("play"), [this](ZTTransportButton*) { playAction(true); });
    auto* fwd = transportButton("forward", "trailerEditFastForwardButton", ZTLocalizedString("FastForwardBtnStr"), view);
    fwd->setAction(QStringLiteral("forward"), [this](ZTTransportButton* b) { fastMotion(b, true, mEditMovieView); });
    auto* end = transportButton("gotoEnd", "trailerEditGotoEndButton", ZTLocalizedString("GotoEndBtnStr"), view);
    end->setAction(QStringLiteral("end"), [this](ZTTransportButton*) { gotoEndTrailerAction(); });
    for (QWidget* w : {static_cast<QWidget*>(begin), static_cast<QWidget*>(back), static_cast<QWidget*>(mEditPlayBtn),
                       static_cast<QWidget*>(fwd), static_cast<QWidget*>(end)})
        transport->addWidget(w);
    mEditMovieVolumeSlider = new QSlider(Qt::Horizontal, view);
    mEditMovieVolumeSlider->setObjectName(QStringLiteral("trailerVolumeSlider"));
    mEditMovieVolumeSlider->setRange(0, 100);
    mEditMovieVolumeSlider->setMaximumWidth(100);
    // The slider's 0–100 maps to a volume of 0.0–1.0; for example 50 gives 0.5.
    connect(mEditMovieVolumeSlider, &QSlider::valueChanged, this, [this](int v) { changeVolumeAction(v / 100.0f); });
    transport->addWidget(mEditMovieVolumeSlider);
    transport->addStretch(1);
    layout->addLayout(transport);

    m_shotModel = new QStandardItemModel(this);
    mMovieCollectionView = new ImageBrowserView(view);
    mMovieCollectionView->setObjectName(QStringLiteral("trailerShotBrowser"));
    mMovieCollectionView->setModel(m_shotModel);
    mMovieCollectionView->setZoomValue(0.23);
    mMovieCollectionView->setAllowsMultipleSelection(true);
    setupBrowserLook(mMovieCollectionView);
    // Selecting shots moves both movies to the first selected shot and enables Delete.
    connect(mMovieCollectionView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { shotSelectionDidChange(); });
    connect(mMovieCollectionView, &ImageBrowserView::deleteKeyPressed, this, [this] { removeMovieAction(); });
    layout->addWidget(mMovieCollectionView, 2);

    auto* tools = new QHBoxLayout;
    mToogleSourceViewBtn = textButton(ZTLocalizedString("Source"), "trailerToggleSourceButton", view);
    mToogleSourceViewBtn->setToolTip(ZTLocalizedString("ShowHideSourceView"));
    connect(mToogleSourceViewBtn, &QAbstractButton::clicked, this, [this] { toggleSourceWindow(); });
    mDeleteSegmentBtn = textButton(ZTLocalizedString("DeleteSegment"), "trailerDeleteSegmentButton", view);
    // Off until a shot is selected.
    mDeleteSegmentBtn->setEnabled(false);
    connect(mDeleteSegmentBtn, &QAbstractButton::clicked, this, [this] { removeMovieAction(); });
    tools->addWidget(mToogleSourceViewBtn);
    tools->addStretch(1);
    tools->addWidget(mDeleteSegmentBtn);
    layout->addLayout(tools);
    return view;
}

QWidget* MovieTrailerViewController::makeSceneDetectView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("trailerSceneDetectView"));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(8, 4, 8, 8);

    auto* left = new QVBoxLayout;
    m_sceneModel = new QStandardItemModel(this);
    mSceneDetectImageBrowserView = new ImageBrowserView(view);
    mSceneDetectImageBrowserView->setObjectName(QStringLiteral("trailerSceneBrowser"));
    mSceneDetectImageBrowserView->setModel(m_sceneModel);
    mSceneDetectImageBrowserView->setZoomValue(0.45);
    mSceneDetectImageBrowserView->setAllowsMultipleSelection(true);
    setupBrowserLook(mSceneDetectImageBrowserView);
    connect(mSceneDetectImageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { sceneSelectionDidChange(); });
    connect(mSceneDetectImageBrowserView, &ImageBrowserView::deleteKeyPressed, this, [this] { removeSceneAction(); });
    left->addWidget(mSceneDetectImageBrowserView, 1);
    auto* bottom = new QHBoxLayout;
    mSceneDetectStatusField = plainLabel(QString(), view);
    mSceneDetectStatusField->setObjectName(QStringLiteral("trailerSceneStatusField"));
    bottom->addWidget(mSceneDetectStatusField, 1);
    mSceneDetectSlider = new QSlider(Qt::Horizontal, view);
    mSceneDetectSlider->setObjectName(QStringLiteral("trailerSceneZoomSlider"));
    mSceneDetectSlider->setRange(0, 100);
    // 45 matches the browser's starting zoom of 0.45.
    mSceneDetectSlider->setValue(45);
    mSceneDetectSlider->setMaximumWidth(120);
    connect(mSceneDetectSlider, &QSlider::valueChanged, this, [this](int v) { zoomAction(v / 100.0); });
    bottom->addWidget(mSceneDetectSlider);
    left->addLayout(bottom);
    layout->addLayout(left, 3);

    auto* side = new QVBoxLayout;
    auto* detectRow = new QHBoxLayout;
    auto* options = textButton(ZTLocalizedString("Settings"), "trailerDetectionOptionsButton", view);
    connect(options, &QAbstractButton::clicked, this, [this] { showDetectionOptionsAction(); });
    auto* start = textButton(ZTLocalizedString("Start"), "trailerDetectionStartButton", view);
    connect(start, &QAbstractButton::clicked, this, [this] { startDetectAction(); });
    detectRow->addWidget(options);
    detectRow->addWidget(start);
    side->addLayout(detectRow);
    side->addWidget(plainLabel(ZTLocalizedString("Comment"), view));
    mSceneDetectCommentTextView = new QTextEdit(view);
    mSceneDetectCommentTextView->setObjectName(QStringLiteral("trailerSceneCommentView"));
    mSceneDetectCommentTextView->setAcceptRichText(false);
    // The comment stays read-only until exactly one scene is selected.
    mSceneDetectCommentTextView->setReadOnly(true);
    // textChanged also fires for setPlainText; commentDidChange skips those calls through
    // m_fillingComment.
    connect(mSceneDetectCommentTextView, &QTextEdit::textChanged, this, [this] { commentDidChange(); });
    side->addWidget(mSceneDetectCommentTextView, 1);
    mSceneDetectGoodShotBtn = new ZTProCheckboxButton(view);
    mSceneDetectGoodShotBtn->setObjectName(QStringLiteral("trailerGoodShotButton"));
    mSceneDetectGoodShotBtn->setText(ZTLocalizedString("GoodShot"));
    mSceneDetectGoodAudioBtn = new ZTProCheckboxButton(view);
    mSceneDetectGoodAudioBtn->setObjectName(QStringLiteral("trailerGoodAudioButton"));
    mSceneDetectGoodAudioBtn->setText(ZTLocalizedString("GoodAudio"));
    for (ZTProCheckboxButton* b : {mSceneDetectGoodShotBtn, mSceneDetectGoodAudioBtn}) {
        b->setCheckable(true);
        b->setEnabled(false);
        // One handler serves both boxes: comparing with mSceneDetectGoodShotBtn picks the flag to
        // set.
        connect(b, &QAbstractButton::clicked, this, [this, b] { assignSceneStatus(b == mSceneDetectGoodShotBtn, b->isChecked()); });
        side->addWidget(b);
    }
    auto* sceneTools = new QHBoxLayout;
    auto* add = textButton(ZTLocalizedString("AddScene"), "trailerAddSceneButton", view);
    connect(add, &QAbstractButton::clicked, this, [this] { showSceneManuallyAction(); });
    mDeleteShotBtn = textButton(ZTLocalizedString("DeleteScene"), "trailerDeleteSceneButton", view);
    // Off until a scene is selected.
    mDeleteShotBtn->setEnabled(false);
    connect(mDeleteShotBtn, &QAbstractButton::clicked, this, [this] { removeSceneAction(); });
    sceneTools->addWidget(add);
    sceneTools->addWidget(mDeleteShotBtn);
    side->addLayout(sceneTools);
    layout->addLayout(side, 1);
    return view;
}

void MovieTrailerViewController::makeSourcePanel() {
    // A parentless tool window; showSceneManuallyAction later makes the main window its parent.
    auto* panel = new QWidget(nullptr, Qt::Tool);
    mMovieSourcePanel = panel;
    panel->setObjectName(QStringLiteral("trailerSourcePanel"));
    panel->setWindowTitle(ZTLocalizedString("Source"));
    // A heads-up panel: dark with light text, as its transport's pictures are drawn for.
    QPalette hud = panel->palette();
    hud.setColor(QPalette::Window, QColor(38, 38, 38));
    hud.setColor(QPalette::WindowText, QColor(235, 235, 235));
    panel->setPalette(hud);
    panel->setAutoFillBackground(true);
    panel->resize(480, 400);
    panel->setMinimumSize(320, 280);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    mOriginalMovieView = new ZTQTMovieView(panel);
    mOriginalMovieView->setObjectName(QStringLiteral("trailerSourceMovieView"));
    mOriginalMovieView->setDelegate(this);
    // A movie that loads sets the scrubber's duration and the duration field.
    connect(mOriginalMovieView, &ZTQTMovieView::movieLoaded, this, [this](bool ok) { sourceMovieLoaded(ok); });
    layout->addWidget(mOriginalMovieView, 1);
    mScrubberView = new ZTProScrubberView(panel);
    mScrubberView->setObjectName(QStringLiteral("trailerScrubberView"));
    mScrubberView->setDelegate(this);
    mScrubberView->setIsHudMode(true);
    mScrubberView->setStartLockMode(false);
    mScrubberView->setEndLockMode(false);
    // A duration of 1.0 until setItem or sourceMovieLoaded gives the movie's own.
    mScrubberView->setDuration(1.0);
    layout->addWidget(mScrubberView);

    auto* transport = new QHBoxLayout;
    auto* back = transportButton("rewind", "trailerSourceFastBackwardButton", ZTLocalizedString("FastBackwardBtnStr"), panel);
    back->setAction(QStringLiteral("rewind"), [this](ZTTransportButton* b) { fastMotion(b, false, mOriginalMovieView); });
    auto* stepBack = transportButton("sbackward", "trailerSourceStepBackwardButton", ZTLocalizedString("StepBackwardBtnStrShortCut"), panel);
    stepBack->setAction(QStringLiteral("stepBackward"), [this](ZTTransportButton*) { stepBackwardAction(); });
    mMovieSourcePlayBtn = transportButton("play", "trailerSourcePlayButton", ZTLocalizedString("PlayAndPauseBtnStrShortCut"), panel);
    mMovieSourcePlayBtn->setAction(QStringLiteral("play"), [this](ZTTransportButton*) { playAction(false); });
    auto* stepFwd = transportButton("sforward", "trailerSourceStepForwardButton", ZTLocalizedString("StepForwardBtnStrShortCut"), panel);
    stepFwd->setAction(QStringLiteral("stepForward"), [this](ZTTransportButton*) { stepForwardAction(); });
    auto* fwd = transportButton("forward", "trailerSourceFastForwardButton", ZTLocalizedString("FastForwardBtnStr"), panel);
    fwd->setAction(QStringLiteral("forward"), [this](ZTTransportButton* b) { fastMotion(b, true, mOriginalMovieView); });
    auto* markIn = textButton(ZTLocalizedString("MarkIn"), "trailerMarkInButton", panel);
    markIn->setToolTip(ZTLocalizedString("MarkInBtnStrShortCut"));
    connect(markIn, &QAbstractButton::clicked, this, [this] { markInAction(); });
    auto* markOut = textButton(ZTLocalizedString("MarkOut"), "trailerMarkOutButton", panel);
    markOut->setToolTip(ZTLocalizedString("MarkOutBtnStrShortCut"));
    connect(markOut, &QAbstractButton::clicked, this, [this] { markOutAction(); });
    transport->addWidget(markIn);
    transport->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(back), static_cast<QWidget*>(stepBack), static_cast<QWidget*>(mMovieSourcePlayBtn),
                       static_cast<QWidget*>(stepFwd), static_cast<QWidget*>(fwd)})
        transport->addWidget(w);
    transport->addStretch(1);
    transport->addWidget(markOut);
    layout->addLayout(transport);

    // Page 0 holds the segment marks for the workspace tab and page 1 the scene time for the
    // detection tab; changeTab picks the page by tab index.
    mMovieSourceControlView = new QStackedWidget(panel);
    auto* segment = new QWidget(mMovieSourceControlView);
    auto* segRow = new QHBoxLayout(segment);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->addWidget(plainLabel(ZTLocalizedString("DurationMsg"), segment, 10, true));
    // Starts as "--:--:--:-- ~ --:--:--:--" until marks are set.
    mDurationField = plainLabel(kNoTime + QStringLiteral(" ~ ") + kNoTime, segment);
    mDurationField->setObjectName(QStringLiteral("trailerDurationField"));
    segRow->addWidget(mDurationField, 1);
    mAddToMovieBtn = textButton(ZTLocalizedString("AddToMovie"), "trailerAddToMovieButton", segment);
    // Off until a valid in and out are marked.
    mAddToMovieBtn->setEnabled(false);
    connect(mAddToMovieBtn, &QAbstractButton::clicked, this, [this] { addMovieAction(); });
    segRow->addWidget(mAddToMovieBtn);
    auto* scene = new QWidget(mMovieSourceControlView);
    auto* sceneRow = new QHBoxLayout(scene);
    sceneRow->setContentsMargins(0, 0, 0, 0);
    sceneRow->addWidget(plainLabel(ZTLocalizedString("TimeMsg"), scene, 10, true));
    mSceneTimeField = plainLabel(kNoTime, scene);
    mSceneTimeField->setObjectName(QStringLiteral("trailerSceneTimeField"));
    sceneRow->addWidget(mSceneTimeField, 1);
    mAddSceneActionBtn = textButton(ZTLocalizedString("AddSceneToMovie"), "trailerAddSceneActionButton", scene);
    mAddSceneActionBtn->setEnabled(false);
    connect(mAddSceneActionBtn, &QAbstractButton::clicked, this, [this] { addSceneManuallyAction(); });
    sceneRow->addWidget(mAddSceneActionBtn);
    mMovieSourceControlView->addWidget(segment);
    mMovieSourceControlView->addWidget(scene);
    layout->addWidget(mMovieSourceControlView);
}

void MovieTrailerViewController::makeDetectionViews() {
    // The options pop-over.
    auto* pop = new QFrame(nullptr, Qt::Popup);
    mSceneDetectionOptionView = pop;
    pop->setObjectName(QStringLiteral("trailerDetectionOptions"));
    pop->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QVBoxLayout(pop);
    grid->addWidget(plainLabel(ZTLocalizedString("SceneDetectionOptions"), pop, 11, true));
    // Each row is a title, a − and a + button with auto-repeat around a line edit; the edit is
    // stored through the field reference.
    const auto fieldRow = [&](const QString& title, QLineEdit*& field, const char* name, int value, int limit) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(title, pop), 1);
        auto* minus = new QToolButton(pop);
        minus->setText(QStringLiteral("−"));
        minus->setObjectName(QLatin1String(name) + QStringLiteral("Decrement"));
        minus->setAutoRepeat(true);
        field = new QLineEdit(QString::number(value), pop);
        field->setObjectName(QLatin1String(name));
        field->setMaximumWidth(48);
        field->setAlignment(Qt::AlignRight);
        auto* plus = new QToolButton(pop);
        plus->setText(QStringLiteral("+"));
        plus->setObjectName(QLatin1String(name) + QStringLiteral("Increment"));
        plus->setAutoRepeat(true);
        QLineEdit* f = field;
        connect(field, &QLineEdit::textEdited, this, [this, f, limit](const QString& text) {
            // Typed text is cut down by fieldText to what the limit allows, and is rewritten only
            // when that changed it.
            const QString kept = SceneDetection::fieldText(text, limit);
            if (kept != text) f->setText(kept);
            updateSceneStatusField();
        });
        connect(minus, &QToolButton::clicked, this, [this, f, limit] { controlFieldAction(f, limit, -1); });
        connect(plus, &QToolButton::clicked, this, [this, f, limit] { controlFieldAction(f, limit, +1); });
        row->addWidget(minus);
        row->addWidget(field);
        row->addWidget(plus);
        grid->addLayout(row);
    };
    // Both fields start at their defaults; every read of them clamps again into 1..limit.
    fieldRow(ZTLocalizedString("DetectionTime"), mSceneDetectTimeField, "trailerDetectionInterval",
             SceneDetection::kDefaultInterval, SceneDetection::kMaxInterval);
    fieldRow(ZTLocalizedString("DetectionSensitivity"), mSceneDetectSensitivityField, "trailerDetectionSensitivity",
             SceneDetection::kDefaultSensitivity, SceneDetection::kMaxSensitivity);
    auto* ok = textButton(ZTLocalizedString("OK"), "trailerDetectionOptionsOK", pop);
    connect(ok, &QAbstractButton::clicked, this, [this] { hideDetectionOptionsAction(); });
    grid->addWidget(ok, 0, Qt::AlignRight);

    // The progress sheet.
    auto* sheet = new QDialog(mMainView);
    // Window-modal: it blocks the pane's window only, and only while a run is going.
    mSceneDetectWindow = sheet;
    sheet->setObjectName(QStringLiteral("trailerDetectionSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(ZTLocalizedString("SceneDetectionOptions"));
    auto* sheetLayout = new QVBoxLayout(sheet);
    mSceneDetectProcessingField = plainLabel(QString(), sheet);
    mSceneDetectProcessingField->setObjectName(QStringLiteral("trailerDetectionStatus"));
    mSceneDetectProgressIndicator = new QProgressBar(sheet);
    mSceneDetectProgressIndicator->setRange(0, 100);
    mSceneDetectProgressIndicator->setValue(0);
    auto* cancel = textButton(ZTLocalizedString("Cancel"), "trailerDetectionCancel", sheet);
    connect(cancel, &QAbstractButton::clicked, this, [this] { cancelDetectionAction(); });
    // Escape and closing the sheet ask the run to stop; the sheet goes when it has.
    connect(sheet, &QDialog::rejected, this, [this] {
        if (isDetecting()) {
            cancelDetectionAction();
            // QDialog has already hidden itself on reject, so the sheet is shown again while the
            // run winds down.
            mSceneDetectWindow->show();
        }
    });
    sheetLayout->addWidget(mSceneDetectProcessingField);
    sheetLayout->addWidget(mSceneDetectProgressIndicator);
    sheetLayout->addWidget(cancel, 0, Qt::AlignRight);
    sheet->resize(360, 110);

    m_detector = new SceneDetector(this);
    connect(m_detector, &SceneDetector::progressChanged, this, [this](int percent, int found) {
        mSceneDetectProgressIndicator->setValue(percent);
        // A count of 0 keeps the processing text; 1 uses DetectionItem and more use
        // DetectionItems, for example 3 found gives DetectionItems with 3.
        if (found > 0)
            mSceneDetectProcessingField->setText(
                ZTLocalizedString(found <= 1 ? "DetectionItem" : "DetectionItems").arg(found));
    });
    connect(m_detector, &SceneDetector::finished, this, [this](const SceneDetection::Result& r) { detectionDidEnd(r); });
}

// ---- Opening the item ---------------------------------------------------------------------------

MovieTrailerViewController::OpeningFacts MovieTrailerViewController::readOpeningFacts(const QString& moviePath) {
    OpeningFacts facts;
    facts.isFile = QFileInfo(moviePath).isFile();
    // For a path that is not a file, every other fact keeps its default.
    if (!facts.isFile) return facts;
    // A file MediaFile cannot open leaves readable false, but its header is still read below.
    if (const std::unique_ptr<MediaFile> media = MediaFile::open(moviePath)) {
        facts.readable = true;
        facts.timeScale = media->timeScale();
        facts.frameRate = media->nominalFrameRate();
        facts.naturalSize = media->naturalSize();
        facts.duration = media->duration().value;
    }
    facts.header = MovieHeader::readFast(moviePath);
    return facts;
}

void MovieTrailerViewController::setItem(const ZTItem& item, const OpeningFacts& facts) {
    // The new folder replaces the previous item's folder in place, so &m_folder held by the
    // publish view stays valid.
    m_folder = TrailerFolder(item);
    m_moviePath = item.moviePath();
    m_movieIsFile = facts.isFile;
    m_movieHeader = facts.header;
    // The movie's facts come from the file itself, so nothing waits for the player.
    if (facts.readable) {
        // Only facts read from the file are set; an unreadable movie leaves the folder's and the
        // scrubber's earlier values.
        m_folder.setMovieFacts(facts.timeScale, facts.frameRate, facts.naturalSize);
        mScrubberView->setDuration(double(facts.duration));
    }
    // The folder is loaded before the publish view reloads, since reload reads its elements.
    m_folder.load();
    mPublishView->reload();
    // Places in the edit movie follow the list as it is now (a list edited elsewhere may be stale).
    if (!m_folder.shots().isEmpty()) m_folder.generateReferenceMovie();
    // The previous movie's frame source is closed off this thread, and a new one is made for this
    // path, so a grabber never serves another movie.
    if (m_frames) DriveReading::closeOffThread(std::make_unique<std::shared_ptr<TrailerFrameSource>>(std::move(m_frames)));
    m_frames = std::make_shared<TrailerFrameSource>(m_moviePath);
    mPosterTab->setTrailerFolder(item.trailerPath());
    // The original movie is loaded only when its path is a file.
    if (m_movieIsFile) mOriginalMovieView->setCurrentMovie(m_moviePath, m_movieHeader);
    mScrubberView->setCurrent(0.0);
    // The scrubber's selection is reset to 0..0 for the new item.
    mScrubberView->setSelectionStart(0.0, 0.0);
    reloadShots();
    reloadScenes();
    showEditMovie();
    const float volume = PlaybackDefaults::movieVolume();
    // Example: a stored volume of 0.75 sets the slider to 75.
    mEditMovieVolumeSlider->setValue(int(std::lround(volume * 100)));
    changeVolumeAction(volume);
    // Flips the Source panel: an item opened while it is hidden shows it, and one opened while it
    // is shown hides it.
    toggleSourceWindow();
    // Problems gathered while loading are taken, so each is reported once.
    const QStringList problems = m_folder.takeProblems();
    if (!problems.isEmpty()) {
        // Told once the pane is up, not in the middle of opening it.
        QMetaObject::invokeMethod(this, [this, problems] { alert(problems.join(QLatin1Char('\n'))); }, Qt::QueuedConnection);
    }
}

void MovieTrailerViewController::sourceMovieLoaded(bool ok) {
    if (!ok) return;
    mScrubberView->setDuration(double(mOriginalMovieView->currentQTTime().value));
    updateDurationField();
}

void MovieTrailerViewController::showEditMovie() {
    // The header read as the pane opened: the player asks the movie's drive nothing here.
    mEditMovieView->setComposition(m_movieIsFile ? m_folder.composition() : MovieComposition(), m_movieHeader);
}

void MovieTrailerViewController::frameAtThen(int64_t value, std::function<void(const QImage&)> then) {
    // One read at a time: a request made while another is waiting is dropped, not queued, and
    // nothing is read before setItem makes a frame source.
    if (m_waitingForFrame || !m_frames) return;
    m_waitingForFrame = true;
    // The add buttons turn off while the read waits.
    updateDurationField();
    // Thumbnails are the frame at the time, decoded for it, never the picture on screen
    // (which may still be the previous one right after a move).
    const MediaTime time{value, m_folder.timeScale()};
    DriveReading::readOrTellSilent<QImage>(
        this, m_moviePath,
        [frames = m_frames, time] {
            const std::lock_guard<std::mutex> lock(frames->mutex);
            // The grabber is created on the first read and reused for later ones.
            if (!frames->grabber) frames->grabber = std::make_unique<FrameGrabber>(frames->path);
            return frames->grabber->imageAt(time, FrameGrabber::Mode::Exact);
        },
        [this, then = std::move(then)](QImage frame) {
            // The flag is cleared before then runs, so then may start another read.
            m_waitingForFrame = false;
            updateDurationField();
            then(frame);
        },
        [this] { frameNotRead(); }, kFrameWait);
}

void MovieTrailerViewController::frameNotRead() {
    m_waitingForFrame = false;
    updateDurationField();
    // The message names the movie's file name only, not its folder.
    alert(ZTLocalizedString("MovieDriveSilentErr").arg(QFileInfo(m_moviePath).fileName()));
}

// ---- Saving and closing --------------------------------------------------------------------------

void MovieTrailerViewController::saveTrailerInformation() {
    if (isDetecting()) {
        // The run's scenes would arrive after the save: stop it, keeping what it found.
        m_detector->cancelAndWait();
        if (mSceneDetectWindow) mSceneDetectWindow->hide();
    }
    QString error;
    // The poster is saved only after the folder is saved and only when the folder allows saving;
    // one error message at most.
    if (!m_folder.saveTrailerInformation(&error)) fileError(error);
    else if (m_folder.canSave() && !mPosterTab->save(&error)) fileError(error);
}

bool MovieTrailerViewController::holdsUnwrittenEdits() const {
    // True when the folder holds lists not yet written or the poster view holds an unwritten
    // poster.
    return m_folder.holdsUnwrittenLists() || (mPosterTab && mPosterTab->posterView()->holdsUnwrittenPoster());
}

void MovieTrailerViewController::teardown() {
    if (m_detector) m_detector->cancelAndWait();
    if (mSceneDetectWindow) mSceneDetectWindow->hide();
    if (mSceneDetectionOptionView) mSceneDetectionOptionView->hide();
    // The panel's frame is stored only when it is on screen.
    if (mMovieSourcePanel && mMovieSourcePanel->isVisible()) {
        storeSourcePanelFrame();
        mMovieSourcePanel->hide();
    }
    for (ZTQTMovieView* v : {mOriginalMovieView, mEditMovieView}) {
        if (!v) continue;
        if (v->playRate()) v->stopAction();
        // Delegates are cleared so neither view calls back into this controller afterwards.
        v->setDelegate(nullptr);
    }
}

// ---- Tabs -------------------------------------------------------------------------------------------

void MovieTrailerViewController::changeTab(int tab) {
    // Indexes outside 0..3 are ignored.
    if (tab < 0 || tab > 3) return;
    // playAction toggles play and pause, so it is called only for a movie that is playing.
    if (mEditMovieView->playRate()) playAction(true);
    if (mOriginalMovieView->playRate()) playAction(false);
    m_tab = tab;
    for (int i = 0; i < 4; ++i) {
        // Placement 0 is the first tab, 2 the last and 1 any between.
        const int placement = i == 0 ? 0 : i == 3 ? 2 : 1;
        // A divider between two tabs that are not chosen.
        const bool divider = i != tab && i + 1 != tab && i != 3;
        mTabButtons[i]->setButtonMode(placement, i == tab, divider);
    }
    mContentView->setCurrentIndex(tab);
    switch (tab) {
    // The workspace keeps in and out but drops the scene mark, the detection tab keeps the scene
    // mark but drops in and out, and poster and publish drop all three.
    case 0: mMarkNewSceneValue = -1; break;
    case 1: mMarkInValue = mMarkOutValue = -1; break;
    default: mMarkInValue = mMarkOutValue = mMarkNewSceneValue = -1; break;
    }
    // Only on the detection tab does updateSceneTimeField follow the scrubber.
    mAddSceneMode = tab == 1;
    // Entering Publish applies the folder's theme again, so the rows show it.
    if (tab == 3) mPublishView->updateThemeAtIndex(m_folder.themeIndex());
    // Poster and publish keep whichever control page was last shown.
    if (tab <= 1) mMovieSourceControlView->setCurrentIndex(tab);
    for (auto* name : {"trailerMarkInButton", "trailerMarkOutButton"})
        if (auto* b = mMovieSourcePanel->findChild<QAbstractButton*>(QLatin1String(name))) b->setEnabled(tab == 0);
    updateMainStatusField();
    updateDurationField();
}

void MovieTrailerViewController::updateMainStatusField() {
    if (m_tab != 0) {
        mMainStatusField->setText(QString());
        return;
    }
    const int n = int(m_folder.shots().size());
    // Counts 0 and 1 use SegmentItem, 2 and above SegmentItems.
    mMainStatusField->setText(ZTLocalizedString(n < 2 ? "SegmentItem" : "SegmentItems").arg(n));
}

void MovieTrailerViewController::updateSceneStatusField() {
    const int n = int(m_folder.scenes().size());
    // Both numbers shown are the clamped values detection would use, not the raw text.
    const int interval = SceneDetection::clampedValue(mSceneDetectTimeField->text(), SceneDetection::kMaxInterval,
                                                      SceneDetection::kDefaultInterval);
    const int sensitivity = SceneDetection::clampedValue(mSceneDetectSensitivityField->text(), SceneDetection::kMaxSensitivity,
                                                         SceneDetection::kDefaultSensitivity);
    const QString format = ZTLocalizedString(n > 1 ? "DetectionItemsforPhoto" : "DetectionItemforPhoto");
    mSceneDetectStatusField->setText(format.arg(QString::number(n), ZTLocalizedString("DetectionTime"), QString::number(interval),
                                                ZTLocalizedString("DetectionSensitivity"), QString::number(sensitivity)));
}

// ---- Source panel ---------------------------------------------------------------------------------

void MovieTrailerViewController::placeSourcePanel() {
    QWidget* panel = mMovieSourcePanel;
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    QScreen* primary = QGuiApplication::primaryScreen();
    const int reference = primary ? primary->geometry().height() : 0;
    const QByteArray saved = UserDefaults::standard().dataForKey(SettingsKey::WINDOWSOURCEHUDFRAME);
    // A saved frame is used only when validFrame accepts it against the minimum size, the screens'
    // available areas and the primary screen's height.
    if (const std::optional<QRect> frame = WindowFrame::validFrame(saved, panel->minimumSize(), screens, reference)) {
        panel->setGeometry(*frame);
        return;
    }
    // No usable frame: beside the main window, on its screen, clear of the pane, whose
    // buttons and fields the panel would otherwise hide until moved. (A window's
    // position is its frame's, title bar included.)
    QWidget* host = mMainView->window();
    const QScreen* screen = host && host->screen() ? host->screen() : primary;
    // 1280 by 800 is taken only when no screen is known.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QRect pane(mMainView->mapToGlobal(QPoint(0, 0)), mMainView->size());
    // The desktop's title bar counts too; before the panel was first shown its height
    // is not known yet, so the style's is taken.
    QSize frame = panel->frameGeometry().size() - panel->geometry().size();
    // Before the first show the frame size is zero, so the style's title bar height is taken, with
    // no width added.
    if (frame.isNull()) frame = QSize(0, panel->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, panel));
    // Example: a 480 by 400 panel with a 28-pixel title bar is placed as 480 by 428 beside the
    // host window, kept off the pane.
    const QRect place = WindowFrame::besideWindow(panel->size() + frame, host ? host->frameGeometry() : pane, area, {pane});
    // resize sets the inner size, so the frame is taken off again; move sets the frame's position.
    panel->resize(place.size() - frame);
    panel->move(place.topLeft());
}

void MovieTrailerViewController::storeSourcePanelFrame() {
    if (mMovieSourcePanel) UserDefaults::standard().setData(SettingsKey::WINDOWSOURCEHUDFRAME, WindowFrame::frameData(mMovieSourcePanel->geometry()));
}

void MovieTrailerViewController::toggleSourceWindow() {
    QWidget* panel = mMovieSourcePanel;
    if (m_sourceShown) {
        if (mOriginalMovieView->playRate()) mOriginalMovieView->stopAction();
        storeSourcePanelFrame();
        // Hidden for real: an invisible window would still take the clicks.
        panel->hide();
        m_sourceShown = false;
        // With both marks at 0 the field shows time code 0 and kNoTime, and Add stays off because
        // 0 < 0 is false.
        mMarkInValue = mMarkOutValue = 0;
        mMovieIsPlaying = false;
        updateDurationField();
        updatePlayButtonStatus();
        return;
    }
    // Showing the panel shares the path used by Add Scene.
    showSceneManuallyAction();
}

void MovieTrailerViewController::showSceneManuallyAction() {
    QWidget* panel = mMovieSourcePanel;
    // A panel already on screen is only raised.
    if (m_sourceShown && panel->isVisible()) {
        panel->raise();
        return;
    }
    // Setting a parent hides the panel, so the geometry is saved and set back; as a tool window of
    // the main window it stays with it.
    if (QWidget* window = mMainView->window(); window && panel->parentWidget() != window) {
        const QRect g = panel->geometry();
        panel->setParent(window, Qt::Tool);
        panel->setGeometry(g);
    }
    // Placed before showing, from the saved frame or beside the main window.
    placeSourcePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
    m_sourceShown = true;
}

// ---- Transport ---------------------------------------------------------------------------------------

void MovieTrailerViewController::playAction(bool editMovie) {
    ZTQTMovieView* v = editMovie ? mEditMovieView : mOriginalMovieView;
    // moviePlayAction starts or pauses; the buttons then follow each view's playRate.
    v->moviePlayAction();
    updatePlayButtonStatus();
    updateSceneTimeField();
}

void MovieTrailerViewController::updatePlayButtonStatus() {
    const bool editPlays = mEditMovieView->playRate();
    // A playing view shows the pause images, a stopped one the play images.
    mEditPlayBtn->setImage(editPlays ? QStringLiteral("pause_btn") : QStringLiteral("play"));
    mEditPlayBtn->setAlternateImage(editPlays ? QStringLiteral("pause_btn_p") : QStringLiteral("play_p"));
    const bool sourcePlays = mOriginalMovieView->playRate();
    mMovieSourcePlayBtn->setImage(sourcePlays ? QStringLiteral("pause_btn") : QStringLiteral("play"));
    mMovieSourcePlayBtn->setAlternateImage(sourcePlays ? QStringLiteral("pause_btn_p") : QStringLiteral("play_p"));
}

void MovieTrailerViewController::didFinishedPlayMovie(ZTQTMovieView*) { updatePlayButtonStatus(); }

void MovieTrailerViewController::fastMotion(ZTTransportButton* sender, bool forward, ZTQTMovieView* view) {
    // One flag per direction, shared by both transports.
    bool& latch = forward ? mPressedForwardBtn : mPressedBackwardBtn;
    // State 1 means the button is held; the action runs again on release with another state.
    if (sender->state() == 1) {
        // The latch keeps repeated calls while the button is held from starting fast motion again.
        if (!latch) {
            latch = true;
            // Rate 2.0 forward, -2.0 backward.
            if (view->currentMovie()) view->currentMovie()->setRate(forward ? 2.0 : -2.0);
            forward ? view->fastForwardAction() : view->fastRewindAction();
        }
    } else {
        // Released: back to normal speed, playing or paused as before.
        latch = false;
        // State 1 is set back so the next press runs fast motion again.
        sender->setState(1);
        if (view->currentMovie()) view->currentMovie()->setRate(1.0);
        if (view->isPlaying()) view->playAction();
        else view->stopAction();
        updatePlayButtonStatus();
    }
    // The scrubber follows only the original movie.
    if (view == mOriginalMovieView) mScrubberView->setCurrent(double(mOriginalMovieView->currentTime().value));
    updateSceneTimeField();
}

void MovieTrailerViewController::stepForwardAction() {
    mOriginalMovieView->stepForwardAction();
    mScrubberView->setCurrent(double(mOriginalMovieView->currentTime().value));
    updatePlayButtonStatus();
    updateSceneTimeField();
}

void MovieTrailerViewController::stepBackwardAction() {
    mOriginalMovieView->stepBackwardAction();
    mScrubberView->setCurrent(double(mOriginalMovieView->currentTime().value));
    updatePlayButtonStatus();
    updateSceneTimeField();
}

void MovieTrailerViewController::willDragCurrent(ZTProScrubberView*) {
    // Whether the movie was playing is kept, so didDragCurrent can resume it.
    mMovieIsPlaying = mOriginalMovieView->playRate();
    if (mMovieIsPlaying) mOriginalMovieView->stopAction();
    updateSceneTimeField();
}

void MovieTrailerViewController::currentChangedDuringDrag(ZTProScrubberView*) {
    // The scrubber's position is in movie time units and is cut to a whole value.
    mOriginalMovieView->moveToPlayedFrame(int64_t(mScrubberView->current()));
    updateSceneTimeField();
}

void MovieTrailerViewController::didDragCurrent(ZTProScrubberView*) {
    mOriginalMovieView->moveToPlayedFrame(int64_t(mScrubberView->current()));
    if (mMovieIsPlaying) mOriginalMovieView->playAction();
    mMovieIsPlaying = false;
    updateSceneTimeField();
}

void MovieTrailerViewController::updateSceneTimeField() {
    // Outside add-scene mode the scene mark is left alone.
    if (!mAddSceneMode) return;
    mMarkNewSceneValue = int64_t(mScrubberView->current());
    updateDurationField();
}

void MovieTrailerViewController::changeVolumeAction(float volume) {
    // Volumes outside 0–1 are clamped before both views and the stored default get them.
    volume = std::clamp(volume, 0.0f, 1.0f);
    mOriginalMovieView->changeVolume(volume);
    mEditMovieView->changeVolume(volume);
    UserDefaults::standard().setFloat(SettingsKey::MOVIEDEFAULTVOLUME, volume);
}

void MovieTrailerViewController::playTrailerAction() { playAction(true); }
void MovieTrailerViewController::gotoBeginTrailerAction() { mEditMovieView->gotoBeginAction(); }
void MovieTrailerViewController::gotoEndTrailerAction() { mEditMovieView->gotoEndAction(); }

// ---- Marks and shots ------------------------------------------------------------------------------

void MovieTrailerViewController::markInAction() {
    if (mOriginalMovieView->playRate()) mOriginalMovieView->stopAction();
    // The shot starts with the frame the user sees: the edit movie and the published
    // trailer then both open it with that frame.
    const int64_t t = mOriginalMovieView->shownFrameTime();
    mMarkInValue = t;
    // Example: in at 500 with out at 300 resets out to 0 and selects 500..500. An unset out (-1)
    // is also below any in, so it becomes 0.
    if (t >= mMarkOutValue) {
        mMarkOutValue = 0;
        mScrubberView->setSelectionStart(double(t), double(t));
    } else {
        mScrubberView->setSelectionStart(double(mMarkInValue), double(mMarkOutValue));
    }
    updateDurationField();
    updatePlayButtonStatus();
}

void MovieTrailerViewController::markOutAction() {
    if (mOriginalMovieView->playRate()) mOriginalMovieView->stopAction();
    // Out takes the current time, while in takes the frame on screen.
    const int64_t t = mOriginalMovieView->currentTime().value;
    mMarkOutValue = t;
    // Example: out at 300 with in at 800 resets in to 0 and selects 0..300.
    if (t <= mMarkInValue) {
        mMarkInValue = 0;
        mScrubberView->setSelectionStart(0.0, double(t));
    } else {
        mScrubberView->setSelectionStart(double(mMarkInValue), double(mMarkOutValue));
    }
    updateDurationField();
    updatePlayButtonStatus();
}

void MovieTrailerViewController::updateDurationField() {
    // In is shown when set; out only when it lies after in.
    const QString in = mMarkInValue >= 0 ? timeCode(mMarkInValue) : kNoTime;
    const QString out = mMarkOutValue >= 0 && mMarkOutValue > mMarkInValue ? timeCode(mMarkOutValue) : kNoTime;
    mDurationField->setText(QStringLiteral("%1 ~ %2").arg(in, out));
    // Add needs in ≥ 0 and in < out, and no frame read waiting.
    mAddToMovieBtn->setEnabled(mMarkInValue >= 0 && mMarkInValue < mMarkOutValue && !m_waitingForFrame);
    const bool scene = mMarkNewSceneValue >= 0;
    mSceneTimeField->setText(scene ? timeCode(mMarkNewSceneValue) : kNoTime);
    mAddSceneActionBtn->setEnabled(scene && !m_waitingForFrame);
}

QAbstractButton* MovieTrailerViewController::addToMovieButton() const { return mAddToMovieBtn; }
QAbstractButton* MovieTrailerViewController::addSceneActionButton() const { return mAddSceneActionBtn; }

void MovieTrailerViewController::addMovieAction() {
    // The marks are copied now, so marks changed during the frame read do not change this shot.
    const int64_t in = mMarkInValue, out = mMarkOutValue;
    if (in < 0 || out <= in) return;
    frameAtThen(in, [this, in, out](const QImage& frame) {
        QString error;
        switch (m_folder.addShot(in, out, frame, &error)) {
        // A duplicate only warns and stops; a file error is reported and the shots are still
        // reloaded.
        case TrailerFolder::AddResult::Duplicate: alert(ZTLocalizedString("TrailerAddErr")); return;
        case TrailerFolder::AddResult::FileError: fileError(error); break;
        case TrailerFolder::AddResult::Added: break;
        }
        reloadShots();
        generateReferenceMovie();
    });
}

void MovieTrailerViewController::generateReferenceMovie() {
    showEditMovie();
    // After a tab change the marks are unset: nothing to move to then.
    if (mMarkOutValue >= 0) {
        mOriginalMovieView->moveToPlayedFrame(mMarkOutValue);
        mScrubberView->setCurrent(double(mMarkOutValue));
    }
    // Tells listeners that the edit movie was rebuilt.
    emit editMovieChanged();
}

void MovieTrailerViewController::reloadShots() {
    m_shotModel->clear();
    for (const TrailerItem& s : m_folder.shots()) {
        auto* row = new QStandardItem(s.imageTitle());
        row->setData(s.imageUID(), ImageBrowserRole::ImageUID);
        // The version is the thumbnail's change time in seconds, so the browser loads a changed
        // thumbnail again.
        row->setData(uint(QFileInfo(s.thumbPath()).lastModified().toSecsSinceEpoch()), ImageBrowserRole::ImageVersion);
        row->setData(s.imageSubtitle(), ImageBrowserRole::Subtitle);
        row->setData(s.shotStartTime(), ImageBrowserRole::LabelText);
        row->setData(int(ImageBrowserCellKind::Shot), ImageBrowserRole::Kind);
        row->setEditable(false);
        m_shotModel->appendRow(row);
    }
    // clear dropped the selection, so Delete goes off.
    mDeleteSegmentBtn->setEnabled(false);
    setEmptyText(mMovieCollectionView, m_folder.shots().isEmpty(), "NoTrailer");
    updateMainStatusField();
}

void MovieTrailerViewController::shotSelectionDidChange() {
    const QVector<int> rows = mMovieCollectionView->selectionIndexes();
    mDeleteSegmentBtn->setEnabled(!rows.isEmpty());
    // Only the first selected shot moves the movies; a row past the folder's shots is ignored.
    if (rows.isEmpty() || rows.first() >= m_folder.shots().size()) return;
    const TrailerItem& shot = m_folder.shots()[rows.first()];
    // shotStart is the shot's place in the edit movie; start and end are its place in the source
    // movie.
    mEditMovieView->moveToPlayedFrame(shot.shotStart());
    if (m_sourceShown) {
        mOriginalMovieView->moveToPlayedFrame(shot.start());
        mScrubberView->setSelectionStart(double(shot.start()), double(shot.end()));
        // The field shows the shot's own in and out, not the current marks.
        mDurationField->setText(QStringLiteral("%1 ~ %2").arg(timeCode(shot.start()), timeCode(shot.end())));
    }
}

void MovieTrailerViewController::removeMovieAction() {
    const QVector<int> rows = mMovieCollectionView->selectionIndexes();
    // Nothing happens without a selection or when the user cancels.
    if (rows.isEmpty() || !alert(ZTLocalizedString("RemoveItemMsg"), true)) return;
    QString error;
    // The browser is reloaded even after a failed write, so it shows the folder's list.
    if (!m_folder.removeShots(rows, &error)) fileError(error);
    reloadShots();
    generateReferenceMovie();
}

// ---- Scenes -------------------------------------------------------------------------------------------

void MovieTrailerViewController::reloadScenes() {
    m_sceneModel->clear();
    for (const SceneItem& s : m_folder.scenes()) {
        // Scene cells have no title, only the start time as their label.
        auto* row = new QStandardItem(QString());
        row->setData(s.imageUID(), ImageBrowserRole::ImageUID);
        row->setData(uint(QFileInfo(s.thumbPath()).lastModified().toSecsSinceEpoch()), ImageBrowserRole::ImageVersion);
        row->setData(s.startTime(), ImageBrowserRole::LabelText);
        row->setData(int(ImageBrowserCellKind::Scene), ImageBrowserRole::Kind);
        row->setEditable(false);
        m_sceneModel->appendRow(row);
    }
    setEmptyText(mSceneDetectImageBrowserView, m_folder.scenes().isEmpty(), "NoScenes");
    // The selection-dependent controls are refreshed for the rebuilt list.
    sceneSelectionDidChange();
    updateSceneStatusField();
}

void MovieTrailerViewController::sceneSelectionDidChange() {
    const QVector<int> rows = mSceneDetectImageBrowserView->selectionIndexes();
    // Exactly one selected row that is within the folder's scenes.
    const bool one = rows.size() == 1 && rows.first() < m_folder.scenes().size();
    mDeleteShotBtn->setEnabled(!rows.isEmpty());
    mSceneDetectGoodShotBtn->setEnabled(one);
    mSceneDetectGoodAudioBtn->setEnabled(one);
    // Set while the fields are filled, so commentDidChange ignores these changes.
    m_fillingComment = true;
    mSceneDetectCommentTextView->setReadOnly(!one);
    if (one) {
        const SceneItem& scene = m_folder.scenes()[rows.first()];
        mSceneDetectCommentTextView->setPlainText(scene.comment());
        mSceneDetectGoodShotBtn->setChecked(scene.goodShot());
        mSceneDetectGoodAudioBtn->setChecked(scene.goodAudio());
        if (m_sourceShown) {
            mOriginalMovieView->moveToPlayedFrame(scene.start());
            mScrubberView->setCurrent(double(scene.start()));
            updateSceneTimeField();
        }
    } else {
        // No selection clears the comment; several rows show MultipleValues.
        mSceneDetectCommentTextView->setPlainText(rows.isEmpty() ? QString() : ZTLocalizedString("MultipleValues"));
        mSceneDetectGoodShotBtn->setChecked(false);
        mSceneDetectGoodAudioBtn->setChecked(false);
    }
    m_fillingComment = false;
}

void MovieTrailerViewController::commentDidChange() {
    if (m_fillingComment) return;
    const QVector<int> rows = mSceneDetectImageBrowserView->selectionIndexes();
    if (rows.size() != 1 || rows.first() >= m_folder.scenes().size()) return;
    // The comment is written straight into the folder's scene and the scenes are saved at once.
    m_folder.scenes()[rows.first()].setComment(mSceneDetectCommentTextView->toPlainText());
    QString error;
    if (!m_folder.saveTrailerScenes(&error)) fileError(error);
}

void MovieTrailerViewController::assignSceneStatus(bool goodShot, bool on) {
    const QVector<int> rows = mSceneDetectImageBrowserView->selectionIndexes();
    if (rows.size() != 1 || rows.first() >= m_folder.scenes().size()) return;
    SceneItem& scene = m_folder.scenes()[rows.first()];
    // The flag changed is chosen by goodShot; the scenes are then saved at once.
    if (goodShot) scene.setGoodShot(on);
    else scene.setGoodAudio(on);
    QString error;
    if (!m_folder.saveTrailerScenes(&error)) fileError(error);
}

void MovieTrailerViewController::zoomAction(double zoom) { mSceneDetectImageBrowserView->setZoomValue(zoom); }

void MovieTrailerViewController::addSceneManuallyAction() {
    const int64_t at = mMarkNewSceneValue;
    if (at < 0) return;
    frameAtThen(at, [this, at](const QImage& frame) {
        QString error;
        switch (m_folder.addScene(at, frame, &error)) {
        case TrailerFolder::AddResult::Duplicate: alert(ZTLocalizedString("SceneDupErr")); return;
        // A duplicate or a file error returns without reloading the scenes.
        case TrailerFolder::AddResult::FileError: fileError(error); return;
        case TrailerFolder::AddResult::Added: break;
        }
        reloadScenes();
        // The selection is cleared after the rebuild.
        mSceneDetectImageBrowserView->setSelectionIndexes({}, false);
    });
}

void MovieTrailerViewController::removeSceneAction() {
    const QVector<int> rows = mSceneDetectImageBrowserView->selectionIndexes();
    if (rows.isEmpty() || !alert(ZTLocalizedString("RemoveItemMsg"), true)) return;
    QString error;
    if (!m_folder.removeScenes(rows, &error)) fileError(error);
    reloadScenes();
}

// ---- Detection -----------------------------------------------------------------------------------------

void MovieTrailerViewController::showDetectionOptionsAction() {
    QFrame* pop = mSceneDetectionOptionView;
    // A pop-over already on screen is left where it is.
    if (!pop || pop->isVisible()) return;
    pop->adjustSize();
    QWidget* anchor = mMainView->findChild<QWidget*>(QStringLiteral("trailerDetectionOptionsButton"));
    // Centred under the Settings button; for example a 100-wide button and a 200-wide pop-over
    // give an x offset of -50. Without the button it opens at the pane's top-left.
    const QPoint below = anchor ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - pop->width() / 2, anchor->height()))
                                : mMainView->mapToGlobal(QPoint(0, 0));
    pop->move(below);
    pop->show();
}

void MovieTrailerViewController::hideDetectionOptionsAction() {
    if (mSceneDetectionOptionView) mSceneDetectionOptionView->hide();
    updateSceneStatusField();
}

void MovieTrailerViewController::controlFieldAction(QLineEdit* field, int limit, int delta) {
    // Text that gives no valid number counts as 1. Example: with limit 10, "10" plus 1 stays 10,
    // and "3" minus 1 gives 2.
    const int v = SceneDetection::clampedValue(field->text(), limit, 1);
    field->setText(QString::number(std::clamp(v + delta, 1, limit)));
    // The new value is selected so typing replaces it.
    field->selectAll();
    updateSceneStatusField();
}

void MovieTrailerViewController::startDetectAction() {
    if (isDetecting()) return;
    const int n = int(m_folder.scenes().size());
    if (n > 0) {
        // Existing scenes are replaced only after the user agrees, and their thumbnails are
        // removed before the run.
        if (!alert(ZTLocalizedString("DetectionReplaceMsg").arg(n), true)) return;
        m_folder.removeSceneThumbnails();
    }
    if (mOriginalMovieView->playRate()) mOriginalMovieView->stopAction();
    // The original movie is stopped and rewound before the run.
    mOriginalMovieView->gotoBeginAction();
    // The numbers are read here, on this thread, and brought into range.
    SceneDetection::Params p;
    p.moviePath = m_moviePath;
    p.sceneFolder = m_folder.item().trailerScenePath();
    p.interval = SceneDetection::clampedValue(mSceneDetectTimeField->text(), SceneDetection::kMaxInterval,
                                              SceneDetection::kDefaultInterval);
    p.sensitivity = SceneDetection::clampedValue(mSceneDetectSensitivityField->text(), SceneDetection::kMaxSensitivity,
                                                 SceneDetection::kDefaultSensitivity);
    // The fields are rewritten with the clamped values, so they show the numbers actually used.
    mSceneDetectTimeField->setText(QString::number(p.interval));
    mSceneDetectSensitivityField->setText(QString::number(p.sensitivity));
    p.timeScale = m_folder.timeScale();
    p.fps = m_folder.fps();
    p.naturalSize = m_folder.naturalSize();
    mSceneDetectProgressIndicator->setValue(0);
    mSceneDetectProcessingField->setText(ZTLocalizedString("DetectionProcessing"));
    // If the detector does not start, the sheet is not shown.
    if (!m_detector->start(p)) return;
    mSceneDetectWindow->show();
}

void MovieTrailerViewController::cancelDetectionAction() {
    if (m_detector) m_detector->cancel();
}

void MovieTrailerViewController::detectionDidEnd(const SceneDetection::Result& result) {
    mSceneDetectProgressIndicator->setValue(0);
    if (mSceneDetectWindow) mSceneDetectWindow->hide();
    QString error;
    // The run's records are loaded and the browser rebuilt before any message, so the message
    // shows over the new list.
    const bool saved = m_folder.loadSceneData(result.records, &error);
    reloadScenes();
    mSceneDetectImageBrowserView->setSelectionIndexes({}, false);
    // At most one message: a run error first, then a failed save, then the count of thumbnails not
    // written.
    if (!result.error.isEmpty()) alert(result.error);
    else if (!saved) fileError(error);
    else if (result.failedWrites > 0) fileError(ZTLocalizedString("DetectionThumbnailsFailed").arg(result.failedWrites));
    // Emitted after every run that ends, whatever the messages.
    emit detectionFinished();
}

// ---- Publish ----------------------------------------------------------------------------------------------

QWidget* MovieTrailerViewController::makePublishView() {
    MovieTrailerPublishView::Environment env;
    env.alert = [this](const QString& message, bool showCancel) { return alert(message, showCancel); };
    env.fileError = [this](const QString& detail) { fileError(detail); };
    // The publish view keeps a pointer to m_folder; setItem reassigns that member in place, so the
    // pointer stays valid across items.
    mPublishView = new MovieTrailerPublishView(&m_folder, env);
    // Preview and Publish go through pagePublisher, built fresh for each click.
    connect(mPublishView, &MovieTrailerPublishView::previewRequested, this, [this] { previewAction(); });
    connect(mPublishView, &MovieTrailerPublishView::publishRequested, this, [this] { publishAction(); });
    return mPublishView;
}
