/*
 * Builds and drives the book pane: a dark column with a tool strip, two pattern bands, and a
 * content stack that shows either the page browser (the index face) or one page in the editor (the
 * page face). The controller owns the open BookFolder and hands it to the page model, the metadata
 * panel and the export controller, the last two being made on first use. mEditPageIndex is -1 on
 * the index face and the edited page's index on the page face. Leaving a page or jumping to
 * another saves it first, and a failed save keeps the page open. Alerts and save-path choices go
 * through m_environment.
 */
#include "book/MovieBookViewController.h"
#include "platform/FilePanel.h"

#include "book/BookExportController.h"
#include "book/BookMetadataPanel.h"
#include "book/BookPageDocument.h"
#include "book/BookPageEditor.h"
#include "book/BookPageModel.h"
#include "book/BookRendering.h"
#include "book/MovieGrabber.h"
#include "book/ZTBookPatternView.h"
#include "book/ZTPageBrowserView.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"
#include "platform/WindowFrame.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The blank page the browser shows for a page that has no thumbnail yet.
void registerPageTemplate() {
    // The function-local static runs the registration only once, however many controllers are
    // made. The recipe draws a 600×800 white page with a faint border.
    static const bool registered = [] {
        NamedImage::registerRecipe(QStringLiteral("page_d_template"), QSizeF(600, 800), [](QPainter& p, const QRectF& r) {
            p.fillRect(r, Qt::white);
            p.setPen(QPen(QColor(0, 0, 0, 60), 1));
            p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
            // A few grey lines stand for the text a page will hold.
            p.setPen(QPen(QColor(0, 0, 0, 25), r.height() / 160));
            for (int i = 0; i < 12; ++i) {
                const qreal y = r.top() + r.height() * (0.12 + i * 0.06);
                // The twelve lines run from 12% of the height down in 6% steps, the last at 78%.
                // Every fourth line (i = 3, 7, 11) stops at 60% of the width; the others stop at
                // 88%.
                p.drawLine(QPointF(r.left() + r.width() * 0.12, y), QPointF(r.right() - r.width() * (i % 4 == 3 ? 0.4 : 0.12), y));
            }
        });
        return true;
    }();
    (void)registered;
}

// An image that is not found gives a null QImage, which callers test or pass on as it is.
QImage namedImage(const char* name) {
    const Image img = NamedImage::image(QString::fromLatin1(name));
    return img.isNull() ? QImage() : img.toImage();
}

QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

ZTMButton* textButton(const QString& name, const QString& title, QWidget* parent) {
    auto* button = new ZTMButton(parent);
    button->setObjectName(name);
    button->setPosition(3, false);
    button->setTitle(title);
    return button;
}

ZTMButton* imageButton(const QString& name, const char* image, const QString& tip, QWidget* parent) {
    auto* button = new ZTMButton(parent);
    button->setObjectName(name);
    button->setPosition(3, false);
    button->setButtonImage(NamedImage::image(QString::fromLatin1(image)));
    button->setToolTip(tip);
    // Image buttons have a fixed width of 36, the same width the "+" button gets in the index
    // strip.
    button->setFixedWidth(36);
    return button;
}

// The dark strips of the pane get light text.
void lightText(QWidget* w, double white = 0.9) {
    // Changes only the window-text colour, in w's own palette. The default brightness is 0.9, and
    // the word counter passes 0.8.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, Colors::white(white));
    w->setPalette(pal);
}
}  // namespace

// The page template is registered before the nib builds the browser that uses it as its fallback
// image. chooseSavePath reads mMainView only when it is called, so it can be set before the view
// exists.
MovieBookViewController::MovieBookViewController(QObject* parent) : QObject(parent) {
    registerPageTemplate();
    m_environment.alert = [](const QString& title, const QString& message, bool showCancel) {
        return ZTAlertWindow::runQuestion(title, message, showCancel);
    };
    m_environment.chooseSavePath = [this](const QString& message, const QString& folder, const QString& name) {
        return FilePanel::saveFileName(mMainView, message, folder, name, ZTLocalizedString("EpubFiles"));
    };
    MovieBookViewControllerNib();
}

MovieBookViewController::~MovieBookViewController() {
    // The panel goes first: closing it stores its place (its fields were saved by save()).
    if (mBookMetaViewWindow && mBookMetaViewWindow->isVisible())
        WindowFrame::saveFrame(mBookMetaViewWindow->geometry(), QString::fromLatin1(BookMetadataPanel::kFrameKey));
    // The panel and the export controller are released before the view they were created against
    // is deleted.
    mBookMetaViewWindow.reset();
    m_export.reset();
    // The view belongs to whoever hosts it; it goes with the pane.
    delete mMainView;
}

// Made on first request, with the view's window as parent and tell() for its messages, and then
// given the current book. Later book changes reach it through setWorkingPath.
BookMetadataPanel* MovieBookViewController::metadataPanel() {
    if (!mBookMetaViewWindow) {
        mBookMetaViewWindow = std::make_unique<BookMetadataPanel>(mMainView ? mMainView->window() : nullptr,
                                                                   [this](const QString& message) { tell(message); });
        mBookMetaViewWindow->setBook(m_book.get());
    }
    return mBookMetaViewWindow.get();
}

// Made on first request. Its hooks look up m_environment each time they are called, so an emptied
// hook makes alert return false and chooseSavePath return an empty path. openCoverPanel opens the
// metadata panel through addPageAction(0). This relies on mMainView, which the nib always creates.
BookExportController* MovieBookViewController::exportController() {
    if (!m_export) {
        BookExportController::Hooks hooks;
        hooks.alert = [this](const QString& title, const QString& message, bool cancel) {
            return m_environment.alert ? m_environment.alert(title, message, cancel) : false;
        };
        hooks.chooseSavePath = [this](const QString& message, const QString& folder, const QString& name) {
            return m_environment.chooseSavePath ? m_environment.chooseSavePath(message, folder, name) : QString();
        };
        hooks.openCoverPanel = [this] { addPageAction(0); };
        m_export = std::make_unique<BookExportController>(mMainView->window(), hooks);
    }
    return m_export.get();
}

// ---- building ----

void MovieBookViewController::MovieBookViewControllerNib() {
    mMainView = new QWidget;
    mMainView->setObjectName(QStringLiteral("movieBookPane"));
    mMainView->setAutoFillBackground(true);
    QPalette pal = mMainView->palette();
    // The pane's ground is a dark grey, which is why its labels get light text through lightText.
    pal.setColor(QPalette::Window, Colors::rgb(0.26, 0.27, 0.28));
    mMainView->setPalette(pal);
    auto* column = new QVBoxLayout(mMainView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The editor comes first: its tools go into the page tool strip.
    mBookTextView = makeBookPageEditor(mMainView).release();
    mBookTextView->setObjectName(QStringLiteral("bookPageEditor"));

    mContentToolView = new QStackedWidget(mMainView);
    mContentToolView->setObjectName(QStringLiteral("bookToolView"));
    // The detail strip is built after the editor, so it can ask the editor for its tool strip.
    mBookIndexToolView = buildIndexToolStrip();
    mBookDetailToolView = buildDetailToolStrip();
    mContentToolView->addWidget(mBookIndexToolView);
    mContentToolView->addWidget(mBookDetailToolView);
    mContentToolView->setFixedHeight(36);

    mBookTopPatternView = new ZTBookPatternView(mMainView);
    mBookTopPatternView->setObjectName(QStringLiteral("bookTopPatternView"));
    mBookTopPatternView->setBackgroundPattern(namedImage("book_m_t_pattern"));
    mBookTopPatternView->setFixedHeight(8);
    mBookBottomPatternView = new ZTBookPatternView(mMainView);
    mBookBottomPatternView->setObjectName(QStringLiteral("bookBottomPatternView"));
    mBookBottomPatternView->setBackgroundPattern(namedImage("book_m_b_pattern"));
    mBookBottomPatternView->setFixedHeight(8);

    mContentView = new QStackedWidget(mMainView);
    mContentView->setObjectName(QStringLiteral("bookContentView"));

    // Index face: the page browser.
    mBookIndexView = new QWidget;
    mBookIndexView->setObjectName(QStringLiteral("bookIndexView"));
    auto* indexLayout = new QVBoxLayout(mBookIndexView);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    mBookIndexBrowserView = new ZTPageBrowserView(mBookIndexView);
    mBookIndexBrowserView->setFallbackImage(namedImage("page_d_template"));
    // The model is a child of the controller and receives the book from setWorkingPath.
    m_model = new BookPageModel(this);
    mBookIndexBrowserView->setModel(m_model);
    indexLayout->addWidget(mBookIndexBrowserView);
    // A double-click edits the current selection; the clicked cell's index is ignored.
    connect(mBookIndexBrowserView, &ImageBrowserView::cellDoubleClicked, this, [this](int) { editPageAction(); });
    connect(mBookIndexBrowserView, &ImageBrowserView::deleteKeyPressed, this, &MovieBookViewController::deletePageAction);
    // A drag hands over the dragged rows and a target position. moveItems converts the rows to a
    // list and selects the moved pages again.
    connect(mBookIndexBrowserView, &ImageBrowserView::moveItemsRequested, this,
            [this](const QVector<int>& rows, int to) { moveItems(QList<int>(rows.begin(), rows.end()), to); });

    // Page face: chapter title over the page editor, word counter below.
    mBookDetailView = new QWidget;
    mBookDetailView->setObjectName(QStringLiteral("bookDetailView"));
    auto* detail = new QVBoxLayout(mBookDetailView);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);
    mBookTitleView = new QWidget(mBookDetailView);
    mBookTitleView->setObjectName(QStringLiteral("bookTitleView"));
    auto* titleRow = new QHBoxLayout(mBookTitleView);
    titleRow->setContentsMargins(40, 8, 40, 8);
    mBookChapterTitleField = new QLineEdit(mBookTitleView);
    mBookChapterTitleField->setObjectName(QStringLiteral("bookChapterTitleField"));
    mBookChapterTitleField->setPlaceholderText(ZTLocalizedString("EnterPageTitle"));
    titleRow->addWidget(mBookChapterTitleField);
    detail->addWidget(mBookTitleView);
    mBookTextView->setParent(mBookDetailView);
    detail->addWidget(mBookTextView, 1);
    mBookWordCountField = plainLabel(QStringLiteral("bookWordCountField"), mBookDetailView);
    mBookWordCountField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mBookWordCountField->setContentsMargins(8, 2, 8, 2);
    lightText(mBookWordCountField, 0.8);
    detail->addWidget(mBookWordCountField);
    // The editor's word-count text goes straight into the label, and its error messages are shown
    // through tell().
    connect(mBookTextView, &BookPageEditor::wordCountChanged, mBookWordCountField, &QLabel::setText);
    connect(mBookTextView, &BookPageEditor::movieToolRequested, this, &MovieBookViewController::showMovieGrabberAction);
    connect(mBookTextView, &BookPageEditor::errorOccurred, this, &MovieBookViewController::tell);
    // The editor's formatting tools (its movie-frames button among them) take the page
    // strip's free width, after the navigation.
    if (QWidget* tools = mBookTextView->toolStrip()) {
        auto* row = static_cast<QBoxLayout*>(mBookDetailToolView->layout());
        delete row->takeAt(row->indexOf(mBookMovieToolBtn) + 1);  // the stretch
        row->insertWidget(row->indexOf(mBookMovieToolBtn), tools, 1);
        mBookMovieToolBtn->hide();
    }
    // The paper ground behind the title and the page.
    const QImage paper = namedImage("book_contents_bg");
    // When the paper image is missing, the detail view keeps its default background.
    if (!paper.isNull()) {
        mBookDetailView->setAutoFillBackground(true);
        QPalette p = mBookDetailView->palette();
        p.setBrush(QPalette::Window, QBrush(paper));
        mBookDetailView->setPalette(p);
    }

    mContentView->addWidget(mBookIndexView);
    mContentView->addWidget(mBookDetailView);
    column->addWidget(mContentToolView);
    column->addWidget(mBookTopPatternView);
    column->addWidget(mContentView, 1);
    column->addWidget(mBookBottomPatternView);
    // The pane opens on the index face. Every switch of the content stack also switches the tool
    // stack, so the two stay in step.
    mContentView->setCurrentWidget(mBookIndexView);
    mContentToolView->setCurrentWidget(mBookIndexToolView);
}

QWidget* MovieBookViewController::buildIndexToolStrip() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("bookIndexToolView"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    mBookIndexAddToolBtn = textButton(QStringLiteral("bookAddButton"), QStringLiteral("+"), strip);
    mBookIndexAddToolBtn->setToolTip(ZTLocalizedString("BookAddBtnString"));
    mBookIndexAddToolBtn->setFixedWidth(36);
    mBookAddActionMenu = new QMenu(strip);
    mBookAddActionMenu->setObjectName(QStringLiteral("bookAddMenu"));
    // Tag 1 adds a page and tag 0 opens the metadata panel; addPageAction treats any tag other
    // than 0 as adding a page.
    QAction* addPage = mBookAddActionMenu->addAction(ZTLocalizedString("BookAddPage"), this, [this] { addPageAction(1); });
    addPage->setObjectName(QStringLiteral("bookAddPageItem"));
    QAction* meta = mBookAddActionMenu->addAction(ZTLocalizedString("BookShowMetadata"), this, [this] { addPageAction(0); });
    meta->setObjectName(QStringLiteral("bookShowMetadataItem"));
    connect(mBookIndexAddToolBtn, &QAbstractButton::clicked, this,
            [this] { mBookAddActionMenu->popup(mBookIndexAddToolBtn->mapToGlobal(QPoint(0, mBookIndexAddToolBtn->height()))); });

    mBookIndexEditToolBtn = textButton(QStringLiteral("bookEditButton"), ZTLocalizedString("BookEditPage"), strip);
    mBookIndexEditToolBtn->setToolTip(ZTLocalizedString("BookEditBtnString"));
    mBookGearActionMenu = new QMenu(strip);
    mBookGearActionMenu->setObjectName(QStringLiteral("bookEditMenu"));
    QAction* edit = mBookGearActionMenu->addAction(ZTLocalizedString("BookEditPage"), this, [this] { editPageAction(); });
    edit->setObjectName(QStringLiteral("bookEditPageItem"));
    QAction* del = mBookGearActionMenu->addAction(ZTLocalizedString("BookDeletePage"), this, [this] { deletePageAction(); });
    del->setObjectName(QStringLiteral("bookDeletePageItem"));
    // Editing and deleting need a selection.
    connect(mBookGearActionMenu, &QMenu::aboutToShow, this, [this, edit, del] {
        const bool any = !selectedPages().isEmpty();
        edit->setEnabled(any);
        del->setEnabled(any);
    });
    // Both menus pop up just below their own buttons, mapped to screen coordinates.
    connect(mBookIndexEditToolBtn, &QAbstractButton::clicked, this,
            [this] { mBookGearActionMenu->popup(mBookIndexEditToolBtn->mapToGlobal(QPoint(0, mBookIndexEditToolBtn->height()))); });

    mBookIndexSummaryField = plainLabel(QStringLiteral("bookSummaryField"), strip);
    QFont bold = mBookIndexSummaryField->font();
    bold.setPixelSize(10);
    bold.setBold(true);
    mBookIndexSummaryField->setFont(bold);
    lightText(mBookIndexSummaryField);

    mBookIndexZoomSlider = new QSlider(Qt::Horizontal, strip);
    mBookIndexZoomSlider->setObjectName(QStringLiteral("bookZoomSlider"));
    mBookIndexZoomSlider->setToolTip(ZTLocalizedString("BookZoom"));
    // 0.5 to 0.98 in hundredths.
    mBookIndexZoomSlider->setRange(50, 98);
    // The value is set before the connection below, so it sends nothing to zoomAction and the
    // browser keeps its own starting zoom.
    mBookIndexZoomSlider->setValue(50);
    mBookIndexZoomSlider->setFixedWidth(120);
    connect(mBookIndexZoomSlider, &QSlider::valueChanged, this, &MovieBookViewController::zoomAction);

    mBookGenerateBtn = textButton(QStringLiteral("bookGenerateButton"), ZTLocalizedString("BookGenerate"), strip);
    // Generate stays disabled until updateSummary sees at least one page.
    mBookGenerateBtn->setEnabled(false);
    connect(mBookGenerateBtn, &QAbstractButton::clicked, this, &MovieBookViewController::generateAction);

    row->addWidget(mBookIndexAddToolBtn);
    row->addWidget(mBookIndexEditToolBtn);
    row->addSpacing(12);
    row->addWidget(mBookIndexSummaryField, 1);
    row->addWidget(mBookIndexZoomSlider);
    row->addSpacing(12);
    row->addWidget(mBookGenerateBtn);
    return strip;
}

QWidget* MovieBookViewController::buildDetailToolStrip() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("bookDetailToolView"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    mBookBackBtn = textButton(QStringLiteral("bookBackButton"), ZTLocalizedString("Back"), strip);
    // Back saves the open page and returns to the index face. Previous and next go through
    // jumpPageAction, which also saves first.
    connect(mBookBackBtn, &QAbstractButton::clicked, this, &MovieBookViewController::showPageThumbnailViewAction);
    mBookPrevPageBtn = imageButton(QStringLiteral("bookPrevPageButton"), "sbackward", ZTLocalizedString("BookPrevPage"), strip);
    connect(mBookPrevPageBtn, &QAbstractButton::clicked, this, [this] { jumpPageAction(false); });
    mBookNextPageBtn = imageButton(QStringLiteral("bookNextPageButton"), "sforward", ZTLocalizedString("BookNextPage"), strip);
    connect(mBookNextPageBtn, &QAbstractButton::clicked, this, [this] { jumpPageAction(true); });
    mBookPageIndexField = plainLabel(QStringLiteral("bookPageIndexField"), strip);
    lightText(mBookPageIndexField);
    mBookMovieToolBtn = imageButton(QStringLiteral("bookMovieToolButton"), "18x18_moviebook", ZTLocalizedString("BookMovieTool"), strip);
    connect(mBookMovieToolBtn, &QAbstractButton::clicked, this, &MovieBookViewController::showMovieGrabberAction);

    row->addWidget(mBookBackBtn);
    row->addWidget(mBookPrevPageBtn);
    row->addWidget(mBookNextPageBtn);
    row->addSpacing(8);
    row->addWidget(mBookMovieToolBtn);
    // An editor with its own tools brings its own movie-frames button.
    if (QWidget* tools = mBookTextView ? mBookTextView->toolStrip() : nullptr) {
        row->insertWidget(row->indexOf(mBookMovieToolBtn), tools, 1);
        mBookMovieToolBtn->hide();
    }
    // The stretch pushes the page-index label to the right end of the strip.
    row->addStretch(1);
    row->addWidget(mBookPageIndexField);
    return strip;
}

// ---- opening ----

void MovieBookViewController::setWorkingPath(const QString& path) {
    mWorkingPath = path;
    // An empty path closes the book: the panel, the book and the model all drop it, and the
    // summary shows zero pages.
    if (path.isEmpty()) {
        if (mBookMetaViewWindow)
            mBookMetaViewWindow->setBook(nullptr);
        m_book.reset();
        m_model->setBook(nullptr);
        updateSummary();
        return;
    }
    // A book that fails to open is still installed and shown. Its errors are told only after the
    // first page has been selected and the browser focused.
    m_book = std::make_unique<BookFolder>(path);
    const bool ok = m_book->open();
    m_model->setBook(m_book.get());
    if (mBookMetaViewWindow)
        mBookMetaViewWindow->setBook(m_book.get());
    updateSummary();
    if (m_book->pageCount() > 0)
        selectPage(0);
    mBookIndexBrowserView->setFocus();
    if (!ok)
        tell(ZTLocalizedString("BookOpenErr").arg(m_book->errors().join(QLatin1Char('\n'))));
}

// Messages appear as alerts without a cancel button. Without an alert hook they are dropped.
void MovieBookViewController::tell(const QString& message) {
    if (m_environment.alert)
        m_environment.alert(ZTLocalizedString("Alert"), message, false);
}

// ---- the page list ----

QList<int> MovieBookViewController::selectedPages() const {
    const QVector<int> rows = mBookIndexBrowserView->selectionIndexes();
    return QList<int>(rows.begin(), rows.end());
}

void MovieBookViewController::selectPage(int index) {
    mBookIndexBrowserView->setSelectionIndexes({index}, false);
    mBookIndexBrowserView->scrollIndexToVisible(index);
}

void MovieBookViewController::updateSummary() {
    // For example, a book of 3 pages shows PageInfo with 3 and enables Generate. No book counts as
    // 0 pages and disables it.
    const int count = m_book ? m_book->pageCount() : 0;
    mBookIndexSummaryField->setText(ZTLocalizedString("PageInfo").arg(count));
    mBookGenerateBtn->setEnabled(count > 0);
}

void MovieBookViewController::addPageAction(int tag) {
    if (!m_book)
        return;
    // Tag 0 opens the metadata panel. Any other tag adds a page and then selects the last page. A
    // failed add is told and changes nothing on screen.
    if (tag == 0) {
        metadataPanel()->openPanel(mMainView);
        return;
    }
    QString error;
    if (!m_book->addPage(&error)) {
        tell(ZTLocalizedString("BookSaveErr").arg(error));
        return;
    }
    m_model->pagesChanged();
    updateSummary();
    selectPage(m_book->pageCount() - 1);
}

void MovieBookViewController::deletePageAction() {
    const QList<int> pages = selectedPages();
    // Nothing is deleted while isShowingPage() is true, and nothing is deleted unless an alert
    // hook exists and the user confirms.
    if (!m_book || pages.isEmpty() || isShowingPage())
        return;
    if (!m_environment.alert || !m_environment.alert(ZTLocalizedString("Alert"), ZTLocalizedString("RemovePageMsg"), true))
        return;
    m_book->removePages(pages);
    m_model->pagesChanged();
    updateSummary();
}

void MovieBookViewController::moveItems(const QList<int>& rows, int to) {
    if (!m_book || rows.isEmpty())
        return;
    // The rows are sorted once, and the same sorted list goes to both orderAfterMove and
    // movePages. The new order is computed before the move.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    const QList<int> order = BookFolder::orderAfterMove(m_book->pageCount(), sorted, to);
    m_book->movePages(sorted, to);
    m_model->pagesChanged();
    // The moved pages stay selected where they now stand.
    QVector<int> selection;
    // The code treats order[i] as the old index of the page now at position i, so every position
    // holding one of the moved pages is selected again.
    for (int i = 0; i < order.size(); ++i)
        if (sorted.contains(order[i]))
            selection << i;
    mBookIndexBrowserView->setSelectionIndexes(selection, false);
}

void MovieBookViewController::zoomAction(int sliderValue) {
    // For example, slider value 75 sets a zoom of 0.75.
    mBookIndexBrowserView->setZoomValue(sliderValue / 100.0);
}

// ---- the page face ----

void MovieBookViewController::editPageAction() {
    const QList<int> pages = selectedPages();
    if (!m_book || pages.isEmpty())
        return;
    // Only the first selected page is opened. The page is loaded by loadEditedPage, which runs
    // through updatePrevAndNextButtons.
    mEditPageIndex = pages.first();
    mContentView->setCurrentWidget(mBookDetailView);
    mContentToolView->setCurrentWidget(mBookDetailToolView);
    updatePrevAndNextButtons();
    mBookTextView->setFocus();
}

void MovieBookViewController::loadEditedPage() {
    const QString package = m_book->contentPath(mEditPageIndex);
    QString error;
    // A page whose package does not exist yet is first written empty, so the editor has something
    // to load. A failed write is told, and loading is still tried.
    if (!QFileInfo::exists(package) && !BookPageDocument::writeEmpty(package, &error))
        tell(ZTLocalizedString("BookSaveErr").arg(error));
    if (!mBookTextView->loadPage(package, &error))
        tell(ZTLocalizedString("BookOpenErr").arg(error));
    mBookChapterTitleField->setText(m_book->chapterTitle(mEditPageIndex));
}

void MovieBookViewController::updatePrevAndNextButtons() {
    if (!m_book || mEditPageIndex < 0)
        return;
    const int n = m_book->pageCount();
    const int i = mEditPageIndex;
    // Buttons at either end are hidden as well as disabled; for example, page 1 of 3 shows only
    // Next. This method also loads the page, so every caller that moves mEditPageIndex gets the
    // page shown.
    const bool hasPrev = i > 0;
    const bool hasNext = i < n - 1;
    mBookPrevPageBtn->setEnabled(hasPrev);
    mBookPrevPageBtn->setVisible(hasPrev);
    mBookNextPageBtn->setEnabled(hasNext);
    mBookNextPageBtn->setVisible(hasNext);
    loadEditedPage();
    mBookPageIndexField->setText(ZTLocalizedString("PageIndex").arg(QString::number(i + 1), QString::number(n)));
}

void MovieBookViewController::jumpPageAction(bool next) {
    if (!m_book || mEditPageIndex < 0)
        return;
    const int n = m_book->pageCount();
    const int i = mEditPageIndex;
    if (!saveBookAtIndex(i))
        return;  // the page stays open rather than losing the edits
    // Wraps around: next from the last page goes to 0, and previous from page 0 goes to n - 1. For
    // example, with n = 4, next from index 3 gives 0.
    mEditPageIndex = next ? (i + 1 >= n ? 0 : i + 1) : (i < 1 ? n - 1 : i - 1);
    selectPage(mEditPageIndex);
    updatePrevAndNextButtons();
}

void MovieBookViewController::showPageThumbnailViewAction() {
    // A failed save keeps the page face open. Otherwise the edited page is selected in the browser
    // before mEditPageIndex returns to -1 and the editor is emptied.
    if (mEditPageIndex >= 0 && !saveBookAtIndex(mEditPageIndex))
        return;
    mContentView->setCurrentWidget(mBookIndexView);
    mContentToolView->setCurrentWidget(mBookIndexToolView);
    if (mEditPageIndex >= 0)
        selectPage(mEditPageIndex);
    mEditPageIndex = -1;
    mBookTextView->clearPage();
    mBookIndexBrowserView->setFocus();
}

// ---- saving ----

bool MovieBookViewController::chapterTitleChanged(int index) const {
    const QString title = mBookChapterTitleField->text().trimmed();
    // An empty field counts as the localized "Untitled", so clearing the field of a page already
    // titled "Untitled" is no change.
    return m_book->chapterTitle(index) != (title.isEmpty() ? ZTLocalizedString("Untitled") : title);
}

bool MovieBookViewController::holdsUnwrittenEdits() const {
    if (!m_book)
        return false;
    if (m_book->holdsUnwrittenChanges() || (mBookMetaViewWindow && mBookMetaViewWindow->holdsUnwrittenFields()))
        return true;
    // The open page counts only when mEditPageIndex is a valid index into the book.
    const bool pageOpen = mEditPageIndex >= 0 && mEditPageIndex < m_book->pageCount();
    return pageOpen && (mBookTextView->isModified() || chapterTitleChanged(mEditPageIndex));
}

bool MovieBookViewController::saveBookAtIndex(int index) {
    // Having nothing to save counts as success, so callers carry on.
    if (!m_book || index < 0 || index >= m_book->pageCount())
        return true;
    // A changed title is handed to the book and the model is told, even when the page text itself
    // is unchanged.
    if (chapterTitleChanged(index)) {
        m_book->setChapterTitle(index, mBookChapterTitleField->text().trimmed());
        m_model->pagesChanged();
    }
    // The editor knows whether the user changed the page; an unchanged page is left as
    // it is on disk, thumbnail and all.
    if (!mBookTextView->isModified())
        return true;
    const QString package = m_book->contentPath(index);
    QString error;
    if (!mBookTextView->savePage(package, &error)) {
        tell(ZTLocalizedString("BookSaveErr").arg(error));
        return false;
    }
    // A failed thumbnail is told, but the method still returns true so navigation goes on. The
    // model hears of a new thumbnail only when one was written.
    if (!BookRendering::writePageThumbnail(package, m_book->thumbPath(index), &error)) {
        tell(ZTLocalizedString("BookSaveErr").arg(error));
        return true;  // the page itself is safe
    }
    m_model->thumbnailChanged(index);
    return true;
}

void MovieBookViewController::saveBookLibrary() {
    if (!m_book)
        return;
    // The open page is saved first, but a failure there does not stop the book list from being
    // written.
    if (mEditPageIndex >= 0)
        saveBookAtIndex(mEditPageIndex);
    QString error;
    if (!m_book->saveBookList(&error)) {
        tell(ZTLocalizedString("BookSaveErr").arg(error));
        return;
    }
    // The book thumbnail is made from the first page's content, or from an empty path when the
    // book has no pages.
    const QString first = m_book->pageCount() > 0 ? m_book->contentPath(0) : QString();
    if (!BookRendering::writeBookThumbnail(m_book->path(), first, &error))
        tell(ZTLocalizedString("BookSaveErr").arg(error));
}

void MovieBookViewController::saveBookMetaData() {
    // The panel's fields are the metadata being edited; without the panel the book's
    // metadata is as it was read.
    if (mBookMetaViewWindow)
        mBookMetaViewWindow->saveBookMetaData();
}

void MovieBookViewController::saveBookInformation() {
    // The panel's fields are stored before the book list and thumbnails are written.
    saveBookMetaData();
    saveBookLibrary();
}

void MovieBookViewController::showMovieGrabberAction() {
    if (!m_book)
        return;
    MovieGrabber* grabber = MovieGrabber::sharedController();
    // Each call gives the grabber this pane's alert hook and this book's shots folder.
    grabber->setAlert(m_environment.alert);
    grabber->showWindow();
    grabber->setMovieArray(mBookMovieArray, m_book->path() + QStringLiteral("/shots"));
}

void MovieBookViewController::generateAction() {
    if (!m_book || m_book->pageCount() == 0)
        return;
    // The panel closes (storing its fields) and the book is saved, so the export
    // takes what the user sees.
    if (mBookMetaViewWindow && mBookMetaViewWindow->isVisible())
        mBookMetaViewWindow->closePanel();
    saveBookLibrary();
    // generate() receives the book just saved. exportController() makes the controller on first
    // use.
    exportController()->generate(*m_book);
}
