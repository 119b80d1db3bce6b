#pragma once
// The font-colour button of the book pane: a push button showing the current text
// colour as a swatch inside its bezel. Its help text appears in a dark pop-over under
// the button while the pointer rests on it (enabled, in the active window); a button
// with a menu opens the menu under itself on a click.
#include "controls/BezelButtons.h"

#include <QPointer>

#include <QMenu>
class ZTProToolTipWindow;

class ZTColorBtn : public Button {
    Q_OBJECT
public:
    explicit ZTColorBtn(QWidget* parent = nullptr);
    ~ZTColorBtn() override;

    QColor selectedColor() const { return mSelectedColor; }
    // An invalid colour draws no swatch.
    void setSelectedColor(const QColor& color);
    // The help text, shown in the pop-over instead of a system tool tip.
    void setToolTipString(const QString& text);
    QString toolTipString() const { return mTooltipString; }
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }

    void showTooltipWindow();
    void hideTooltipWindow();
    ZTProToolTipWindow* tooltipWindow() const { return mWindow; }
    // The label shown in the pop-over; null without help text.
    QWidget* tooltipView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    ZTPushButtonCell m_bezel;
    QPointer<ZTProToolTipWindow> mWindow;
    QString mTooltipString;
    QColor mSelectedColor = Qt::black;
    QPointer<QMenu> m_menu;
};
