#pragma once
// The short message line at the top of the movie picture ("Play", "Volume 50%"...).
// It lets every mouse event through to the movie view below it, so it never gets
// in the way of clicks, drags or double clicks on the picture.
#include <QString>
#include <QWidget>

class ZTInfoViewLayer : public QWidget {
    Q_OBJECT
public:
    explicit ZTInfoViewLayer(QWidget* parent = nullptr);

    // The text shown; nil (a null string) shows nothing.
    void updateString(const QString& string);
    QString string() const { return m_string; }
    // Never set by anyone: the overlay starts empty.
    QString mInforString() const { return QString(); }

    // 13 points in the window, 24 in full screen.
    void setFontSize(qreal size);
    qreal fontSize() const { return m_fontSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_string;
    qreal m_fontSize = 13.0;
};
