#pragma once
// A movie book's folder: the page list (book.plist), the book's metadata
// (metadata.plist), the page packages and thumbnails under rtfd/, the grabbed
// frames under shots/ and the html/ folders. No widget here: the pane shows what
// this class keeps and asks it to save.
//
// Every write is atomic and every failure is reported (answer false plus a message
// naming the file), so the pane can tell the user instead of losing edits quietly.
// A page list or metadata file that exists but cannot be read is never written
// over: it is kept beside the book as "<name>.damaged" first.

#include "platform/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

class BookFolder {
public:
    explicit BookFolder(const QString& path);

    QString path() const { return m_path; }

    // Creates the missing sub-folders, reads the page list and the metadata (writing
    // metadata.plist with the defaults when it is missing) and adds one page to a book
    // without pages. Answers false when anything could not be read or written; the
    // messages are in errors() and the book is still usable.
    bool open();
    QStringList errors() const { return m_errors; }

    // ---- pages ----
    int pageCount() const { return int(m_pages.size()); }
    // The page dictionary itself (shared): changing it changes what saveBookList() writes.
    Value page(int index) const { return m_pages.at(size_t(index)); }
    QString pageId(int index) const;
    QString chapterTitle(int index) const;
    void setChapterTitle(int index, const QString& title);  // empty gives "Untitled"
    QString contentPath(int index) const;  // rtfd/<ID>.rtfd
    QString thumbPath(int index) const;    // rtfd/<ID>.jpg, whether or not it exists

    // Appends a page with an empty page package; false (and `error`) when the package
    // could not be written, and then the list is left as it was.
    bool addPage(QString* error = nullptr);
    // Removes the pages from the list and their thumbnails (the packages stay).
    void removePages(const QList<int>& indexes);
    // Moves the pages at `indexes` so they stand together, in their order, before the
    // page that was at `to` (or at the end when `to` is the page count).
    void movePages(const QList<int>& indexes, int to);
    // The order of `count` items after such a move, as old indexes.
    static QList<int> orderAfterMove(int count, const QList<int>& indexes, int to);

    bool saveBookList(QString* error = nullptr);

    // ---- metadata ----
    static const QStringList& metadataKeys();  // title, creator, publisher, copyright, date, genre, description
    static Value defaultMetadata();
    Value metadata() const { return m_metadata; }
    // Whether metadata.plist could be read (or was created); false when it is damaged.
    bool metadataReadable() const { return m_metadataReadable; }
    void setMetadata(const Value& metadata) {
        m_metadata = metadata;
        m_metadataUnwritten = true;
    }
    // Writes metadata.plist, recreating it when it went missing.
    bool saveMetadata(QString* error = nullptr);

    // Whether the page list or the metadata changed since they were last written (what
    // open() makes up for itself is no change of the user's).
    bool holdsUnwrittenChanges() const { return m_listUnwritten || m_metadataUnwritten; }

    QString bookListPath() const;
    QString metadataPath() const;
    QString coverPath() const;

private:
    void renumber();
    void setAside(const QString& file);

    QString m_path;
    Value m_pages = Value::array();
    Value m_metadata = defaultMetadata();
    bool m_metadataReadable = true;
    bool m_listUnwritten = false;
    bool m_metadataUnwritten = false;
    QStringList m_errors;
};
