#pragma once
// The frame the program's own windows wear in place of the window manager's
// decoration: the window is made frameless and gets a title strip of its own (the
// title drawn over the strip images, close / minimize / zoom buttons that switch
// between an active and an inactive look, and, on a window with a toolbar, the
// toolbar toggle), a grey ground, and grips along its edges.
//
// Moving and resizing are asked of the window system (QWindow::startSystemMove and
// startSystemResize), so the window manager does them its own way: keyboard moves,
// snapping and edge tiling keep working, on X11 and Wayland alike, with or without a
// compositing manager. Only where the window system refuses does the frame follow
// the pointer itself.
#include "platform/graphics/NamedImage.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>

class QPainter;
class QWindow;
class ZTProWindowButton;
class ZTRolloverButton;

class ZTWindowFrame : public QObject {
    Q_OBJECT
public:
    // A window: gradient ground and title images. A panel: light ground and the panel
    // strip. A sheet hangs from its parent: the gradient alone, no title strip.
    enum Style { WindowStyle, PanelStyle, SheetStyle };
    enum Button { CloseButton = 0, MinimizeButton = 1, ZoomButton = 2 };

    // Puts the frame on a top-level widget; the window owns it. A window already framed
    // keeps its frame.
    static ZTWindowFrame* install(QWidget* window, Style style);
    static ZTWindowFrame* of(const QWidget* window);

    QWidget* window() const { return m_window; }
    Style style() const { return m_style; }
    // The title strip (null for a sheet) and its buttons (null for a sheet).
    QWidget* titleBar() const { return m_titleBar; }
    ZTProWindowButton* button(Button which) const { return m_buttons[which]; }
    // The toolbar toggle; null while the window has no toolbar.
    ZTRolloverButton* toolbarButton() const { return m_toolbarButton; }
    // The edge grips (see gripRect); null for a sheet.
    QWidget* grip(int index) const { return m_grips[index]; }
    int titleHeight() const;

    void setButtonEnabled(Button which, bool enabled);
    bool isButtonEnabled(Button which) const { return m_enabled[which]; }
    void setActiveWindow();
    void setInactiveWindow();
    bool looksActive() const { return m_looksActive; }

    // The view the toolbar toggle shows and hides.
    void setToolbar(QWidget* toolbar);
    QWidget* toolbar() const { return m_toolbar; }
    void toggleToolbarShown();

    // What the three buttons do: close through the window's own close (which may
    // refuse), minimize, zoom (maximize and back).
    void closeAction();
    void minimizeAction();
    void zoomAction();
    // Both dimensions at least 150.
    void setMinSize(const QSize& size);

    // Asks the window system to move or resize the window from the pointer; answers
    // whether it took the request.
    bool requestSystemMove();
    bool requestSystemResize(Qt::Edges edges);

    // The requests the frames send; a test injects its own.
    struct SystemRequests {
        std::function<bool(QWindow*)> move;
        std::function<bool(QWindow*, Qt::Edges)> resize;
    };
    static void setSystemRequests(SystemRequests requests);
    static SystemRequests platformRequests();

    static constexpr int kTitleHeight = 22;
    static constexpr int kGripThickness = 4;
    static constexpr int kCornerLength = 12;

    // Which buttons a window of these flags offers: close, minimize, zoom. A window of
    // fixed size cannot zoom.
    static std::array<bool, 3> standardButtons(Qt::WindowFlags flags, bool fixedSize);
    // The edges a grip covers: the thin sides and the corners of a window of `size`.
    // Index 0..7: left, right, top, bottom, top-left, top-right, bottom-left, bottom-right.
    static QRect gripRect(const QSize& size, int index);
    static Qt::Edges gripEdges(int index);

    // The window's ground: the gradient column with the title images over its top (a
    // sheet shows the gradient alone); the panel's light ground and title strip.
    static void paintWindowGround(QPainter& painter, const QSize& size, bool sheet);
    static void paintPanelGround(QPainter& painter, const QSize& size);
    void paintGround(QPainter& painter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZTWindowFrame(QWidget* window, Style style);
    void applyLook();
    void applyToolbarLook();
    void layoutFrame();
    void raiseFrame();

    QPointer<QWidget> m_window;
    Style m_style;
    QWidget* m_titleBar = nullptr;
    ZTProWindowButton* m_buttons[3] = {};
    ZTRolloverButton* m_toolbarButton = nullptr;
    QPointer<QWidget> m_toolbar;
    QWidget* m_grips[8] = {};
    bool m_enabled[3] = {true, true, true};
    bool m_looksActive = true;
    bool m_closing = false;
};
