#pragma once
// The trailer pane: builds a trailer for one library item. Four tabs (Workspace,
// MakePhoto, MakePoster, Publish) and a floating Source panel with the item's movie.
// In the Source panel the user marks spans of the movie and adds them as shots; the
// Workspace plays the shots one after the other as the edit movie. MakePhoto keeps
// the scenes (still frames with a comment and good-shot / good-audio marks), added by
// hand from the Source panel or found by detection.
//
// Every change is written to the trailer folder at once (TrailerFolder); save() writes
// everything again and reports what could not be written.
#include "trailer/SceneDetection.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPagePublisher.h"
#include "library/ZTItem.h"
#include "player/ZTProScrubberView.h"
#include "player/ZTQTMovieView.h"
#include "trailer/TrailerOpeningFacts.h"

#include <QDialog>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class ImageBrowserView;
class MovieTrailerPublishView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QStackedWidget;
class QStandardItemModel;
class QTextEdit;
class QAbstractButton;
class ZTMButton;
class ZTProCheckboxButton;
class ZTProHeaderTabButton;
class ZTTransportButton;
class TrailerPosterTab;

class MovieTrailerViewController : public QObject, public ZTQTMovieViewDelegate, public ZTProScrubberViewDelegate {
    Q_OBJECT
public:
    // How the pane asks the user: an alert with a title and message, with or without
    // Cancel; true for OK. Tests answer it themselves.
    struct Environment {
        std::function<bool(const QString& title, const QString& message, bool showCancel)> alert;
        // The publish save panel and the desktop browser; unset: the real ones.
        std::function<std::optional<TrailerPagePublisher::Choice>(const QString& suggestedName)> choosePublishLocation;
        std::function<bool(const QUrl& url)> openUrl;
    };

    explicit MovieTrailerViewController(QObject* parent = nullptr);
    ~MovieTrailerViewController() override;

    void setEnvironment(Environment environment) { m_env = std::move(environment); }
    QWidget* view() const { return mMainView; }

    // Reads what opening the pane reads of its movie (TrailerOpeningFacts.h); may wait
    // on the movie's drive: never on the GUI thread.
    using OpeningFacts = TrailerOpeningFacts;
    static OpeningFacts readOpeningFacts(const QString& moviePath);
    void setItem(const ZTItem& item, const OpeningFacts& facts);
    ZTItem item() const { return m_folder.item(); }
    TrailerFolder& folder() { return m_folder; }

    // Stops a detection run (waiting for its worker) and writes every list; an alert
    // says what could not be written.
    void saveTrailerInformation();
    // Whether the trailer holds a change not yet written (every change is written at once:
    // one whose write failed). Quick, and reads no file.
    bool holdsUnwrittenEdits() const;
    // Stops both movies and the detection and hides the Source panel: the pane goes.
    void teardown();
    void playTrailerAction();
    void gotoBeginTrailerAction();
    void gotoEndTrailerAction();

    // Tabs: 0 Workspace, 1 MakePhoto, 2 MakePoster, 3 Publish.
    void changeTab(int tab);
    int currentTab() const { return m_tab; }

    // Source panel.
    void toggleSourceWindow();
    void showSceneManuallyAction();
    bool isSourcePanelShown() const { return m_sourceShown; }
    // Whether a frame for a shot or scene being added is still being read.
    bool isReadingFrame() const { return m_waitingForFrame; }
    QWidget* sourcePanel() const { return mMovieSourcePanel; }

    // Source movie and marks.
    void markInAction();
    void markOutAction();
    void addMovieAction();
    void stepForwardAction();
    void stepBackwardAction();
    void playAction(bool editMovie);
    int64_t markInValue() const { return mMarkInValue; }
    int64_t markOutValue() const { return mMarkOutValue; }
    int64_t markNewSceneValue() const { return mMarkNewSceneValue; }
    void changeVolumeAction(float volume);

    // Shots and scenes by hand.
    void removeMovieAction();
    void removeSceneAction();
    void addSceneManuallyAction();
    void assignSceneStatus(bool goodShot, bool on);
    void zoomAction(double zoom);

    // Detection.
    void showDetectionOptionsAction();
    void hideDetectionOptionsAction();
    void startDetectAction();
    void cancelDetectionAction();
    bool isDetecting() const { return m_detector && m_detector->isRunning(); }

    // The page: the preview opens in the desktop browser; publishing writes the page
    // into a chosen folder and queues the trailer movie (answers the job's path).
    void previewAction();
    QString publishAction();

    // Widgets, for the content pane's tests.
    ZTQTMovieView* editMovieView() const { return mEditMovieView; }
    ZTQTMovieView* sourceMovieView() const { return mOriginalMovieView; }
    ZTProScrubberView* scrubberView() const { return mScrubberView; }
    ImageBrowserView* shotBrowser() const { return mMovieCollectionView; }
    ImageBrowserView* sceneBrowser() const { return mSceneDetectImageBrowserView; }
    QLabel* mainStatusField() const { return mMainStatusField; }
    QLabel* sceneStatusField() const { return mSceneDetectStatusField; }
    QLabel* durationField() const { return mDurationField; }
    QLabel* sceneTimeField() const { return mSceneTimeField; }
    QAbstractButton* addToMovieButton() const;
    QAbstractButton* addSceneActionButton() const;
    QTextEdit* commentView() const { return mSceneDetectCommentTextView; }
    ZTProCheckboxButton* goodShotButton() const { return mSceneDetectGoodShotBtn; }
    ZTProCheckboxButton* goodAudioButton() const { return mSceneDetectGoodAudioBtn; }
    QLineEdit* intervalField() const { return mSceneDetectTimeField; }
    QLineEdit* sensitivityField() const { return mSceneDetectSensitivityField; }
    QWidget* detectionOptionsView() const { return mSceneDetectionOptionView; }
    QDialog* detectionSheet() const { return mSceneDetectWindow; }
    QProgressBar* detectionProgress() const { return mSceneDetectProgressIndicator; }
    QLabel* detectionStatusField() const { return mSceneDetectProcessingField; }
    TrailerPosterTab* posterTab() const { return mPosterTab; }
    MovieTrailerPublishView* publishView() const { return mPublishView; }

    // ZTQTMovieViewDelegate
    void didFinishedPlayMovie(ZTQTMovieView* view) override;
    // ZTProScrubberViewDelegate
    void willDragCurrent(ZTProScrubberView*) override;
    void currentChangedDuringDrag(ZTProScrubberView*) override;
    void didDragCurrent(ZTProScrubberView*) override;

signals:
    // The edit movie was rebuilt (the shot list changed).
    void editMovieChanged();
    // A detection run ended and its scenes are in the list.
    void detectionFinished();

private:
    void MovieTrailerViewController_ui();
    QWidget* makeWorkspaceView();
    QWidget* makeSceneDetectView();
    QWidget* makePublishView();
    void makeSourcePanel();
    void makeDetectionViews();
    void sourceMovieLoaded(bool ok);
    static void setupBrowserLook(ImageBrowserView* browser);
    static void setEmptyText(ImageBrowserView* browser, bool empty, const char* key);
    void generateReferenceMovie();
    void reloadShots();
    void reloadScenes();
    void shotSelectionDidChange();
    void sceneSelectionDidChange();
    void commentDidChange();
    void updateMainStatusField();
    void updateSceneStatusField();
    void updateDurationField();
    void updateSceneTimeField();
    void updatePlayButtonStatus();
    void fastMotion(ZTTransportButton* sender, bool forward, ZTQTMovieView* view);
    void placeSourcePanel();
    void storeSourcePanelFrame();
    void applicationStateChanged(Qt::ApplicationState state);
    void detectionDidEnd(const SceneDetection::Result& result);
    void controlFieldAction(QLineEdit* field, int limit, int delta);
    QString timeCode(int64_t value) const { return m_folder.timeCode(value); }
    bool alert(const QString& message, bool showCancel = false);
    TrailerPagePublisher pagePublisher();
    void fileError(const QString& detail);
    // The movie's frame at `value`, decoded off the main thread, handed to `then`; a
    // drive that does not answer meanwhile is told to the user instead (and `then` is
    // not called). One at a time: the add buttons rest meanwhile.
    void frameAtThen(int64_t value, std::function<void(const QImage&)> then);
    void frameNotRead();
    void showEditMovie();

    Environment m_env;
    TrailerFolder m_folder;
    QString m_moviePath;
    HeaderFacts m_movieHeader;
    bool m_movieIsFile = false;
    int m_tab = 0;

    QPointer<QWidget> mMainView;
    QLabel* mMainStatusField = nullptr;
    ZTProHeaderTabButton* mTabButtons[4] = {};
    QStackedWidget* mContentView = nullptr;

    // Workspace.
    ZTQTMovieView* mEditMovieView = nullptr;
    ImageBrowserView* mMovieCollectionView = nullptr;
    QStandardItemModel* m_shotModel = nullptr;
    ZTMButton* mDeleteSegmentBtn = nullptr;
    ZTMButton* mToogleSourceViewBtn = nullptr;
    ZTTransportButton* mEditPlayBtn = nullptr;
    QSlider* mEditMovieVolumeSlider = nullptr;

    // Source panel.
    QPointer<QWidget> mMovieSourcePanel;
    ZTQTMovieView* mOriginalMovieView = nullptr;
    ZTProScrubberView* mScrubberView = nullptr;
    QStackedWidget* mMovieSourceControlView = nullptr;
    QLabel* mDurationField = nullptr;
    ZTMButton* mAddToMovieBtn = nullptr;
    QLabel* mSceneTimeField = nullptr;
    ZTMButton* mAddSceneActionBtn = nullptr;
    ZTTransportButton* mMovieSourcePlayBtn = nullptr;
    bool m_sourceShown = false;
    bool m_sourceHiddenWhileInactive = false;
    bool mMovieIsPlaying = false;
    bool mAddSceneMode = false;
    bool mPressedBackwardBtn = false, mPressedForwardBtn = false;
    int64_t mMarkInValue = -1, mMarkOutValue = -1, mMarkNewSceneValue = -1;
    // The grabber of the movie's frames, kept from one frame to the next; its threads
    // share it, and one the drive holds keeps it.
    std::shared_ptr<struct TrailerFrameSource> m_frames;
    bool m_waitingForFrame = false;

    // MakePhoto.
    ImageBrowserView* mSceneDetectImageBrowserView = nullptr;
    QStandardItemModel* m_sceneModel = nullptr;
    QLabel* mSceneDetectStatusField = nullptr;
    QTextEdit* mSceneDetectCommentTextView = nullptr;
    ZTProCheckboxButton* mSceneDetectGoodShotBtn = nullptr;
    ZTProCheckboxButton* mSceneDetectGoodAudioBtn = nullptr;
    ZTMButton* mDeleteShotBtn = nullptr;
    QSlider* mSceneDetectSlider = nullptr;
    bool m_fillingComment = false;

    // Detection.
    QPointer<QFrame> mSceneDetectionOptionView;
    QLineEdit* mSceneDetectTimeField = nullptr;
    QLineEdit* mSceneDetectSensitivityField = nullptr;
    QPointer<QDialog> mSceneDetectWindow;
    QLabel* mSceneDetectProcessingField = nullptr;
    QProgressBar* mSceneDetectProgressIndicator = nullptr;
    SceneDetector* m_detector = nullptr;

    // MakePoster.
    TrailerPosterTab* mPosterTab = nullptr;
    // Publish.
    MovieTrailerPublishView* mPublishView = nullptr;
};
