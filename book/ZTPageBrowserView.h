#pragma once
// The book's page browser: the program's grid view showing page thumbnails, with the
// page cell's look (an amber rounded selection behind a page, titles below) and the
// tiled paper ground that follows scrolling. Deleting and reordering come from the
// grid itself (deleteKeyPressed only with a selection; moveItemsRequested).
#include "views/ImageBrowserView.h"

class ZTPageBrowserCell : public ImageBrowserCellPainter {
public:
    int titleAreaHeight() const override { return 36; }
    void paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const override;

    // The frame drawn around a selected picture: the picture grown by 5 on every side.
    static QRect selectionFrame(const QRect& imageFrame) { return imageFrame.adjusted(-5, -5, 5, 5); }
    // The selection colour: amber behind a book page, light grey behind anything else.
    static QColor selectionColor(ImageBrowserCellKind kind);
};

class ZTPageBrowserView : public ImageBrowserView {
    Q_OBJECT
public:
    explicit ZTPageBrowserView(QWidget* parent = nullptr);
};
