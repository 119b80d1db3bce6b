#pragma once
// Push buttons whose bezel is a left cap, a middle stretched to the width and a right
// cap, with a second set for the pressed look, in the HUD panels, the grey tool
// areas, the blue action areas and the navigation headers. They differ in images,
// title font and colour, title offset and dimming.
#include "controls/Button.h"

class ThreeSliceButton : public Button {
    Q_OBJECT
public:
    struct Slices {
        Image left, middle, right;
    };
    const Slices& normalSlices() const { return m_normal; }
    const Slices& pressedSlices() const { return m_pressed; }

protected:
    ThreeSliceButton(const char* const normal[3], const char* const pressed[3], QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // The set and the opacity drawn now.
    virtual const Slices& currentSlices(qreal& fraction) const;
    // Left cap at 0, middle stretched between the caps, right cap at the right end.
    virtual void drawSlices(Canvas& canvas, const Slices& s, qreal fraction);
    virtual void drawTitle(Canvas& canvas) = 0;
    qreal leftWidth() const { return m_normal.left.size().width(); }
    qreal rightWidth() const { return m_normal.right.size().width(); }

    Slices m_normal, m_pressed;
};

class ZTProHudButton : public ThreeSliceButton {
    Q_OBJECT
public:
    explicit ZTProHudButton(QWidget* parent = nullptr);

protected:
    ZTProHudButton(const char* const normal[3], const char* const pressed[3], QWidget* parent);
    void drawTitle(Canvas& canvas) override;
    virtual qreal titleSize() const { return 10.0; }
    virtual qreal titleDrop() const { return 3.5; }
    virtual QColor titleColor() const { return Qt::white; }
};

// The HUD button with the two sets exchanged: dark at rest, lighter when pressed.
class ZTProHudDarkButton : public ZTProHudButton {
    Q_OBJECT
public:
    explicit ZTProHudDarkButton(QWidget* parent = nullptr);
};

class ZTProHudSmallButton : public ZTProHudButton {
    Q_OBJECT
public:
    explicit ZTProHudSmallButton(QWidget* parent = nullptr);

protected:
    qreal titleSize() const override { return 9.0; }
    qreal titleDrop() const override { return 1.0; }
};

// Dims to 0.7 in a window that is not the active one.
class ZTProGRSmallButton : public ZTProHudSmallButton {
    Q_OBJECT
public:
    explicit ZTProGRSmallButton(QWidget* parent = nullptr);

protected:
    const Slices& currentSlices(qreal& fraction) const override;
    QColor titleColor() const override;
};

class ZTProBlueButton : public ThreeSliceButton {
    Q_OBJECT
public:
    explicit ZTProBlueButton(QWidget* parent = nullptr);

protected:
    const Slices& currentSlices(qreal& fraction) const override;
    void drawSlices(Canvas& canvas, const Slices& s, qreal fraction) override;
    void drawTitle(Canvas& canvas) override;
};

class ZTNavigiationButton : public ThreeSliceButton {
    Q_OBJECT
public:
    explicit ZTNavigiationButton(QWidget* parent = nullptr);

protected:
    ZTNavigiationButton(const char* const normal[3], const char* const pressed[3], QWidget* parent);
    const Slices& currentSlices(qreal& fraction) const override;
    void drawTitle(Canvas& canvas) override;
};

class ZTBackButton : public ZTNavigiationButton {
    Q_OBJECT
public:
    explicit ZTBackButton(QWidget* parent = nullptr);

protected:
    void drawTitle(Canvas& canvas) override;
};
