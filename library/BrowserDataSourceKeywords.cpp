// Keyword, genre and studio changes that reach every movie record of the library.
#include "library/BrowserDataSource.h"

#include "platform/NotificationCenter.h"
#include "utilities/ZTSmallExtensions.h"

namespace {

const QString kKeywords = QStringLiteral("Keywords");
const QString kKeywordsList = QStringLiteral("KeywordsList");

// Keywords are kept sorted in Finder order and joined by "," without spaces.
QString joinedSorted(const QStringList& parts) {
    return ZTArrayExtension::sortedArray(Value(parts), QString()).toStringList().join(QLatin1Char(','));
}

// Calls fn(record) for every movie record of the library.
template <typename Fn>
void forEachRecord(const Value& library, Fn fn) {
    // Only values of the MasterList dictionary are visited. A missing or non-dictionary MasterList
    // visits nothing, and entries that are not dictionaries are skipped.
    const Value master = library.value(QStringLiteral("MasterList"));
    if (!master.isDict()) return;
    for (const auto& entry : *master.dictStorage())
        if (entry.second.isDict()) fn(entry.second);
}

}  // namespace

Value BrowserDataSource::keywords() {
    if (!m_libraryDictionary.isDict()) return Value();
    // The KeywordsList is created empty on first request, so callers get a dictionary they can
    // fill. A library that is not a dictionary answers null instead.
    if (!m_libraryDictionary.contains(kKeywordsList)) m_libraryDictionary.set(kKeywordsList, Value::dict());
    return m_libraryDictionary.value(kKeywordsList);
}

void BrowserDataSource::setKeywords(const Value& dict) {
    // Anything but a dictionary is ignored, so the list is never replaced by another kind of
    // value.
    if (dict.isDict() && m_libraryDictionary.isDict()) m_libraryDictionary.set(kKeywordsList, dict);
}

// The notification object comes in two forms: an [old, new] pair of strings renames one keyword,
// and a dictionary whose keys are keywords removes all of them. Any other object changes no record
// but still refreshes the content pane.
void BrowserDataSource::updateAllKeywords(const Notification& n) {
    const Value& change = n.object;
    if (change.isArray() && change.size() >= 2 && change.at(0).isString() && change.at(1).isString()) {
        const QString oldKeyword = change.at(0).toString();
        const QString newKeyword = change.at(1).toString();
        forEachRecord(m_libraryDictionary, [&](Value record) {
            const Value stored = record.value(kKeywords);
            if (!stored.isString()) return;
            // Example: "Action,Drama" with Drama renamed to Noir splits to [Action, Drama],
            // becomes [Action, Noir], and is stored as "Action,Noir".
            QStringList parts = stored.toString().split(QLatin1Char(','));
            // Records without the old keyword are not rewritten, so their stored order stays as it
            // was.
            if (!parts.contains(oldKeyword)) return;
            parts.removeAll(oldKeyword);
            parts.append(newKeyword);
            record.set(kKeywords, Value(joinedSorted(parts)));
        });
    } else if (change.isDict()) {
        const QStringList removed = change.keys();
        forEachRecord(m_libraryDictionary, [&](Value record) {
            const Value stored = record.value(kKeywords);
            if (!stored.isString()) return;
            QStringList parts = stored.toString().split(QLatin1Char(','));
            for (const QString& r : removed) parts.removeAll(r);
            // Unlike a rename, every record with a Keywords string is rewritten and re-sorted
            // here, even when none of its keywords was removed.
            record.set(kKeywords, Value(joinedSorted(parts)));
        });
    }
    if (m_hooks.updateMuliSeletionViewContents) m_hooks.updateMuliSeletionViewContents();
}

void BrowserDataSource::renameAcross(const Notification& n, const QString& key) {
    const Value& change = n.object;
    if (change.isArray() && change.size() >= 2 && change.at(0).isString() && change.at(1).isString()) {
        const QString oldName = change.at(0).toString();
        const Value newName = change.at(1);
        forEachRecord(m_libraryDictionary, [&](Value record) {
            const Value stored = record.value(key);
            // Studio and Genre hold a single name, so only a whole-value match is replaced. The
            // new name is stored as given.
            if (stored.isString() && stored.toString() == oldName) record.set(key, newName);
        });
    }
    if (m_hooks.updateMuliSeletionViewContents) m_hooks.updateMuliSeletionViewContents();
}

void BrowserDataSource::updateAllStudios(const Notification& n) { renameAcross(n, QStringLiteral("Studio")); }
void BrowserDataSource::updateAllGenre(const Notification& n) { renameAcross(n, QStringLiteral("Genre")); }

void BrowserDataSource::assignLabel(const Notification& n) {
    if (!m_selectedItem.isDict() || !n.object.isNumber()) return;
    // Only -1 (none) and the seven colours are labels; anything else would index
    // past the colour table wherever a label is drawn.
    const int label = n.object.toInt();
    // Example: 9 and -5 are stored as -1 (none), while 3 is stored as 3.
    const int stored = label >= -1 && label <= 6 ? label : -1;
    const Value old = m_selectedItem.value(QStringLiteral("Label"));
    // Setting the label the node already has is skipped, so nothing is reloaded.
    if (old.isInteger() && old.toInt() == stored) return;
    m_selectedItem.set(QStringLiteral("Label"), Value(stored));
    // Only the changed node is reloaded when the window offers that; otherwise the whole tree is.
    if (m_hooks.reloadItem) m_hooks.reloadItem(m_selectedItem);
    else if (m_hooks.reloadData) m_hooks.reloadData();
}
