/*
 * Converts export settings to and from a property-list dictionary and works out the output picture
 * size. toData and fromData wrap toValue and fromValue with Plist. fromValue takes each key only
 * when it is present, then rejects the whole set if any value lies outside the ranges it checks.
 */
#include "platform/export/ExportSettings.h"

#include "platform/Plist.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest even number, at least 2: 1279.5 gives lround(639.75) = 640, so 1280; 1.0 gives
// lround(0.5) = 1, so 2; 0.4 gives 0, raised to 2.
int even(double v) { return std::max(2, 2 * static_cast<int>(std::lround(v / 2.0))); }

// The only values fromValue accepts; an empty audio codec is accepted and means no sound.
const QStringList kContainers{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v")};
const QStringList kVideoCodecs{QStringLiteral("h264"), QStringLiteral("mpeg4"), QStringLiteral("mjpeg")};
const QStringList kAudioCodecs{QString(), QStringLiteral("aac"), QStringLiteral("pcm_s16le")};
}

QSize ExportSettings::outputSize(QSize source) const {
    if (source.width() <= 0 || source.height() <= 0) return {};
    double scale = 1.0;
    // Both limits must be set, or the source size is kept. The scale is capped at 1, so a picture
    // is never enlarged: 720 × 576 into 640 × 480 takes min(1, 0.889, 0.833), giving 600 × 480.
    if (maxWidth > 0 && maxHeight > 0)
        scale = std::min({1.0, double(maxWidth) / source.width(), double(maxHeight) / source.height()});
    return {even(source.width() * scale), even(source.height() * scale)};
}

Value ExportSettings::toValue() const {
    return Value::dict({
        {QStringLiteral("version"), 1},
        {QStringLiteral("container"), container},
        {QStringLiteral("maxWidth"), maxWidth},
        {QStringLiteral("maxHeight"), maxHeight},
        {QStringLiteral("videoCodec"), videoCodec},
        {QStringLiteral("profile"), profile},
        {QStringLiteral("level"), level},
        {QStringLiteral("quality"), quality},
        {QStringLiteral("videoBitRate"), videoBitRate},
        {QStringLiteral("maxBitRate"), maxBitRate},
        {QStringLiteral("bufferSize"), bufferSize},
        {QStringLiteral("maxFrameRate"), maxFrameRate},
        {QStringLiteral("cabac"), cabac},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("audioCodec"), audioCodec},
        {QStringLiteral("audioBitRate"), audioBitRate},
        {QStringLiteral("audioChannels"), audioChannels},
        {QStringLiteral("sampleRate"), sampleRate},
        {QStringLiteral("fastStart"), fastStart},
        {QStringLiteral("hardware"), hardware},
    });
}

std::optional<ExportSettings> ExportSettings::fromValue(const Value& v) {
    // Anything but a dictionary with a string container is rejected before any field is read.
    if (!v.isDict() || !v[QStringLiteral("container")].isString()) return std::nullopt;
    ExportSettings s;
    // Missing keys keep their defaults, so settings written by an older dialog still read.
    auto str = [&](const char* key, QString& out) {
        // Checks only that the key is present, not its type, unlike `num`.
        if (v.contains(QString::fromLatin1(key))) out = v[key].toString();
    };
    auto num = [&](const char* key, auto& out) {
        const Value x = v[key];
        // The double is cast to the field's type, so 20.9 in an int field becomes 20; a value that
        // is not a number keeps the default.
        if (x.isNumber()) out = static_cast<std::remove_reference_t<decltype(out)>>(x.toDouble());
    };
    str("container", s.container);
    str("videoCodec", s.videoCodec);
    str("profile", s.profile);
    str("level", s.level);
    str("speed", s.speed);
    str("audioCodec", s.audioCodec);
    num("maxWidth", s.maxWidth);
    num("maxHeight", s.maxHeight);
    num("quality", s.quality);
    num("videoBitRate", s.videoBitRate);
    num("maxBitRate", s.maxBitRate);
    num("bufferSize", s.bufferSize);
    num("maxFrameRate", s.maxFrameRate);
    num("audioBitRate", s.audioBitRate);
    num("audioChannels", s.audioChannels);
    num("sampleRate", s.sampleRate);
    if (v.contains(QStringLiteral("cabac"))) s.cabac = v["cabac"].toBool();
    if (v.contains(QStringLiteral("fastStart"))) s.fastStart = v["fastStart"].toBool();
    if (v.contains(QStringLiteral("hardware"))) s.hardware = v["hardware"].toBool();

    // Checked after reading, so stored values and the defaults that filled in for missing keys
    // pass the same rules.
    if (!kContainers.contains(s.container) || !kVideoCodecs.contains(s.videoCodec) ||
        !kAudioCodecs.contains(s.audioCodec))
        return std::nullopt;
    // Zero is allowed in either field and then keeps the source size.
    if (s.maxWidth < 0 || s.maxHeight < 0 || s.maxWidth > 16384 || s.maxHeight > 16384) return std::nullopt;
    if (s.quality < 0 || s.quality > 51 || s.videoBitRate < 0 || s.maxBitRate < 0 || s.bufferSize < 0)
        return std::nullopt;
    // isfinite is needed because NaN fails both comparisons and would otherwise pass.
    if (!std::isfinite(s.maxFrameRate) || s.maxFrameRate < 0 || s.maxFrameRate > 1000) return std::nullopt;
    // The audio fields are checked only when there is sound, so a silent setting may keep any
    // channel count or rate.
    if (!s.audioCodec.isEmpty() &&
        (s.audioChannels < 1 || s.audioChannels > 2 || s.sampleRate < 8000 || s.sampleRate > 96000 ||
         s.audioBitRate < 0))
        return std::nullopt;
    return s;
}

QByteArray ExportSettings::toData() const { return Plist::toXml(toValue()); }

// Bytes that do not parse and settings that fail fromValue both give nothing.
std::optional<ExportSettings> ExportSettings::fromData(const QByteArray& data) {
    const Plist::ReadResult r = Plist::parse(data);
    if (!r.ok()) return std::nullopt;
    return fromValue(r.value);
}
