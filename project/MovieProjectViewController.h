#pragma once
// The project pane: the editor of one library movie. A player with its transport strip,
// four tabs (preview, subtitles, chapters, export) each with its tool strip, the chapter
// and export side views, and the project folder's files (subtitle stores, the chapter
// list, the last played position).
//
// The pane is the movie view's transport controller (project kind). Opening a record
// decides at once whether the movie can be played (the file exists and subtitles beside
// it can be read in the record's encoding); everything that needs the loaded movie (the
// resume position, the subtitle conversion, the copy of the movie's own chapters) waits
// for the movie view's movieLoaded, since loading is asynchronous. A movie that fails to
// load shows the "InvalidQuickTimeFormat" alert.
//
// Chapters are made on a worker (ProjectChapterMaker) that only writes pictures; the
// list, its file and the table are changed on the main thread alone. Closing the pane
// cancels the worker and waits for it.
//
// Hosted parts (the export tab's contents, the adjust panel, the rating and preview
// tools, the subtitle editor) reach the pane through movieItem(), movieView(), the pane
// itself as transport controller, projectFolder(), chapterPath() and chapterArray().
#include "project/ProjectChapterMaker.h"
#include "subtitles/ZTSubTitle.h"
#include "subtitles/editor/SubtitleControllerDelegate.h"
#include "platform/Value.h"
#include "project/MovieOpeningFiles.h"
#include "library/ZTItem.h"
#include "player/ZTTransportController.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class Button;
class ProjectAdjustPanel;
class ProjectExportView;
class ProjectPreviewTools;
class SubtitleController;
class ChapterToolView;
class ExportToolView;
class PlaybackToolView;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QTableWidget;
class QWidget;
class SubtitleToolView;
class ZTMButton;
class ZTProgressIndicator;
class ZTProHeaderTabButton;
class ZTProMovieSliderView;
class ZTProTimeCodeView;

class MovieProjectViewController : public ZTTransportController, public SubtitleControllerDelegate {
    Q_OBJECT
public:
    // What the pane asks of the desktop; tests replace it.
    struct Environment {
        // Runs an alert; answers whether OK ended it.
        std::function<bool(const QString& title, const QString& message, bool showCancel)> alert;
        // The subtitle file panel: answers the chosen file ("" for Cancel); with `encoding`
        // set it offers the encoding chooser, starting at *encoding, and stores the choice.
        std::function<QString(const QString& message, const QString& folder, QString* encoding)> chooseSubtitleFile;
    };

    explicit MovieProjectViewController(QObject* parent = nullptr);
    ~MovieProjectViewController() override;

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    QWidget* view() const { return mMainView; }
    QWidget* playControlView() const { return mMainPlayControlView; }

    // Reads what opening the movie reads from its drive (MovieOpeningFiles.h); may wait
    // for a drive that stopped answering: called off the GUI thread.
    using OpeningFiles = MovieOpeningFiles;
    static OpeningFiles readOpeningFiles(const QString& moviePath, bool hasCaption, const QString& encoding);
    // What readOpeningFiles needs of a record, taken on the GUI thread.
    static bool hasCaption(const ZTItem& item);
    // The movie's recorded subtitle encoding, else the default one (UTF-8 when unset).
    static QString recordedEncoding(const ZTItem& item);
    // Opens the movie of a record (the record is shared with the library), reading its
    // files first.
    void setMovieItem(const ZTItem& item);
    // The same with its files read: nothing here asks the movie's drive anything.
    void setMovieItem(const ZTItem& item, const OpeningFiles& files);
    ZTItem movieItem() const { return mMovieItem; }
    bool canBePlay() const { return mCanBePlay; }
    void setCanBePlay(bool can) { mCanBePlay = can; }
    QString projectFolder() const { return m_projectFolder; }
    // The subtitle file beside the movie (ZTSubTitle::fileBesideMovie).
    static QString currentMovieSubtitlePath(const QString& moviePath) { return ZTSubTitle::fileBesideMovie(moviePath); }

    // Plays now, or as soon as the movie has loaded (opening asks before it has).
    void playWhenLoaded();
    // Stores the current position as "LastPlayedFrame" (with USELASTSAVEDFRAME on).
    void saveLastFrameInformation();
    // The jump buttons' tool tips follow the seek time.
    using ZTTransportController::updateButtonMessages;

    // ---- Tabs and tool strips ----------------------------------------------------------
    enum Mode { PreviewMode = 0, SubtitleMode = 1, ChapterMode = 2, ExportMode = 3 };
    void tabAction(ZTProHeaderTabButton* sender);
    int selectMode() const { return mSelectMode; }
    ZTProHeaderTabButton* tabButton(Mode mode) const;
    QWidget* chapterView() const { return mChapterView; }
    QWidget* exportView() const { return mExporView; }
    QWidget* currentToolView() const;
    PlaybackToolView* previewToolView() const { return mPreviewToolView; }
    SubtitleToolView* subtitleToolView() const { return mSubtitleToolView; }
    ChapterToolView* chapterToolView() const { return mChapterToolView; }
    ExportToolView* exportToolView() const { return mExportToolView; }
    Button* moreToolButton() const { return mMainToolButton; }
    // A new more-tools menu.
    QMenu* moreToolButtonMenu();
    // Puts the export tab's contents into the export side view.
    void changeExportContentView(QWidget* content);

    // ---- Chapters ------------------------------------------------------------------------
    QString chapterPath() const { return mChapterPath; }
    void setChapterPath(const QString& path) { mChapterPath = path; }
    Value chapterArray() const { return mChapterArray; }
    void setChapterArray(const Value& chapters);
    // Writes the list to Chapters.plist (refused after a damaged file could not be set aside).
    void updateChaperInformation();
    void addChapterAction();
    // A chapter every `seconds` (the gear menu's items).
    void addChapterWithIntervalAction(int seconds);
    void cancelChapter();
    bool isMakingChapters() const { return bool(m_chapterMaker); }
    void editChapterAction();
    void removeChapterAction();
    // The movie's own chapters, on the first opening of a project.
    void loadChaptersInMovie();
    QTableWidget* chapterTableView() const { return mChapterTableView; }
    QMenu* chapterGearMenu() const { return m_chapterGearMenu; }
    QDialog* chapterMakeWindow() const;
    ZTProgressIndicator* chapterProgressView() const { return mChapterProgressView; }
    // "hours:minutes:seconds:frames" of a time in the table.
    QString timeCodeAsString(int64_t value, int32_t scale) const;

    // ---- Subtitles ---------------------------------------------------------------------------
    // Reads a SubRip or SAMI file in an encoding and makes it the store of `language`
    // (written whole over the old store, never deleted first). False, with nothing
    // changed, when the file yields no entries or the language cannot name a store.
    bool importSubtitleFile(const QString& path, const QString& language, const QString& encoding);
    // The editor's "load a file" (after the "LoadExternalSubtitle" question when
    // `askFirst`) in the recorded encoding; its "read again" with a chosen encoding, which
    // is recorded when it yields entries. True when the store was replaced.
    bool requestLoadSubtitleFromFile(const QString& language, bool askFirst);
    bool requestSubtitleEncoding(const QString& language);
    using SubtitleControllerDelegate::requestLoadSubtitleFromFile;
    using SubtitleControllerDelegate::requestSubtitleEncoding;
    // The encoding chooser: the subtitle encodings, `selected` chosen (UTF-8 when the
    // menu lacks it).
    static QComboBox* makeEncodingPopup(QWidget* parent, const QString& selected);
    static bool useLastSavedFrame();
    // The encoding the prompts propose for a subtitle file: the recorded one when the
    // file reads in it, else the one it reads in (ZTSubTitle::proposedEncoding).
    QString proposedEncoding(const QString& subtitlePath) const;
    void toggleSubtitleAction(bool show);

    // ---- The subtitle editor (this pane is its delegate) ------------------------------------
    // Opens the shared editor on the project's store of its language, or closes it.
    void showSubtitleWindowAction();
    // Closes the editor (and its print window) when it is open.
    void hideSubtitleWindow();
    // A new line at the current position, ZTSUBTITLEDURATION seconds long.
    void addSubtitleAction();
    bool isSubtitleWindowShown() const;
    void movieSectionDidUpdate(ZTQTMovieView* view) override;
    void subtitleDidChangedEditMode(SubtitleController* editor) override;
    void subtitlePlaybackDidChange(SubtitleController* editor) override;
    void subtitleFrameDidChange(SubtitleController* editor) override;
    void subtitleSelectionDidChange(SubtitleController* editor) override;
    void subtitleResetMarkInAndOut(SubtitleController* editor) override;
    void subtitleMarkInChanged(SubtitleController* editor) override;
    void subtitleMarkOutChanged(SubtitleController* editor) override;
    void subtitleWillAdd(SubtitleController* editor) override;
    void subtitleDidAddedLanguage(SubtitleController* editor) override;
    void subtitleDidChangedLanguage(SubtitleController* editor) override;
    void subtitleDateModified(SubtitleController* editor) override;
    void subtitleWillClose(SubtitleController* editor) override;
    void requestSubtitleEncoding(SubtitleController* editor) override;
    void requestAddChapter(SubtitleController* editor) override;
    void requestDetectSubtitleFromFile(SubtitleController* editor) override;
    void requestLoadSubtitleFromFile(SubtitleController* editor) override;

    // ---- Hosted parts ----------------------------------------------------------------------
    ProjectExportView* exportContentView() const;
    ProjectAdjustPanel* adjustPanel() const;
    ProjectPreviewTools* previewTools() const { return m_previewTools; }

    // ---- Outlets the hosted parts use --------------------------------------------------------
    ZTProMovieSliderView* movieSlider() const { return mMovieSlider; }
    Button* fullScreenToggleSubtitleBtn() const { return mFullScreenToggleSubtitleBtn; }

    // Hooks of the hosted parts; each is optional.
    struct Hosted {
        std::function<void()> enterExportTab;    // every visit of the export tab
        std::function<void()> hideChapterWindow; // the chapter box follows the list
        std::function<void()> hideAdjustWindow;
        std::function<void(bool)> toggleAdjustPanel;
        std::function<void()> turnOffInfoButton;
        std::function<void(bool)> showInfo;
        std::function<void()> makeSnapshot;
        std::function<QMenu*()> ratingMenu;
        std::function<QString()> exportAction;  // writes and announces a job; its path
        std::function<void()> showSubtitleWindow;  // opens the subtitle editor
    };
    Hosted& hosted() { return m_hosted; }
    // The export tab's action (Library ▸ Export): answers the job path, "" when none.
    QString exportAction();

signals:
    // The movie set-up ran after loading (resume, subtitles, chapters), or failed.
    void movieDidLoad(bool ok);
    // The chapter list changed.
    void chaptersChanged();

protected:
    void turnOffInfoButton() override;
    bool handToggleToSubtitleEditor(bool play) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the pane's widgets.
    void MovieProjectViewControllerNib();
    QWidget* makePlayControlView();
    void makeChapterView();
    void makeChapterMakeWindow();
    void awakeFromNib();
    void setupButtons();
    void setupSliders();
    void setupTableView();
    void updateTabButton(ZTProHeaderTabButton* tab);
    void changeToolView(QWidget* strip);
    void removeAccessaryView();
    void hideChapterWindow();
    void hideAdjustWindow();
    void hostParts();
    void loadEditor(SubtitleController* editor, const QString& language);
    void reloadLanguage(SubtitleController* editor, bool added);
    void startNewLine(int64_t start, int editMode);
    void setSubtitleToggleImage(bool open);
    void movieDidLoadHandler(bool ok);
    void loadChapterList();
    void updateCaptionInfo(const Value& language, const Value& info);
    QString chooseSubtitleFile(const QString& language, QString* encoding);
    void reopenSubtitleWindowLater();
    // `okKey`/`cancelKey` name the buttons' texts; empty keeps "OK" and "Cancel".
    bool alert(const QString& titleKey, const QString& message, bool showCancel, const QString& okKey = QString(),
               const QString& cancelKey = QString());
    // Chapters.
    // The movie's own chapters, read off the GUI thread (loadChaptersInMovie).
    void movieChaptersRead(std::vector<ProjectChapterMaker::Point> points);
    void startChapterMaker(std::vector<ProjectChapterMaker::Point> points, bool intervalSheet);
    void chapterMade(const ProjectChapterMaker::Result& result);
    void chapterMakerFinished();
    void reloadChapterTable();
    void selectAndEditRow(int row, bool edit);
    // The picture of a chapter added at `t` is written: the chapter joins the list.
    void chapterShotWritten(int64_t t);
    void commitChapterTitle();
    QImage chapterThumbnail(const Value& entry);
    int32_t movieTimeScale() const;

    Environment m_environment;
    Hosted m_hosted;

    QPointer<QWidget> mMainView;
    QPointer<QWidget> mMainPlayControlView;
    QWidget* mMainToolView = nullptr;
    Button* mMainToolButton = nullptr;
    ZTProHeaderTabButton* mPreviewTabBtn = nullptr;
    ZTProHeaderTabButton* mSubtitleTabBtn = nullptr;
    ZTProHeaderTabButton* mChapterTabBtn = nullptr;
    ZTProHeaderTabButton* mExportTabBtn = nullptr;
    QWidget* mMovieStatusView = nullptr;
    ZTQTMovieView* mMovieView = nullptr;
    ZTProMovieSliderView* mMovieSlider = nullptr;
    ZTProTimeCodeView* mTimeCodeView = nullptr;
    ZTProTimeCodeView* mTotalTimeCodeView = nullptr;
    QLabel* mVolumeImageView = nullptr;
    Button* mFullScreenToggleSubtitleBtn = nullptr;
    QWidget* mChapterView = nullptr;
    QTableWidget* mChapterTableView = nullptr;
    QMenu* m_chapterGearMenu = nullptr;
    QPointer<QDialog> mChapterMakeWindow;
    QLabel* mChapterMakeField = nullptr;
    ZTProgressIndicator* mChapterProgressView = nullptr;
    ZTMButton* mChapterCancelBtn = nullptr;
    QWidget* mExporView = nullptr;
    PlaybackToolView* mPreviewToolView = nullptr;
    SubtitleToolView* mSubtitleToolView = nullptr;
    ChapterToolView* mChapterToolView = nullptr;
    ExportToolView* mExportToolView = nullptr;
    QWidget* mMoreToolView = nullptr;

    ZTItem mMovieItem;
    bool m_hasRecord = false;
    QString m_projectFolder;
    QString mChapterPath;
    Value mChapterArray = Value::array();
    // Set when a damaged chapter list could not be moved aside: nothing is written over it.
    bool m_chapterWriteRefused = false;
    // The first opening: the movie's own chapters are copied once it has loaded.
    bool m_copyMovieChapters = false;
    bool mCanBePlay = false;
    bool m_playOnLoad = false;
    int mSelectMode = PreviewMode;
    // Subtitles chosen at opening, applied once the movie has loaded.
    Value m_openSubtitles;
    bool m_openSubtitlesFromStore = false;
    QString m_openLanguage;

    QPointer<ProjectExportView> m_exportView;
    QPointer<ProjectAdjustPanel> m_adjustPanel;
    ProjectPreviewTools* m_previewTools = nullptr;

    std::unique_ptr<ProjectChapterMaker> m_chapterMaker;
    quint64 m_movieChaptersQuestion = 0;  // counts the reads of the movie's own chapters
    bool m_chapterSheetShown = false;
    // Decoded chapter thumbnails by path, with the file's modification time.
    struct Thumb {
        qint64 modified = 0;
        QImage image;
    };
    std::map<QString, Thumb> m_thumbs;
};
