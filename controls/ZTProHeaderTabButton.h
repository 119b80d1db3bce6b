#pragma once
// One tab of the tab strips at the top of the workspace panes. Each tab knows its
// placement (0 first, 1 centre, 2 end), whether it is the selected one and whether it
// draws a divider; owners set all three whenever the selection changes. The normal
// look is drawn from the "h_t_" images, the HUD look from a nine-part set with a
// selected variant.
#include "controls/Button.h"

class ZTProHeaderTabButton : public Button {
    Q_OBJECT
public:
    explicit ZTProHeaderTabButton(QWidget* parent = nullptr);

    void setButtonMode(int placement, bool selected, bool drawDivider);
    int buttonMode() const { return mButtonMode; }
    bool buttonStatus() const { return mButtonState; }
    bool drawsDivider() const { return mDrawDivider; }
    void setHUDMode(bool hud);
    bool isHUDMode() const { return mIsHUDMode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFirstButton(Canvas& canvas);
    void drawCenterButton(Canvas& canvas);
    void drawEndButton(Canvas& canvas);
    void drawHUDSlices(Canvas& canvas);
    void drawStringInRect(Canvas& canvas, const QRectF& rect);
    void drawHUDStringInRect(Canvas& canvas, const QRectF& rect);

    Image mLeftImage, mLeftImageInactive, mCenterImage, mCenterFLImage, mRightImage, mRightBRImage, mDivImage;
    // [placement][left, middle, right], normal and selected.
    Image mHUD[3][3], mHUDSelected[3][3];
    bool mIsHUDMode = false;
    bool mButtonState = true;
    bool mDrawDivider = false;
    int mButtonMode = 0;
};
