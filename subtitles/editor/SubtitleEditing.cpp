#include "subtitles/editor/SubtitleEditing.h"

#include "platform/media/MediaTime.h"
#include "player/ZTProMovieSliderView.h"
#include "subtitles/ZTSubTitle.h"

#include <algorithm>
#include <cmath>

namespace SubtitleEditing {

namespace {
// The margin of the movie view's formatter: a frame's start time truncates to the
// frame itself, not to the one before, at rates whose product lands a hair low.
constexpr double kFrameMargin = 1e-6;

const QString kStartTime = QStringLiteral("startTime");
const QString kStartTimeValue = QStringLiteral("startTimeValue");
const QString kEndTime = QStringLiteral("endTime");
const QString kEndTimeValue = QStringLiteral("endTimeValue");
const QString kContent = QStringLiteral("content");
const QString kRating = QStringLiteral("rating");
const QString kId = QStringLiteral("id");

Outcome refused(const QString& alertKey) {
    Outcome o;
    o.alertKey = alertKey;
    return o;
}

Outcome written(const Value& store, const QString& key = QString()) {
    Outcome o;
    o.change = SubtitleStore::Change::write(store);
    o.key = key;
    return o;
}

Value newEntry(const Mark& in, const Mark& out, int rating, const QString& text) {
    return Value::dict({{kStartTime, Value::integer(in.frame)},
                        {kStartTimeValue, Value::integer(in.timeValue)},
                        {kEndTime, Value::integer(out.frame)},
                        {kEndTimeValue, Value::integer(out.timeValue)},
                        {kRating, Value(rating)},
                        {kContent, Value(text)}});
}
}  // namespace

// ---- Frames and time codes ----------------------------------------------------------

bool FrameClock::isValid() const { return timeScale > 0 && fps > 0.0 && std::isfinite(fps); }

int64_t FrameClock::frameAt(int64_t timeValue) const {
    if (!isValid() || timeValue <= 0) return 0;
    return int64_t(std::trunc(double(timeValue) * fps / double(timeScale) + kFrameMargin));
}

int64_t FrameClock::timeAt(int64_t frame) const {
    if (!isValid() || frame <= 0) return 0;
    int64_t t = int64_t(std::ceil(double(frame) * double(timeScale) / fps));
    // The real product is only an estimate: settle on the first value of the frame.
    while (t > 0 && frameAt(t - 1) >= frame) --t;
    while (frameAt(t) < frame) ++t;
    return t;
}

int64_t FrameClock::nextFrameTime(int64_t timeValue) const { return timeAt(frameAt(timeValue) + 1); }

int64_t FrameClock::previousFrameTime(int64_t timeValue) const {
    const int64_t frame = frameAt(timeValue);
    const int64_t start = timeAt(frame);
    if (timeValue > start) return start;
    return timeAt(std::max<int64_t>(0, frame - 1));
}

double FrameClock::frameDuration() const { return isValid() ? double(timeScale) / fps : 0.0; }

QString timeCode(int64_t timeValue, const FrameClock& clock, bool withFrame) {
    if (withFrame && timeValue <= 0) return QStringLiteral("00:00:00:00");
    return movieTimeString(MediaTime{timeValue, clock.timeScale}, clock.fps, withFrame);
}

// ---- Text -----------------------------------------------------------------------------

QString limitedText(const QString& text) {
    if (text.size() <= kMaxTextLength) return text;
    qsizetype cut = kMaxTextLength - 1;
    // Never keep half of a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}

// ---- Entries ----------------------------------------------------------------------------

Value storedEntry(const Value& entry) {
    Value e = entry.deepCopy();
    e.remove(kId);
    e.remove(QStringLiteral("order"));
    e.remove(QStringLiteral("isUse"));
    return e;
}

Value listEntries(const Value& store) {
    Value list = Value::array();
    int order = 1;
    for (const QString& key : SubtitleStore::orderedKeys(store)) {
        Value entry = store.value(key);
        if (!entry.isDict()) continue;
        entry = entry.deepCopy();
        entry.set(kId, Value(key));
        entry.set(QStringLiteral("order"), Value(order++));
        list.append(entry);
    }
    return list;
}

bool holdsChange(const PendingEdit& edit) {
    const Value& e = edit.entry;
    // The text view shows CR line breaks (stores made from SAMI and SubRip files hold
    // them) as its own line feeds: that alone is no change.
    const auto lineEnds = &ZTSubTitle::standardizeStringNewlines;
    if (lineEnds(edit.text) != lineEnds(e.value(kContent).toString())) return true;
    const bool startMoved = edit.in.frame != e.value(kStartTime).toInt64() ||
                            edit.in.timeValue != e.value(kStartTimeValue).toInt64();
    const bool endMoved = edit.out.frame != e.value(kEndTime).toInt64() ||
                          edit.out.timeValue != e.value(kEndTimeValue).toInt64();
    if (edit.in.set && !edit.out.set) return startMoved;
    if (edit.out.set && !edit.in.set) return endMoved;
    if (edit.in.set && edit.out.set && edit.out.frame > 0 && edit.out.timeValue > 0 && edit.in.frame >= 0 &&
        edit.in.timeValue >= 0)
        return startMoved || endMoved;
    return false;
}

Outcome saveEdit(const SubtitleStore::ReadResult& current, const PendingEdit& edit) {
    const QString id = edit.entry.value(kId).toString();
    if (!current.ok() || current.store.size() == 0) return {};
    Value store = current.store.deepCopy();
    // The entry as it is on disk now: a field changed since the list was loaded is kept.
    const Value onDisk = store.value(id);
    if (!onDisk.isDict()) return {};
    const QString text = limitedText(edit.text);
    if (edit.in.set) {
        const Mark out = edit.out.set ? edit.out
                                      : Mark{true, onDisk.value(kEndTime).toInt64(), onDisk.value(kEndTimeValue).toInt64()};
        const Value moved = newEntry(edit.in, out, onDisk.value(kRating).toInt(), text);
        const QString key = SubtitleStore::keyForFrame(edit.in.frame);
        // Moving onto another entry's frame would silently destroy that entry.
        if (key != id && store.contains(key)) return refused(QStringLiteral("SubtitleDupErr"));
        store.remove(id);
        store.set(key, moved);
        return written(store, key);
    }
    Value entry = storedEntry(onDisk);
    if (edit.out.set) {
        entry.set(kEndTime, Value::integer(edit.out.frame));
        entry.set(kEndTimeValue, Value::integer(edit.out.timeValue));
    }
    entry.set(kContent, Value(text));
    store.set(id, entry);
    return written(store, id);
}

Outcome addEntry(const SubtitleStore::ReadResult& current, const Mark& in, const Mark& out, const QString& text) {
    if (!current.ok()) return {};
    if (!in.set || !out.set || text.isEmpty()) return refused(QStringLiteral("SubtitleAddErrMsg"));
    const QString key = SubtitleStore::keyForFrame(in.frame);
    if (current.store.contains(key)) return refused(QStringLiteral("SubtitleDupErr"));
    Value store = current.store.deepCopy();
    store.set(key, newEntry(in, out, 0, limitedText(text)));
    return written(store, key);
}

Outcome deleteEntries(const SubtitleStore::ReadResult& current, const QStringList& ids) {
    if (!current.ok() || ids.isEmpty()) return {};
    Value store = current.store.deepCopy();
    bool removed = false;
    for (const QString& id : ids) removed = store.remove(id) || removed;
    if (!removed) return {};
    return written(store);
}

Outcome mergeEntries(const SubtitleStore::ReadResult& current, const QStringList& ids) {
    if (!current.ok() || ids.size() < 2) return {};
    Value store = current.store.deepCopy();
    const Value firstOnDisk = store.value(ids.first());
    // The first entry is the one the others are merged into: without it there is
    // nothing to merge into, and the others must not be removed.
    if (!firstOnDisk.isDict()) return refused(QStringLiteral("SubtitleMergeGoneErr"));
    Value first = storedEntry(firstOnDisk);
    QString text = first.value(kContent).toString();
    for (qsizetype i = 1; i < ids.size(); ++i) {
        const Value entry = store.value(ids[i]);
        if (!entry.isDict()) continue;
        text += QLatin1Char('\n') + entry.value(kContent).toString();
        if (text.size() > kMaxTextLength) return refused(QStringLiteral("SubtitleMergeErr"));
        first.set(kContent, Value(text));
        first.set(kEndTime, entry.value(kEndTime));
        first.set(kEndTimeValue, entry.value(kEndTimeValue));
    }
    for (const QString& id : ids) store.remove(id);
    store.set(ids.first(), first);
    return written(store, ids.first());
}

bool areConsecutive(QList<int> rows) {
    if (rows.isEmpty()) return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows.last() - rows.first() + 1 == rows.size();
}

// ---- Split ------------------------------------------------------------------------------

bool SplitPoints::isComplete() const { return firstOut.frame > 0 && secondIn.frame > 0 && secondOut.frame > 0; }

bool canSplit(int64_t startTimeValue, int64_t endTimeValue, int32_t timeScale) {
    if (timeScale <= 0) return false;
    return endTimeValue / timeScale > startTimeValue / timeScale;
}

bool isSplitPointInside(int64_t point, int64_t start, int64_t end, const FrameClock& clock) {
    if (!clock.isValid() || point <= start || point >= end) return false;
    // Counted in frames, so the rule means the same at every time scale: more than one
    // frame from either end.
    const int64_t frame = clock.frameAt(point);
    return frame >= clock.frameAt(start) + 2 && frame <= clock.frameAt(end) - 2;
}

SplitPoints splitPoints(int64_t start, int64_t end, int64_t point, const FrameClock& clock) {
    SplitPoints p;
    p.firstIn = {true, clock.frameAt(start), start};
    p.secondOut = {true, clock.frameAt(end), end};
    const int64_t secondFrame = clock.frameAt(point);
    // The second half starts with the frame the point falls in; the first ends just
    // before that frame's first time value (never before the entry's own start).
    p.secondIn = {true, secondFrame, point};
    const int64_t firstOutValue = std::max(start, clock.timeAt(secondFrame) - 1);
    p.firstOut = {true, clock.frameAt(firstOutValue), firstOutValue};
    if (p.firstOut.frame >= secondFrame) p.firstOut = {};
    return p;
}

Outcome saveSplit(const SubtitleStore::ReadResult& current, const QString& id, const SplitPoints& points) {
    if (!current.ok() || !points.isComplete()) return {};
    Value store = current.store.deepCopy();
    const Value onDisk = store.value(id);
    if (!onDisk.isDict()) return {};
    const QString key = SubtitleStore::keyForFrame(points.secondIn.frame);
    // The second half must not land on an entry that is already there.
    if (key == id || store.contains(key)) return refused(QStringLiteral("SubtitleDupErr"));
    Value first = storedEntry(onDisk);
    first.set(kEndTime, Value::integer(points.firstOut.frame));
    first.set(kEndTimeValue, Value::integer(points.firstOut.timeValue));
    store.set(id, first);
    store.set(key, newEntry(points.secondIn, points.secondOut, 0, onDisk.value(kContent).toString()));
    return written(store, key);
}

}  // namespace SubtitleEditing
