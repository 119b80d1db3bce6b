/*
 * Puts pictures into a page's text and carries text with its pictures between page views. Each
 * picture's encoded bytes are kept in m_attachments under a name no other attachment or text image
 * uses. The same name is registered as a document image resource so the text can show it. Picture
 * files are read on a worker with a time limit. Pasted data is tried as a page fragment, then
 * local files, an image, rich text without pictures and plain text, in that order.
 */
#include "book/ZTImageTextView.h"

#include "book/BookPageDocument.h"
#include "book/BookPageImages.h"

#include "platform/WorkerCall.h"
#include "utilities/ZTFunctions.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

// How long the pictures' drive may take to hand a picture over: far beyond a local disk on
// a busy machine, short enough not to keep the user waiting.
constexpr std::chrono::milliseconds kReadLimit{3000};

// The pictures of `paths`, read on a worker: a picture of a share that sleeps holds the
// worker, not the window. Nothing when their drive kept silent for the limit; the time
// taken to fit the pictures read does not count.
std::optional<std::vector<BookPageImages::Picture>> readPictures(const QStringList& paths) {
    using Pictures = std::vector<BookPageImages::Picture>;
    // Each path adds one entry in order, a failed read included, so the caller reports it; only a
    // silent drive answers nothing for all of them.
    return Workers::runAndWaitForDrive<Pictures>(
        [paths](Workers::DriveQuestions& drive) {
            Pictures pictures;
            for (const QString& path : paths) {
                drive.asking();
                const SafeFile::ReadResult file = SafeFile::read(path, SafeFile::kDocumentLimit);
                drive.answered();
                pictures.push_back(BookPageImages::fromRead(path, file));
            }
            return pictures;
        },
        kReadLimit);
}

bool isPdfOnly(const QMimeData* source) {
    // Only PDF with nothing else usable counts; PDF offered beside text, URLs or an image still
    // lets those be pasted.
    return source->hasFormat(QStringLiteral("application/pdf")) && !source->hasText() && !source->hasUrls() &&
           !source->hasImage();
}

// Rich text from elsewhere may name pictures anywhere (files, the network); the
// page keeps only pictures it holds itself, so those are left out.
QTextDocumentFragment withoutPictures(const QString& html) {
    QTextDocument scratch;
    scratch.setHtml(html);
    QList<QPair<int, int>> pictures;
    for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append({it.fragment().position(), it.fragment().length()});
    QTextCursor cursor(&scratch);
    // Removed from the last picture back, so a removal never shifts the positions still to be
    // removed.
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return QTextDocumentFragment(&scratch);
}

}  // namespace

const QString ZTImageTextView::kPageFragmentType = QStringLiteral("application/x-marquetide-page-fragment");

ZTImageTextView::ZTImageTextView(QWidget* parent) : ZTExtendedTextView(parent) {}

QMimeData* ZTImageTextView::createMimeDataFromSelection() const {
    // The text edit's own mime data lists a fixed set of formats; ours is added to a
    // plain copy of them.
    const std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    for (const QString& format : standard->formats())
        data->setData(format, standard->data(format));
    // The selection goes into a scratch document so its picture names and its serialization cover
    // the selection alone.
    QTextDocument selection;
    QTextCursor(&selection).insertFragment(textCursor().selection());
    // Only pictures the view holds travel; a name with no kept bytes is carried in the text only.
    QMap<QString, QByteArray> pictures;
    for (const QString& name : BookPageDocument::imageNames(selection))
        if (m_attachments.contains(name))
            pictures.insert(name, m_attachments.value(name));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Serialized text first, then the pictures map; insertPageFragment reads them back in this
    // order.
    out << BookPageDocument::serialize(selection) << pictures;
    data->setData(kPageFragmentType, bytes);
    return data;
}

bool ZTImageTextView::insertPageFragment(const QByteArray& data) {
    QDataStream in(data);
    QByteArray serialized;
    QMap<QString, QByteArray> pictures;
    in >> serialized >> pictures;
    QTextDocument fragment;
    // Answers false on a damaged stream or on text that fails to deserialize, so
    // insertFromMimeData goes on to the other formats.
    if (in.status() != QDataStream::Ok || !BookPageDocument::deserialize(serialized, &fragment))
        return false;
    // A picture keeps its name unless the page already has another picture by it.
    QSet<QString> taken(m_attachments.keyBegin(), m_attachments.keyEnd());
    // Names in use are the kept attachments and every picture name the page's text already refers
    // to, even one without bytes.
    for (const QString& name : BookPageDocument::imageNames(*document()))
        taken.insert(name);
    QMap<QString, QString> renamed;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        // The contains check keeps a missing name, whose value() is empty, from matching a picture
        // with empty bytes.
        const bool same = m_attachments.value(it.key()) == it.value() && m_attachments.contains(it.key());
        const QString name = same ? it.key() : BookPageDocument::uniqueAttachmentName(it.key(), taken);
        // Added at once so two pasted pictures cannot both be given the same new name.
        taken.insert(name);
        renamed.insert(it.key(), name);
        m_attachments.insert(name, it.value());
        QImage image;
        image.loadFromData(it.value());
        // Registered under its possibly new name so the document can show it once the fragment is
        // in.
        document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    for (QTextBlock block = fragment.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (!piece.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = piece.charFormat().toImageFormat();
            const QString name = renamed.value(format.name());
            // Pictures whose bytes were not carried (empty lookup) or whose name is unchanged keep
            // their format.
            if (name.isEmpty() || name == format.name())
                continue;
            format.setName(name);
            QTextCursor cursor(&fragment);
            cursor.setPosition(piece.position());
            cursor.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    textCursor().insertFragment(QTextDocumentFragment(&fragment));
    ensureCursorVisible();
    return true;
}

QString ZTImageTextView::insertImageWithResize(const BookPageImages::Picture& picture) {
    // Unlike a pasted fragment, a new picture never reuses a kept name; its name is made unique
    // against the attachments and the names the text uses.
    QSet<QString> taken(m_attachments.keyBegin(), m_attachments.keyEnd());
    for (const QString& name : BookPageDocument::imageNames(*document()))
        taken.insert(name);
    const QString name = BookPageDocument::uniqueAttachmentName(picture.name, taken);
    m_attachments.insert(name, picture.bytes);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), picture.image);

    QTextImageFormat format;
    format.setName(name);
    format.setWidth(picture.image.width());
    format.setHeight(picture.image.height());
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertBlock();
    cursor.insertImage(format);
    cursor.insertBlock();
    cursor.endEditBlock();
    // Setting the moved cursor back leaves the insertion point on the new line after the picture,
    // so typing continues below it.
    setTextCursor(cursor);
    return name;
}

int ZTImageTextView::insertImageFiles(const QStringList& paths) {
    QStringList accepted;
    for (const QString& path : paths)
        if (BookPageImages::acceptsFile(path))
            accepted << path;
    // With no acceptable file, no worker is started and nothing is reported.
    if (accepted.isEmpty())
        return 0;
    const std::optional<std::vector<BookPageImages::Picture>> pictures = readPictures(accepted);
    // A silent drive refuses every accepted file with the same reason, and none is inserted, even
    // files read before the limit.
    if (!pictures) {
        for (const QString& path : accepted)
            emit pictureRefused(ZTLocalizedString("BookImageRefused").arg(QFileInfo(path).fileName(), ZTLocalizedString("BookImageDriveSilent")));
        return 0;
    }
    int inserted = 0;
    for (const BookPageImages::Picture& picture : *pictures) {
        // A picture that is not ok is reported by name and skipped; the rest still go in, in
        // order.
        if (!picture.ok()) {
            emit pictureRefused(ZTLocalizedString("BookImageRefused").arg(picture.name, picture.error));
            continue;
        }
        insertImageWithResize(picture);
        ++inserted;
    }
    return inserted;
}

QMap<QString, QByteArray> ZTImageTextView::usedAttachments() const {
    QMap<QString, QByteArray> used;
    // Pictures deleted from the text stay in m_attachments; only names the document still uses are
    // answered.
    for (const QString& name : BookPageDocument::imageNames(*document()))
        if (m_attachments.contains(name))
            used.insert(name, m_attachments.value(name));
    return used;
}

QImage ZTImageTextView::image() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image);
    return image;
}

bool ZTImageTextView::canInsertFromMimeData(const QMimeData* source) const {
    if (isPdfOnly(source))
        return false;
    // URLs and images are accepted even where the base text edit would refuse them;
    // insertFromMimeData decides what becomes of them.
    return source->hasUrls() || source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void ZTImageTextView::insertFromMimeData(const QMimeData* source) {
    // Tried first, so text copied between page views keeps its pictures; a bad fragment falls
    // through to the other formats.
    if (source->hasFormat(kPageFragmentType) && insertPageFragment(source->data(kPageFragmentType)))
        return;
    if (source->hasUrls()) {
        QStringList files;
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        // Local files end the paste even when none is an acceptable picture; URLs with no local
        // file fall through to the formats below.
        if (!files.isEmpty()) {
            insertImageFiles(files);
            return;
        }
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        const BookPageImages::Picture picture = BookPageImages::fromImage(image);
        // A null image is dropped silently; a real image that cannot be made a picture is
        // reported.
        if (picture.ok())
            insertImageWithResize(picture);
        else if (!image.isNull())
            emit pictureRefused(ZTLocalizedString("BookImageRefused").arg(picture.name, picture.error));
        return;
    }
    // Reached with PDF and no text, URLs or image; any HTML that came with it is dropped too.
    if (isPdfOnly(source))
        return;
    // HTML is used only when the view accepts rich text; otherwise the plain text below is pasted.
    if (source->hasHtml() && acceptRichText()) {
        textCursor().insertFragment(withoutPictures(source->html()));
        ensureCursorVisible();
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}
