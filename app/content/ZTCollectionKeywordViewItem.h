#pragma once
// One row of the several-movie keyword list: the movie's name, how many keywords it
// has, and a button that opens a pop-over with a checklist of every library keyword
// (ticking one writes the movie's keywords at once) and a field for a new keyword.
//
// The row owns the pop-over's content view; while the pop-over is open the view lives
// in it and is taken back before the pop-over goes, also when the row itself goes
// first (the selection changed while the pop-over was open).
#include "views/ZTCollectionView.h"
#include "library/ZTItem.h"

#include <QPointer>

#include <functional>

class BrowserDataSource;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class ZTCollectionBGView;
class ZTMButton;
class ZTProHUDTableView;
class ZTProToolTipWindow;

class ZTCollectionKeywordViewItem : public CollectionItemView {
    Q_OBJECT
public:
    ZTCollectionKeywordViewItem(const ZTItem& item, BrowserDataSource* library, QWidget* parent = nullptr);
    ~ZTCollectionKeywordViewItem() override;

    const ZTItem& representedObject() const { return mItem; }
    QString name() const { return mItem.itemName(); }
    void setSelected(bool selected) override;

    // The summary text of the movie's keywords; sets the state image.
    QString currentKeywords();
    // The checklist rebuilt from the library's keywords and the movie's.
    void readKeywordData();
    // The checked rows written into the movie's keywords.
    void updateKeywords();
    void setupAllUIValues();

    void showKeywordView();
    void hideKeywordView();
    void addNewKeywordAction();
    // A checklist row was checked or unchecked.
    void setKeywordChecked(int row, bool checked);

    // The refusal alert of the new-keyword field; tests answer it themselves.
    static std::function<void(const QString& message)>& alertHook();

    // Parts the content pane and the tests reach.
    QString imageName() const { return mImageName; }
    QLabel* keywordField() const { return mKeywordField; }
    QLabel* countField() const { return mKeywordCountField; }
    ZTMButton* showButton() const { return mShowKeywordBtn; }
    ZTMButton* addButton() const { return mAddKeywordBtn; }
    ZTMButton* closeButton() const { return mHideKeywordBtn; }
    QLineEdit* newKeywordField() const { return mNewKeywordField; }
    ZTProHUDTableView* keywordTable() const { return mKeywordTableView; }
    QStandardItemModel* checkList() const { return mArray; }
    QWidget* popover() const;

private:
    void CollectionKeywordViewItem();
    void KeywordView();
    void refuse(const QString& message);
    void saveIfChanged();

    ZTItem mItem;
    BrowserDataSource* mLibrary;
    QLabel* mNameMsgField = nullptr;
    QLabel* mImageView = nullptr;
    QLabel* mKeywordField = nullptr;
    QWidget* mKeywordView = nullptr;
    QLabel* mKeywordViewTitleField = nullptr;
    QLabel* mKeywordViewTitleMsgField = nullptr;
    QLabel* mKeywordCountField = nullptr;
    ZTMButton* mShowKeywordBtn = nullptr;
    ZTMButton* mHideKeywordBtn = nullptr;
    QLabel* mAddKeywordMsgField = nullptr;
    QLineEdit* mNewKeywordField = nullptr;
    ZTMButton* mAddKeywordBtn = nullptr;
    ZTProHUDTableView* mKeywordTableView = nullptr;
    ZTCollectionBGView* mBgView = nullptr;
    QPointer<ZTProToolTipWindow> mTooltipWindow;
    QStandardItemModel* mArray = nullptr;
    QString mImageName;
    bool mReading = false;
    bool mChanged = false;
};

// The several-movie view's sections, each under a header that folds it away: the keyword
// rows ("Keywords"), the given encoding rows ("SubtitleEncoding") and the given extras
// ("Extras"), in that order from the top.
QWidget* makeMultipleSelectionCollections(const QList<ZTItem>& items, BrowserDataSource* library, QWidget* encodings,
                                          QWidget* extras);
