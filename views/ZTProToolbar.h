#pragma once
// The strip that holds the main window's toolbar buttons side by side: buttons are
// laid out in the order added from 10 points from the left, 8 points above the
// strip's bottom, with 10-point gaps, sliding to their places. Pressing the strip
// never drags the window.
#include <QWidget>

#include <memory>
#include <vector>

class Animation;

class ZTProToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ZTProToolbar(QWidget* parent = nullptr);
    ~ZTProToolbar() override;

    // Adds a button (or any view) at the end and lays the strip out again.
    void addToolbar(QWidget* view);
    // Disables the buttons with that title and enables every other; nothing for an
    // empty title.
    void disableButton(const QString& title);
    // Moves every view to its place (animated).
    void arrangeLayout();
    // Where the view at `index` belongs, in Qt coordinates of the strip.
    QRect targetFrame(int index) const;
    QList<QWidget*> views() const { return m_views; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<QWidget*> m_views;
    std::unique_ptr<Animation> m_animation;
};
