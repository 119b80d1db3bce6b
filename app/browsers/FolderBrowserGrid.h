#pragma once
// The look the media and movie browsers give the one grid view: a plain background of
// one colour, pictures fitted into their squares, a centred bold title and a smaller
// subtitle below, truncated at the tail, all as plain text. Thumbnails are made on the
// cache's workers: a frame of a movie, the picture of an image file, a folder picture
// for folders; nothing but a regular file is ever opened.
#include "views/ImageBrowserView.h"

#include <QColor>
#include <QFont>

struct FolderGridLook {
    QColor background;
    QColor text;
    QFont titleFont;
    QFont subtitleFont;
};

class FolderBrowserCell : public ImageBrowserCellPainter {
public:
    explicit FolderBrowserCell(const FolderGridLook& look) : m_look(look) {}
    int titleAreaHeight() const override { return 34; }
    void paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const override;

private:
    FolderGridLook m_look;
};

class PlainGridBackground : public ImageBrowserBackgroundPainter {
public:
    explicit PlainGridBackground(const QColor& color) : m_color(color) {}
    void paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const override;
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

namespace FolderBrowserGrid {
// Installs the look, the thumbnail decoder and the fallback picture on `grid`.
void setUp(ImageBrowserView* grid, const FolderGridLook& look);
// The thumbnail of one listed path (worker thread); null when there is none to show.
QImage thumbnail(const QString& path, int side, const QImage& folderPicture);
}
