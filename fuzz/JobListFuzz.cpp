// The conversion program's reading of a job list on any bytes: the list, the job's
// settings, chapters, metadata and font attributes, and the subtitle drawing those
// settings drive (on a small picture). Nothing may crash or be undefined.
#include "converter/ChapterAndMetadata.h"
#include "converter/ConversionJob.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Plist.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/SubtitleDisplay.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(qtArgc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Plist::ReadResult read = Plist::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read.ok()) return 0;
    const ConversionJob job = ConversionJob::read(read.value);
    if (!job.error.isEmpty()) return 0;
    FUZZ_CHECK(job.marginValue >= 0 && job.marginValue <= ConversionJob::kMaxMargin, "margin in range");
    FUZZ_CHECK(job.fontSize >= 0 && job.fontSize <= ConversionJob::kMaxFontSize, "font size in range");
    for (const MovieExporter::Chapter& chapter : ChapterAndMetadata::chapters(job.chapters, 600, 6000))
        FUZZ_CHECK(chapter.start >= 0 && chapter.start < 6000, "chapter inside the movie");
    ChapterAndMetadata::metadataEntries(job.meta);

    const Value attributes = SubtitleAttributes::fromStored(job.fontAttributes);
    if (!job.subtitles.isArray() || !attributes.isDict() || !(job.marginValue > 0) || !(job.fontSize > 0)) return 0;
    // As the burn-in sets its view up, on a small picture to keep each run quick.
    const QSizeF movie(96, 64);
    SubtitleDisplay view(movie, SubtitleDisplay::Build::Conversion);
    view.setMargin(job.marginValue);
    view.setDefaultFontSize(job.fontSize);
    view.setMovieSize(movie);
    view.setFontAttributes(attributes.deepCopy());
    view.adjustFontSize();
    for (size_t i = 0; i < job.subtitles.size() && i < 2; ++i) {
        const Value content = job.subtitles.at(i)["content"];
        view.setDisplayString(content.isString() ? content.toString().left(200) : QString());
        const QImage image = view.renderedImage();
        FUZZ_CHECK(image.size() == movie.toSize(), "a picture of the movie's size");
    }
    return 0;
}
