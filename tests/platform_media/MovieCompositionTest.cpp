// The edit movie as a list of spans of one source: duration, time mapping, frame index
// and the mpv EDL text.
#include "platform/media/MovieComposition.h"

#include <gtest/gtest.h>

namespace {

TEST(MovieComposition, DurationOffsetsAndMappingAreExactIntegers) {
    // Spans at a nanosecond scale, where seconds as doubles would lose units.
    const int32_t S = 1000000000;
    const MovieComposition c("/m.mov", S, {{2 * int64_t(S), 3 * int64_t(S) + 500000001}, {5, 5}, {9, 3},
                                           {6 * int64_t(S), 8 * int64_t(S) - 1}});
    ASSERT_EQ(c.spans().size(), 2u);  // empty and reversed spans are left out
    EXPECT_EQ(c.duration(), int64_t(1500000001) + int64_t(2) * S - 1);
    EXPECT_EQ(c.spanOffset(0), 0);
    EXPECT_EQ(c.spanOffset(1), 1500000001);
    struct Case {
        int64_t edit;
        int span;
        int64_t source;
    };
    for (const Case& k : std::vector<Case>{{0, 0, 2 * int64_t(S)},
                                           {1500000000, 0, 3 * int64_t(S) + 500000000},
                                           {1500000001, 1, 6 * int64_t(S)},
                                           {c.duration(), 1, 8 * int64_t(S) - 1},
                                           {c.duration() + 1, -1, 0},
                                           {-1, -1, 0}}) {
        const auto p = c.sourcePosition(k.edit);
        EXPECT_EQ(p.span, k.span) << k.edit;
        EXPECT_EQ(p.source, k.source) << k.edit;
        if (k.span >= 0 && k.edit < c.duration()) EXPECT_EQ(c.editTime(p.span, p.source), k.edit);
    }
    EXPECT_EQ(c.editTime(0, 6 * int64_t(S)), -1);
    EXPECT_EQ(c.editTime(5, 0), -1);
    EXPECT_TRUE(MovieComposition("/m.mov", 600, {}).isEmpty());
    EXPECT_EQ(MovieComposition("/m.mov", 600, {}).duration(), 0);
}

TEST(MovieComposition, MappedFrameTimesFollowTheSpans) {
    // 25 fps at scale 25: frames at 0, 1, 2, ...
    std::vector<int64_t> frames;
    for (int64_t i = 0; i < 300; ++i) frames.push_back(i);
    const MovieComposition c("/m.mov", 25, {{50, 88}, {150, 200}});
    const std::vector<int64_t> mapped = c.mappedFrameTimes(frames);
    ASSERT_EQ(mapped.size(), 88u);  // 38 + 50 frames, none doubled or dropped
    for (size_t i = 0; i < mapped.size(); ++i) EXPECT_EQ(mapped[i], int64_t(i));
    // A span starting between frames opens with the first frame that begins in it (the
    // frame shown before its start is not played), placed at the span's start; a span
    // inside one frame holds that frame.
    std::vector<int64_t> even;
    for (int64_t i = 0; i < 100; i += 2) even.push_back(i);
    const MovieComposition odd("/m.mov", 25, {{11, 16}, {31, 34}, {41, 42}, {60, 62}});
    EXPECT_EQ(odd.mappedFrameTimes(even), (std::vector<int64_t>{0, 3, 5, 8, 9}));
}

TEST(MovieComposition, MpvEdlUsesLengthPrefixedPathsAndNineDecimals) {
    const QString path = QString::fromUtf8("/tmp/a,b;c\n\xC3\xA9t\xC3\xA9 %1.mov");
    const MovieComposition c(path, 30000, {{100100, 145145}, {1001, 3003}});
    const QByteArray bytes = path.toUtf8();
    const QString want = QStringLiteral("edl://%") + QString::number(bytes.size()) + QLatin1Char('%') + path +
                         QStringLiteral(",3.336666667,1.501500000;%") + QString::number(bytes.size()) + QLatin1Char('%') +
                         path + QStringLiteral(",0.033366667,0.066733333");
    EXPECT_EQ(c.toMpvEdl(), want);
    EXPECT_EQ(MovieComposition(path, 600, {}).toMpvEdl(), "edl://");
}

}  // namespace
