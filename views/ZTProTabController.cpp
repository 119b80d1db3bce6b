/*
 * Tab bar that mirrors a TabView's items as ZTProTabCell objects and acts as the TabView's
 * delegate, passing each question on to m_delegate. update() lays the bar out: it takes a desired
 * width from each label, cuts the row at the available width with layoutWidths, moves the tabs
 * that do not fit into a fresh overflow menu on the ZTProTabButton, and gives each visible tab its
 * frame, tracking rectangles, selection state, end state and spinner place. Hover is emulated with
 * tagged tracking rectangles that trackMouse checks on each move. A click is judged on release
 * against the tab under the remembered press: it selects that tab or removes it through its close
 * button. Each tab's spinner follows a bool isProcessing property of its item's identifier object.
 */
#include "views/ZTProTabController.h"

#include "platform/graphics/Canvas.h"
#include "views/SpinningIndicator.h"
#include "platform/graphics/Text.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Inside a rectangle of the flipped bar: the left and top edges belong to it, the
// right and bottom ones to the neighbour, so a point on the line between two tabs
// hits exactly one of them.
bool pointInRect(const QPointF& p, const QRectF& r) {
    // Half-open on the right and bottom, as the comment above says; a rectangle of zero width
    // contains nothing.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

constexpr double kMaximumTabWidth = 320.0;
constexpr double kMinimumLastTabWidth = 36.0;
// Tabs whose spinner is hidden ask for this much less width.
constexpr double kSpinnerRoom = 16.0;

TextAttributes labelAttributes() {
    TextAttributes a;
    a.font = Fonts::boldSystem(11.0);
    a.color = Qt::black;
    a.alignment = TextAlignment::Left;
    a.lineBreak = LineBreakMode::TruncatingTail;
    return a;
}

// A menu item shows an ampersand as a shortcut marker unless it is doubled.
QString menuText(const QString& label) {
    QString text = label;
    // A label "A&B" becomes "A&&B" and shows one ampersand.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}
}

// ---- tab ---------------------------------------------------------------------------

const char* const ZTProTabCell::kImageNames[8] = {"6x27_N_L", "6x27_N_M",  "6x27_N_R", "6x27_U_L",
                                                  "6x27_U_FL", "1x27_U_M", "6x27_U_R", "6x27_U_LR"};

ZTProTabCell::ZTProTabCell(ZTProTabController* controlView)
    : activeLeftImage(NamedImage::image(QString::fromLatin1(kImageNames[0]))),
      activeMiddleImage(NamedImage::image(QString::fromLatin1(kImageNames[1]))),
      activeRightImage(NamedImage::image(QString::fromLatin1(kImageNames[2]))),
      inactiveLeftImage(NamedImage::image(QString::fromLatin1(kImageNames[3]))),
      inactiveFirstLeftImage(NamedImage::image(QString::fromLatin1(kImageNames[4]))),
      inactiveMiddleImage(NamedImage::image(QString::fromLatin1(kImageNames[5]))),
      inactiveRightImage(NamedImage::image(QString::fromLatin1(kImageNames[6]))),
      inactiveLastRightImage(NamedImage::image(QString::fromLatin1(kImageNames[7]))),
      m_controlView(controlView),
      _indicator(new SpinningIndicator) {
    // The spinner starts hidden and without a parent; update() puts it into the bar.
    _indicator->hide();
}

ZTProTabCell::~ZTProTabCell() {
    unbindIndicator();
    // The spinner may sit in the bar as its child; it goes with its tab.
    delete _indicator.data();
}

void ZTProTabCell::mouseEntered(int trackingNumber) {
    // Tag 0 is what a cell holds once its rectangles are removed, so it is ignored.
    if (trackingNumber == 0) return;
    if (trackingNumber == _closeBtnTrackingTag) _closeBtnOver = true;
    else if (trackingNumber == _cellTrackingTag) m_highlighted = true;
    // Only a repaint is asked for: the controller's own update() would rebuild the tracking
    // rectangles that trackMouse is reporting on.
    if (m_controlView) m_controlView->QWidget::update();
}

void ZTProTabCell::mouseExited(int trackingNumber) {
    if (trackingNumber == 0) return;
    if (trackingNumber == _closeBtnTrackingTag) _closeBtnOver = false;
    else if (trackingNumber == _cellTrackingTag) m_highlighted = false;
    if (m_controlView) m_controlView->QWidget::update();
}

void ZTProTabCell::draw(Canvas& canvas) { drawWithFrame(canvas, _frame); }

void ZTProTabCell::drawWithFrame(Canvas& canvas, const QRectF& frame) {
    const double x = frame.x(), y = frame.y(), w = frame.width();
    // Middles narrower than nothing (a tab squeezed to less than its caps) draw nothing.
    auto piece = [&](const Image& image, double px, double py, double width) {
        // The height comes from the image, not from the frame.
        if (width > 0) canvas.drawImage(image, QRectF(px, py, width, image.size().height()));
    };
    // Left cap at x, the middle stretched over what the caps leave, the right cap after
    // it; the plain unselected tab sets its middle and right cap a little further right.
    auto slices = [&](const Image& left, const Image& middle, const Image& right, double py, double middleGap,
                      double rightGap) {
        // With w = 100 and 6-wide caps, the middle is 88 wide and the right cap starts at x + 94.
        // The plain unselected tab places these at x + 6.8 and x + 95.
        const double lw = left.size().width(), rw = right.size().width(), mw = w - lw - rw;
        piece(left, x, py, lw);
        piece(middle, x + lw + middleGap, py, mw);
        piece(right, x + lw + std::max(0.0, mw) + rightGap, py, rw);
    };
    // The selected tab is drawn at the frame's top; every other tab is drawn 3 lower.
    if (m_on) slices(activeLeftImage, activeMiddleImage, activeRightImage, y, 0, 0);
    else if (isFirstObject_) slices(inactiveFirstLeftImage, inactiveMiddleImage, inactiveRightImage, y + 3, 0, 0);
    else if (isLastObject_) slices(inactiveLeftImage, inactiveMiddleImage, inactiveLastRightImage, y + 3, 0, 0);
    else slices(inactiveLeftImage, inactiveMiddleImage, inactiveRightImage, y + 3, 0.8, 1.0);
    drawInteriorWithFrame(canvas, frame);
}

void ZTProTabCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& frame) {
    const double w = frame.width();
    QRectF label(frame.x() + 12, frame.y() + 3, w - 16, _stringSize.height());
    // When the spinner shows and the label is not shorter than w - 34, the label is narrowed to
    // leave room for it. With w = 120, the label goes from 104 to 86.
    if (!m_indicatorHidden && !(stringWidth() < w - 34)) label.setWidth(w - 34);
    drawLabelInRect(canvas, label);
}

void ZTProTabCell::drawLabelInRect(Canvas& canvas, const QRectF& rect) {
    if (rect.width() <= 0) return;
    TextAttributes a = labelAttributes();
    Shadow shadow;
    // The white shadow is stronger for the selected or hovered tab.
    shadow.color = QColor::fromRgbF(1, 1, 1, m_on || m_highlighted ? 0.8 : 0.5);
    shadow.offset = QSizeF(1, -1);
    shadow.blurRadius = 1.0;
    a.shadow = shadow;
    canvas.drawText(m_stringValue, QRectF(rect.x() - 1, rect.y() + 5, rect.width(), rect.height()), a);
}

double ZTProTabCell::displayWidthOfString(const QString& string) const {
    TextAttributes a = labelAttributes();
    a.font = Fonts::system(11.0);
    // The 40 added to the text width covers the margins and the spinner; update() subtracts 16
    // when the spinner is hidden and caps the result at 320. A 60-wide label asks for 100, or 84
    // without a spinner.
    return textSize(string, a).width() + 16 + 24;
}

double ZTProTabCell::desiredCellWidth() const { return stringWidth() + 12 + 2 + 16 + 2 + 4; }

QRectF ZTProTabCell::closeBtnRectForFrame(const QRectF& frame) { return QRectF(frame.x() + 8, frame.y() + 4, 3, 13); }

QRectF ZTProTabCell::indicatorRectForFrame(const QRectF& frame) {
    // 16 square at the frame's right end, 4 in from the edge and 2 down.
    return QRectF(frame.x() + frame.width() - 16 - 4, frame.y() + 2, 16, 16);
}

void ZTProTabCell::setIsInMenu(bool inMenu) {
    _isInMenu = inMenu;
    // A tab listed in the menu takes its spinner out of sight with it, rather than
    // leaving it turning where the tab was last drawn.
    if (inMenu) setIndicatorPlaced(false);
}

void ZTProTabCell::setStringValue(const QString& value) {
    m_stringValue = value;
    // The measured size gives the label rectangle its height.
    _stringSize = textSize(value, labelAttributes());
}

void ZTProTabCell::bindIndicator(QObject* source) {
    unbindIndicator();
    m_bindingSource = source;
    if (source) {
        const QMetaObject* meta = source->metaObject();
        const int index = meta->indexOfProperty("isProcessing");
        const QMetaProperty property = index >= 0 ? meta->property(index) : QMetaProperty();
        // Binding needs a readable bool isProcessing with a notify signal. Any other source is
        // dropped, which leaves the spinner hidden.
        if (property.isValid() && property.isReadable() && property.metaType().id() == QMetaType::Bool &&
            property.hasNotifySignal()) {
            m_binding = std::make_unique<ZTProTabBinding>();
            m_binding->onChange = [this] {
                applyBinding();
                // A change of processing changes the tab's desired width, so the whole bar is laid
                // out again.
                if (m_controlView) m_controlView->observeValueForKeyPath();
            };
            // The notify signal is known only at run time, so the connection is made between
            // meta-methods by index.
            const int slot = m_binding->metaObject()->indexOfSlot("changed()");
            m_bindingConnection =
                QObject::connect(source, property.notifySignal(), m_binding.get(), m_binding->metaObject()->method(slot));
        } else {
            m_bindingSource = nullptr;
        }
    }
    // Applied once right away, so the current value shows; with no source this hides and stops the
    // spinner.
    applyBinding();
}

void ZTProTabCell::unbindIndicator() {
    if (m_bindingConnection) QObject::disconnect(m_bindingConnection);
    m_binding.reset();
    m_bindingSource = nullptr;
}

void ZTProTabCell::applyBinding() {
    // The property is read again at each change instead of being taken from the signal.
    const bool processing = m_bindingSource && m_bindingSource->property("isProcessing").toBool();
    m_indicatorHidden = !processing;
    if (_indicator) _indicator->setAnimate(processing);
    showIndicatorIfDue();
}

void ZTProTabCell::setIndicatorPlaced(bool placed) {
    m_indicatorPlaced = placed;
    showIndicatorIfDue();
}

void ZTProTabCell::showIndicatorIfDue() {
    if (!_indicator) return;
    // Shown only when processing, placed by a layout, not listed in the menu and parented in the
    // bar.
    const bool show = !m_indicatorHidden && m_indicatorPlaced && !_isInMenu && _indicator->parentWidget();
    _indicator->setVisible(show);
}

// ---- overflow button -------------------------------------------------------------------

ZTProTabButton::ZTProTabButton(QWidget* parent)
    : QWidget(parent),
      _overflowImage(NamedImage::image(QStringLiteral("overflowImage"))),
      _overflowPressedImage(NamedImage::image(QStringLiteral("overflowImagePressed"))) {}

ZTProTabButton::~ZTProTabButton() {
    if (m_menuClosed) disconnect(m_menuClosed);
    delete m_menu.data();
}

void ZTProTabButton::setMenu(QMenu* menu) {
    if (menu == m_menu) return;
    if (m_menuClosed) disconnect(m_menuClosed);
    // An open menu may be the one replaced: let it finish its own event first.
    if (m_menu) m_menu->deleteLater();
    m_menu = menu;
    // A menu replaced while the button is down clears the pressed look.
    if (_down) notificationReceived();
}

void ZTProTabButton::mouseDown() {
    if (!m_menu) return;
    _down = true;
    // Connected at each press and cut when the menu hides, so repeated presses do not stack
    // connections.
    m_menuClosed = connect(m_menu, &QMenu::aboutToHide, this, &ZTProTabButton::notificationReceived);
    QWidget::update();
    // A pull-down opens below the button, lined up with its right edge so it stays
    // over the bar rather than running off the window's side.
    const QSize menuSize = m_menu->sizeHint();
    // A 23-wide button with a 150-wide menu opens it at x = -127 in button coordinates, so the
    // menu's right edge meets the button's.
    m_menu->popup(mapToGlobal(QPoint(width() - menuSize.width(), height())));
}

void ZTProTabButton::notificationReceived() {
    _down = false;
    QWidget::update();
    if (m_menuClosed) disconnect(m_menuClosed);
}

void ZTProTabButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mouseDown();
}

void ZTProTabButton::paintEvent(QPaintEvent*) {
    if (_overflowImage.isNull()) return;
    QPainter painter(this);
    Canvas canvas(painter, this, false);
    const Image& image = _down ? _overflowPressedImage : _overflowImage;
    const QRectF r = canvas.bounds();
    const QSizeF s = image.size();
    // Centred, two points above the middle.
    canvas.drawImage(image, QPointF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2 + 2));
}

// ---- bar ---------------------------------------------------------------------------------

ZTProTabController::ZTProTabController(QWidget* parent)
    : QWidget(parent), bgImage(NamedImage::image(QStringLiteral("1x27_T_background"))) {
    // Mouse tracking delivers moves without a button held, which the hover rectangles need.
    setMouseTracking(true);
    setAcceptDrops(true);
    _cells.reserve(10);
    _overflowPopUpButton = new ZTProTabButton(this);
    // At construction the width is likely 0; resizeEvent and update() place the button again.
    _overflowPopUpButton->setGeometry(int(width() - rightMargin() + 1), 0, 23, height());
    _overflowPopUpButton->hide();
}

ZTProTabController::~ZTProTabController() {
    // The delegate is cleared only if the tab view still points at this bar.
    if (m_tabView && m_tabView->delegate() == this) m_tabView->setDelegate(nullptr);
    // Tracking rectangles hold raw cell pointers, so they go before the cells.
    m_tracking.clear();
    _cells.clear();
}

double ZTProTabController::tabBarViewHeight() {
    return ZTProTabCell::cellHeight() + ZTProTabCell::cellTopMargin() + ZTProTabCell::cellBottomMargin();
}

double ZTProTabController::availableCellWidth() const { return width() - leftMargin() - rightMargin(); }

QRectF ZTProTabController::genericCellRect() const {
    return QRectF(leftMargin(), ZTProTabCell::cellTopMargin(), availableCellWidth(), ZTProTabCell::cellHeight());
}

QSize ZTProTabController::sizeHint() const {
    // The tab images are 27 high; the unselected ones and the ground sit 3 lower.
    return QSize(400, 30);
}

ZTProTabCell* ZTProTabController::cellForPoint(const QPointF& point, QRectF* cellFrame) const {
    // Points outside the band where tabs sit miss at once.
    if (!pointInRect(point, genericCellRect())) return nullptr;
    QRectF r(leftMargin(), ZTProTabCell::cellTopMargin(), 0, ZTProTabCell::cellHeight());
    for (const auto& cell : _cells) {
        // Tabs listed in the overflow menu are not in the bar: the empty end of the bar
        // must not answer for them.
        if (cell->isInMenu()) continue;
        // Tab frames are rebuilt by adding up the widths of the tabs in the bar from the left
        // margin.
        r.setWidth(cell->width());
        if (pointInRect(point, r)) {
            if (cellFrame) *cellFrame = r;
            return cell.get();
        }
        r.moveLeft(r.left() + cell->width());
    }
    return nullptr;
}

std::vector<TabViewItemPtr> ZTProTabController::representedTabViewItems() const {
    std::vector<TabViewItemPtr> items;
    items.reserve(_cells.size());
    for (const auto& cell : _cells) items.push_back(cell->representedObject());
    return items;
}

ZTProTabCell* ZTProTabController::cellForTabViewItem(const TabViewItemPtr& item) const {
    for (const auto& cell : _cells)
        if (cell->representedObject() == item) return cell.get();
    return nullptr;
}

void ZTProTabController::tabViewDidChangeNumberOfTabViewItems(TabView* tabView) {
    if (m_tabView) {
        const auto& items = m_tabView->tabViewItems();
        std::vector<ZTProTabCell*> gone;
        // Vanished cells are collected first because removeTabForCell erases from _cells, and each
        // removal lays the bar out again.
        for (const auto& cell : _cells)
            if (std::find(items.begin(), items.end(), cell->representedObject()) == items.end()) gone.push_back(cell.get());
        for (ZTProTabCell* cell : gone) removeTabForCell(cell);
        // Items with no cell yet are added in the tab view's order.
        for (const auto& item : items)
            if (!cellForTabViewItem(item)) addTabViewItem(item);
    }
    if (m_delegate) m_delegate->tabViewDidChangeNumberOfTabViewItems(tabView);
}

void ZTProTabController::tabViewWillSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) {
    if (m_delegate) m_delegate->tabViewWillSelectTabViewItem(tabView, item);
}

bool ZTProTabController::tabViewShouldSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) {
    // With no delegate, every selection is allowed.
    return m_delegate ? m_delegate->tabViewShouldSelectTabViewItem(tabView, item) : true;
}

void ZTProTabController::tabViewDidSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) {
    if (!_cells.empty()) update();
    if (m_delegate) m_delegate->tabViewDidSelectTabViewItem(tabView, item);
}

void ZTProTabController::resize() { update(); }
void ZTProTabController::tabNothing(ZTProTabCell*) { update(); }
void ZTProTabController::observeValueForKeyPath() { update(); }

void ZTProTabController::tabClick(ZTProTabCell* sender) {
    if (sender && m_tabView) m_tabView->selectTabViewItem(sender->representedObject());
    update();
}

void ZTProTabController::closeTabClick(ZTProTabCell* sender) {
    if (sender && m_tabView) m_tabView->removeTabViewItem(sender->representedObject());
}

void ZTProTabController::overflowMenuAction(const TabViewItemPtr& representedObject) {
    m_action = Action::OverflowMenu;
    if (representedObject && m_tabView) m_tabView->selectTabViewItem(representedObject);
    update();
}

void ZTProTabController::mouseDown(const QPointF& point) { setLastMouseDownEvent(point); }

void ZTProTabController::mouseUp(const QPointF& point) {
    // A release that misses every tab does nothing at all.
    ZTProTabCell* upCell = cellForPoint(point);
    if (!upCell) return;
    QRectF downFrame;
    // The press point is hit-tested again with the current layout, which also gives the pressed
    // tab's frame.
    ZTProTabCell* downCell = m_lastMouseDown ? cellForPoint(*m_lastMouseDown, &downFrame) : nullptr;
    // A release with no tab pressed before it (the press fell between tabs, or there
    // was none) selects nothing; the bar is only refreshed.
    Action action = Action::TabNothing;
    if (downCell) {
        // Closing needs the release inside the close button and the cell's close-pressed flag set.
        // A release anywhere else in the pressed tab is a plain click. In both cases the release
        // lies in the pressed tab, so upCell is that same cell.
        if (pointInRect(point, ZTProTabCell::closeBtnRectForFrame(downFrame)) && downCell->closeBtnPressed())
            action = Action::CloseTabClick;
        else if (pointInRect(point, downFrame))
            action = Action::TabClick;
        // The close-pressed flag is cleared whatever the outcome.
        downCell->setCloseBtnPressed(false);
    }
    m_action = action;
    perform(action, upCell);
}

void ZTProTabController::perform(Action action, ZTProTabCell* sender) {
    switch (action) {
    case Action::TabNothing: tabNothing(sender); break;
    case Action::TabClick: tabClick(sender); break;
    case Action::CloseTabClick: closeTabClick(sender); break;
    case Action::OverflowMenu:
    case Action::None: break;
    }
}

ZTProTabController::Widths ZTProTabController::layoutWidths(const std::vector<double>& desired, double available) {
    // Widths start as the desired ones, and all tabs count as visible unless the running total
    // reaches the available width.
    Widths out{desired, int(desired.size())};
    double total = 0;
    for (size_t i = 0; i < desired.size(); ++i) {
        total += desired[i];
        if (total >= available) {
            // The tab where the total first reaches the available width is cut to the rest. With
            // desired widths 100, 120 and 150 and 300 available, the third gets 80 and all three
            // show; with 250 available it would get 30, under 36, so only two show.
            out.widths[i] = desired[i] - (total - available);
            out.visible = out.widths[i] >= kMinimumLastTabWidth ? int(i) + 1 : int(i);
            break;
        }
    }
    return out;
}

std::vector<int> ZTProTabController::tabStates(int count, int selected) {
    // The selected tab gets 4, the tab before it gets 8 added, the tab after it gets 4, and the
    // first tab gets 16 added, or 208 when it is alone. For three tabs with the second selected
    // this gives [24, 4, 4]; with no selection (-1) it gives [16, 0, 0].
    std::vector<int> states(size_t(std::max(0, count)), 0);
    for (int i = 0; i < count; ++i) {
        if (i == selected) {
            states[size_t(i)] = 4;
            if (i > 0) states[size_t(i - 1)] += 8;
        } else {
            states[size_t(i)] = i > 0 && selected == i - 1 ? 4 : 0;
        }
    }
    if (count == 1) states[0] += 208;
    else if (count > 1) states[0] += 16;
    return states;
}

void ZTProTabController::update() {
    // All rectangles are dropped; only visible tabs get new ones, so tabs listed in the menu have
    // none.
    for (const auto& cell : _cells) removeTrackingRects(cell.get());

    std::vector<double> desired;
    desired.reserve(_cells.size());
    for (const auto& cell : _cells) {
        double w = cell->displayWidthOfString(cell->stringValue());
        if (cell->isIndicatorHidden()) w -= kSpinnerRoom;
        desired.push_back(std::min(w, kMaximumTabWidth));
    }
    const Widths layout = layoutWidths(desired, availableCellWidth());
    const TabViewItemPtr selected = m_tabView ? m_tabView->selectedTabViewItem() : nullptr;

    QMenu* menu = nullptr;
    if (layout.visible < int(_cells.size())) {
        menu = new QMenu(this);
        // The pull-down's title item, which its menu never shows.
        QAction* title = menu->addAction(QString());
        title->setVisible(false);
        for (size_t i = size_t(layout.visible); i < _cells.size(); ++i) {
            ZTProTabCell* cell = _cells[i].get();
            QAction* entry = menu->addAction(menuText(cell->stringValue()));
            entry->setCheckable(true);
            entry->setChecked(selected && cell->representedObject() == selected);
            // A weak reference, so an entry whose item has since gone passes null, which
            // overflowMenuAction does not select.
            const std::weak_ptr<TabViewItem> item = cell->representedObject();
            connect(entry, &QAction::triggered, this, [this, item] { overflowMenuAction(item.lock()); });
            cell->setIsInMenu(true);
        }
    }

    int selectedVisible = -1;
    double x = leftMargin();
    for (int i = 0; i < layout.visible; ++i) {
        ZTProTabCell* cell = _cells[size_t(i)].get();
        const QRectF frame(x, ZTProTabCell::cellTopMargin(), layout.widths[size_t(i)], ZTProTabCell::cellHeight());
        cell->setFrame(frame);
        cell->setCloseBtnTrackingTag(addTrackingRect(ZTProTabCell::closeBtnRectForFrame(frame), cell));
        cell->setCellTrackingTag(addTrackingRect(frame, cell));
        cell->setEnabled(true);
        const bool on = selected && cell->representedObject() == selected;
        cell->setState(on);
        if (on) selectedVisible = i;
        // A tab that fits again leaves the menu here.
        cell->setIsInMenu(false);
        if (SpinningIndicator* spinner = cell->indicator()) {
            spinner->setGeometry(ZTProTabCell::indicatorRectForFrame(frame).toRect());
            // The spinner becomes a child of the bar the first time its tab is laid out.
            if (spinner->parentWidget() != this) spinner->setParent(this);
        }
        cell->setIndicatorPlaced(true);
        x += frame.width();
    }
    const std::vector<int> states = tabStates(layout.visible, selectedVisible);
    for (int i = 0; i < layout.visible; ++i) _cells[size_t(i)]->setTabState(states[size_t(i)]);

    if (menu) {
        // The button spans the right margin, reaching one point above and below the bar.
        _overflowPopUpButton->setGeometry(int(width() - rightMargin() + 1), -1, int(rightMargin()), height() + 2);
        // A fresh menu is built on each layout; setMenu deletes the old one later.
        _overflowPopUpButton->setMenu(menu);
        _overflowPopUpButton->show();
        _overflowPopUpButton->raise();
    } else {
        _overflowPopUpButton->setMenu(nullptr);
        _overflowPopUpButton->hide();
    }
    // The relayout ends with a repaint.
    QWidget::update();
}

void ZTProTabController::removeTabForCell(ZTProTabCell* cell) {
    const auto it = std::find_if(_cells.begin(), _cells.end(), [cell](const auto& c) { return c.get() == cell; });
    if (it == _cells.end()) return;
    // The binding is cut and the spinner detached before erasing; destroying the cell then deletes
    // the spinner.
    cell->unbindIndicator();
    if (SpinningIndicator* spinner = cell->indicator()) {
        spinner->hide();
        spinner->setParent(nullptr);
    }
    // Done before the erase, because the tracking list holds the cell's raw pointer.
    removeTrackingRects(cell);
    _cells.erase(it);
    update();
}

void ZTProTabController::addTabViewItem(const TabViewItemPtr& item) {
    if (!item) return;
    auto cell = std::make_unique<ZTProTabCell>(this);
    cell->setStringValue(item->label());
    cell->setRepresentedObject(item);
    cell->bindIndicator(item->identifier());
    _cells.push_back(std::move(cell));
    // Layout waits until the cell count matches the tab view's item count.
    if (m_tabView && int(_cells.size()) == m_tabView->numberOfTabViewItems()) update();
}

void ZTProTabController::setTabView(TabView* tabView) { m_tabView = tabView; }

void ZTProTabController::awakeFromNib() {
    if (!m_tabView) return;
    // The bar becomes the delegate before cells are built, so later count changes reach it.
    m_tabView->setDelegate(this);
    for (const auto& item : m_tabView->tabViewItems())
        if (!cellForTabViewItem(item)) addTabViewItem(item);
    update();
}

int ZTProTabController::addTrackingRect(const QRectF& rect, ZTProTabCell* owner) {
    // Tags keep growing, so a removed tag is never handed out again.
    const int tag = m_nextTrackingTag++;
    // A new rectangle starts outside, so a pointer already over it counts as entered at the next
    // move.
    m_tracking.push_back({tag, rect, owner, false});
    return tag;
}

void ZTProTabController::removeTrackingRect(int tag) {
    m_tracking.erase(std::remove_if(m_tracking.begin(), m_tracking.end(), [tag](const TrackingRect& t) { return t.tag == tag; }),
                     m_tracking.end());
}

void ZTProTabController::removeTrackingRects(ZTProTabCell* cell) {
    if (cell->closeBtnTrackingTag() != 0) removeTrackingRect(cell->closeBtnTrackingTag());
    if (cell->cellTrackingTag() != 0) removeTrackingRect(cell->cellTrackingTag());
    cell->setCloseBtnTrackingTag(0);
    cell->setCellTrackingTag(0);
}

void ZTProTabController::trackMouse(std::optional<QPointF> point) {
    // Owners are told after the walk: a handler may not change the list under us.
    std::vector<std::pair<ZTProTabCell*, std::pair<int, bool>>> changes;
    for (TrackingRect& t : m_tracking) {
        // With no point (the pointer left), every rectangle that was entered reports an exit.
        const bool inside = point && pointInRect(*point, t.rect);
        if (inside != t.inside) {
            t.inside = inside;
            changes.push_back({t.owner, {t.tag, inside}});
        }
    }
    for (const auto& [owner, change] : changes) {
        if (change.second) owner->mouseEntered(change.first);
        else owner->mouseExited(change.first);
    }
}

void ZTProTabController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas canvas(painter, this, true);
    // The background sits 3 down, in line with the unselected tabs.
    canvas.drawImage(bgImage, QRectF(1, 3, width(), bgImage.size().height()));
    const int last = int(_cells.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        ZTProTabCell* cell = _cells[size_t(i)].get();
        if (cell->isInMenu()) continue;
        // Set both ways, so a tab that moved away from an end loses its end look.
        cell->setIsFirstObject(i == 0);
        cell->setIsLastObject(i == last);
        cell->draw(canvas);
    }
}

void ZTProTabController::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mouseDown(event->position());
}

void ZTProTabController::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mouseUp(event->position());
}

void ZTProTabController::mouseMoveEvent(QMouseEvent* event) { trackMouse(event->position()); }

void ZTProTabController::leaveEvent(QEvent*) { trackMouse(std::nullopt); }

void ZTProTabController::dragEnterEvent(QDragEnterEvent* event) {
    // Only tab drags; anything else passes the bar by. Their data is never read.
    if (event->mimeData()->hasFormat(ZTProTabControllerPBType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZTProTabController::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(ZTProTabControllerPBType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZTProTabController::dropEvent(QDropEvent* event) {
    // Nothing moves: the source must not take the tab for gone.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void ZTProTabController::resizeEvent(QResizeEvent*) {
    // The overflow button keeps its place at the right end.
    const QRect g = _overflowPopUpButton->geometry();
    // The button keeps its vertical place; only its x follows the new width.
    _overflowPopUpButton->move(int(width() - rightMargin() + 1), g.y());
    // resize() lays the bar out again for the new width.
    resize();
}
