#pragma once
// The movie grabber: a window in which the user plays one of the book's movies and
// grabs frames from it. Each grabbed frame is a JPEG in the book's shots folder named
// "<movie ID>-<time value>.jpg" (the time in the movie's own time scale), fitted into
// 761 x 1000; the frames are listed in a second grid from which they are dragged into
// pages as picture files. Frames are taken exactly, by a frame grabber on a worker
// thread, so the window never waits for the decoder.
//
// One shared window exists while it is open; it closes when the book pane goes away.
#include "platform/media/MediaTime.h"
#include "library/ZTItem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ImageBrowserView;
class QLabel;
class QSlider;
class QTimer;
class ZTMButton;
class ZTQTMovieView;
struct HeaderFacts;

// The book's movies (grabber's upper grid) and its shots (lower grid).
class GrabberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setMovies(const QList<ZTItem>& movies);
    void setShots(const QStringList& paths);
    bool isShotList() const { return m_shots; }
    QList<ZTItem> movies() const { return m_movies; }
    QStringList shots() const { return m_paths; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QList<ZTItem> m_movies;
    QStringList m_paths;
    bool m_shots = false;
};

class MovieGrabber : public QWidget {
    Q_OBJECT
public:
    static MovieGrabber* sharedController();
    static MovieGrabber* existingController();

    void showWindow();
    // The book's movies and its shots folder; the shots of the folder are listed.
    void setMovieArray(const QList<ZTItem>& movies, const QString& shotsPath);
    QString workingPath() const { return mWorkingPath; }
    QStringList shotArray() const { return m_shots->shots(); }

    // "<id>-<value>.jpg", and back (split at the last "-").
    static QString shotName(const QString& movieID, int64_t timeValue);
    static std::optional<std::pair<QString, int64_t>> parseShotName(const QString& fileName);
    // The .jpg files of a folder in the order the file manager shows them.
    static QStringList shotsInFolder(const QString& folder);

    void selectMovie(int row);
    int selectedMovie() const;
    void grabAction();
    void deleteShotAction();
    // Double click on a shot: its movie is chosen and moved to the shot's time.
    void goToShot(int row);
    bool isGrabbing() const { return m_grabbing; }
    void setAlert(std::function<bool(const QString&, const QString&, bool)> alert) { m_alert = std::move(alert); }

    ImageBrowserView* movieBrowser() const { return mMovieBrowserView; }
    ImageBrowserView* shotBrowser() const { return mShotImageBrowserView; }
    ZTQTMovieView* movieView() const { return mMovieView; }
    ZTMButton* grabButton() const { return mGrabBtn; }
    ZTMButton* deleteButton() const { return mDeleteShotBtn; }
    QLabel* titleField() const { return mMovieTitleField; }

signals:
    void grabFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MovieGrabber();
    ~MovieGrabber() override;
    void MovieGrabberNib();
    void loadShots();
    void updateMovieTime();
    void setTransportEnabled(bool enabled);
    void showMovie(const QString& path, const HeaderFacts& header);
    void moveToShot();
    static void setupImageBrowserView(ImageBrowserView* view);

    static QPointer<MovieGrabber>& shared();

    ImageBrowserView* mMovieBrowserView = nullptr;
    QLabel* mMovieTitleField = nullptr;
    QLabel* mMovieFormatField = nullptr;
    ZTQTMovieView* mMovieView = nullptr;
    ZTMButton* mGotoBeginBtn = nullptr;
    ZTMButton* mGotoEndBtn = nullptr;
    ZTMButton* mStepBackwardBtn = nullptr;
    ZTMButton* mStepForwardBtn = nullptr;
    ZTMButton* mPlayBtn = nullptr;
    ZTMButton* mGrabBtn = nullptr;
    QLabel* mMovieTimeField = nullptr;
    QLabel* mRemainTimeField = nullptr;
    QSlider* mMovieSlider = nullptr;
    QString mWorkingPath;
    QLabel* mShotGuideTextField = nullptr;
    ImageBrowserView* mShotImageBrowserView = nullptr;
    ZTMButton* mDeleteShotBtn = nullptr;
    GrabberListModel* m_movies = nullptr;
    GrabberListModel* m_shots = nullptr;
    QTimer* m_clock = nullptr;
    int m_loaded = -1;
    quint64 m_movieAsked = 0;  // the movie chosen last; an answer about another is stale
    bool m_movieSet = false;   // the chosen movie is in the view
    int64_t m_shotTime = -1;   // where a double-clicked shot moves the movie once it is shown
    bool m_grabbing = false;
    std::function<bool(const QString&, const QString&, bool)> m_alert;
};
