#pragma once
// A push button whose tool-tip text shows in a small dark bubble under it while the
// pointer rests on it, instead of the platform's yellow tool tip. With a menu, a
// plain click opens the menu just under the button's lower left corner and the
// button's own action is never sent; a right click does nothing. An enabled button in
// a window that can never become the active window (one that takes no keyboard focus,
// like a heads-up panel) disables itself once it is shown there.
#include <QPointer>
#include <QPushButton>

#include "views/ZTProToolTipWindow.h"

class ZTTooltipButton : public QPushButton {
    Q_OBJECT
public:
    explicit ZTTooltipButton(QWidget* parent = nullptr);
    ~ZTTooltipButton() override;

    // Every tool-tip text goes to the bubble; the platform tool tip stays unset.
    void setToolTipString(const QString& text);
    void setToolTip(const QString& text) { setToolTipString(text); }
    QString toolTipString() const { return m_tooltipString; }
    // No hover bubble at all when set.
    void setDoesNotTrackMouseInside(bool off) { m_doesNotTrackMouseInside = off; }
    bool isPressed() const { return m_isPressed; }

    ZTProToolTipWindow* attachedWindow() const { return m_window; }
    // Shows the bubble; a second call while it shows hides it instead.
    void showTooltipWindow();
    void hideTooltipWindow();
    // The centre of the button, 12.5 points lower, in the window's coordinates.
    QPoint tooltipPoint() const;

    // Whether `window` can ever become the active window.
    static bool canBecomeKey(const QWidget* window);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateEnabledForWindow();
    QPointer<ZTProToolTipWindow> m_window;
    QString m_tooltipString;
    bool m_isPressed = false;
    bool m_doesNotTrackMouseInside = false;
};
