/*
 * Keeps a book folder's page list and metadata in memory and moves them to and from book.plist and
 * metadata.plist. open() comes first: it creates the sub-folders, loads and filters the pages,
 * lays stored metadata over the defaults, copies unreadable files aside and gives an empty book
 * one page. Every change to the list's pages or order goes through renumber(), which rewrites each
 * page's PageIndex and marks the list unwritten. The save methods clear their flag only when the
 * write succeeds, and failures during open() collect in m_errors instead of stopping it.
 */
#include "book/BookFolder.h"

#include "book/BookPageDocument.h"

#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// Keys of book.plist: the root dictionary holds the page array under kBook, and each page
// dictionary holds the other four.
const QString kBook = QStringLiteral("Book");
const QString kId = QStringLiteral("ID");
const QString kIsChapter = QStringLiteral("IsChapter");
const QString kChapterTitle = QStringLiteral("ChapterTitle");
const QString kPageIndex = QStringLiteral("PageIndex");
}  // namespace

// cleanPath drops a trailing slash, so "/books/a/" becomes "/books/a" and the paths built below
// with a leading "/" get no doubled slash.
BookFolder::BookFolder(const QString& path) : m_path(QDir::cleanPath(path)) {}

QString BookFolder::bookListPath() const { return m_path + QStringLiteral("/book.plist"); }
QString BookFolder::metadataPath() const { return m_path + QStringLiteral("/metadata.plist"); }
QString BookFolder::coverPath() const { return m_path + QStringLiteral("/cover.png"); }

const QStringList& BookFolder::metadataKeys() {
    static const QStringList keys{QStringLiteral("title"),     QStringLiteral("creator"), QStringLiteral("publisher"),
                                  QStringLiteral("copyright"), QStringLiteral("date"),    QStringLiteral("genre"),
                                  QStringLiteral("description")};
    return keys;
}

// Each metadata key maps to an empty string except date, which gets the current date and time.
Value BookFolder::defaultMetadata() {
    Value meta = Value::dict();
    for (const QString& key : metadataKeys())
        meta.set(key, key == QLatin1String("date") ? Value(QDateTime::currentDateTime()) : Value(QString()));
    return meta;
}

void BookFolder::setAside(const QString& file) {
    if (!AtomicFile::keepCopy(file, file + QStringLiteral(".damaged")))
        m_errors << QStringLiteral("Could not keep a copy of the unreadable file %1.").arg(file);
}

bool BookFolder::open() {
    m_errors.clear();
    // Cleared first so a second open() reads the list anew instead of adding to the pages already
    // held.
    m_pages = Value::array();
    QDir dir(m_path);
    if (!dir.exists() && !QDir().mkpath(m_path))
        m_errors << QStringLiteral("Could not create the book folder %1.").arg(m_path);
    // Created relative to the book folder; mkpath answers true for a folder that already exists.
    for (const char* sub : {"shots", "rtfd", "html", "html/images"})
        if (!dir.mkpath(QString::fromLatin1(sub)))
            m_errors << QStringLiteral("Could not create the folder %1.").arg(dir.filePath(QString::fromLatin1(sub)));

    const Plist::ReadResult list = Plist::readFile(bookListPath());
    // Only dictionaries with a non-empty ID are kept; other entries are dropped without a message,
    // and the next saved list lacks them.
    if (list.ok() && list.value[kBook].isArray()) {
        const Value pages = list.value[kBook];
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages.at(i).isDict() && !pages.at(i)[kId].toString().isEmpty())
                m_pages.append(pages.at(i));
    } else if (!list.fileMissing) {
        m_errors << QStringLiteral("The page list %1 could not be read: %2")
                        .arg(bookListPath(), list.ok() ? QStringLiteral("no page array") : list.error);
        setAside(bookListPath());
    }
    renumber();

    const Plist::ReadResult meta = Plist::readFile(metadataPath());
    // Stored values are laid over the defaults, so a key missing from the file gets its default
    // and keys outside metadataKeys() are kept as well.
    m_metadata = defaultMetadata();
    m_metadataReadable = true;
    if (meta.ok() && meta.value.isDict()) {
        for (const QString& key : meta.value.keys())
            m_metadata.set(key, meta.value[key]);
    } else if (meta.fileMissing) {
        QString error;
        if (!saveMetadata(&error))
            m_errors << error;
    } else {
        // Marks the metadata as damaged so saveMetadata() refuses to overwrite the file unless its
        // .damaged copy exists.
        m_metadataReadable = false;
        m_errors << QStringLiteral("The book's metadata %1 could not be read: %2")
                        .arg(metadataPath(), meta.ok() ? QStringLiteral("not a dictionary") : meta.error);
        setAside(metadataPath());
    }

    if (m_pages.isEmpty()) {
        QString error;
        if (!addPage(&error))
            m_errors << error;
    }
    // renumber() and the added page set these flags; what open() makes up itself counts as no
    // change of the user's.
    m_listUnwritten = false;
    m_metadataUnwritten = false;
    return m_errors.isEmpty();
}

QString BookFolder::pageId(int index) const { return page(index)[kId].toString(); }
QString BookFolder::chapterTitle(int index) const { return page(index)[kChapterTitle].toString(); }

void BookFolder::setChapterTitle(int index, const QString& title) {
    // page() hands back the shared dictionary, so this set edits the list entry itself.
    page(index).set(kChapterTitle, title.isEmpty() ? ZTLocalizedString("Untitled") : title);
    m_listUnwritten = true;
}

QString BookFolder::contentPath(int index) const {
    return m_path + QStringLiteral("/rtfd/") + pageId(index) + QStringLiteral(".rtfd");
}

QString BookFolder::thumbPath(int index) const {
    return m_path + QStringLiteral("/rtfd/") + pageId(index) + QStringLiteral(".jpg");
}

void BookFolder::renumber() {
    // Every change of the list's pages or their order ends here.
    m_listUnwritten = true;
    // PageIndex is 1-based: the first page gets 1.
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages.at(i).set(kPageIndex, Value(int(i + 1)));
}

bool BookFolder::addPage(QString* error) {
    const QString id = ZTUUID();
    const QString package = m_path + QStringLiteral("/rtfd/") + id + QStringLiteral(".rtfd");
    // The package is written before the list grows, so a failed write leaves the page list as it
    // was.
    if (!BookPageDocument::writeEmpty(package, error))
        return false;
    m_pages.append(Value::dict({{kId, id},
                                {kIsChapter, false},
                                {kChapterTitle, ZTLocalizedString("Untitled")},
                                {kPageIndex, int(m_pages.size() + 1)}}));
    renumber();
    return true;
}

void BookFolder::removePages(const QList<int>& indexes) {
    // Sorted, without duplicates and walked from the highest index down, so each removal leaves
    // the indexes still to come in place; {3,1,3} removes 3 and then 1. Out-of-range indexes are
    // skipped, and only the thumbnail file is deleted.
    QList<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it < 0 || *it >= pageCount())
            continue;
        QFile::remove(thumbPath(*it));
        m_pages.removeAt(size_t(*it));
    }
    renumber();
}

// Example: count 5, indexes {3,1}, to 2 gives rest [0,2,4] and insertAt 1, where old page 2
// stands, so the order is [0,1,3,2,4]. Invalid and repeated indexes are ignored, and the moved
// pages keep ascending order however they were passed.
QList<int> BookFolder::orderAfterMove(int count, const QList<int>& indexes, int to) {
    QList<int> moved;
    for (int i : indexes)
        if (i >= 0 && i < count && !moved.contains(i))
            moved << i;
    std::sort(moved.begin(), moved.end());
    // A `to` outside 0 to count is pulled to the nearest end.
    to = std::clamp(to, 0, count);
    QList<int> rest;
    int insertAt = 0;
    for (int i = 0; i < count; ++i) {
        // insertAt counts the unmoved pages before `to`; when `to` is itself a moved page, the
        // block lands before the next unmoved one.
        if (i == to)
            insertAt = int(rest.size());
        if (!moved.contains(i))
            rest << i;
    }
    // The loop stops before i reaches count, so a move to the end is set here.
    if (to == count)
        insertAt = int(rest.size());
    QList<int> order = rest.mid(0, insertAt);
    order << moved << rest.mid(insertAt);
    return order;
}

void BookFolder::movePages(const QList<int>& indexes, int to) {
    const QList<int> order = orderAfterMove(pageCount(), indexes, to);
    Value pages = Value::array();
    for (int i : order)
        pages.append(m_pages.at(size_t(i)));
    m_pages = pages;
    renumber();
}

bool BookFolder::saveBookList(QString* error) {
    // The unwritten flag stays set when the write fails.
    if (!Plist::writeFile(bookListPath(), Value::dict({{kBook, m_pages}}), error))
        return false;
    m_listUnwritten = false;
    return true;
}

bool BookFolder::saveMetadata(QString* error) {
    // Refuses only while a file read as damaged is still there without its .damaged copy; once the
    // copy exists or the file is gone, the write goes ahead.
    if (!m_metadataReadable && QFile::exists(metadataPath()) && !QFile::exists(metadataPath() + QStringLiteral(".damaged"))) {
        if (error)
            *error = QStringLiteral("The unreadable metadata file %1 is kept as it is.").arg(metadataPath());
        return false;
    }
    if (!Plist::writeFile(metadataPath(), m_metadata, error))
        return false;
    m_metadataReadable = true;
    m_metadataUnwritten = false;
    return true;
}
