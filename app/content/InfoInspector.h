#pragma once
// The metadata inspector: a modal window in which the user reads and edits one movie's
// record (title, studio, genre, release date, rating, synopsis, the video and advanced
// fields, keywords), steps to the previous or next movie of the content pane without
// closing, and fills fields from the online lookup.
//
// The record is the library's own dictionary, so edits are live in memory; the keyword
// checklist writes the record at once, the other fields on OK, Previous or Next. Cancel
// puts back exactly what this window changed behind the user's back: the keywords and
// what a lookup stored (imdbID, tagChimpID, artwork), absent keys staying absent.
//
// One shared instance, created on first use and dropped when its window closes, so each
// opening starts from a fresh window.
#include "platform/Value.h"
#include "library/ZTItem.h"
#include "utilities/LatestWork.h"
#include "utilities/SettingsKeys.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QStackedWidget;
class QUrl;
class PopUpButton;
class ZTCalendarControl;
class ZTMButton;
class ZTProCheckboxButton;
class ZTProHeaderTabButton;
class ZTProToolTipWindow;
class ZTRatingView;

class InfoInspector : public QDialog {
    Q_OBJECT
public:
    static InfoInspector* sharedController();
    // The open inspector, or null.
    static InfoInspector* existingController();
    ~InfoInspector() override;

    // Keeps the record and its place among the content pane's items; with show the
    // window opens (application-modal), without it the controls are refilled.
    void setItemDictionary(const ZTItem& item, unsigned index, unsigned count, bool show);
    ZTItem itemDictionary() const { return mItemDictionary; }
    unsigned currentIndex() const { return mCurrentItemIndex; }

    // Applies an online lookup result to the controls (the IDs and artwork to the record).
    void applyNewMetadata(const Value& dict);

    // OK (tag 1) or Cancel (tag 0).
    void saveAction(int tag);
    // Next (tag 1) or Previous (tag 0).
    void jumpIndexAction(int tag);
    // 0 Info, 1 Video, 2 Advanced.
    void changeViewAction(int page);
    void showMetaQueryPanelAction();
    // Opens the online movie database's home page in the desktop's browser.
    void visitTMDbAction();
    void addNewKeywordAction();
    // The release-date pop-over: opened by the show button, closed by Done.
    void showCalendarAction();
    void closeCalendarAction();
    // The check box: the release field and the calendar are reset from the record.
    void resetDateFromRecord();
    // A checklist row was checked or unchecked.
    void setKeywordChecked(int row, bool checked);

    // The alerts of the keyword field; tests answer them.
    static std::function<void(const QString& message)>& alertHook();
    // The lookup sheet's run; tests replace it and hand back a result.
    static std::function<Value(const QString& keyword)>& lookupHook();
    // How an address is opened in the desktop's browser; tests replace it.
    static std::function<void(const QUrl& url)>& openUrlHook();
    // The defaults key of the home page address, and the address used without one.
    static QString homePageKey() { return SettingsKey::ZTMOVIEDBHOMEPAGE; }
    static QString defaultHomePage() { return QStringLiteral("https://www.themoviedb.org/"); }

    // Controls (tests and layout).
    QLineEdit* field(const QString& key) const;  // by record key ("Name", "Album", ...)
    PopUpButton* popUp(const QString& key) const;  // "Studio", "Genre", "Rated", "VideoKind"
    QLineEdit* releaseField() const { return mDetailsReleaseField; }
    QPlainTextEdit* synopsisView() const { return mDetailsSynopsisTextView; }
    ZTRatingView* ratingView() const { return mDetailsRatingIndicator; }
    QLabel* readOnlyField(const QString& key) const;  // "Duration", "Size", "Format"
    QListWidget* keywordList() const { return mMetaKeywordTableView; }
    QLabel* keywordCountField() const { return mMetaNumberOfKeywordField; }
    QLineEdit* addKeywordField() const { return mAddKeywordField; }
    ZTMButton* button(const QString& name) const;  // "OK", "Cancel", "Next", "Previous", "Lookup", "Add", "Visit"
    ZTCalendarControl* calendar() const { return mCalendarControl; }
    ZTProCheckboxButton* calendarEnableButton() const { return mCalendarEnableBtn; }
    QWidget* calendarPopover() const;
    int currentPage() const;
    QLabel* thumbnailView() const { return mImageView; }

    // The fixed form of the release field.
    static QString dateFormat() { return QStringLiteral("MM/dd/yyyy"); }
    static QString noDateText() { return QStringLiteral("--/--/----"); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    InfoInspector();
    void buildWindow();
    QWidget* buildInfoPage();
    QWidget* buildVideoPage();
    QWidget* buildAdvancedPage();
    QWidget* labelled(QWidget* page, const QList<QPair<QString, QWidget*>>& rows);
    QLineEdit* makeField(const QString& key, const QString& labelKey);
    void setupButtons();
    void fillPopUps();
    void updateAllData();
    void readDataFromItem();
    void saveDataToItem();
    void updateKeywords();
    void rebuildKeywordList();
    void controlButtons(bool enabled);
    void showThumbnail(const QString& path);
    void setReleaseDate(const QDateTime& date);
    void releaseFieldEdited();
    void alert(const QString& message);
    void finish();

    ZTItem mItemDictionary;
    bool mHasRecord = false;
    unsigned mCurrentItemIndex = 0;
    unsigned mCurrentTotalCount = 0;
    // The record's keys as read, for Cancel (a null Value: the key was absent).
    Value mOriginalKeywords, mOriginalImdbID, mOriginalTagChimpID, mOriginalArtwork;
    // The last date the release field held (invalid: no date).
    QDateTime mShownDate;

    QStackedWidget* mContentView = nullptr;
    ZTProHeaderTabButton* mTabs[3] = {};
    QHash<QString, QLineEdit*> mFields;
    QHash<QString, PopUpButton*> mPopUps;
    QHash<QString, QLabel*> mReadOnly;
    QHash<QString, ZTMButton*> mButtons;
    QLineEdit* mDetailsReleaseField = nullptr;
    QPlainTextEdit* mDetailsSynopsisTextView = nullptr;
    ZTRatingView* mDetailsRatingIndicator = nullptr;
    QListWidget* mMetaKeywordTableView = nullptr;
    QLabel* mMetaNumberOfKeywordField = nullptr;
    QLineEdit* mAddKeywordField = nullptr;
    QLabel* mImageView = nullptr;
    // The poster is read and scaled on a worker: the window never waits on a file.
    LatestWork mThumbnailWork{this};
    ZTMButton* mDetailShowCalendarBtn = nullptr;
    QWidget* mCalendarView = nullptr;
    ZTCalendarControl* mCalendarControl = nullptr;
    ZTProCheckboxButton* mCalendarEnableBtn = nullptr;
    QPointer<ZTProToolTipWindow> mDetailCalendarWindow;
    bool mFilling = false;
};
