#pragma once
// One time-code string drawn centred in grey: the player's current and total times,
// in the window and in full screen.
#include <QString>
#include <QWidget>

class ZTProTimeCodeView : public QWidget {
    Q_OBJECT
public:
    explicit ZTProTimeCodeView(QWidget* parent = nullptr);

    void setTimeString(const QString& timeString);
    QString currentTimeString() const { return mTimeString; }
    // Nothing to do: the string is drawn when it is set.
    void updateDisplay() {}

    QSize sizeHint() const override;
    // Never narrower than the time it shows, so a crowded row cannot cut off its digits.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mTimeString;
};
