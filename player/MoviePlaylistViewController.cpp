#include "player/MoviePlaylistViewController.h"

#include "platform/CharsetDetection.h"
#include "platform/player/MoviePlayer.h"
#include "platform/NotificationCenter.h"
#include "platform/PathPresence.h"
#include "platform/player/DriveReading.h"
#include "platform/player/MovieHeader.h"
#include "controls/Slider.h"
#include "subtitles/SubtitleStore.h"
#include "platform/TextEncoding.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/ZTFunctions.h"
#include "player/ZTProMovieSliderView.h"
#include "player/ZTQTMovieView.h"
#include "subtitles/ZTSubTitle.h"
#include "player/ZTTransportButton.h"
#include "player/ZTTransportStrip.h"
#include "utilities/ZTNotifications.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The movie's recorded subtitle encoding, else the default one.
QString subtitleEncoding(const ZTItem& item) {
    const QString recorded = item.encodingType();
    if (!recorded.isEmpty()) return recorded;
    return PlaybackDefaults::subtitleEncoding();
}

}  // namespace

MoviePlaylistViewController::MoviePlaylistViewController(QObject* parent)
    : ZTTransportController(Pane::Playlist, parent) {
    buildInterface();
    awakeFromNib();
    setMovieArray({}, false, 0, QString(), 0);
    setCanBePlay(false);
    setPlayIndex(-1);
    setPlaylistFolderID(QString());
}

MoviePlaylistViewController::~MoviePlaylistViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (mMovieViewWidget) {
        mMovieViewWidget->setPlaylistMode(false);
        if (mMovieViewWidget->playRate()) mMovieViewWidget->stopAction();
    }
    if (PlaylistController* window = PlaylistController::existingController(); window && window->delegate() == this) {
        window->setDelegate(nullptr);
        window->closePlaylistController();
    }
    setMovieView(nullptr);
    delete mMainView;
}

// ---- The interface ---------------------------------------------------------------------

void MoviePlaylistViewController::buildInterface() {
    mMainView = new QWidget;
    mMainView->setObjectName(QStringLiteral("playlistPaneView"));
    mMainView->setAutoFillBackground(true);
    QPalette pal = mMainView->palette();
    pal.setColor(QPalette::Window, Qt::black);
    mMainView->setPalette(pal);
    auto* root = new QVBoxLayout(mMainView);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    mMovieViewWidget = new ZTQTMovieView(mMainView);
    mMovieViewWidget->setObjectName(QStringLiteral("mMovieView"));
    mMovieViewWidget->setMinimumSize(320, 180);
    root->addWidget(mMovieViewWidget, 1);
    // The pane's keyboard goes to the movie: its keys work without a click first.
    mMainView->setFocusProxy(mMovieViewWidget);
    // The transport strip under the movie, inside the pane, as the project pane has it.
    mMainPlayControlView = makePlayControlView();
    mMainPlayControlView->setParent(mMainView);
    root->addWidget(mMainPlayControlView);
}

QWidget* MoviePlaylistViewController::makePlayControlView() {
    const ZTTransportStrip strip = ZTTransportStrip::make(*this, mMovieViewWidget, "playlistPlayControlView");
    mMovieSlider = strip.slider;
    // The playlist window's button, in the strip and on the full-screen panel.
    mTogglePlayListBtn = new ZTTransportButton(strip.strip);
    mTogglePlayListBtn->setObjectName(QStringLiteral("mTogglePlayListBtn"));
    strip.insertBeforeFullScreen(mTogglePlayListBtn);
    mFullScreenPlayListBtn = new ZTTransportButton(strip.fullScreenPanel);
    mFullScreenPlayListBtn->setObjectName(QStringLiteral("mFullScreenPlayListBtn"));
    strip.panelRow->addWidget(mFullScreenPlayListBtn);
    return strip.strip;
}

void MoviePlaylistViewController::awakeFromNib() {
    setMovieView(mMovieViewWidget);
    connect(mMovieViewWidget, &ZTQTMovieView::movieLoaded, this, &MoviePlaylistViewController::movieDidLoad);
    NotificationCenter::defaultCenter().addObserver(
        this, ZTNotification::UpdateCaptionInfo, [this](const Notification& n) { updateCaption(n.object, n.userInfo); });
    setupButtons();
    setupSliders();
}

void MoviePlaylistViewController::setupButtons() {
    setupTransportButtons();
    for (ZTTransportButton* b : {mTogglePlayListBtn.data(), mFullScreenPlayListBtn.data()}) {
        b->setToolTip(ZTLocalizedString("TogglePlaylist"));
        b->setImage(QStringLiteral("remote_playlist_btn_n"));
        b->setAlternateImage(QStringLiteral("remote_playlist_btn_p"));
        b->setAction(QStringLiteral("openPlayListPanel:"), [this](ZTTransportButton*) { openPlayListPanel(); });
    }
}

void MoviePlaylistViewController::setupSliders() { setupVolumeSliders(); }

void MoviePlaylistViewController::showDefaultVolume() {
    for (Slider* s : {mMovieVolumeSlider.data(), mFullScreenVolumeSlider.data()})
        if (s) s->setFloatValue(PlaybackDefaults::movieVolume());
    if (mMovieVolumeSlider) changeVolumeAction(mMovieVolumeSlider);
}

void MoviePlaylistViewController::makeMovieViewKey() {
    if (!mMovieViewWidget) return;
    if (mMovieViewWidget->isInFullScreenMode()) mMovieViewWidget->setFocus(Qt::OtherFocusReason);
    else if (mMovieViewWidget->isVisible()) mMovieViewWidget->window()->activateWindow();
}

// ---- Starting and loading ----------------------------------------------------------------

void MoviePlaylistViewController::setMovieArray(const QList<ZTItem>& items, bool loop, int playIndex,
                                                const QString& folderID, int64_t startTimeValue) {
    mMovieArray = items;
    mIsLoopMode = loop;
    mPlayStartTimeValue = std::max<int64_t>(0, startTimeValue);
    if (!mMovieArray.isEmpty()) {
        // An index that names no entry starts at the first.
        setPlayIndex(validIndex(playIndex) ? playIndex : 0);
        if (!validIndex(playIndex)) mPlayStartTimeValue = 0;
        setPlaylistFolderID(folderID);
        mMovieViewWidget->setPlaylistMode(true);
        m_playOnLoad = true;
        updatePlayMovie();
        openPlayListPanel();
    }
    showDefaultVolume();
}

void MoviePlaylistViewController::updatePlayMovie() {
    if (!validIndex(mPlayIndex)) return;
    m_ended = false;
    const ZTItem item = mMovieArray[mPlayIndex];
    const int index = mPlayIndex;
    const quint64 asked = ++m_entryQuestion;
    m_askingIndex = index;
    // The movie's drive may have stopped answering (a network share whose server went
    // away, a NAS gone to sleep while its movies play one after another): whether the
    // movie and a subtitle file beside it are there is asked on workers, and the entry is
    // set up with the answer. A file whose drive does not answer in time is not there now.
    QStringList paths;
    if (!item.moviePath().isEmpty()) paths << item.moviePath();
    if (!item.hasSubtitle()) paths << ZTSubTitle::filesBesideMovie(item.moviePath());
    PathPresence::ask(paths, this, [this, item, index, asked](const QHash<QString, PathPresence::Found>& found) {
        // Another entry was asked for meanwhile.
        if (asked == m_entryQuestion && index == mPlayIndex) loadEntry(item, found);
    });
}

struct MoviePlaylistViewController::LocalCopy {
    explicit LocalCopy(QString file) : path(std::move(file)) {}
    ~LocalCopy() { QFile::remove(path); }
    LocalCopy(const LocalCopy&) = delete;
    LocalCopy& operator=(const LocalCopy&) = delete;
    // Copies `file` into the temporary folder (off the GUI thread); null when it cannot.
    static std::shared_ptr<LocalCopy> of(const QString& file) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly)) return nullptr;
        QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/Marquetide-subtitle-XXXXXX.") + QFileInfo(file).suffix());
        copy.setAutoRemove(false);
        if (!copy.open()) return nullptr;
        auto made = std::make_shared<LocalCopy>(copy.fileName());
        if (copy.write(source.readAll()) < 0 || !copy.flush()) return nullptr;
        return made;
    }
    const QString path;
};

void MoviePlaylistViewController::loadEntry(const ZTItem& item, const QHash<QString, PathPresence::Found>& found) {
    const QString path = item.moviePath();
    if (path.isEmpty() || !found.value(path).isFile) {
        m_askingIndex = -1;
        setCanBePlay(false);
        m_playOnLoad = false;
        emit entryDidLoad(mPlayIndex, false);
        return;
    }
    EntryFiles files;
    files.project = item.projectPath();
    if (item.hasSubtitle()) {
        files.language = item.language();
        // A language that cannot name a store (or a missing, damaged store) plays
        // without subtitles.
        const SubtitleStore::ReadResult store = SubtitleStore::read(files.project, files.language);
        if (store.ok()) files.subtitles = store.store;
        files.fromStore = true;
    } else if (const QString external =
                   ZTSubTitle::fileBesideMovie(path, [&found](const QString& file) { return found.value(file).isFile; });
               !external.isEmpty()) {
        files.language = item.language().isEmpty() ? PlaybackDefaults::subtitleLanguage() : item.language();
        // The record may say there is no store while one stands in the project (edited
        // by the user): it is shown as it is, never written over from here.
        const SubtitleStore::ReadResult existing = SubtitleStore::read(files.project, files.language);
        if (existing.ok()) {
            files.subtitles = existing.store;
            files.fromStore = true;
        } else if (existing.status != SubtitleStore::Status::Damaged) {
            files.subtitleFile = external;
        }
    }
    // The movie's header and the subtitle file beside it are read off the GUI thread:
    // the drive answered a moment ago, but may have fallen asleep since (a share that
    // drops off while the playlist goes from one movie to the next).
    const QString subtitleFile = files.subtitleFile;
    const QString encoding = subtitleEncoding(item);
    const QString recordedEncoding = item.encodingType();
    const QString fallbackEncoding = PlaybackDefaults::subtitleEncoding();
    const double duration = item.duration();
    const quint64 asked = m_entryQuestion;
    const int index = mPlayIndex;
    DriveReading::read<EntryFiles>(
        this,
        [path, subtitleFile, encoding, recordedEncoding, fallbackEncoding, duration] {
            EntryFiles read;
            read.header = MovieHeader::readFast(path);
            if (subtitleFile.isEmpty()) return read;
            const ZTSubTitle parsed(subtitleFile, encoding, duration);
            read.subtitles = parsed.subTitleItems().deepCopy();
            read.parseFailed = read.subtitles.size() == 0;
            if (read.parseFailed) {
                // Read from the share once more, into the copy; the encoding is proposed from that.
                read.unreadCopy = LocalCopy::of(subtitleFile);
                const QString unread = read.unreadCopy ? read.unreadCopy->path : subtitleFile;
                read.readableIn = ZTSubTitle::proposedEncoding(unread, recordedEncoding, fallbackEncoding);
                if (!read.readableIn) read.unreadCopy.reset();
            }
            return read;
        },
        [this, item, files, asked, index](EntryFiles read) {
            // Another entry was asked for meanwhile.
            if (asked != m_entryQuestion || index != mPlayIndex) return;
            EntryFiles all = files;
            all.header = read.header;
            if (!all.subtitleFile.isEmpty()) {
                all.parseFailed = read.parseFailed;
                all.readableIn = read.readableIn;
                all.unreadCopy = read.unreadCopy;
                if (!read.parseFailed) all.subtitles = read.subtitles;
            }
            playEntry(item, all);
        });
}

void MoviePlaylistViewController::playEntry(const ZTItem& item, const EntryFiles& files) {
    m_askingIndex = -1;
    const QString path = item.moviePath();
    const QString& project = files.project;
    const QString& language = files.language;
    const Value& subtitles = files.subtitles;
    const bool fromStore = files.fromStore;
    const bool parseFailed = files.parseFailed;
    const std::shared_ptr<LocalCopy> unreadCopy = files.unreadCopy;
    const QString unreadFile = !files.parseFailed ? QString() : unreadCopy ? unreadCopy->path : files.subtitleFile;
    const std::optional<QString> readableIn = files.readableIn;
    setCanBePlay(true);

    m_loadedIndex = mPlayIndex;
    mMovieViewWidget->setCurrentMovie(path, files.header);
    if (!mMovieViewWidget->currentMovie()) {
        // The file is there but no player could open it.
        setCanBePlay(false);
        m_playOnLoad = false;
        const int index = mPlayIndex;
        QTimer::singleShot(0, this, [this, index] { emit entryDidLoad(index, false); });
        return;
    }
    if (subtitles.isDict() && subtitles.size() > 0) mMovieViewWidget->loadSubtitle(subtitles, fromStore, project, language);
    if (parseFailed) {
        // The alert waits until the caller (possibly the movie view's end-of-movie
        // handling) has returned; the entry plays only if the user confirms it.
        m_alertPending = true;
        const QString name = item.name();
        const int index = mPlayIndex;
        QTimer::singleShot(0, this, [this, item, name, index, unreadFile, unreadCopy, readableIn, project, language] {
            // A file that reads in another encoding: the user picks it, and the record
            // keeps it for the next time; else the user only decides whether to play.
            const bool confirmed = [&] {
                if (readableIn) {
                    const std::optional<QString> chosen =
                        m_environment.chooseEncoding ? m_environment.chooseEncoding(name, unreadFile, *readableIn)
                                                     : runEncodingChoice(name, unreadFile, *readableIn);
                    if (chosen && !chosen->isEmpty() && index == mPlayIndex) {
                        const Value entries = ZTSubTitle(unreadFile, *chosen, item.duration()).subTitleItems();
                        if (entries.size() > 0) {
                            ZTItem(item).setEncodingType(*chosen);
                            mMovieViewWidget->loadSubtitle(entries.deepCopy(), false, project, language);
                        }
                    }
                    return chosen.has_value();
                }
                const QString message = ZTLocalizedString("SubtitleEncodingAndConvertErr").arg(name);
                if (m_environment.alert) return m_environment.alert(ZTLocalizedString("Alert"), message);
                return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message);
            }();
            m_alertPending = false;
            makeMovieViewKey();
            if (index != mPlayIndex) return;
            if (confirmed && m_playOnLoad) {
                playWhenLoaded();
            } else {
                m_playOnLoad = false;
                updatePlaylistController(false);
            }
        });
    }
    showDefaultVolume();
}

std::optional<QString> MoviePlaylistViewController::runEncodingChoice(const QString& movieName, const QString& subtitlePath,
                                                                     const QString& suggested) {
    QDialog dialog(mMainView ? mMainView->window() : nullptr);
    dialog.setWindowTitle(ZTLocalizedString("Alert"));
    dialog.setWindowModality(Qt::WindowModal);
    // Wide enough for the messages to wrap into a few whole lines.
    dialog.setMinimumWidth(460);
    auto* message = new QLabel(ZTLocalizedString("SubtitleEncodingChoiceMsg").arg(movieName), &dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto* encodingLabel = new QLabel(ZTLocalizedString("TextEncodingMsg"), &dialog);
    auto* popup = new QComboBox(&dialog);
    popup->setObjectName(QStringLiteral("subtitleEncodingPopup"));
    // The same encodings, by the same titles, as the project pane's encoding pop-up.
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        if (*e.ianaName) popup->addItem(QString::fromLatin1(e.displayName), QString::fromLatin1(e.ianaName));
    if (const TextEncoding::Entry* entry = CharsetDetection::menuEntryForCharset(suggested))
        popup->setCurrentIndex(std::max(0, popup->findData(QString::fromLatin1(entry->ianaName))));
    auto* problem = new QLabel(&dialog);
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    problem->hide();
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* withSubtitles = buttons->addButton(ZTLocalizedString("PlayWithSubtitles"), QDialogButtonBox::AcceptRole);
    QPushButton* without = buttons->addButton(ZTLocalizedString("PlayWithoutSubtitles"), QDialogButtonBox::ActionRole);
    buttons->addButton(ZTLocalizedString("Cancel"), QDialogButtonBox::RejectRole);
    withSubtitles->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(encodingLabel);
    row->addWidget(popup, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(message);
    layout->addLayout(row);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    std::optional<QString> answer;
    QObject::connect(withSubtitles, &QPushButton::clicked, &dialog, [&] {
        const QString iana = popup->currentData().toString();
        // As in the project pane: a choice the file gives nothing in is not taken.
        if (ZTSubTitle(subtitlePath, iana).subTitleItems().isEmpty()) {
            const TextEncoding::Entry* entry = CharsetDetection::menuEntryForCharset(suggested);
            problem->setText(ZTLocalizedString("SubtitleConvertingErr").arg(entry ? QString::fromLatin1(entry->displayName) : suggested));
            problem->show();
            dialog.adjustSize();
            return;
        }
        answer = iana;
        dialog.accept();
    });
    QObject::connect(without, &QPushButton::clicked, &dialog, [&] {
        answer = QString(QLatin1String(""));
        dialog.accept();
    });
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
    return answer;
}

void MoviePlaylistViewController::movieDidLoad(bool ok) {
    const int index = m_loadedIndex;
    if (!ok) {
        setCanBePlay(false);
        m_playOnLoad = false;
        updatePlaylistController(false);
        emit entryDidLoad(index, false);
        return;
    }
    // A playlist left at the end of its last movie (played to its end, then closed) was
    // over: it starts again from its first movie, as Play at the end does.
    if (mPlayStartTimeValue > 0 && index == mMovieArray.size() - 1 && mPlayStartTimeValue >= lastFrameTime()) {
        openEntryFromStart(0);
        return;
    }
    // The resume position, kept inside the movie: a stored time at (or past) the end
    // of another movie starts its last frame rather than ending the entry at once.
    if (mPlayStartTimeValue > 0) mMovieViewWidget->moveToPlayedFrame(std::clamp<int64_t>(mPlayStartTimeValue, 0, lastFrameTime()));
    emit entryDidLoad(index, true);
    if (m_playOnLoad && !m_alertPending) {
        m_playOnLoad = false;
        playAction(nullptr);
    }
}

int64_t MoviePlaylistViewController::lastFrameTime() const {
    const QTTime duration = mMovieViewWidget->currentQTTime();
    const double fps = mMovieViewWidget->currentFps();
    const int64_t frame = fps > 0.0 && duration.scale > 0 ? int64_t(std::ceil(duration.scale / fps)) : 1;
    return std::max<int64_t>(0, duration.value - frame);
}

void MoviePlaylistViewController::playWhenLoaded() {
    // The entry's drive has not answered yet: the view still holds the entry before it.
    if (m_askingIndex == mPlayIndex) {
        m_playOnLoad = true;
        updatePlaylistController(true);
        return;
    }
    if (mMovieViewWidget->isMovieLoaded() && !m_alertPending) {
        m_playOnLoad = false;
        playAction(nullptr);
    } else if (canBePlay()) {
        m_playOnLoad = true;
        updatePlaylistController(true);
    }
}

void MoviePlaylistViewController::playListAction() {
    // Before the movie has loaded, the toggle says whether it starts once it has.
    if (m_askingIndex == mPlayIndex || !mMovieViewWidget->isMovieLoaded()) {
        if (m_playOnLoad) {
            m_playOnLoad = false;
            updatePlaylistController(false);
        } else {
            playWhenLoaded();
        }
        return;
    }
    ZTTransportController::playListAction();
}

// ---- Moving on ---------------------------------------------------------------------------

void MoviePlaylistViewController::advancePlaylist() {
    // The movie view is inside its own end-of-movie handling: the next movie replaces
    // this one once that has returned.
    QTimer::singleShot(0, this, [this] {
        if (mMovieArray.isEmpty()) return;
        const int next = mPlayIndex + 1;
        const int last = int(mMovieArray.size()) - 1;
        if (next > last && !mIsLoopMode) {
            mPlayIndex = last;
            m_ended = true;
            updatePlaylistController(false);
            return;
        }
        m_playOnLoad = true;
        openEntryFromStart(next <= last ? next : 0);
    });
}

void MoviePlaylistViewController::openEntryFromStart(int index) {
    mPlayStartTimeValue = 0;
    setPlayIndex(index);
    updatePlayMovie();
    updatePlaylistController(m_playOnLoad);
}

bool MoviePlaylistViewController::restartEndedPlaylist() {
    // Only while the last picture stands: moved back into the last movie, play goes on
    // from there.
    if (!m_ended || mMovieArray.isEmpty() || !mMovieViewWidget || !mMovieViewWidget->isMovieLoaded()) return false;
    if (mMovieViewWidget->currentTime().value < lastFrameTime()) {
        m_ended = false;
        return false;
    }
    m_playOnLoad = true;
    openEntryFromStart(0);
    return true;
}

// ---- The playlist window ---------------------------------------------------------------

void MoviePlaylistViewController::updatePlaylistController(bool playing) {
    PlaylistController* window = PlaylistController::existingController();
    if (window && window->isVisible() && window->delegate() == this) window->setCurrentPlayIndex(mPlayIndex, playing);
}

void MoviePlaylistViewController::openPlayListPanel() {
    if (PlaylistController::isShown()) {
        PlaylistController::existingController()->closePlaylistController();
        if (mFullScreenPlayListBtn) mFullScreenPlayListBtn->setImage(QStringLiteral("remote_playlist_btn_n"));
    } else {
        PlaylistController* window = PlaylistController::sharedController();
        window->setDelegate(this);
        window->setPlayIndex(mPlayIndex);
        // Giving the window its list asks for the current entry to play.
        window->setItemList(mMovieArray);
        window->setCurrentPlayIndex(mPlayIndex, true);
        window->showWindow();
        if (mFullScreenPlayListBtn) mFullScreenPlayListBtn->setImage(QStringLiteral("remote_playlist_btn_p"));
    }
    makeMovieViewKey();
}

void MoviePlaylistViewController::playlistControllerWillClose(PlaylistController*) {
    if (mFullScreenPlayListBtn) mFullScreenPlayListBtn->setImage(QStringLiteral("remote_playlist_btn_n"));
    if (mMovieViewWidget && !mMovieViewWidget->isInFullScreenMode()) makeMovieViewKey();
    else if (mMovieViewWidget) mMovieViewWidget->setFocus(Qt::OtherFocusReason);
}

void MoviePlaylistViewController::requestPlayMovieAtIndex(PlaylistController* controller) {
    if (!controller) return;
    const int index = controller->playIndex();
    if (!validIndex(index)) return;
    // The last entry of a playlist that was played to its end starts again from its beginning.
    if (index == mPlayIndex && (m_loadedIndex == mPlayIndex || m_askingIndex == mPlayIndex) && !m_ended) {
        if (!mMovieViewWidget->playRate()) playWhenLoaded();
        return;
    }
    mPlayStartTimeValue = 0;
    setPlayIndex(index);
    m_playOnLoad = true;
    updatePlayMovie();
}

void MoviePlaylistViewController::requestPauseMovieAtIndex(PlaylistController* controller) {
    // Only the entry that is playing can be paused; a request for another one (or for
    // none) changes nothing, so the current index always names the loaded movie.
    if (!controller || controller->playIndex() != mPlayIndex || !validIndex(mPlayIndex)) return;
    playListAction();
}

// ---- Values for the resume file ----------------------------------------------------------

QString MoviePlaylistViewController::playedItemID() const {
    return validIndex(mPlayIndex) ? mMovieArray[mPlayIndex].itemID() : QString();
}

int64_t MoviePlaylistViewController::playedTimeValue() const {
    // While its drive is asked, the position the entry is going to start at.
    if (m_askingIndex == mPlayIndex && validIndex(mPlayIndex)) return mPlayStartTimeValue;
    if (!mMovieViewWidget || !mMovieViewWidget->currentMovie() || m_loadedIndex != mPlayIndex) return 0;
    // Before the movie has loaded, the position it is going to start at.
    if (!mMovieViewWidget->isMovieLoaded()) return mPlayStartTimeValue;
    return mMovieViewWidget->currentTime().value;
}

// ---- Subtitles written by the movie view ---------------------------------------------------

void MoviePlaylistViewController::updateCaption(const Value& language, const Value& info) {
    if (!validIndex(mPlayIndex)) return;
    ZTItem item = mMovieArray[mPlayIndex];
    // Only an import into the current entry's own project counts.
    const QString folder = info.value(QStringLiteral("path")).toString();
    if (folder.isEmpty() || folder != item.projectPath()) return;
    item.setHasSubtitle(true);
    item.setLanguage(language.isString() ? language.toString() : PlaybackDefaults::subtitleLanguage());
    item.setDateModified(QDateTime::currentDateTime());
}
