#include "ConversionJob.h"

#include "ConversionProtocol.h"
#include "ExportPresets.h"
#include "StandardPaths.h"

#include <cmath>

using namespace ConversionProtocol;

float clampedJobNumber(const Value& v, float max) {
    if (!v.isNumber()) return 0.0f;
    const double d = v.toDouble();
    if (!(d > 0)) return 0.0f;  // NaN too
    return d >= double(max) ? max : static_cast<float>(d);
}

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
    return r;
}
