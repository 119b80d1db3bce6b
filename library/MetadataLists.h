#pragma once
// The studio, genre and video-kind names the metadata pop-ups and menus offer, kept in
// the library's Metadata.plist. This is the file's one owner: the preference page and
// both inspectors go through it, so a genre appended by an inspector while the page is
// open is never lost to the page's own copy.
//
// The file is read once; every change is written first (atomically) and only then
// announced, so a failed write never leaves the records renamed and the list not. A
// file that cannot be read is kept beside itself as "Metadata.plist.damaged" and the
// lists start from the defaults: the user's bytes are never written over.
#include <QString>
#include <QStringList>

#include <functional>

class MetadataLists {
public:
    enum class List { Studio, Genre, VideoKind };

    // Why a name cannot be stored.
    enum class NameCheck {
        Ok,
        Empty,      // empty or only white space
        NoValue,    // "-------": the pop-ups' "no change" entry
        Comma,      // "," or a line break would split the comma-separated stores
        Duplicate,  // equal, ignoring case, to another entry
    };

    // The owner of ZTCurrentMetadataPath(), read on first use.
    static MetadataLists& shared();
    // Forgets what was read (the library folder changed, or a test starts afresh).
    static void resetShared();

    explicit MetadataLists(const QString& path);

    QString path() const { return m_path; }
    QStringList list(List which) const;
    QStringList studios() const { return list(List::Studio); }
    QStringList genres() const { return list(List::Genre); }
    QStringList videoKinds() const { return list(List::VideoKind); }
    // Set when the file was found damaged at load (and kept aside); empty otherwise.
    QString loadProblem() const {
        ensureLoaded();
        return m_loadProblem;
    }

    // A trimmed name checked against every entry of `current`, ignoring case. A rename checks
    // against the whole list, the edited row included, so a change of case alone is a duplicate.
    static NameCheck checkName(const QStringList& current, const QString& name);
    // The one rule for a name kept in a comma-separated store (the lists here and the
    // movies' keywords): not empty after trimming, not "-------", no comma or line break.
    static bool isStorableName(const QString& name) { return checkName({}, name) == NameCheck::Ok; }
    // A comma or any line break (also U+2028, U+2029, U+0085): it would split the store.
    static bool holdsSeparator(const QString& name);

    // The first of base, "base (1)" ... "base (n-1)" not yet in the list, else "base (n)".
    static QString generateUniqueItemInArray(const QStringList& list, const QString& base);

    // Each change writes the file first; on failure nothing changes, `error` says why and
    // nothing is posted. On success ZTUpdateMetadata is posted (and ZTChangedStudio /
    // ZTChangedGenre with [old, new] for a rename, before it).
    bool append(List which, const QString& name, QString* error = nullptr);
    bool rename(List which, int row, const QString& newName, QString* error = nullptr);
    bool remove(List which, const QList<int>& rows, QString* error = nullptr);
    // An inspector's lookup brought a genre: appended when no entry equals it ignoring case.
    bool appendGenreIfMissing(const QString& genre, QString* error = nullptr);

    // Re-reads the file (another program wrote it, or the library moved).
    void reload();

private:
    void ensureLoaded() const;
    bool write(const QStringList& studio, const QStringList& genre, const QStringList& kind, QString* error);
    QStringList& ref(List which) const;

    QString m_path;
    mutable bool m_loaded = false;
    mutable QStringList m_studio, m_genre, m_videoKind;
    mutable QString m_loadProblem;
};
