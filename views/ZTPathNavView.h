#pragma once
// A breadcrumb bar: a home image at the left, then the names of the path's elements
// separated by arrow-shaped dividers, the last one shown selected with an end cap.
// When the names do not fit, only the home image, an ellipsis and the last element
// show. Its six images are drawn by the program itself (no lookup by name).
// The view is flipped (origin top left).
#include <QImage>
#include <QStringList>
#include <QWidget>

class ZTPathNavView : public QWidget {
    Q_OBJECT
public:
    explicit ZTPathNavView(QWidget* parent = nullptr);

    // A null list (the default before any path is set) needs no width.
    void setPathArray(const QStringList& path);
    void clearPathArray();
    QStringList pathArray() const { return mPathArray; }
    bool hasPathArray() const { return m_hasPath; }

    // The width the whole path needs.
    double currentStringSize() const;

    // Where everything goes for a bounds width (and the superview's width).
    struct Item {
        enum Kind { Strip, Home, Name, Divider, SelectedDivider, SelectedStrip, Cap, Ellipsis } kind;
        QRectF rect;
        QString text;
    };
    std::vector<Item> layout(double width, double superviewWidth) const;

    static QImage bgImage(), bgSelectedImage(), homeImage(), navDividerImage(), navDividerSelectedImage(), pathCapImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double textWidth(const QString& text) const;
    QStringList mPathArray;
    bool m_hasPath = false;
};
