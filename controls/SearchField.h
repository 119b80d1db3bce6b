#pragma once
// The two search fields. The HUD one is drawn from a left cap, a stretched middle and,
// on the right, a plain cap or (in search mode, which its owner switches on while a
// search text is present) a cancel image; a click on the cancel image clears the
// text. The standard one is a light field on a rounded grey plate.
#include "platform/graphics/NamedImage.h"
#include "controls/TextField.h"

class ZTHUDSearchFieldCell : public TextFieldCell {
public:
    ZTHUDSearchFieldCell();
    QColor textColor() const override { return Qt::white; }
    QFont font() const override { return Fonts::system(9.0); }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;

    void setSearchMode(bool on) { mIsSearchMode = on; }
    bool isSearchMode() const { return mIsSearchMode; }
    void setClickCancel(bool pressed) { mClickCancel = pressed; }
    bool isClickCancel() const { return mClickCancel; }
    // The name of the right-hand image drawn now.
    QString rightImageName() const;
    // The cancel image's area at the right end of `frame`.
    QRectF cancelRect(const QRectF& frame) const;

private:
    Image mLeftSearchCapImage, mMiddleSearchImage, mRightSearchCapImage, mRightSearchCancelImage,
        mRightSearchCancelClickImage;
    bool mIsSearchMode = false;
    bool mClickCancel = false;
};

class ZTHUDSearchField : public TextField {
    Q_OBJECT
public:
    explicit ZTHUDSearchField(QWidget* parent = nullptr);
    ZTHUDSearchFieldCell* searchCell() const { return static_cast<ZTHUDSearchFieldCell*>(cell()); }
    // Does not redraw by itself, as owners switch it while the text changes.
    void setSearchMode(bool on) { searchCell()->setSearchMode(on); }
    bool isSearchMode() const { return searchCell()->isSearchMode(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_trackingCancel = false;
};

class ZTProSearchFieldCell : public ZTProStdTextFieldCell {
public:
    QFont font() const override { return Fonts::system(9.0); }
    QRectF textRect(const QRectF& frame, const TextField& field) const override;
    void drawWithFrame(Canvas& canvas, const QRectF& frame, const TextField& field) const override;
    FieldEditorColors fieldEditorColors() const override;
};

// Its background is yellow, as the field has always been drawn.
class ZTProSearchField : public TextField {
    Q_OBJECT
public:
    explicit ZTProSearchField(QWidget* parent = nullptr);
};
