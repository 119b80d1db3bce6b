#pragma once
// Buttons that paint their bezel with paths, gradients and shadows instead of images,
// or only restyle their title: the grey push button (soft drop shadow, inner shadow
// while pressed), the dark tool button that fills blue while pressed, the black pill,
// the white-titled borderless button and the button that shows its image scaled to
// its bounds.
#include "controls/Button.h"

class ZTPushButtonCell {
public:
    // `frame` in the button's flipped coordinates.
    void drawBezelWithFrame(Canvas& canvas, const QRectF& frame, bool highlighted) const;
    // Every push button draws with one set of gradients, colour and shadows.
    struct Look;
    static const Look& look();
};

class ZTPushButton : public Button {
    Q_OBJECT
public:
    explicit ZTPushButton(QWidget* parent = nullptr);
    const ZTPushButtonCell& cell() const { return m_cell; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZTPushButtonCell m_cell;
};

class ZTToolButton : public Button {
    Q_OBJECT
public:
    explicit ZTToolButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZTBlkButton : public Button {
    Q_OBJECT
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZTButton : public Button {
    Q_OBJECT
public:
    explicit ZTButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZTProImageButton : public Button {
    Q_OBJECT
public:
    explicit ZTProImageButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
