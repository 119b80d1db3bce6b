/*
 * Paints grid cells and the background for the folder browsers and decodes thumbnails for the
 * grid's cache. setUp installs a cell painter and a background painter built from one
 * FolderGridLook, the fallback picture, and a decoder that captures a folder picture rendered on
 * the main thread; the cache's workers then call thumbnail(), which inspects the path with lstat
 * before opening anything.
 */
#include "app/browsers/FolderBrowserGrid.h"

#include "utilities/ZTImageExtension.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <sys/stat.h>

namespace {
// Line breaks become spaces so each string draws and elides as one row.
QString oneLine(QString s) {
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}
}  // namespace

void FolderBrowserCell::paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const {
    Q_UNUSED(view);
    p.save();
    // A selected cell gets a rounded band of the text colour at 18% opacity, inset by 1 pixel.
    if (cell.selected) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        QColor band = m_look.text;
        band.setAlphaF(0.18);
        p.setBrush(band);
        p.drawRoundedRect(QRectF(cell.cellRect).adjusted(1, 1, -1, -1), 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!cell.image.isNull()) p.drawImage(QRectF(cell.imageFrame), cell.image);
    else {
        QColor placeholder = m_look.text;
        placeholder.setAlphaF(0.08);
        p.fillRect(cell.imageBox.adjusted(6, 6, -6, -6), placeholder);
    }
    // A 15-pixel title row starts 3 below the picture box, inset 4 on each side; the subtitle row
    // sits 15 below it, 33 pixels in all within the 34 that titleAreaHeight reports.
    const QRect titleRect(cell.cellRect.x() + 4, cell.imageBox.bottom() + 3, cell.cellRect.width() - 8, 15);
    p.setPen(m_look.text);
    p.setFont(m_look.titleFont);
    const QString title = oneLine(cell.index.data(ImageBrowserRole::Title).toString());
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(m_look.titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));
    const QString subtitle = oneLine(cell.index.data(ImageBrowserRole::Subtitle).toString());
    if (!subtitle.isEmpty()) {
        p.setFont(m_look.subtitleFont);
        const QRect subRect = titleRect.translated(0, 15);
        p.drawText(subRect, Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetrics(m_look.subtitleFont).elidedText(subtitle, Qt::ElideRight, subRect.width()));
    }
    p.restore();
}

void PlainGridBackground::paint(QPainter& p, const QRect& documentRect, const ImageBrowserView& view) const {
    Q_UNUSED(view);
    // Fills from the origin with the document's size, not at documentRect's offset.
    p.fillRect(QRect(QPoint(0, 0), documentRect.size()), m_color);
}

QImage FolderBrowserGrid::thumbnail(const QString& path, int side, const QImage& folderPicture) {
    struct stat st {};
    // lstat: a link is shown by what it is, and a pipe or device is never opened.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return folderPicture;
    if (S_ISLNK(st.st_mode)) {
        // A link is followed to see what it points to; a broken one gives no thumbnail.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
        if (S_ISDIR(st.st_mode)) return folderPicture;
    }
    // Sockets, pipes, devices and empty files give a null image.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return {};
    return ZTImageExtension::movieImageByQuickLookWithPath(path, QSizeF(side, side));
}

void FolderBrowserGrid::setUp(ImageBrowserView* grid, const FolderGridLook& look) {
    grid->setCellPainter(std::make_shared<FolderBrowserCell>(look));
    grid->setBackgroundPainter(std::make_shared<PlainGridBackground>(look.background));
    const QImage fallback = ZTImageExtension::fallbackImage();
    grid->setFallbackImage(fallback);
    // Icons are drawn here, on the main thread; the workers only copy the picture.
    const QImage folder = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(128, 128).toImage();
    // With no folder icon the fallback picture stands in.
    const QImage folderPicture = folder.isNull() ? fallback : folder;
    grid->thumbnailCache()->setDecoder(
        [folderPicture](const QString& path, int side) { return thumbnail(path, side, folderPicture); });
}
