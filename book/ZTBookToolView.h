#pragma once
// The container of a tool strip of the book pane: it shows each of its buttons that
// fits in its width and hides the ones that no longer do (a button whose right edge
// reaches the strip's width), so narrowing the pane drops tools from the right and
// widening it brings them back. The background colour is kept for whoever asks; the
// strip draws nothing itself.
//
// A strip with an overflow button keeps every tool in reach: when not all of them fit,
// that button stands at the strip's right edge, the tools that no longer fit left of
// it are hidden, and its owner offers them in the button's menu (hiddenTools()).

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class ZTBookToolView : public QWidget {
    Q_OBJECT
public:
    explicit ZTBookToolView(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mBackgroundColor; }

    // The strip's last button, which stays in view; `home` is its place when all fits.
    void setOverflowButton(QWidget* button, const QRect& home);
    // The tools hidden for want of room, left to right.
    QList<QWidget*> hiddenTools() const;

    // Shows and hides the subviews for the current width.
    void updateSubviewVisibility();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QColor mBackgroundColor = Qt::transparent;
    QPointer<QWidget> mOverflowButton;
    QRect mOverflowHome;
};
