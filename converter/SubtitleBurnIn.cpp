#include "converter/SubtitleBurnIn.h"

#include "platform/export/MovieExporter.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/SubtitleDisplay.h"

namespace {
const QString kConverting = QStringLiteral("ZTREEL_CONVERTING");
const QString kRenderSubtitle = QStringLiteral("ZTREEL_RENDERSUBTITLE");

// The subtitle editor takes at most this many characters per subtitle; a longer
// text can only come from a damaged or crafted list, and laying out a line of
// 100,000 characters takes minutes, during which a quit request would wait.
constexpr qsizetype kMaxSubtitleLength = 2047;

QString boundedText(const QString& text) {
    if (text.size() <= kMaxSubtitleLength) return text;
    qsizetype n = kMaxSubtitleLength;
    if (text.at(n - 1).isHighSurrogate()) --n;  // never half a character
    return text.left(n);
}
}  // namespace

bool addSubtitleTrack(MovieExporter& exporter, const BurnInRequest& request,
                      const std::function<void(const QString& name, const QString& object)>& post,
                      const std::function<bool()>& cancelRequested) {
    post(kConverting, QStringLiteral("0"));

    const Value& list = request.subtitles;
    // The job list is stored data: the attributes arrive as their archive.
    const Value attributes = SubtitleAttributes::fromStored(request.attributes);
    // Attributes without a font are no attributes: drawn with the plain defaults they
    // would burn small black text into the movie.
    if (!list.isArray() || list.isEmpty() || !(request.margin > 0) || !(request.fontSize > 0) ||
        !attributes.isDict() || !SubtitleAttributes::font(attributes))
        return true;
    // Time values mean nothing without units per second, and a picture without a size
    // has nowhere to put the text.
    if (request.timeScale <= 0 || request.movieSize.isEmpty()) return true;

    SubtitleDisplay view(QSizeF(request.movieSize), SubtitleDisplay::Build::Conversion);
    view.setMargin(static_cast<float>(request.margin));
    view.setDefaultFontSize(static_cast<float>(request.fontSize));
    view.setMovieSize(QSizeF(request.movieSize));
    // The view writes its rescaled font into the dictionary: give it its own.
    view.setFontAttributes(attributes.deepCopy());
    view.adjustFontSize();

    post(kRenderSubtitle, request.jobPath);

    const unsigned count = static_cast<unsigned>(list.size());
    const double scale = request.timeScale;
    for (unsigned n = 0; n < count; ++n) {
        const Value entry = list.at(n);
        // Equal entries report the place of the first of them.
        const unsigned index = static_cast<unsigned>(list.indexOf(entry));
        const long long start = entry["startTimeValue"].toInt64();
        const long long end = entry["endTimeValue"].toInt64();
        const Value content = entry["content"];
        view.setDisplayString(content.isString() ? boundedText(content.toString()) : QString());

        if (cancelRequested && cancelRequested()) return false;

        // Through seconds: the exporter counts time in seconds of the source.
        if (end > start) exporter.addOverlay(start / scale, end / scale, view.renderedImage());

        post(kRenderSubtitle, QString::number((index + 1u) * 100u / count));
    }
    return true;
}
