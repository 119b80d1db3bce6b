/*
 * Full page editor: a ZTImageTextView plus a ZTBookToolView strip of formatting buttons and menus.
 * Buttons and menus apply formats to the text view's cursor. Cursor and format changes flow back
 * through prepareFontAttributes, which sets the button states, colour button, style pop-up and any
 * open font or colour panel. While mFollowingText is set, the panels' change signals are ignored,
 * so showing the text's format in a panel never writes it back into the text. Picture attachments
 * live in the text view, which reports the ones still used when the page is saved.
 */
#include "book/BookPageTextEditor.h"
#include "platform/FilePanel.h"

#include "book/BookEditingTools.h"
#include "book/BookPageDocument.h"
#include "book/ParagraphController.h"
#include "book/ParagraphStyles.h"
#include "book/ZTBookToolView.h"
#include "book/ZTImageTextView.h"

#include "controls/BezelButtons.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "platform/UserDefaults.h"
#include "controls/ZTColorBtn.h"
#include "views/ZTProToolTipWindow.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTStringExtension.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

namespace {


// The pictures of the four tools the strip draws without artwork of its own: fonts,
// pictures, movie frames and the lists-and-tables menu, 18 x 14, dark grey.
void registerToolImages() {
    // Recipes are registered once per process, by the first editor built; later editors reuse
    // them.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QColor ink(60, 60, 60);
    // Each recipe draws into the 18 x 14 rectangle it is given, in the same dark grey.
    NamedImage::registerRecipe(QStringLiteral("book_tool_font"), QSizeF(18, 14), [ink](QPainter& p, const QRectF& r) {
        QFont font = p.font();
        font.setPixelSize(int(r.height()));
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Aa"));
    });
    NamedImage::registerRecipe(QStringLiteral("book_tool_image"), QSizeF(18, 14), [ink](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
        QPainterPath hills;
        hills.moveTo(r.left() + 2, r.bottom() - 2);
        // The two peaks rise to 6 and 8 units below the top; the sun sits in the upper right
        // corner.
        hills.lineTo(r.left() + 7, r.top() + 6);
        hills.lineTo(r.left() + 11, r.bottom() - 5);
        hills.lineTo(r.left() + 13, r.top() + 8);
        hills.lineTo(r.right() - 2, r.bottom() - 2);
        hills.closeSubpath();
        p.fillPath(hills, ink);
        p.setBrush(ink);
        p.drawEllipse(QPointF(r.right() - 5, r.top() + 4.5), 1.5, 1.5);
    });
    NamedImage::registerRecipe(QStringLiteral("book_tool_movie"), QSizeF(18, 14), [ink](QPainter& p, const QRectF& r) {
        p.fillRect(r.adjusted(1, 1, -1, -1), ink);
        // Four sprocket holes along the top and bottom, 3.8 units apart.
        for (int i = 0; i < 4; ++i) {
            const double x = r.left() + 2.5 + i * 3.8;
            p.fillRect(QRectF(x, r.top() + 2, 2, 1.5), Qt::white);
            p.fillRect(QRectF(x, r.bottom() - 3.5, 2, 1.5), Qt::white);
        }
        // The lighter middle band is the film frame between the sprocket rows.
        p.fillRect(QRectF(r.left() + 4, r.top() + 5, r.width() - 8, r.height() - 10), QColor(200, 200, 200));
    });
    NamedImage::registerRecipe(QStringLiteral("book_tool_more"), QSizeF(18, 14), [ink](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        // Three rows, 4 units apart, each a bullet followed by a bar.
        for (int i = 0; i < 3; ++i) {
            const double y = r.top() + 3 + i * 4;
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(r.left() + 3, y), 1.3, 1.3);
            p.fillRect(QRectF(r.left() + 6, y - 0.75, r.width() - 8, 1.5), ink);
        }
    });
}

// A grey push button showing a picture instead of a title.
class ImagePushButton : public ZTPushButton {
public:
    using ZTPushButton::ZTPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The ZTPushButton paint comes first and Button's paint second, so Button's picture lies
        // over the grey push-button face.
        ZTPushButton::paintEvent(event);
        Button::paintEvent(event);
    }
};

// The state buttons (bold, italic, underline, the alignments) show what they do: a
// letter or the lines of a paragraph, light on dark while the state is on.
class GlyphButton : public Button {
public:
    enum class Glyph { Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, AlignJustify };
    GlyphButton(Glyph glyph, QWidget* parent) : Button(parent), m_glyph(glyph) {}
    bool isOn() const { return m_on; }
    // Changing the state repaints the button, so the glyph follows the text at once.
    void setOn(bool on) {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The button is drawn dark both while its state is on and while it is held down.
        const bool dark = m_on || isDown();
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, dark ? QColor(70, 70, 70) : QColor(250, 250, 250));
        fill.setColorAt(1, dark ? QColor(35, 35, 35) : QColor(205, 205, 205));
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 4, 4);
        // A disabled button is drawn in grey whatever its state.
        const QColor ink = !isEnabled() ? QColor(150, 150, 150) : dark ? Qt::white : QColor(40, 40, 40);
        p.setPen(ink);
        QFont font = p.font();
        font.setPixelSize(12);
        switch (m_glyph) {
        case Glyph::Bold: font.setBold(true); break;
        case Glyph::Italic: font.setItalic(true); font.setFamily(QStringLiteral("serif")); break;
        case Glyph::Underline: font.setUnderline(true); break;
        default: break;
        }
        if (m_glyph == Glyph::Bold || m_glyph == Glyph::Italic || m_glyph == Glyph::Underline) {
            p.setFont(font);
            const char* letter = m_glyph == Glyph::Bold ? "B" : m_glyph == Glyph::Italic ? "I" : "U";
            p.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(letter));
            return;
        }
        // Four lines of a paragraph, long and short, set the way the alignment sets them.
        const double widths[] = {14, 9, 14, 10};
        // The glyph is a 14-unit-wide block of four 1.5-high lines spaced 3 apart, centred on the
        // button.
        const double left = width() / 2.0 - 7, top = height() / 2.0 - 5;
        for (int i = 0; i < 4; ++i) {
            // Justified lines are all full width. Otherwise the alignment shifts each line: on a
            // right-aligned button, the 9-wide second line starts 5 units in.
            double w = m_glyph == Glyph::AlignJustify ? 14 : widths[i];
            double x = left;
            if (m_glyph == Glyph::AlignCenter)
                x = left + (14 - w) / 2;
            else if (m_glyph == Glyph::AlignRight)
                x = left + 14 - w;
            p.fillRect(QRectF(x, top + i * 3, w, 1.5), ink);
        }
    }

private:
    Glyph m_glyph;
    bool m_on = false;
};

// For example, "30_18_btn_bold" with pressed true gives "30_18_btn_bold_p".
QString pressedName(const char* stem, bool pressed) {
    return QString::fromLatin1(stem) + (pressed ? QStringLiteral("_p") : QStringLiteral("_n"));
}

// The normal picture follows the state, while the alternate picture is always the pressed one.
// GlyphButtons draw themselves, so their own state is set as well.
void showState(Button* button, const char* stem, bool on) {
    button->setImage(NamedImage::image(pressedName(stem, on)));
    button->setAlternateImage(NamedImage::image(pressedName(stem, true)));
    if (auto* glyph = dynamic_cast<GlyphButton*>(button))
        glyph->setOn(on);
}

struct AlignmentLook {
    int alignment;
    const char* stem;
    const char* toolTip;
    GlyphButton::Glyph glyph;
};
// The numbers are not in screen order: 0 is left, 2 centre, 1 right and 3 justify. alignmentButton
// maps them the same way.
const AlignmentLook kAlignments[] = {
    {0, "30_18_btn_left_align", "AlignTextToLeft", GlyphButton::Glyph::AlignLeft},
    {2, "30_18_btn_center_align", "AlignTextToCenter", GlyphButton::Glyph::AlignCenter},
    {1, "30_18_btn_right", "AlignTextToRight", GlyphButton::Glyph::AlignRight},
    {3, "30_18_btn_justify", "AlignTextToJustify", GlyphButton::Glyph::AlignJustify},
};

// The list menu's items in tag order 0 to 12: "No List", then each marker as its
// first items read.
const char* const kListSamples[] = {nullptr, "\u2022  \u2022  \u2022", "\u25E6  \u25E6  \u25E6",
                                    "\u25AA  \u25AA  \u25AA", "\u2713  \u2713  \u2713", "1.  2.  3.",
                                    "1)  2)  3)", "A.  B.  C.", "A)  B)  C)", "a.  b.  c.", "a)  b)  c)",
                                    "I.  II.  III.", "i.  ii.  iii."};

}  // namespace

// The order matters. The tool pictures must exist before setUpButtons fetches them, the buttons
// must exist before the strip is laid out, and updateParagraphStyles fills the style pop-up.
// defaultFontAttributes comes last, since it sets the alignment buttons.
BookPageTextEditor::BookPageTextEditor(QWidget* parent) : BookPageEditor(parent) {
    registerToolImages();
    mBookTextView = new ZTImageTextView(this);
    mBookTextView->setAcceptRichText(true);
    mBookTextView->document()->setDefaultFont(BookEditingTools::defaultCharFormat().font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mBookTextView);
    setFocusProxy(mBookTextView);

    // The strip has no parent, because the pane places it; the destructor deletes it.
    mToolView = new ZTBookToolView;
    setUpButtons();
    setUpMenus();
    layoutToolStrip();
    updateParagraphStyles();
    defaultFontAttributes();

    // Any edit recounts the words; the count is emitted only when its text changes.
    connect(mBookTextView->document(), &QTextDocument::contentsChanged, this, [this] {
        emit contentsChanged();
        textViewDidChangeSelection();
    });
    // A cursor move refreshes the buttons to show the format under the new position.
    connect(mBookTextView, &QTextEdit::cursorPositionChanged, this, [this] {
        prepareFontAttributes();
        textViewDidChangeSelection();
    });
    connect(mBookTextView, &QTextEdit::currentCharFormatChanged, this, [this] { prepareFontAttributes(); });
    // While insertImageFiles runs, refusals are collected for its caller; otherwise, such as for
    // drops, they go straight to the pane.
    connect(mBookTextView, &ZTImageTextView::pictureRefused, this, [this](const QString& message) {
        if (mCollectingRefusals)
            mRefusedPictures << message;
        else
            emit errorOccurred(message);
    });
    // When the paragraph styles change elsewhere, the pop-up is rebuilt.
    NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(ParagraphStyles::kUpdatedNotification),
                                                    [this](const Notification&) { updateParagraphStyles(); });
    // chooseImageFiles can be replaced; by default it opens the file panel filtered to jpg, jpeg,
    // gif and png.
    chooseImageFiles = [this](const QString& folder) {
        const QString filter = QStringLiteral("%1 (*.jpg *.jpeg *.gif *.png)").arg(ZTLocalizedString("BookPictureFiles"));
        return FilePanel::openFileNames(this, ZTLocalizedString("ChooseImage"), folder, filter);
    };
}

BookPageTextEditor::~BookPageTextEditor() {
    // The observer is removed first, so no notification reaches the editor while it is being torn
    // down.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The strip may sit in the pane's tool area; it goes with the editor it serves.
    delete mToolView.data();
    delete mFontPanel.data();
    delete mColorPanel.data();
}

QWidget* BookPageTextEditor::toolStrip() { return mToolView; }

QTextDocument* BookPageTextEditor::document() const { return mBookTextView->document(); }

bool BookPageTextEditor::isModified() const { return document()->isModified(); }

void BookPageTextEditor::clearPage() {
    document()->clear();
    document()->clearUndoRedoStacks();
    // Emptying the attachments keeps the old page's pictures out of the next save.
    mBookTextView->setAttachments({});
    defaultFontAttributes();
    document()->setModified(false);
    textViewDidChangeSelection();
}

bool BookPageTextEditor::loadPage(const QString& package, QString* error) {
    QMap<QString, QByteArray> attachments;
    // The attachments read with the page are handed to the text view even when the read fails.
    const bool ok = BookPageDocument::read(package, document(), error, &attachments);
    mBookTextView->setAttachments(attachments);
    document()->clearUndoRedoStacks();
    // An empty page gets the default typing format. Otherwise the cursor goes to the start, so the
    // buttons show the first run's format.
    if (document()->isEmpty())
        defaultFontAttributes();
    else
        mBookTextView->moveCursor(QTextCursor::Start);
    // Set after defaultFontAttributes, since setting the block format counts as a change.
    document()->setModified(false);
    prepareFontAttributes();
    textViewDidChangeSelection();
    return ok;
}

bool BookPageTextEditor::savePage(const QString& package, QString* error) {
    // Only the attachments the text view still uses are passed, so pictures deleted from the text
    // are not written.
    if (!BookPageDocument::write(package, *document(), mBookTextView->usedAttachments(), error))
        return false;
    document()->setModified(false);
    return true;
}

bool BookPageTextEditor::insertImageFiles(const QStringList& paths, QString* error) {
    // The caller hears about refused pictures through `error`, not through the signal.
    mRefusedPictures = QStringList();
    mCollectingRefusals = true;
    mBookTextView->insertImageFiles(paths);
    mCollectingRefusals = false;
    if (error)
        *error = mRefusedPictures.join(QLatin1Char('\n'));
    return mRefusedPictures.isEmpty();
}

// Any value other than 1, 2 or 3 gives the left-align button.
Button* BookPageTextEditor::alignmentButton(int alignment) const {
    switch (alignment) {
    case 1: return mBookRightAlignBtn;
    case 2: return mBookCenterAlignBtn;
    case 3: return mBookJustifyAlignBtn;
    default: return mBookLeftAlignBtn;
    }
}

// ---- set-up

void BookPageTextEditor::setUpButtons() {
    ZTBookToolView* strip = mToolView;
    // Every tool is a child of the strip, so the strip's hiddenTools() can report the tools it had
    // no room for.
    mBookStylePopupBtn = new ZTGRPopupButton(strip);
    const auto imageButton = [strip](const char* image, const char* toolTip) {
        auto* button = new ImagePushButton(strip);
        button->setImage(NamedImage::image(QString::fromLatin1(image)));
        button->setToolTip(ZTLocalizedString(toolTip));
        // Tools take no focus, so clicking one leaves the text view's focus and selection in
        // place.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    mBookFontPanelBtn = imageButton("book_tool_font", "ShowFontPanel");
    mBookFontColorBtn = new ZTColorBtn(strip);
    mBookFontColorBtn->setToolTipString(ZTLocalizedString("ShowFontColor"));
    mBookFontColorBtn->setFocusPolicy(Qt::NoFocus);
    const auto stateButton = [strip](const char* stem, const char* toolTip, GlyphButton::Glyph glyph) {
        auto* button = new GlyphButton(glyph, strip);
        // Every state button starts off; prepareFontAttributes sets the real state later.
        showState(button, stem, false);
        button->setToolTip(ZTLocalizedString(toolTip));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    mBookFontBoldBtn = stateButton("30_18_btn_bold", "MakeTextBold", GlyphButton::Glyph::Bold);
    mBookFontItalicBtn = stateButton("30_18_btn_italic", "MakeTextItalic", GlyphButton::Glyph::Italic);
    mBookFontUnderlineBtn = stateButton("30_18_btn_under", "MakeTextUnderlined", GlyphButton::Glyph::Underline);
    mBookLeftAlignBtn = stateButton(kAlignments[0].stem, kAlignments[0].toolTip, kAlignments[0].glyph);
    mBookCenterAlignBtn = stateButton(kAlignments[1].stem, kAlignments[1].toolTip, kAlignments[1].glyph);
    mBookRightAlignBtn = stateButton(kAlignments[2].stem, kAlignments[2].toolTip, kAlignments[2].glyph);
    mBookJustifyAlignBtn = stateButton(kAlignments[3].stem, kAlignments[3].toolTip, kAlignments[3].glyph);
    mBookImageToolBtn = imageButton("book_tool_image", "ImageToolMsg");
    mBookMovieToolBtn = imageButton("book_tool_movie", "MovieImageToolMsg");
    mBookMoreToolBtn = imageButton("book_tool_more", "ListAndTable");

    connect(mBookStylePopupBtn, &PopUpButton::action, this, [this](PopUpButton* sender) {
        QAction* item = sender->selectedItem();
        // Only style items carry "styleIndex". Choosing any other item ("UnknownStyle", or
        // "ManageParagraphs", which has its own handler) puts the pop-up back on the text's style.
        if (item && item->property("styleIndex").isValid())
            controlParagraphStyleAction(item->property("styleIndex").toInt());
        else
            prepareFontAttributes();  // the pop-up goes on showing the text's style
    });
    connect(mBookFontPanelBtn, &QAbstractButton::clicked, this, [this] { changeFontAction(); });
    connect(mBookFontColorBtn, &QAbstractButton::clicked, this, [this] { controlFontColorAction(); });
    connect(mBookFontBoldBtn, &QAbstractButton::clicked, this, [this] { controlFontStyleAction(Trait::Bold); });
    connect(mBookFontItalicBtn, &QAbstractButton::clicked, this, [this] { controlFontStyleAction(Trait::Italic); });
    connect(mBookFontUnderlineBtn, &QAbstractButton::clicked, this,
            [this] { controlFontStyleAction(Trait::Underline); });
    // The alignment number is captured by value, so each button applies its own alignment.
    for (const AlignmentLook& look : kAlignments)
        connect(alignmentButton(look.alignment), &QAbstractButton::clicked, this,
                [this, a = look.alignment] { controlAlignmentAction(a); });
    connect(mBookImageToolBtn, &QAbstractButton::clicked, this, [this] { insertImageAction(); });
    connect(mBookMovieToolBtn, &QAbstractButton::clicked, this, [this] { emit movieToolRequested(); });
    connect(mBookMoreToolBtn, &QAbstractButton::clicked, this, [this] {
        // The menu opens just below the button.
        mBookMoreToolsMenu->popup(mBookMoreToolBtn->mapToGlobal(QPoint(0, mBookMoreToolBtn->height())));
    });
}

void BookPageTextEditor::setUpMenus() {
    // The menu is parented to the editor, unlike the strip, so it is deleted with the editor
    // automatically.
    mBookMoreToolsMenu = new QMenu(this);
    QFont menuFont = mBookMoreToolsMenu->font();
    menuFont.setBold(true);
    menuFont.setPointSizeF(10);
    mBookMoreToolsMenu->setFont(menuFont);
    QMenu* lists = mBookMoreToolsMenu->addMenu(ZTLocalizedString("BookListMenu"));
    lists->setFont(menuFont);
    // Each item's position in the submenu is its tag.
    for (int tag = 0; tag < BookEditingTools::kListTagCount; ++tag) {
        const QString title =
            kListSamples[tag] ? QString::fromUtf8(kListSamples[tag]) : ZTLocalizedString("BookListNone");
        QAction* item = lists->addAction(title);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { makeListAction(tag); });
    }
    QAction* table = mBookMoreToolsMenu->addAction(ZTLocalizedString("BookInsertTable"));
    connect(table, &QAction::triggered, this, [this] { insertTableAction(); });
    // The entries for hidden tools are rebuilt each time the menu opens, because the strip's width
    // may have changed.
    connect(mBookMoreToolsMenu, &QMenu::aboutToShow, this, [this] { offerHiddenTools(); });
}

// The tools the strip hides for want of room lead the menu, each under its tool tip,
// so every tool stays in reach however narrow the pane.
void BookPageTextEditor::offerHiddenTools() {
    // The previous entries, including their separator, are deleted so they never pile up.
    qDeleteAll(mOverflowEntries);
    mOverflowEntries.clear();
    // value(0) gives null when the menu is empty, and insertAction with null appends; normally the
    // first action is the lists submenu, so hidden tools go above it.
    QAction* first = mBookMoreToolsMenu->actions().value(0);
    for (QWidget* tool : mToolView->hiddenTools()) {
        auto* button = qobject_cast<QAbstractButton*>(tool);
        // Tools that are not buttons, or that have no tool tip to name them by, are left out.
        if (!button || button->toolTip().isEmpty())
            continue;
        auto* entry = new QAction(button->toolTip(), mBookMoreToolsMenu);
        entry->setEnabled(button->isEnabled());
        // Triggering an entry clicks the hidden button itself, so the same handler runs as from
        // the strip.
        connect(entry, &QAction::triggered, button, &QAbstractButton::click);
        mBookMoreToolsMenu->insertAction(first, entry);
        mOverflowEntries << entry;
    }
    if (!mOverflowEntries.isEmpty())
        mOverflowEntries << mBookMoreToolsMenu->insertSeparator(first);
}

void BookPageTextEditor::layoutToolStrip() {
    constexpr int height = 25, gap = 4, groupGap = 10;
    int x = 6;
    const auto place = [&](QWidget* widget, int width, int h) {
        // Each tool is centred vertically in the 25-high strip: a 20-high tool sits at y 2, an
        // 18-high one at y 3.
        widget->setGeometry(x, (height - h) / 2, width, h);
        x += width + gap;
    };
    place(mBookStylePopupBtn, 130, 20);
    // This widens the usual 4-unit gap to 10 between groups. Traced through, the popup ends x at
    // 140 and the group gap moves it to 146. The last button leaves x at 572, so the strip's
    // natural width is 574.
    x += groupGap - gap;
    place(mBookFontPanelBtn, 30, 20);
    place(mBookFontColorBtn, 30, 20);
    x += groupGap - gap;
    place(mBookFontBoldBtn, 30, 18);
    place(mBookFontItalicBtn, 30, 18);
    place(mBookFontUnderlineBtn, 30, 18);
    x += groupGap - gap;
    place(mBookLeftAlignBtn, 30, 18);
    place(mBookCenterAlignBtn, 30, 18);
    place(mBookRightAlignBtn, 30, 18);
    place(mBookJustifyAlignBtn, 30, 18);
    x += groupGap - gap;
    place(mBookImageToolBtn, 30, 20);
    place(mBookMovieToolBtn, 30, 20);
    place(mBookMoreToolBtn, 30, 20);
    mToolView->setMinimumHeight(height);
    mToolView->resize(x + 2, height);
    // The strip is told which tool stays visible as the overflow button, and where it sits.
    mToolView->setOverflowButton(mBookMoreToolBtn, mBookMoreToolBtn->geometry());
    // A zero minimum width lets the pane narrow the strip; tools that no longer fit are then
    // offered through the menu.
    mToolView->setMinimumWidth(0);
    mToolView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mToolView->updateSubviewVisibility();
}

// ---- following the text

void BookPageTextEditor::defaultFontAttributes() {
    // The typing format is always reset, but the paragraph is reformatted only on an empty page.
    mBookTextView->setCurrentCharFormat(BookEditingTools::defaultCharFormat());
    QTextBlockFormat left;
    left.setAlignment(BookEditingTools::alignmentFor(0));
    QTextCursor cursor = mBookTextView->textCursor();
    // Without this, a page typed from scratch would store runs with no font.
    if (document()->isEmpty()) {
        // An empty page's first paragraph carries the typing format, so a page typed
        // from scratch stores its font with every run.
        cursor.setBlockFormat(left);
        cursor.setBlockCharFormat(BookEditingTools::defaultCharFormat());
        mBookTextView->setTextCursor(cursor);
        mBookTextView->setCurrentCharFormat(BookEditingTools::defaultCharFormat());
    }
    if (mFontPanel)
        mFontPanel->setCurrentFont(BookEditingTools::defaultCharFormat().font());
    // Lights the left-align button, matching the block format set above.
    updateAlignmentButton(0);
}

void BookPageTextEditor::prepareFontAttributes() {
    // The flag is set while the panels are synced, so their change signals do not apply the text's
    // own format back to it.
    mFollowingText = true;
    const QTextCharFormat format = mBookTextView->currentCharFormat();
    const QFont font = format.font();
    // Text with no explicit colour shows as black.
    mBookFontColorBtn->setSelectedColor(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                           : QColor(Qt::black));
    // Only visible panels are synced; a hidden panel is synced when it opens.
    if (mColorPanel && mColorPanel->isVisible())
        mColorPanel->setCurrentColor(mBookFontColorBtn->selectedColor());
    if (mFontPanel && mFontPanel->isVisible())
        mFontPanel->setCurrentFont(font);
    showState(mBookFontBoldBtn, "30_18_btn_bold", BookEditingTools::isBold(format));
    showState(mBookFontItalicBtn, "30_18_btn_italic", BookEditingTools::isItalic(format));
    showState(mBookFontUnderlineBtn, "30_18_btn_under", format.fontUnderline());
    if (mFontStyleArray.isArray()) {
        const int style = BookEditingTools::matchingStyle(mFontStyleArray, format);
        // The item after the styles says the text has none of them.
        mBookStylePopupBtn->selectItemAtIndex(style >= 0 ? style : int(mFontStyleArray.size()));
    }
    // The alignment shown is that of the cursor's paragraph, turned into the 0 to 3 numbering.
    updateAlignmentButton(BookEditingTools::alignmentValue(mBookTextView->textCursor().blockFormat().alignment()));
    mFollowingText = false;
}

void BookPageTextEditor::textViewDidChangeSelection() {
    const QString text = BookEditingTools::wordCountText(BookEditingTools::wordCount(document()->toPlainText()));
    // Only a change in the count's text is emitted, so cursor moves that leave the count alone
    // emit nothing.
    if (text != mWordCountText) {
        mWordCountText = text;
        emit wordCountChanged(text);
    }
}

void BookPageTextEditor::updateAlignmentButton(int alignment) {
    // Exactly the button whose number matches is lit; a number outside 0 to 3 lights none.
    for (const AlignmentLook& look : kAlignments)
        showState(alignmentButton(look.alignment), look.stem, look.alignment == alignment);
}

// ---- actions

void BookPageTextEditor::controlAlignmentAction(int alignment) {
    QTextCursor cursor = mBookTextView->textCursor();
    BookEditingTools::setAlignment(cursor, alignment);
    // The button is lit from the value the alignment maps back to, so it matches what the
    // paragraph now holds.
    updateAlignmentButton(BookEditingTools::alignmentValue(BookEditingTools::alignmentFor(alignment)));
    mBookTextView->setFocus();
}

void BookPageTextEditor::controlFontStyleAction(Trait trait) {
    // Each toggle is worked out from the current format, so pressing Bold on bold text turns bold
    // off. Merging applies it to the selection, or to the typing format when nothing is selected.
    const QTextCharFormat current = mBookTextView->currentCharFormat();
    switch (trait) {
    case Trait::Bold: mBookTextView->mergeCurrentCharFormat(BookEditingTools::toggledBold(current)); break;
    case Trait::Italic: mBookTextView->mergeCurrentCharFormat(BookEditingTools::toggledItalic(current)); break;
    case Trait::Underline: mBookTextView->mergeCurrentCharFormat(BookEditingTools::toggledUnderline(current)); break;
    }
    prepareFontAttributes();
    mBookTextView->setFocus();
}

void BookPageTextEditor::applyFont(const QFont& font) {
    // Changes the panel reports while it is being synced to the text are ignored.
    if (mFollowingText)
        return;
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    // A font sized in pixels reports a point size of -1; it is given 12 points instead.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 12);
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    mBookTextView->mergeCurrentCharFormat(format);
    prepareFontAttributes();
}

void BookPageTextEditor::applyColor(const QColor& color) {
    // An invalid colour is ignored, as are changes reported while the panel is being synced.
    if (mFollowingText || !color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    mBookTextView->mergeCurrentCharFormat(format);
    mBookFontColorBtn->setSelectedColor(color);
}

void BookPageTextEditor::changeFontAction() {
    // The panel is made on first use, without buttons and not modal, so it can stay open while the
    // user types.
    if (!mFontPanel) {
        mFontPanel = new QFontDialog(window());
        mFontPanel->setOption(QFontDialog::NoButtons);
        mFontPanel->setModal(false);
        mFontPanel->setWindowTitle(ZTLocalizedString("ShowFontPanel"));
        connect(mFontPanel, &QFontDialog::currentFontChanged, this, [this](const QFont& font) { applyFont(font); });
    }
    // The font button toggles the panel.
    if (mFontPanel->isVisible()) {
        mFontPanel->hide();
    } else {
        // setCurrentFont emits currentFontChanged; the flag keeps applyFont from writing that font
        // back.
        mFollowingText = true;
        mFontPanel->setCurrentFont(mBookTextView->currentCharFormat().font());
        mFollowingText = false;
        mFontPanel->show();
    }
    mBookTextView->setFocus();
}

void BookPageTextEditor::controlFontColorAction() {
    if (!mColorPanel) {
        mColorPanel = new QColorDialog(window());
        mColorPanel->setOption(QColorDialog::NoButtons);
        mColorPanel->setModal(false);
        mColorPanel->setWindowTitle(ZTLocalizedString("ShowFontColor"));
        connect(mColorPanel, &QColorDialog::currentColorChanged, this, [this](const QColor& c) { applyColor(c); });
    }
    // The colour button always shows the panel, never hides it; raise brings an open one to the
    // front.
    mFollowingText = true;
    mColorPanel->setCurrentColor(mBookFontColorBtn->selectedColor());
    mFollowingText = false;
    mColorPanel->show();
    mColorPanel->raise();
    mBookTextView->setFocus();
}

void BookPageTextEditor::insertTable(int rows, int columns) {
    // A table with no rows or columns is not inserted.
    if (rows < 1 || columns < 1)
        return;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    // Example: 3 columns get 33.33 percent each, filling the full width.
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Columns start equally wide.
    format.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    QTextCursor cursor = mBookTextView->textCursor();
    // The edit block makes the whole insertion one undo step.
    cursor.beginEditBlock();
    // An empty list item the table is put at stops being one: it would show a marker
    // with nothing beside it above the table.
    if (cursor.block().text().isEmpty())
        if (QTextList* list = cursor.block().textList())
            list->remove(cursor.block());
    QTextTable* table = cursor.insertTable(rows, columns, format);
    // The cells start as plain paragraphs, even when the table goes into a list item.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
            if (QTextList* list = block.textList())
                list->remove(block);
        }
    cursor.endEditBlock();
    // insertTable leaves the cursor at the start of the first cell, so typing goes there.
    mBookTextView->setTextCursor(cursor);
    mBookTextView->setFocus();
}

void BookPageTextEditor::insertTableAction() {
    QDialog dialog(window());
    dialog.setWindowTitle(ZTLocalizedString("BookInsertTable"));
    dialog.setMinimumWidth(280);
    auto* rows = new QSpinBox(&dialog);
    auto* columns = new QSpinBox(&dialog);
    // Rows can be 1 to 100 and columns 1 to 20, both starting at 2.
    rows->setRange(1, 100);
    columns->setRange(1, 20);
    rows->setValue(2);
    columns->setValue(2);
    auto* ok = new ZTMButton(&dialog);
    auto* cancel = new ZTMButton(&dialog);
    ok->setPosition(3, true);
    ok->setButtonTitle(ZTLocalizedString("OK"), true);
    // Return accepts the dialog and Escape cancels it.
    ok->setKeyEquivalent(QStringLiteral("\r"));
    cancel->setPosition(3, false);
    cancel->setButtonTitle(ZTLocalizedString("Cancel"), true);
    cancel->setKeyEquivalent(QStringLiteral("\033"));
    connect(ok, &QAbstractButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
    auto* grid = new QGridLayout(&dialog);
    const auto label = [&dialog](const char* key) {
        auto* field = new QLabel(ZTLocalizedString(key), &dialog);
        field->setTextFormat(Qt::PlainText);
        return field;
    };
    grid->addWidget(label("BookTableRows"), 0, 0);
    grid->addWidget(rows, 0, 1);
    grid->addWidget(label("BookTableColumns"), 1, 0);
    grid->addWidget(columns, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // exec() is modal and blocks until the dialog closes; nothing is inserted on Cancel.
    if (dialog.exec() == QDialog::Accepted)
        insertTable(rows->value(), columns->value());
}

void BookPageTextEditor::makeListAction(int tag) {
    QTextCursor cursor = mBookTextView->textCursor();
    // The tag is the item's position in the lists submenu; 0 is "No List".
    BookEditingTools::makeList(cursor, tag);
    mBookTextView->setFocus();
}

void BookPageTextEditor::insertImageAction() {
    UserDefaults& defaults = UserDefaults::standard();
    // The panel asks the folder's drive before it starts there (the last picture may have
    // come from a share that sleeps now): nothing is asked of it here.
    QString folder = defaults.stringForKey(SettingsKey::ZTBOOKIMPORTLOCATION);
    // An empty setting, as on first use, starts the panel in the home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QStringList files = chooseImageFiles ? chooseImageFiles(folder) : QStringList();
    // No files chosen, or no chooser set, means nothing to do.
    if (files.isEmpty())
        return;
    // The next import starts in the folder of the first chosen file.
    defaults.setString(SettingsKey::ZTBOOKIMPORTLOCATION, QFileInfo(files.first()).absolutePath());
    // Called outside insertImageFiles, so refusals reach the pane through errorOccurred.
    mBookTextView->insertImageFiles(files);
    mBookTextView->setFocus();
}

void BookPageTextEditor::controlParagraphStyleAction(int index) {
    QTextCursor cursor = mBookTextView->textCursor();
    // The font panel follows the style's font only when the style was applied and the panel
    // already exists.
    if (BookEditingTools::applyParagraphStyle(cursor, mFontStyleArray, index) && mFontPanel)
        mFontPanel->setCurrentFont(BookEditingTools::styleFont(mFontStyleArray.at(size_t(index))));
    prepareFontAttributes();
    mBookTextView->setFocus();
}

void BookPageTextEditor::showManageParagraphsAction() { ParagraphController::sharedController()->showWindow(); }

void BookPageTextEditor::updateParagraphStyles() {
    mFontStyleArray = ParagraphStyles::load();
    // The old menu is replaced whole; on first use the pointer is null and the delete does
    // nothing.
    delete mStyleMenu;
    mStyleMenu = new QMenu(this);
    for (size_t i = 0; i < mFontStyleArray.size(); ++i) {
        const Value style = mFontStyleArray.at(i);
        QAction* item = mStyleMenu->addAction(style["Title"].toString());
        item->setFont(BookEditingTools::styleFont(style));
        item->setProperty("styleIndex", int(i));
        // Each style item carries its index both as a property and as the pop-up's tag.
        PopUpButton::setTagOfItem(item, int(i));
    }
    // This item sits right after the styles; prepareFontAttributes selects it for text that
    // matches no style.
    mStyleMenu->addAction(ZTLocalizedString("UnknownStyle"));
    mStyleMenu->addSeparator();
    QAction* manage = mStyleMenu->addAction(ZTLocalizedString("ManageParagraphs"));
    connect(manage, &QAction::triggered, this, [this] { showManageParagraphsAction(); });
    mBookStylePopupBtn->setMenu(mStyleMenu);
    // An empty page shows "Body" when such a style exists; otherwise the pop-up shows the style of
    // the text under the cursor.
    if (document()->isEmpty()) {
        const int body = mBookStylePopupBtn->indexOfItemWithTitle(QStringLiteral("Body"));
        if (body >= 0)
            mBookStylePopupBtn->selectItemAtIndex(body);
    } else {
        prepareFontAttributes();
    }
}

std::unique_ptr<BookPageEditor> makeBookPageEditor(QWidget* parent) {
    // This version of makeBookPageEditor returns the full editor with its tool strip.
    return std::make_unique<BookPageTextEditor>(parent);
}
