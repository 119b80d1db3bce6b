/*
 * Runs the paragraph styles window: a table of styles drawn by FontPreviewCell, add, remove and
 * edit buttons, and a sheet for entering a style's name, font and size. The styles live in
 * mFontArray, which ParagraphStyles::load fills at construction. Each accepted sheet or confirmed
 * removal changes mFontArray, rebuilds the table through reloadTable and writes the whole array
 * back with saveChanges. Only styles that ParagraphStyles::isUserStyle accepts can be edited or
 * removed, and the Edit and Remove buttons follow the selection. At most one controller lives
 * through g_shared, and closing its window deletes the window and then the controller.
 */
#include "book/ParagraphController.h"

#include "book/BookEditingTools.h"
#include "book/ParagraphStyles.h"

#include "platform/NotificationCenter.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "views/ZTProTableView.h"
#include "utilities/ZTStringExtension.h"
#include "utilities/ZTNotifications.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A QPointer, so it turns null once the controller is deleted and sharedController then builds a
// fresh one that loads the styles again.
QPointer<ParagraphController> g_shared;

// These roles carry the font name and size beside the title in DisplayRole, so the delegate can
// rebuild a style from the model alone; starting at UserRole + 1 keeps clear of Qt's own roles.
enum Role { FontNameRole = Qt::UserRole + 1, FontSizeRole };

// Makes a plain-text label with the given point size and weight; the horizontal alignment passed
// in is always combined with vertical centring.
QLabel* label(const QString& text, int size, bool bold, Qt::Alignment alignment, QWidget* parent) {
    auto* field = new QLabel(text, parent);
    field->setTextFormat(Qt::PlainText);
    QFont font = field->font();
    font.setPointSizeF(size);
    font.setBold(bold);
    field->setFont(font);
    field->setAlignment(alignment | Qt::AlignVCenter);
    return field;
}

// Rebuilds a dictionary with the same three keys a stored style has, so fontInfo and
// BookEditingTools::styleSize read a table row just as they read mFontArray.
Value styleOf(const QModelIndex& index) {
    return Value::dict({{QStringLiteral("Title"), index.data(Qt::DisplayRole).toString()},
                        {QStringLiteral("fontName"), index.data(FontNameRole).toString()},
                        {QStringLiteral("fontSize"), index.data(FontSizeRole).toDouble()}});
}

}  // namespace

// ---- preview

QString FontPreviewCell::fontInfo(const Value& style) {
    // The localized text gets the font name as %1 and the computed size as %2.
    return ZTLocalizedString("FontInfo").arg(style["fontName"].toString(),
                                             QString::number(BookEditingTools::styleSize(style)));
}

QSize FontPreviewCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 44);
}

void FontPreviewCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The text is cleared so the base delegate draws only the background, selection and focus;
    // title and info are then drawn by hand in the row's own font.
    QStyleOptionViewItem background = option;
    background.text.clear();
    QStyledItemDelegate::paint(painter, background, index);
    const Value style = styleOf(index);
    // Insets 2 pixels left and right and 1 at the top; the bottom is left as is.
    const QRect inner = option.rect.adjusted(2, 1, -2, 0);
    painter->save();
    QFont titleFont = ZTFontWithName(style["fontName"].toString(), 14);
    painter->setFont(titleFont);
    painter->setPen(Qt::black);
    const QFontMetrics titleMetrics(titleFont);
    const QRect titleRect(inner.x(), inner.y() + 2, inner.width(), titleMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(style["Title"].toString(), Qt::ElideRight, titleRect.width()));
    QFont infoFont = QApplication::font();
    infoFont.setPointSizeF(10);
    painter->setFont(infoFont);
    // A mid-dark gray, one third of full intensity in each channel, sets the info line apart from
    // the black title.
    painter->setPen(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3));
    const QFontMetrics infoMetrics(infoFont);
    const QRect infoRect(inner.x(), inner.y() + 2 + 21, inner.width(), infoMetrics.height());
    painter->drawText(infoRect, Qt::AlignLeft | Qt::AlignVCenter,
                      infoMetrics.elidedText(fontInfo(style), Qt::ElideRight, infoRect.width()));
    painter->restore();
}

// ---- controller

ParagraphController* ParagraphController::sharedController() {
    // A new controller is built only when none exists, so repeated calls while the window is open
    // reach the same one.
    if (!g_shared)
        g_shared = new ParagraphController;
    return g_shared;
}

bool ParagraphController::hasSharedController() { return !g_shared.isNull(); }

ParagraphController::ParagraphController() {
    // The default confirmation asks a yes/no question. deleteParagraphAction treats an empty hook,
    // or a false answer, as a refusal.
    confirmRemoval = [] {
        return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), ZTLocalizedString("RemoveItemMsg"));
    };
    buildParagraphController();
    setFontArray(ParagraphStyles::load());
    // Selecting row 0 fires currentChanged, which already updates the buttons. The explicit call
    // below covers an empty table, where nothing is selected and Edit and Remove must still start
    // disabled.
    if (mModel->rowCount() > 0)
        mFontTableView->setCurrentIndex(mModel->index(0, 0));
    tableViewSelectionDidChange();
}

ParagraphController::~ParagraphController() {
    if (mWindow) {
        // Disconnecting first keeps the window's destroyed signal from calling deleteLater on a
        // controller that is already being destroyed.
        mWindow->disconnect(this);
        delete mWindow.data();
    }
    // The main window takes the keyboard back.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
}

QWidget* ParagraphController::window() const { return mWindow; }

void ParagraphController::buildParagraphController() {
    // A parentless top-level window. WA_DeleteOnClose makes closing it delete it, which emits
    // destroyed and ends the controller through the connection below.
    mWindow = new QWidget(nullptr, Qt::Window);
    mWindow->setAttribute(Qt::WA_DeleteOnClose);
    mWindow->setWindowTitle(ZTLocalizedString("ParagraphStyles"));
    // Application modal: the rest of the program is blocked while the styles window is open.
    mWindow->setWindowModality(Qt::ApplicationModal);
    mWindow->resize(360, 420);
    // Closing the window ends the controller; the next one reads the file again.
    connect(mWindow, &QObject::destroyed, this, [this] { deleteLater(); });

    mFontTableView = new ZTProTableView(mWindow);
    mModel = new QStandardItemModel(0, 1, mFontTableView);
    mModel->setHorizontalHeaderLabels({ZTLocalizedString("ParagraphStyles")});
    mFontTableView->setModel(mModel);
    mFontTableView->setItemDelegate(new FontPreviewCell(mFontTableView));
    mFontTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mFontTableView->setRootIsDecorated(false);
    mFontTableView->setUniformRowHeights(true);
    // Tracks the current index rather than the selection; selectedRow then checks whether that
    // index is also selected.
    connect(mFontTableView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(mFontTableView, &QAbstractItemView::doubleClicked, this, [this] { editParagraphAction(); });

    mAddButton = new ZTMButton(mWindow);
    mRemoveButton = new ZTMButton(mWindow);
    mEditButton = new ZTMButton(mWindow);
    mAddButton->setButtonTitle(QStringLiteral("+"), true);
    // U+2212, the minus sign, so it matches the width of "+".
    mRemoveButton->setButtonTitle(QStringLiteral("\u2212"), true);
    mEditButton->setButtonTitle(ZTLocalizedString("Edit"), true);
    mAddButton->setToolTip(ZTLocalizedString("BookAddParagraphStyle"));
    mRemoveButton->setToolTip(ZTLocalizedString("BookRemoveParagraphStyle"));
    mEditButton->setToolTip(ZTLocalizedString("BookEditParagraphStyle"));
    for (ZTMButton* button : {mAddButton, mRemoveButton, mEditButton})
        button->setPosition(3, false);
    connect(mAddButton, &QAbstractButton::clicked, this, [this] { addParagraphAction(); });
    connect(mRemoveButton, &QAbstractButton::clicked, this, [this] { deleteParagraphAction(); });
    connect(mEditButton, &QAbstractButton::clicked, this, [this] { editParagraphAction(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mAddButton);
    buttons->addWidget(mRemoveButton);
    buttons->addStretch(1);
    buttons->addWidget(mEditButton);
    auto* layout = new QVBoxLayout(mWindow);
    layout->addWidget(mFontTableView, 1);
    layout->addLayout(buttons);

    // The add/edit sheet.
    mParagraphSheetWindow = new QDialog(mWindow, Qt::Sheet);
    // Window modal, so the sheet blocks only the styles window and not the whole application.
    mParagraphSheetWindow->setWindowModality(Qt::WindowModal);
    mParagraphTitleMsgField = label(QString(), 11, true, Qt::AlignLeft, mParagraphSheetWindow);
    mParagraphNameMsgField = label(QString(), 10, false, Qt::AlignRight, mParagraphSheetWindow);
    mParagraphFontMsgField = label(QString(), 10, false, Qt::AlignRight, mParagraphSheetWindow);
    mParagraphFontSizeMsgField = label(QString(), 10, false, Qt::AlignRight, mParagraphSheetWindow);
    mParagraphNameField = new QLineEdit(mParagraphSheetWindow);
    mParagraphFontPopupBtn = new QComboBox(mParagraphSheetWindow);
    mParagraphFontSizeField = new QLineEdit(mParagraphSheetWindow);
    mOKButton = new ZTMButton(mParagraphSheetWindow);
    mCancelButton = new ZTMButton(mParagraphSheetWindow);
    connect(mParagraphNameField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(mParagraphNameField); });
    connect(mParagraphFontSizeField, &QLineEdit::textEdited, this,
            [this] { controlTextDidChange(mParagraphFontSizeField); });
    auto* grid = new QGridLayout(mParagraphSheetWindow);
    grid->addWidget(mParagraphTitleMsgField, 0, 0, 1, 2);
    grid->addWidget(mParagraphNameMsgField, 1, 0);
    grid->addWidget(mParagraphNameField, 1, 1);
    grid->addWidget(mParagraphFontMsgField, 2, 0);
    grid->addWidget(mParagraphFontPopupBtn, 2, 1);
    grid->addWidget(mParagraphFontSizeMsgField, 3, 0);
    grid->addWidget(mParagraphFontSizeField, 3, 1);
    auto* sheetButtons = new QHBoxLayout;
    sheetButtons->addStretch(1);
    sheetButtons->addWidget(mCancelButton);
    sheetButtons->addWidget(mOKButton);
    grid->addLayout(sheetButtons, 4, 0, 1, 2);
    // closeSheetAction sets the result to Accepted before hiding, so only a rejection from the
    // dialog itself is taken here as a Cancel.
    connect(mParagraphSheetWindow, &QDialog::rejected, this, [this] {
        // Escape or the window's close box: as Cancel.
        if (mParagraphSheetWindow->result() == QDialog::Rejected)
            sheetDidEnd(0);
    });
    setupTextField();
    setupButton();
}

// Resets the sheet to its "new style" state, with an empty name and size 12. It runs at build time
// and after every sheet ends, so values loaded for an edit never carry over into the next add.
void ParagraphController::setupTextField() {
    mParagraphTitleMsgField->setText(ZTLocalizedString("NewParagraphStyle"));
    mParagraphNameMsgField->setText(ZTLocalizedString("NameMsg"));
    mParagraphFontMsgField->setText(ZTLocalizedString("Font"));
    mParagraphFontSizeMsgField->setText(ZTLocalizedString("SizeMsg"));
    mParagraphNameField->clear();
    mParagraphFontSizeField->setText(QStringLiteral("12"));
}

void ParagraphController::setupButton() {
    mOKButton->setPosition(3, true);
    mOKButton->setButtonTitle(ZTLocalizedString("OK"), true);
    // Return presses OK and Escape presses Cancel. The tags 1 and 0 are the codes closeSheetAction
    // receives.
    mOKButton->setKeyEquivalent(QStringLiteral("\r"));
    mOKButton->setTag(1);
    connect(mOKButton, &QAbstractButton::clicked, this, [this] { closeSheetAction(1); });
    mCancelButton->setPosition(3, false);
    mCancelButton->setButtonTitle(ZTLocalizedString("Cancel"), true);
    mCancelButton->setKeyEquivalent(QStringLiteral("\033"));
    mCancelButton->setTag(0);
    connect(mCancelButton, &QAbstractButton::clicked, this, [this] { closeSheetAction(0); });
    mParagraphFontPopupBtn->clear();
    // Font names that begin with a dot are left out of the popup.
    for (const QString& name : ZTAvailableFontList())
        if (!name.startsWith(QLatin1Char('.')))
            mParagraphFontPopupBtn->addItem(name);
}

void ParagraphController::setFontArray(const Value& styles) {
    // Anything that is not an array becomes an empty array, so row numbers and array indexes
    // always describe the same list.
    mFontArray = styles.isArray() ? styles : Value::array();
    reloadTable();
}

void ParagraphController::reloadTable() {
    // The selection is kept by row number, not by style. After removing row 2 of 5, row 2 holds
    // the next style. After removing the last row, keep equals rowCount and nothing is selected.
    const int keep = selectedRow();
    mModel->removeRows(0, mModel->rowCount());
    for (size_t i = 0; i < mFontArray.size(); ++i) {
        const Value style = mFontArray.at(i);
        auto* item = new QStandardItem(style["Title"].toString());
        item->setData(style["fontName"].toString(), FontNameRole);
        item->setData(BookEditingTools::styleSize(style), FontSizeRole);
        mModel->appendRow(item);
    }
    if (keep >= 0 && keep < mModel->rowCount())
        mFontTableView->setCurrentIndex(mModel->index(keep, 0));
    // Called directly because rebuilding may leave no current index, and then currentChanged would
    // not update the buttons.
    tableViewSelectionDidChange();
}

int ParagraphController::selectedRow() const {
    const QModelIndex current = mFontTableView->currentIndex();
    // A current index can exist without being selected; -1 means there is nothing to act on.
    return current.isValid() && mFontTableView->selectionModel()->isSelected(current) ? current.row() : -1;
}

void ParagraphController::tableViewSelectionDidChange() {
    const int row = selectedRow();
    // The row is used directly as an index into mFontArray, which holds because reloadTable
    // appends one row per element in array order.
    const bool user = row >= 0 && ParagraphStyles::isUserStyle(mFontArray.at(size_t(row)));
    mEditButton->setEnabled(user);
    mRemoveButton->setEnabled(user);
}

void ParagraphController::showWindow() {
    // Centres the window on the primary screen's available area each time it is shown; without a
    // screen the position stays as it was.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        mWindow->move(screen->availableGeometry().center() - mWindow->rect().center());
    mWindow->show();
    mWindow->raise();
    mWindow->activateWindow();
}

void ParagraphController::beginSheet() {
    // open() returns at once and shows the sheet window-modally. The result is reset to Accepted
    // first, so a Rejected left from an earlier sheet does not linger.
    mParagraphSheetWindow->setResult(QDialog::Accepted);
    mParagraphSheetWindow->open();
}

void ParagraphController::addParagraphAction() {
    mIsEditingMode = false;
    // OK stays off until a name is typed; controlTextDidChange turns it on.
    mOKButton->setEnabled(false);
    beginSheet();
}

void ParagraphController::editParagraphAction() {
    const int row = selectedRow();
    // The same check as the button state is repeated because a double click reaches here whatever
    // the buttons show.
    if (row < 0 || !ParagraphStyles::isUserStyle(mFontArray.at(size_t(row))))
        return;
    const Value style = mFontArray.at(size_t(row));
    mParagraphTitleMsgField->setText(ZTLocalizedString("EditParagraphStyle"));
    mParagraphNameField->setText(style["Title"].toString());
    // findText gives -1 for a font missing from the popup, such as a dot-prefixed one, and that
    // leaves the popup with no choice.
    mParagraphFontPopupBtn->setCurrentIndex(mParagraphFontPopupBtn->findText(style["fontName"].toString()));
    // The size is shown as an integer, so a size of 12.5 appears as 12.
    mParagraphFontSizeField->setText(QString::number(int(BookEditingTools::styleSize(style))));
    mOKButton->setEnabled(true);
    mIsEditingMode = true;
    beginSheet();
}

void ParagraphController::closeSheetAction(int tag) {
    int returnCode = 0;
    // Cancel (tag 0) or an empty name ends the sheet with code 0 and leaves mFontArray untouched.
    if (tag != 0 && !mParagraphNameField->text().isEmpty()) {
        const Value style = ParagraphStyles::userStyle(mParagraphNameField->text(), mParagraphFontPopupBtn->currentText(),
                                                       mParagraphFontSizeField->text());
        if (!mIsEditingMode) {
            mFontArray.append(style);
        } else if (selectedRow() >= 0) {
            mFontArray.replace(size_t(selectedRow()), style);
        }
        returnCode = 1;
    }
    // done() would report the end as a rejection for code 0; the end is handled here.
    mParagraphSheetWindow->setResult(QDialog::Accepted);
    mParagraphSheetWindow->hide();
    sheetDidEnd(returnCode);
}

void ParagraphController::sheetDidEnd(int returnCode) {
    // The form is always reset; the table is reloaded and the file written only when the sheet was
    // accepted.
    setupTextField();
    if (returnCode == 1) {
        reloadTable();
        saveChanges();
    }
    mIsEditingMode = false;
}

void ParagraphController::deleteParagraphAction() {
    const int row = selectedRow();
    if (row < 0 || !ParagraphStyles::isUserStyle(mFontArray.at(size_t(row))))
        return;
    if (!confirmRemoval || !confirmRemoval())
        return;
    mFontArray.removeAt(size_t(row));
    reloadTable();
    saveChanges();
}

bool ParagraphController::saveChanges() {
    QString error;
    // The whole array is written. On failure the notice shows the error text, while the in-memory
    // array and table keep the change.
    if (ParagraphStyles::save(mFontArray, &error))
        return true;
    ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), ZTLocalizedString("BookStylesNotSaved").arg(error));
    return false;
}

void ParagraphController::controlTextDidChange(QLineEdit* field) {
    if (field == mParagraphFontSizeField) {
        // setText does not emit textEdited, so the correction does not re-enter this method. It
        // runs only when the text actually changes, which keeps the cursor where it is for valid
        // input.
        const QString corrected = ParagraphStyles::correctedSizeText(field->text());
        if (corrected != field->text())
            field->setText(corrected);
    } else if (field == mParagraphNameField) {
        // OK is enabled exactly when the name is not empty.
        mOKButton->setEnabled(!field->text().isEmpty());
    }
}
