/*
 * Gives a frameless window a frame it draws itself: a title strip with close, minimise and zoom
 * buttons, an optional toolbar toggle, and eight edge grips, all child widgets laid over the
 * window's content. install() attaches at most one frame object per window as a direct QObject
 * child and removes the native frame. From then on, an event filter on the window paints the
 * ground under the window's own painting, lays out and raises the strip and grips, and swaps
 * button images as the window gains or loses activation. Dragging the title or a grip first asks
 * the window system to move or resize through replaceable requests, and the widgets follow the
 * pointer themselves only when refused. Sheet style gets the ground alone, with no strip, buttons
 * or grips.
 */
#include "views/ZTWindowFrame.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "controls/ZTProWindowButton.h"
#include "controls/ZTRolloverButton.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

// Indexed like m_buttons and m_enabled, these names serve both as object names and as image names
// after a size prefix, e.g. "14x14_close" and "14x14_closePressed".
const char* const kButtonNames[3] = {"close", "mini", "zoom"};

// A function-local static, so the platform requests are built on first use and shared by every
// frame; setSystemRequests overwrites this one copy for the whole process.
ZTWindowFrame::SystemRequests& requests() {
    static ZTWindowFrame::SystemRequests r = ZTWindowFrame::platformRequests();
    return r;
}

// The window follows the pointer itself only where the window system refused to.
QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& min, const QSize& max) {
    int left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
    if (edges & Qt::LeftEdge) left = std::clamp(left + delta.x(), right + 1 - max.width(), right + 1 - min.width());
    if (edges & Qt::RightEdge) right = std::clamp(right + delta.x(), left - 1 + min.width(), left - 1 + max.width());
    if (edges & Qt::TopEdge) top = std::clamp(top + delta.y(), bottom + 1 - max.height(), bottom + 1 - min.height());
    if (edges & Qt::BottomEdge) bottom = std::clamp(bottom + delta.y(), top - 1 + min.height(), top - 1 + max.height());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The strip across the window's top: it paints the ground and the title, turns a press-and-drag
// into a window move, and turns a double click into zoom.
class TitleBar : public QWidget {
public:
    TitleBar(ZTWindowFrame* frame, QWidget* window) : QWidget(window), m_frame(frame) {
        setObjectName(QStringLiteral("windowTitleBar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The strip is the top of the window's own ground, so both join without a seam.
        m_frame->paintGround(p);
        const QString title = window()->windowTitle();
        if (title.isEmpty()) return;
        // Clear of the buttons on the left and of the toolbar toggle on the right. The
        // title is centred on the strip; where that would run into the buttons (a narrow
        // panel) it moves aside as far as the room allows, and is shortened only past that.
        const int gap = 8;
        // Example for a window-style frame: buttons at x 8, 28 and 48, each 14 wide, so the last
        // ends at 61 and the title may start at 70; in a 400-wide strip with no toggle the room is
        // 70 to 392.
        int left = gap;
        for (auto which : {ZTWindowFrame::CloseButton, ZTWindowFrame::MinimizeButton, ZTWindowFrame::ZoomButton})
            if (const QWidget* b = m_frame->button(which)) left = std::max(left, b->geometry().right() + 1 + gap);
        int right = width() - gap;
        if (const QWidget* toggle = m_frame->toolbarButton()) right = std::min(right, toggle->geometry().left() - gap);
        const int room = std::max(0, right - left);
        const QString shown = fontMetrics().elidedText(title, Qt::ElideMiddle, room);
        const int textWidth = std::min(room, fontMetrics().horizontalAdvance(shown));
        // Centred where it fits, else pushed right of the buttons. Width 400, text 100: x = 150.
        // Width 160, text 60, room 70 to 152: centring gives 50, clamped up to 70.
        const int x = std::clamp((width() - textWidth) / 2, left, std::max(left, right - textWidth));
        p.setPen(m_frame->looksActive() ? Colors::white(0.15) : Colors::white(0.45));
        p.setFont(font());
        p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // Only records where the press began; whether it becomes a drag is decided in mouseMoveEvent.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        m_pressed = true;
        m_pressAt = event->globalPosition().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        // While following, the window's frame top-left keeps the same offset from the pointer that
        // it had at the press.
        if (m_following) {
            window()->move(at - m_offset);
        } else if (m_pressed && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // A drag, not a click: the window manager moves the window from here on.
            m_pressed = false;
            if (!m_frame->requestSystemMove()) {
                m_following = true;
                m_offset = m_pressAt - window()->frameGeometry().topLeft();
                window()->move(at - m_offset);
            }
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        m_pressed = m_following = false;
        QWidget::mouseReleaseEvent(event);
    }
    // Clearing the press keeps the double click's second press from starting a move.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // A double click on the title zooms, as the zoom button does (when it may).
        m_pressed = false;
        if (event->button() == Qt::LeftButton && m_frame->isButtonEnabled(ZTWindowFrame::ZoomButton)) m_frame->zoomAction();
        event->accept();
    }

private:
    ZTWindowFrame* m_frame;
    QPoint m_pressAt, m_offset;
    bool m_pressed = false;
    bool m_following = false;
};

// One of eight resize handles; index 0–7 picks the edges from gripEdges, the place from gripRect
// and the cursor from the table below, all in the same order.
class EdgeGrip : public QWidget {
public:
    EdgeGrip(ZTWindowFrame* frame, QWidget* window, int index)
        : QWidget(window), m_frame(frame), m_edges(ZTWindowFrame::gripEdges(index)) {
        setObjectName(QStringLiteral("windowGrip%1").arg(index));
        static const Qt::CursorShape shapes[8] = {Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,
                                                  Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
        setCursor(shapes[index]);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        event->accept();
        // When the window system takes the resize, this grip ignores the following moves.
        if (m_frame->requestSystemResize(m_edges)) return;
        m_following = true;
        m_pressAt = event->globalPosition().toPoint();
        m_start = window()->geometry();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_following) return;
        QWidget* w = window();
        // Each move is computed from the geometry and pointer at the press plus the total offset,
        // so clamping at a limit does not build up drift.
        w->setGeometry(resizedGeometry(m_start, m_edges, event->globalPosition().toPoint() - m_pressAt,
                                       w->minimumSize(), w->maximumSize()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_following = false; }

private:
    ZTWindowFrame* m_frame;
    Qt::Edges m_edges;
    QPoint m_pressAt;
    QRect m_start;
    bool m_following = false;
};

}  // namespace

// Both requests report false for a null window, so the callers fall back to moving or resizing by
// hand.
ZTWindowFrame::SystemRequests ZTWindowFrame::platformRequests() {
    return {[](QWindow* w) { return w && w->startSystemMove(); },
            [](QWindow* w, Qt::Edges edges) { return w && w->startSystemResize(edges); }};
}

// An empty function falls back to the platform one, so a caller can replace only the move or only
// the resize.
void ZTWindowFrame::setSystemRequests(SystemRequests r) {
    if (!r.move) r.move = platformRequests().move;
    if (!r.resize) r.resize = platformRequests().resize;
    requests() = std::move(r);
}

// Zoom is offered only with the maximize hint and when the minimum and maximum sizes differ.
std::array<bool, 3> ZTWindowFrame::standardButtons(Qt::WindowFlags flags, bool fixedSize) {
    return {bool(flags & Qt::WindowCloseButtonHint), bool(flags & Qt::WindowMinimizeButtonHint),
            bool(flags & Qt::WindowMaximizeButtonHint) && !fixedSize};
}

Qt::Edges ZTWindowFrame::gripEdges(int index) {
    static const Qt::Edges edges[8] = {Qt::LeftEdge,
                                       Qt::RightEdge,
                                       Qt::TopEdge,
                                       Qt::BottomEdge,
                                       Qt::TopEdge | Qt::LeftEdge,
                                       Qt::TopEdge | Qt::RightEdge,
                                       Qt::BottomEdge | Qt::LeftEdge,
                                       Qt::BottomEdge | Qt::RightEdge};
    // Indices outside 0–7 are clamped to the nearest end.
    return edges[std::clamp(index, 0, 7)];
}

// Side strips are t thick and run between the corners, leaving c at each end; corners are c-by-c
// squares. In a window of height H, the left strip spans y from c to H − c.
QRect ZTWindowFrame::gripRect(const QSize& size, int index) {
    const int W = size.width(), H = size.height(), t = kGripThickness, c = kCornerLength;
    switch (index) {
    case 0: return QRect(0, c, t, H - 2 * c);
    case 1: return QRect(W - t, c, t, H - 2 * c);
    case 2: return QRect(c, 0, W - 2 * c, t);
    case 3: return QRect(c, H - t, W - 2 * c, t);
    case 4: return QRect(0, 0, c, c);
    case 5: return QRect(W - c, 0, c, c);
    case 6: return QRect(0, H - c, c, c);
    default: return QRect(W - c, H - c, c, c);
    }
}

ZTWindowFrame* ZTWindowFrame::of(const QWidget* window) {
    // The frame is a QObject child of its window, so a direct-children search finds it.
    return window ? window->findChild<ZTWindowFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Installing twice returns the frame already there rather than stacking a second.
ZTWindowFrame* ZTWindowFrame::install(QWidget* window, Style style) {
    if (!window) return nullptr;
    if (ZTWindowFrame* existing = of(window)) return existing;
    return new ZTWindowFrame(window, style);
}

ZTWindowFrame::ZTWindowFrame(QWidget* window, Style style) : QObject(window), m_window(window), m_style(style) {
    const std::array<bool, 3> offered =
        standardButtons(window->windowFlags(), window->minimumSize() == window->maximumSize());
    std::copy(offered.begin(), offered.end(), m_enabled);
    // Changing window flags hides a shown window in Qt, so it is shown again afterwards.
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (shown) window->show();

    if (style != SheetStyle) {
        // The content is pushed down by the strip's height so the window's own layout starts below
        // it.
        QMargins margins = window->contentsMargins();
        margins.setTop(margins.top() + kTitleHeight);
        window->setContentsMargins(margins);

        m_titleBar = new TitleBar(this, window);
        const bool panel = style == PanelStyle;
        const int size = panel ? 11 : 14;
        const QPoint origin = panel ? QPoint(1, 1) : QPoint(0, 0);
        // Close, minimize and zoom, from the left, where the window manager would put them.
        const Button order[3] = {CloseButton, MinimizeButton, ZoomButton};
        for (int i = 0; i < 3; ++i) {
            auto* b = new ZTProWindowButton(m_titleBar);
            b->setObjectName(QStringLiteral("windowButton_%1").arg(QLatin1String(kButtonNames[order[i]])));
            // Buttons sit 8 px from the left and 6 px apart. At 14 px they start at x 8, 28 and
            // 48; panel buttons are 11 px and shifted by (1, 1).
            b->setGeometry(8 + i * (size + 6) + origin.x(), (kTitleHeight - size) / 2 + origin.y(), size, size);
            m_buttons[order[i]] = b;
        }
        connect(m_buttons[CloseButton], &QAbstractButton::clicked, this, &ZTWindowFrame::closeAction);
        connect(m_buttons[MinimizeButton], &QAbstractButton::clicked, this, &ZTWindowFrame::minimizeAction);
        connect(m_buttons[ZoomButton], &QAbstractButton::clicked, this, &ZTWindowFrame::zoomAction);
        for (int i = 0; i < 8; ++i) m_grips[i] = new EdgeGrip(this, window, i);
    }
    // The filter goes on last, after the children exist, so layoutFrame and raiseFrame find every
    // widget they move.
    window->installEventFilter(this);
    applyLook();
    layoutFrame();
}

int ZTWindowFrame::titleHeight() const { return m_style == SheetStyle ? 0 : kTitleHeight; }

// An enabled button shows the shared "default" image while the window looks active and the
// disabled image otherwise, with its own images on rollover and press; a disabled button shows the
// disabled image in all three states.
void ZTWindowFrame::applyLook() {
    const QString prefix = m_style == PanelStyle ? QStringLiteral("11x11_") : QStringLiteral("14x14_");
    const QString disabled = prefix + QStringLiteral("disable");
    for (int i = 0; i < 3; ++i) {
        ZTProWindowButton* b = m_buttons[i];
        if (!b) continue;
        const QString name = prefix + QLatin1String(kButtonNames[i]);
        if (m_enabled[i]) {
            b->setNormalImage(NamedImage::image(m_looksActive ? prefix + QStringLiteral("default") : disabled));
            b->setAlternateImage(NamedImage::image(name + QStringLiteral("Pressed")));
            b->setRolloverImage(NamedImage::image(name));
        } else {
            b->setNormalImage(NamedImage::image(disabled));
            b->setAlternateImage(NamedImage::image(disabled));
            b->setRolloverImage(NamedImage::image(disabled));
        }
        b->setEnabled(m_enabled[i]);
        b->update();
    }
    applyToolbarLook();
    if (m_titleBar) m_titleBar->update();
}

void ZTWindowFrame::applyToolbarLook() {
    if (!m_toolbarButton) return;
    m_toolbarButton->setNormalImage(NamedImage::image(m_looksActive ? QStringLiteral("20x10_tb_d") : QStringLiteral("20x10_tb_de")));
    m_toolbarButton->setAlternateImage(NamedImage::image(QStringLiteral("20x10_tb_p")));
    m_toolbarButton->setRolloverImage(NamedImage::image(QStringLiteral("20x10_tb_r")));
    m_toolbarButton->update();
}

void ZTWindowFrame::setButtonEnabled(Button which, bool enabled) {
    m_enabled[which] = enabled;
    applyLook();
}

void ZTWindowFrame::setActiveWindow() {
    m_looksActive = true;
    applyLook();
}

void ZTWindowFrame::setInactiveWindow() {
    m_looksActive = false;
    applyLook();
}

void ZTWindowFrame::setToolbar(QWidget* toolbar) {
    m_toolbar = toolbar;
    // A sheet has no strip, so the toolbar is only remembered there and gets no toggle.
    if (!m_titleBar) return;
    if (!toolbar) {
        delete m_toolbarButton;
        m_toolbarButton = nullptr;
        return;
    }
    if (!m_toolbarButton) {
        m_toolbarButton = new ZTRolloverButton(m_titleBar);
        m_toolbarButton->setObjectName(QStringLiteral("windowToolbarButton"));
        m_toolbarButton->resize(20, 10);
        connect(m_toolbarButton, &QAbstractButton::clicked, this, &ZTWindowFrame::toggleToolbarShown);
    }
    applyToolbarLook();
    layoutFrame();
}

void ZTWindowFrame::toggleToolbarShown() {
    if (m_toolbar) m_toolbar->setHidden(!m_toolbar->isHidden());
}

void ZTWindowFrame::closeAction() {
    // m_closing stops a second close from starting while one is under way.
    if (m_closing || !m_window) return;
    // One path: the window's own close, which asks whoever may refuse, once.
    QPointer<ZTWindowFrame> self(this);
    m_closing = true;
    m_window->close();
    if (self) m_closing = false;
}

void ZTWindowFrame::minimizeAction() {
    if (!m_window) return;
    m_window->showMinimized();
    // After minimising, an enabled button's normal image is set back to the shared "default" one.
    if (m_buttons[MinimizeButton] && m_enabled[MinimizeButton])
        m_buttons[MinimizeButton]->setNormalImage(NamedImage::image(
            m_style == PanelStyle ? QStringLiteral("11x11_default") : QStringLiteral("14x14_default")));
}

void ZTWindowFrame::zoomAction() {
    if (!m_window) return;
    m_window->isMaximized() ? m_window->showNormal() : m_window->showMaximized();
    if (m_buttons[ZoomButton] && m_enabled[ZoomButton])
        m_buttons[ZoomButton]->setNormalImage(NamedImage::image(
            m_style == PanelStyle ? QStringLiteral("11x11_default") : QStringLiteral("14x14_default")));
}

void ZTWindowFrame::setMinSize(const QSize& size) {
    // Neither side may go below 150 pixels.
    if (m_window) m_window->setMinimumSize(std::max(150, size.width()), std::max(150, size.height()));
}

bool ZTWindowFrame::requestSystemMove() {
    if (!m_window) return false;
    // winId() creates the native window if needed, so windowHandle() is not null for the request.
    m_window->winId();  // the native window the request is about
    return requests().move(m_window->windowHandle());
}

bool ZTWindowFrame::requestSystemResize(Qt::Edges edges) {
    if (!m_window) return false;
    m_window->winId();
    return requests().resize(m_window->windowHandle(), edges);
}

void ZTWindowFrame::layoutFrame() {
    if (!m_window || !m_titleBar) return;
    const QSize size = m_window->size();
    m_titleBar->setGeometry(0, 0, size.width(), kTitleHeight);
    // The toggle sits 8 px from the right edge, centred in the strip's height.
    if (m_toolbarButton) m_toolbarButton->move(size.width() - 20 - 8, (kTitleHeight - 10) / 2);
    // A maximized, full-screen or fixed-size window has no edges to drag.
    const bool resizable = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                           m_window->minimumSize() != m_window->maximumSize();
    for (int i = 0; i < 8; ++i) {
        m_grips[i]->setGeometry(gripRect(size, i));
        m_grips[i]->setVisible(resizable);
    }
}

void ZTWindowFrame::raiseFrame() {
    // Above whatever the window lays out later (a main window's central widget).
    if (m_titleBar) m_titleBar->raise();
    for (QWidget* grip : m_grips)
        if (grip) grip->raise();
}

bool ZTWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only events of this frame's own window are handled.
    if (watched != m_window) return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // The ground goes under whatever the window paints itself.
        QPainter p(m_window);
        paintGround(p);
        break;
    }
    case QEvent::Resize:
    case QEvent::WindowStateChange: layoutFrame(); break;
    case QEvent::Show:
    // A child added later would stack above the strip and grips, so they are raised again each
    // time a child is polished.
    case QEvent::ChildPolished:
        raiseFrame();
        layoutFrame();
        break;
    case QEvent::ActivationChange: m_window->isActiveWindow() ? setActiveWindow() : setInactiveWindow(); break;
    case QEvent::WindowTitleChange:
        if (m_titleBar) m_titleBar->update();
        break;
    default: break;
    }
    // Always false, so the window still receives every event it is sent.
    return false;
}

void ZTWindowFrame::paintGround(QPainter& painter) const {
    if (!m_window) return;
    if (m_style == PanelStyle) paintPanelGround(painter, m_window->size());
    else paintWindowGround(painter, m_window->size(), m_style == SheetStyle);
}

void ZTWindowFrame::paintWindowGround(QPainter& p, const QSize& size, bool sheet) {
    // At least one pixel high, so the column image is never empty.
    const int H = std::max(1, size.height());
    // The ground is one column, repeated across the window: the gradient with a column
    // of each title image over its top.
    QImage column(1, H, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::transparent);
    {
        QPainter cp(&column);
        Canvas c(cp, QSizeF(1, H), false);
        Gradient(Colors::white(0.737), Colors::rgb(0.682, 0.683, 0.682)).drawInRect(c, QRectF(0, 0, 1, H), 270);
        if (!sheet) {
            const Image topLeft = NamedImage::image(QStringLiteral("top_left"));
            const Image topRight = NamedImage::image(QStringLiteral("top_right"));
            c.drawImage(topLeft, QPointF(-5, H - topLeft.size().height()));
            c.drawImage(topRight, QPointF(1 - topRight.size().width() + 5, H - topRight.size().height()));
        }
    }
    // The one-pixel column is stretched across the whole width, so every x shows the same column.
    p.drawImage(QRectF(0, 0, std::max(1, size.width()), H), column);
}

// A flat grey fill, then the two corner images at the bottom of the size given and the middle
// image stretched between them.
void ZTWindowFrame::paintPanelGround(QPainter& p, const QSize& size) {
    Canvas c(p, QSizeF(size), false);
    const qreal W = size.width(), H = size.height();
    c.rectFill(QRectF(0, 0, W, H), Colors::rgb255(196, 196, 196));
    const Image left = NamedImage::image(QStringLiteral("panel_top_left"));
    const Image middle = NamedImage::image(QStringLiteral("panel_middle"));
    const Image right = NamedImage::image(QStringLiteral("panel_top_right"));
    const qreal lw = left.size().width(), rw = right.size().width(), lh = left.size().height();
    // The strip runs from the left corner image to the right one, however narrow.
    c.drawImage(middle, QRectF(lw, H - lh, std::max<qreal>(0, W - lw - rw), lh));
    c.drawImage(left, QPointF(0, H - lh));
    c.drawImage(right, QPointF(W - rw, H - right.size().height()));
}
