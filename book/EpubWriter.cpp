/*
 * Builds an EPUB 2.0 archive in memory from a book snapshot and writes it through a temporary file
 * beside the destination. write() collects the archive entries in a fixed order: mimetype,
 * container, the package document and table of contents (reserved empty and filled last), the
 * cover page and cover image, one XHTML section per page, and then the pictures. Pages are read on
 * the calling thread and their pictures named, makePictures then reads, fits and encodes those
 * pictures on several threads, and the pages are written again with each picture's address.
 * Cancellation is polled between steps through a shared atomic flag, and progress is reported as
 * string-table keys with percentages rising from 10 to 100.
 */
#include "book/EpubWriter.h"

#include "book/BookFolder.h"
#include "book/BookImages.h"
#include "book/BookPageDocument.h"
#include "book/XhtmlPageWriter.h"

#include "platform/AtomicFile.h"
#include "platform/LeftoverFiles.h"
#include "platform/SafeFile.h"
#include "platform/ThreadName.h"
#include "utilities/ZTFunctions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTextDocument>
#include <QThread>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs the text through XhtmlPageWriter::xmlSafe and then Qt's HTML escaping of <, >, & and double
// quotes, so the result can go inside elements and inside the double-quoted attributes used
// throughout this file.
QString escaped(const QString& text) {
    return XhtmlPageWriter::xmlSafe(text).toHtmlEscaped();
}

// A picture name reduced to letters, digits, "-" and "_", so it is the same in the
// manifest, the page and the archive, and needs no encoding in an address.
QString sanitisedBase(const QString& name) {
    // Keeps only the ASCII letters, digits, "-" and "_" of the name without its last suffix, cut
    // to 40 characters. For example "Mon été 2.final.png" becomes "Mont2final", and "été.png"
    // leaves nothing and becomes "image". Two names can reduce to the same base, so write() puts
    // the page number and a per-page counter in front of it.
    QString base;
    for (const QChar c : QFileInfo(name).completeBaseName())
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            base.append(c);
    return base.left(40).isEmpty() ? QStringLiteral("image") : base.left(40);
}

// One archive member: its path inside the archive and its whole contents, held in memory until
// writeArchive runs.
struct Entry {
    QString name;
    QByteArray bytes;
};

// A null flag means the export cannot be cancelled.
bool cancelled(const std::atomic_bool* cancel) { return cancel && cancel->load(); }

}  // namespace

// Metadata that cannot be read counts as an empty dictionary. The title falls back to `untitled`
// only when it is blank after trimming, and a non-blank title is kept untrimmed. Pages are listed
// in the folder's order, each with its content path and chapter title.
EpubBook EpubBook::fromFolder(const BookFolder& folder, const QString& untitled) {
    EpubBook book;
    book.identifier = ZTUUID();
    const Value meta = folder.metadataReadable() ? folder.metadata() : Value::dict();
    book.title = meta["title"].toString().trimmed().isEmpty() ? untitled : meta["title"].toString();
    book.metadata = meta.deepCopy();
    book.coverPath = folder.coverPath();
    for (int i = 0; i < folder.pageCount(); ++i)
        book.pages.append({folder.contentPath(i), folder.chapterTitle(i)});
    return book;
}

namespace EpubWriter {

// For example "Book.EPUB" is kept as it is because the suffix is compared in lower case, while
// "Book" and "Book.txt" become "Book.epub" and "Book.txt.epub".
QString destinationFor(const QString& chosen) {
    return QFileInfo(chosen).suffix().toLower() == QLatin1String("epub") ? chosen : chosen + QStringLiteral(".epub");
}

// Only a lower-case ".png" ending gives PNG, and every other name is labelled JPEG. The names
// exportImage gives always end in lower-case ".jpg" or ".png", so both cases are met.
QString imageMimeType(const QString& name) {
    return name.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

// Points reading systems at OEBPS/content.opf, which is the path write() gives the package
// document.
QByteArray containerXml() {
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n\t<rootfiles>\n\t\t<rootfile "
           "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\" />\n\t</rootfiles>\n"
           "</container>";
}

// Builds the metadata, manifest and spine as separate strings and joins them inside the package
// and guide. The manifest lists the ncx, the cover page, sections numbered from 1, the pictures in
// the given order as img1, img2, …, and finally the cover image, which is always declared as PNG.
// The spine starts with the cover marked non-linear. For example, pageCount 2 with imageNames
// {"a.jpg"} gives items section1, section2 and img1 with the media type image/jpeg.
QByteArray packageDocument(const EpubBook& book, int pageCount, const QStringList& imageNames) {
    QString metadata;
    // An empty value writes a self-closing element instead of an empty pair. Values are escaped;
    // element names are not.
    auto line = [&metadata](const QString& element, const QString& value) {
        metadata += value.isEmpty() ? QStringLiteral("\t\t<dc:%1 />\n").arg(element)
                                    : QStringLiteral("\t\t<dc:%1>%2</dc:%1>\n").arg(element, escaped(value));
    };
    auto optional = [&](const char* key, const QString& element) {
        if (book.metadata.contains(QString::fromLatin1(key)))
            line(element, book.metadata[key].toString());
    };
    line(QStringLiteral("title"), book.title);
    optional("creator", QStringLiteral("creator"));
    optional("publisher", QStringLiteral("publisher"));
    optional("copyright", QStringLiteral("rights"));
    // Written in the calendar and digits of the format itself, whatever the user's
    // locale; a missing date is left out rather than written empty.
    const QDateTime date = book.metadata["date"].toDate();
    // The stored moment is turned to local time before its date is taken, so the day written is
    // the local calendar day.
    if (date.isValid())
        line(QStringLiteral("date"), date.toLocalTime().date().toString(Qt::ISODate));
    // The id "bookid" is the one the package's unique-identifier attribute names. The identifier
    // and the language are written even when they are empty.
    metadata += QStringLiteral("\t\t<dc:identifier id=\"bookid\">%1</dc:identifier>\n").arg(escaped(book.identifier));
    metadata += QStringLiteral("\t\t<dc:language>%1</dc:language>\n").arg(escaped(book.language));
    optional("genre", QStringLiteral("type"));
    optional("description", QStringLiteral("description"));

    QString manifest = QStringLiteral(
        "\t\t<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
        "\t\t<item id=\"cover\" href=\"cover.html\" media-type=\"application/xhtml+xml\"/>\n");
    QString spine = QStringLiteral("\t\t<itemref idref=\"cover\" linear=\"no\"/>\n");
    for (int k = 1; k <= pageCount; ++k) {
        manifest += QStringLiteral("\t\t<item id=\"section%1\" href=\"section%1.html\" media-type=\"application/xhtml+xml\"/>\n")
                        .arg(k);
        spine += QStringLiteral("\t\t<itemref idref=\"section%1\"/>\n").arg(k);
    }
    int counter = 0;
    for (const QString& name : imageNames)
        manifest += QStringLiteral("\t\t<item id=\"img%1\" href=\"images/%2\" media-type=\"%3\"/>\n")
                        .arg(QString::number(++counter), escaped(name), imageMimeType(name));
    manifest += QStringLiteral("\t\t<item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\"/>\n");

    const QString opf =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" unique-identifier=\"bookid\" version=\"2.0\">\n") +
        QStringLiteral("\t<metadata>\n") + metadata +
        QStringLiteral("\t\t<meta name=\"cover\" content=\"cover-image\" />\n\t</metadata>\n") +
        QStringLiteral("\t<manifest>\n") + manifest + QStringLiteral("\t</manifest>\n") +
        QStringLiteral("\t<spine toc=\"ncx\">\n") + spine + QStringLiteral("\t</spine>\n") +
        QStringLiteral(" \t<guide>\n\t\t<reference href=\"cover.html\" type=\"cover\" title=\"Cover\"/>\n\t</guide>\n</package>");
    return opf.toUtf8();
}

// The cover is navpoint 1, and page k is navpoint k + 1 pointing at sectionk.html, so playOrder
// runs without gaps. For example, two pages give navpoints 1, 2 and 3 with sources cover.html,
// section1.html and section2.html. Depth is fixed at 1 and both page counts at 0.
QByteArray tableOfContents(const EpubBook& book) {
    QString nav = QStringLiteral(
        "\t\t<navPoint id=\"navpoint-1\" playOrder=\"1\">\n\t\t\t<navLabel>\n\t\t\t\t<text>Cover</text>\n"
        "\t\t\t</navLabel>\n\t\t\t<content src=\"cover.html\" />\n\t\t</navPoint>\n");
    for (int k = 1; k <= book.pages.size(); ++k)
        nav += QStringLiteral(
                   "\t\t\t<navPoint id=\"navpoint-%1\" playOrder=\"%1\">\n\t\t\t\t<navLabel>\n\t\t\t\t\t<text>%2</text>\n"
                   "\t\t\t\t</navLabel>\n\t\t\t\t<content src=\"section%3.html\" />\n\t\t\t</navPoint>\n")
                   .arg(QString::number(k + 1), escaped(book.pages.at(k - 1).chapterTitle), QString::number(k));
    const QString ncx =
        QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
                       "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
                       "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n") +
        QStringLiteral("\t<head>\n\t\t<meta name=\"dtb:uid\" content=\"%1\" />\n\t\t<meta name=\"dtb:depth\" content=\"1\" />\n"
                       "\t\t<meta name=\"dtb:totalPageCount\" content=\"0\" />\n"
                       "\t\t<meta name=\"dtb:maxPageNumber\" content=\"0\" />\n\t</head>\n")
            .arg(escaped(book.identifier)) +
        QStringLiteral("\t<docTitle>\n\t\t<text>%1</text>\n\t</docTitle>\n").arg(escaped(book.title)) +
        QStringLiteral("\t<navMap>\n") + nav + QStringLiteral("\t</navMap>\n</ncx>");
    return ncx.toUtf8();
}

// The escaped title serves as the page title and as the image's alt text. The image path matches
// the OEBPS/images/cover.png entry that write() adds.
QByteArray coverPage(const QString& title) {
    const QString t = escaped(title);
    return (QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                           "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                           "\n<head>\n<title>%1</title>\n</head>\n<body>\n<div id=\"cover-image\" style=\"text-align:center\">"
                           "\n<img src=\"images/cover.png\" alt=\"%1\"/>\n</div>\n</body>\n</html>")
                .arg(t))
        .toUtf8();
}

namespace {

// Reads, fits and encodes one picture of a page. JPEG pictures stay JPEG; every
// other kind (TIFF, GIF, JPEG 2000, …) becomes PNG, which keeps transparency and
// which every reading system shows.
bool exportImage(const QString& path, const QString& baseName, Entry* entry, QString* error) {
    // A null image ends the work here, with whatever error BookImages::load left. The caller turns
    // a picture that was not made into a warning.
    QImage image = BookImages::load(path, error);
    if (image.isNull())
        return false;
    // The image is scaled only when the fitted size differs from the original, and then to exactly
    // that size.
    const QSize fitted = BookImages::fittedSize(image.size());
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The kind is judged by the path's suffix in any case, not by the decoded contents. For
    // example "shot.JPEG" gives base + ".jpg" and "shot.tif" gives base + ".png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    entry->name = baseName + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    // The buffer writes into entry->bytes itself, so whatever the writer encodes becomes the
    // entry's contents.
    QBuffer buffer(&entry->bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(95);
    // JPEG has no alpha channel, so the image is first converted to 32-bit RGB. PNG receives the
    // image in its own format.
    if (!writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB32) : image)) {
        if (error)
            *error = QStringLiteral("The picture %1 could not be encoded: %2").arg(path, writer.errorString());
        return false;
    }
    return true;
}

// Marks the result Failed with the message, and returns false so a bool function can end with it
// in one statement.
bool fail(Result* result, const QString& error) {
    result->outcome = Outcome::Failed;
    result->error = error;
    return false;
}

QString zipError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

// Writes the entries into a new archive at `path`: mimetype first and stored, the
// rest deflated, in the order given.
bool writeArchive(const QString& path, const std::vector<Entry>& entries, QString* error) {
    int code = 0;
    // ZIP_TRUNCATE empties a file that already exists at the path. When opening fails there is no
    // archive handle, so the error code is turned into text through a zip_error_t that is
    // initialised and released here.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        *error = QStringLiteral("Could not create %1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&zerror)));
        zip_error_fini(&zerror);
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // With freep 0 the source reads the entry's bytes without taking them over, and libzip
        // reads sources only at zip_close. That is why `entries` must stay alive and unchanged
        // until the close below.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // zip_file_add takes over the source only when it succeeds, so a failed add frees the
        // source here. A null source skips the add and reports the archive's error.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            *error = QStringLiteral("Could not add %1 to %2: %3").arg(entry.name, path, zipError(archive));
            // zip_discard abandons the archive without writing it. After any failure, write()
            // removes the temporary path.
            zip_discard(archive);
            return false;
        }
        // Entry 0 is the mimetype, which EPUB requires to come first and uncompressed. write()
        // always pushes it first.
        const zip_int32_t method = i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) < 0) {
            *error = QStringLiteral("Could not add %1 to %2: %3").arg(entry.name, path, zipError(archive));
            zip_discard(archive);
            return false;
        }
    }
    // The archive reaches the disk only at zip_close. If the close fails the handle is still open
    // and must be discarded.
    if (zip_close(archive) < 0) {
        *error = QStringLiteral("Could not write %1: %2").arg(path, zipError(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// For example, /books/My.epub gives /books/.My.epub.<marker>-123456.part: the leading dot hides
// it, and keeping it in the same folder lets the final rename replace the destination in place. A
// new number below 1000000 is drawn while a file by that name exists.
QString temporaryPathBeside(const QString& destination) {
    const QFileInfo info(destination);
    QString path;
    do {
        path = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + LeftoverFiles::kTemporaryMarker +
               QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate() % 1000000) + QStringLiteral(".part");
    } while (QFileInfo::exists(path));
    return path;
}

}  // namespace

namespace {

// A picture of a page: named while the pages are read, made (read, fitted, encoded) after.
struct Picture {
    // page is the 1-based page number and name the picture's name in the page. path is its
    // attachment file, and an empty path is never read. base is the archive name without its
    // suffix. entry and error are filled by exportImage, and made is true only when encoding
    // succeeded.
    int page = 0;
    QString name, path, base;
    Entry entry;
    QString error;
    bool made = false;
};

// Makes the pictures on several threads at once (reading, fitting and encoding them is
// nearly all of an export's time); every thread is joined before it returns.
void makePictures(std::vector<Picture>& pictures, const std::atomic_bool* cancel) {
    // Every thread takes its next index from this shared counter, so each picture is made by
    // exactly one thread and no two threads touch the same Picture.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Once cancel is set, threads stop taking pictures, and pictures that were not reached
        // keep made == false.
        for (size_t i = next++; i < pictures.size() && !cancelled(cancel); i = next++) {
            Picture& p = pictures[i];
            p.made = !p.path.isEmpty() && exportImage(p.path, p.base, &p.entry, &p.error);
        }
    };
    // The calling thread works as well, so there is one helper fewer than the thread count. For
    // example, 10 pictures with an ideal count of 8 give 7 helpers, 3 pictures give 2, and no
    // pictures give 0. The max keeps the count at least 1 when idealThreadCount reports less.
    const size_t helpers = std::min<size_t>(pictures.size(), std::max(1, QThread::idealThreadCount())) - (pictures.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back([&work] { ThreadName::set("EpubPictures"); work(); });
    work();
    for (std::thread& t : threads)
        t.join();
}

}  // namespace

// Runs the whole export on the calling thread, apart from making the pictures. Each return leaves
// the outcome Failed (the default, or set by fail), Cancelled (set by stopped), or Finished at the
// very end. Only a Finished result has replaced the destination.
Result write(const EpubBook& book, const QString& chosen, const std::atomic_bool* cancel, const Progress& progress) {
    Result result;
    // A chosen file that is a link is replaced through it: the book goes where the link
    // leads, and a link that leads nowhere is not written.
    QString unreachable;
    const QString destination = AtomicFile::writeTarget(chosen, &unreachable);
    if (destination.isEmpty()) {
        fail(&result, unreachable);
        return result;
    }
    auto report = [&progress](const char* key, int percent) {
        if (progress)
            progress(key, percent);
    };
    // Checks the flag and marks the result Cancelled, so every `if (stopped()) return result;`
    // hands back a Cancelled result.
    auto stopped = [&]() {
        if (!cancelled(cancel))
            return false;
        result.outcome = Outcome::Cancelled;
        return true;
    };

    std::vector<Entry> entries;
    // The mimetype must stay the first entry, because writeArchive stores index 0 uncompressed.
    entries.push_back({QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")});
    report("BookGeneratingBase", 10);
    report("BookCreatingMIME", 20);
    if (stopped())
        return result;
    entries.push_back({QStringLiteral("META-INF/container.xml"), containerXml()});
    report("BOOKCreatingContainer", 30);
    if (stopped())
        return result;
    report("BookCreatingMeta", 40);

    // The cover is read, up to the document size limit, before any page work. A cover that cannot
    // be read fails the whole export.
    const SafeFile::ReadResult cover = SafeFile::read(book.coverPath, SafeFile::kDocumentLimit);
    if (!cover.ok()) {
        fail(&result, cover.error);
        return result;
    }
    // Filled in below, once the pictures are known.
    const size_t opfIndex = entries.size();
    // content.opf and toc.ncx sit at opfIndex and opfIndex + 1. The order of these pushes is what
    // lets both be filled by index later.
    entries.push_back({QStringLiteral("OEBPS/content.opf"), {}});
    entries.push_back({QStringLiteral("OEBPS/toc.ncx"), {}});
    entries.push_back({QStringLiteral("OEBPS/cover.html"), coverPage(book.title)});
    entries.push_back({QStringLiteral("OEBPS/images/cover.png"), cover.bytes});
    report("BooKCreatingCover", 50);
    if (stopped())
        return result;

    // The pages are read and their pictures named first; the pictures (reading, fitting
    // and encoding them is nearly all of an export's time) are then made on several
    // threads at once; the pages are written last, with the address of each picture made.
    std::vector<Picture> pictures;
    std::vector<std::unique_ptr<QTextDocument>> documents;
    std::vector<QMap<QString, size_t>> pagePictures;  // per page: picture name -> index in pictures
    for (int k = 1; k <= book.pages.size(); ++k) {
        const EpubBook::Page& page = book.pages.at(k - 1);
        auto document = std::make_unique<QTextDocument>();
        // An unreadable page is exported empty, as the pane shows it. Its pictures are
        // taken from their files below, not decoded with the page.
        BookPageDocument::readWithoutPictures(page.package, document.get());
        QMap<QString, size_t> named;
        // This first write only serves to learn the picture names the page refers to, and the
        // XHTML it returns is not kept. Each new name is recorded once per page with its index in
        // `pictures` and a base such as "page3-2-photo" (page 3, second distinct picture). The
        // callback returns an empty address.
        XhtmlPageWriter::write(*document, book.title, [&](const QString& name) -> QString {
            if (!named.contains(name)) {
                named.insert(name, pictures.size());
                Picture picture;
                picture.page = k;
                picture.name = name;
                // The same name on two pages gives two Pictures, each read from its own page's
                // attachment.
                picture.path = BookPageDocument::attachmentPath(page.package, name);
                picture.base = QStringLiteral("page%1-%2-%3").arg(QString::number(k), QString::number(named.size()),
                                                                  sanitisedBase(name));
                pictures.push_back(std::move(picture));
            }
            return QString();
        });
        documents.push_back(std::move(document));
        pagePictures.push_back(std::move(named));
        if (stopped())
            return result;
    }
    // All picture work happens here, after every page was read. When this returns, every helper
    // thread has finished.
    makePictures(pictures, cancel);
    if (stopped())
        return result;

    std::vector<Entry> images;
    for (int k = 1; k <= book.pages.size(); ++k) {
        const QMap<QString, size_t>& named = pagePictures[size_t(k - 1)];
        // Limits each missing picture to one warning per page, however often the page refers to
        // it.
        QSet<QString> warned;
        const auto imageHref = [&](const QString& name) -> QString {
            // Looks the name up in this page's map, which the first write of the same document
            // built.
            Picture& p = pictures[named.value(name)];
            if (p.made)
                return QStringLiteral("images/") + p.entry.name;
            if (!warned.contains(name)) {
                warned.insert(name);
                // A picture that failed while being made gives its own error. One with no error
                // recorded, such as a picture with no attachment path, gets a generic message
                // naming the page.
                result.warnings << (p.error.isEmpty() ? QStringLiteral("The picture %1 of page %2 is missing.")
                                                            .arg(name, QString::number(k))
                                                      : p.error);
            }
            return QString();
        };
        // The section is written with the addresses of the pictures that were made. A picture that
        // was not made gets an empty address.
        entries.push_back({QStringLiteral("OEBPS/section%1.html").arg(k),
                           XhtmlPageWriter::write(*documents[size_t(k - 1)], book.title, imageHref)});
    }
    for (Picture& p : pictures) {
        if (!p.made)
            continue;
        // The OEBPS/images/ prefix is added only after every section was written, because
        // imageHref returns "images/" plus the unprefixed name.
        p.entry.name = QStringLiteral("OEBPS/images/") + p.entry.name;
        images.push_back(std::move(p.entry));
    }
    report("BookCreatingData", 60);

    // Sorting by name gives the archive and the manifest the same picture order. imageNames then
    // strips the prefix back off, giving the href used in the manifest.
    std::sort(images.begin(), images.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    QStringList imageNames;
    for (const Entry& image : images)
        imageNames << image.name.mid(QStringLiteral("OEBPS/images/").size());
    report("BookArrangeImage", 70);
    if (stopped())
        return result;
    // The picture names are known now, so the placeholder reserved for the package document gets
    // its contents.
    entries[opfIndex].bytes = packageDocument(book, int(book.pages.size()), imageNames);
    report("BookCreatingOPF", 80);
    if (stopped())
        return result;
    entries[opfIndex + 1].bytes = tableOfContents(book);
    report("BookCreatingTOC", 90);
    if (stopped())
        return result;
    // The final order is mimetype, container, package document, table of contents, cover page,
    // cover image, the sections in page order, and then the pictures sorted by name.
    for (Entry& image : images)
        entries.push_back(std::move(image));

    report("BookCreatingEPUB", 95);
    // Everything is held in memory up to this point, and only now is anything written to disk.
    const QString temporary = temporaryPathBeside(destination);
    QString error;
    if (!writeArchive(temporary, entries, &error)) {
        QFile::remove(temporary);
        fail(&result, error);
        return result;
    }
    // A cancel that arrives while the archive was being written still discards it, leaving the
    // destination untouched.
    if (stopped()) {
        QFile::remove(temporary);
        return result;
    }
    // Renaming the finished temporary file is the only step that changes the destination. If it
    // fails, the temporary file is removed and the destination is not replaced.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(temporary);
        fail(&result, QStringLiteral("Could not replace %1.").arg(destination));
        return result;
    }
    report("BookCreatingFinished", 100);
    result.outcome = Outcome::Finished;
    return result;
}

}  // namespace EpubWriter
