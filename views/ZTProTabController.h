#pragma once
// The image-drawn tab bar that mirrors a tab view: one tab per page, laid out left to
// right with widths taken from their labels, a spinner on each tab whose page is busy,
// and a pull-down overflow button at the right end listing the tabs that do not fit.
// The bar is the tab view's delegate and passes the tab view's callbacks on to its
// own delegate. The bar is flipped (origin top left, y down), like Qt's widgets.
#include "platform/graphics/NamedImage.h"
#include "views/TabView.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Canvas;
#include <QMenu>
class SpinningIndicator;
class ZTProTabController;

// Carries the change signal of a page's "isProcessing" property to the tab's spinner.
class ZTProTabBinding : public QObject {
    Q_OBJECT
public:
    std::function<void()> onChange;
public slots:
    void changed() {
        if (onChange) onChange();
    }
};

// One tab: draws itself from three image slices and its label, and follows the mouse
// over its whole frame and over its close area.
class ZTProTabCell {
public:
    explicit ZTProTabCell(ZTProTabController* controlView);
    ~ZTProTabCell();
    ZTProTabCell(const ZTProTabCell&) = delete;
    ZTProTabCell& operator=(const ZTProTabCell&) = delete;

    static double cellHeight() { return 22.0; }
    static double cellTopMargin() { return 0.0; }
    static double cellBottomMargin() { return 0.0; }

    // Tracking: `trackingNumber` is the tag of the area the mouse entered or left.
    void mouseEntered(int trackingNumber);
    void mouseExited(int trackingNumber);

    // Draws the tab at its own frame in the bar.
    void draw(Canvas& canvas);
    void drawWithFrame(Canvas& canvas, const QRectF& frame);
    void drawInteriorWithFrame(Canvas& canvas, const QRectF& frame);
    void drawLabelInRect(Canvas& canvas, const QRectF& rect);

    // The width a label asks for in the layout: measured in the regular font, with
    // room for the margins and the spinner.
    double displayWidthOfString(const QString& string) const;
    double desiredCellWidth() const;
    static QRectF closeBtnRectForFrame(const QRectF& frame);
    static QRectF indicatorRectForFrame(const QRectF& frame);

    void setIsLastObject(bool last) { isLastObject_ = last; }
    bool isLastObject() const { return isLastObject_; }
    void setIsFirstObject(bool first) { isFirstObject_ = first; }
    bool isFirstObject() const { return isFirstObject_; }
    void setCount(int count) { _count = count; }
    int count() const { return _count; }
    void setCloseBtnPressed(bool pressed) { _closeBtnPressed = pressed; }
    bool closeBtnPressed() const { return _closeBtnPressed; }
    bool closeBtnOver() const { return _closeBtnOver; }
    void setIsInMenu(bool inMenu);
    bool isInMenu() const { return _isInMenu; }
    SpinningIndicator* indicator() const { return _indicator; }
    void setTabState(int state) { _tabState = state; }
    int tabState() const { return _tabState; }

    // The label, drawn bold; its width is the bold label's.
    void setStringValue(const QString& value);
    QString stringValue() const { return m_stringValue; }
    double stringWidth() const { return _stringSize.width(); }

    void setFrame(const QRectF& frame) { _frame = frame; }
    QRectF frame() const { return _frame; }
    double width() const { return _frame.width(); }

    void setCellTrackingTag(int tag) { _cellTrackingTag = tag; }
    int cellTrackingTag() const { return _cellTrackingTag; }
    void setCloseBtnTrackingTag(int tag) { _closeBtnTrackingTag = tag; }
    int closeBtnTrackingTag() const { return _closeBtnTrackingTag; }

    // On for the selected tab.
    void setState(bool on) { m_on = on; }
    bool state() const { return m_on; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void setRepresentedObject(const TabViewItemPtr& item) { m_representedObject = item; }
    TabViewItemPtr representedObject() const { return m_representedObject; }

    // The spinner follows the "isProcessing" property of `source` (it turns while the
    // property is true and is hidden while it is false). A source without a readable
    // bool property of that name leaves the spinner hidden for good.
    void bindIndicator(QObject* source);
    void unbindIndicator();
    bool isIndicatorHidden() const { return m_indicatorHidden; }
    // Whether the spinner shows in the bar: not hidden, and the tab placed in the bar.
    void setIndicatorPlaced(bool placed);

    static const char* const kImageNames[8];

private:
    void applyBinding();
    void showIndicatorIfDue();

    Image activeLeftImage, activeMiddleImage, activeRightImage;
    Image inactiveLeftImage, inactiveFirstLeftImage, inactiveMiddleImage, inactiveRightImage, inactiveLastRightImage;
    ZTProTabController* m_controlView;
    QRectF _frame;
    QSizeF _stringSize;
    QString m_stringValue;
    int _tabState = 0;
    int _closeBtnTrackingTag = 0;
    int _cellTrackingTag = 0;
    bool _closeBtnOver = false;
    bool _closeBtnPressed = false;
    QPointer<SpinningIndicator> _indicator;
    bool _isInMenu = false;
    int _count = 0;
    bool isFirstObject_ = false;
    bool isLastObject_ = false;
    bool m_on = false;
    bool m_highlighted = false;
    bool m_enabled = true;
    TabViewItemPtr m_representedObject;
    bool m_indicatorHidden = true;
    bool m_indicatorPlaced = false;
    QPointer<QObject> m_bindingSource;
    std::unique_ptr<ZTProTabBinding> m_binding;
    QMetaObject::Connection m_bindingConnection;
};

// The pull-down button at the bar's right end; draws its image instead of a bezel.
class ZTProTabButton : public QWidget {
    Q_OBJECT
public:
    explicit ZTProTabButton(QWidget* parent = nullptr);
    ~ZTProTabButton() override;

    // Takes ownership of the menu; its first item is the pull-down's title item, never shown.
    void setMenu(QMenu* menu);
    QMenu* menu() const { return m_menu; }
    // The menu is open.
    bool isDown() const { return _down; }

    void mouseDown();
    // The menu closed.
    void notificationReceived();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Image _overflowImage, _overflowPressedImage;
    bool _down = false;
    QPointer<QMenu> m_menu;
    QMetaObject::Connection m_menuClosed;
};

// The drag type the bar takes: tabs dragged within the program. The bar shows no drop
// place and a drop there changes nothing.
inline const QString ZTProTabControllerPBType = QStringLiteral("application/x-marquetide-ZTProTabControllerPBType");

class ZTProTabController : public QWidget, public TabViewDelegate {
    Q_OBJECT
public:
    // What the last click did.
    enum class Action { None, TabNothing, TabClick, CloseTabClick, OverflowMenu };

    explicit ZTProTabController(QWidget* parent = nullptr);
    ~ZTProTabController() override;

    // The tab under a point of the bar, and its frame; nullptr when none.
    ZTProTabCell* cellForPoint(const QPointF& point, QRectF* cellFrame = nullptr) const;
    std::vector<TabViewItemPtr> representedTabViewItems() const;
    ZTProTabCell* cellForTabViewItem(const TabViewItemPtr& item) const;
    static double rightMargin() { return 24.0; }
    static double leftMargin() { return 5.0; }
    static double tabBarViewHeight();

    // The tab view's delegate.
    void tabViewDidChangeNumberOfTabViewItems(TabView* tabView) override;
    void tabViewWillSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) override;
    bool tabViewShouldSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) override;
    void tabViewDidSelectTabViewItem(TabView* tabView, const TabViewItemPtr& item) override;

    // The bar's frame changed.
    using QWidget::resize;
    void resize();
    void tabNothing(ZTProTabCell* sender);
    void tabClick(ZTProTabCell* sender);
    void closeTabClick(ZTProTabCell* sender);
    void overflowMenuAction(const TabViewItemPtr& representedObject);
    // Points in the bar's coordinates.
    void mouseUp(const QPointF& point);
    void mouseDown(const QPointF& point);

    // Lays the tabs out again: widths, overflow menu, frames, states, tracking areas.
    // (Repainting alone is QWidget::update(const QRect&) or repaint().)
    using QWidget::update;
    void update();
    // Something the bar observes changed.
    void observeValueForKeyPath();

    void removeTabForCell(ZTProTabCell* cell);
    void addTabViewItem(const TabViewItemPtr& item);
    // The tab view is the host's; the bar only follows it.
    void setTabView(TabView* tabView);
    TabView* tabView() const { return m_tabView; }
    // The bar keeps its delegate alive.
    void setDelegate(std::shared_ptr<TabViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TabViewDelegate> delegate() const { return m_delegate; }
    QPointF dropMouseLocation() const { return _dropMouseLocation; }
    bool drawForDrop() const { return _drawForDrop; }
    void setLastMouseDownEvent(std::optional<QPointF> point) { m_lastMouseDown = point; }
    std::optional<QPointF> lastMouseDownEvent() const { return m_lastMouseDown; }

    // Adds a tab for every page of the tab view and becomes its delegate.
    void awakeFromNib();
    QRectF genericCellRect() const;
    double availableCellWidth() const;

    const std::vector<std::unique_ptr<ZTProTabCell>>& cells() const { return _cells; }
    ZTProTabButton* overflowPopUpButton() const { return _overflowPopUpButton; }
    Action action() const { return m_action; }

    // The widths of the tabs in a bar `available` wide, from the widths they ask
    // for: the tab that reaches the end is cut to what is left, and moves to the
    // overflow menu with all after it when less than 36 is left for it.
    struct Widths {
        std::vector<double> widths;
        int visible = 0;
    };
    static Widths layoutWidths(const std::vector<double>& desired, double available);
    // The position and neighbour bits of `count` tabs in the bar, `selected` being the
    // index of the selected one (-1 when it is not among them).
    static std::vector<int> tabStates(int count, int selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct TrackingRect {
        int tag;
        QRectF rect;
        ZTProTabCell* owner;
        bool inside;
    };
    int addTrackingRect(const QRectF& rect, ZTProTabCell* owner);
    void removeTrackingRect(int tag);
    void removeTrackingRects(ZTProTabCell* cell);
    void trackMouse(std::optional<QPointF> point);
    void perform(Action action, ZTProTabCell* sender);

    std::vector<std::unique_ptr<ZTProTabCell>> _cells;
    QPointer<TabView> m_tabView;
    std::optional<QPointF> m_lastMouseDown;
    ZTProTabButton* _overflowPopUpButton = nullptr;
    bool _drawForDrop = false;
    QPointF _dropMouseLocation;
    std::shared_ptr<TabViewDelegate> m_delegate;
    Image bgImage;
    std::vector<TrackingRect> m_tracking;
    int m_nextTrackingTag = 1;
    Action m_action = Action::None;
};
