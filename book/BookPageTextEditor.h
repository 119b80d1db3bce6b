#pragma once
// The page editor of the book pane: the page's text view and the tool strip of its
// formatting tools (paragraph styles, fonts, colour, bold/italic/underline, the four
// alignments, pictures, movie frames, lists and tables). The tools follow the text:
// whenever the cursor moves or the typing format changes they show the state of the
// text at the cursor.

#include "book/BookPageEditor.h"

#include "platform/Value.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPointer>

#include <functional>

class Button;
class PopUpButton;
class QMenu;
class ZTBookToolView;
class ZTColorBtn;
class ZTImageTextView;
class ZTPushButton;

class BookPageTextEditor : public BookPageEditor {
    Q_OBJECT
public:
    explicit BookPageTextEditor(QWidget* parent = nullptr);
    ~BookPageTextEditor() override;

    QWidget* toolStrip() override;
    bool loadPage(const QString& package, QString* error) override;
    bool savePage(const QString& package, QString* error) override;
    bool isModified() const override;
    void clearPage() override;
    QTextDocument* document() const override;
    bool insertImageFiles(const QStringList& paths, QString* error) override;

    ZTImageTextView* textView() const { return mBookTextView; }

    // ---- the tools' actions
    // 0 left, 1 right, 2 centre, 3 justified.
    void controlAlignmentAction(int alignment);
    enum class Trait { Bold, Italic, Underline };
    void controlFontStyleAction(Trait trait);
    void controlFontColorAction();  // shows the colour panel with the swatch's colour
    void changeFontAction();        // shows or hides the font panel
    void insertTableAction();       // asks for rows and columns
    void insertTable(int rows, int columns);
    void makeListAction(int tag);   // 0 removes lists, 1-12 pick a marker
    void insertImageAction();       // chooses picture files
    void controlParagraphStyleAction(int index);
    void showManageParagraphsAction();
    void updateParagraphStyles();   // rebuilds the style pop-up from the styles file

    // Picks the picture files to import (a file dialog unless replaced, for tests).
    std::function<QStringList(const QString& folder)> chooseImageFiles;

    // ---- the tools, for the pane's layout and for tests
    PopUpButton* stylePopup() const { return mBookStylePopupBtn; }
    ZTColorBtn* colorButton() const { return mBookFontColorBtn; }
    Button* boldButton() const { return mBookFontBoldBtn; }
    Button* italicButton() const { return mBookFontItalicBtn; }
    Button* underlineButton() const { return mBookFontUnderlineBtn; }
    Button* alignmentButton(int alignment) const;
    ZTPushButton* fontButton() const { return mBookFontPanelBtn; }
    ZTPushButton* imageButton() const { return mBookImageToolBtn; }
    ZTPushButton* movieButton() const { return mBookMovieToolBtn; }
    ZTPushButton* moreButton() const { return mBookMoreToolBtn; }
    QMenu* moreToolsMenu() const { return mBookMoreToolsMenu; }
    QFontDialog* fontPanel() const { return mFontPanel; }
    QColorDialog* colorPanel() const { return mColorPanel; }
    QString wordCountText() const { return mWordCountText; }
    Value fontStyleArray() const { return mFontStyleArray; }

private:
    void setUpButtons();
    void setUpMenus();
    void offerHiddenTools();
    void layoutToolStrip();
    void defaultFontAttributes();
    void prepareFontAttributes();
    void textViewDidChangeSelection();
    void updateAlignmentButton(int alignment);
    void applyFont(const QFont& font);
    void applyColor(const QColor& color);

    ZTImageTextView* mBookTextView = nullptr;
    QPointer<ZTBookToolView> mToolView;
    PopUpButton* mBookStylePopupBtn = nullptr;
    QMenu* mStyleMenu = nullptr;
    ZTPushButton* mBookFontPanelBtn = nullptr;
    ZTColorBtn* mBookFontColorBtn = nullptr;
    Button* mBookFontBoldBtn = nullptr;
    Button* mBookFontItalicBtn = nullptr;
    Button* mBookFontUnderlineBtn = nullptr;
    Button* mBookLeftAlignBtn = nullptr;
    Button* mBookCenterAlignBtn = nullptr;
    Button* mBookRightAlignBtn = nullptr;
    Button* mBookJustifyAlignBtn = nullptr;
    ZTPushButton* mBookImageToolBtn = nullptr;
    ZTPushButton* mBookMovieToolBtn = nullptr;
    ZTPushButton* mBookMoreToolBtn = nullptr;
    QMenu* mBookMoreToolsMenu = nullptr;
    // The entries standing in for the tools the strip has no room for.
    QList<QAction*> mOverflowEntries;
    QPointer<QFontDialog> mFontPanel;
    QPointer<QColorDialog> mColorPanel;
    Value mFontStyleArray;
    QString mWordCountText;
    bool mFollowingText = false;  // the tools are being set from the text
    bool mCollectingRefusals = false;
    QStringList mRefusedPictures;
};
