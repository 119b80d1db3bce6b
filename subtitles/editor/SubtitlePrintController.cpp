/*
 * Runs the window that prints a subtitle list. setSubtitleArray hands it prepared entries, which a
 * four-column table shows through PrintListModel; the table reads them from the controller on
 * every call. The user can tick or delete rows, set the summary, time, indent and font options,
 * which are kept in UserDefaults, and switch between the settings face and the preview face.
 * parsedSubtitleToPrint builds the text with SubtitlePrintText for both the preview and the
 * printer. One shared instance is created on demand and released when the window closes; the print
 * dialog and the delete question can each be replaced by a hook.
 */
#include "subtitles/editor/SubtitlePrintController.h"

#include "subtitles/editor/SubtitleEditing.h"
#include "subtitles/editor/SubtitlePrintText.h"
#include "platform/UserDefaults.h"
#include "platform/NotificationCenter.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "controls/ZTRolloverButton.h"
#include "utilities/ZTStringExtension.h"
#include "views/ZTWindowFrame.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The one open controller, created by sharedController and cleared by windowShouldClose and the
// destructor, so the next request builds a fresh window.
SubtitlePrintController* gShared = nullptr;
// When set, printAction calls this instead of showing QPrintDialog, and its answer decides whether
// to print.
SubtitlePrintController::PrinterSetup gPrinterSetup;
// When set, deleteAction asks this instead of ZTAlertWindow; a false answer keeps the rows.
SubtitlePrintController::AskFunction gAsk;


// The stored print font, falling back to "Georgia-Bold" for an empty name and to 13 points for a
// size that is not positive.
QFont defaultsFont() {
    const UserDefaults& d = UserDefaults::standard();
    QString name = d.stringForKey(SettingsKey::ZTPRINTFONTNAME);
    double size = d.doubleForKey(SettingsKey::ZTPRINTFONTSIZE);
    if (name.isEmpty()) name = QStringLiteral("Georgia-Bold");
    // Written as !(size > 0) so a zero, a negative size and NaN all take the fallback.
    if (!(size > 0)) size = 13.0;
    return ZTFontWithName(name, size);
}

// Family plus "-Bold" for a bold font: the name setSubtitleFont stores and defaultsFont later
// passes to ZTFontWithName.
QString fontName(const QFont& font) {
    QString name = font.family();
    if (font.bold()) name += QStringLiteral("-Bold");
    return name;
}

// A bold 10-point plain-text label, vertically centred with the given horizontal alignment.
QLabel* caption(const QString& text, QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(10.0);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A ZTMButton titled with the localized string of the key, at least 80 pixels wide.
ZTMButton* button(const char* key, QWidget* parent) {
    auto* b = new ZTMButton(parent);
    b->setTitle(ZTLocalizedString(key));
    b->setMinimumWidth(80);
    return b;
}
}  // namespace

// The list of the settings face: tick, start, end, text.
class PrintListModel : public QAbstractTableModel {
public:
    // Holds no rows of its own: each call reads the owner's subtitleArray, so reset must follow
    // any change to that array.
    explicit PrintListModel(SubtitlePrintController* owner) : QAbstractTableModel(owner), m_owner(owner) {}
    // An empty reset tells every view to fetch all rows and columns again.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_owner->subtitleArray().size());
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 4; }
    // Column 0 answers only the check state, from "isUse"; columns 1 and 2 show the start and end
    // time values as time codes with frames; column 3 shows the content.
    QVariant data(const QModelIndex& index, int role) const override {
        const Value e = m_owner->subtitleArray().at(size_t(index.row()));
        // Built from the fps and scale fields that setSubtitleArray copies in; an invalid clock
        // still formats through timeCode, and a value <= 0 reads "00:00:00:00".
        const SubtitleEditing::FrameClock clock{fps, scale};
        switch (index.column()) {
        case 0:
            if (role == Qt::CheckStateRole) return e.value(QStringLiteral("isUse")).toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case 1:
        case 2:
            if (role != Qt::DisplayRole) return {};
            return SubtitleEditing::timeCode(
                e.value(index.column() == 1 ? QStringLiteral("startTimeValue") : QStringLiteral("endTimeValue")).toInt64(),
                clock, true);
        default:
            if (role != Qt::DisplayRole) return {};
            return e.value(QStringLiteral("content")).toString();
        }
    }
    // Only check-state edits of the tick column are taken; the row goes to the owner's setUse,
    // which reloads the list.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0 || index.row() < 0) return false;
        m_owner->setUse(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
        case 0: return QStringLiteral(" ");
        case 1: return ZTLocalizedString("Start");
        case 2: return ZTLocalizedString("EndMsg");
        default: return ZTLocalizedString("Subtitle");
        }
    }
    // Copied from setSubtitleArray's arguments; used only for the time code columns.
    double fps = 0.0;
    int32_t scale = 0;

private:
    SubtitlePrintController* m_owner;
};

SubtitlePrintController* SubtitlePrintController::sharedController() {
    if (!gShared) gShared = new SubtitlePrintController();
    return gShared;
}

// Null when no window is open, so a caller can update the window without creating one.
SubtitlePrintController* SubtitlePrintController::existingController() { return gShared; }

void SubtitlePrintController::setPrinterSetup(PrinterSetup setup) { gPrinterSetup = std::move(setup); }
void SubtitlePrintController::setAskFunction(AskFunction ask) { gAsk = std::move(ask); }

// Deletion on close stays off because windowShouldClose schedules deleteLater itself. The font and
// the empty array are set before the widgets are built, because awakeFromNib ends with reloadList,
// which reads the array.
SubtitlePrintController::SubtitlePrintController() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    mSubtitleFont = defaultsFont();
    mSubtitleArray = Value::array();
    SubtitlePrintControllerNib();
    ZTWindowFrame::install(this, ZTWindowFrame::WindowStyle);
    awakeFromNib();
}

// Saves the indent field clamped to 1..5: "9" is saved as 5, and text that is not a number reads
// as 0 and is saved as 1.
SubtitlePrintController::~SubtitlePrintController() {
    if (gShared == this) gShared = nullptr;
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
    UserDefaults::standard().setInteger(SettingsKey::ZTPRINTINDENTLEVEL, std::clamp(mDisplayMarginField->text().toInt(), 1, 5));
    UserDefaults::standard().synchronize();
}

// The stacked widget gets the settings face first and the preview face second, so
// changeControlSubView(0) and (1) pick them in that order.
void SubtitlePrintController::SubtitlePrintControllerNib() {
    resize(620, 480);
    setMinimumSize(520, 360);
    auto* outer = new QVBoxLayout(this);
    mContentView = new QStackedWidget(this);
    outer->addWidget(mContentView);

    // Settings face.
    mSettingView = new QWidget;
    auto* s = new QVBoxLayout(mSettingView);
    mSubtitleTableView = new QTableView(mSettingView);
    m_model = new PrintListModel(this);
    mSubtitleTableView->setModel(m_model);
    mSubtitleTableView->setShowGrid(true);
    mSubtitleTableView->setGridStyle(Qt::SolidLine);
    mSubtitleTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets deleteAction remove several rows at once.
    mSubtitleTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mSubtitleTableView->verticalHeader()->hide();
    mSubtitleTableView->horizontalHeader()->setStretchLastSection(true);
    mSubtitleTableView->setColumnWidth(0, 30);
    mSubtitleTableView->setColumnWidth(1, 90);
    mSubtitleTableView->setColumnWidth(2, 90);
    mSubtitleTableView->setWordWrap(false);
    s->addWidget(mSubtitleTableView, 1);

    auto* countRow = new QHBoxLayout;
    mSubtitleCountField = new QLabel(mSettingView);
    mSubtitleCountField->setTextFormat(Qt::PlainText);
    mSubtitleDeleteBtn = button("Delete", mSettingView);
    countRow->addWidget(mSubtitleCountField, 1);
    countRow->addWidget(mSubtitleDeleteBtn);
    s->addLayout(countRow);

    auto* options = new QHBoxLayout;
    options->addWidget(caption(ZTLocalizedString("PrintOptionMsg"), mSettingView, Qt::AlignLeft));
    mDisplaySubtitleSummaryBtn = new QCheckBox(ZTLocalizedString("DisplaySubtitleSummary"), mSettingView);
    mDisplayTimeBtn = new QCheckBox(ZTLocalizedString("DisplayTimeOption"), mSettingView);
    options->addWidget(mDisplaySubtitleSummaryBtn);
    options->addWidget(mDisplayTimeBtn);
    options->addStretch(1);
    options->addWidget(caption(ZTLocalizedString("IndentLevel"), mSettingView, Qt::AlignRight));
    mDisplayMarginDecreBtn = new ZTRolloverButton(mSettingView);
    mDisplayMarginField = new QLineEdit(mSettingView);
    mDisplayMarginField->setFixedWidth(30);
    mDisplayMarginField->setAlignment(Qt::AlignCenter);
    mDisplayMarginIncreBtn = new ZTRolloverButton(mSettingView);
    options->addWidget(mDisplayMarginDecreBtn);
    options->addWidget(mDisplayMarginField);
    options->addWidget(mDisplayMarginIncreBtn);
    s->addLayout(options);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(caption(ZTLocalizedString("Font"), mSettingView, Qt::AlignLeft));
    mFontField = new QLabel(mSettingView);
    mFontField->setTextFormat(Qt::PlainText);
    auto* fontButton = button("ChangeFont", mSettingView);
    fontRow->addWidget(mFontField, 1);
    fontRow->addWidget(fontButton);
    s->addLayout(fontRow);

    auto* buttons = new QHBoxLayout;
    mPreviewBtn = button("Preview", mSettingView);
    mCancelBtn = button("Cancel", mSettingView);
    mPrintBtn = button("Print", mSettingView);
    mPrintBtn->setPosition(3, true);
    buttons->addWidget(mPreviewBtn);
    buttons->addStretch(1);
    buttons->addWidget(mCancelBtn);
    buttons->addWidget(mPrintBtn);
    s->addLayout(buttons);

    // Preview face.
    mPreviewView = new QWidget;
    auto* p = new QVBoxLayout(mPreviewView);
    mPreviewTextView = new QPlainTextEdit(mPreviewView);
    mPreviewTextView->setReadOnly(true);
    p->addWidget(mPreviewTextView, 1);
    auto* pbuttons = new QHBoxLayout;
    mSettingViewBtn = button("Settings", mPreviewView);
    auto* previewFont = button("ChangeFont", mPreviewView);
    auto* previewCancel = button("Cancel", mPreviewView);
    mPreviewPrintBtn = button("Print", mPreviewView);
    mPreviewPrintBtn->setPosition(3, true);
    pbuttons->addWidget(mSettingViewBtn);
    pbuttons->addWidget(previewFont);
    pbuttons->addStretch(1);
    pbuttons->addWidget(previewCancel);
    pbuttons->addWidget(mPreviewPrintBtn);
    p->addLayout(pbuttons);

    mContentView->addWidget(mSettingView);
    mContentView->addWidget(mPreviewView);

    // Both print buttons, both cancel buttons and both font buttons go to the same actions, so the
    // two faces behave alike.
    connect(mPrintBtn, &QAbstractButton::clicked, this, [this] { printAction(); });
    connect(mPreviewPrintBtn, &QAbstractButton::clicked, this, [this] { printAction(); });
    connect(mCancelBtn, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    connect(previewCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    connect(mPreviewBtn, &QAbstractButton::clicked, this, [this] { previewAction(); });
    connect(mSettingViewBtn, &QAbstractButton::clicked, this, [this] { settingAction(); });
    connect(fontButton, &QAbstractButton::clicked, this, [this] { changeFontAction(); });
    connect(previewFont, &QAbstractButton::clicked, this, [this] { changeFontAction(); });
    connect(mSubtitleDeleteBtn, &QAbstractButton::clicked, this, [this] { deleteAction(); });
    connect(mDisplayMarginDecreBtn, &QAbstractButton::clicked, this, [this] { controlMarginAction(false); });
    connect(mDisplayMarginIncreBtn, &QAbstractButton::clicked, this, [this] { controlMarginAction(true); });
    connect(mDisplayMarginField, &QLineEdit::textEdited, this, [this] { indentTextDidChange(); });
    // Each option checkbox writes its setting as soon as it toggles, not when the window closes.
    connect(mDisplaySubtitleSummaryBtn, &QCheckBox::toggled, this, [](bool on) {
        UserDefaults::standard().setBool(SettingsKey::ZTPRINTSUMMARY, on);
    });
    connect(mDisplayTimeBtn, &QCheckBox::toggled, this, [](bool on) { UserDefaults::standard().setBool(SettingsKey::ZTPRINTTIME, on); });
    // The delete button follows the selection; reloadList applies the same rule after the list
    // changes.
    connect(mSubtitleTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { mSubtitleDeleteBtn->setEnabled(mSubtitleTableView->selectionModel()->hasSelection()); });
}

// Reads the saved options: a missing summary or time key counts as checked, and a stored indent
// outside 1..5 is clamped, so an unset value of 0 shows as 1.
void SubtitlePrintController::awakeFromNib() {
    setWindowTitle(ZTLocalizedString("PrintSubtitle"));
    const UserDefaults& d = UserDefaults::standard();
    mDisplaySubtitleSummaryBtn->setChecked(d.objectForKey(SettingsKey::ZTPRINTSUMMARY).isNull() ? true : d.boolForKey(SettingsKey::ZTPRINTSUMMARY));
    mDisplayTimeBtn->setChecked(d.objectForKey(SettingsKey::ZTPRINTTIME).isNull() ? true : d.boolForKey(SettingsKey::ZTPRINTTIME));
    const long long indent = d.integerForKey(SettingsKey::ZTPRINTINDENTLEVEL);
    mDisplayMarginField->setText(QString::number(std::clamp<long long>(indent, 1, 5)));
    mDisplayMarginDecreBtn->setNormalImage(NamedImage::image(QStringLiteral("stp_normal16")));
    mDisplayMarginDecreBtn->setAlternateImage(NamedImage::image(QStringLiteral("stp_click16")));
    mDisplayMarginDecreBtn->setRolloverImage(NamedImage::image(QStringLiteral("stp_over16")));
    mDisplayMarginIncreBtn->setNormalImage(NamedImage::image(QStringLiteral("stp_normal_r16")));
    mDisplayMarginIncreBtn->setAlternateImage(NamedImage::image(QStringLiteral("stp_click_r16")));
    mDisplayMarginIncreBtn->setRolloverImage(NamedImage::image(QStringLiteral("stp_over_r16")));
    mDisplayMarginDecreBtn->setFixedSize(16, 16);
    mDisplayMarginIncreBtn->setFixedSize(16, 16);
    mDisplayMarginDecreBtn->setAutoRepeat(true);
    mDisplayMarginIncreBtn->setAutoRepeat(true);
    mSubtitleDeleteBtn->setEnabled(false);
    // Applying the font also writes it back to the defaults and sets the preview's font and tab
    // stops.
    setSubtitleFont(defaultsFont());
    // The window always opens on the settings face.
    changeControlSubView(0);
    reloadList();
}

// Fills the whole window with the palette's window colour.
void SubtitlePrintController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}

// Centres the window over the active window only when it is hidden; a window already showing keeps
// its place and is just raised.
void SubtitlePrintController::showWindow() {
    if (!isVisible()) {
        if (QWidget* parentWindow = QApplication::activeWindow(); parentWindow && parentWindow != this) {
            const QRect r = parentWindow->frameGeometry();
            move(r.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    raise();
    activateWindow();
}

// Entries pass through preparedEntries before they are stored. fps and timeScale are kept for the
// printed text and also copied into the model for its time code columns.
void SubtitlePrintController::setSubtitleArray(const Value& entries, const QString& title, const QString& language,
                                               double fps, int32_t timeScale) {
    mSubtitleArray = SubtitlePrintText::preparedEntries(entries);
    mSubtitleTitle = title;
    mSubtitleLang = language;
    mSubtitleFPS = fps;
    mSubtitleTimeScale = timeScale;
    m_model->fps = fps;
    m_model->scale = timeScale;
    reloadList();
}

// The label shows the point size truncated to an integer, so 12.5 points reads "12pt". Each change
// is saved to the defaults at once.
void SubtitlePrintController::setSubtitleFont(const QFont& font) {
    mSubtitleFont = font;
    mFontField->setText(QStringLiteral("%1 - %2pt").arg(fontName(font), QString::number(int(font.pointSizeF()))));
    UserDefaults& d = UserDefaults::standard();
    d.setString(SettingsKey::ZTPRINTFONTNAME, fontName(font));
    d.setFloat(SettingsKey::ZTPRINTFONTSIZE, float(font.pointSizeF()));
    d.synchronize();
    mPreviewTextView->setFont(font);
    // A tab in the preview is as wide as four spaces of this font.
    mPreviewTextView->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QStringLiteral("    ")));
}

// Rows are 18 pixels per text line: a content with two line feeds has 3 lines and gets 54 pixels.
// The print, preview and settings buttons are enabled only while there is an entry.
void SubtitlePrintController::reloadList() {
    m_model->reset();
    const int count = int(mSubtitleArray.size());
    for (int row = 0; row < count; ++row) {
        const int lines = int(mSubtitleArray.at(size_t(row)).value(QStringLiteral("content")).toString().count(QLatin1Char('\n'))) + 1;
        mSubtitleTableView->setRowHeight(row, 18 * lines);
    }
    const bool any = count > 0;
    for (QWidget* w : {static_cast<QWidget*>(mPrintBtn), static_cast<QWidget*>(mPreviewBtn),
                       static_cast<QWidget*>(mPreviewPrintBtn), static_cast<QWidget*>(mSettingViewBtn)})
        w->setEnabled(any);
    mSubtitleDeleteBtn->setEnabled(any && mSubtitleTableView->selectionModel()->hasSelection());
    mSubtitleCountField->setText(ZTLocalizedString("TotalCount").arg(count));
}

// Rows outside the array are ignored. Otherwise the row's entry gets "isUse" and the list reloads
// so the tick column reads it again.
void SubtitlePrintController::setUse(int row, bool use) {
    if (row < 0 || size_t(row) >= mSubtitleArray.size()) return;
    Value e = mSubtitleArray.at(size_t(row));
    e.set(QStringLiteral("isUse"), Value(use));
    reloadList();
}

// 0 for the settings face, 1 for the preview face.
int SubtitlePrintController::currentFace() const { return mContentView->currentIndex(); }

void SubtitlePrintController::changeControlSubView(int face) {
    mContentView->setCurrentIndex(face);
    mContentView->update();
}

void SubtitlePrintController::settingAction() { changeControlSubView(0); }

// Gathers the current options, with the indent clamped to 1..5, builds the text, shows it in the
// preview with the chosen font and returns it for printing.
QString SubtitlePrintController::parsedSubtitleToPrint() {
    SubtitlePrintText::Options o;
    o.summary = mDisplaySubtitleSummaryBtn->isChecked();
    o.time = mDisplayTimeBtn->isChecked();
    o.indent = std::clamp(mDisplayMarginField->text().toInt(), 1, 5);
    o.title = mSubtitleTitle;
    o.language = mSubtitleLang;
    o.fps = mSubtitleFPS;
    o.timeScale = mSubtitleTimeScale;
    const QString text = SubtitlePrintText::buildText(mSubtitleArray, o);
    mPreviewTextView->setPlainText(text);
    mPreviewTextView->setFont(mSubtitleFont);
    return text;
}

// The face switches first and the text is built on the next turn of the event loop.
void SubtitlePrintController::previewAction() {
    QTimer::singleShot(0, this, [this] { parsedSubtitleToPrint(); });
    changeControlSubView(1);
}

// An empty list prints nothing. While the dialog is open the window carries the subtitle title,
// and the usual title comes back whether or not printing went ahead.
void SubtitlePrintController::printAction() {
    if (mSubtitleArray.size() == 0) return;
    const QString text = parsedSubtitleToPrint();
    setWindowTitle(mSubtitleTitle);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(mSubtitleTitle);
    bool go = false;
    // A hook returns whether to go on; without one the dialog's Accepted result decides.
    if (gPrinterSetup) {
        go = gPrinterSetup(printer, this);
    } else {
        QPrintDialog dialog(&printer, this);
        go = dialog.exec() == QDialog::Accepted;
    }
    if (go) SubtitlePrintText::print(printer, text, mSubtitleFont, mSubtitleTitle);
    setWindowTitle(ZTLocalizedString("PrintSubtitle"));
}

void SubtitlePrintController::cancelAction() { close(); }

// Selects the field's text, then steps the level with SubtitlePrintText::steppedIndent from the
// field's current number.
void SubtitlePrintController::controlMarginAction(bool up) {
    mDisplayMarginField->selectAll();
    const int level = SubtitlePrintText::steppedIndent(mDisplayMarginField->text().toInt(), up);
    mDisplayMarginField->setText(QString::number(level));
}

// Replaces the text only when validIndentText changes it; setText does not emit textEdited, so
// this does not call itself again.
void SubtitlePrintController::indentTextDidChange() {
    const QString valid = SubtitlePrintText::validIndentText(mDisplayMarginField->text());
    if (valid != mDisplayMarginField->text()) mDisplayMarginField->setText(valid);
}

// Collects the selected rows and asks before removing anything.
void SubtitlePrintController::deleteAction() {
    QList<int> rows;
    for (const QModelIndex& i : mSubtitleTableView->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    const QString title = ZTLocalizedString("Alert"), message = ZTLocalizedString("RemoveItemMsg");
    bool ok = false;
    if (gAsk) {
        ok = gAsk(title, message);
    } else {
        ok = ZTAlertWindow::runQuestion(title, message);
    }
    if (!ok) return;
    // Rows are removed from the highest down so earlier removals do not shift later indices: for
    // rows 2 and 5, removing 5 first leaves row 2 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) mSubtitleArray.removeAt(size_t(row));
    mSubtitleTableView->clearSelection();
    reloadList();
}

void SubtitlePrintController::changeFontAction() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, mSubtitleFont, this, ZTLocalizedString("Font"));
    if (ok) setSubtitleFont(font);
}

// The close is always accepted; the cleanup lives in windowShouldClose.
void SubtitlePrintController::closeEvent(QCloseEvent* event) {
    event->accept();
    windowShouldClose();
}

// m_closing makes a second call do nothing. The data is cleared and the shared pointer released
// before deleteLater; the destructor then saves the indent and posts UpdateKeyWindow.
void SubtitlePrintController::windowShouldClose() {
    if (m_closing) return;
    m_closing = true;
    mSubtitleArray = Value::array();
    mSubtitleTitle.clear();
    mSubtitleLang.clear();
    mSubtitleFPS = 0;
    mSubtitleTimeScale = 0;
    if (gShared == this) gShared = nullptr;
    deleteLater();
}
