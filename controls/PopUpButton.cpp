/*
 * Implements a pop-up button whose items are the non-separator actions of a QMenu, either one the
 * caller supplies or one the button owns. The selection is a guarded pointer to one of those
 * actions. Every item method goes through itemArray, so indices skip separators and are recomputed
 * on each call. Choosing an item in the menu runs itemTriggered, which moves the selection and
 * emits action, and hiding the menu clears the highlight. Painting is handed to the installed
 * cell, which draws a left cap, a stretched fill, a right cap and then the selected item's title.
 */
#include "controls/PopUpButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char* const kTitleProperty = "popUpTitle";

// Bold 9-point single line, cut with an ellipsis at the tail when too long.
TextAttributes titleAttributes(const QColor& color) {
    TextAttributes a;
    a.font = Fonts::boldSystem(9.0);
    a.color = color;
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    return a;
}

// A width of zero or less, as when a button is too narrow for its caps, draws nothing. The title
// box is one line high and starts 3 points from the top.
void drawTitle(Canvas& canvas, const QString& title, qreal x, qreal width, const QColor& color) {
    if (width <= 0) return;
    const TextAttributes a = titleAttributes(color);
    const qreal h = Fonts::lineHeight(a.font);
    canvas.drawText(title, QRectF(x, 3.0, width, h), a);
}
}  // namespace

// The owned menu lives as long as the button, so setMenu(nullptr) can always fall back to it. It
// has no Qt parent and is freed by the unique_ptr.
PopUpButton::PopUpButton(QWidget* parent) : QWidget(parent), m_ownMenu(std::make_unique<QMenu>()) {
    setFocusPolicy(Qt::TabFocus);
    setMenu(m_ownMenu.get());
}

PopUpButton::~PopUpButton() = default;

void PopUpButton::setCell(std::unique_ptr<PopUpButtonCell> cell) {
    m_cell = std::move(cell);
    update();
}

void PopUpButton::setMenu(QMenu* menu) {
    // Dropping every connection from the previous menu first means that switching back to the same
    // menu later does not deliver each trigger twice.
    if (m_menu) disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu ? menu : m_ownMenu.get();
    connect(m_menu, &QMenu::triggered, this, &PopUpButton::itemTriggered);
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_highlighted = false;
        update();
    });
    const auto items = itemArray();
    // The selection resets to the first item of the new menu, or to none when that menu is empty.
    m_selected = items.isEmpty() ? nullptr : items.first();
    update();
}

QAction* PopUpButton::makeItem(const QString& title) {
    // Parenting the action to the current menu marks it as made here, so the remove methods delete
    // it but leave actions owned elsewhere alive.
    auto* item = new QAction(m_menu);
    // Menus read "&" as a mnemonic mark; the title is shown as it stands.
    item->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setProperty(kTitleProperty, title);
    return item;
}

QString PopUpButton::titleOfItem(const QAction* item) {
    if (!item) return {};
    const QVariant t = item->property(kTitleProperty);
    // Actions made here keep the raw title in a property. For actions from a supplied menu, the
    // text is used with each "&&" turned back into "&".
    return t.isValid() ? t.toString() : QString(item->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void PopUpButton::setTagOfItem(QAction* item, int tag) {
    if (item) item->setData(tag);
}

int PopUpButton::tagOfItem(const QAction* item) {
    // A null item or one without a tag reads as 0, so indexOfItemWithTag(0) also finds untagged
    // items.
    return item ? item->data().toInt() : 0;
}

void PopUpButton::removeAllItems() {
    for (QAction* a : itemArray()) {
        m_menu->removeAction(a);
        // Deleting a selected action clears the QPointer by itself, but the selection is reset
        // explicitly because actions owned elsewhere survive removal.
        if (a->parent() == m_menu) delete a;
    }
    m_selected = nullptr;
    update();
}

void PopUpButton::addItemWithTitle(const QString& title) {
    // Passing the current count as the index makes insertItemWithTitle append.
    insertItemWithTitle(title, numberOfItems());
}

void PopUpButton::addItemsWithTitles(const QStringList& titles) {
    for (const QString& t : titles)
        if (indexOfItemWithTitle(t) < 0) addItemWithTitle(t);
}

void PopUpButton::insertItemWithTitle(const QString& title, int index) {
    // An item of the same title goes away first, as the menus of the platform do.
    const int existing = indexOfItemWithTitle(title);
    if (existing >= 0) {
        removeItemAtIndex(existing);
        // Example: with items A, B, C, inserting "A" at 3 removes A at 0, leaving B, C, and the
        // index drops to 2 so the new A still lands at the end.
        if (existing < index) --index;
    }
    const auto items = itemArray();
    QAction* item = makeItem(title);
    // An index that is negative or past the end inserts before nullptr, which appends the item.
    m_menu->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, item);
    // The first item added to an empty button becomes the selection.
    if (!m_selected) m_selected = item;
    update();
}

void PopUpButton::removeItemAtIndex(int index) {
    QAction* item = itemAtIndex(index);
    if (!item) return;
    m_menu->removeAction(item);
    if (item->parent() == m_menu) delete item;
    // If the removed action was the selection and this menu owned it, deleting it nulled
    // m_selected, so the first remaining item becomes selected. A removed action owned elsewhere
    // stays in m_selected, and selectedItem then reports none because it is no longer in
    // itemArray.
    if (!m_selected) {
        const auto items = itemArray();
        m_selected = items.isEmpty() ? nullptr : items.first();
    }
    update();
}

// Separators are skipped, so index 0 is the first real item even when the menu begins with a
// separator. A menu that has been deleted yields an empty list.
QList<QAction*> PopUpButton::itemArray() const {
    QList<QAction*> items;
    if (!m_menu) return items;
    for (QAction* a : m_menu->actions())
        if (!a->isSeparator()) items.append(a);
    return items;
}

QAction* PopUpButton::itemAtIndex(int index) const {
    const auto items = itemArray();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QAction* PopUpButton::itemWithTitle(const QString& title) const {
    return itemAtIndex(indexOfItemWithTitle(title));
}

// The first match wins; -1 means no match, which itemAtIndex turns into a null item.
int PopUpButton::indexOfItemWithTitle(const QString& title) const {
    const auto items = itemArray();
    for (int i = 0; i < items.size(); ++i)
        if (titleOfItem(items[i]) == title) return i;
    return -1;
}

int PopUpButton::indexOfItemWithTag(int tag) const {
    const auto items = itemArray();
    for (int i = 0; i < items.size(); ++i)
        if (tagOfItem(items[i]) == tag) return i;
    return -1;
}

void PopUpButton::selectItemAtIndex(int index) {
    // An index out of range clears the selection, so selectItemWithTitle with an unknown title
    // leaves nothing selected, whereas selectItemWithTag leaves the selection unchanged.
    m_selected = itemAtIndex(index);
    update();
}

void PopUpButton::selectItemWithTitle(const QString& title) {
    selectItemAtIndex(indexOfItemWithTitle(title));
}

bool PopUpButton::selectItemWithTag(int tag) {
    const int i = indexOfItemWithTag(tag);
    if (i < 0) return false;
    selectItemAtIndex(i);
    return true;
}

int PopUpButton::indexOfSelectedItem() const {
    // -1 when nothing is selected or the selected action is no longer among the items.
    return int(itemArray().indexOf(m_selected.data()));
}

QAction* PopUpButton::selectedItem() const {
    return indexOfSelectedItem() >= 0 ? m_selected.data() : nullptr;
}

QString PopUpButton::titleOfSelectedItem() const {
    return titleOfItem(selectedItem());
}

int PopUpButton::selectedTag() const {
    QAction* s = selectedItem();
    // Returns -1 when nothing is selected, so it differs from an untagged item, which reads as 0.
    return s ? tagOfItem(s) : -1;
}

void PopUpButton::itemTriggered(QAction* item) {
    // Actions that are not items of the current menu, such as separators, are ignored. The
    // selection and repaint come before the signal, so handlers read the new item.
    if (!itemArray().contains(item)) return;
    m_selected = item;
    update();
    emit action(this);
}

void PopUpButton::openMenu() {
    // A disabled or empty button does not open, and the highlight is set only when the menu really
    // opens.
    if (!m_menu || !isEnabled() || itemArray().isEmpty()) return;
    m_highlighted = true;
    update();
    // The selected item opens over the button, as pop-up menus do.
    m_menu->popup(mapToGlobal(QPoint(0, 0)), selectedItem());
}

QSize PopUpButton::sizeHint() const {
    return QSize(120, 20);
}

void PopUpButton::paintEvent(QPaintEvent*) {
    if (!m_cell) return;
    QPainter p(this);
    Canvas canvas(p, this, false);
    m_cell->drawWithFrame(canvas, QRectF(rect()), *this);
}

void PopUpButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) openMenu();
}

void PopUpButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down) openMenu();
    else QWidget::keyPressEvent(event);
}

void PopUpButton::changeEvent(QEvent* event) {
    // Activation changes are included because the title colour depends on whether the window is
    // the key window.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

QString ZTProPopUpButtonCell::lookSuffix(const PopUpButton& button) const {
    // Example: an enabled button gives "P" while its menu is open and "N" otherwise. A disabled
    // one gives "D" in the tools look but "N" in the HUD look, where only the 0.7 opacity marks
    // it.
    if (button.isEnabled()) return button.isHighlighted() ? QStringLiteral("P") : QStringLiteral("N");
    return usesHUDStyle ? QStringLiteral("N") : QStringLiteral("D");
}

void ZTProPopUpButtonCell::drawWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const {
    const QString suffix = lookSuffix(button);
    const QString prefix = usesHUDStyle ? QStringLiteral("hud-popup") : QStringLiteral("tools-popup");
    const Image left = NamedImage::image(prefix + QStringLiteral("Left-") + suffix);
    const Image fill = NamedImage::image(prefix + QStringLiteral("Fill-") + suffix);
    const Image right = NamedImage::image(prefix + QStringLiteral("Right-") + suffix);
    // A disabled button is drawn at 70% opacity.
    const qreal fraction = button.isEnabled() ? 1.0 : 0.7;
    const qreal w = frame.width();
    const QSizeF ls = left.size(), rs = right.size();
    canvas.drawImage(left, QRectF(QPointF(0, 0), ls), QRectF(), CompositeOp::SourceOver, fraction);
    canvas.drawImage(right, QRectF(QPointF(w - rs.width(), 0), rs), QRectF(), CompositeOp::SourceOver, fraction);
    // The fill covers the gap between the caps. For example, width 120 with 10-point caps gives a
    // fill 100 wide from x 10. When the caps meet or overlap (m ≤ 0), only the caps are drawn.
    const qreal m = w - (rs.width() + ls.width());
    if (m > 0)
        canvas.drawImage(fill, QRectF(ls.width(), 0, m, fill.size().height()), QRectF(), CompositeOp::SourceOver, fraction);
    drawInteriorWithFrame(canvas, frame, button);
}

void ZTProPopUpButtonCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const {
    QColor color;
    if (usesHUDStyle) color = button.isEnabled() ? Colors::whiteColor() : Colors::gray();
    else color = (isInKeyWindow(&button) && button.isEnabled()) ? Colors::black() : Colors::darkGray();
    const Image right = NamedImage::image(usesHUDStyle ? QStringLiteral("hud-popupRight-N") : QStringLiteral("tools-popupRight-N"));
    // The title starts 12 points in and stops at the right cap. For example, width 120 with a
    // 20-point right image leaves 88 points.
    drawTitle(canvas, button.title(), 12.0, frame.width() - 12.0 - right.size().width(), color);
}

// All six images are loaded once, when the cell is built, and reused on every paint.
ZTGRPopupButtonCell::ZTGRPopupButtonCell()
    : mLeftImage(NamedImage::image(QStringLiteral("gr_popup_left_n"))),
      mCenterImage(NamedImage::image(QStringLiteral("gr_popup_center_n"))),
      mRightImage(NamedImage::image(QStringLiteral("gr_popup_right_n"))),
      mLeftPImage(NamedImage::image(QStringLiteral("gr_popup_left_p"))),
      mCenterPImage(NamedImage::image(QStringLiteral("gr_popup_center_p"))),
      mRightPImage(NamedImage::image(QStringLiteral("gr_popup_right_p"))) {}

void ZTGRPopupButtonCell::drawWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const {
    const qreal fraction = button.isEnabled() ? 1.0 : 0.7;
    const bool pressed = button.isHighlighted();
    const QSizeF ls = mLeftImage.size(), rs = mRightImage.size();
    const qreal w = frame.width();
    auto draw = [&](const Image& img, const QRectF& r) { canvas.drawImage(img, r, QRectF(), CompositeOp::SourceOver, fraction); };
    draw(pressed ? mLeftPImage : mLeftImage, QRectF(QPointF(0, 0), ls));
    const qreal m = w - (ls.width() + rs.width());
    if (m > 0) draw(pressed ? mCenterPImage : mCenterImage, QRectF(ls.width(), 0, m, mCenterImage.size().height()));
    draw(pressed ? mRightPImage : mRightImage, QRectF(QPointF(w - rs.width(), 0), rs));
    drawInteriorWithFrame(canvas, frame, button);
}

void ZTGRPopupButtonCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame, const PopUpButton& button) const {
    const QColor color = (isInKeyWindow(&button) && button.isEnabled()) ? Colors::black() : Colors::darkGray();
    const qreal lw = mLeftImage.size().width(), rw = mRightImage.size().width();
    // For example, caps of 8 and 15 on a 120-wide button put the title at x 11 with width 120 − 26
    // − 3 = 91.
    drawTitle(canvas, button.title(), lw + 3.0, frame.width() - (rw + lw + 3.0) - 3.0, color);
}

ZTProPopUpButton::ZTProPopUpButton(QWidget* parent) : PopUpButton(parent) {
    setCell(std::make_unique<ZTProPopUpButtonCell>());
}

bool ZTProPopUpButton::useHUDStyle() const {
    // Expects the cell to still be the ZTProPopUpButtonCell installed by the constructor.
    return static_cast<ZTProPopUpButtonCell*>(cell())->useHUDStyle();
}

void ZTProPopUpButton::setUseHUDStyle(bool hud) {
    static_cast<ZTProPopUpButtonCell*>(cell())->setUseHUDStyle(hud);
    update();
}

ZTGRPopupButton::ZTGRPopupButton(QWidget* parent) : PopUpButton(parent) {
    setCell(std::make_unique<ZTGRPopupButtonCell>());
}
