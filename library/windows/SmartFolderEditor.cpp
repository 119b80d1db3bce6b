/*
 * Builds and runs the smart-folder editor pop-over. open() checks the node, builds the grid of
 * controls when none exist, fills them from the node's Filters through readSmartFolderAction() or
 * resets them with initializeSmartValues(), and wraps them in a tool-tip window pointing at the
 * node's row. Each check box, the rating slider and the date option go through
 * controlSmartComponentAction() to enable, repaint or show the controls that depend on them. On
 * OK, closeSmartFolderAction() turns the controls into a Query/Condition dictionary with
 * makeQueryCondition(), evaluates it against the library's master list and sets KeyList and
 * Filters on the noted node. Either way the pop-over zooms out, is deleted, and the node is
 * reselected a moment later.
 */
#include "library/windows/SmartFolderEditor.h"

#include "library/BrowserDataSource.h"
#include "library/LibraryKeys.h"
#include "library/SmartFolderCriteria.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "controls/PopUpButton.h"
#include "controls/ZTProCheckboxButton.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTRatingView.h"
#include "utilities/ZTWindowEffects.h"
#include "utilities/SettingsKeys.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace K = SmartFolderKeys;

namespace {


// Refills a pop-up and tags each item with its index, so a stored tag of 2 selects the third
// title; the first item is then selected as the default.
void setTags(PopUpButton* box, const QStringList& titles) {
    box->removeAllItems();
    for (const QString& t : titles) box->addItemWithTitle(t);
    // An item's tag is its position.
    for (int i = 0; i < box->numberOfItems(); ++i) PopUpButton::setTagOfItem(box->itemAtIndex(i), i);
    box->selectItemAtIndex(0);
}

// An index of -1 (nothing selected) reads as tag 0, so an unselected pop-up counts as its first
// choice.
int tagOf(const PopUpButton* box) { return box->indexOfSelectedItem() < 0 ? 0 : box->selectedTag(); }

// A tag that is not a number is treated as 0, and a tag no item carries falls back to the first
// item: a stored Operator of 7 in a three-item box shows the first operator.
void selectTag(PopUpButton* box, const Value& tag) {
    if (!box->selectItemWithTag(tag.isNumber() ? tag.toInt() : 0)) box->selectItemAtIndex(0);
}

// Keeps the keys' order, and setTags turns that order into tags, so reordering a list here changes
// what already stored tags mean.
QStringList localized(std::initializer_list<const char*> keys) {
    QStringList out;
    for (const char* k : keys) out << ZTLocalizedString(QLatin1String(k));
    return out;
}

// Plain text means a folder name containing markup is shown as typed, not rendered as rich text.
QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

}  // namespace

SmartFolderEditor::SmartFolderEditor(BrowserDataSource& source, QObject* parent) : QObject(parent), m_source(source) {}

// With a pop-over, deleting it removes the controls along with it; without one, the content widget
// (created with no parent in build()) is deleted directly. Both are QPointers, so either is null
// if Qt already deleted it.
SmartFolderEditor::~SmartFolderEditor() {
    if (m_window) delete m_window;
    else delete m_content;
}

// m_window is a QPointer, so a pop-over destroyed elsewhere reads as closed.
bool SmartFolderEditor::isOpen() const { return m_window && m_window->isVisible(); }
QWidget* SmartFolderEditor::window() const { return m_window; }

// Lays out a six-column grid: row 0 holds the title, row 1 the join, then one row per criterion
// with its check box in column 0 and its operator pop-up in column 1. The date criterion takes a
// second row for its date fields, and OK/Cancel come last. row advances only when a criterion's
// last widget is added.
void SmartFolderEditor::build() {
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("mSmartSearchView"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_content->setStyleSheet(QStringLiteral("QLineEdit, QDateEdit { font-size: 11px; }"));
    auto* grid = new QGridLayout(m_content);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    // Returns the same pointer with its own type, so widgets can be named inline;
    // updateMinutesUnit later finds the unit label by one of these names.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    mSmartSearchMsgField = named(whiteLabel(QString(), m_content), "mSmartSearchMsgField");
    QFont bold = mSmartSearchMsgField->font();
    bold.setBold(true);
    mSmartSearchMsgField->setFont(bold);
    grid->addWidget(mSmartSearchMsgField, 0, 0, 1, 6);

    auto* joinRow = new QHBoxLayout;
    joinRow->addWidget(named(whiteLabel(ZTLocalizedString(QStringLiteral("SmartMatchMsg")), m_content), "mSmartSearchMatchMsgField"));
    mSmartSearchOptionPopupBtn = named(new ZTProPopUpButton(m_content), "mSmartSearchOptionPopupBtn");
    mSmartSearchOptionPopupBtn->setUseHUDStyle(true);
    setTags(mSmartSearchOptionPopupBtn, localized({"SmartAll", "SmartAny"}));
    joinRow->addWidget(mSmartSearchOptionPopupBtn);
    joinRow->addWidget(named(whiteLabel(ZTLocalizedString(QStringLiteral("SmartOptionMsg")), m_content), "mSmartSearchOptionMsgField"));
    joinRow->addStretch();
    grid->addLayout(joinRow, 1, 0, 1, 6);

    // Operator tags are positions in these lists, so one tag means different operators for text
    // and number criteria. Tag 0 is SmartLike for name and keyword but SmartIs for duration,
    // rating and frame width.
    const QStringList textOps = localized({"SmartLike", "SmartContains", "SmartBeginsWith", "SmartEndsWith", "SmartIs"});
    const QStringList numberOps = localized({"SmartIs", "SmartAtLeast", "SmartAtMost"});
    int row = 2;
    // Each check box calls controlSmartComponentAction on toggle and sits in column 0 of the
    // current row; adding it does not advance row.
    auto check = [&](const char* name, const char* key) {
        auto* box = named(new ZTHUDCheckButton(m_content), name);
        box->setText(ZTLocalizedString(QLatin1String(key)));
        connect(box, &QAbstractButton::toggled, this, [this, box] { controlSmartComponentAction(box); });
        grid->addWidget(box, row, 0);
        return box;
    };
    auto popup = [&](const char* name, const QStringList& titles, int column) {
        auto* box = named(new ZTProPopUpButton(m_content), name);
        box->setUseHUDStyle(true);
        setTags(box, titles);
        grid->addWidget(box, row, column);
        return box;
    };

    mSmartUseNameBtn = check("mSmartUseNameBtn", "SmartName");
    mSmartNamePopupBtn = popup("mSmartNamePopupBtn", textOps, 1);
    mSmartNameField = named(new QLineEdit(m_content), "mSmartNameField");
    grid->addWidget(mSmartNameField, row++, 2, 1, 4);

    mSmartUseKeywordBtn = check("mSmartUseKeywordBtn", "SmartKeyword");
    mSmartKeywordPopupBtn = popup("mSmartKeywordPopupBtn", textOps, 1);
    mSmartKeywordField = named(new QLineEdit(m_content), "mSmartKeywordField");
    grid->addWidget(mSmartKeywordField, row++, 2, 1, 4);

    mSmartUseDurationBtn = check("mSmartUseDurationBtn", "SmartDuration");
    mSmartDurationPopupBtn = popup("mSmartDurationPopupBtn", numberOps, 1);
    QStringList minutes;
    for (int m : SmartFolderCriteria::minuteItems()) minutes << QString::number(m);
    // Durations are stored as the tag, meaning the position in minuteItems(), not the minute
    // count. Changing that list changes what stored durations mean.
    mSmartDurationTimePopupBtn = popup("mSmartDurationTimePopupBtn", minutes, 2);
    grid->addWidget(named(whiteLabel(ZTLocalizedString(QStringLiteral("Mins")), m_content), "mSmartDurationMinsMsgField"), row++, 3);
    connect(mSmartDurationTimePopupBtn, &PopUpButton::action, this, [this] { updateMinutesUnit(); });

    mSmartUseRatingBtn = check("mSmartUseRatingBtn", "SmartRating");
    mSmartRatingPopupBtn = popup("mSmartRatingPopupBtn", numberOps, 1);
    // Whole ratings from 0 to 5; each change repaints the star view through
    // controlSmartComponentAction.
    mSmartRatingSlider = named(new QSlider(Qt::Horizontal, m_content), "mSmartRatingSlider");
    mSmartRatingSlider->setRange(0, 5);
    mSmartRatingSlider->setPageStep(1);
    connect(mSmartRatingSlider, &QSlider::valueChanged, this, [this] { controlSmartComponentAction(mSmartRatingSlider); });
    grid->addWidget(mSmartRatingSlider, row, 2);
    mSmartRatingIndicator = named(new ZTRatingView(m_content), "mSmartRatingIndicator");
    // The stars only mirror the slider; they ignore the mouse, so the rating is set with the
    // slider alone.
    mSmartRatingIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    mSmartRatingIndicator->setRating(0);
    grid->addWidget(mSmartRatingIndicator, row++, 3, 1, 3);

    mSmartUseDateBtn = check("mSmartUseDateBtn", "SmartDate");
    mSmartDatePopupBtn = popup("mSmartDatePopupBtn", localized({"SmartDateCreated", "SmartDateModified"}), 1);
    // Date option tags are 0 on day, 1 after, 2 before and 3 between; controlSmartComponentAction
    // and makeQueryCondition both test for 0 and 3.
    mSmartDateOptionBtn = popup("mSmartDateOptionBtn", localized({"SmartOnDay", "SmartAfter", "SmartBefore", "SmartBetween"}), 2);
    connect(mSmartDateOptionBtn, &PopUpButton::action, this, [this] { controlSmartComponentAction(mSmartDateOptionBtn); });
    // The date fields get a grid row of their own below the date criterion.
    ++row;
    mSmartStartDateField = named(new QDateEdit(m_content), "mSmartStartDateField");
    mSmartStartDateField->setCalendarPopup(true);
    grid->addWidget(mSmartStartDateField, row, 1);
    mSmartEndDateMsgField = named(whiteLabel(ZTLocalizedString(QStringLiteral("To")), m_content), "mSmartEndDateMsgField");
    grid->addWidget(mSmartEndDateMsgField, row, 2, Qt::AlignRight);
    mSmartEndDateField = named(new QDateEdit(m_content), "mSmartEndDateField");
    mSmartEndDateField->setCalendarPopup(true);
    grid->addWidget(mSmartEndDateField, row++, 3, 1, 2);
    setDateFieldsFormat();

    mSmartUseFrameSizeBtn = check("mSmartUseFrameSizeBtn", "SmartFrameSize");
    mSmartFramePopupBtn = popup("mSmartFramePopupBtn", numberOps, 1);
    QStringList widths;
    for (int w : SmartFolderCriteria::widthItems()) widths << QString::number(w);
    // Unlike durations, frame widths are stored as the number in the selected title, and
    // readSmartFolderAction looks them up by title.
    mSmartFrameSizePopuBtn = popup("mSmartFrameSizePopuBtn", widths, 2);
    ++row;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    mSmartCancelBtn = named(new QPushButton(ZTLocalizedString(QStringLiteral("Cancel")), m_content), "mSmartCancelBtn");
    mSmartCancelBtn->setShortcut(QKeySequence(Qt::Key_Escape));
    mSmartOKBtn = named(new QPushButton(ZTLocalizedString(QStringLiteral("OK")), m_content), "mSmartOKBtn");
    mSmartOKBtn->setDefault(true);
    buttons->addWidget(mSmartCancelBtn);
    buttons->addWidget(mSmartOKBtn);
    grid->addLayout(buttons, row, 0, 1, 6);
    connect(mSmartCancelBtn, &QPushButton::clicked, this, [this] { closeSmartFolderAction(false); });
    connect(mSmartOKBtn, &QPushButton::clicked, this, [this] { closeSmartFolderAction(true); });
    // The end-date label and field only belong to the between option, so they start hidden.
    mSmartEndDateMsgField->hide();
    mSmartEndDateField->hide();
    // Escape anywhere in the editor is Cancel.
    m_content->installEventFilter(this);
}

// Consumes Escape presses aimed at the content widget and treats them as Cancel; all other events
// get the default handling.
bool SmartFolderEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeSmartFolderAction(false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SmartFolderEditor::setDateFieldsFormat() {
    // The user's date format; the fields always hold a valid date.
    QString format = UserDefaults::standard().stringForKey(SettingsKey::MQDATEFORMAT);
    // An empty setting falls back to month/day/two-digit year, for example 3/7/24.
    if (format.isEmpty()) format = QStringLiteral("M/d/yy");
    mSmartStartDateField->setDisplayFormat(format);
    mSmartEndDateField->setDisplayFormat(format);
}

void SmartFolderEditor::open(const Value& node) {
    // Returns without noting the node if an editor is already open, or if the node is not a
    // dictionary smart folder still in the library. It also returns if no anchor view is
    // available.
    if (isOpen() || !node.isDict() || nodeTypeOrProject(node) != NodeType::SmartFolder || !m_source.checkExistItem(node)) return;
    QWidget* anchor = anchorView ? anchorView() : nullptr;
    if (!anchor) return;
    // The editor belongs to this node, whatever is selected while it is open.
    m_node = node;
    if (!hasControls()) build();
    // The join is read before initializeSmartValues() resets the other pop-ups, and is restored
    // afterwards for a node without Filters.
    const int join = tagOf(mSmartSearchOptionPopupBtn);
    setDateFieldsFormat();
    mSmartSearchMsgField->setText(ZTLocalizedString(QStringLiteral("SmartTitleMsg")).arg(node.value(LibraryKeys::Name).toString()));
    const Value filters = node.value(K::Filters);
    if (filters.isDict()) readSmartFolderAction(filters);
    else {
        initializeSmartValues();
        mSmartSearchOptionPopupBtn->selectItemAtIndex(join);
    }
    // Fits the content to its layout's size hint before it is handed to the pop-over.
    m_content->adjustSize();

    // Attached at the list's right edge, level with the node's row.
    const QRect row = rowRect ? rowRect(node) : QRect();
    // Without a valid row rect the arrow points at the anchor's vertical middle. x is 7 pixels in
    // from the anchor's right edge (193 for a 200-pixel-wide list), mapped into the top-level
    // window's coordinates.
    const int midY = row.isValid() ? row.center().y() : anchor->height() / 2;
    QWidget* window = anchor->window();
    const QPoint point = anchor->mapTo(window, QPoint(anchor->width() - 7, midY));
    ZTProToolTipWindow* pop = ZTProToolTipWindow::create(m_content, point, window, 2, 0.0);
    if (!pop) return;
    pop->setObjectName(QStringLiteral("inforTooltipWindow"));
    pop->setBorderWidth(2.0);
    pop->setBorderColor(QColor::fromRgbF(0.55, 0.55, 0.55, 1.0));
    pop->setArrowBaseWidth(19.0);
    pop->setArrowHeight(18.0);
    pop->setCornerRadius(10.0);
    pop->setBackgroundColor(QColor::fromRgbF(0.118, 0.118, 0.118, 0.95));
    // The rest of the program waits for OK or Cancel.
    pop->setWindowModality(Qt::ApplicationModal);
    // m_window is set only once the pop-over exists, so isOpen() becomes true from here.
    m_window = pop;
    pop->fadeIn();
    pop->activateWindow();
}

// Resets to the empty state: all six criteria off, every criterion pop-up on its first item, text
// fields empty, rating 0, both dates today and the end date hidden. The join pop-up is left as it
// is.
void SmartFolderEditor::initializeSmartValues() {
    if (!hasControls()) build();
    for (ZTHUDCheckButton* box : {mSmartUseNameBtn, mSmartUseKeywordBtn, mSmartUseDurationBtn, mSmartUseRatingBtn, mSmartUseDateBtn,
                           mSmartUseFrameSizeBtn})
        box->setChecked(false);
    for (ZTProPopUpButton* box : {mSmartNamePopupBtn, mSmartKeywordPopupBtn, mSmartDurationPopupBtn, mSmartDurationTimePopupBtn,
                                  mSmartRatingPopupBtn, mSmartDatePopupBtn, mSmartDateOptionBtn, mSmartFramePopupBtn,
                                  mSmartFrameSizePopuBtn})
        box->selectItemAtIndex(0);
    mSmartNameField->clear();
    mSmartKeywordField->clear();
    mSmartRatingSlider->setValue(0);
    mSmartRatingIndicator->setRating(0);
    mSmartStartDateField->setDate(QDate::currentDate());
    mSmartEndDateField->setDate(QDate::currentDate());
    mSmartEndDateMsgField->hide();
    mSmartEndDateField->hide();
    // Every criterion is off, so its controls are too.
    for (ZTHUDCheckButton* box : {mSmartUseNameBtn, mSmartUseKeywordBtn, mSmartUseDurationBtn, mSmartUseRatingBtn, mSmartUseDateBtn,
                           mSmartUseFrameSizeBtn})
        controlSmartComponentAction(box);
    // Relabels the unit for the first minute item, which is now selected.
    updateMinutesUnit();
}

void SmartFolderEditor::updateMinutesUnit() {
    // If no label carries that object name, nothing changes; the singular is picked only when the
    // selected title is exactly "1".
    if (auto* unit = m_content->findChild<QLabel*>(QStringLiteral("mSmartDurationMinsMsgField")))
        unit->setText(ZTLocalizedString(mSmartDurationTimePopupBtn->titleOfSelectedItem() == QLatin1String("1") ? "minute" : "Mins"));
}

// Starts from initializeSmartValues() and switches on only the criteria found in Condition, so a
// criterion missing from the stored filters comes up off. Without a Condition dictionary, only the
// join is restored.
void SmartFolderEditor::readSmartFolderAction(const Value& filters) {
    if (!hasControls()) build();
    if (!filters.isDict()) {
        initializeSmartValues();
        return;
    }
    initializeSmartValues();
    selectTag(mSmartSearchOptionPopupBtn, filters.value(K::Operator));
    const Value condition = filters.value(K::Condition);
    if (!condition.isDict()) return;

    // A missing or non-string Keyword reads as empty.
    auto text = [](const Value& entry) {
        const Value t = entry.value(QStringLiteral("Keyword"));
        return t.isString() ? t.toString() : QString();
    };
    const Value name = condition.value(K::Name);
    if (name.isDict()) {
        selectTag(mSmartNamePopupBtn, name.value(K::Operator));
        mSmartNameField->setText(text(name));
        // Name and keyword are switched on only with non-empty text, matching makeQueryCondition,
        // which drops them when empty. The other criteria are on whenever their entry exists.
        mSmartUseNameBtn->setChecked(!text(name).isEmpty());
    }
    const Value keyword = condition.value(K::Keyword);
    if (keyword.isDict()) {
        selectTag(mSmartKeywordPopupBtn, keyword.value(K::Operator));
        mSmartKeywordField->setText(text(keyword));
        mSmartUseKeywordBtn->setChecked(!text(keyword).isEmpty());
    }
    const Value duration = condition.value(K::Duration);
    if (duration.isDict()) {
        mSmartUseDurationBtn->setChecked(true);
        selectTag(mSmartDurationPopupBtn, duration.value(K::Operator));
        selectTag(mSmartDurationTimePopupBtn, duration.value(QStringLiteral("Mins")));  // by position
        updateMinutesUnit();
    }
    const Value rating = condition.value(K::Rating);
    if (rating.isDict()) {
        mSmartUseRatingBtn->setChecked(true);
        selectTag(mSmartRatingPopupBtn, rating.value(K::Operator));
        // QSlider clamps to 0..5, so a stored rating of 9 shows 5, and the stars copy the clamped
        // value.
        mSmartRatingSlider->setValue(rating.value(QStringLiteral("Rating")).toInt());
        mSmartRatingIndicator->setRating(mSmartRatingSlider->value());
    }
    const Value date = condition.value(K::Date);
    if (date.isDict()) {
        mSmartUseDateBtn->setChecked(true);
        selectTag(mSmartDatePopupBtn, date.value(QStringLiteral("DateMode")));
        selectTag(mSmartDateOptionBtn, date.value(K::Operator));
        const QDateTime start = date.value(QStringLiteral("startDate")).toDate();
        const QDateTime end = date.value(QStringLiteral("endDate")).toDate();
        // Stored dates are converted to local time before their calendar day is taken for the
        // fields.
        if (start.isValid()) mSmartStartDateField->setDate(start.toLocalTime().date());
        if (end.isValid()) mSmartEndDateField->setDate(end.toLocalTime().date());
        // Shows or hides the end-date fields to match the stored option.
        controlSmartComponentAction(mSmartDateOptionBtn);
    }
    const Value frame = condition.value(K::FrameSize);
    if (frame.isDict()) {
        mSmartUseFrameSizeBtn->setChecked(true);
        selectTag(mSmartFramePopupBtn, frame.value(K::Operator));
        // The width item by its title.
        const int at = mSmartFrameSizePopuBtn->indexOfItemWithTitle(QString::number(frame.value(QStringLiteral("Width")).toInt()));
        // A width not found among the titles falls back to the first item.
        mSmartFrameSizePopuBtn->selectItemAtIndex(at >= 0 ? at : 0);
    }
}

// Acts by sender. A check box enables its operator pop-up, and for rating also the slider, for
// date both pop-ups, for frame size both pop-ups. The slider repaints the stars, and the date
// option shows the end fields only for tag 3. Text fields and the duration value pop-up are never
// toggled here, and an unknown sender changes nothing.
void SmartFolderEditor::controlSmartComponentAction(QObject* sender) {
    if (sender == mSmartUseNameBtn) mSmartNamePopupBtn->setEnabled(mSmartUseNameBtn->isChecked());
    else if (sender == mSmartUseKeywordBtn) mSmartKeywordPopupBtn->setEnabled(mSmartUseKeywordBtn->isChecked());
    else if (sender == mSmartUseDurationBtn) mSmartDurationPopupBtn->setEnabled(mSmartUseDurationBtn->isChecked());
    else if (sender == mSmartUseRatingBtn) {
        mSmartRatingPopupBtn->setEnabled(mSmartUseRatingBtn->isChecked());
        mSmartRatingSlider->setEnabled(mSmartUseRatingBtn->isChecked());
    } else if (sender == mSmartRatingSlider) {
        mSmartRatingIndicator->setRating(mSmartRatingSlider->value());
    } else if (sender == mSmartUseDateBtn) {
        mSmartDatePopupBtn->setEnabled(mSmartUseDateBtn->isChecked());
        mSmartDateOptionBtn->setEnabled(mSmartUseDateBtn->isChecked());
    } else if (sender == mSmartDateOptionBtn) {
        const bool between = tagOf(mSmartDateOptionBtn) == 3;
        mSmartEndDateMsgField->setVisible(between);
        mSmartEndDateField->setVisible(between);
    } else if (sender == mSmartUseFrameSizeBtn) {
        mSmartFrameSizePopuBtn->setEnabled(mSmartUseFrameSizeBtn->isChecked());
        mSmartFramePopupBtn->setEnabled(mSmartUseFrameSizeBtn->isChecked());
    }
}

// Only switched-on criteria go into Condition, and name and keyword are also skipped when their
// text is empty; with none on, Condition is an empty dictionary. The join Operator is not
// included; closeSmartFolderAction adds it.
Value SmartFolderEditor::makeQueryCondition() const {
    Value condition = Value::dict();
    if (mSmartUseNameBtn->isChecked() && !mSmartNameField->text().isEmpty())
        condition.set(K::Name, Value::dict({{K::Operator, tagOf(mSmartNamePopupBtn)}, {QStringLiteral("Keyword"), mSmartNameField->text()}}));
    if (mSmartUseKeywordBtn->isChecked() && !mSmartKeywordField->text().isEmpty())
        condition.set(K::Keyword,
                      Value::dict({{K::Operator, tagOf(mSmartKeywordPopupBtn)}, {QStringLiteral("Keyword"), mSmartKeywordField->text()}}));
    if (mSmartUseDurationBtn->isChecked())
        condition.set(K::Duration,
                      Value::dict({{K::Operator, tagOf(mSmartDurationPopupBtn)}, {QStringLiteral("Mins"), tagOf(mSmartDurationTimePopupBtn)}}));
    if (mSmartUseRatingBtn->isChecked())
        condition.set(K::Rating, Value::dict({{K::Operator, tagOf(mSmartRatingPopupBtn)}, {QStringLiteral("Rating"), mSmartRatingSlider->value()}}));
    if (mSmartUseDateBtn->isChecked()) {
        // The end depends on the option. On day (0) runs to the end of the start day, between (3)
        // to the end of the chosen end day, and after or before to now. So between 1 May and 3 May
        // stores the start of 1 May and the end of 3 May.
        const int mode = tagOf(mSmartDateOptionBtn);
        const QDateTime start = mSmartStartDateField->date().startOfDay();
        QDateTime end;
        if (mode == 0) end = SmartFolderCriteria::endOfDay(start);
        else if (mode == 3) end = SmartFolderCriteria::endOfDay(mSmartEndDateField->date().startOfDay());
        else end = QDateTime::currentDateTime();
        condition.set(K::Date, Value::dict({{K::Operator, mode},
                                            {QStringLiteral("DateMode"), tagOf(mSmartDatePopupBtn)},
                                            {QStringLiteral("startDate"), Value(start)},
                                            {QStringLiteral("endDate"), Value(end)}}));
    }
    if (mSmartUseFrameSizeBtn->isChecked())
        condition.set(K::FrameSize, Value::dict({{K::Operator, tagOf(mSmartFramePopupBtn)},
                                                 {QStringLiteral("Width"), mSmartFrameSizePopuBtn->titleOfSelectedItem().toInt()}}));
    return Value::dict({{K::Query, Value(SmartFolderCriteria::makeQuery(condition))}, {K::Condition, condition}});
}

void SmartFolderEditor::closeSmartFolderAction(bool ok) {
    // m_node is cleared before anything else, so the editor lets go of the node on every path out.
    if (!isOpen()) return;
    Value node = m_node;
    m_node = Value();
    // Only the node the editor opened for, and only while it is still a smart folder.
    const bool stillThere = node.isDict() && m_source.checkExistItem(node) && nodeTypeOrProject(node) == NodeType::SmartFolder;
    if (ok && stillThere) {
        Value filters = makeQueryCondition();
        // When the derived query is empty, even OK leaves the node's KeyList and Filters
        // untouched.
        if (!filters.value(K::Query).isEmpty()) {
            filters.set(K::Operator, Value(tagOf(mSmartSearchOptionPopupBtn)));
            // The join goes into the filters before evaluation; the IDs the master list yields
            // become the node's KeyList.
            const QStringList ids =
                SmartFolderCriteria::evaluate(m_source.libraryDictionary().value(LibraryKeys::MasterList), filters);
            node.set(LibraryKeys::KeyList, Value(ids));
            node.set(K::Filters, filters);
        }
    }
    // Both members are cleared before the zoom, so isOpen() is already false while it runs; the
    // local QPointer turns null if the pop-over is destroyed meanwhile.
    QPointer<QWidget> pop = m_window;
    m_window = nullptr;
    // The controls go with the pop-over; the next opening makes them anew.
    m_content = nullptr;
    QRect target;
    if (QWidget* anchor = anchorView ? anchorView() : nullptr) {
        const QRect row = rowRect && node.isDict() ? rowRect(node) : QRect();
        const QPoint c = anchor->mapToGlobal(QPoint(anchor->width() / 2, row.isValid() ? row.center().y() : anchor->height() / 2));
        // The zoom targets a 100×100 square in global coordinates, centred on the node's row at
        // the anchor's horizontal middle. With no anchor the target stays invalid and the pop-over
        // just hides.
        target = QRect(c.x() - 50, c.y() - 50, 100, 100);
    }
    if (pop && target.isValid()) ZTWindowEffects::zoomOutToRect(pop, target);
    if (pop) {
        pop->hide();
        // deleteLater rather than delete, because this runs from a click or key event inside the
        // pop-over's own controls.
        pop->deleteLater();
    }
    // Runs after Cancel as well as OK, but only while the node is still a smart folder. The call
    // comes 100 ms later, and the QPointer skips it if the editor was destroyed by then; reselect
    // is read again at that time.
    if (stillThere && reselect) {
        QPointer<SmartFolderEditor> self(this);
        QTimer::singleShot(100, this, [self, node] {
            if (self && self->reselect) self->reselect(node);
        });
    }
}
