#pragma once
// Every window of the program opens wholly on the screen it belongs to. Windows place
// themselves (centred over another window, beside one, where they were left) and a
// place worked out from a window near a screen edge can lie partly off it; as a window
// is about to show, it is moved back inside the free area of its screen.
#include <QObject>
#include <QRect>

class WindowsOnScreen : public QObject {
    Q_OBJECT
public:
    explicit WindowsOnScreen(QObject* parent);
    ~WindowsOnScreen() override;

    // `frame` moved (not resized) so that it lies wholly inside `area`; along a side
    // where it is larger than the area, its top left corner is kept in the area, so its
    // title and its close button can be reached.
    static QRect movedInside(const QRect& frame, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
