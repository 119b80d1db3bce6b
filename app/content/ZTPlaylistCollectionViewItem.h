#pragma once
// One entry of a playlist node's list: whether the movie takes part when the playlist
// is played (its Use check box), what the movie is (name, subtitles, rating, HD/SD and
// subtitle icons, size, running time), and a tool menu that chooses the subtitle
// language and text encoding of the movie's subtitle file. The choices go straight
// into the movie's record.
#include "views/ZTCollectionView.h"
#include "library/ZTItem.h"
#include "app/content/SubtitleFilesBeside.h"

#include <QImage>

#include <QPointer>

#include <functional>

class EntryPictures;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

// The entry's background: the three-part strip, with a blue rounded outline while
// selected.
class PlaylistCollectionBgView : public QWidget {
public:
    explicit PlaylistCollectionBgView(QWidget* parent = nullptr) : QWidget(parent) {}
    void setSelected(bool selected);
    bool isSelected() const { return mIsSelected; }
    // The outline's rectangle inside `bounds` (Qt coordinates).
    static QRectF selectedRectInBound(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mIsSelected = false;
};

class ZTPlaylistCollectionViewItem : public CollectionItemView {
    Q_OBJECT
public:
    // The entry's picture (the movie's thumbnail) is read by `pictures`, off the main thread.
    ZTPlaylistCollectionViewItem(const ZTItem& item, bool use, EntryPictures* pictures, QWidget* parent = nullptr);

    const ZTItem& representedObject() const { return m_item; }
    bool use() const { return m_use; }
    // The Use flag as the list holds it (no announcement).
    void setUse(bool use);

    // The values shown, from the movie's record.
    QString name() const { return m_item.itemName(); }
    QString time() const { return m_item.durationAsString(); }
    QString movieSize() const { return m_item.movieSizeAsString(); }
    QString rating() const;
    QString subtitleStatus() const;
    QString hdImage() const;
    QString subtitleImage() const;

    void setSelected(bool selected) override;

    // Whether the thumbnail's picture is shown (not the no-picture image).
    bool hasPicture() const;

    // Whether the movie's drive has answered which subtitle files stand beside the movie.
    bool filesBesideKnown() const { return m_beside.known(); }

    // The tool menu: its first item holds the language submenu, its second the encoding
    // submenu. aboutToShow/aboutToHide run the opening and closing rules.
    QMenu* toolMenu() const { return mToolMenu; }
    QMenu* languageMenu() const { return m_languageMenu; }
    QMenu* textEncodingMenu() const { return m_encodingMenu; }
    void menuWillOpen();
    void menuDidClose();
    void changeLanguageAction(const QString& language);
    void changeEncodingAction(const QString& ianaName);

    QCheckBox* useButton() const { return mUseBtn; }
    QLabel* titleField() const { return mTitleField; }
    QLabel* subtitleField() const { return mSubtitleField; }
    QLabel* ratingField() const { return mRatingField; }
    QLabel* hdImageView() const { return mHDImageView; }
    QLabel* subtitleImageView() const { return mSubtitleImageView; }
    QToolButton* toolButton() const { return mToolBtn; }
    PlaylistCollectionBgView* backgroundView() const { return mBgView; }

    // The user switched Use (true: takes part).
    std::function<void(bool use)> useChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupValueForUIComponents();
    // The encoding the file beside the movie reads in, worked out on a worker for the
    // menu's mark; asked again when the record's encoding changes.
    void proposeEncoding();

    ZTItem m_item;
    bool m_use = true;
    PlaylistCollectionBgView* mBgView = nullptr;
    QCheckBox* mUseBtn = nullptr;
    QLabel* mImageView = nullptr;
    QLabel* mTitleField = nullptr;
    QLabel* mSubtitleField = nullptr;
    QLabel* mRatingField = nullptr;
    QLabel* mHDImageView = nullptr;
    QLabel* mSubtitleImageView = nullptr;
    QLabel* mMovieSizeField = nullptr;
    QLabel* mTimeField = nullptr;
    QToolButton* mToolBtn = nullptr;
    QMenu* mToolMenu = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_encodingMenu = nullptr;
    // Asked of the movie's drive once, as the entry is made; until it answers the entry
    // says nothing of the files and its menu offers no choice.
    SubtitleFilesBeside m_beside;
    QPointer<EntryPictures> m_pictures;
    QString m_proposed;  // IANA name; empty while not known
};
