/*
 * A row in a collection that edits one element of the trailer's web page, held as the dictionary
 * m_element. The element's "kind", read once, decides what buildEditor makes: header and footer
 * rows get only a strip view, while title, poster, movie, storyboard and custom rows get a grid of
 * fields, text views, check boxes, a poster image or a thumbnail-width popup. Edits write straight
 * into m_element and emit elementChanged. updateContent recolours the widgets for the element's
 * theme and refills them from the dictionary, and m_filling keeps that refill from being taken
 * back as edits. Presses inside the editors are passed on as pressed, a left drag emits
 * dragRequested, and htmlString renders the element with the folder item's movie facts.
 */
#include "trailer/MovieTrailerWebItem.h"

#include "platform/SafeImageReader.h"
#include "trailer/MovieTrailerTemplateViews.h"
#include "trailer/TrailerPageMarkup.h"
#include "trailer/TrailerFolder.h"

#include "platform/graphics/NamedImage.h"
#include "controls/PopUpButton.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTProCheckboxButton.h"
#include "utilities/ZTWebElements.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both ways: to build popup titles such as "160 pixels" and, in changeStatusAction, to cut
// the number back out of a title.
const QString kPixels = QStringLiteral(" pixels");

// The thin frame around a field, in the theme's border colour.
class ElementBox : public QWidget {
public:
    // A plain widget that only paints a rounded one-pixel outline, with a 3-pixel corner radius,
    // around whatever layout it holds.
    explicit ElementBox(QWidget* parent) : QWidget(parent) {}
    void setBorderColor(const QColor& color) {
        m_color = color;
        update();
    }
    QColor borderColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(m_color, 1.0));
        p.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the antialiased 1-pixel pen falls on pixel centres inside the
        // widget rather than being clipped at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    // Black at alpha 51 of 255 (about 20%) until updateStyleIndex sets the theme's border colour.
    QColor m_color = QColor(0, 0, 0, 51);
};

// Works on a copy, so the font of the widget passed as base is left unchanged.
QFont pointFont(const QFont& base, int points, bool bold) {
    QFont f = base;
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Text, window text and placeholder all follow one colour, with the placeholder at 45% opacity.
// The transparent base lets the template view's background show through the field.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::WindowText, color);
    QColor placeholder = color;
    placeholder.setAlphaF(0.45f);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    pal.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(pal);
}

}  // namespace

// The widths the storyboard popup offers; fillFields appends the element's own width when it is
// not one of these.
QList<int> MovieTrailerWebItem::thumbnailWidths() { return {80, 100, 120, 150, 160, 200, 240, 320}; }

// buildEditor has to run before updateContent, because updateContent colours and fills the widgets
// that buildEditor creates. folder may be null; fillFields and htmlString then use facts built
// without an item.
MovieTrailerWebItem::MovieTrailerWebItem(const Value& element, const TrailerFolder* folder, QWidget* parent)
    : CollectionItemView(parent), m_element(element), m_folder(folder) {
    setObjectName(QStringLiteral("movieTrailerWebItem"));
    mCurrentType = m_element["kind"].toString();
    buildEditor();
    updateContent();
}

// buildEditor sets exactly one of the three views, so this returns the header or footer strip for
// those kinds and the body template view for every other kind.
MovieTrailerStripView* MovieTrailerWebItem::templateView() const {
    if (mHeaderTempalteView) return mHeaderTempalteView;
    if (mFooterTempalteView) return mFooterTempalteView;
    return mBodyTemplateView;
}

// ---- Building the editors ----------------------------------------------------------------------

QWidget* MovieTrailerWebItem::makeHeading(const char* key, QWidget* parent) {
    // Every heading is added to m_headings so that updateStyleIndex can recolour both its text and
    // its shadow.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(ZTLocalizedString(key), row);
    heading->setObjectName(QStringLiteral("webItemHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(pointFont(heading->font(), 12, true));
    auto* shadow = new QGraphicsDropShadowEffect(heading);
    // A zero-blur, one-pixel-down shadow gives a hard embossed edge; updateStyleIndex makes it
    // white on the light theme and transparent on the dark one.
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    heading->setGraphicsEffect(shadow);
    m_headings << heading;
    layout->addWidget(heading, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("webItemRemoveButton"));
    remove->setAutoRaise(true);
    remove->setToolTip(ZTLocalizedString("RemoveElement"));
    const QImage close = NamedImage::image(QStringLiteral("hud_titlebar-close")).toImage(QSize(14, 14));
    // If the named image cannot be loaded, a plain "x" stands in as the button's label.
    if (!close.isNull()) remove->setIcon(QIcon(QPixmap::fromImage(close)));
    else remove->setText(QStringLiteral("x"));
    // Its place is kept while hidden, so selecting a row never changes its height.
    QSizePolicy keep = remove->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    remove->setSizePolicy(keep);
    remove->hide();
    // The row only asks to be removed; whoever receives removeRequested does the removing.
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(this); });
    m_removeBtn = remove;
    layout->addWidget(remove);
    return row;
}

// Reparents the field into a new ElementBox under the field's old parent and returns the box,
// which is what the caller places in the grid. The box is kept in m_boxes for border colouring.
QWidget* MovieTrailerWebItem::boxed(QWidget* field) {
    auto* box = new ElementBox(field->parentWidget());
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    field->setParent(box);
    layout->addWidget(field);
    m_boxes << box;
    return box;
}

// The key names both the field in m_fields and the dictionary entry it edits. textEdited fires
// only for typing, never for setText, so fillFields refilling a line edit is not taken back as an
// edit.
QLineEdit* MovieTrailerWebItem::makeField(const char* key, const char* placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("webItemField_%1").arg(QLatin1String(key)));
    field->setFrame(false);
    field->setPlaceholderText(ZTLocalizedString(placeholder));
    field->setAcceptDrops(false);
    const QString k = QLatin1String(key);
    connect(field, &QLineEdit::textEdited, this, [this, k](const QString& text) { controlTextDidChange(k, text); });
    m_fields.insert(k, field);
    return field;
}

QPlainTextEdit* MovieTrailerWebItem::makeTextView(const char* key, const char* placeholder, QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QStringLiteral("webItemField_%1").arg(QLatin1String(key)));
    view->setFrameShape(QFrame::NoFrame);
    view->setPlaceholderText(ZTLocalizedString(placeholder));
    view->setAcceptDrops(false);
    view->setTabChangesFocus(true);
    view->viewport()->setAutoFillBackground(false);
    view->setFixedHeight(72);
    const QString k = QLatin1String(key);
    // Unlike textEdited, textChanged also fires on setPlainText, so this lambda checks m_filling
    // itself and ignores fillFields' refills.
    connect(view, &QPlainTextEdit::textChanged, this, [this, k, view] {
        if (!m_filling) controlTextDidChange(k, view->toPlainText());
    });
    m_textViews.insert(k, view);
    return view;
}

// The element key is stored as a property on the button, and changeStatusAction reads it back from
// there. Only the first check box that has a description creates the shared description box; later
// ones reuse it.
ZTProCheckboxButton* MovieTrailerWebItem::makeCheckbox(const char* key, const char* title, const char* description,
                                                       QWidget* parent) {
    auto* box = new ZTProCheckboxButton(parent);
    box->setObjectName(QStringLiteral("webItemCheckbox_%1").arg(QLatin1String(key)));
    box->setCheckable(true);
    box->setText(ZTLocalizedString(title));
    if (description) {
        box->setDescription(ZTLocalizedString(description));
        if (!m_descriptionBox) {
            // The check boxes colour its border with their title colour.
            auto* frame = new ZTDescriptionBox(parent);
            frame->setObjectName(QStringLiteral("webItemDescriptionBox"));
            frame->field()->setObjectName(QStringLiteral("webItemDescriptionField"));
            frame->field()->setFont(pointFont(frame->field()->font(), 10, false));
            m_descriptionBox = frame;
        }
        box->setDescriptionBox(m_descriptionBox);
    }
    const QString k = QLatin1String(key);
    box->setProperty("elementKey", k);
    connect(box, &QAbstractButton::clicked, this, [this, box] { changeStatusAction(box); });
    m_checkboxes.insert(k, box);
    return box;
}

// Builds the layout for mCurrentType. An unknown kind still gets an empty body template view with
// an empty grid.
void MovieTrailerWebItem::buildEditor() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (mCurrentType == QLatin1String("header") || mCurrentType == QLatin1String("footer")) {
        MovieTrailerStripView* strip = nullptr;
        if (mCurrentType == QLatin1String("header")) strip = mHeaderTempalteView = new MovieTrailerHeaderView(this);
        else strip = mFooterTempalteView = new MovieTrailerFooterView(this);
        // Header and footer rows are fixed 40-pixel strips. The early return means they get no
        // fields and no event filters, so only presses on the strip itself reach the row.
        strip->setFixedHeight(40);
        outer->addWidget(strip);
        return;
    }
    mBodyTemplateView = new MovieTrailerTemplateView(this);
    outer->addWidget(mBodyTemplateView);
    auto* grid = new QGridLayout(mBodyTemplateView);
    grid->setContentsMargins(34, 12, 34, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    QWidget* body = mBodyTemplateView;

    if (mCurrentType == QLatin1String("title")) {
        grid->addWidget(makeHeading("TitleSetting", body), 0, 0, 1, 2);
        grid->addWidget(boxed(makeField("title", "TitlePlaceHolderStr", body)), 1, 0, 1, 2);
        grid->addWidget(boxed(makeField("release", "ReleasedDatePlaceHolderStr", body)), 2, 0);
        grid->addWidget(boxed(makeField("copyright", "CopyrightPlaceHolderStr", body)), 2, 1);
        mMovieInforField = new QLabel(body);
        mMovieInforField->setObjectName(QStringLiteral("webItemInformationField"));
        mMovieInforField->setTextFormat(Qt::PlainText);
        mMovieInforField->setFont(pointFont(mMovieInforField->font(), 11, false));
        // A long line of facts is cut at the row's edge rather than widening every row past the list.
        mMovieInforField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(mMovieInforField, 3, 0, 1, 2);
        // The title field exists by now because makeField on the line above inserted it into
        // m_fields; it is made 14-point bold.
        m_fields.value(QStringLiteral("title"))->setFont(pointFont(font(), 14, true));
    } else if (mCurrentType == QLatin1String("poster")) {
        grid->addWidget(makeHeading("PosterSetting", body), 0, 0, 1, 2);
        mPosterImageView = new QLabel(body);
        mPosterImageView->setObjectName(QStringLiteral("webItemPosterImage"));
        mPosterImageView->setFixedSize(90, 129);
        mPosterImageView->setAlignment(Qt::AlignCenter);
        // The poster image spans rows 1 to 4 of the first column, and the synopsis, genre,
        // director and cast fields stack beside it in column 1.
        grid->addWidget(boxed(mPosterImageView), 1, 0, 4, 1, Qt::AlignTop);
        grid->addWidget(boxed(makeTextView("synopsis", "SynopsisPlaceHolderStr", body)), 1, 1);
        grid->addWidget(boxed(makeField("genre", "GenrePlaceHolderStr", body)), 2, 1);
        grid->addWidget(boxed(makeField("director", "DirectorPlaceHolderStr", body)), 3, 1);
        grid->addWidget(boxed(makeField("cast", "CastPlaceHolderStr", body)), 4, 1);
        grid->setColumnStretch(1, 1);
    } else if (mCurrentType == QLatin1String("movie")) {
        grid->addWidget(makeHeading("MovieSetting", body), 0, 0, 1, 2);
        grid->addWidget(makeCheckbox("protectmovie", "ProtectMovieMsg", "ProtectMovieDesc", body), 1, 0);
        grid->addWidget(makeCheckbox("showcontroller", "ShowControllerMsg", "ShowControllerDesc", body), 1, 1);
        grid->addWidget(makeCheckbox("autoplay", "AutoPlayMsg", "AutoPlayDesc", body), 2, 0);
        grid->addWidget(makeCheckbox("loop", "LoopMsg", "LoopDesc", body), 2, 1);
        // Where the box under the pointer describes itself; its height is kept so the row never jumps.
        grid->addWidget(m_descriptionBox, 3, 0, 1, 2);
        grid->setRowMinimumHeight(3, 24);
    } else if (mCurrentType == QLatin1String("storyboard")) {
        grid->addWidget(makeHeading("PhotoSetting", body), 0, 0, 1, 4);
        grid->addWidget(makeCheckbox("showTime", "ShowTime", nullptr, body), 1, 0);
        grid->addWidget(makeCheckbox("showComment", "ShowComment", nullptr, body), 1, 1);
        grid->addWidget(makeCheckbox("showGoodShot", "ShowGoodShot", nullptr, body), 2, 0);
        grid->addWidget(makeCheckbox("showGoodAudio", "ShowGoodAudio", nullptr, body), 2, 1);
        mStoryboardThumbnailSizeField = new QLabel(ZTLocalizedString("ThumbnailSizeMsg"), body);
        mStoryboardThumbnailSizeField->setTextFormat(Qt::PlainText);
        mStoryboardThumbnailSizeField->setFont(pointFont(font(), 11, false));
        mStoryboardThumbnailSizeField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(mStoryboardThumbnailSizeField, 1, 2);
        mStoryboardThumbnailSizePopupBtn = new ZTProPopUpButton(body);
        mStoryboardThumbnailSizePopupBtn->setObjectName(QStringLiteral("webItemThumbnailSizePopup"));
        // Titles come out as "80 pixels", "100 pixels" and so on, in the order of thumbnailWidths.
        for (int w : thumbnailWidths()) mStoryboardThumbnailSizePopupBtn->addItemWithTitle(QString::number(w) + kPixels);
        connect(mStoryboardThumbnailSizePopupBtn, &PopUpButton::action, this,
                [this] { changeStatusAction(mStoryboardThumbnailSizePopupBtn); });
        grid->addWidget(mStoryboardThumbnailSizePopupBtn, 1, 3);
        grid->setColumnStretch(1, 1);
    } else if (mCurrentType == QLatin1String("custom")) {
        grid->addWidget(makeHeading("CustomHTML", body), 0, 0);
        QPlainTextEdit* tags = makeTextView("html", "HTMLTagPlaceHolderStr", body);
        tags->setFixedHeight(96);
        grid->addWidget(boxed(tags), 1, 0);
    }
    // Presses in the fields and on the check boxes select the row too (the rest reach the row itself).
    for (QLineEdit* w : mBodyTemplateView->findChildren<QLineEdit*>()) w->installEventFilter(this);
    // For text views the filter goes on the viewport, because mouse presses are delivered to the
    // viewport rather than to the editor widget.
    for (QPlainTextEdit* w : mBodyTemplateView->findChildren<QPlainTextEdit*>()) w->viewport()->installEventFilter(this);
    for (ZTProCheckboxButton* w : mBodyTemplateView->findChildren<ZTProCheckboxButton*>()) w->installEventFilter(this);
    if (mStoryboardThumbnailSizePopupBtn) mStoryboardThumbnailSizePopupBtn->installEventFilter(this);
}

// ---- Content -------------------------------------------------------------------------------------

void MovieTrailerWebItem::updateContent() {
    // A non-dictionary element leaves every widget as it is.
    if (!m_element.isDict()) return;
    const int type = ZTClampWebTheme(m_element["type"].toInt64());
    // The theme index is clamped first, so both the strip's style and the colours below get an
    // index ZTClampWebTheme allows.
    if (MovieTrailerStripView* strip = templateView()) strip->setStyleIndex(type);
    updateStyleIndex(type);
    setCurrentType(m_element["kind"].toString());
    if (m_removeBtn) m_removeBtn->setVisible(false);
}

// The dark theme is taken to be the clamped value 1, and it is read again from the element rather
// than from t. Borders are 20% white on dark and 20% black on light.
void MovieTrailerWebItem::updateStyleIndex(int t) {
    const bool dark = ZTClampWebTheme(m_element["type"].toInt64()) == 1;
    const QColor border = dark ? QColor::fromRgbF(1, 1, 1, 0.2f) : QColor::fromRgbF(0, 0, 0, 0.2f);
    const QColor shadow = dark ? QColor(Qt::transparent) : QColor(Qt::white);
    // Colour for headings, check boxes and most fields, with black when the theme has no "other"
    // colour.
    const QColor other = ZTWebElementColor(QStringLiteral("other"), t).value_or(QColor(Qt::black));
    for (QWidget* box : m_boxes) static_cast<ElementBox*>(box)->setBorderColor(border);
    for (QLabel* heading : m_headings) {
        setTextColor(heading, other);
        if (auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(heading->graphicsEffect())) effect->setColor(shadow);
    }
    for (ZTProCheckboxButton* box : std::as_const(m_checkboxes)) {
        box->setIsHUDMode(dark);
        box->setTextColor(other);
        box->setHUDTextColor(other);
    }
    if (mStoryboardThumbnailSizePopupBtn) mStoryboardThumbnailSizePopupBtn->setUseHUDStyle(dark);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // Title and release fields get their own theme colours; every other field uses "other",
        // and a missing colour also falls back to "other".
        const QString part = it.key() == QLatin1String("title") || it.key() == QLatin1String("release") ? it.key()
                                                                                                       : QStringLiteral("other");
        setTextColor(it.value(), ZTWebElementColor(part, t).value_or(other));
    }
    for (QPlainTextEdit* view : std::as_const(m_textViews)) setTextColor(view, other);
    for (QLabel* label : {mMovieInforField, mStoryboardThumbnailSizeField})
        if (label) setTextColor(label, other);
    if (m_descriptionBox)
        if (auto* field = m_descriptionBox->findChild<QLabel*>()) setTextColor(field, other);
    // Refilling comes last, so the texts are set on widgets that are already coloured.
    fillFields();
}

void MovieTrailerWebItem::fillFields() {
    // With no folder, the facts are built from a null item, and the poster lookup below sees an
    // empty trailer path.
    const ZTItem item = m_folder ? m_folder->item() : ZTItem();
    const TrailerPageMarkup::MovieFacts facts = TrailerPageMarkup::MovieFacts::fromItem(m_folder ? &item : nullptr);
    // Held for the whole refill so that textChanged from setPlainText, and any
    // controlTextDidChange call, is ignored until the end.
    m_filling = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // Empty fields show the movie's own texts (the dictionary keeps what the user typed).
        const QString text = TrailerPageMarkup::fieldText(m_element, it.key(), facts);
        // Text is set only when it differs, so a refill during typing does not reset the cursor or
        // the undo history.
        if (it.value()->text() != text) it.value()->setText(text);
    }
    for (auto it = m_textViews.cbegin(); it != m_textViews.cend(); ++it) {
        const QString text = TrailerPageMarkup::fieldText(m_element, it.key(), facts);
        if (it.value()->toPlainText() != text) it.value()->setPlainText(text);
    }
    for (auto it = m_checkboxes.cbegin(); it != m_checkboxes.cend(); ++it) it.value()->setChecked(m_element[it.key()].toBool());
    if (mMovieInforField) mMovieInforField->setText(facts.information);
    if (mStoryboardThumbnailSizePopupBtn) {
        // The width is truncated to an integer: 175.5 becomes "175 pixels", which is not in the
        // list, so it is appended and then selected.
        const QString title = QString::number(int(m_element["width"].toDouble())) + kPixels;
        if (mStoryboardThumbnailSizePopupBtn->indexOfItemWithTitle(title) < 0)
            mStoryboardThumbnailSizePopupBtn->addItemWithTitle(title);
        mStoryboardThumbnailSizePopupBtn->selectItemWithTitle(title);
    }
    if (mPosterImageView) {
        QString path = m_element["posterpath"].toString();
        // If the stored poster path is empty or is not a file, the path falls back to poster.png
        // in the item's trailer folder.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            const QString poster = item.trailerPath() + QStringLiteral("/poster.png");
            if (!item.trailerPath().isEmpty() && QFileInfo(poster).isFile()) {
                path = poster;
                // The fallback is written into the element without emitting elementChanged, so
                // only this row's copy of the dictionary learns the new path.
                m_element.set(QStringLiteral("posterpath"), poster);
            } else {
                // With no usable poster, the path is cleared and the image view shows an empty
                // pixmap.
                path.clear();
            }
        }
        QImage image;
        if (!path.isEmpty()) {
            SafeImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // Decodes straight to the 90×129 box with the aspect ratio kept, instead of decoding
            // full size and scaling afterwards.
            if (size.isValid()) reader.setScaledSize(size.scaled(mPosterImageView->size(), Qt::KeepAspectRatio));
            image = reader.read();
        }
        mPosterImageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
    m_filling = false;
}

void MovieTrailerWebItem::setSelected(bool selected) {
    if (mBodyTemplateView) mBodyTemplateView->setSelected(selected);
    // The remove button appears only on the selected row; its retained size keeps the row's height
    // the same either way.
    if (m_removeBtn) m_removeBtn->setVisible(selected);
    CollectionItemView::setSelected(selected);
}

QString MovieTrailerWebItem::htmlString() const {
    if (!m_element.isDict()) return QString();
    const ZTItem item = m_folder ? m_folder->item() : ZTItem();
    return TrailerPageMarkup::htmlString(m_element, TrailerPageMarkup::MovieFacts::fromItem(m_folder ? &item : nullptr));
}

// ---- Editing -------------------------------------------------------------------------------------

void MovieTrailerWebItem::controlTextDidChange(const QString& key, const QString& text) {
    // Any key is written, even one the element lacks, unlike the check boxes and the popup in
    // changeStatusAction.
    if (m_filling || !m_element.isDict()) return;
    m_element.set(key, text);
    emit elementChanged(this);
}

void MovieTrailerWebItem::changeStatusAction(QObject* sender) {
    if (!m_element.isDict()) return;
    if (sender == mStoryboardThumbnailSizePopupBtn) {
        // Only a key the element has is written.
        if (!m_element.contains(QStringLiteral("width"))) return;
        const QString title = mStoryboardThumbnailSizePopupBtn->titleOfSelectedItem();
        bool ok = false;
        // For the title "240 pixels", the text before " pixels" is "240", which parses to 240.0. A
        // non-number or a width of zero or less is ignored.
        const double width = title.left(title.indexOf(kPixels)).toDouble(&ok);
        if (!ok || width <= 0) return;
        m_element.set(QStringLiteral("width"), width);
        emit elementChanged(this);
        return;
    }
    auto* box = qobject_cast<ZTProCheckboxButton*>(sender);
    if (!box) return;
    const QString key = box->property("elementKey").toString();
    // A check box whose key is missing from the element is reset to the element's value, so it
    // never shows a state the element does not hold.
    if (!m_element.contains(key)) {
        box->setChecked(m_element[key].toBool());
        return;
    }
    m_element.set(key, box->isChecked());
    emit elementChanged(this);
}

// ---- Selecting and dragging ------------------------------------------------------------------

void MovieTrailerWebItem::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag; the position is kept to measure how far the pointer has
    // moved.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    CollectionItemView::mousePressEvent(event);
}

void MovieTrailerWebItem::mouseMoveEvent(QMouseEvent* event) {
    // With a start distance of 10, a move of (6, 5) has a Manhattan length of 11 and starts the
    // drag. Clearing m_pressed allows one drag per press, and returning skips the base handler for
    // that move.
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        emit dragRequested(this);
        return;
    }
    CollectionItemView::mouseMoveEvent(event);
}

// Emits pressed with the keyboard modifiers for every press in a filtered child. The event still
// goes on to the base filter, so the field or check box handles it as usual.
bool MovieTrailerWebItem::eventFilter(QObject* watched, QEvent* event) {
    // A press in a field or on a check box also makes this row the selected one.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        emit pressed(this, me->modifiers());
    }
    return CollectionItemView::eventFilter(watched, event);
}
