// The subtitle file reader on any bytes: decoding in a chosen encoding, both walks,
// the detector, and the conversion of what was read into a store. Nothing crashes,
// hangs or reads out of bounds, and what comes out keeps the reader's promises:
// keys "0".."n-1", four fields each, times finite and within 0..100 hours; the store
// keyed by the start frames.
//
// The first byte chooses: bit 0 SAMI (else SubRip); bit 7 an encoding of the table
// (bits 1..6 pick it; else UTF-8).
#include "fuzz/FuzzSupport.h"

#include "platform/CharsetDetection.h"
#include "subtitles/SubtitleStore.h"
#include "platform/TextEncoding.h"
#include "subtitles/ZTSubTitle.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const auto table = TextEncoding::subtitleEncodings();
    const QString encoding = (mode & 0x80) ? QString::fromLatin1(table[(mode >> 1 & 0x3F) % table.size()].ianaName)
                                           : QStringLiteral("UTF-8");

    const std::optional<QString> detected = CharsetDetection::detect(bytes);
    if (detected) {
        FUZZ_CHECK(!detected->isEmpty(), "a detected name is not empty");
        CharsetDetection::menuEntryForCharset(*detected);
    }

    const std::optional<QString> text = TextEncoding::decode(bytes, encoding);
    if (!text) return 0;
    ZTSubTitle reader{QString(), encoding};
    if (mode & 1) reader.parsedSMI(*text);
    else reader.startSRT(*text);

    const Value items = reader.subTitleItems();
    FUZZ_CHECK(items.isDict(), "the result is a dictionary");
    for (size_t i = 0; i < items.size(); ++i) {
        const Value e = items.value(QString::number(i));
        FUZZ_CHECK(e.isDict(), "keys run 0..n-1 without gaps");
        FUZZ_CHECK(e.size() == 4, "four fields per entry");
        FUZZ_CHECK(e.value(QStringLiteral("content")).isString(), "content is text");
        FUZZ_CHECK(!e.value(QStringLiteral("content")).toString().isEmpty(), "no empty entry");
        for (const char* k : {"startTime", "endTime"}) {
            const double t = e.value(QString::fromLatin1(k)).toDouble();
            FUZZ_CHECK(std::isfinite(t) && t >= 0.0 && t <= ZTSubTitle::kMaxSeconds + 1.0, "times are sensible");
        }
    }

    for (const double fps : {25.0, 29.97, 23.976}) {
        const Value store = SubtitleStore::storeFromParsed(items, fps, [](int64_t f) { return f * 1001; });
        FUZZ_CHECK(store.size() <= items.size(), "no more entries than were read");
        for (const QString& key : SubtitleStore::orderedKeys(store)) {
            const Value e = store.value(key);
            FUZZ_CHECK(e.value(QStringLiteral("startTime")).isInteger(), "frames are integers");
            FUZZ_CHECK(SubtitleStore::keyForFrame(e.value(QStringLiteral("startTime")).toInt64()) == key,
                       "the key is the start frame");
            FUZZ_CHECK(e.value(QStringLiteral("startTime")).toInt64() >= 0, "frames are not negative");
        }
    }
    return 0;
}
