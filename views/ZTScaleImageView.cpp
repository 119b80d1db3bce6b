/*
 * Draws the dark image wells and takes pictures dropped on them. Both views paint a dim fill, the
 * picture scaled down to fit and centred, a white frame, and centred text when empty. For
 * ZTScaleImageView a drag turns on the hover ring; dropEvent asks the replace confirmation when a
 * picture is shown, reads the data through checkPasteboard, and only on success marks the picture
 * changed and calls the delegate. File drops are read on a worker with a time limit, and every
 * decode goes through readImage's pixel cap.
 */
#include "views/ZTScaleImageView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Paths.h"
#include "platform/graphics/Text.h"
#include "platform/SafeImageReader.h"
#include "platform/WorkerCall.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <chrono>
#include <optional>

namespace {
// Scaled down to fit (never up), centred: the wells' picture.
void drawPicture(QPainter& p, const QImage& image, const QSize& bounds) {
    if (image.isNull() || bounds.isEmpty()) return;
    QSizeF s = image.size();
    // Only shrinks: a 400×200 picture in a 200×200 view becomes 200×100 and sits at y 50; a 100×50
    // picture stays 100×50 at (50, 75).
    if (s.width() > bounds.width() || s.height() > bounds.height()) s.scale(QSizeF(bounds), Qt::KeepAspectRatio);
    const QRectF r((bounds.width() - s.width()) / 2, (bounds.height() - s.height()) / 2, s.width(), s.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image);
    p.restore();
}

// Decodes a picture unless its declared size is unreasonable (a crafted header can
// ask for gigabytes).
QImage readImage(QImageReader& reader) {
    const QSize size = reader.size();
    // The product is formed in 64 bits so large dimensions cannot overflow int; 20000×6000 is
    // 120,000,000 pixels, above the 100,000,000 limit, so an empty image comes back. An invalid
    // size (header not read) lets decoding go ahead.
    if (size.isValid() && qint64(size.width()) * size.height() > ZTScaleImageView::kMaxPixels) return QImage();
    reader.setAutoTransform(true);
    return reader.read();
}

// How long a dropped picture's drive may take to answer before the drop is not taken.
constexpr std::chrono::seconds kDropReadLimit{3};

// Compared against the lowercased suffix, so PNG and png both match.
const QStringList kImageExtensions = {"jpg", "jpeg", "jp2", "gif", "png", "tif", "tiff", "psd"};
}

void drawWellString(QPainter& p, const QSizeF& viewSize, const QString& text, const QRectF& rect, qreal fontSize) {
    if (text.isEmpty()) return;
    Canvas c(p, viewSize, false);
    TextAttributes a;
    a.font = Fonts::boldSystem(fontSize);
    a.color = Colors::white(0.82);
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.shadow = Shadow{Colors::black(), QSizeF(2.0, -2.0), 1.0};
    const qreal h = Fonts::lineHeight(a.font);
    // A narrow well wraps the text onto more lines rather than cutting it off.
    const qreal width = rect.width() - 8.0;
    // Four points of padding on each side: a 100-wide rect gives a 92-wide text box starting at x
    // + 4.
    if (width > 0 && textSize(text, a).width() > width) {
        a.lineBreak = LineBreakMode::WordWrapping;
        const qreal wrapped = textHeight(text, width, a);
        // The box is centred on the wrapped height over rect's height from y 0, and is one line
        // taller than the wrapped text.
        c.drawText(text, QRectF(rect.x() + 4.0, (rect.height() - wrapped) * 0.5, width, wrapped + h), a);
        return;
    }
    c.drawText(text, QRectF(rect.x(), (rect.height() - h) * 0.5, rect.width(), h), a);
}

ZTScaleImageView::ZTScaleImageView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // The default question; setReplaceConfirmation can swap or clear it, and a cleared one lets
    // drops replace without asking.
    m_confirmReplace = [] {
        return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), ZTLocalizedString("AlreadyExistsPosterAlertMsg"));
    };
}

void ZTScaleImageView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void ZTScaleImageView::setGuideString(const QString& text) {
    mGuideString = text;
    update();
}

void ZTScaleImageView::setIsEntered(bool entered) {
    mIsEntered = entered;
    update();
}

// Sources are tried in order: the first local-file URL, then raw TIFF data, then any image the
// mime data carries.
bool ZTScaleImageView::checkPasteboard(const QMimeData* data) {
    if (data && data->hasUrls()) {
        QString file;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) {
                file = url.toLocalFile();
                break;
            }
        if (!file.isEmpty()) {
            // The picture may lie on a drive that stopped answering (a sleeping share): it is
            // asked for and read on a worker while the window goes on drawing, and a drive that
            // has not answered in time leaves the well as it was, the drop not taken.
            struct Read {
                bool isFile = false;
                QImage image;
            };
            std::optional<Read> read;
            // A local file with another suffix is not read and ends as an empty Read, which clears
            // the well and refuses the drop.
            if (kImageExtensions.contains(QFileInfo(file).suffix().toLower()))
                read = Workers::runAndWait<Read>(
                    [file] {
                        Read r;
                        r.isFile = QFileInfo(file).isFile();
                        if (r.isFile) {
                            SafeImageReader reader(file);
                            r.image = readImage(reader);
                        }
                        return r;
                    },
                    kDropReadLimit);
            else
                read = Read{};
            // Only this time-out path returns without touching the shown picture; the other
            // failures clear it.
            if (!read) return false;
            // A file the decoder cannot read leaves the well empty but is still taken.
            setImage(read->image);
            // Taken only when the path named a regular file.
            return read->isFile;
        }
    }
    // Picture data dragged without a file (from another program).
    if (data && data->hasFormat(QStringLiteral("image/tiff"))) {
        QByteArray bytes = data->data(QStringLiteral("image/tiff"));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // Goes through readImage so dragged data obeys the same pixel limit as files.
        const QImage img = readImage(reader);
        setImage(img);
        return !img.isNull();
    }
    if (data && data->hasImage()) {
        const QImage img = qvariant_cast<QImage>(data->imageData());
        setImage(img);
        return !img.isNull();
    }
    setImage(QImage());
    return false;
}

void ZTScaleImageView::dragEnterEvent(QDragEnterEvent* event) {
    mIsEntered = true;
    const QMimeData* d = event->mimeData();
    const bool usable = d && (d->hasUrls() || d->hasImage() || d->hasFormat(QStringLiteral("image/tiff")));
    // Drags started from this same view, data of no usable kind and a disabled view are all
    // refused.
    if (event->source() == this || !usable || !isEnabled()) {
        event->ignore();
        return;
    }
    update();
    event->acceptProposedAction();
}

void ZTScaleImageView::dragLeaveEvent(QDragLeaveEvent*) {
    setIsEntered(false);
}

void ZTScaleImageView::dropEvent(QDropEvent* event) {
    if (event->source() == this) return event->ignore();
    // The question is asked only when a picture is already shown; a refusal resets the changed
    // flag and turns off the ring.
    if (!m_image.isNull() && m_confirmReplace && !m_confirmReplace()) {
        mIsImageChanged = false;
        setIsEntered(false);
        return event->ignore();
    }
    if (checkPasteboard(event->mimeData())) {
        // The flag is set before the delegate runs, so the delegate sees isChanged() true.
        mIsImageChanged = true;
        setIsEntered(false);
        if (m_delegate) m_delegate(this);
        event->acceptProposedAction();
        return;
    }
    mIsImageChanged = false;
    setIsEntered(false);
    event->ignore();
}

void ZTScaleImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF B = rect();
    // Paint order: dim fill, picture, hover ring, guide text, and the white frame last on top.
    p.fillRect(B, Colors::white(0.109));
    drawPicture(p, m_image, size());
    Canvas c(p, this, false);
    if (mIsEntered) {
        p.setRenderHint(QPainter::Antialiasing);
        // The ring sits 5 points inside the edges, with 7-point corners and a 3-point line.
        c.strokePath(Paths::roundedRect(QRectF(B.x() + 5, B.y() + 5, B.width() - 10, B.height() - 10), 7, 7),
                     Colors::rgb(0, 0.274, 0.655), 3.0);
    }
    if (m_image.isNull()) {
        // A null guide string falls back to the localized default, while an empty but non-null one
        // draws nothing.
        const QString text = mGuideString.isNull() ? ZTLocalizedString("DragPosterImageMsg") : mGuideString;
        // Wells wider than 300 points get the 18-point font, others 12.
        drawWellString(p, size(), text, B, B.width() > 300.0 ? 18.0 : 12.0);
    }
    c.frameRect(B, Colors::whiteColor());
}

ZTNoBorderImageView::ZTNoBorderImageView(QWidget* parent) : QWidget(parent) {}

void ZTNoBorderImageView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void ZTNoBorderImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Colors::white(0.109));
    drawPicture(p, m_image, size());
    Canvas(p, this, false).frameRect(QRectF(rect()), Colors::whiteColor());
    if (m_image.isNull()) drawWellString(p, size(), ZTLocalizedString("NoImage"), QRectF(rect()), 18.0);
}
