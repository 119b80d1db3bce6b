#pragma once
// The buttons of the main window's toolbar strip: 22 × 22, drawn from a named image
// with the title above it, the title also shown in a small dark bubble under the
// button while the pointer rests on it (when the defaults key SettingsKey::TURNONTOOLTIP is on).
// The platform's own tool tip is never used.
#include "platform/graphics/NamedImage.h"

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QPointer>

#include "views/ZTProToolTipWindow.h"
#include "utilities/SettingsKeys.h"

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

    // Whether SettingsKey::TURNONTOOLTIP is on (a missing key is off).
    static bool checkTurnOnTooltipInPrefs();
    // The bubble while it shows, else null.
    ZTProToolTipWindow* attachedWindow() const { return m_attachedWindow; }
    // Shows the bubble; a second call while it shows hides it instead.
    void drawTooltipWindow();
    void hideTooltipWindow();
    // Where the bubble's arrow points, in the window's coordinates: 6 right of the
    // button's centre as placed in its parent, and at a fixed height just under the
    // window's toolbar strip (30 under the top of the window's content), wherever the
    // button itself sits.
    QPoint tooltipPoint() const;

    // The image sits at the bottom, centred, at its own size (shrunk to fit a smaller
    // button); the title takes the room above it, and is drawn only when a whole line
    // fits there.
    struct Layout {
        QRectF title;  // empty: no room for the title
        QRectF image;
    };
    static Layout layout(const QSizeF& bounds, const QSizeF& imageSize, qreal lineHeight);
    QFont titleFont() const;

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
