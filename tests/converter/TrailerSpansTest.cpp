// The spans of a trailer job: read as the cut to convert, and a job that says anything
// unusable about them is refused rather than converted whole.
#include "converter/ConversionJob.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

Value span(const Value& start, const Value& end) { return Value::dict({{"start", start}, {"end", end}}); }

TEST(TrailerSpans, AreReadAsTheCutOrRefused) {
    // Values share their contents: every case starts from a dictionary of its own.
    const auto base = [] { return Value::dict({{"source", "/movies/a.mov"}, {"exportIndex", 15}}); };
    {
        // A job without spans reads with no error and an empty edit, so it converts the whole
        // movie.
        const ConversionJob whole = ConversionJob::read(base());
        ASSERT_TRUE(whole.error.isEmpty());
        EXPECT_TRUE(whole.edit.isEmpty());
    }
    {
        Value job = base();
        job.set("spans", Value::array({span(Value::integer(1200), Value::integer(1800)), span(Value::integer(0), Value::integer(300))}));
        job.set("timeScale", Value::integer(600));
        const ConversionJob read = ConversionJob::read(job);
        ASSERT_TRUE(read.error.isEmpty());
        EXPECT_EQ(read.edit.sourcePath(), "/movies/a.mov");
        EXPECT_EQ(read.edit.timeScale(), 600);
        // Spans are kept in the given order, not sorted.
        EXPECT_EQ(read.edit.spans(), (std::vector<CompositionSpan>{{1200, 1800}, {0, 300}}));
        // The duration is the sum of span lengths: (1800 - 1200) + (300 - 0) = 900.
        EXPECT_EQ(read.edit.duration(), 900);
    }
    const long long big = std::numeric_limits<long long>::max() / 2;
    // Every case gets one thing wrong: a missing half of the pair, a bad time scale, or a bad
    // span. Each such case must be refused rather than converted whole.
    struct Case {
        const char* what;
        Value spans;
        Value scale;
    } refused[] = {
        {"spans without a time scale", Value::array({span(Value::integer(0), Value::integer(10))}), Value()},
        {"a time scale without spans", Value(), Value::integer(600)},
        {"no spans", Value::array(), Value::integer(600)},
        {"spans not a list", Value::dict(), Value::integer(600)},
        {"time scale 0", Value::array({span(Value::integer(0), Value::integer(10))}), Value::integer(0)},
        {"time scale beyond 32 bits", Value::array({span(Value::integer(0), Value::integer(10))}), Value::integer(1LL << 32)},
        {"time scale as text", Value::array({span(Value::integer(0), Value::integer(10))}), Value("600")},
        {"reversed span", Value::array({span(Value::integer(10), Value::integer(5))}), Value::integer(600)},
        {"empty span", Value::array({span(Value::integer(10), Value::integer(10))}), Value::integer(600)},
        {"negative start", Value::array({span(Value::integer(-10), Value::integer(5))}), Value::integer(600)},
        {"real times", Value::array({span(Value(1.5), Value(3.0))}), Value::integer(600)},
        {"span not a dictionary", Value::array({Value::integer(5)}), Value::integer(600)},
        {"lengths adding up past 64 bits",
         Value::array({span(Value::integer(0), Value::integer(big / 2)), span(Value::integer(0), Value::integer(big / 2)),
                       span(Value::integer(0), Value::integer(big / 2))}),
         Value::integer(600)},
    };
    for (const Case& c : refused) {
        Value job = base();
        // A null value in a case means that key is left out of the job, not set to null.
        if (!c.spans.isNull()) job.set("spans", c.spans);
        if (!c.scale.isNull()) job.set("timeScale", c.scale);
        // All refusals give the same error code, whatever the cause.
        EXPECT_EQ(ConversionJob::read(job).error.toStdString(), "ZTREEL_ERR_NOINFOR") << c.what;
    }
}

}  // namespace
