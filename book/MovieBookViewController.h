#pragma once
// The book pane: the content pane hosts it while a movie book is open. Two faces share
// its workspace: the index face (the page browser with its zoom, page summary, the add,
// edit and generate buttons) and the page face (one page in the page editor, with its
// chapter title, previous/next buttons, page counter and word counter). It owns the
// book folder while the book is open, the metadata panel and the export of the book.
//
// Saving: a page is written when it is left (back, previous, next) and only when the
// editor says it changed; the page list, the book thumbnail and the metadata when the
// content pane asks (save(): before closing the pane and before each library save).
// Every write that fails is told to the user; nothing is lost quietly.
#include "book/BookFolder.h"
#include "library/ZTItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class BookExportController;
class BookMetadataPanel;
class BookPageEditor;
class BookPageModel;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QStackedWidget;
class ZTBookPatternView;
class ZTMButton;
class ZTPageBrowserView;

class MovieBookViewController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Runs an alert; answers whether OK ended it.
        std::function<bool(const QString& title, const QString& message, bool showCancel)> alert;
        // The save panel: answers the chosen path ("" for Cancel).
        std::function<QString(const QString& message, const QString& folder, const QString& proposedName)> chooseSavePath;
    };

    explicit MovieBookViewController(QObject* parent = nullptr);
    ~MovieBookViewController() override;

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }
    const Environment& environment() const { return m_environment; }

    QWidget* view() const { return mMainView; }

    // Opens the book in `path` (the book node's folder).
    void setWorkingPath(const QString& path);
    QString workingPath() const { return mWorkingPath; }
    void setBookMovieArray(const QList<ZTItem>& movies) { mBookMovieArray = movies; }
    QList<ZTItem> bookMovieArray() const { return mBookMovieArray; }
    BookFolder* book() const { return m_book.get(); }

    // ---- actions ----
    void addPageAction(int tag);  // 0: the metadata panel; anything else: a new page
    void editPageAction();
    void deletePageAction();
    void showPageThumbnailViewAction();
    void jumpPageAction(bool next);
    void zoomAction(int sliderValue);
    void showMovieGrabberAction();
    void generateAction();
    // Reorders pages (the browser's drag): the rows move before `to`.
    void moveItems(const QList<int>& rows, int to);

    // Stores the open page, the page list, the book thumbnail and the metadata.
    void saveBookInformation();
    bool saveBookAtIndex(int index);
    // Whether the book holds an edit not yet written: the open page, its chapter title,
    // the page list or the metadata (its panel's fields too). Quick, and reads no file.
    bool holdsUnwrittenEdits() const;

    int editPageIndex() const { return mEditPageIndex; }
    bool isShowingPage() const { return mEditPageIndex >= 0; }

    // Parts of the faces, for the tests and the user's eyes.
    ZTPageBrowserView* pageBrowser() const { return mBookIndexBrowserView; }
    BookPageModel* pageModel() const { return m_model; }
    BookPageEditor* pageEditor() const { return mBookTextView; }
    QLineEdit* chapterTitleField() const { return mBookChapterTitleField; }
    QLabel* summaryField() const { return mBookIndexSummaryField; }
    QLabel* pageIndexField() const { return mBookPageIndexField; }
    QLabel* wordCountField() const { return mBookWordCountField; }
    ZTMButton* prevPageButton() const { return mBookPrevPageBtn; }
    ZTMButton* nextPageButton() const { return mBookNextPageBtn; }
    ZTMButton* backButton() const { return mBookBackBtn; }
    ZTMButton* generateButton() const { return mBookGenerateBtn; }
    ZTMButton* addButton() const { return mBookIndexAddToolBtn; }
    ZTMButton* editButton() const { return mBookIndexEditToolBtn; }
    ZTMButton* movieToolButton() const { return mBookMovieToolBtn; }
    QMenu* addMenu() const { return mBookAddActionMenu; }
    QMenu* editMenu() const { return mBookGearActionMenu; }
    QSlider* zoomSlider() const { return mBookIndexZoomSlider; }
    BookMetadataPanel* metadataPanel();
    BookExportController* exportController();

private:
    // Builds the pane's widgets.
    void MovieBookViewControllerNib();
    QWidget* buildIndexToolStrip();
    QWidget* buildDetailToolStrip();
    void updateSummary();
    void updatePrevAndNextButtons();
    void loadEditedPage();
    QList<int> selectedPages() const;
    void selectPage(int index);
    void saveBookLibrary();
    void saveBookMetaData();
    void tell(const QString& message);
    // Whether the chapter title field says other than page `index` of the book.
    bool chapterTitleChanged(int index) const;

    QWidget* mMainView = nullptr;
    QMenu* mBookAddActionMenu = nullptr;
    QMenu* mBookGearActionMenu = nullptr;
    QStackedWidget* mContentView = nullptr;
    QStackedWidget* mContentToolView = nullptr;
    QWidget* mBookIndexView = nullptr;
    QWidget* mBookIndexToolView = nullptr;
    ZTMButton* mBookIndexAddToolBtn = nullptr;
    ZTMButton* mBookIndexEditToolBtn = nullptr;
    QLabel* mBookIndexSummaryField = nullptr;
    QSlider* mBookIndexZoomSlider = nullptr;
    ZTPageBrowserView* mBookIndexBrowserView = nullptr;
    QWidget* mBookDetailView = nullptr;
    QWidget* mBookDetailToolView = nullptr;
    ZTMButton* mBookBackBtn = nullptr;
    ZTMButton* mBookPrevPageBtn = nullptr;
    ZTMButton* mBookNextPageBtn = nullptr;
    ZTMButton* mBookMovieToolBtn = nullptr;
    QLabel* mBookPageIndexField = nullptr;
    ZTBookPatternView* mBookTopPatternView = nullptr;
    ZTBookPatternView* mBookBottomPatternView = nullptr;
    QWidget* mBookTitleView = nullptr;
    QLineEdit* mBookChapterTitleField = nullptr;
    BookPageEditor* mBookTextView = nullptr;
    QLabel* mBookWordCountField = nullptr;
    ZTMButton* mBookGenerateBtn = nullptr;

    QString mWorkingPath;
    QList<ZTItem> mBookMovieArray;
    int mEditPageIndex = -1;

    Environment m_environment;
    std::unique_ptr<BookFolder> m_book;
    BookPageModel* m_model = nullptr;
    std::unique_ptr<BookMetadataPanel> mBookMetaViewWindow;
    std::unique_ptr<BookExportController> m_export;
};
