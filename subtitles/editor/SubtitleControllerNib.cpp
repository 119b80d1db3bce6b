// The editor window's widgets: the list pane, the edit pane, the split pane, the two
// language sheets, the search pop-over's view and the alert bubble's view.
#include "subtitles/editor/SubtitleController.h"

#include "subtitles/editor/SubtitleControllerParts.h"
#include "subtitles/editor/ZTProHUDSubtitleCell.h"

#include "controls/Button.h"
#include "controls/PopUpButton.h"
#include "controls/SearchField.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"
#include "controls/ZTMButton.h"
#include "controls/ZTRolloverButton.h"
#include "subtitles/ZTSubTitle.h"
#include "views/ZTWindowFrame.h"

#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Light grey is for secondary labels such as the count and the outer mark fields; gold is for the
// fields that show the current position.
const QColor kLightGrey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
const QColor kGold = QColor::fromRgbF(0.89f, 0.77f, 0.3f);

// A label in the editor's look: bold, on a near-black shadow, plain text.
QLabel* label(QWidget* parent, qreal size, const QColor& color, Qt::Alignment alignment, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = Fonts::boldSystem(size);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // Vertical centring is always added, so callers pass only the horizontal part of the
    // alignment.
    l->setAlignment(alignment | Qt::AlignVCenter);
    // The effect is parented to the label, so it goes with the label; a one-pixel offset and blur
    // give the embossed look.
    auto* shadow = new QGraphicsDropShadowEffect(l);
    shadow->setColor(QColor::fromRgbF(0.04f, 0.04f, 0.04f));
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(1);
    l->setGraphicsEffect(shadow);
    return l;
}

// Callers use tag 0 for cancel buttons and 1 for confirm buttons; other buttons keep 0.
ZTMButton* textButton(QWidget* parent, const QString& title, int tag = 0) {
    auto* b = new ZTMButton(parent);
    b->setTitle(title);
    b->setTag(tag);
    b->setMinimumWidth(64);
    return b;
}

// The tip is a localization key and is translated only when it is not null, so nullptr leaves the
// button with no tooltip.
Button* imageButton(QWidget* parent, const char* image, const char* tip) {
    auto* b = new Button(parent);
    b->setImage(NamedImage::image(QString::fromLatin1(image)));
    if (tip) b->setToolTip(ZTLocalizedString(tip));
    b->setFixedSize(28, 25);
    return b;
}

// The edit pane uses this editable and the split pane uses it read-only; Tab moves focus instead
// of inserting a tab, so keyboard users can leave the field.
QPlainTextEdit* makeTextView(QWidget* parent, bool editable) {
    auto* t = new QPlainTextEdit(parent);
    t->setReadOnly(!editable);
    t->setTabChangesFocus(true);
    t->setUndoRedoEnabled(true);
    t->setFont(Fonts::system(10.0));
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, QColor::fromRgbF(0.09f, 0.09f, 0.09f, 0.9f));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Highlight, QColor(116, 123, 161));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    t->setPalette(pal);
    return t;
}

// The look shared by the tables: whole rows are selected, nothing is edited in place, and there is
// no grid and no row numbers. Because the last column stretches, the one column of a
// SubtitleListModel fills the width.
void darkTable(QTableView* table) {
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    QPalette pal = table->palette();
    pal.setColor(QPalette::Base, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    pal.setColor(QPalette::AlternateBase, QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Highlight, QColor::fromRgbF(0.24f, 0.29f, 0.42f));
    table->setPalette(pal);
}
}  // namespace

// The three panes go into one stacked widget, so only one shows at a time, and they are added in
// the order list, edit, split, which gives them indexes 0, 1 and 2. The language sheets are built
// here too; the search and alert views are built by their own methods.
void SubtitleController::SubtitleControllerNib() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    mSubtitleContentView = new QStackedWidget(this);
    outer->addWidget(mSubtitleContentView);
    // Each build method returns a widget with no parent, and addWidget then reparents it to the
    // stack.
    mSubtitleListView = buildListPane();
    mSubtitleEditView = buildEditPane();
    mSubtitleSplitControlView = buildSplitPane();
    mSubtitleContentView->addWidget(mSubtitleListView);
    mSubtitleContentView->addWidget(mSubtitleEditView);
    mSubtitleContentView->addWidget(mSubtitleSplitControlView);
    buildLanguageSheets();
}

QWidget* SubtitleController::buildListPane() {
    auto* pane = new QWidget;
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    // The popup is created as its derived type so the HUD style can be set, and is then stored in
    // the member.
    auto* languages = new ZTProPopUpButton(pane);
    languages->setUseHUDStyle(true);
    mSubtitleLangPopupBtn = languages;
    mSubtitleLangPopupBtn->setMinimumWidth(120);
    // Choosing a language goes straight to changeLanguageAction, and every keystroke in the search
    // field goes to searchTextDidChange.
    connect(mSubtitleLangPopupBtn, &PopUpButton::action, this, [this] { changeLanguageAction(); });
    mSubtitleSearchField = new ZTHUDSearchField(pane);
    mSubtitleSearchField->setMinimumWidth(120);
    connect(mSubtitleSearchField, &QLineEdit::textChanged, this, [this] { searchTextDidChange(); });
    top->addWidget(mSubtitleLangPopupBtn);
    top->addStretch(1);
    top->addWidget(mSubtitleSearchField);
    v->addLayout(top);

    mSubtitleTableView = new ZTProHUDTableView(pane);
    darkTable(mSubtitleTableView);
    mSubtitleTableView->horizontalHeader()->hide();
    mSubtitleTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are fixed at 62 pixels and cannot be resized by the user.
    mSubtitleTableView->verticalHeader()->setDefaultSectionSize(62);
    mSubtitleTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The model reads mSubtitleArray through these lambdas each time a view asks, so after the
    // array changes the model must be reset for the rows to follow. The display text is empty
    // because the delegate paints the cell, and the content is offered only as accessible text.
    m_entryModel = new SubtitleListModel([this] { return int(mSubtitleArray.size()); },
                                         [this](int row, int role) -> QVariant {
                                             if (role == Qt::DisplayRole) return QString();
                                             if (role == Qt::AccessibleTextRole)
                                                 return entryAt(row).value(QStringLiteral("content")).toString();
                                             return {};
                                         },
                                         this);
    mSubtitleTableView->setModel(m_entryModel);
    auto* cellDelegate = new ZTProHUDSubtitleCellDelegate(mSubtitleTableView);
    // The delegate gets its data through callbacks too, so it always reads the same entries as the
    // model.
    cellDelegate->setEntryForRow([this](int row) { return entryAt(row); });
    // The second line of a cell joins start and end with " ~ ", both with frames, for example
    // "00:00:01:05 ~ 00:00:03:12".
    cellDelegate->setTimeCodeForRow([this](int row) {
        const Value e = entryAt(row);
        return QStringLiteral("%1 ~ %2").arg(formatedTimeCode(e.value(QStringLiteral("startTimeValue")).toInt64(), true),
                                             formatedTimeCode(e.value(QStringLiteral("endTimeValue")).toInt64(), true));
    });
    mSubtitleTableView->setItemDelegate(cellDelegate);
    // The selection model exists only after setModel, so this connect has to come after the model
    // is installed.
    connect(mSubtitleTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    // A double-click takes the same path as the Edit button.
    connect(mSubtitleTableView, &QTableView::doubleClicked, this, [this] { editSubtitleAction(); });
    v->addWidget(mSubtitleTableView, 1);

    auto* bottom = new QHBoxLayout;
    mSubtitleTotalCount = label(pane, 10, kLightGrey, Qt::AlignLeft);
    mSubtitleAddBtn = textButton(pane, ZTLocalizedString("Add"));
    mSubtitleEditBtn = textButton(pane, ZTLocalizedString("Edit"));
    mSubtitleDeleteBtn = textButton(pane, ZTLocalizedString("Delete"));
    // Edit and Delete start disabled, because no row is selected when the pane is built.
    mSubtitleEditBtn->setEnabled(false);
    mSubtitleDeleteBtn->setEnabled(false);
    connect(mSubtitleAddBtn, &QAbstractButton::clicked, this, [this] { addSubtitleAction(); });
    connect(mSubtitleEditBtn, &QAbstractButton::clicked, this, [this] { editSubtitleAction(); });
    connect(mSubtitleDeleteBtn, &QAbstractButton::clicked, this, [this] { deleteSubtitleAction(); });

    // The editor's other commands, each enabled as the selection allows.
    m_actionMenu = new QMenu(this);
    // The key is both the localization key for the title and the identity of the entry. Validated
    // marks the entries whose enabled state is checked each time the menu opens.
    struct Item {
        const char* key;
        Command command;
        bool validated;
        std::function<void()> run;
    };
    // The two entries with validated false are never checked, so their Command value is never
    // read.
    const std::vector<Item> items = {
        {"SubtitleAddLang", Command::AddEntry, false, [this] { addLanguageAction(); }},
        {"SubtitleDeleteLang", Command::DeleteLanguage, true, [this] { deleteLanguageAction(); }},
        {"MergeSubtitle", Command::Merge, true, [this] { mergeSubtitleAction(); }},
        {"SplitSubtitle", Command::Split, true, [this] { splitSubtitleAction(); }},
        {"AddChapterFromSubtitle", Command::AddChapter, true, [this] { requestChapterAction(); }},
        {"LoadSubtitleFromFile", Command::AddEntry, false, [this] { loadSubtitleFileAction(); }},
        {"ChangeSubtitleEncoding", Command::ChangeEncoding, true, [this] { changeEncodingAction(); }},
        {"PrintSubtitle", Command::Print, true, [this] { printSubtitleAction(); }},
    };
    for (const Item& item : items) {
        QAction* a = m_actionMenu->addAction(ZTLocalizedString(item.key));
        // The command and the flag are stored as dynamic properties, so the aboutToShow handler
        // can read them back from each QAction without a separate table.
        a->setProperty("mqCommand", int(item.command));
        a->setProperty("mqValidated", item.validated);
        connect(a, &QAction::triggered, this, item.run);
    }
    // The state is worked out again on every opening, so it follows the current selection.
    // Unvalidated actions are never touched and keep the enabled state they were created with.
    connect(m_actionMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : m_actionMenu->actions())
            if (a->property("mqValidated").toBool()) a->setEnabled(validateCommand(Command(a->property("mqCommand").toInt())));
    });
    auto* menuButton = new ZTMButton(pane);
    menuButton->setTitle(QStringLiteral("…"));
    menuButton->setToolTip(ZTLocalizedString("SubtitleMoreActions"));
    menuButton->setFixedWidth(36);
    connect(menuButton, &QAbstractButton::clicked, this,
            [this, menuButton] { m_actionMenu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
    mSubtitleMenuBtn = menuButton;

    // Only the count label stretches, which pushes the buttons to the right edge.
    bottom->addWidget(mSubtitleTotalCount, 1);
    bottom->addWidget(mSubtitleAddBtn);
    bottom->addWidget(mSubtitleEditBtn);
    bottom->addWidget(mSubtitleDeleteBtn);
    bottom->addWidget(menuButton);
    v->addLayout(bottom);
    return pane;
}

QWidget* SubtitleController::buildEditPane() {
    auto* pane = new QWidget;
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);

    auto* nav = new QHBoxLayout;
    auto* back = textButton(pane, ZTLocalizedString("SubtitleBackToList"));
    // Back makes the same call as Cancel, saveChangesSubtitleAction(0).
    connect(back, &QAbstractButton::clicked, this, [this] { saveChangesSubtitleAction(0); });
    mSubtitlePrevIdxBtn = textButton(pane, QStringLiteral("◀"));
    mSubtitleNextIdxBtn = textButton(pane, QStringLiteral("▶"));
    // The arrow buttons are narrower than the 64-pixel minimum that textButton sets.
    mSubtitlePrevIdxBtn->setMinimumWidth(32);
    mSubtitleNextIdxBtn->setMinimumWidth(32);
    mSubtitlePrevIdxBtn->setToolTip(ZTLocalizedString("Previous"));
    mSubtitleNextIdxBtn->setToolTip(ZTLocalizedString("Next"));
    connect(mSubtitlePrevIdxBtn, &QAbstractButton::clicked, this, [this] { selectPreviousItem(); });
    connect(mSubtitleNextIdxBtn, &QAbstractButton::clicked, this, [this] { selectNextItem(); });
    mSubtitleIndexField = label(pane, 11, Qt::white, Qt::AlignCenter);
    nav->addWidget(back);
    nav->addStretch(1);
    nav->addWidget(mSubtitlePrevIdxBtn);
    nav->addWidget(mSubtitleIndexField);
    nav->addWidget(mSubtitleNextIdxBtn);
    v->addLayout(nav);

    v->addWidget(label(pane, 11, Qt::white, Qt::AlignLeft, ZTLocalizedString("SubtitleTimeControlMsg")));
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(label(pane, 10, Qt::white, Qt::AlignLeft, ZTLocalizedString("DurationMsg")));
    mSubtitleCurrentTimeField = label(pane, 10, Qt::white, Qt::AlignLeft);
    timeRow->addWidget(mSubtitleCurrentTimeField, 1);
    v->addLayout(timeRow);

    // Scrubber positions are offsets from the span's start time value. The duration 1.0 and the
    // full selection are placeholders until setSpan supplies the real span, and the delegate
    // receives the drag callbacks.
    mSubtitleScrubberView = new ZTProScrubberView(pane);
    mSubtitleScrubberView->setFixedHeight(24);
    mSubtitleScrubberView->setDelegate(this);
    mSubtitleScrubberView->setIsHudMode(true);
    mSubtitleScrubberView->setStartLockMode(true);
    mSubtitleScrubberView->setEndLockMode(true);
    mSubtitleScrubberView->setCurrent(0);
    mSubtitleScrubberView->setDuration(1.0);
    mSubtitleScrubberView->setSelectionStart(0, 1.0);
    v->addWidget(mSubtitleScrubberView);

    auto* marks = new QHBoxLayout;
    mSubtitleMarkInField = label(pane, 10, kLightGrey, Qt::AlignLeft);
    mSubtitleCurrentPosField = label(pane, 10, kGold, Qt::AlignCenter);
    mSubtitleMarkOutField = label(pane, 10, kLightGrey, Qt::AlignRight);
    marks->addWidget(mSubtitleMarkInField, 1);
    marks->addWidget(mSubtitleCurrentPosField, 1);
    marks->addWidget(mSubtitleMarkOutField, 1);
    v->addLayout(marks);

    auto* controls = new QHBoxLayout;
    mSubtitlePlayBtn = imageButton(pane, "blk_25_play", "PlayAndPause");
    mSubtitlePlayBtn->setSwitchButton(true);
    // The switch button has already toggled when clicked fires, so state 1 means the user has just
    // turned playing on.
    connect(mSubtitlePlayBtn, &QAbstractButton::clicked, this, [this] { play(mSubtitlePlayBtn->state() == 1); });
    mSubtitlePrevFrameBtn = imageButton(pane, "sbackward", "SubtitlePrevFrame");
    mSubtitleNextFrameBtn = imageButton(pane, "sforward", "SubtitleNextFrame");
    connect(mSubtitlePrevFrameBtn, &QAbstractButton::clicked, this, [this] { stepBackward(); });
    connect(mSubtitleNextFrameBtn, &QAbstractButton::clicked, this, [this] { stepForward(); });
    mSubtitleMarkInBtn = textButton(pane, ZTLocalizedString("SubtitleMarkIn"));
    mSubtitleMarkOutBtn = textButton(pane, ZTLocalizedString("SubtitleMarkOut"));
    mSubtitleMarkInBtn->setToolTip(ZTLocalizedString("MarkInMsg"));
    mSubtitleMarkOutBtn->setToolTip(ZTLocalizedString("MarkOutMsg"));
    mSubtitleMarkInBtn->setMinimumWidth(40);
    mSubtitleMarkOutBtn->setMinimumWidth(40);
    connect(mSubtitleMarkInBtn, &QAbstractButton::clicked, this, [this] { markIn(); });
    connect(mSubtitleMarkOutBtn, &QAbstractButton::clicked, this, [this] { markOut(); });
    mSubtitleRepeatBtn = imageButton(pane, "blk_25_repeat", "Loop");
    mSubtitleRepeatBtn->setSwitchButton(true);
    // Looping reads the toggled state the same way; turning it off also stops playing.
    connect(mSubtitleRepeatBtn, &QAbstractButton::clicked, this, [this] { repeatAction(mSubtitleRepeatBtn->state() == 1); });
    mSubtitleResetBtn = textButton(pane, ZTLocalizedString("SubtitleResetBtn"));
    mSubtitleResetBtn->setToolTip(ZTLocalizedString("Reset"));
    mSubtitleResetBtn->setMinimumWidth(40);
    connect(mSubtitleResetBtn, &QAbstractButton::clicked, this, [this] { resetAction(); });
    // The order here is the left-to-right order of the transport row.
    for (QWidget* w : std::initializer_list<QWidget*>{mSubtitlePlayBtn, mSubtitlePrevFrameBtn, mSubtitleNextFrameBtn,
                                                      mSubtitleMarkInBtn, mSubtitleMarkOutBtn, mSubtitleRepeatBtn,
                                                      mSubtitleResetBtn})
        controls->addWidget(w);
    controls->addStretch(1);
    v->addLayout(controls);

    v->addWidget(label(pane, 11, Qt::white, Qt::AlignLeft, ZTLocalizedString("SubtitleText")));
    mSubtitleTextView = makeTextView(pane, true);
    // Every edit reaches textDidChange, and fillEditPane also calls it directly once after it
    // loads the text.
    connect(mSubtitleTextView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    v->addWidget(mSubtitleTextView, 1);
    // The length field starts at "0" to match the empty text view.
    mSubtitleTextLengthField = label(pane, 10, Qt::white, Qt::AlignRight, QStringLiteral("0"));
    v->addWidget(mSubtitleTextLengthField);

    auto* buttons = new QHBoxLayout;
    mSubtitleCancelBtn = textButton(pane, ZTLocalizedString("Cancel"), 0);
    mSubtitleSaveBtn = textButton(pane, ZTLocalizedString("Save"), 1);
    mSubtitleSaveBtn->setPosition(3, true);
    // Escape triggers Cancel.
    mSubtitleCancelBtn->setKeyEquivalent(QStringLiteral("\x1b"));
    connect(mSubtitleCancelBtn, &QAbstractButton::clicked, this, [this] { saveChangesSubtitleAction(0); });
    // One pane serves both adding and editing: m_saveAddsNewEntry decides whether Save adds a new
    // entry or saves the changes to the current one.
    connect(mSubtitleSaveBtn, &QAbstractButton::clicked, this, [this] {
        if (m_saveAddsNewEntry)
            saveNewSubtitleAction();
        else
            saveChangesSubtitleAction(1);
    });
    buttons->addStretch(1);
    buttons->addWidget(mSubtitleCancelBtn);
    buttons->addWidget(mSubtitleSaveBtn);
    v->addLayout(buttons);
    return pane;
}

QWidget* SubtitleController::buildSplitPane() {
    auto* pane = new QWidget;
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    // The split pane is a slider over the span, a Split button, the two resulting halves with
    // their play buttons, and the read-only text.
    v->addWidget(label(pane, 11, Qt::white, Qt::AlignLeft, ZTLocalizedString("SubtitleTimeControlMsg")));
    auto* fields = new QHBoxLayout;
    mSubtitleSplitStartField = label(pane, 10, kLightGrey, Qt::AlignLeft);
    mSubtitleSplitCurrentField = label(pane, 10, kGold, Qt::AlignCenter);
    mSubtitleSplitEndField = label(pane, 10, kLightGrey, Qt::AlignRight);
    fields->addWidget(mSubtitleSplitStartField, 1);
    fields->addWidget(mSubtitleSplitCurrentField, 1);
    fields->addWidget(mSubtitleSplitEndField, 1);
    v->addLayout(fields);
    mSubtitleSplitSlider = new QSlider(Qt::Horizontal, pane);
    // Slider values are offsets from the span start, so the start is added to get an absolute
    // time: with a start of 10000 and the slider at 250, scrubbSplitAction receives 10250.
    connect(mSubtitleSplitSlider, &QSlider::valueChanged, this,
            [this](int value) { scrubbSplitAction(mSubtitleStartTimeValue + value); });
    v->addWidget(mSubtitleSplitSlider);
    auto* splitRow = new QHBoxLayout;
    auto* splitBtn = textButton(pane, ZTLocalizedString("Split"));
    splitBtn->setToolTip(ZTLocalizedString("Split"));
    auto* resetBtn = textButton(pane, ZTLocalizedString("SubtitleResetBtn"));
    resetBtn->setToolTip(ZTLocalizedString("Reset"));
    connect(splitBtn, &QAbstractButton::clicked, this, [this] { split(); });
    connect(resetBtn, &QAbstractButton::clicked, this, [this] { resetSplitAction(); });
    splitRow->addStretch(1);
    splitRow->addWidget(resetBtn);
    splitRow->addWidget(splitBtn);
    v->addLayout(splitRow);

    v->addWidget(label(pane, 11, Qt::white, Qt::AlignLeft, ZTLocalizedString("SubtitleSplitInforMsg")));
    auto* first = new QHBoxLayout;
    first->addWidget(label(pane, 10, kLightGrey, Qt::AlignLeft, ZTLocalizedString("FirstMsg")));
    mSubtitleSplitFirstField = label(pane, 10, kLightGrey, Qt::AlignLeft);
    // Each half has its own play button, which plays from that half's position.
    mSubtitleSplitFirstPlayBtn = imageButton(pane, "blk_25_play", "PlayAndPause");
    connect(mSubtitleSplitFirstPlayBtn, &QAbstractButton::clicked, this, [this] { playFirstSplitPosition(); });
    first->addWidget(mSubtitleSplitFirstField, 1);
    first->addWidget(mSubtitleSplitFirstPlayBtn);
    v->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(label(pane, 10, kLightGrey, Qt::AlignLeft, ZTLocalizedString("SecondMsg")));
    mSubtitleSplitSecondField = label(pane, 10, kLightGrey, Qt::AlignLeft);
    mSubtitleSplitSecondPlayBtn = imageButton(pane, "blk_25_play", "PlayAndPause");
    connect(mSubtitleSplitSecondPlayBtn, &QAbstractButton::clicked, this, [this] { playSecondSplitPosition(); });
    second->addWidget(mSubtitleSplitSecondField, 1);
    second->addWidget(mSubtitleSplitSecondPlayBtn);
    v->addLayout(second);

    v->addWidget(label(pane, 11, Qt::white, Qt::AlignLeft, ZTLocalizedString("SubtitleTextReadOnly")));
    mSubtitleSplitTextView = makeTextView(pane, false);
    // With no text interaction the text cannot be selected or focused, so it is shown only for
    // reference while splitting.
    mSubtitleSplitTextView->setTextInteractionFlags(Qt::NoTextInteraction);
    v->addWidget(mSubtitleSplitTextView, 1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = textButton(pane, ZTLocalizedString("Cancel"), 0);
    mSubtitleSplitSaveBtn = textButton(pane, ZTLocalizedString("Save"), 1);
    mSubtitleSplitSaveBtn->setPosition(3, true);
    // Cancel and Save both go to saveSplitAction, with 0 for cancel and 1 for save.
    connect(cancel, &QAbstractButton::clicked, this, [this] { saveSplitAction(0); });
    connect(mSubtitleSplitSaveBtn, &QAbstractButton::clicked, this, [this] { saveSplitAction(1); });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(mSubtitleSplitSaveBtn);
    v->addLayout(buttons);
    return pane;
}

// Both sheets are window-modal over the editor, and each is built once and kept in a member for
// reuse rather than being rebuilt for every use.
void SubtitleController::buildLanguageSheets() {
    // Add a language.
    auto* add = new QDialog(this, Qt::Sheet);
    add->setWindowModality(Qt::WindowModal);
    add->setWindowTitle(ZTLocalizedString("SubtitleAddLang"));
    ZTWindowFrame::install(add, ZTWindowFrame::SheetStyle);
    auto* av = new QVBoxLayout(add);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(ZTLocalizedString("SubtitleLanguage") + QLatin1Char(':'), add);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Fonts::boldSystem(10));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mSubtitleDefaultLangPopupBtn = new ZTProPopUpButton(add);
    // The language choices are filled once, from the default country list.
    mSubtitleDefaultLangPopupBtn->addItemsWithTitles(ZTDefaultCountryList());
    mSubtitleDefaultLangPopupBtn->setMinimumWidth(160);
    row->addWidget(caption);
    row->addWidget(mSubtitleDefaultLangPopupBtn, 1);
    av->addLayout(row);
    auto* ab = new QHBoxLayout;
    auto* addCancel = textButton(add, ZTLocalizedString("Cancel"), 0);
    auto* addOk = textButton(add, ZTLocalizedString("OK"), 1);
    addCancel->setKeyEquivalent(QStringLiteral("\x1b"));
    // Return confirms and Escape cancels.
    addOk->setKeyEquivalent(QStringLiteral("\r"));
    addOk->setPosition(3, true);
    addCancel->setPosition(3, false);
    // Both sheets route to saveLanguageAction with the same 0 and 1 codes, so the argument says
    // only cancel or confirm, not which sheet sent it.
    connect(addCancel, &QAbstractButton::clicked, this, [this] { saveLanguageAction(0); });
    connect(addOk, &QAbstractButton::clicked, this, [this] { saveLanguageAction(1); });
    ab->addStretch(1);
    ab->addWidget(addCancel);
    ab->addWidget(addOk);
    av->addLayout(ab);
    mSubtitleLangWindow = add;

    // Delete languages.
    auto* del = new QDialog(this, Qt::Sheet);
    del->setWindowModality(Qt::WindowModal);
    del->setWindowTitle(ZTLocalizedString("SubtitleDeleteMsg"));
    ZTWindowFrame::install(del, ZTWindowFrame::SheetStyle);
    auto* dv = new QVBoxLayout(del);
    mSubtitleListTableView = new QTableView(del);
    darkTable(mSubtitleListTableView);
    // Single selection: the sheet offers one language at a time.
    mSubtitleListTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model reads mSubtitleList on demand, showing each name in bold, so the list must be
    // reset after mSubtitleList changes.
    m_languageModel = new SubtitleListModel([this] { return int(mSubtitleList.size()); },
                                            [this](int row, int role) -> QVariant {
                                                if (role == Qt::DisplayRole) return mSubtitleList.value(row);
                                                if (role == Qt::FontRole) return Fonts::boldSystem(10);
                                                return {};
                                            },
                                            this);
    m_languageModel->setHeader(ZTLocalizedString("SubtitleLanguage"));
    mSubtitleListTableView->setModel(m_languageModel);
    dv->addWidget(mSubtitleListTableView, 1);
    auto* db = new QHBoxLayout;
    auto* delCancel = textButton(del, ZTLocalizedString("Cancel"), 0);
    mSubtitleListDeleteBtn = textButton(del, ZTLocalizedString("Delete"), 1);
    delCancel->setKeyEquivalent(QStringLiteral("\x1b"));
    mSubtitleListDeleteBtn->setKeyEquivalent(QStringLiteral("\r"));
    mSubtitleListDeleteBtn->setPosition(3, true);
    connect(delCancel, &QAbstractButton::clicked, this, [this] { saveLanguageAction(0); });
    connect(mSubtitleListDeleteBtn, &QAbstractButton::clicked, this, [this] { saveLanguageAction(1); });
    db->addStretch(1);
    db->addWidget(delCancel);
    db->addWidget(mSubtitleListDeleteBtn);
    dv->addLayout(db);
    // This sheet gets a fixed starting size, while the add sheet is sized by its layout.
    del->resize(260, 240);
    mSubtitleListWindow = del;
}

// The search view has no parent, and its model is parented to the table, so both go when the view
// is destroyed.
void SubtitleController::buildSearchView() {
    mSearchView = new QWidget;
    mSearchView->resize(260, 220);
    auto* v = new QVBoxLayout(mSearchView);
    v->setContentsMargins(4, 4, 4, 4);
    mSearchTableView = new QTableView(mSearchView);
    darkTable(mSearchTableView);
    mSearchTableView->horizontalHeader()->hide();
    mSearchTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // If mSearchArray is not an array, the model reports zero rows instead of reading it.
    m_searchModel = new SubtitleListModel([this] { return mSearchArray.isArray() ? int(mSearchArray.size()) : 0; },
                                          [this](int row, int role) -> QVariant {
                                              // One line per result: its line breaks read as blanks.
                                              if (role == Qt::DisplayRole)
                                                  return ZTSubTitle::standardizeStringNewlines(
                                                             mSearchArray.at(size_t(row)).value(QStringLiteral("content")).toString())
                                                      .replace(QLatin1Char('\n'), QLatin1Char(' '));
                                              return {};
                                          },
                                          mSearchTableView);
    mSearchTableView->setModel(m_searchModel);
    connect(mSearchTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { searchSelectionDidChange(); });
    v->addWidget(mSearchTableView, 1);
    mSearchCountField = label(mSearchView, 10, kLightGrey, Qt::AlignLeft);
    v->addWidget(mSearchCountField);
    // Once the view is destroyed, these members are nulled, so other code can test them before use
    // instead of touching freed widgets.
    connect(mSearchView, &QObject::destroyed, this, [this] {
        m_searchModel = nullptr;
        mSearchTableView = nullptr;
        mSearchCountField = nullptr;
    });
}

void SubtitleController::buildAlertView() {
    // The alert view also has no parent, and its text wraps so that longer messages fit the narrow
    // bubble.
    mAlertContentView = new QWidget;
    mAlertContentView->resize(200, 30);
    auto* v = new QVBoxLayout(mAlertContentView);
    v->setContentsMargins(6, 4, 6, 4);
    mAlertTextField = label(mAlertContentView, 10, Qt::white, Qt::AlignCenter);
    mAlertTextField->setWordWrap(true);
    v->addWidget(mAlertTextField);
}
