// Smart-folder criteria against a small library of records: one table of criteria
// and the records each must choose, plus the stored query texts.
#include "library/SmartFolderCriteria.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace K = SmartFolderKeys;
using namespace SmartFolderCriteria;

namespace {

// Daylight-saving time ends in Berlin on 25 October 2026: that day has 25 hours.
class BerlinTime {
public:
    // Sets TZ to Europe/Berlin for the object's lifetime and restores it on destruction. Local
    // wall-clock times in the tests then fall in a zone whose 25 October 2026 lasts 25 hours.
    BerlinTime() {
        // getenv's result is copied into m_old at once, because a later change to the environment
        // may invalidate the returned pointer.
        const char* old = std::getenv("TZ");
        if (old) m_old = old;
        // m_had tells an unset TZ from one set to an empty text, so the destructor restores the
        // right one of the two.
        m_had = old != nullptr;
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library reread TZ, and SetUp checks that local times then follow it.
        tzset();
    }
    ~BerlinTime() {
        if (m_had) qputenv("TZ", m_old.c_str());
        else qunsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Wall-clock time in the process's local zone, which is Berlin while the fixture's zone member
// lives.
QDateTime local(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime); }

// Values go in as given, whatever their type, so a record can be built with wrong types.
Value record(const QString& id, const Value& name, const Value& keywords, const Value& duration, const Value& rating,
             const QDateTime& created, const Value& width) {
    Value r = Value::dict({{"ID", id}, {"Name", name}, {"Keywords", keywords}, {"Duration", duration},
                           {"Rating", rating}, {"Width", width}});
    // An invalid time leaves both date keys out. Otherwise DateCreated and DateModified get the
    // same time.
    if (created.isValid()) {
        r.set(QStringLiteral("DateCreated"), Value(created));
        r.set(QStringLiteral("DateModified"), Value(created));
    }
    return r;
}

Value textEntry(int op, const QString& text) { return Value::dict({{"Operator", op}, {"Keyword", text}}); }

Value dateEntry(int mode, const QDateTime& start, const QDateTime& end = QDateTime()) {
    Value d = Value::dict({{"Operator", mode}, {"DateMode", 0}, {"startDate", Value(start)}});
    // A single-day entry uses its start as its end.
    d.set(QStringLiteral("endDate"), Value(end.isValid() ? end : start));
    return d;
}

}  // namespace

class SmartFolderCriteriaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Midnight to midnight across 25 October 2026 is 25 × 3600 = 90000 seconds only where
        // daylight-saving time ends that night, so this assertion proves the zone took effect. The
        // zone member is constructed before SetUp runs.
        ASSERT_EQ(QDate(2026, 10, 25).startOfDay().secsTo(QDate(2026, 10, 26).startOfDay()), 25 * 3600)
            << "the time zone of the test did not take effect";
        // Records are keyed by their ID, so a second record with the same ID would replace the
        // first.
        auto add = [&](const Value& r) { master.set(r["ID"].toString(), r); };
        add(record("A", "Star Wars", "space, classic", 7200, 5, local(2026, 3, 3, 0, 0), 1920));
        add(record("B", "Lone star", "western", 5400, 2.6, local(2026, 3, 3, 23, 59), 1280));
        add(record("C", "star", "space", 5399, 3, local(2026, 3, 2, 12, 0), 640));
        add(record("D", "It's 100% \"real\" C:\\path", "doc, space", 600, 1, local(2026, 3, 4, 0, 0), 720));
        add(record("E", "Stars*?", "", 60, 0, local(2026, 10, 25, 23, 30), 1920));
        add(record("F", "Ærø STRASSE", "Classic", 5400, 4, local(2026, 10, 26, 0, 0), 3840));
        // A damaged record: every value of the wrong type.
        add(record("G", 42, 7, "5400", "3", QDateTime(), "1920"));
        // H has a name but a date stored as text, so it meets name criteria and no date criterion.
        add(Value::dict({{"ID", "H"}, {"Name", "star"}, {"DateCreated", "yesterday"}}));
    }

    // Join 0 requires every criterion and join 1 any of them, as the keyword all and keyword any
    // cases show.
    QStringList choose(const Value& condition, int join = 0) {
        return evaluate(master, Value::dict({{"Condition", condition}, {"Operator", join}}));
    }

    BerlinTime zone;
    Value master = Value::dict();
};

TEST_F(SmartFolderCriteriaTest, CriteriaChooseTheirRecords) {
    // Duration criteria store a position in minuteItems, not minutes, so the position of 90 is
    // looked up and required to exist.
    const QList<int>& mins = minuteItems();
    const int p90 = mins.indexOf(90);
    ASSERT_GE(p90, 0);
    // By the cases' names, text operators are 0 like, 1 contains, 2 begins, 3 ends and 4 equal. A
    // * or ? in the user's text matches only itself, and case folding lets ß match SS.
    struct Case {
        const char* what;
        Value condition;
        // Numeric operators are 0 equal, 1 at least and 2 at most, each including its limit. In
        // the three-criteria case, B at width 1280 passes at most 1280, while A at 1920 fails.
        // Rating 2.6 rounds to 3, so B matches alongside C.
        int join;
        // 90 minutes is 5400 seconds, so C at 5399 misses while B and F at 5400 meet both at least
        // and exactly. On 25 October, a 24-hour span from midnight would end at 23:00 and miss E
        // at 23:30. Before 3 March 00:00 excludes A at that very instant, and after 23:59 excludes
        // B at that minute.
        QStringList expected;
    } cases[] = {
        {"name like, case-insensitive", Value::dict({{K::Name, textEntry(0, "star")}}), 0, {"A", "B", "C", "E", "H"}},
        {"name equal, exact", Value::dict({{K::Name, textEntry(4, "star")}}), 0, {"C", "H"}},
        {"name begins", Value::dict({{K::Name, textEntry(2, "STAR")}}), 0, {"A", "C", "E", "H"}},
        {"name ends", Value::dict({{K::Name, textEntry(3, "STAR")}}), 0, {"B", "C", "H"}},
        {"star is literal", Value::dict({{K::Name, textEntry(0, "s*")}}), 0, {"E"}},
        {"question mark is literal", Value::dict({{K::Name, textEntry(1, "*?")}}), 0, {"E"}},
        {"quote, percent, backslash", Value::dict({{K::Name, textEntry(0, "'s 100% \"real\" c:\\")}}), 0, {"D"}},
        {"unicode case folding", Value::dict({{K::Name, textEntry(1, "ærø straße")}}), 0, {"F"}},
        {"keyword contains", Value::dict({{K::Keyword, textEntry(1, "space")}}), 0, {"A", "C", "D"}},
        {"keyword equal needs the whole text", Value::dict({{K::Keyword, textEntry(4, "space")}}), 0, {"C"}},
        {"keyword all", Value::dict({{K::Keyword, textEntry(1, "space")}, {K::Name, textEntry(0, "star")}}), 0,
         {"A", "C"}},
        {"keyword any", Value::dict({{K::Keyword, textEntry(1, "classic")}, {K::Name, textEntry(4, "star")}}), 1,
         {"A", "C", "F", "H"}},
        {"duration at least 90 minutes", Value::dict({{K::Duration, Value::dict({{"Operator", 1}, {"Mins", p90}})}}), 0,
         {"A", "B", "F"}},
        {"duration exactly 90 minutes", Value::dict({{K::Duration, Value::dict({{"Operator", 0}, {"Mins", p90}})}}), 0,
         {"B", "F"}},
        {"rating by rounded stars", Value::dict({{K::Rating, Value::dict({{"Operator", 0}, {"Rating", 3}})}}), 0,
         {"B", "C"}},
        {"rating at most", Value::dict({{K::Rating, Value::dict({{"Operator", 2}, {"Rating", 1}})}}), 0, {"D", "E"}},
        {"on the day", Value::dict({{K::Date, dateEntry(0, local(2026, 3, 3, 0, 0))}}), 0, {"A", "B"}},
        {"on a 25-hour day", Value::dict({{K::Date, dateEntry(0, local(2026, 10, 25, 0, 0))}}), 0, {"E"}},
        {"after", Value::dict({{K::Date, dateEntry(1, local(2026, 3, 3, 23, 59))}}), 0, {"D", "E", "F"}},
        {"before", Value::dict({{K::Date, dateEntry(2, local(2026, 3, 3, 0, 0))}}), 0, {"C"}},
        {"between includes the whole end day",
         Value::dict({{K::Date, dateEntry(3, local(2026, 3, 1, 0, 0), local(2026, 3, 2, 0, 0))}}), 0, {"C"}},
        {"width at least", Value::dict({{K::FrameSize, Value::dict({{"Operator", 1}, {"Width", 1280}})}}), 0,
         {"A", "B", "E", "F"}},
        {"width equal", Value::dict({{K::FrameSize, Value::dict({{"Operator", 0}, {"Width", 1920}})}}), 0, {"A", "E"}},
        {"three criteria", Value::dict({{K::Name, textEntry(0, "star")},
                                        {K::Duration, Value::dict({{"Operator", 1}, {"Mins", p90}})},
                                        {K::FrameSize, Value::dict({{"Operator", 2}, {"Width", 1280}})}}),
         0, {"B"}},
        {"empty text takes no part", Value::dict({{K::Name, textEntry(0, "")}}), 0, {}},
        {"no criterion", Value::dict(), 0, {}},
    };
    // A condition with no usable criterion, whether its text is empty or there is none at all,
    // chooses no record rather than every one.
    for (const Case& c : cases) {
        QStringList got = choose(c.condition, c.join);
        // Only which records are chosen is checked, so evaluate's order is sorted away.
        got.sort();
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(SmartFolderCriteriaTest, QueryTextsEscapeTheUsersText) {
    const int p90 = minuteItems().indexOf(90);
    const int w1280 = 1280;
    // makeQuery gives one text per criterion, here five, checked in the order Name, Keyword,
    // Duration, Rating, FrameSize.
    const QStringList q = makeQuery(Value::dict({
        {K::Name, textEntry(0, "It's 100% a*\\b")},
        {K::Keyword, textEntry(4, "x'y")},
        {K::Duration, Value::dict({{"Operator", 1}, {"Mins", p90}})},
        {K::Rating, Value::dict({{"Operator", 0}, {"Rating", 3}})},
        {K::FrameSize, Value::dict({{"Operator", 1}, {"Width", w1280}})},
    }));
    ASSERT_EQ(q.size(), 5);
    // The user's a*\b comes out as a\\*\\\\b, so a star gains two backslashes and a backslash
    // becomes four. The quote becomes \' and % is doubled. The text is wrapped in stars so it
    // matches anywhere, and [c] makes the match case-insensitive.
    EXPECT_EQ(q[0], QStringLiteral("Name like[c] '*It\\'s 100%% a\\\\*\\\\\\\\b*'"));
    EXPECT_EQ(q[1], QStringLiteral("Keywords == 'x\\'y'"));
    // The Mins position of 90 is written as 90 × 60 = 5400 seconds.
    EXPECT_EQ(q[2], QStringLiteral("Duration >= 5400"));
    EXPECT_EQ(q[3], QStringLiteral("Rating == 3"));
    EXPECT_EQ(q[4], QStringLiteral("Width >= 1280"));

    // The day of a date criterion runs to the last second before the next day.
    const QStringList d = makeQuery(Value::dict({{K::Date, dateEntry(0, local(2026, 10, 25, 0, 0))}}));
    ASSERT_EQ(d.size(), 1);
    const QDateTime start = local(2026, 10, 25, 0, 0);
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Dates in the query are seconds from ref to the local start of the day.
    const double s = ref.secsTo(start);
    // The end is s + 25 × 3600 − 1 = s + 89999, the last second of the 25-hour day, and %f prints
    // both numbers with six decimals.
    EXPECT_EQ(d[0], QStringLiteral("DateCreated >= CAST(%1, \"NSDate\") AND DateCreated <= CAST(%2, \"NSDate\")")
                        .arg(QString::asprintf("%f", s), QString::asprintf("%f", s + 25 * 3600 - 1)));
}
