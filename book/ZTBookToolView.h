#pragma once
// The container of a tool strip of the book pane: it shows each of its buttons that
// fits in its width and hides the ones that no longer do (a button whose right edge
// reaches the strip's width), so narrowing the pane drops tools from the right and
// widening it brings them back. The background colour is kept for whoever asks; the
// strip draws nothing itself.

#include <QColor>
#include <QWidget>

class ZTBookToolView : public QWidget {
    Q_OBJECT
public:
    explicit ZTBookToolView(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mBackgroundColor; }

    // Shows and hides the subviews for the current width.
    void updateSubviewVisibility();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QColor mBackgroundColor = Qt::transparent;
};
