#pragma once
// The window that lists the paragraph styles of the library's books and lets the
// user add, edit and remove their own (the built-in styles stay as they are). Each
// accepted change writes the whole styles file; the book pages' style menus follow.

#include "platform/Value.h"

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QWidget;
class ZTMButton;
class ZTProTableView;

// Draws a style in the list: its title in its own font at 14 points, and below it the
// font's name and the style's size.
class FontPreviewCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The second line of a style's preview.
    static QString fontInfo(const Value& style);
};

class ParagraphController : public QObject {
    Q_OBJECT
public:
    // The one controller, made on first use (it reads the styles file then); closing
    // its window lets it go, so the next one reads the file again.
    static ParagraphController* sharedController();
    static bool hasSharedController();
    ~ParagraphController() override;

    // Centres the window and shows it, modal for the whole program.
    void showWindow();
    QWidget* window() const;

    Value fontArray() const { return mFontArray; }
    void setFontArray(const Value& styles);

    void addParagraphAction();
    void editParagraphAction();
    void deleteParagraphAction();
    // OK (tag 1) or Cancel (tag 0) of the sheet.
    void closeSheetAction(int tag);
    // Writes the list; a failure is told to the user and the list keeps the change.
    bool saveChanges();

    // Asked before a style is removed; the shared alert unless replaced (tests).
    std::function<bool()> confirmRemoval;

    ZTProTableView* tableView() const { return mFontTableView; }
    ZTMButton* addButton() const { return mAddButton; }
    ZTMButton* removeButton() const { return mRemoveButton; }
    ZTMButton* editButton() const { return mEditButton; }
    QDialog* sheet() const { return mParagraphSheetWindow; }
    QLabel* sheetTitleField() const { return mParagraphTitleMsgField; }
    QLineEdit* nameField() const { return mParagraphNameField; }
    QComboBox* fontPopup() const { return mParagraphFontPopupBtn; }
    QLineEdit* sizeField() const { return mParagraphFontSizeField; }
    ZTMButton* okButton() const { return mOKButton; }
    ZTMButton* cancelButton() const { return mCancelButton; }
    bool isEditingMode() const { return mIsEditingMode; }

private:
    ParagraphController();
    void buildParagraphController();  // the window and its sheet
    void setupTextField();
    void setupButton();
    void reloadTable();
    int selectedRow() const;
    void tableViewSelectionDidChange();
    void beginSheet();
    void sheetDidEnd(int returnCode);
    void controlTextDidChange(QLineEdit* field);

    QPointer<QWidget> mWindow;
    ZTProTableView* mFontTableView = nullptr;
    QStandardItemModel* mModel = nullptr;
    ZTMButton* mAddButton = nullptr;
    ZTMButton* mRemoveButton = nullptr;
    ZTMButton* mEditButton = nullptr;
    Value mFontArray;
    QDialog* mParagraphSheetWindow = nullptr;
    QLabel* mParagraphTitleMsgField = nullptr;
    QLabel* mParagraphNameMsgField = nullptr;
    QLineEdit* mParagraphNameField = nullptr;
    QLabel* mParagraphFontMsgField = nullptr;
    QComboBox* mParagraphFontPopupBtn = nullptr;
    QLabel* mParagraphFontSizeMsgField = nullptr;
    QLineEdit* mParagraphFontSizeField = nullptr;
    ZTMButton* mOKButton = nullptr;
    ZTMButton* mCancelButton = nullptr;
    bool mIsEditingMode = false;
};
