/*
 * Builds and drives a movie project pane: a header row of four tabs with a right-aligned tool
 * strip, a movie view with chapter and export side views, and a transport strip under them. The
 * constructor builds the widgets, and awakeFromNib then attaches the movie view, wires buttons and
 * sliders, and selects the preview tab. The export view, adjust panel and preview tools are
 * reached through the m_hosted callbacks that hostParts sets, and tab and menu handlers call them
 * when present. Opening a movie runs setMovieItem, readOpeningFiles and setCurrentMovie, then
 * movieDidLoadHandler once the view reports the load; the handler applies subtitles, the last
 * frame and chapters, emits movieDidLoad and may start playback.
 */
#include "project/MovieProjectViewController.h"

#include "controls/Button.h"
#include "project/ProjectAdjustPanel.h"
#include "project/ProjectExportView.h"
#include "project/ProjectPreviewTools.h"
#include "platform/player/MoviePlayer.h"
#include "platform/NotificationCenter.h"
#include "project/ProjectChapters.h"
#include "controls/Slider.h"
#include "platform/StandardPaths.h"
#include "subtitles/SubtitleStore.h"
#include "platform/UserDefaults.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/PlaybackDefaults.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProHeaderTabButton.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProTimeCodeView.h"
#include "subtitles/ZTSubTitle.h"
#include "views/ZTToolViews.h"
#include "player/ZTTransportButton.h"
#include "player/ZTTransportStrip.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {
// Key in the item's record under which saveLastFrameInformation stores the movie's current time
// value; movieDidLoadHandler reads it back to resume there.
const QString kLastPlayedFrame = QStringLiteral("LastPlayedFrame");

// The side views' widths; the movie view gives up one point more (the divider).
constexpr int kChapterViewWidth = 159;
// Applied with setFixedWidth, so showing or hiding the export view never changes how the body
// splits its width.
constexpr int kExportViewWidth = 179;

}  // namespace

// A setting that was never stored reads as null and counts as true, so resuming at the last frame
// is on by default; otherwise the stored bool decides.
bool MovieProjectViewController::useLastSavedFrame() {
    const Value v = UserDefaults::standard().objectForKey(SettingsKey::USELASTSAVEDFRAME);
    return v.isNull() ? true : v.toBool();
}

// The encoding recorded on the item wins; an empty or missing "SubtitleEncoding" falls back to the
// playback default, so an item without one can still read its subtitle file.
QString MovieProjectViewController::recordedEncoding(const ZTItem& item) {
    const QString recorded = item.itemDict().value(QStringLiteral("SubtitleEncoding")).toString();
    if (!recorded.isEmpty()) return recorded;
    return PlaybackDefaults::subtitleEncoding();
}

namespace {

// Null buttons are skipped, because a strip may not supply every button named in setupButtons.
void setImages(Button* b, const char* image, const char* alternate) {
    if (!b) return;
    b->setImage(NamedImage::image(QLatin1String(image)));
    b->setAlternateImage(NamedImage::image(QLatin1String(alternate)));
}

// The pictures of the tool strips' own buttons (add, add chapter, poster, rating), drawn
// in the look of the other 30 x 25 tool buttons: a dark rounded button, a white glyph.
void registerToolImages() {
    // std::exchange returns the old flag while setting it, so the recipes register only on the
    // first call and every later call returns at once.
    static bool done = false;
    if (std::exchange(done, true)) return;
    enum Glyph { Plus, Chapter, Poster, Star };
    const struct {
        const char* name;
        Glyph glyph;
    } images[] = {{"30-25_add", Plus}, {"30-25_addchapter", Chapter}, {"30-25_poster", Poster}, {"30-25_rating", Star}};
    // Each of the four entries registers two recipes: the plain name and the name with "_p" for
    // the pressed look, eight in all.
    for (const auto& i : images)
        for (bool pressed : {false, true}) {
            const Glyph glyph = i.glyph;
            const QString name = QLatin1String(i.name) + (pressed ? QStringLiteral("_p") : QString());
            // glyph and pressed are captured by value because the recipe runs later, when the
            // image is drawn, after the loop variables are gone.
            NamedImage::registerRecipe(name, QSizeF(30, 25), [glyph, pressed](QPainter& p, const QRectF& r) {
                p.setRenderHint(QPainter::Antialiasing);
                // The half-point inset puts the 1-point outline on pixel centres so antialiasing
                // does not clip it at the button edge.
                const QRectF c = r.adjusted(0.5, 0.5, -0.5, -0.5);
                p.setPen(QPen(QColor(0, 0, 0, 160), 1));
                p.setBrush(pressed ? QColor(0x1a, 0x1a, 0x1a) : QColor(0x48, 0x48, 0x48));
                p.drawRoundedRect(c, 5, 5);
                const QPointF m = c.center();
                // u scales every glyph to the button height. For the 30 x 25 size, c is 24 high,
                // so u is 2.4: the plus arms reach 3u = 7.2 points from the centre and the pen is
                // 1.6 * 2.4 / 1.5 = 2.56 wide.
                const qreal u = c.height() / 10.0;
                p.setPen(QPen(QColor(0xf4, 0xf4, 0xf4), 1.6 * u / 1.5));
                p.setBrush(Qt::NoBrush);
                switch (glyph) {
                case Plus:
                    p.drawLine(QPointF(m.x() - 3 * u, m.y()), QPointF(m.x() + 3 * u, m.y()));
                    p.drawLine(QPointF(m.x(), m.y() - 3 * u), QPointF(m.x(), m.y() + 3 * u));
                    break;
                case Chapter:  // a bookmark with a plus
                    // The bookmark spans from 4u left of centre to u right of it, leaving room for
                    // the small plus centred 3.5u to the right.
                    p.drawRect(QRectF(m.x() - 4 * u, m.y() - 3 * u, 5 * u, 6 * u));
                    p.drawLine(QPointF(m.x() + 2 * u, m.y()), QPointF(m.x() + 5 * u, m.y()));
                    p.drawLine(QPointF(m.x() + 3.5 * u, m.y() - 1.5 * u), QPointF(m.x() + 3.5 * u, m.y() + 1.5 * u));
                    break;
                case Poster:  // a picture frame
                    p.drawRect(QRectF(m.x() - 4 * u, m.y() - 3 * u, 8 * u, 6 * u));
                    // Two strokes from lower left up to just above the centre and down to lower
                    // right draw a peak inside the frame.
                    p.drawLine(QPointF(m.x() - 3 * u, m.y() + 2 * u), QPointF(m.x(), m.y() - u));
                    p.drawLine(QPointF(m.x(), m.y() - u), QPointF(m.x() + 3 * u, m.y() + 2 * u));
                    break;
                case Star: {
                    QPolygonF star;
                    // Ten points alternate between the outer radius 3.8u (even k) and the inner
                    // 1.6u (odd k), 36 degrees apart; starting at -pi/2 puts the first tip
                    // straight up. The star is filled with no outline.
                    for (int k = 0; k < 10; ++k) {
                        const double a = -M_PI / 2 + k * M_PI / 5;
                        const qreal radius = (k % 2) ? 1.6 * u : 3.8 * u;
                        star << QPointF(m.x() + radius * std::cos(a), m.y() + radius * std::sin(a));
                    }
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
                    p.drawPolygon(star);
                    break;
                }
                }
            });
        }
}

// A strip is as large as what it holds.
void fitStrip(QWidget* strip) {
    // childrenRect is in the strip's own coordinates, so right() + 1 and bottom() + 1 measure from
    // the origin and include any left or top offset of the children. A child at (0,0) sized 30 x
    // 25 gives right() 29, bottom() 24, a 30 x 25 strip; the height never drops below 25.
    const QRect r = strip->childrenRect();
    strip->setFixedSize(r.right() + 1, std::max(r.bottom() + 1, 25));
}
}  // namespace

MovieProjectViewController::MovieProjectViewController(QObject* parent)
    : ZTTransportController(Pane::Project, parent) {
    // The widgets must exist before awakeFromNib, which hands mMovieView to setMovieView and
    // selects mPreviewTabBtn.
    MovieProjectViewControllerNib();
    awakeFromNib();
}

MovieProjectViewController::~MovieProjectViewController() {
    // Observers are dropped first so no notification reaches the controller while its parts are
    // being torn down.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The worker goes first: it may still be writing a picture into the project.
    m_chapterMaker.reset();
    // The hosted windows are hidden while the export view and adjust panel the callbacks reach
    // still exist.
    hideAdjustWindow();
    hideSubtitleWindow();
    if (mMovieView) {
        // A movie still playing is stopped before the view is detached from the controller.
        if (mMovieView->playRate()) mMovieView->stopAction();
        setMovieView(nullptr);
    }
    // mMainView goes last; the adjust panel starts with no parent and is later moved to the main
    // window, so it is not freed as part of mMainView.
    delete mChapterMakeWindow.data();
    delete m_adjustPanel.data();
    delete mMainPlayControlView.data();
    delete mMainView.data();
}

// ---- The widgets ------------------------------------------------------------------------------

void MovieProjectViewController::MovieProjectViewControllerNib() {
    // No parent: the pane's root widget is owned by this controller and deleted in the destructor.
    mMainView = new QWidget;
    mMainView->setObjectName(QStringLiteral("projectView"));
    mMainView->setAutoFillBackground(true);
    QPalette pal = mMainView->palette();
    pal.setColor(QPalette::Window, QColor(0x26, 0x26, 0x26));
    mMainView->setPalette(pal);
    auto* root = new QVBoxLayout(mMainView);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The tab row: the four tabs at the left, the current tool strip right-aligned.
    auto* header = new QWidget(mMainView);
    header->setObjectName(QStringLiteral("projectHeaderView"));
    header->setFixedHeight(31);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 3, 7, 3);
    headerRow->setSpacing(0);
    // Creates each tab as an 86 x 24 button appended left to right, so the header order is
    // preview, subtitle, chapter, export.
    auto tab = [&](const char* name) {
        auto* t = new ZTProHeaderTabButton(header);
        t->setObjectName(QLatin1String(name));
        t->setFixedSize(86, 24);
        headerRow->addWidget(t);
        return t;
    };
    mPreviewTabBtn = tab("mPreviewTabBtn");
    mSubtitleTabBtn = tab("mSubtitleTabBtn");
    mChapterTabBtn = tab("mChapterTabBtn");
    mExportTabBtn = tab("mExportTabBtn");
    // The stretch takes the free width and pushes mMainToolView to the right edge.
    headerRow->addStretch(1);
    mMainToolView = new QWidget(header);
    mMainToolView->setObjectName(QStringLiteral("mMainToolView"));
    auto* toolRow = new QHBoxLayout(mMainToolView);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(6);
    headerRow->addWidget(mMainToolView);
    root->addWidget(header);

    // Every strip belongs to the holder from the start (hidden until its tab is chosen),
    // so the ones never shown go with the pane too.
    mPreviewToolView = new PlaybackToolView(mMainToolView);
    mSubtitleToolView = new SubtitleToolView(mMainToolView);
    mChapterToolView = new ChapterToolView(mMainToolView);
    mExportToolView = new ExportToolView(mMainToolView);
    mMoreToolView = new QWidget(mMainToolView);
    // The cast gives the initializer list one element type, since the strips are different
    // classes.
    for (QWidget* strip : {static_cast<QWidget*>(mPreviewToolView), static_cast<QWidget*>(mSubtitleToolView),
                           static_cast<QWidget*>(mChapterToolView), static_cast<QWidget*>(mExportToolView), mMoreToolView})
        strip->hide();
    mMoreToolView->setObjectName(QStringLiteral("mMoreToolView"));
    mMainToolButton = new Button(mMoreToolView);
    mMainToolButton->setObjectName(QStringLiteral("mMainToolButton"));
    mMainToolButton->setImage(NamedImage::image(QStringLiteral("30_22_toolsMenu")));
    // Sizes the more-tools strip to its single button.
    fitStrip(mMoreToolView);

    // The body: the movie with its status strip, and the side views at fixed widths
    // (shown and hidden, so the movie view's width never drifts).
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The one-point spacing is the divider between the movie and a side view.
    body->setSpacing(1);
    // The movie and its status strip in a box of their own: the movie view is an item of
    // its parent's own layout, where full screen leaves a stand-in and puts it back.
    auto* movieBox = new QWidget(mMainView);
    movieBox->setObjectName(QStringLiteral("movieBox"));
    auto* movieColumn = new QVBoxLayout(movieBox);
    movieColumn->setContentsMargins(0, 0, 0, 0);
    movieColumn->setSpacing(0);
    mMovieStatusView = new QWidget(movieBox);
    mMovieStatusView->setObjectName(QStringLiteral("mMovieStatusView"));
    mMovieStatusView->setFixedHeight(4);
    movieColumn->addWidget(mMovieStatusView);
    mMovieView = new ZTQTMovieView(movieBox);
    mMovieView->setObjectName(QStringLiteral("mMovieView"));
    mMovieView->setMinimumSize(320, 180);
    movieColumn->addWidget(mMovieView, 1);
    body->addWidget(movieBox, 1);
    makeChapterView();
    body->addWidget(mChapterView);
    // Stays hidden until the export tab is chosen; changeExportContentView later places the hosted
    // export view in its layout.
    mExporView = new QWidget(mMainView);
    mExporView->setObjectName(QStringLiteral("mExporView"));
    mExporView->setFixedWidth(kExportViewWidth);
    mExporView->setAutoFillBackground(true);
    QPalette light = mExporView->palette();
    light.setColor(QPalette::Window, QColor(0xe8, 0xe8, 0xe8));
    mExporView->setPalette(light);
    auto* exportLayout = new QVBoxLayout(mExporView);
    exportLayout->setContentsMargins(5, 0, 5, 0);
    mExporView->hide();
    body->addWidget(mExporView);
    root->addLayout(body, 1);
    // The pane's keyboard goes to the movie: its keys work without a click first.
    mMainView->setFocusProxy(mMovieView);

    // The transport strip under the movie, inside the pane: it keeps its room whatever
    // the content pane's own strip holds.
    mMainPlayControlView = makePlayControlView();
    // Reparented into the pane so it sits in root below the body.
    mMainPlayControlView->setParent(mMainView);
    root->addWidget(mMainPlayControlView);
    makeChapterMakeWindow();
}

QWidget* MovieProjectViewController::makePlayControlView() {
    // ZTTransportStrip::make builds the strip for this controller and movie view; its parts are
    // kept in members the transport handlers use.
    const ZTTransportStrip strip = ZTTransportStrip::make(*this, mMovieView, "projectPlayControlView");
    mTimeCodeView = strip.timeCode;
    mTotalTimeCodeView = strip.totalTimeCode;
    mMovieSlider = strip.slider;
    mVolumeImageView = strip.volumeImage;
    // The subtitle switch on the full-screen panel.
    mFullScreenToggleSubtitleBtn = new Button(strip.fullScreenPanel);
    mFullScreenToggleSubtitleBtn->setObjectName(QStringLiteral("mFullScreenToggleSubtitleBtn"));
    mFullScreenToggleSubtitleBtn->setSwitchButton(true);
    setImages(mFullScreenToggleSubtitleBtn, "blk_remote_subtitle", "blk_remote_subtitle_p");
    strip.panelRow->addWidget(mFullScreenToggleSubtitleBtn);
    return strip.strip;
}

void MovieProjectViewController::awakeFromNib() {
    // Order matters: setupButtons ends in hostParts, which fills the m_hosted callbacks, and
    // tabAction runs last so its hide calls and strip swap find them set.
    setMovieView(mMovieView);
    setupButtons();
    setupSliders();
    setupTableView();
    tabAction(mPreviewTabBtn);
}

void MovieProjectViewController::setupButtons() {
    const struct {
        ZTProHeaderTabButton* tab;
        const char* title;
    } tabs[] = {{mPreviewTabBtn, "Preview"}, {mSubtitleTabBtn, "Subtitle"}, {mChapterTabBtn, "Chapter"}, {mExportTabBtn, "Export"}};
    for (const auto& t : tabs) {
        t.tab->setText(ZTLocalizedString(t.title));
        // The button pointer is copied so each lambda passes its own tab to tabAction.
        ZTProHeaderTabButton* sender = t.tab;
        connect(sender, &QAbstractButton::clicked, this, [this, sender] { tabAction(sender); });
    }
    setupTransportButtons();
    mMainToolButton->setToolTip(ZTLocalizedString("ShowMoreTools"));
    // Every click builds a fresh menu; WA_DeleteOnClose frees it when it closes, so menus do not
    // pile up under mMainView.
    connect(mMainToolButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = moreToolButtonMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mMainToolButton->mapToGlobal(QPoint(0, mMainToolButton->height())));
    });

    // The tool strips' pictures; the hosted tools may give theirs.
    registerToolImages();
    setImages(mPreviewToolView->showInfoButton(), "30-25_info", "30-25_info_p");
    setImages(mPreviewToolView->showSubtitleButton(), "30-25_subtitle", "30-25_subtitle_p");
    setImages(mPreviewToolView->ratingButton(), "30-25_rating", "30-25_rating_p");
    setImages(mPreviewToolView->posterButton(), "30-25_poster", "30-25_poster_p");
    setImages(mPreviewToolView->adjustButton(), "30-25_adjust", "30-25_adjust_p");
    setImages(mSubtitleToolView->addButton(), "30-25_add", "30-25_add_p");
    setImages(mSubtitleToolView->prevButton(), "sbackward", "sbackward_p");
    setImages(mSubtitleToolView->nextButton(), "sforward", "sforward_p");
    setImages(mSubtitleToolView->toggleSubtitleButton(), "30-25_sublist", "30-25_sublist_p");
    setImages(mChapterToolView->addChapterButton(), "30-25_addchapter", "30-25_addchapter_p");
    // The same image for both states, so the gear shows no pressed look.
    setImages(mChapterToolView->chapterGearButton(), "30_22_toolsMenu", "30_22_toolsMenu");
    for (QWidget* strip : {static_cast<QWidget*>(mPreviewToolView), static_cast<QWidget*>(mSubtitleToolView),
                           static_cast<QWidget*>(mChapterToolView), static_cast<QWidget*>(mExportToolView)})
        fitStrip(strip);

    connect(mChapterToolView->addChapterButton(), &QAbstractButton::clicked, this, [this] { addChapterAction(); });
    // Parented to mChapterView so it lives as long as the chapter view; each click pops it just
    // below the gear button.
    m_chapterGearMenu = new QMenu(mChapterView);
    m_chapterGearMenu->setObjectName(QStringLiteral("chapterGearMenu"));
    connect(mChapterToolView->chapterGearButton(), &QAbstractButton::clicked, this, [this] {
        Button* b = mChapterToolView->chapterGearButton();
        m_chapterGearMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    connect(mExportToolView->exportBtn(), &QAbstractButton::clicked, this, [this] { exportAction(); });
    // The subtitle strip: a new line, the steps, the editor.
    connect(mSubtitleToolView->addButton(), &QAbstractButton::clicked, this, [this] { addSubtitleAction(); });
    connect(mSubtitleToolView->prevButton(), &QAbstractButton::clicked, this, [this] { stepBackwardAction(); });
    connect(mSubtitleToolView->nextButton(), &QAbstractButton::clicked, this, [this] { stepForwardAction(); });
    connect(mSubtitleToolView->toggleSubtitleButton(), &QAbstractButton::clicked, this, [this] { showSubtitleWindowAction(); });
    // Runs last, because it needs the strips' buttons and mFullScreenToggleSubtitleBtn.
    hostParts();
}

ProjectExportView* MovieProjectViewController::exportContentView() const { return m_exportView; }

ProjectAdjustPanel* MovieProjectViewController::adjustPanel() const { return m_adjustPanel; }

void MovieProjectViewController::hostParts() {
    // Before setMovieItem sets m_hasRecord this returns an empty Value, so hosted parts never read
    // a record before one is set.
    auto record = [this] { return m_hasRecord ? mMovieItem.itemDict() : Value(); };
    // The export tab's contents.
    ProjectExportContext exportContext;
    exportContext.record = record;
    exportContext.chapters = [this] { return mChapterArray; };
    // The export view is always given empty font attributes.
    exportContext.fontAttributes = [] { return QByteArray(); };
    m_exportView = new ProjectExportView(exportContext);
    m_exportView->setObjectName(QStringLiteral("mExportSettingView"));
    // Puts the export view into mExporView's layout, reparenting it there.
    changeExportContentView(m_exportView);
    // Each export callback checks the view pointer first; exportAction gives an empty string when
    // there is no view.
    m_hosted.enterExportTab = [this] { if (m_exportView) m_exportView->enterExportTab(); };
    m_hosted.hideChapterWindow = [this] { if (m_exportView) m_exportView->hideChapterWindow(); };
    m_hosted.exportAction = [this] { return m_exportView ? m_exportView->exportAction() : QString(); };
    // The adjust panel floats over the main window once the pane is in it.
    m_adjustPanel = new ProjectAdjustPanel(this, nullptr);
    m_hosted.hideAdjustWindow = [this] { if (m_adjustPanel) m_adjustPanel->hideAdjustWindow(); };
    // The preview strip: rating, overlays, poster, adjust.
    m_previewTools = new ProjectPreviewTools(
        {record, [this] { return mMovieView; },
         [this](const QString& message) { alert(QStringLiteral("Alert"), message, false); }},
        this);
    // Wires the preview strip's buttons, the full-screen subtitle switch and the adjust panel to
    // the preview tools.
    m_previewTools->setupButtons(mPreviewToolView, mFullScreenToggleSubtitleBtn, m_adjustPanel);
    m_hosted.turnOffInfoButton = [this] { m_previewTools->turnOffInfoButton(); };
    m_hosted.ratingMenu = [this] { return m_previewTools->ratingMenu(); };
    m_hosted.makeSnapshot = [this] { m_previewTools->makeSnapshotAction(); };
    m_hosted.showInfo = [this](bool on) { m_previewTools->showInfoAction(on); };
    // Keeps the adjust button's state in step with the panel: 1 when shown, 0 when hidden.
    m_hosted.toggleAdjustPanel = [this](bool on) {
        if (Button* b = mPreviewToolView->adjustButton()) b->setState(on ? 1 : 0);
        if (m_adjustPanel) m_adjustPanel->toggleAdjustPanel(on);
    };
    // Opens only when closed, since showSubtitleWindowAction toggles the editor.
    m_hosted.showSubtitleWindow = [this] { if (!isSubtitleWindowShown()) showSubtitleWindowAction(); };
    connect(mFullScreenToggleSubtitleBtn, &QAbstractButton::clicked, this,
            [this] { toggleSubtitleAction(mFullScreenToggleSubtitleBtn->state() == 1); });
}

void MovieProjectViewController::setupSliders() {
    // The base class creates the volume sliders; either may be absent, hence the null checks.
    setupVolumeSliders();
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
        if (s) s->setFloatValue(PlaybackDefaults::movieVolume());
}

// ---- Opening a movie -------------------------------------------------------------------------

bool MovieProjectViewController::hasCaption(const ZTItem& item) {
    // The record's HasCaption flag decides whether subtitles come from the project's SubtitleStore
    // instead of a file found beside the movie.
    return item.itemDict().value(QStringLiteral("HasCaption")).toBool();
}

MovieProjectViewController::OpeningFiles MovieProjectViewController::readOpeningFiles(const QString& moviePath,
                                                                                       bool hasCaption,
                                                                                       const QString& encoding) {
    OpeningFiles files;
    // An empty path, or one that is not a regular file, returns with isFile false and nothing else
    // read.
    files.isFile = !moviePath.isEmpty() && QFileInfo(moviePath).isFile();
    if (!files.isFile) return files;
    files.header = MovieHeader::readFast(moviePath);
    // A captioned item needs only the header; its subtitles are read from the store in
    // setMovieItem.
    if (hasCaption) return files;
    files.subtitleFile = currentMovieSubtitlePath(moviePath);
    // Subtitle items are parsed only when a subtitle path was found, with the encoding the caller
    // passed.
    if (!files.subtitleFile.isEmpty()) files.subtitles = ZTSubTitle(files.subtitleFile, encoding).subTitleItems().deepCopy();
    return files;
}

void MovieProjectViewController::setMovieItem(const ZTItem& item) {
    // This form reads the files itself; the two-argument form lets a caller pass files it read
    // beforehand.
    setMovieItem(item, readOpeningFiles(item.moviePath(), hasCaption(item), recordedEncoding(item)));
}

void MovieProjectViewController::setMovieItem(const ZTItem& item, const OpeningFiles& files) {
    mMovieItem = item;
    m_hasRecord = true;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Removing before adding leaves one observer however many times setMovieItem runs.
    center.removeObserver(this, ZTNotification::UpdateCaptionInfo);
    center.addObserver(this, ZTNotification::UpdateCaptionInfo, [this](const Notification& n) { updateCaptionInfo(n.object, n.userInfo); });

    const QString moviePath = item.moviePath();
    // Cleared before the isFile check, so a missing file leaves the pane unplayable while it still
    // holds the record and the observer.
    mCanBePlay = false;
    if (!files.isFile) return;

    const Value record = item.itemDict();
    m_projectFolder = item.projectPath();
    QString language = PlaybackDefaults::subtitleLanguage();

    // Reset so the previous movie's subtitles never carry over.
    m_openSubtitles = Value();
    m_openSubtitlesFromStore = false;
    // Three cases: a captioned item reads the store under its recorded language and is playable
    // even if that read fails; a subtitle file makes it playable only if at least one item parsed;
    // neither makes it playable with no subtitles. A file that parses to zero items leaves
    // mCanBePlay false and the movie unopened.
    if (hasCaption(item)) {
        language = record.value(QStringLiteral("SubtitleLang")).toString();
        const SubtitleStore::ReadResult store = SubtitleStore::read(m_projectFolder, language);
        if (store.ok()) {
            m_openSubtitles = store.store;
            m_openSubtitlesFromStore = true;
        }
        mCanBePlay = true;
    } else if (!files.subtitleFile.isEmpty()) {
        mCanBePlay = files.subtitles.size() > 0;
        if (mCanBePlay) m_openSubtitles = files.subtitles;
    } else {
        mCanBePlay = true;
    }
    m_openLanguage = language;

    if (mCanBePlay) {
        // UniqueConnection keeps a single connection although setMovieItem runs for each movie.
        connect(mMovieView, &ZTQTMovieView::movieLoaded, this, &MovieProjectViewController::movieDidLoadHandler,
                Qt::UniqueConnection);
        mMovieView->setCurrentMovie(moviePath, files.header);
        // The Chapters folder under the project is created before loadChapterList reads from it.
        mChapterPath = QDir(m_projectFolder).filePath(QStringLiteral("Chapters"));
        QDir().mkpath(mChapterPath);
        loadChapterList();
        if (!mMovieView->currentMovie()) {
            // The file is there but no player could open it.
            QMetaObject::invokeMethod(this, [this] { movieDidLoadHandler(false); }, Qt::QueuedConnection);
        }
    }
    // The volume as the user left it, in both sliders and in the movie.
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
        if (s) s->setFloatValue(PlaybackDefaults::movieVolume());
    // Pushes the restored slider value into the movie itself.
    if (mMovieVolumeSlider) changeVolumeAction(mMovieVolumeSlider);
}

void MovieProjectViewController::movieDidLoadHandler(bool ok) {
    if (!ok) {
        // A failed load drops any pending play request so a later load does not start by surprise.
        m_playOnLoad = false;
        alert(QStringLiteral("Alert"), ZTLocalizedString("InvalidQuickTimeFormat").arg(QFileInfo(mMovieItem.moviePath()).fileName()),
              false);
        emit movieDidLoad(false);
        return;
    }
    // Everything below needs the movie's frame rate and time scale.
    if (!m_openSubtitles.isNull()) {
        mMovieView->loadSubtitle(m_openSubtitles, m_openSubtitlesFromStore, m_projectFolder, m_openLanguage);
        if (Button* b = mPreviewToolView->showSubtitleButton()) b->setState(1);
        mFullScreenToggleSubtitleBtn->setState(1);
        toggleSubtitleAction(true);
    }
    if (useLastSavedFrame()) {
        const Value last = mMovieItem.itemDict().value(kLastPlayedFrame);
        // The movie opens at its start: only a later place needs a seek (one to the
        // start would decode the first picture a second time).
        if (last.isNumber() && last.toInt64() > 0) mMovieView->moveToPlayedFrame(last.toInt64());
    }
    // Set by loadChapterList when no chapter list existed; cleared before loadChaptersInMovie so
    // the copy is tried once per load.
    if (m_copyMovieChapters) {
        m_copyMovieChapters = false;
        loadChaptersInMovie();
    }
    reloadChapterTable();
    if (mMainView && mMainView->isVisible()) mMovieView->setFocus(Qt::OtherFocusReason);
    // Moved only once: when the panel has no parent yet and the pane's top window is not mMainView
    // itself. Passing its own window flags keeps it a separate floating window.
    if (m_adjustPanel && !m_adjustPanel->parentWidget() && mMainView && mMainView->window() != mMainView)
        m_adjustPanel->setParent(mMainView->window(), m_adjustPanel->windowFlags());
    emit movieDidLoad(true);
    // std::exchange reads and clears m_playOnLoad, so a requested play happens once, after
    // movieDidLoad is emitted.
    if (std::exchange(m_playOnLoad, false)) playAction(nullptr);
}

void MovieProjectViewController::playWhenLoaded() {
    // A loaded movie plays now; otherwise the request waits for movieDidLoadHandler, and a failed
    // load discards it.
    if (mMovieView && mMovieView->isMovieLoaded()) playAction(nullptr);
    else m_playOnLoad = true;
}

void MovieProjectViewController::loadChapterList() {
    const ProjectChapters::LoadResult loaded = ProjectChapters::load(mChapterPath);
    // Reset on each load, so a refusal applies only to the chapter list just read.
    m_chapterWriteRefused = false;
    if (loaded.status == ProjectChapters::LoadResult::Status::Missing) {
        // The first opening: the list is written once the movie's own chapters are in
        // (or at once when the movie has none), so a copy cut short is tried again.
        m_copyMovieChapters = true;
        setChapterArray(Value::array());
        return;
    }
    if (loaded.status == ProjectChapters::LoadResult::Status::Damaged && loaded.keptAside.isEmpty())
        m_chapterWriteRefused = true;  // it could not be moved aside: never write over it
    setChapterArray(loaded.chapters);
}

void MovieProjectViewController::updateCaptionInfo(const Value& language, const Value& info) {
    // Only this project's own imports count: another pane's (or a playlist's) import
    // names another folder.
    if (!m_hasRecord || info.value(QStringLiteral("path")).toString() != m_projectFolder || m_projectFolder.isEmpty())
        return;
    Value record = mMovieItem.itemDict();
    record.set(QStringLiteral("HasCaption"), Value(true));
    // The language the store was written under, so the record points at a real store.
    record.set(QStringLiteral("SubtitleLang"), Value(language.isString() ? language.toString() : PlaybackDefaults::subtitleLanguage()));
    // Stamps the item as modified now.
    mMovieItem.setDateModified(QDateTime::currentDateTime());
}

void MovieProjectViewController::saveLastFrameInformation() {
    // Saves only with a record, the resume setting on, and a loaded movie; movieDidLoadHandler
    // seeks to the stored value only when it is above zero.
    if (!m_hasRecord || !useLastSavedFrame() || !mMovieView || !mMovieView->isMovieLoaded()) return;
    Value record = mMovieItem.itemDict();
    record.set(kLastPlayedFrame, Value(static_cast<long long>(mMovieView->currentTime().value)));
}

bool MovieProjectViewController::alert(const QString& titleKey, const QString& message, bool showCancel,
                                       const QString& okKey, const QString& cancelKey) {
    const QString title = ZTLocalizedString(titleKey);
    // An environment alert, when set, replaces the alert window; it gets the localized title but
    // not okKey or cancelKey.
    if (m_environment.alert) return m_environment.alert(title, message, showCancel);
    // Empty button keys pass empty strings rather than localizing an empty key.
    return ZTAlertWindow::runQuestion(title, message, showCancel, okKey.isEmpty() ? QString() : ZTLocalizedString(okKey),
                                      cancelKey.isEmpty() ? QString() : ZTLocalizedString(cancelKey));
}

// ---- Tabs ------------------------------------------------------------------------------------

ZTProHeaderTabButton* MovieProjectViewController::tabButton(Mode mode) const {
    switch (mode) {
    case PreviewMode: return mPreviewTabBtn;
    case SubtitleMode: return mSubtitleTabBtn;
    case ChapterMode: return mChapterTabBtn;
    case ExportMode: return mExportTabBtn;
    }
    // A Mode outside the four cases gives nullptr.
    return nullptr;
}

QWidget* MovieProjectViewController::currentToolView() const {
    // The current strip is the row's first item, since changeToolView keeps it there ahead of
    // mMoreToolView; null before the first tab is chosen.
    if (!mMainToolView || !mMainToolView->layout() || mMainToolView->layout()->count() == 0) return nullptr;
    return mMainToolView->layout()->itemAt(0)->widget();
}

void MovieProjectViewController::tabAction(ZTProHeaderTabButton* sender) {
    // Sampled before switching: the chapter and export tabs stop playback, the preview and
    // subtitle tabs leave it running.
    const bool playing = mMovieView && mMovieView->playRate();
    if (sender == mPreviewTabBtn) {
        // removeAccessaryView reads the old mSelectMode, so each branch calls it before setting
        // the new mode.
        removeAccessaryView();
        updateTabButton(sender);
        mSelectMode = PreviewMode;
    } else if (sender == mSubtitleTabBtn) {
        removeAccessaryView();
        updateTabButton(sender);
        mSelectMode = SubtitleMode;
        // The subtitle tab toggles the editor: chosen again, it closes it.
        showSubtitleWindowAction();
    } else if (sender == mChapterTabBtn) {
        if (playing) stopAction(nullptr);
        removeAccessaryView();
        updateTabButton(sender);
        mSelectMode = ChapterMode;
    } else {
        if (playing) stopAction(nullptr);
        removeAccessaryView();
        updateTabButton(mExportTabBtn);
        mSelectMode = ExportMode;
        // The hosted export contents refresh their language list and preset on each visit.
        if (m_hosted.enterExportTab) m_hosted.enterExportTab();
    }
}

void MovieProjectViewController::updateTabButton(ZTProHeaderTabButton* tab) {
    // Placement, selected, divider for each tab, by the selected tab.
    const bool preview = tab == mPreviewTabBtn, subtitle = tab == mSubtitleTabBtn, chapter = tab == mChapterTabBtn,
               exportTab = tab == mExportTabBtn;
    // The first argument is 0 for the first tab, 1 for the middle two and 2 for the last. With
    // chapter chosen, only the preview tab gets the third flag true; with preview chosen, subtitle
    // and chapter get it.
    mPreviewTabBtn->setButtonMode(0, preview, !preview && (chapter || exportTab));
    mSubtitleTabBtn->setButtonMode(1, subtitle, preview || exportTab);
    mChapterTabBtn->setButtonMode(1, chapter, preview || subtitle);
    mExportTabBtn->setButtonMode(2, exportTab, false);
    // Each branch hides the windows of the other tabs, swaps in its strip and, for chapter and
    // export, shows the side view; preview keeps the adjust window and subtitle keeps the editor.
    if (preview) {
        hideSubtitleWindow();
        hideChapterWindow();
        changeToolView(mPreviewToolView);
        mPreviewToolView->setupUIComponents();
    } else if (subtitle) {
        hideAdjustWindow();
        hideChapterWindow();
        changeToolView(mSubtitleToolView);
        mSubtitleToolView->setupUIComponents();
    } else if (chapter) {
        hideAdjustWindow();
        hideSubtitleWindow();
        changeToolView(mChapterToolView);
        mChapterToolView->setupUIComponents();
        mChapterView->show();
    } else {
        hideAdjustWindow();
        hideSubtitleWindow();
        hideChapterWindow();
        changeToolView(mExportToolView);
        mExporView->show();
    }
    // The movie view re-lays itself out after a side view was shown or hidden.
    if (mMovieView) mMovieView->arrangeLayout();
}

void MovieProjectViewController::changeToolView(QWidget* strip) {
    auto* row = static_cast<QHBoxLayout*>(mMainToolView->layout());
    // The first call adds the strip and then mMoreToolView; later calls replace only item 0, so
    // the more-tools strip stays last. Choosing the current strip again only shows it again.
    if (row->count() == 0) {
        row->addWidget(strip);
        row->addWidget(mMoreToolView);
    } else if (QWidget* old = row->itemAt(0)->widget(); old != strip) {
        // The layout's item for the old strip is ours to delete (the strip is not).
        delete row->replaceWidget(old, strip);
        // The strips outlive their turn: the holder keeps them, hidden.
        old->hide();
    }
    strip->show();
    mMoreToolView->show();
}

void MovieProjectViewController::removeAccessaryView() {
    // Only the chapter and export modes have a side view to hide.
    if (mSelectMode == ChapterMode) mChapterView->hide();
    else if (mSelectMode == ExportMode) mExporView->hide();
}

void MovieProjectViewController::changeExportContentView(QWidget* content) {
    QLayout* l = mExporView->layout();
    // takeAt(0) until null empties the layout; the widgets are hidden, not deleted, and only the
    // layout items are freed.
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) w->hide();
        delete item;
    }
    // Reparented before being added, so the content belongs to mExporView.
    content->setParent(mExporView);
    l->addWidget(content);
    content->show();
}

void MovieProjectViewController::hideChapterWindow() {
    if (m_hosted.hideChapterWindow) m_hosted.hideChapterWindow();
}

void MovieProjectViewController::hideAdjustWindow() {
    if (m_hosted.hideAdjustWindow) m_hosted.hideAdjustWindow();
}

QMenu* MovieProjectViewController::moreToolButtonMenu() {
    // A new menu on each call, parented to mMainView; the caller marks it to delete on close.
    auto* menu = new QMenu(mMainView);
    menu->setObjectName(QStringLiteral("moreToolButtonMenu"));
    auto add = [&](const char* key, std::function<void()> f) {
        QAction* a = menu->addAction(ZTLocalizedString(key));
        a->setObjectName(QLatin1String(key));
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    // Each toggle reads the button's current state: 0, off, means switch it on.
    add("ToggleMovieInfo", [this] { m_previewTools->showInfoAction(mPreviewToolView->showInfoButton()->state() == 0); });
    add("ToggleSubtitle", [this] { toggleSubtitleAction(mPreviewToolView->showSubtitleButton()->state() == 0); });
    menu->addSeparator();
    // The rating submenu is reparented into this menu so it goes with it, keeping its own window
    // flags; without one, a plain Rating entry with no handler is added.
    QMenu* rating = m_hosted.ratingMenu ? m_hosted.ratingMenu() : nullptr;
    if (rating) {
        rating->setParent(menu, rating->windowFlags());
        rating->setTitle(ZTLocalizedString("Rating"));
        menu->addMenu(rating)->setObjectName(QStringLiteral("Rating"));
    } else {
        menu->addAction(ZTLocalizedString("Rating"))->setObjectName(QStringLiteral("Rating"));
    }
    add("SetPoster", [this] { m_previewTools->makeSnapshotAction(); });
    // Calls the hosted toggle that hostParts set.
    add("ToggleVideoAdjust", [this] { m_hosted.toggleAdjustPanel(mPreviewToolView->adjustButton()->state() == 0); });
    return menu;
}

void MovieProjectViewController::turnOffInfoButton() {
    // The hosted version wins; the fallback turns the info button and the movie's info overlay off
    // directly, only when the button reads 1.
    if (m_hosted.turnOffInfoButton) {
        m_hosted.turnOffInfoButton();
        return;
    }
    if (Button* b = mPreviewToolView ? mPreviewToolView->showInfoButton() : nullptr; b && b->state() == 1) {
        b->setState(0);
        if (mMovieView) mMovieView->showMovieInfo(false);
    }
}

void MovieProjectViewController::toggleSubtitleAction(bool show) {
    // The preview tools handle the toggle when present; otherwise the movie view does it.
    if (m_previewTools) {
        m_previewTools->toggleSubtitleAction(show);
        return;
    }
    if (mMovieView) mMovieView->toggleSubtitleAction(show);
}

QString MovieProjectViewController::exportAction() {
    // Without a hosted export view the result is an empty string.
    if (m_hosted.exportAction) return m_hosted.exportAction();
    return QString();
}

bool MovieProjectViewController::eventFilter(QObject* watched, QEvent* event) {
    // Every event goes to the base class filter; this class adds no filtering of its own.
    return ZTTransportController::eventFilter(watched, event);
}

