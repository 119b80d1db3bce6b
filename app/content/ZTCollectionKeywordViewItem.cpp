/*
 * Shows one movie's keywords as a row of the content pane's collection list and lets them be
 * edited in a pop-over checklist. The row shows a state icon, the movie's name and its keyword
 * count. Its button lends the row's hidden keyword view to a modal pop-over that lists the
 * library's sorted keywords, ticked where the movie holds them. Ticking rewrites the movie's
 * keywords and saves the library at once. Adding a name sets it in the library's keywords, saves,
 * and posts UpdateKeywordList, on which every row rereads. makeMultipleSelectionCollections stacks
 * these rows with the encoding and extras sections for several movies.
 */
#include "app/content/ZTCollectionKeywordViewItem.h"

#include "library/BrowserDataSource.h"
#include "app/content/KeywordChecklist.h"
#include "library/MetadataLists.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "views/ZTAlertWindow.h"
#include "app/content/ZTCollectionViewItem.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"
#include "views/ZTScrollViews.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "controls/ZTProCheckboxButton.h"
#include "views/ZTCollapsibleBoxView.h"
#include "controls/ZTCollapsibleButton.h"
#include "views/ZTCollectionView.h"
#include "views/ZTProToolTipWindow.h"
#include "views/ZTPlainLabel.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A label drawn as the row's texts are: plain text, given size and weight, a colour
// and a one-pixel shadow.
QLabel* textField(QWidget* parent, int size, bool bold, Qt::Alignment alignment, const QColor& color,
                  const QColor& shadow)
{
    QLabel* label = ZTPlainLabel(QString(), parent, size, bold, color);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // A zero blur radius with a downward offset of one pixel draws a hard copy of the text one
    // pixel below it in the shadow colour, not a soft glow.
    auto* effect = new QGraphicsDropShadowEffect(label);
    effect->setBlurRadius(0);
    effect->setOffset(0, 1);
    effect->setColor(shadow);
    label->setGraphicsEffect(effect);
    return label;
}

// The shadow under the pop-over's white texts; the row's black texts take a white shadow instead.
const QColor kDarkShadow = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f);

// The shown lists of keyword rows are at most this long, as the encoding rows are:
// each row is a widget of its own.
constexpr int kMaxRows = 300;

// The several-movie view's sections: header height, list height and inner margin.
constexpr int kSectionHeaderHeight = 24;
// The keyword list and the encoding list both get this height; the extras section takes its own
// preferred height.
constexpr int kListSectionHeight = 150;
constexpr int kSectionMargin = 4;

// Keeps the section stack as wide as the viewport it scrolls in.
class WidthFollower : public QObject {
public:
    // m_list is a guarded pointer, so once the section stack is destroyed the filter does nothing.
    WidthFollower(ZTCollapsibleListView* list, QObject* parent) : QObject(parent), m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the width follows the viewport; the height stays what the sections give the stack,
        // so the area scrolls vertically. Returning false lets the viewport still handle its own
        // resize.
        if (event->type() == QEvent::Resize && m_list) {
            m_list->resize(static_cast<QWidget*>(watched)->width(), m_list->height());
            m_list->rearrangeSubviews();
        }
        return false;
    }

private:
    QPointer<ZTCollapsibleListView> m_list;
};

}  // namespace

// Empty unless set; when set, refuse hands its message here instead of opening an alert window.
std::function<void(const QString&)>& ZTCollectionKeywordViewItem::alertHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

ZTCollectionKeywordViewItem::ZTCollectionKeywordViewItem(const ZTItem& item, BrowserDataSource* library,
                                                         QWidget* parent)
    : CollectionItemView(parent), mItem(item), mLibrary(library)
{
    // The model must exist before KeywordView, which gives it to the table and connects to its
    // itemChanged.
    mArray = new QStandardItemModel(this);
    CollectionKeywordViewItem();
    KeywordView();
    // Needs both the row and the pop-over view built, because it fills the labels of both and sets
    // the row's icon through currentKeywords.
    setupAllUIValues();
    readKeywordData();
    // Every row, this one included, rereads its checklist whenever any row posts UpdateKeywordList
    // after adding a keyword.
    NotificationCenter::defaultCenter().addObserver(this, ZTNotification::UpdateKeywordList,
                                                    [this](const Notification&) { readKeywordData(); });
}

ZTCollectionKeywordViewItem::~ZTCollectionKeywordViewItem()
{
    // Removed first, so no notification can run readKeywordData while the row is being torn down.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The pop-over holds our view: take it back before the pop-over goes, so nothing
    // of this row outlives it.
    if (mTooltipWindow) {
        mKeywordView->hide();
        mKeywordView->setParent(this);
        delete mTooltipWindow.data();
    }
}

void ZTCollectionKeywordViewItem::CollectionKeywordViewItem()
{
    setObjectName(QStringLiteral("keywordItem"));
    setMinimumHeight(40);
    // The background view fills the row with no margin, so its selected look covers the whole row;
    // the controls sit inside it with 10-pixel side and 4-pixel top and bottom margins.
    mBgView = new ZTCollectionBGView(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(mBgView);
    auto* row = new QHBoxLayout(mBgView);
    row->setContentsMargins(10, 4, 10, 4);
    mImageView = new QLabel(mBgView);
    mImageView->setObjectName(QStringLiteral("keywordState"));
    mImageView->setFixedSize(16, 16);
    mNameMsgField = textField(mBgView, 9, true, Qt::AlignLeft, Qt::black, Qt::white);
    mNameMsgField->setObjectName(QStringLiteral("name"));
    mKeywordField = textField(mBgView, 9, true, Qt::AlignRight, Qt::black, Qt::white);
    mKeywordField->setObjectName(QStringLiteral("keywordCount"));
    mShowKeywordBtn = new ZTMButton(mBgView);
    mShowKeywordBtn->setObjectName(QStringLiteral("showKeywordButton"));
    mShowKeywordBtn->setButtonTitle(QStringLiteral("…"), true);
    mShowKeywordBtn->setFixedWidth(32);
    connect(mShowKeywordBtn, &QAbstractButton::clicked, this, &ZTCollectionKeywordViewItem::showKeywordView);
    row->addWidget(mImageView);
    // Only the name stretches: the icon, the count and the 32-pixel button keep their size and the
    // name takes the rest of the width.
    row->addWidget(mNameMsgField, 1);
    row->addWidget(mKeywordField);
    row->addWidget(mShowKeywordBtn);
}

void ZTCollectionKeywordViewItem::KeywordView()
{
    // The pop-over's content: kept by the row, lent to the pop-over while it is open.
    mKeywordView = new QWidget(this);
    mKeywordView->setObjectName(QStringLiteral("keywordView"));
    mKeywordView->hide();
    mKeywordView->resize(260, 300);
    auto* col = new QVBoxLayout(mKeywordView);
    col->setContentsMargins(10, 8, 10, 8);
    mKeywordViewTitleField = textField(mKeywordView, 11, true, Qt::AlignHCenter, Qt::white, kDarkShadow);
    mKeywordViewTitleMsgField = textField(mKeywordView, 9, false, Qt::AlignHCenter, Qt::white, kDarkShadow);
    mKeywordViewTitleMsgField->setWordWrap(true);
    col->addWidget(mKeywordViewTitleField);
    col->addWidget(mKeywordViewTitleMsgField);
    mKeywordTableView = new ZTProHUDTableView(mKeywordView);
    mKeywordTableView->setObjectName(QStringLiteral("keywordTable"));
    mKeywordTableView->setModel(mArray);
    ZTProHUDScrollView::install(mKeywordTableView);  // the dark table's own scroller
    mKeywordTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    mKeywordTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mKeywordTableView->horizontalHeader()->hide();
    mKeywordTableView->verticalHeader()->hide();
    mKeywordTableView->horizontalHeader()->setStretchLastSection(true);
    // The HUD table shares its width among all columns; here the box column stays narrow
    // and the names take the rest, so nothing scrolls sideways.
    mKeywordTableView->horizontalHeader()->setMinimumSectionSize(0);
    mKeywordTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mKeywordTableView->setShowGrid(false);
    // Column 0 is the check box ("check"), column 1 the keyword.
    mKeywordTableView->setItemDelegateForColumn(0, new CheckBoxCellDelegate(CheckButtonCell::Kind::HUD, mKeywordTableView));
    // Only user ticks in column 0 reach setKeywordChecked. mReading is true while readKeywordData
    // rebuilds the rows and while setKeywordChecked sets a box itself, so those changes do not
    // loop back here.
    connect(mArray, &QStandardItemModel::itemChanged, this, [this](QStandardItem* cell) {
        if (mReading || cell->column() != 0)
            return;
        // The cell's row is its index in the sorted library keyword list that readKeywordData
        // built.
        setKeywordChecked(cell->row(), cell->checkState() == Qt::Checked);
    });
    col->addWidget(mKeywordTableView, 1);
    mKeywordCountField = textField(mKeywordView, 10, false, Qt::AlignLeft, Qt::white, kDarkShadow);
    mKeywordCountField->setObjectName(QStringLiteral("keywordCheckedCount"));
    col->addWidget(mKeywordCountField);
    mAddKeywordMsgField = textField(mKeywordView, 10, true, Qt::AlignLeft, Qt::white, kDarkShadow);
    col->addWidget(mAddKeywordMsgField);
    auto* add = new QHBoxLayout;
    mNewKeywordField = new QLineEdit(mKeywordView);
    mNewKeywordField->setObjectName(QStringLiteral("newKeyword"));
    // Pressing Return in the field and clicking Add run the same action.
    connect(mNewKeywordField, &QLineEdit::returnPressed, this, &ZTCollectionKeywordViewItem::addNewKeywordAction);
    mAddKeywordBtn = new ZTMButton(mKeywordView);
    mAddKeywordBtn->setObjectName(QStringLiteral("addKeyword"));
    connect(mAddKeywordBtn, &QAbstractButton::clicked, this, &ZTCollectionKeywordViewItem::addNewKeywordAction);
    add->addWidget(mNewKeywordField, 1);
    add->addWidget(mAddKeywordBtn);
    col->addLayout(add);
    mHideKeywordBtn = new ZTMButton(mKeywordView);
    mHideKeywordBtn->setObjectName(QStringLiteral("hideKeywordButton"));
    // The Done button's key equivalent is the Escape character.
    mHideKeywordBtn->setKeyEquivalent(QStringLiteral("\x1b"));
    connect(mHideKeywordBtn, &QAbstractButton::clicked, this, &ZTCollectionKeywordViewItem::hideKeywordView);
    col->addWidget(mHideKeywordBtn, 0, Qt::AlignRight);
}

void ZTCollectionKeywordViewItem::setupAllUIValues()
{
    mShowKeywordBtn->setToolTip(ZTLocalizedString("EditKeyword"));
    mKeywordViewTitleField->setText(ZTLocalizedString("EditKeyword"));
    mKeywordViewTitleMsgField->setText(ZTLocalizedString("EditKeywordMsg"));
    mNameMsgField->setText(name());
    mKeywordField->setText(currentKeywords());
    mAddKeywordMsgField->setText(ZTLocalizedString("EnterNewKeyword"));
    mNewKeywordField->setPlaceholderText(ZTLocalizedString("AddKeywordPlaceholdStr"));
    mAddKeywordBtn->setButtonTitle(ZTLocalizedString("Add"), true);
    mHideKeywordBtn->setButtonTitle(ZTLocalizedString("Done"), true);
    mKeywordTableView->setDarkMode(false);
}

void ZTCollectionKeywordViewItem::setSelected(bool selected)
{
    // The background view draws the selected look; the base class then receives the same state.
    mBgView->setSelected(selected);
    CollectionItemView::setSelected(selected);
}

// Null whenever no pop-over is open, since hideKeywordView clears the pointer.
QWidget* ZTCollectionKeywordViewItem::popover() const { return mTooltipWindow; }

// ---- The movie's keywords ----------------------------------------------------------------

QString ZTCollectionKeywordViewItem::currentKeywords()
{
    // Works out the count text and, as a side effect, the icon name from the stored
    // comma-separated value.
    const Value stored = mItem.itemDict().value(QStringLiteral("Keywords"));
    QString text;
    if (!stored.isString()) {
        mImageName = QStringLiteral("No");
        text = ZTLocalizedString("KeywordItem").arg(0);
    } else {
        // For example, "Action,Drama,War" gives three parts, so the text is KeywordItems with 3
        // and the icon is hasKeyword.
        const QStringList parts = stored.toString().split(QLatin1Char(','));
        // A single non-empty part such as "Drama" gives KeywordItem with 1; an empty string splits
        // into one empty part and gives hasNoKeyword with 0.
        if (parts.size() > 1) {
            mImageName = QStringLiteral("hasKeyword");
            text = ZTLocalizedString("KeywordItems").arg(parts.size());
        } else if (!parts.first().isEmpty()) {
            mImageName = QStringLiteral("hasKeyword");
            text = ZTLocalizedString("KeywordItem").arg(1);
        } else {
            mImageName = QStringLiteral("hasNoKeyword");
            text = ZTLocalizedString("KeywordItem").arg(0);
        }
    }
    const Image img = NamedImage::image(mImageName);
    // A name with no image clears the icon rather than leaving the previous one in place.
    mImageView->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img.toImage(QSize(16, 16))));
    return text;
}

void ZTCollectionKeywordViewItem::readKeywordData()
{
    // Held true for the whole rebuild, so the itemChanged handler ignores every check state set
    // here.
    mReading = true;
    const QStringList mine = KeywordChecklist::split(mItem.itemDict().value(QStringLiteral("Keywords")));
    const QStringList all = mLibrary ? KeywordChecklist::sortedStore(mLibrary->keywords()) : QStringList();
    // clear drops the rows and the columns together, so the column sizing below has to be applied
    // again after each rebuild.
    mArray->clear();
    int checked = 0;
    for (const QString& k : all) {
        auto* box = new QStandardItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // QStringList::contains compares with case, so a library keyword is ticked only if the
        // movie holds it spelled the same way.
        const bool on = mine.contains(k);
        box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        checked += on ? 1 : 0;
        auto* name = new QStandardItem(k);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mArray->appendRow({box, name});
    }
    // With no library keywords, or no library, the model has no columns and the header cannot be
    // set up.
    if (mArray->columnCount() == 2) {
        QHeaderView* header = mKeywordTableView->horizontalHeader();
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        // The box column stays fixed at 24 pixels and the keyword column stretches over the rest.
        header->resizeSection(0, 24);
    }
    // For example, 2 of a movie's keywords ticked among 5 library keywords gives CountOfKeyword
    // filled with 2 and 5.
    mKeywordCountField->setText(
        ZTLocalizedString("CountOfKeyword").arg(QString::number(checked), QString::number(all.size())));
    mKeywordField->setText(currentKeywords());
    mReading = false;
}

void ZTCollectionKeywordViewItem::setKeywordChecked(int row, bool checked)
{
    // A row outside the model is ignored.
    if (row < 0 || row >= mArray->rowCount())
        return;
    // Guarded, so setting the box does not run the itemChanged handler, which would call back into
    // this method.
    mReading = true;
    mArray->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    mReading = false;
    updateKeywords();
}

void ZTCollectionKeywordViewItem::updateKeywords()
{
    // The checked rows in their (sorted) order; keywords the library's list lacks stay.
    QStringList rows, checked;
    for (int i = 0; i < mArray->rowCount(); ++i) {
        const QString keyword = mArray->item(i, 1)->text();
        rows << keyword;
        if (mArray->item(i, 0)->checkState() == Qt::Checked)
            checked << keyword;
    }
    mItem.setKeywords(KeywordChecklist::join(rows, checked, mItem.itemDict().value(QStringLiteral("Keywords"))));
    // The flag tells saveIfChanged there is something to write.
    mChanged = true;
    saveIfChanged();
    // Rebuilds the checklist, the checked count, the row's count text and its icon from the new
    // value.
    readKeywordData();
}

void ZTCollectionKeywordViewItem::refuse(const QString& message)
{
    // A set hook takes the message instead of the alert window, so no modal alert opens.
    if (alertHook()) {
        alertHook()(message);
        return;
    }
    ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), message);
}

void ZTCollectionKeywordViewItem::addNewKeywordAction()
{
    // The name is trimmed before it is checked and stored, so "  Drama " is added as "Drama".
    const QString keyword = mNewKeywordField->text().trimmed();
    if (mNewKeywordField->text().isEmpty())
        return;
    if (!MetadataLists::isStorableName(keyword)) {
        refuse(ZTLocalizedString("KeywordCommaErr"));
        return;
    }
    // The field is cleared once the name passes the check, even if the name then turns out to be
    // known already.
    mNewKeywordField->clear();
    if (!mLibrary)
        return;
    Value store = mLibrary->keywords();
    // A match in any case counts as known: with "Drama" stored, entering "drama" adds nothing.
    bool known = store.contains(keyword);
    for (const QString& k : store.keys())
        known = known || k.compare(keyword, Qt::CaseInsensitive) == 0;
    if (known)
        return;
    // The key and the value are both the new name.
    store.set(keyword, Value(keyword));
    mChanged = true;
    saveIfChanged();
    readKeywordData();
    // Every row, this one again too, rereads its list so that the new keyword appears in each
    // checklist.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeywordList);
}

void ZTCollectionKeywordViewItem::saveIfChanged()
{
    // Kept on disk at once, as the other edits of the content pane are.
    if (!mChanged || !mLibrary)
        return;
    // The flag is cleared before saving; without a library it stays set and nothing is written.
    mChanged = false;
    mLibrary->saveLibrary();
}

// ---- The pop-over ------------------------------------------------------------------------

void ZTCollectionKeywordViewItem::showKeywordView()
{
    // This row becomes the list's only selected row.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<ZTCollectionView*>(w)) {
            // The row's position among the list's items is its selection index.
            const auto& rows = list->items();
            const auto it = std::find(rows.begin(), rows.end(), this);
            if (it != rows.end())
                list->setSelectionIndexes({int(it - rows.begin())});
            break;
        }
    // A pop-over that is already open is left as it is; the selection above still applies.
    if (mTooltipWindow)
        return;
    readKeywordData();
    // The button's centre in the window's coordinates, which is passed to the pop-over as the
    // point it opens at.
    const QPoint tip = mShowKeywordBtn->mapTo(window(), mShowKeywordBtn->rect().center());
    mKeywordView->show();
    ZTProToolTipWindow* w = ZTProToolTipWindow::create(mKeywordView, tip, window(), 1, 0.0);
    if (!w)
        return;
    w->setViewMargin(0);
    w->setBorderWidth(2.0);
    w->setArrowBaseWidth(10.0);
    w->setArrowHeight(10.0);
    w->setCornerRadius(9.0);
    w->setBorderColor(QColor::fromRgbF(0.91f, 0.91f, 0.91f, 1.0f));
    w->setBackgroundColor(QColor::fromRgbF(0.03f, 0.03f, 0.03f, 0.75f));
    // The rest of the program waits while the checklist is open.
    w->setWindowModality(Qt::ApplicationModal);
    // Stored only after setup; hideKeywordView and the destructor use this pointer to give the
    // view back.
    mTooltipWindow = w;
    w->fadeIn();
    mNewKeywordField->setFocus();
}

void ZTCollectionKeywordViewItem::hideKeywordView()
{
    if (mTooltipWindow) {
        // The view comes back to the row before its holder goes.
        mKeywordView->hide();
        mKeywordView->setParent(this);
        mKeywordView->hide();
        // The pointer is cleared before fadeOut, so a second hide does nothing, a new pop-over can
        // open, and the destructor does not delete the fading one.
        ZTProToolTipWindow* w = mTooltipWindow;
        mTooltipWindow = nullptr;
        w->fadeOut();
        readKeywordData();
        // Hands activation back to the window holding the row once the modal pop-over goes.
        if (QWidget* main = window())
            main->activateWindow();
    }
    // Runs whether or not a pop-over was open.
    mKeywordTableView->clearSelection();
}

// ---- The several-movie view's lists -----------------------------------------------------

QWidget* makeMultipleSelectionCollections(const QList<ZTItem>& items, BrowserDataSource* library, QWidget* encodings,
                                          QWidget* extras)
{
    auto* keywords = new ZTCollectionView;
    keywords->setObjectName(QStringLiteral("keywordCollectionView"));
    // The rows' dark texts with their light shadow are drawn on a light ground.
    keywords->viewport()->setAutoFillBackground(true);
    QPalette ground = keywords->viewport()->palette();
    ground.setColor(QPalette::Window, QColor::fromRgbF(0.91f, 0.91f, 0.91f, 1.0f));
    keywords->viewport()->setPalette(ground);
    keywords->setFrameShape(QFrame::NoFrame);
    // Movies past the 300th get no row: with 450 selected, the list shows the first 300.
    for (int i = 0; i < std::min<int>(int(items.size()), kMaxRows); ++i)
        keywords->addItem(new ZTCollectionKeywordViewItem(items[i], library));

    // The sections stack from the top in this order; each folds away under its header.
    auto* sections = new ZTCollapsibleListView;
    sections->setObjectName(QStringLiteral("multipleSelectionSections"));
    struct Section {
        QWidget* content;
        const char* button;
        const char* title;
        bool divider;
        int height;
    };
    const Section all[] = {
        {keywords, "multipleSelectionKeywordBtn", "Keywords", false, kListSectionHeight},
        {encodings, "multipleSelectionEncodingBtn", "SubtitleEncoding", true, kListSectionHeight},
        {extras, "multipleSelectionExtraBtn", "Extras", true, extras ? extras->sizeHint().height() : 0},
    };
    for (const Section& s : all) {
        if (!s.content)
            continue;
        auto* box = new ZTCollapsibleBoxView;
        // "multipleSelectionKeywordBtn" names the header, and its box becomes
        // "multipleSelectionKeywordBox".
        box->setObjectName(QString::fromLatin1(s.button).replace(QStringLiteral("Btn"), QStringLiteral("Box")));
        auto* header = new ZTCollapsibleButton;
        header->setObjectName(QString::fromLatin1(s.button));
        header->setText(ZTLocalizedString(s.title));
        header->setDrawDivider(s.divider);
        header->resize(header->width(), kSectionHeaderHeight);
        box->setHeaderButton(header);
        s.content->setParent(box);
        if (s.content == extras) {
            // The extras' labels stand on the section's light ground, not on the dark view.
            QPalette light = extras->palette();
            light.setColor(QPalette::WindowText, Qt::black);
            extras->setPalette(light);
        }
        const int contentHeight = s.height;
        // A list section is 24 for the header, plus 150 for the content, plus 2 × 4 margin, which
        // is 182 pixels.
        const int full = kSectionHeaderHeight + contentHeight + 2 * kSectionMargin;
        box->resize(box->width(), full);
        box->setOriginalHeight(full);
        QWidget* content = s.content;
        auto place = [box, content, contentHeight] {
            // The content is inset 18 pixels on each side. A 300-pixel-wide box puts it at (18,
            // 28) and 264 wide; a box narrower than 36 pixels gives it width 0.
            content->setGeometry(18, kSectionHeaderHeight + kSectionMargin, std::max(0, box->width() - 36), contentHeight);
        };
        // The content is refitted on each frame change so it follows the box as the stack resizes.
        // Calling place() now sizes it before any change arrives.
        QObject::connect(box, &ZTCollapsibleBoxView::frameChanged, content, place);
        place();
        // Added last means stacked lowest.
        sections->addCollapsibleView(box);
    }

    // The stack sizes itself to its sections; its width follows the workspace.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("multipleSelectionCollections"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not widget-resizable: the stack keeps the height its sections give it, and WidthFollower
    // sets only its width.
    scroll->setWidgetResizable(false);
    scroll->setWidget(sections);
    // The filter is a child of the scroll area and goes with it.
    scroll->viewport()->installEventFilter(new WidthFollower(sections, scroll));
    return scroll;
}
