#include "subtitles/SubtitleStore.h"

#include "platform/Collation.h"
#include "platform/MainThread.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace SubtitleStore {

namespace {

std::mutex g_reporterMutex;
FailureReporter g_reporter;

QThreadPool& writerPool() {
    // One thread: changes run one after another, in the order they were asked.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

}  // namespace

bool isValidLanguage(const QString& language) {
    return !language.isEmpty() && !language.startsWith(QLatin1Char('.')) && !language.contains(QLatin1Char('/')) &&
           !language.contains(QChar(u'\0'));
}

QString storePath(const QString& projectFolder, const QString& language) {
    // An empty folder would put the store in the working directory; a missing one
    // would fail later with a less telling error.
    if (projectFolder.isEmpty() || !isValidLanguage(language) || !QFileInfo(projectFolder).isDir()) return {};
    return QDir(projectFolder).filePath(QStringLiteral("%1.%2").arg(language, kExtension));
}

ReadResult readFile(const QString& path) {
    ReadResult r;
    r.store = Value::dict();
    if (path.isEmpty()) {
        r.status = Status::Refused;
        return r;
    }
    // Stores ride whole in job lists, so they are allowed what a job list is.
    const Plist::ReadResult read = Plist::readFile(path, SafeFile::kJobListLimit);
    if (read.fileMissing) {
        r.status = Status::Missing;
    } else if (!read.ok() || !read.value.isDict()) {
        r.status = Status::Damaged;
    } else {
        r.store = read.value;
        r.status = Status::Ok;
    }
    return r;
}

ReadResult read(const QString& projectFolder, const QString& language) {
    return readFile(storePath(projectFolder, language));
}

bool writeFile(const QString& path, const Value& store, QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no valid place for the subtitle store");
        return false;
    }
    if (!store.isDict()) {
        if (error) *error = QStringLiteral("a subtitle store is a dictionary");
        return false;
    }
    return Plist::writeFile(path, store, error);
}

Value dictFromEntries(ValueDict::Entries entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ValueDict::value_type& a, const ValueDict::value_type& b) { return a.first < b.first; });
    ValueDict::Entries unique;
    unique.reserve(entries.size());
    for (ValueDict::value_type& e : entries) {
        if (!unique.empty() && unique.back().first == e.first) unique.back().second = std::move(e.second);
        else unique.push_back(std::move(e));
    }
    Value dict = Value::dict();
    dict.dictStorage()->assignSorted(unique);
    Value::noteMutation();
    return dict;
}

QString keyForFrame(int64_t frame) { return QString::number(static_cast<qlonglong>(frame)); }

namespace {
// A key as the store writes it: a plain non-negative decimal without leading zeros.
bool isCanonicalFrameKey(const QString& key) {
    if (key.isEmpty() || key.size() > 18) return false;
    if (key.size() > 1 && key.front() == QLatin1Char('0')) return false;
    for (QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
}  // namespace

QStringList orderedKeys(const Value& store) {
    QStringList keys = store.keys();
    // Finder order of plain numbers is their numeric order; comparing them as numbers
    // keeps a long store's sort cheap. Any other key takes the full comparison.
    if (std::all_of(keys.begin(), keys.end(), isCanonicalFrameKey)) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        return keys;
    }
    std::stable_sort(keys.begin(), keys.end(), Collation::finderLess);
    return keys;
}

Value orderedEntries(const Value& store) {
    Value entries = Value::array();
    for (const QString& key : orderedKeys(store)) entries.append(store.value(key));
    return entries;
}

QStringList languages(const QString& projectFolder) {
    QStringList out;
    if (projectFolder.isEmpty()) return out;
    const QStringList names =
        QDir(projectFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        if (!name.endsWith(kExtension)) continue;
        const QString base = QFileInfo(name).completeBaseName();
        if (!base.isEmpty() && !out.contains(base)) out << base;
    }
    std::stable_sort(out.begin(), out.end(), Collation::finderLess);
    return out;
}

int64_t frameForSeconds(float seconds, double fps) {
    if (!std::isfinite(seconds) || !(fps > 0.0) || !std::isfinite(fps)) return 0;
    const float whole = std::trunc(seconds);
    const float fraction = seconds - whole;  // single precision, as the stored frames always were
    const double frame = double(whole) * fps + fps * (double(fraction) + 0.01);
    constexpr double kMax = double(std::numeric_limits<int64_t>::max() / 2);
    if (!(std::fabs(frame) < kMax)) return frame < 0 ? -int64_t(kMax) : int64_t(kMax);
    return static_cast<int64_t>(std::trunc(frame));
}

Value storeFromParsed(const Value& parsed, double fps, const std::function<int64_t(int64_t)>& timeValueForFrame,
                      int64_t lastFrame, int* leftOut) {
    if (leftOut) *leftOut = 0;
    if (!parsed.isDict()) return Value::dict();
    // File order: the parsed keys are the entries' numbers, so compare them as numbers
    // ("10" after "9"), whatever the dictionary's own order.
    // Each key's number is read once, not at every comparison of the sort.
    struct Numbered {
        qlonglong number;
        bool numbered;
        const ValueDict::value_type* entry;
    };
    std::vector<Numbered> inFileOrder;
    inFileOrder.reserve(parsed.size());
    for (const ValueDict::value_type& e : *parsed.dictStorage()) {
        bool ok = false;
        const qlonglong number = e.first.toLongLong(&ok);
        inFileOrder.push_back({number, ok, &e});
    }
    std::stable_sort(inFileOrder.begin(), inFileOrder.end(), [](const Numbered& a, const Numbered& b) {
        if (a.numbered && b.numbered && a.number != b.number) return a.number < b.number;
        if (a.numbered != b.numbered) return a.numbered;  // numbered entries first
        return a.entry->first < b.entry->first;
    });
    const auto clamp = [lastFrame](int64_t f) {
        f = std::max<int64_t>(0, f);
        return lastFrame >= 0 ? std::min(f, lastFrame) : f;
    };
    // The entries in file order, and where the entry of each start frame stands, so a
    // cue on the frame of an earlier one joins it; the store is built from them at once.
    // The texts are kept apart and grow in place: joining by copying the text so far
    // at every cue grows with the square of the cues on one frame.
    ValueDict::Entries entries;
    entries.reserve(inFileOrder.size());
    std::vector<QString> texts;
    texts.reserve(inFileOrder.size());
    std::unordered_map<int64_t, size_t> entryOfFrame;
    entryOfFrame.reserve(inFileOrder.size());
    for (const Numbered& numbered : inFileOrder) {
        const Value& parsedEntry = numbered.entry->second;
        if (!parsedEntry.isDict()) continue;
        const Value startSeconds = parsedEntry.value(QStringLiteral("startTime"));
        const Value endSeconds = parsedEntry.value(QStringLiteral("endTime"));
        if (!startSeconds.isNumber() || !endSeconds.isNumber()) continue;
        const int64_t unclampedStart = std::max<int64_t>(0, frameForSeconds(startSeconds.toFloat(), fps));
        // A cue that starts after the movie's end has no picture to stand on (a file
        // made for a longer cut): it is left out, as chapters past the end are.
        if (lastFrame >= 0 && unclampedStart > lastFrame) {
            if (leftOut) ++*leftOut;
            continue;
        }
        const int64_t startFrame = clamp(unclampedStart);
        const int64_t endFrame = clamp(frameForSeconds(endSeconds.toFloat(), fps) - 1);

        Value entry = Value::dict();
        const Value content = parsedEntry.value(QStringLiteral("content"));
        const QString text = content.isString() ? content.toString() : QString(QLatin1String(""));
        entry.set(QStringLiteral("rating"), Value::integer(parsedEntry.value(QStringLiteral("rating")).toInt64()));
        entry.set(QStringLiteral("startTime"), Value::integer(startFrame));
        entry.set(QStringLiteral("endTime"), Value::integer(endFrame));
        entry.set(QStringLiteral("startTimeValue"), Value::integer(timeValueForFrame ? timeValueForFrame(startFrame) : 0));
        entry.set(QStringLiteral("endTimeValue"), Value::integer(timeValueForFrame ? timeValueForFrame(endFrame) : 0));

        const auto [held, fresh] = entryOfFrame.try_emplace(startFrame, entries.size());
        if (!fresh) {
            // The later cue's fields, both texts.
            entries[held->second].second = entry;
            QString& joined = texts[held->second];
            joined += QLatin1Char('\n');
            joined += text;
            continue;
        }
        entries.emplace_back(keyForFrame(startFrame), entry);
        texts.push_back(text);
    }
    for (size_t i = 0; i < entries.size(); ++i) entries[i].second.set(QStringLiteral("content"), texts[i]);
    return dictFromEntries(std::move(entries));
}

// ---- The serial writer ---------------------------------------------------------------

void setFailureReporter(FailureReporter reporter) {
    std::lock_guard<std::mutex> lk(g_reporterMutex);
    g_reporter = std::move(reporter);
}

void submit(const QString& projectFolder, const QString& language, std::function<Change(const ReadResult&)> change,
            std::function<void(bool ok)> done) {
    // Folder and language are taken now: a later switch of language in the window
    // that asked must not redirect this change.
    writerPool().start([projectFolder, language, change = std::move(change), done = std::move(done)] {
        const QString path = storePath(projectFolder, language);
        bool ok = true;
        QString reason;
        if (path.isEmpty()) {
            ok = false;
            reason = QStringLiteral("the language \"%1\" cannot name a subtitle store in \"%2\"").arg(language, projectFolder);
        } else {
            const Change c = change ? change(readFile(path)) : Change::nothing();
            if (c.action == Change::Action::Write) {
                ok = writeFile(path, c.store, &reason);
            } else if (c.action == Change::Action::Remove) {
                ok = !QFileInfo::exists(path) || QFile::remove(path);
                if (!ok) reason = QStringLiteral("the file could not be removed");
            }
        }
        const QString reported = path.isEmpty() ? projectFolder : path;
        MainThread::post([ok, reported, reason, done] {
            if (!ok) {
                FailureReporter reporter;
                {
                    std::lock_guard<std::mutex> lk(g_reporterMutex);
                    reporter = g_reporter;
                }
                if (reporter) reporter(reported, reason);
            }
            if (done) done(ok);
        });
    });
}

void submitWrite(const QString& projectFolder, const QString& language, const Value& store,
                 std::function<void(bool ok)> done) {
    // The writer gets its own copy: the caller keeps using (and may change) its store.
    const Value copy = store.deepCopy();
    submit(projectFolder, language, [copy](const ReadResult&) { return Change::write(copy); }, std::move(done));
}

void waitForWriter() { writerPool().waitForDone(); }

}  // namespace SubtitleStore
