/*
 * A floating tool window whose two tabs share one stacked widget, with the cover page at index 0
 * and the metadata form at index 1. setBook() fills the fields from the book's in-memory metadata;
 * saveBookMetaData() copies them back and writes metadata.plist, and closeEvent() calls it before
 * storing the window's frame. A drop in the cover well reaches imageDidChanged(), which writes the
 * cover file, while updateCoverImageData() reads that file back when the panel opens. Failures
 * reach the user only through the `tell` callback.
 */
#include "book/BookMetadataPanel.h"

#include "book/BookFolder.h"
#include "book/BookImages.h"
#include "book/BookRendering.h"

#include "platform/WindowFrame.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTProHeaderTabButton.h"
#include "views/ZTScaleImageView.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Labels are plain text, 10 pixels high and right-aligned against their fields.
QLabel* fieldLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(ZTLocalizedString(key), parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
}  // namespace

BookMetadataPanel::BookMetadataPanel(QWidget* parent, std::function<void(const QString&)> tell)
    : QWidget(parent, Qt::Tool), m_tell(std::move(tell)) {
    setObjectName(QStringLiteral("bookMetaViewWindow"));
    setWindowTitle(ZTLocalizedString("BookMetaWindowTitle"));
    resize(380, 470);
    auto* column = new QVBoxLayout(this);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    mBookCoverTabBtn = new ZTProHeaderTabButton(this);
    mBookCoverTabBtn->setObjectName(QStringLiteral("bookCoverTabButton"));
    mBookCoverTabBtn->setText(ZTLocalizedString("BookCoverImage"));
    mBookMetaTabBtn = new ZTProHeaderTabButton(this);
    mBookMetaTabBtn->setObjectName(QStringLiteral("bookMetaTabButton"));
    mBookMetaTabBtn->setText(ZTLocalizedString("BookMetadata"));
    for (ZTProHeaderTabButton* b : {mBookCoverTabBtn, mBookMetaTabBtn}) {
        b->setFixedHeight(27);
        tabs->addWidget(b, 1);
    }
    connect(mBookCoverTabBtn, &QAbstractButton::clicked, this, [this] { exchangeMetaViewAction(CoverTab); });
    connect(mBookMetaTabBtn, &QAbstractButton::clicked, this, [this] { exchangeMetaViewAction(MetadataTab); });
    column->addLayout(tabs);

    mBookMetaContentView = new QStackedWidget(this);
    mBookMetaCoverView = new QWidget;
    auto* cover = new QVBoxLayout(mBookMetaCoverView);
    mBookCoverImageView = new ZTScaleImageView(mBookMetaCoverView);
    mBookCoverImageView->setObjectName(QStringLiteral("bookCoverWell"));
    mBookCoverImageView->setGuideString(ZTLocalizedString("BookCoverGuide"));
    // A drop in the well calls imageDidChanged(), which writes the cover file at once.
    mBookCoverImageView->setDelegate([this](ZTScaleImageView*) { imageDidChanged(); });
    mBookCoverImageInfoField = new QLabel(mBookMetaCoverView);
    mBookCoverImageInfoField->setObjectName(QStringLiteral("bookCoverInfoField"));
    mBookCoverImageInfoField->setTextFormat(Qt::PlainText);
    cover->addWidget(mBookCoverImageView, 1);
    cover->addWidget(mBookCoverImageInfoField);

    mBookMetadataView = new QWidget;
    auto* form = new QFormLayout(mBookMetadataView);
    auto line = [this](const char* name) {
        auto* field = new QLineEdit(mBookMetadataView);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    mBookMetadataTitleField = line("bookMetaTitleField");
    mBookMetadataAuthorField = line("bookMetaAuthorField");
    mBookMetadataPublisherField = line("bookMetaPublisherField");
    mBookMetadatacopyrightField = line("bookMetaCopyrightField");
    mBookMetadataPublishDatePicker = new QDateEdit(mBookMetadataView);
    mBookMetadataPublishDatePicker->setObjectName(QStringLiteral("bookMetaDatePicker"));
    mBookMetadataPublishDatePicker->setCalendarPopup(true);
    mBookMetadataGenreField = line("bookMetaGenreField");
    mBookMetadataCommentsField = new QPlainTextEdit(mBookMetadataView);
    mBookMetadataCommentsField->setObjectName(QStringLiteral("bookMetaCommentsField"));
    form->addRow(fieldLabel("BookMetaTitle", mBookMetadataView), mBookMetadataTitleField);
    form->addRow(fieldLabel("BookMetaAuthor", mBookMetadataView), mBookMetadataAuthorField);
    form->addRow(fieldLabel("BookMetaPublisher", mBookMetadataView), mBookMetadataPublisherField);
    form->addRow(fieldLabel("BookMetaCopyright", mBookMetadataView), mBookMetadatacopyrightField);
    form->addRow(fieldLabel("BookMetaPublicationDate", mBookMetadataView), mBookMetadataPublishDatePicker);
    form->addRow(fieldLabel("BookMetaGenre", mBookMetadataView), mBookMetadataGenreField);
    form->addRow(fieldLabel("BookMetaDescription", mBookMetadataView), mBookMetadataCommentsField);

    // The cover page is added first, so it is index 0 of the stack and the metadata form is index
    // 1.
    mBookMetaContentView->addWidget(mBookMetaCoverView);
    mBookMetaContentView->addWidget(mBookMetadataView);
    column->addWidget(mBookMetaContentView, 1);
    // Sets both tab buttons and shows the cover page from the start.
    exchangeMetaViewAction(CoverTab);
}

void BookMetadataPanel::setBook(BookFolder* book) {
    m_book = book;
    updateMetaInfoData();
}

void BookMetadataPanel::updateMetaInfoData() {
    // Without a book the fields show the defaults: empty texts and today's date.
    const Value meta = m_book ? m_book->metadata() : BookFolder::defaultMetadata();
    mBookMetadataTitleField->setText(meta["title"].toString());
    mBookMetadataAuthorField->setText(meta["creator"].toString());
    mBookMetadataPublisherField->setText(meta["publisher"].toString());
    mBookMetadatacopyrightField->setText(meta["copyright"].toString());
    const QDateTime date = meta["date"].toDate();
    // An invalid stored date shows today; holdsUnwrittenFields() uses the same fallback, so an
    // untouched picker is not taken for an edit.
    mBookMetadataPublishDatePicker->setDate(date.isValid() ? date.date() : QDate::currentDate());
    mBookMetadataGenreField->setText(meta["genre"].toString());
    mBookMetadataCommentsField->setPlainText(meta["description"].toString());
}

bool BookMetadataPanel::holdsUnwrittenFields() const {
    // A hidden panel, or one without a book, holds no edits.
    if (!m_book || !isVisible())
        return false;
    const Value meta = m_book->metadata();
    const QDateTime date = meta["date"].toDate();
    return mBookMetadataTitleField->text() != meta["title"].toString() ||
           mBookMetadataAuthorField->text() != meta["creator"].toString() ||
           mBookMetadataPublisherField->text() != meta["publisher"].toString() ||
           mBookMetadatacopyrightField->text() != meta["copyright"].toString() ||
           mBookMetadataPublishDatePicker->date() != (date.isValid() ? date.date() : QDate::currentDate()) ||
           mBookMetadataGenreField->text() != meta["genre"].toString() ||
           mBookMetadataCommentsField->toPlainText() != meta["description"].toString();
}

bool BookMetadataPanel::saveBookMetaData() {
    if (!m_book)
        return true;
    // Starts from the book's metadata so keys the panel does not show are kept.
    Value meta = m_book->metadata();
    meta.set(QStringLiteral("title"), mBookMetadataTitleField->text());
    meta.set(QStringLiteral("creator"), mBookMetadataAuthorField->text());
    meta.set(QStringLiteral("publisher"), mBookMetadataPublisherField->text());
    meta.set(QStringLiteral("copyright"), mBookMetadatacopyrightField->text());
    // The date picker holds a day; the time of day stays as it was stored.
    const QDateTime old = meta["date"].toDate();
    // When no valid date was stored, noon is the time of day used.
    meta.set(QStringLiteral("date"), QDateTime(mBookMetadataPublishDatePicker->date(), old.isValid() ? old.time() : QTime(12, 0)));
    meta.set(QStringLiteral("genre"), mBookMetadataGenreField->text());
    meta.set(QStringLiteral("description"), mBookMetadataCommentsField->toPlainText());
    // The book takes the fields even when the write below fails, and they then stay marked
    // unwritten in it.
    m_book->setMetadata(meta);
    QString error;
    if (!m_book->saveMetadata(&error)) {
        if (m_tell)
            m_tell(ZTLocalizedString("BookSaveErr").arg(error));
        return false;
    }
    return true;
}

void BookMetadataPanel::openPanel(QWidget* pane) {
    if (!m_book)
        return;
    // A stored frame is used as it is; the minimum size hint goes to the lookup with the key.
    if (const std::optional<QRect> frame = WindowFrame::storedFrame(QString::fromLatin1(kFrameKey), minimumSizeHint())) {
        setGeometry(*frame);
    } else if (pane && pane->window()) {
        // No place of the user's: beside the main window, clear of the book pane, whose
        // Generate button the user is sent back to once the cover is dropped. (A window's
        // position is its frame's; before the first showing its title bar is the style's.)
        QWidget* host = pane->window();
        // Falls back to the primary screen, then to a fixed 1280 x 800 area when no screen is
        // known.
        const QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        // The border is the frame size minus the client size; before the first showing both are
        // equal, so the style's title bar height is used instead.
        QSize border = frameGeometry().size() - geometry().size();
        if (border.isNull())
            border = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        // The pane's rectangle, mapped to screen coordinates, is the area the new place keeps
        // clear of.
        const QRect place = WindowFrame::besideWindow(size() + border, host->frameGeometry(), area,
                                                      {QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size())});
        // resize() takes the client size, so the border comes off, while move() places the frame's
        // top left corner.
        resize(place.size() - border);
        move(place.topLeft());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width(), area.top());
    }
    // A panel already shown is only placed again; reloading the cover, showing and going to the
    // cover tab happen only when it was hidden.
    if (isVisible())
        return;
    updateCoverImageData();
    show();
    raise();
    exchangeMetaViewAction(CoverTab);
}

void BookMetadataPanel::exchangeMetaViewAction(Tab tab) {
    mBookCoverTabBtn->setButtonMode(0, tab == CoverTab, false);
    mBookMetaTabBtn->setButtonMode(2, tab == MetadataTab, true);
    mBookMetaContentView->setCurrentWidget(tab == CoverTab ? mBookMetaCoverView : mBookMetadataView);
}

BookMetadataPanel::Tab BookMetadataPanel::currentTab() const {
    // The tab is read from the stacked widget's current page, so it matches whatever
    // exchangeMetaViewAction() last showed.
    return mBookMetaContentView->currentWidget() == mBookMetaCoverView ? CoverTab : MetadataTab;
}

void BookMetadataPanel::closePanel() {
    // Only a visible panel is closed, so a hidden one does not run closeEvent() and write its
    // fields again.
    if (isVisible())
        close();
}

void BookMetadataPanel::closeEvent(QCloseEvent* event) {
    // The fields are saved before the frame, and the close is accepted even when saving failed,
    // the user having been told through `tell`.
    saveBookMetaData();
    WindowFrame::saveFrame(geometry(), QString::fromLatin1(kFrameKey));
    event->accept();
}

void BookMetadataPanel::updateCoverImageData() {
    // No book or no cover file clears the info line; the well keeps whatever picture it showed.
    if (!m_book || !QFileInfo::exists(m_book->coverPath())) {
        mBookCoverImageInfoField->clear();
        return;
    }
    QString error;
    const QImage cover = BookImages::load(m_book->coverPath(), &error);
    // A refused or unreadable picture leaves its message in the info line and the well unchanged.
    if (cover.isNull()) {
        mBookCoverImageInfoField->setText(error);
        return;
    }
    mBookCoverImageView->setImage(cover);
    // The line gives the stored cover's size and the size it is fitted to for export.
    mBookCoverImageInfoField->setText(BookRendering::coverSizeLine(cover.size(), BookImages::fittedSize(cover.size())));
}

void BookMetadataPanel::imageDidChanged() {
    const QImage picture = mBookCoverImageView->image();
    if (picture.isNull() || !m_book) {
        mBookCoverImageInfoField->clear();
        return;
    }
    // The line compares the dropped picture with the fixed size of the cover file written next.
    mBookCoverImageInfoField->setText(BookRendering::coverSizeLine(picture.size(), BookRendering::kCoverSize));
    QString error;
    // A failed write is reported through `tell`; the well still shows the dropped picture.
    if (!BookRendering::writeCover(picture, m_book->coverPath(), &error) && m_tell)
        m_tell(ZTLocalizedString("BookCoverErr").arg(error));
}
