#pragma once
// What the custom-drawn buttons share: an image and an alternate image (shown while
// pressed, as a momentary-change button does), an on/off state, a tag, and the
// "highlighted" look while the mouse is held down on the button. Subclasses paint
// everything themselves; the plain button draws its image centred.
#include "platform/graphics/NamedImage.h"

struct TextAttributes;

#include <QAbstractButton>

class Canvas;

class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    void setImage(const Image& image);
    Image image() const { return m_image; }
    void setAlternateImage(const Image& image);
    Image alternateImage() const { return m_alternateImage; }

    // 0 off, 1 on. A switch button (setSwitchButton) flips it on each click.
    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state);
    void setSwitchButton(bool toggles) { setCheckable(toggles); }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    // Pressed with the pointer still over the button.
    bool isHighlighted() const { return isDown(); }
    // Whether the button's window is the active one (inactive windows draw dimmed).
    bool isInActiveWindow() const;

    QSize sizeHint() const override;

    // One line of `title` centred vertically in `rect` (aligned as the attributes say);
    // nothing for an empty title.
    static void drawTitleCentred(Canvas& canvas, const QString& title, const QRectF& rect, const TextAttributes& attributes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The image a momentary-change button shows now.
    Image currentImage() const;

private:
    Image m_image, m_alternateImage;
    int m_tag = 0;
};
