#pragma once
// The floating playlist window: the entries of the playlist being played (picture,
// name, running time and a play/pause button each), the total running time, and an
// information page for one entry with Previous and Next. One window at a time: it is
// made on first use, remembers its frame when it closes, and goes away with its
// controller when closed. Its delegate, the playlist pane, opens and closes it and
// answers its play and pause requests.
#include "views/ZTCollectionView.h"
#include "library/ZTItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class Button;
class EntryPictures;
class PlaylistController;
class PlaylistCellViewItem;

// What the playlist window asks of its player; the index is the window's playIndex().
class PlaylistControllerDelegate {
public:
    virtual ~PlaylistControllerDelegate() = default;
    virtual void requestPlayMovieAtIndex(PlaylistController*) {}
    virtual void requestPauseMovieAtIndex(PlaylistController*) {}
    virtual void playlistControllerWillClose(PlaylistController*) {}
};

// The background of a playlist row (and of other selectable rows, such as the export
// queue's): dark bands, a blue gradient while selected. A double click is told to the
// row that owns this view only.
class PlaylistCellView : public QWidget {
    Q_OBJECT
public:
    explicit PlaylistCellView(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return mIsSelected; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool mIsSelected = false;
};

// One entry of the playlist window.
class PlaylistCellViewItem : public CollectionItemView {
    Q_OBJECT
public:
    // The entry's picture (the movie's thumbnail) is read by `pictures`, off the main thread
    // (none without).
    explicit PlaylistCellViewItem(const ZTItem& item, EntryPictures* pictures = nullptr, QWidget* parent = nullptr);

    const ZTItem& representedObject() const { return m_item; }
    void setPlaying(bool playing);
    bool isPlaying() const { return mIsPlaying; }
    void setSelected(bool selected) override;

    // The play button: this entry alone is selected, and the window toggles it.
    void playAndPauseAction();
    // The information button: this entry alone is selected and shown on the
    // information page.
    void showInformationAction();
    // A double click on this row's own background: the selected row plays or pauses.
    void doubleClickFromView();

    PlaylistCellView* backgroundView() const { return mBgView; }
    Button* playButton() const { return mPlayBtn; }
    Button* infoButton() const { return mInfoBtn; }
    QLabel* titleField() const { return mTitleField; }
    QLabel* timeField() const { return mTimeField; }
    // Whether the thumbnail's picture is shown (not the no-picture image).
    bool hasPicture() const;

signals:
    void playAndPauseRequested(PlaylistCellViewItem* item);
    void informationRequested(PlaylistCellViewItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupValueForUIComponents();

    ZTItem m_item;
    QPointer<EntryPictures> m_pictures;
    PlaylistCellView* mBgView = nullptr;
    QLabel* mImageView = nullptr;
    QLabel* mTitleField = nullptr;
    QLabel* mTimeField = nullptr;
    Button* mPlayBtn = nullptr;
    Button* mInfoBtn = nullptr;
    bool mIsPlaying = false;
};

class PlaylistController : public QWidget {
    Q_OBJECT
public:
    // The one window, made on first use.
    static PlaylistController* sharedController();
    // The window when one exists; nullptr otherwise.
    static PlaylistController* existingController();
    // A window exists and is shown.
    static bool isShown();
    // What subtitles a movie has: its own store, the files beside it, or none, from the
    // answers the movie's drive gave a worker for the subtitle files that may stand beside
    // it (ZTSubTitle::filesBesideMovie).
    static QString subtitleStatus(const ZTItem& item, const std::function<bool(const QString& path)>& isFile);

    ~PlaylistController() override;

    void setItemList(const QList<ZTItem>& items);
    QList<ZTItem> itemList() const { return mItemList; }
    // Entry `index` shows `playing` and is selected; every other one is not.
    void setCurrentPlayIndex(int index, bool playing);
    // Entry `index` is toggled (from `wasPlaying`) and the delegate is asked to play or
    // pause it.
    void updatePlayStatusAtIndex(int index, bool wasPlaying);
    void showInformationAtIndex(int index);
    void showPreviousItemAction();
    void showNextItemAction();
    // Switches between the list page and the information page.
    void changeViewAction();
    bool isInformationPage() const { return mIsInforView; }
    // Asks the window to close (it stores its frame and tells the delegate first).
    void closePlaylistController();
    void showWindow();

    void setPlayIndex(int index) { mPlayingIndex = index; }
    int playIndex() const { return mPlayingIndex; }
    void setDelegate(PlaylistControllerDelegate* delegate) { mDelegate = delegate; }
    PlaylistControllerDelegate* delegate() const { return mDelegate; }

    ZTCollectionView* collectionView() const { return mCollectionView; }
    PlaylistCellViewItem* cellItem(int index) const;
    QLabel* totalTimeField() const { return mTotalTimeField; }
    QPushButton* previousButton() const { return mPrevBtn; }
    QPushButton* nextButton() const { return mNextBtn; }
    QPushButton* backButton() const { return mBackBtn; }
    // The value field of an information line by its label key ("DurationShotMsg"...);
    // the name field for "Name".
    QLabel* informationField(const char* key) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlaylistController();
    void setupWindow();
    void setupViews();
    void calculateTotalTime();
    void parsedDetailInformation(const ZTItem& item);
    // Counts the items shown on the information page: an answer about an earlier one's
    // subtitle files is not shown.
    quint64 m_informationGeneration = 0;
    void updatePrevAndNextButtons();
    int firstSelectedIndex() const;
    void selectOnly(int index);

    QStackedWidget* mMainView = nullptr;
    QLabel* mTotalTimeField = nullptr;
    QWidget* mListView = nullptr;
    ZTCollectionView* mCollectionView = nullptr;
    QWidget* mInformationView = nullptr;
    QPushButton* mNextBtn = nullptr;
    QPushButton* mPrevBtn = nullptr;
    QPushButton* mBackBtn = nullptr;
    QLabel* mNameField = nullptr;
    std::vector<std::pair<const char*, QLabel*>> mInformationFields;

    QList<ZTItem> mItemList;
    EntryPictures* mPictures = nullptr;  // the entries' pictures; a child
    bool mIsInforView = false;
    int mPlayingIndex = -1;
    PlaylistControllerDelegate* mDelegate = nullptr;
    bool m_closing = false;
};
