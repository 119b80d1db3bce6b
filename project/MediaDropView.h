#pragma once
// The framed area of the conversion panel onto which movie files are dragged. It
// takes any drag that carries local files, frames itself in orange while the drag
// is over it, and on the drop hands itself to its delegate, which queues the
// Matroska movies among the files.
#include "platform/graphics/NamedImage.h"

#include <QStringList>
#include <QWidget>

class MediaDropView;

class MediaDropDelegate {
public:
    virtual ~MediaDropDelegate() = default;
    // Files were dropped on the view.
    virtual void didDraggedItem(MediaDropView*) {}
};

class MediaDropView : public QWidget {
    Q_OBJECT
public:
    explicit MediaDropView(QWidget* parent = nullptr);

    // Kept, not owned.
    void setDelegate(MediaDropDelegate* delegate) { mDelegate = delegate; }
    MediaDropDelegate* delegate() const { return mDelegate; }
    void setHUDMode(bool hud);
    bool isHUDMode() const { return mIsHUDMode; }
    bool isHighlighted() const { return mIsHighlighted; }
    QStringList draggedFiles() const { return mDraggedFiles; }
    void setDraggedFiles(const QStringList& files) { mDraggedFiles = files; }
    void cleanUpItems() { mDraggedFiles.clear(); }

    // The prompt's colours (text, shadow) for the current highlight and look.
    QColor promptColor() const;
    QColor promptShadowColor() const;

    QSize sizeHint() const override { return QSize(260, 160); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void drawStringInRect(class Canvas& canvas, const QRectF& rect, const QString& text);

    MediaDropDelegate* mDelegate = nullptr;
    bool mIsHighlighted = false;
    bool mIsHUDMode = false;
    QStringList mDraggedFiles;
    Image mSymbolImg;
};
