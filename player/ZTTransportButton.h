#pragma once
// A borderless image button of the transport strips: it shows its image, its
// alternate image while pressed, and sends its action to the controller. A
// continuous button also sends while it is held (after a short delay, repeatedly)
// with its state unchanged, and once more at release with its state flipped, so
// the controller can tell a button being held (state 1) from its release (state 0).
// A quick click of a continuous button therefore sends once, at release.
#include <QAbstractButton>
#include <QString>
#include <QTimer>

#include <functional>

class ZTTransportButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void(ZTTransportButton* sender)>;

    explicit ZTTransportButton(QWidget* parent = nullptr);

    // Images by name (resources/images); an empty name shows nothing.
    void setImage(const QString& name);
    QString image() const { return m_image; }
    void setAlternateImage(const QString& name);
    QString alternateImage() const { return m_alternateImage; }

    // What the button sends; `name` says which action it is (the controller switches
    // the play button between play and pause).
    void setAction(const QString& name, Action action);
    QString actionName() const { return m_actionName; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    bool isContinuous() const { return m_continuous; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

    // Sends the action as a click would (menus and tests).
    void performClick();
    // The sends of a held continuous button: one repeat, then the release.
    void sendWhileHeld();
    void release();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void send();

    QString m_image, m_alternateImage;
    QString m_actionName;
    Action m_action;
    bool m_continuous = false;
    int m_state = 0;
    QTimer m_repeat;
};
