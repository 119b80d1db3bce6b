#pragma once
// The playlist pane: plays the movies of a playlist node one after another, each with
// its subtitles (the project's store when the record says it has one, else a subtitle
// file beside the movie), and moves on at the end of each. It carries the transport of
// the playlist kind and works with the floating playlist window, which lists the
// entries and asks for plays and pauses.
//
// The movie view loads asynchronously, so everything that needs the loaded movie (the
// start of playback, the resume position, the import of a subtitle file) waits for its
// movieLoaded; nothing runs on a timer that could fire before it.
#include "player/PlaylistController.h"
#include "platform/PathPresence.h"
#include "platform/Value.h"
#include "platform/player/MovieHeader.h"
#include "library/ZTItem.h"
#include "player/ZTTransportButton.h"
#include "player/ZTTransportController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWidget;
class ZTProMovieSliderView;
class ZTProTimeCodeView;

class MoviePlaylistViewController : public ZTTransportController, public PlaylistControllerDelegate {
    Q_OBJECT
public:
    // What the pane asks of the desktop; tests replace it.
    struct Environment {
        // Runs an alert; answers whether the user confirmed it.
        std::function<bool(const QString& title, const QString& message)> alert;
        // Asks the encoding of an entry's subtitle file that gave nothing in the one it
        // was read in: answers the IANA name chosen, an empty name to play without
        // subtitles, or nothing to leave the entry paused. `suggested` is an encoding
        // the file gives its cues in.
        std::function<std::optional<QString>(const QString& movieName, const QString& subtitlePath,
                                             const QString& suggested)>
            chooseEncoding;
    };

    explicit MoviePlaylistViewController(QObject* parent = nullptr);
    ~MoviePlaylistViewController() override;

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    QWidget* view() const { return mMainView; }
    QWidget* playControlView() const { return mMainPlayControlView; }

    // Starts a playlist: the entries in playing order, whether to start again after the
    // last, the entry to start at, the playlist's folder name (its node ID) and the time
    // value the first entry starts at (0: from the beginning).
    void setMovieArray(const QList<ZTItem>& items, bool loop, int playIndex, const QString& folderID,
                       int64_t startTimeValue);
    QList<ZTItem> movieArray() const { return mMovieArray; }

    // The ID of the current entry; empty when there is none.
    QString playedItemID() const;
    // The current time value of the current movie; 0 without one.
    int64_t playedTimeValue() const;

    void setPlayIndex(int index) { mPlayIndex = index; }
    int playIndex() const { return mPlayIndex; }
    void setPlaylistFolderID(const QString& folderID) { mPlaylistFolderID = folderID; }
    QString playlistFolderID() const { return mPlaylistFolderID; }
    void setCanBePlay(bool can) { mCanBePlay = can; }
    bool canBePlay() const { return mCanBePlay; }
    bool isLoopMode() const { return mIsLoopMode; }

    // Opens the playlist window, or closes it when it is open.
    void openPlayListPanel();

    // ---- The playlist window's requests -------------------------------------------------
    void requestPlayMovieAtIndex(PlaylistController* controller) override;
    void requestPauseMovieAtIndex(PlaylistController* controller) override;
    void playlistControllerWillClose(PlaylistController* controller) override;

    // Play or pause (the menu's toggle); before the movie has loaded it says whether
    // the entry starts once it has.
    void playListAction();

    ZTQTMovieView* movieView() const { return ZTTransportController::movieView(); }
    ZTTransportButton* togglePlayListButton() const { return mTogglePlayListBtn; }
    ZTTransportButton* fullScreenPlayListButton() const { return mFullScreenPlayListBtn; }

signals:
    // The current entry was set up (or could not be: `ok` false).
    void entryDidLoad(int index, bool ok);

protected:
    void updatePlaylistController(bool playing) override;
    void advancePlaylist() override;
    bool restartEndedPlaylist() override;
    // The start of the loaded movie's last frame.
    int64_t lastFrameTime() const;

private:
    // The encoding choice of the project pane, for a subtitle file of the playlist:
    // the subtitle encodings with `suggested` selected; a choice is read before it is
    // taken. Answers as Environment::chooseEncoding does.
    std::optional<QString> runEncodingChoice(const QString& movieName, const QString& subtitlePath, const QString& suggested);

    void awakeFromNib();
    void buildInterface();
    QWidget* makePlayControlView();
    void setupButtons();
    void setupSliders();
    void updatePlayMovie();
    // Sets the entry up once its drive has said what is there (updatePlayMovie).
    void loadEntry(const ZTItem& item, const QHash<QString, PathPresence::Found>& found);
    // What an entry reads from its movie's drive and its project before it opens.
    // A copy of a file on the local disk, removed with its last holder.
    struct LocalCopy;
    struct EntryFiles {
        QString project;
        QString language;
        Value subtitles;        // the store, or the subtitle file's cues
        bool fromStore = false;
        QString subtitleFile;   // the file beside the movie to read, when no store stands
        bool parseFailed = false;
        std::optional<QString> readableIn;  // an encoding the unread file gives its cues in
        // The unread file as it was read: the user's choice of encoding is tried on it, as
        // the drive beside the movie may fall asleep while the user chooses.
        std::shared_ptr<LocalCopy> unreadCopy;
        HeaderFacts header;
    };
    // Opens the entry with what was read (loadEntry, then off the GUI thread).
    void playEntry(const ZTItem& item, const EntryFiles& files);
    // Opens entry `index` from its beginning, played once loaded when m_playOnLoad is set.
    void openEntryFromStart(int index);
    void movieDidLoad(bool ok);
    void playWhenLoaded();
    void showDefaultVolume();
    void updateCaption(const Value& language, const Value& info);
    void showSubtitleFailure(const QString& name);
    void makeMovieViewKey();
    bool validIndex(int index) const { return index >= 0 && index < mMovieArray.size(); }

    QWidget* mMainView = nullptr;
    QWidget* mMainPlayControlView = nullptr;
    ZTQTMovieView* mMovieViewWidget = nullptr;
    ZTProMovieSliderView* mMovieSlider = nullptr;
    QPointer<ZTTransportButton> mFullScreenPlayListBtn;
    QPointer<ZTTransportButton> mTogglePlayListBtn;

    QList<ZTItem> mMovieArray;
    bool mIsLoopMode = false;
    QString mPlaylistFolderID;
    int mPlayIndex = -1;
    int64_t mPlayStartTimeValue = 0;

    // The entry being set up waits for the movie to load before it plays.
    bool m_playOnLoad = false;
    // The last entry played to its end without loop mode: the playlist is over.
    bool m_ended = false;
    // The subtitle failure alert is still to be answered: nothing starts meanwhile.
    bool m_alertPending = false;
    // The index of the entry whose movie the view holds (loaded or loading).
    int m_loadedIndex = -1;
    // Counts the entries asked about: an answer for one asked before the last is dropped.
    quint64 m_entryQuestion = 0;
    // The entry whose drive is being asked whether its files are there (-1: none); the view
    // still holds the entry before it meanwhile.
    int m_askingIndex = -1;
    Environment m_environment;
};
