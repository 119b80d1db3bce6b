#pragma once
// A colour well of the preference pages: a swatch of the colour (a checker board shows
// through a translucent one); a click opens the colour dialog with alpha.
#include <QAbstractButton>
#include <QColor>

#include <functional>

class PrefsColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit PrefsColorWell(QWidget* parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor& color);

    // Who asks the user for a colour (the colour dialog unless a test puts its own).
    static std::function<QColor(const QColor& current, QWidget* parent)>& chooser();

    QSize sizeHint() const override { return QSize(44, 22); }

signals:
    // The user chose a colour.
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    QColor mColor = Qt::white;
};
