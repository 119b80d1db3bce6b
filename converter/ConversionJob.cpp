#include "converter/ConversionJob.h"

#include "converter/ConversionProtocol.h"
#include "converter/ExportPresets.h"
#include "platform/StandardPaths.h"

#include <cmath>
#include <limits>

using namespace ConversionProtocol;

float clampedJobNumber(const Value& v, float max) {
    if (!v.isNumber()) return 0.0f;
    const double d = v.toDouble();
    if (!(d > 0)) return 0.0f;  // NaN too
    return d >= double(max) ? max : static_cast<float>(d);
}

namespace {
// The spans of a trailer job. A job that has them converts only them, so a list
// that says anything else about them is unusable rather than read as "the whole
// movie": empty, reversed, negative or non-integer spans, or a time scale that is
// not a positive 32-bit integer.
bool readSpans(const Value& job, const QString& source, MovieComposition* edit) {
    const Value spans = job.value(QStringLiteral("spans"));
    const Value scale = job.value(QStringLiteral("timeScale"));
    if (spans.isNull() && scale.isNull()) return true;
    if (!spans.isArray() || spans.isEmpty() || !scale.isInteger()) return false;
    const long long timeScale = scale.toInt64();
    if (timeScale <= 0 || timeScale > std::numeric_limits<int32_t>::max()) return false;
    std::vector<CompositionSpan> list;
    list.reserve(spans.size());
    // The composition adds the lengths up in 64 bits: keep far from the edge.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 4;
    int64_t total = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Value span = spans.at(i);
        const Value start = span.value(QStringLiteral("start"));
        const Value end = span.value(QStringLiteral("end"));
        if (!span.isDict() || !start.isInteger() || !end.isInteger()) return false;
        const CompositionSpan s{start.toInt64(), end.toInt64()};
        if (s.start < 0 || s.end <= s.start || s.end > kLimit || s.length() > kLimit - total) return false;
        total += s.length();
        list.push_back(s);
    }
    *edit = MovieComposition(source, int32_t(timeScale), list);
    return true;
}
}  // namespace

ConversionJob ConversionJob::read(const Value& job) {
    ConversionJob r;
    if (!job.isDict()) {
        r.error = ERR_NOINFOR;
        return r;
    }
    // Export settings: from the job for the custom presets, else from the table.
    const Value index = job.value(QStringLiteral("exportIndex"));
    const int exportIndex = index.isNumber() && !index.isBool() ? index.toInt() : 0;
    if (exportIndex == 18 || exportIndex == 19) {
        const Value setting = job.value(QStringLiteral("setting"));
        const Value subtype = job.value(QStringLiteral("subtype"));
        const Value manufacturer = job.value(QStringLiteral("manufacturer"));
        if (!setting.isData() || !subtype.isNumber() || !manufacturer.isNumber()) {
            r.error = ERR_NOSETTING;
            return r;
        }
        const auto custom = ExportSettings::fromData(setting.toData());
        if (!custom) {
            r.error = ERR_NOSETTING;
            return r;
        }
        r.settings = *custom;
    } else {
        const auto preset = ExportPresets::settingAtIndex(exportIndex);
        if (!preset) {
            r.error = ERR_NOSETTING;
            return r;
        }
        r.settings = preset->settings;
    }
    r.source = StandardPaths::expandTilde(job.value(QStringLiteral("source")).toString());
    r.marginValue = clampedJobNumber(job.value(QStringLiteral("marginValue")), kMaxMargin);
    r.fontSize = clampedJobNumber(job.value(QStringLiteral("fontSize")), kMaxFontSize);
    // Kept as stored; the burn-in reads the archive and ignores one that is damaged.
    r.fontAttributes = job.value(QStringLiteral("fontAttributes"));
    const Value subtitles = job.value(QStringLiteral("subtitles"));
    if (subtitles.isArray()) r.subtitles = subtitles;
    const Value meta = job.value(QStringLiteral("meta"));
    if (meta.isDict()) r.meta = meta;
    const Value chapters = job.value(QStringLiteral("chapters"));
    if (chapters.isArray()) r.chapters = chapters;
    if (!readSpans(job, r.source, &r.edit)) r.error = ERR_NOINFOR;
    return r;
}
