#pragma once
// The header of a collapsible box: a full-width button with a disclosure triangle
// (open while the state is on, i.e. the box is expanded), a bold title, and
// optionally a divider with a small tab along its top.
#include "controls/Button.h"

class ZTCollapsibleButton : public Button {
    Q_OBJECT
public:
    explicit ZTCollapsibleButton(QWidget* parent = nullptr);
    void setDrawDivider(bool draw);
    bool drawsDivider() const { return mDrawDivider; }

    QRectF triangleImageRect(const QRectF& r) const;
    static QRectF buttonTitleRect(const QRectF& r) { return QRectF(r.x() + 20, r.y() + 6, r.width() - 40, r.height() - 10); }
    static QRectF representImageRect(const QRectF& r) {
        return QRectF(r.x() + 18, r.y() + (r.height() - 17) / 2 - 0.5, 17, 17);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image mOpenBtnImage, mClosedBtnImage, mBoxTapImage;
    bool mDrawDivider = false;
};
