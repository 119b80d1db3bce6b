#pragma once
// The lookup sheet over either metadata inspector: the search field (with its progress
// painted behind the text), the result list, the detail area with its Metadata and
// Artwork tabs, OK and Cancel. The search itself is MovieDB::Search; this window only
// starts, stops and shows it.
//
// Cancel always works (it stops a running search first) and hands back nothing; OK
// asks before it hands back the chosen result as metaDictionary(). The sheet's searches
// and cover files never outlive it: destroying it aborts the search and empties Cache.
#include "platform/Value.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class InspectorBg;
class QHBoxLayout;
class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;
class QStandardItemModel;
class ZTColorBgView;
class ZTLoadingTextField;
class ZTMButton;
class ZTProHeaderTabButton;

namespace MovieDB {
class Search;
}

class MovieDBController : public QDialog {
    Q_OBJECT
public:
    explicit MovieDBController(QWidget* parent = nullptr);
    ~MovieDBController() override;

    void setSearchKeyword(const QString& keyword);
    QString searchKeyword() const { return mSearchKeyword; }
    QList<Value> movieArray() const { return mMovieArray; }
    void setMovieArray(const QList<Value>& records);
    // The chosen result, set by OK after the user confirmed; empty otherwise.
    Value metaDictionary() const { return mMetaDictionary; }

    void searchAction();
    void stopSearchAction();
    bool isSearching() const;
    // OK (tag 1) or Cancel (tag 0).
    void closeControllerAction(int tag);
    void changeTabAction(bool artwork);

    // The confirmation asked before OK hands a result over; tests answer it themselves.
    static std::function<bool()>& confirmHook();

    // Parts the tests and the inspectors reach.
    ZTLoadingTextField* searchField() const { return mSearchField; }
    QListView* movieTableView() const { return mMovieTableView; }
    QLabel* countField() const { return mSearchMsgField; }
    QLabel* statusField() const { return mSearchStatusField; }
    ZTMButton* okButton() const { return mOKBtn; }
    ZTMButton* cancelButton() const { return mCancelBtn; }
    ZTMButton* searchCancelButton() const { return mSearchCancelBtn; }
    QLabel* detailField(const QString& key) const;  // by result key ("movieTitle", "director", ...)
    QImage artworkImage() const { return mArtwork; }

private:
    void MovieDBControllerNib();
    QHBoxLayout* buildSearchRow();
    void setupSearchCancelButton(bool searching);
    void resetTextFields();
    void resetProgress();
    void searchFinished(const QList<Value>& records, bool error);
    void tableViewSelectionDidChange();
    void showErrorMessage();

    QString mSearchKeyword;
    QList<Value> mMovieArray;
    Value mMetaDictionary;
    std::unique_ptr<MovieDB::Search> mSearch;
    QImage mArtwork;

    ZTColorBgView* mBackgroundView = nullptr;
    QLabel* mSearchMsgField = nullptr;
    ZTLoadingTextField* mSearchField = nullptr;
    QProgressBar* mSearchIndicator = nullptr;
    QLabel* mSearchStatusField = nullptr;
    ZTMButton* mSearchCancelBtn = nullptr;
    QListView* mMovieTableView = nullptr;
    QStandardItemModel* mModel = nullptr;
    ZTProHeaderTabButton* mMetadataTabBtn = nullptr;
    ZTProHeaderTabButton* mArtworkTabBtn = nullptr;
    InspectorBg* mMetadataBgView = nullptr;
    QStackedWidget* mMetadataPlaceHolderView = nullptr;
    QLabel* mMetadataTitleField = nullptr;
    QLabel* mArtworkImageView = nullptr;
    QLabel* mArtworkImageSizeField = nullptr;
    QHash<QString, QLabel*> mValueFields;
    ZTMButton* mOKBtn = nullptr;
    ZTMButton* mCancelBtn = nullptr;
};
