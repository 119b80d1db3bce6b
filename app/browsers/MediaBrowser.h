#pragma once
// The media browser: a floating window showing, as a grid of thumbnails, everything
// below one of the user's search folders (MOVIESEARCHAREA, chosen with a pop-up).
//
// One shared window, made on first use and let go when it closes; its frame is kept
// under ZTMEDIAFRAME. The folder list is read once, when the window is made. Choosing a
// folder in the pop-up (also the one already shown) lists it on a worker; a newer
// choice or closing the window drops the older listing. Double-click or Space on the
// grid shows the selected items in the desktop's file manager.
#include "app/browsers/MovieItem.h"
#include "app/browsers/SearchFolders.h"
#include "utilities/SettingsKeys.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class FolderScanner;
class ImageBrowserView;
class SpinningIndicator;
class UserDefaults;
class ZTProPopUpButton;

class MediaBrowser : public QWidget {
    Q_OBJECT
public:
    // The shared window, made on first use as a floating window over `host`.
    static MediaBrowser* mediaController(QWidget* host = nullptr);
    // The shared window when one exists.
    static MediaBrowser* existingController();
    ~MediaBrowser() override;

    void showWindow();
    // Lists the folder of the pop-up's selected entry.
    void loadItemsAction();

    // The folder entries shown in the pop-up, one item each, in order (entries of the
    // stored list without a usable path are left out).
    const QVector<SearchFolders::Folder>& sourceArray() const { return mSourceArray; }
    const QVector<MovieItem>& itemArray() const;
    void setItemArray(QVector<MovieItem> items);
    // The folder last listed (tilde expanded); empty before the first listing.
    QString listedFolder() const { return m_listedFolder; }
    bool isListing() const;

    ZTProPopUpButton* sourcePopupButton() const { return mSourcePopupBtn; }
    ImageBrowserView* movieGridView() const { return mMovieGridView; }
    FolderScanner* scanner() const { return m_scanner; }

    // Where double-click and Space send the selected paths (the file manager; tests
    // record them).
    static std::function<void(const QStringList&)>& revealHook();

    static const QString kFrameKey;  // SettingsKey::ZTMEDIAFRAME

signals:
    // A listing reached the grid.
    void itemsLoaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit MediaBrowser(QWidget* host);
    void MediaBrowserNib();
    void awakeFromNib();
    void revealSelection();

    ZTProPopUpButton* mSourcePopupBtn = nullptr;
    QVector<SearchFolders::Folder> mSourceArray;
    ImageBrowserView* mMovieGridView = nullptr;
    MovieItemModel* mItemModel = nullptr;
    UserDefaults& mUserDefaults;
    FolderScanner* m_scanner = nullptr;
    SpinningIndicator* m_busy = nullptr;
    QString m_listedFolder;
    bool m_placeAtTopRight = false;
};
