#pragma once
// A control drawn from two images (normal and pressed) that sends its action on a
// click released inside it, with a hover bubble showing its tool-tip string (when
// the defaults key SettingsKey::TURNONTOOLTIP is on). The content pane's grid and list
// view-mode buttons.
#include "platform/graphics/NamedImage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include "views/ZTProToolTipWindow.h"
#include "utilities/SettingsKeys.h"

class ZTProButtonView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProButtonView(QWidget* parent = nullptr);
    ~ZTProButtonView() override;

    void setImage(const Image& image);
    Image image() const { return m_image; }
    void setAlternateImage(const Image& image);
    Image alternateImage() const { return m_pressedImage; }
    void setTooltipString(const QString& text) { m_toolTipString = text; }
    QString tooltipString() const { return m_toolTipString; }
    // The action sent on a click (as well as the clicked() signal).
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void setDoesNotTrackMouseInside(bool off) { m_doesNotTrackMouseInside = off; }

    bool isClick() const { return m_isClick; }
    bool isMouseDragged() const { return m_mouseDragged; }
    ZTProToolTipWindow* attachedWindow() const { return m_attachedWindow; }
    void drawTooltipWindow();
    void hideTooltipWindow();
    // The image drawn now, and at what opacity.
    Image currentImage(double* fraction = nullptr) const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool mouseEventInRange(const QPoint& pos) const { return rect().contains(pos); }
    QPointer<ZTProToolTipWindow> m_attachedWindow;
    std::function<void()> m_action;
    Image m_image;
    Image m_pressedImage;
    bool m_isClick = false;
    bool m_mouseDragged = false;
    bool m_doesNotTrackMouseInside = false;
    QString m_toolTipString;
};
