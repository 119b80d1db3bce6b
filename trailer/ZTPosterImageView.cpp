/*
 * Shows and keeps the trailer's poster. A Poster::Files for the open folder, the Poster::Settings,
 * the decoded picture (m_picture) and the composed poster (m_image) are its shared state. Pictures
 * arrive from loadFromWorkingPath, setImagePath, drops and pastes as a Request. startReading
 * decodes each Request on the LatestWork reader and, for pictures the user placed, writes the
 * template. The reader returns a closure that pictureRead runs on the view's thread, and recompose
 * then builds the poster. Kind and stretch changes recompose as well, and savePosterInformation
 * writes the result and reports failures through tell. setWorkingPath must precede
 * loadFromWorkingPath, because it cancels pending reads and resets the settings the load then
 * fills.
 */
#include "trailer/ZTPosterImageView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Paths.h"
#include "platform/SafeFile.h"
#include "trailer/TrailerFolder.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTScaleImageView.h"
#include "utilities/ZTWebElements.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {
// Encoded picture types taken from a drop or the clipboard, best first.
const QStringList kDataTypes = {QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg"),
                                QStringLiteral("image/gif"), QStringLiteral("image/bmp")};

// Only the first URL counts, and only when it is a local file; anything else gives an empty
// string, which requestFrom treats as no file.
QString firstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
}  // namespace

ZTPosterImageView::ZTPosterImageView(QWidget* parent) : QWidget(parent) {
    // Click focus lets the paste shortcut reach keyPressEvent after the well is clicked.
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    // setAlert can replace this; tell and takeAfterAsking both check m_alert, so an empty one
    // shows nothing and takes pictures without asking.
    m_alert = [](const QString& title, const QString& message, bool showCancel) {
        return ZTAlertWindow::runQuestion(title, message, showCancel);
    };
}

// A picture still being read when the view goes is thrown away (its template may
// still be written: the trailer folder keeps what the user dropped).
ZTPosterImageView::~ZTPosterImageView() = default;

void ZTPosterImageView::tell(const QString& message) {
    // The signal goes out first, so listeners learn of the refusal even when no alert is set.
    emit pictureRefused(message);
    if (m_alert) m_alert(ZTLocalizedString("Alert"), message, false);
}

// ---- Settings --------------------------------------------------------------------------------

void ZTPosterImageView::setWorkingPath(const QString& path) {
    // A picture still being read belongs to the previous folder: its result is dropped.
    m_reader.cancel();
    // Picture and poster are cleared, so the empty-well prompt shows until a picture is read.
    m_files = Poster::Files(path);
    m_settings = Poster::Settings();
    mImagePath.clear();
    m_picture = QImage();
    m_image = QImage();
    update();
}

void ZTPosterImageView::loadFromWorkingPath() {
    bool found = false;
    QString damaged;
    const Poster::Settings stored = m_files.readSettings(&found, &damaged);
    // Only settings that were found replace the defaults set by setWorkingPath.
    if (found) m_settings = stored;
    if (!damaged.isEmpty()) {
        // Kept aside rather than saved over; told once the trailer is open.
        const QString message = TrailerFolder::setAsideUnreadable(m_files.settingsPath(), damaged);
        // The message is captured by value because the queued call runs after this method has
        // returned.
        QMetaObject::invokeMethod(this, [this, message] { tell(message); }, Qt::QueuedConnection);
    }
    const QString templatePath = m_files.templatePath();
    // The stored template is read with keepAsTemplate false, so it is never rewritten, and
    // pictureRead saves nothing for it.
    if (SafeFile::isRegularFile(templatePath)) {
        mImagePath = templatePath;
        startReading(Request{templatePath, {}, {}}, false);
    }
    update();
}

void ZTPosterImageView::setPosterType(const QString& kind) {
    // A kind whose human name is "N/A" falls back to the default kind; an unchanged kind returns
    // early, so reselecting costs no write.
    const QString k = ZTPosterHumanName(kind) == QLatin1String("N/A") ? Poster::defaultKind() : kind;
    if (k == m_settings.kind) return;
    m_settings.kind = k;
    // With no picture there is nothing to compose, and nothing is written; the kind waits in
    // m_settings for the next save.
    if (!m_picture.isNull()) {
        recompose();
        savePosterInformation();
    }
    update();
}

void ZTPosterImageView::setStretchMode(bool stretch) {
    if (stretch == m_settings.stretch) return;
    m_settings.stretch = stretch;
    if (!m_picture.isNull()) recompose();
    // Unlike setPosterType, the settings are written even when no picture is placed.
    savePosterInformation();
    update();
}

void ZTPosterImageView::setBackgroundColor(const QColor& color) {
    // Only repaints; the colour reaches the poster at the next recompose, and the well itself is
    // painted with the default background.
    m_settings.background = color;
    update();
}

void ZTPosterImageView::setImagePath(const QString& path) {
    // An empty path forgets the path but keeps the picture and poster shown.
    if (path.isEmpty()) {
        mImagePath.clear();
        return;
    }
    if (!SafeFile::isRegularFile(path)) return;
    mImagePath = path;
    startReading(Request{path, {}, {}}, false);
}

void ZTPosterImageView::recompose() {
    // The poster is built from m_picture, never from the previous poster, so switching kinds back
    // and forth never stacks frames.
    m_image = Poster::compose(m_picture, m_settings.kind, m_settings.stretch, m_settings.background);
    update();
    emit posterChanged();
}

bool ZTPosterImageView::save(QString* error) {
    // No folder means nothing to write; this counts as success and leaves m_unwritten as it was.
    if (m_files.workingPath().isEmpty()) return true;
    // Each write overwrites the flag, so a later successful write clears it.
    m_unwritten = !m_files.save(m_settings, m_image, error);
    return !m_unwritten;
}

void ZTPosterImageView::savePosterInformation() {
    QString error;
    if (!save(&error)) tell(ZTLocalizedString("FileSaveErr") + QLatin1Char('\n') + error);
}

// ---- Taking a picture ---------------------------------------------------------------------------

ZTPosterImageView::Request ZTPosterImageView::requestFrom(const QMimeData* data) {
    // Order of precedence: a file, then encoded data in kDataTypes order, then a decoded image.
    Request r;
    if (!data) return r;
    const QString file = firstLocalFile(data);
    if (!file.isEmpty()) {
        // A file decides; only picture files of the known types are taken.
        if (Poster::pictureExtensions().contains(QFileInfo(file).suffix().toLower())) r.path = file;
        return r;
    }
    for (const QString& type : kDataTypes)
        if (data->hasFormat(type)) {
            r.data = data->data(type);
            // An empty payload for one type moves on to the next type.
            if (!r.data.isEmpty()) return r;
        }
    if (data->hasImage()) r.image = qvariant_cast<QImage>(data->imageData());
    return r;
}

bool ZTPosterImageView::checkPasteboard(const QMimeData* data) {
    const Request r = requestFrom(data);
    if (r.isEmpty() || m_files.workingPath().isEmpty()) return false;
    // Unlike paste and drops, this replaces a shown poster without asking.
    startReading(r, true);
    return true;
}

void ZTPosterImageView::takeAfterAsking(const Request& request) {
    // Asks only when a poster is shown and an alert is set; Cancel drops the request.
    if (!m_image.isNull() && m_alert && !m_alert(ZTLocalizedString("Alert"), ZTLocalizedString("AlreadyExistsPosterAlertMsg"), true))
        return;
    startReading(request, true);
}

void ZTPosterImageView::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const Request r = requestFrom(data);
    if (r.isEmpty() || m_files.workingPath().isEmpty()) return;
    takeAfterAsking(r);
}

void ZTPosterImageView::startReading(const Request& request, bool keepAsTemplate) {
    // The worker uses this copy, so it writes into the folder that was open when the read started.
    const Poster::Files files = m_files;
    m_reader.start([this, request, keepAsTemplate, files]() -> LatestWork::Answer {
        Poster::Picture picture;
        // Data and image requests have no file name of their own, so the template's name is used
        // for them.
        const QString name = request.path.isEmpty() ? QFileInfo(files.templatePath()).fileName() : QFileInfo(request.path).fileName();
        if (!request.path.isEmpty())
            picture = Poster::readPicture(request.path);
        else if (!request.data.isEmpty())
            picture = Poster::readPicture(request.data, name);
        else
            picture = Poster::fromImage(request.image, name);
        // The picture is kept as PNG whatever it came as; the old template stays on failure.
        QString error;
        // A failed template write turns the picture into a refusal, so pictureRead keeps the old
        // poster.
        if (picture.ok() && keepAsTemplate && !files.saveTemplate(picture.image, &error))
            picture = {QImage(), ZTLocalizedString("FileSaveErr") + QLatin1Char('\n') + error};
        // The working copy is made after the template is saved, so the template keeps the full
        // decoded picture.
        if (picture.ok()) picture.image = Poster::workingCopy(picture.image);
        // Runs on the view's thread while the view lives and still wants this picture.
        const QString path = request.path.isEmpty() ? files.templatePath() : request.path;
        // Data requests report the template path, since their picture now lives there.
        return [this, picture, path, keepAsTemplate] { pictureRead(picture, path, keepAsTemplate); };
    });
}

void ZTPosterImageView::pictureRead(const Poster::Picture& picture, const QString& path, bool placed) {
    if (!picture.ok()) {
        // Nothing changes: the poster shown and its files stay as they were.
        tell(picture.error);
        return;
    }
    // recompose emits posterChanged once the new picture is in place.
    mImagePath = path;
    m_picture = picture.image;
    recompose();
    // A picture the user placed is saved at once; the stored one, read back while the
    // trailer opens, is shown as it is.
    if (placed) savePosterInformation();
}

// ---- Dragging and drawing --------------------------------------------------------------------------

void ZTPosterImageView::setIsEntered(bool entered) {
    mIsEntered = entered;
    update();
}

void ZTPosterImageView::dragEnterEvent(QDragEnterEvent* event) {
    // Drags from the view itself, data with no usable picture, a disabled view and no open folder
    // are all refused.
    if (event->source() == this || requestFrom(event->mimeData()).isEmpty() || !isEnabled() ||
        m_files.workingPath().isEmpty()) {
        event->ignore();
        return;
    }
    setIsEntered(true);
    event->acceptProposedAction();
}

void ZTPosterImageView::dragLeaveEvent(QDragLeaveEvent*) {
    setIsEntered(false);
}

void ZTPosterImageView::dropEvent(QDropEvent* event) {
    setIsEntered(false);
    // The request is rebuilt from the drop's own data, since none was kept from dragEnterEvent.
    const Request r = event->source() == this ? Request() : requestFrom(event->mimeData());
    if (r.isEmpty() || m_files.workingPath().isEmpty()) return event->ignore();
    event->acceptProposedAction();
    // The request is captured by value; the mime data is gone once the event returns.
    QMetaObject::invokeMethod(this, [this, r] { takeAfterAsking(r); }, Qt::QueuedConnection);
}

void ZTPosterImageView::keyPressEvent(QKeyEvent* event) {
    // QKeySequence::Paste matches the platform's paste shortcut; other keys go to QWidget.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZTPosterImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF B = rect();
    p.fillRect(B, Poster::defaultBackground());
    if (!m_image.isNull()) {
        // As an image view shows it: scaled down to fit (never up), centred.
        QSizeF s = m_image.size();
        // Only larger posters shrink: a 1000×1500 poster in a 280×380 view becomes about 253×380
        // and is drawn from x≈13; smaller ones keep their size.
        if (s.width() > B.width() || s.height() > B.height()) s.scale(B.size(), Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF((B.width() - s.width()) / 2, (B.height() - s.height()) / 2, s.width(), s.height()), m_image);
    }
    if (mIsEntered) {
        // The drop highlight is a blue rounded frame inset 5 pixels, drawn only while a drag is
        // over the well.
        Canvas c(p, this, false);
        p.setRenderHint(QPainter::Antialiasing);
        c.strokePath(Paths::roundedRect(QRectF(B.x() + 5, B.y() + 5, B.width() - 10, B.height() - 10), 7, 7),
                     Colors::rgb(0, 0.274, 0.655), 3.0);
    }
    if (m_image.isNull()) drawWellString(p, size(), ZTLocalizedString("DragPosterImageMsg"), B, 18.0);
}
