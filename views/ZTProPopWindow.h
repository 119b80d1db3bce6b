#pragma once
// A window that comes up with a springy scale: popup() takes a picture of the content
// (in its active look), shows it growing from almost nothing to a quarter larger,
// shrinking to four fifths and settling at full size, then puts the real content back.
// While the picture plays the window is twice as wide and high around the same centre,
// so the overshoot has room; the content, frame and keyboard focus are restored
// afterwards, also when the animation is cut short (a new popup(), the window hidden).
//
// The content lives in contentView(), which fills the window.
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class Animation;

class ZTProPopWindow : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Idle, Growing, Shrinking, Settling };

    explicit ZTProPopWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~ZTProPopWindow() override;

    QWidget* contentView() const { return m_contentView; }
    // Replaces the content view (the window takes it; the old one is deleted).
    void setContentView(QWidget* view);

    // Shows the window with the animation; again during it starts over.
    void popup();

    // The window counts as active while it takes the picture of its content.
    bool isKeyWindow() const { return m_pretendKeyForDrawing || isActiveWindow(); }
    bool canBecomeKeyWindow() const { return !m_pretendKeyForDrawing; }

    Phase phase() const;
    bool isAnimating() const { return m_animationView != nullptr; }
    // The picture's scale now (1 when idle).
    double currentScale() const { return m_scale; }
    // The picture's place at `scale` when its full-size place is `layer`: centred
    // across, its top edge kept where it is.
    static QRectF scaledLayerRect(const QRectF& layer, double scale);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class AnimationView;
    void animationDidStop(bool finished);
    void interruptAnimation();
    void addAnimationToScale(double scale, double seconds);
    void cleanupAndRestoreViews();
    void setScale(double scale);

    QWidget* m_contentView = nullptr;
    QRect m_originalWindowFrame;
    QRectF m_originalLayerFrame;
    QPointer<QWidget> m_oldFirstResponder;
    AnimationView* m_animationView = nullptr;
    QPixmap m_snapshot;
    std::unique_ptr<Animation> m_animation;
    double m_scale = 1.0;
    bool m_growing = false;
    bool m_shrinking = false;
    bool m_pretendKeyForDrawing = false;
};
