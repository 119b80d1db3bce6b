#pragma once
// The movie browser: a list of movie folders (MOVIESEARCHLOCATION) on the left and a
// grid of the movies found below the chosen one, with a zoom slider, a count and a
// progress page while the folder is searched.
//
// The folders are those of MOVIESEARCHLOCATION followed by the media browser folders the
// preferences keep (MOVIESEARCHAREA), each once.
//
// The search is a folder scan on a worker (hidden entries skipped, linked folders not
// entered) that lists the movie files by name, as a file manager would, and shows them
// at once; the listing reads the folders only, not each file. Each file is then opened
// with FFmpeg on a few workers (MovieProbes), the rows on screen first: a file that does
// not open as a movie leaves the grid, a movie's size and length show under its name. The count is of the rows shown. Choosing another folder,
// closing the window or quitting stops the scan and the probes (the probes' workers
// are joined). Choosing the folder already shown does not search again.
//
// Movies are taken into the library by dragging them out of the grid (their files, as
// any file dropped on the library); a double-click or Space previews, as the button.
#include "app/browsers/MovieItem.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class FolderScanner;
class ImageBrowserView;
class MovieProbes;
struct MovieProbeAnswer;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class SpinningIndicator;

class MovieBrowserController : public QWidget {
    Q_OBJECT
public:
    // The shared window, made on first use over `host`.
    static MovieBrowserController* movieController(QWidget* host = nullptr);
    static MovieBrowserController* existingController();
    ~MovieBrowserController() override;

    void showWindow();

    // The folders of the list (tilde expanded), in order.
    const QStringList& movieArray() const { return mMovieArray; }
    void setMovieArray(const QStringList& folders);
    const QVector<MovieItem>& itemArray() const;
    void setItemArray(QVector<MovieItem> items);
    int selectedIndex() const { return mSelectedIndex; }

    // The list's selection changed: search the chosen folder (or clear the grid).
    void outlineViewSelectionDidChange();
    // The file addresses of the selected movies, in grid order; shows the first one.
    QList<QUrl> showPreviewAction();
    void zoomSliderDidChange();

    QTreeWidget* movieOutlineView() const { return mOutlineView; }
    ImageBrowserView* movieGridView() const { return mMovieGridView; }
    QPushButton* previewButton() const { return mPreviewButton; }
    QLabel* mediaCountField() const { return mMediaCountField; }
    QSlider* zoomSlider() const { return mSlider; }
    QStackedWidget* tabView() const { return mTabView; }
    SpinningIndicator* progressIndicator() const { return mProgressIndicator; }
    bool isSearching() const;
    // The listed files are being opened to see what they hold.
    bool isProbing() const;
    MovieProbes* probes() const { return m_probes; }

    // Where the preview sends a movie (the desktop's player; tests record it).
    static std::function<void(const QUrl&)>& previewHook();
    // The count line for `count` movies.
    static QString countText(int count);

signals:
    // A search reached the grid (the files are listed; probing starts).
    void moviesLoaded();
    // Every listed file has been opened: the grid shows only movies, with their lengths.
    void moviesProbed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit MovieBrowserController(QWidget* host);
    void MovieBrowserNib();
    void awakeFromNib();
    void loadMovieData(const QVector<FolderEntry>& found);
    void imageBrowserSelectionDidChange();
    void probesAnswered(const QVector<MovieProbeAnswer>& answers);
    // Tells the probes which rows are on screen.
    void wantShownRows();
    // The probe numbers of the rows on screen not yet answered, top to bottom.
    QVector<int> shownRowsToProbe() const;
    void stopSearch();

    QTreeWidget* mOutlineView = nullptr;
    QWidget* mMovieResultView = nullptr;
    QStackedWidget* mTabView = nullptr;  // page 0: results, page 1: progress
    ImageBrowserView* mMovieGridView = nullptr;
    QPushButton* mPreviewButton = nullptr;
    QLabel* mMediaCountField = nullptr;
    QSlider* mSlider = nullptr;
    SpinningIndicator* mProgressIndicator = nullptr;
    QStringList mMovieArray;
    MovieItemModel* mItemModel = nullptr;
    FolderScanner* m_scanner = nullptr;
    MovieProbes* m_probes = nullptr;
    bool m_probesPending = false;  // the rows are shown; the probes start next
    int mSelectedIndex = -1;
    // The folder whose movies the grid shows (or is searching for).
    QString m_shownFolder;
};
