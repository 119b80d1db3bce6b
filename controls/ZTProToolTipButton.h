#pragma once
// The buttons of the main window's toolbar strip: 22 × 22, drawn from a named image,
// with a title that is never drawn but shown in a small dark bubble under the button
// while the pointer rests on it (when the defaults key "TURNONTOOLTIP" is on). The
// platform's own tool tip is never used.
#include "NamedImage.h"

#include <QAbstractButton>
#include <QPointer>

#include "ZTProToolTipWindow.h"

class ZTProToolTipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZTProToolTipButton(QWidget* parent = nullptr);
    ~ZTProToolTipButton() override;

    // The title is the bubble's text (and what the toolbar strip finds buttons by).
    void setTitle(const QString& title) { m_title = title; }
    QString title() const { return m_title; }
    void setImage(const Image& image);
    Image image() const { return m_image; }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // Whether "TURNONTOOLTIP" is on (a missing key is off).
    static bool checkTurnOnTooltipInPrefs();
    // The bubble while it shows, else null.
    ZTProToolTipWindow* attachedWindow() const { return m_attachedWindow; }
    // Shows the bubble; a second call while it shows hides it instead.
    void drawTooltipWindow();
    void hideTooltipWindow();
    // Where the bubble's arrow points: just under the button, a little right of its
    // centre, in the window's coordinates.
    QPoint tooltipPoint() const;

    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_title;
    Image m_image;
    int m_tag = 0;
    QPointer<ZTProToolTipWindow> m_attachedWindow;
};
