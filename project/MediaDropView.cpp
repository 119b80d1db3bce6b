/*
 * Accepts drags of local files as copies, highlights while one is over the area, and tells the
 * delegate on the drop. The file list is taken when the drag enters and kept in mDraggedFiles,
 * which the delegate reads. Painting draws the light frame, the symbol, an orange frame while
 * highlighted and the prompt in colours chosen by the look.
 */
#include "project/MediaDropView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {
// The local files a drag carries; addresses of other places are no files of ours.
QStringList localFiles(const QMimeData* data) {
    // URLs that are not local files, or whose local path is empty, are left out; an empty result
    // makes the view ignore the drag.
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
    return files;
}
}  // namespace

MediaDropView::MediaDropView(QWidget* parent)
    : QWidget(parent), mSymbolImg(NamedImage::image(QStringLiteral("dropHere"))) {
    setObjectName(QStringLiteral("MediaDropView"));
    setAcceptDrops(true);
}

void MediaDropView::setHUDMode(bool hud) {
    mIsHUDMode = hud;
    update();
}

QColor MediaDropView::promptColor() const {
    if (mIsHUDMode) return Colors::whiteColor();
    return mIsHighlighted ? Colors::darkGray() : Colors::white(0.11);
}

QColor MediaDropView::promptShadowColor() const { return mIsHUDMode ? Colors::darkGray() : Colors::whiteColor(); }

void MediaDropView::dragEnterEvent(QDragEnterEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    // Ignoring a drag without files leaves the view unhighlighted and refuses the drop.
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    mDraggedFiles = files;
    mIsHighlighted = true;
    update();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Every move is accepted as a copy, as the files were checked on entry.
void MediaDropView::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MediaDropView::dragLeaveEvent(QDragLeaveEvent* event) {
    mIsHighlighted = false;
    update();
    if (window()) window()->activateWindow();
    event->accept();
}

void MediaDropView::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    mIsHighlighted = false;
    update();
    // The delegate is told only when the entry found files and a delegate is set; the files are
    // those stored at entry, not read from this event.
    if (!mDraggedFiles.isEmpty() && mDelegate) mDelegate->didDraggedItem(this);
}

void MediaDropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const QRectF bounds = canvas.bounds();
    // The dark panel's ground, so the light prompt of the dark look stays readable
    // wherever the area is placed.
    if (mIsHUDMode) canvas.fillRect(bounds, Colors::white(0.09));
    canvas.frameRect(bounds, Colors::lightGray());
    const QSizeF image = mSymbolImg.size();
    // The symbol is centred horizontally, 15 points below the vertical middle, under the prompt.
    canvas.drawImage(mSymbolImg, QPointF((bounds.width() - image.width()) / 2, bounds.height() / 2 + 15));
    if (mIsHighlighted) canvas.frameRect(bounds, QColor(255, 128, 0));
    drawStringInRect(canvas, bounds, ZTLocalizedString("DropMKVHere"));
}

void MediaDropView::drawStringInRect(Canvas& canvas, const QRectF& rect, const QString& text) {
    if (text.isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(12.0);
    a.color = promptColor();
    a.shadow = Shadow{promptShadowColor(), QSizeF(2, -2), 2.0};
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    // The prompt is elided to the area's width, then centred both ways, one point below the exact
    // middle.
    const QString shown = QFontMetricsF(a.font).elidedText(text, Qt::ElideRight, rect.width());
    const QSizeF size = textSize(shown, a);
    canvas.drawText(shown, QPointF(rect.width() / 2 - size.width() / 2, rect.y() + (rect.height() - size.height()) / 2 + 1), a);
}
