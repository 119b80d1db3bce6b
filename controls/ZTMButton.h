#pragma once
// The push button of the sheets, alerts, inspectors and preference panes: drawn from
// three image slices 25 points high, in four placements (0 left end of a strip, 1
// centre of a strip, 2 right end of a strip, 3 a stand-alone button) and four looks
// (normal, pressed, disabled, roll-over), with a centred title over the slices. It
// dims in an inactive window; the default button ("highlighted") wears the roll-over
// slices.
#include "platform/graphics/NamedImage.h"

#include <QAbstractButton>
#include <QString>

class Canvas;

class ZTMButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZTMButton(QWidget* parent = nullptr);
    ZTMButton(const QRect& frame, QWidget* parent);

    // Placement and the default-button look; owners set them before showing the window.
    void setPosition(int position, bool highlighted);
    int position() const { return m_position; }
    bool isHighlighted() const { return m_highlighted; }

    void setButtonTitle(const QString& title, bool bold);
    // The title in bold, as every owner wants it.
    void setTitle(const QString& title) { setButtonTitle(title, true); }
    QString buttonTitle() const { return m_buttonTitle; }
    bool isBold() const { return m_isBold; }

    // An icon drawn centred over the slices; a null image draws none.
    void setButtonImage(const Image& image);

    void setTurnOffRollOver(bool off) { m_turnOffRollOver = off; }
    bool turnOffRollOver() const { return m_turnOffRollOver; }
    bool isRollOver() const { return m_rollOver; }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void setKeyEquivalent(const QString& key);
    QString keyEquivalent() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Look { Normal, Pressed, Disabled };
    struct Slices {
        Image left, middle, right;
    };
    const Slices& slicesFor(Look look) const;
    void drawSlices(Canvas& canvas, Look look);
    void drawButtonImage(Canvas& canvas);
    void drawTitle(Canvas& canvas);
    void redisplayWithSuperview();

    Slices m_normal, m_pressed, m_rollover;
    Image m_buttonImage;
    QString m_buttonTitle;  // null: no title drawn
    bool m_isBold = false;
    int m_position = 0;
    bool m_highlighted = false;
    bool m_rollOver = false;
    bool m_turnOffRollOver = false;
    int m_tag = 0;
};
