/*
 * Tests of the calendar arithmetic and of the controls built on it. Dates up to September 1752
 * follow the Julian calendar and later ones the Gregorian, and the eleven days in between are
 * skipped. The pure functions come first: month lengths, weekdays and the month grid. Then come
 * the cell, which converts its Julian dates to QDate, clamps values and hit-tests points with y
 * counted from the bottom. Last is the control, which steps through dates with buttons and posts
 * one notice per real change.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTCalendarControl.h"

#include <QCalendar>

#include <gtest/gtest.h>

using namespace CalendarMath;

// Up to 1752 every fourth year is a leap year, so 1700 and 1752 have 29 days in February. After
// that, century years need to divide by 400: 1800 and 1900 have 28 and 2000 has 29. A month
// outside 1 to 12 has length 0.
TEST(CalendarMath, MonthLengthsAndLeapYears) {
    struct Case {
        int year, month, length;
    };
    for (const Case& c : {Case{1900, 2, 28}, Case{2000, 2, 29}, Case{1700, 2, 29}, Case{1752, 2, 29}, Case{1800, 2, 28},
                          Case{2001, 2, 28}, Case{2004, 2, 29}, Case{4, 2, 29}, Case{2023, 4, 30}, Case{2023, 12, 31},
                          Case{2023, 13, 0}, Case{2023, 0, 0}})
        EXPECT_EQ(monthLength(c.year, c.month), c.length) << c.year << "-" << c.month;
}

TEST(CalendarMath, WeekdaysAcrossTheCalendarChange) {
    struct Case {
        int y, m, d, weekday;
    };
    // Weekday 0 is Sunday. 2 September 1752 is a Wednesday and the next day, the 14th, is a
    // Thursday, so the skipped days leave the week unbroken.
    for (const Case& c : {Case{2000, 1, 1, 6}, Case{1752, 9, 14, 4}, Case{1752, 9, 2, 3}, Case{1970, 1, 1, 4},
                          Case{2009, 2, 1, 0}, Case{1, 1, 1, 6}, Case{1600, 3, 1, 6}, Case{9999, 12, 31, 5}})
        EXPECT_EQ(dayInWeek(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    // Gregorian dates after the change agree with QDate on every first of the month.
    for (int y = 1753; y < 2100; y += 7)
        for (int m = 1; m <= 12; ++m) EXPECT_EQ(dayInWeek(y, m, 1), QDate(y, m, 1).dayOfWeek() % 7) << y << "-" << m;
    // And Julian dates before it with the Julian calendar.
    const QCalendar julian(QCalendar::System::Julian);
    // Steps of 37 years land at different places in the four-year leap cycle, and QCalendar's
    // Julian system serves as the reference.
    for (int y = 1; y < 1752; y += 37)
        for (int m = 1; m <= 12; ++m) EXPECT_EQ(dayInWeek(y, m, 1), QDate(y, m, 1, julian).dayOfWeek() % 7) << y << "-" << m;
}

TEST(CalendarMath, GridsAndWeekCounts) {
    struct Case {
        int y, m, firstIndex, weeks;
    };
    // firstIndex is the grid slot of day 1, so a Sunday start puts it at slot 0. currentWeeks is
    // one less than the rows the month fills. February 2009 starts on a Sunday with 28 days, fills
    // 4 rows and gives 3. May 2010 starts on a Saturday, fills 6 rows and gives 5.
    for (const Case& c : {Case{2009, 2, 0, 3}, Case{2010, 5, 6, 5}, Case{2000, 1, 6, 5}, Case{2023, 7, 6, 5}, Case{2023, 3, 3, 4}}) {
        const Grid g = grid(c.y, c.m);
        EXPECT_EQ(g.days[c.firstIndex], 1) << c.y << "-" << c.m;
        EXPECT_EQ(g.currentWeeks, c.weeks) << c.y << "-" << c.m;
    }
    ZTCalCell cell;
    cell.setDate(1752, 9, 1);
    // Each day takes three characters. September 1752 starts on a Tuesday, in slot 2, and goes
    // straight from the 2nd to the 14th. daysInMonth still gives the last day number, 30, although
    // only 19 days exist. Those fill slots 2 to 20, so slot 28 is empty (-1).
    EXPECT_EQ(cell.description().section(QLatin1Char('\n'), 0, 0), QStringLiteral("       1  2 14 15 16 "));
    EXPECT_EQ(cell.daysInMonth(), 30);
    EXPECT_EQ(cell.days()[7], 17);
    EXPECT_EQ(cell.days()[28], -1);
    EXPECT_FALSE(cell.setDay(5));  // not a day of that month
    EXPECT_TRUE(cell.setDay(14));
    EXPECT_EQ(cell.date(), QDate(1752, 9, 14));
    // date() is a QDate, which uses the Gregorian calendar, so the cell's Julian 2 September comes
    // back as 13 September.
    cell.setDate(1752, 9, 2);
    EXPECT_EQ(cell.date(), QDate(1752, 9, 13));  // the Julian 2nd is the Gregorian 13th
}

TEST(CalendarMath, DatesClampedAndConverted) {
    ZTCalCell cell;
    // Moving the leap day to a common year clamps it to the 28th. Years are held within 1 to 9999,
    // while a month of 13 or an invalid QDate is refused.
    cell.setDate(2000, 2, 29);
    EXPECT_TRUE(cell.setYear(2001));
    EXPECT_EQ(cell.date(), QDate(2001, 2, 28));
    EXPECT_TRUE(cell.setYear(-5));
    EXPECT_EQ(cell.year(), 1);
    EXPECT_TRUE(cell.setYear(123456));
    EXPECT_EQ(cell.year(), 9999);
    EXPECT_FALSE(cell.setMonth(13));
    EXPECT_FALSE(cell.setDate(QDate()));
    // 29 February 1700 exists on the Julian grid and round-trips.
    EXPECT_TRUE(cell.setDate(1700, 2, 29));
    EXPECT_TRUE(cell.date().isValid());
    ZTCalCell other;
    other.setDate(cell.date());
    EXPECT_EQ(other.month(), 2);
    EXPECT_EQ(other.day(), 29);
}

// February 2009 fills rows 0 to 3 only. So y 80 in row 0 hits day 1, column 6 hits day 7, and one
// row up hits day 8. Points left of x 10, below y 5, past seven columns, above row 5, or in the
// empty row at y 10 all give -1.
TEST(CalendarMath, HitTestOffAndOnTheGrid) {
    ZTCalCell cell;
    cell.setDate(2009, 2, 1);  // four full weeks, Sunday first
    struct Case {
        qreal x, y;
        int day;
    };
    // Row r spans y 5 + 14 (5 - r) … ; column c spans x 10 + 19 c ….
    for (const Case& c : {Case{12, 80, 1}, Case{12 + 19 * 6, 80, 7}, Case{12, 80 - 14, 8}, Case{5, 80, -1}, Case{12, 3, -1},
                          Case{10 + 19 * 7 + 1, 80, -1}, Case{12, 5 + 14 * 6 + 1, -1}, Case{12, 10, -1}})
        EXPECT_EQ(cell.dayAtPoint(QPointF(c.x, c.y)), c.day) << c.x << "," << c.y;
}

// Setting the same date again posts nothing. Stepping a month from 31 January 2000 clamps to the
// 29th, and stepping back a year from that clamps to 28 February 1999. Today goes to the date
// given by setToday.
TEST(ZTCalendarControl, ButtonsClicksAndOneNoticePerChange) {
    ZTCalendarControl cal;
    cal.setToday(QDate(2020, 6, 15));
    int notices = 0;
    QObject::connect(&cal, &ZTCalendarControl::calendarControlDidChangeDate, [&] { ++notices; });
    cal.setDate(QDate(2000, 1, 31));
    EXPECT_EQ(notices, 1);
    cal.setDate(QDate(2000, 1, 31));
    EXPECT_EQ(notices, 1);
    Input::click(cal.button(ZTCalendarControl::Step::NextMonth), QPointF(5, 5));
    EXPECT_EQ(cal.date(), QDate(2000, 2, 29));
    EXPECT_EQ(notices, 2);
    cal.changeDate(ZTCalendarControl::Step::PreviousYear);
    EXPECT_EQ(cal.date(), QDate(1999, 2, 28));
    cal.changeDate(ZTCalendarControl::Step::Today);
    EXPECT_EQ(cal.date(), QDate(2020, 6, 15));
    cal.setDate(QDate(2000, 12, 5));
    cal.changeDate(ZTCalendarControl::Step::NextMonth);
    EXPECT_EQ(cal.date(), QDate(2001, 1, 5));
    cal.changeDate(ZTCalendarControl::Step::PreviousMonth);
    EXPECT_EQ(cal.date(), QDate(2000, 12, 5));
    EXPECT_FALSE(cal.title().isEmpty());
    // Year 1: no step back.
    cal.setYear(1);
    EXPECT_FALSE(cal.button(ZTCalendarControl::Step::PreviousYear)->isEnabled());
    const int before = notices;
    cal.changeDate(ZTCalendarControl::Step::PreviousYear);
    EXPECT_EQ(notices, before);
    EXPECT_EQ(cal.year(), 1);

    // Clicking a day of the grid (unflipped: y from the bottom edge).
    cal.setDate(QDate(2009, 2, 1));
    const int h = cal.height();
    const int n = notices;
    // The cell counts y up from the bottom, so the control's y is its height minus the cell's y.
    // Of the three clicks, only the first changes the day, so the count rises by exactly one.
    Input::click(&cal, QPointF(12 + 19 * 2, h - 80));  // 3 February
    EXPECT_EQ(cal.day(), 3);
    Input::click(&cal, QPointF(12 + 19 * 2, h - 80));  // the selected day again
    Input::click(&cal, QPointF(2, h - 80));             // off the grid
    EXPECT_EQ(notices, n + 1);
}

// The background image is picked by how many rows the month fills. February 2009 needs 4 rows,
// January 2000 needs 6 and March 2023 needs 5, and each of these artwork names is given its own
// solid colour.
TEST(ZTCalendarControl, BackgroundFollowsTheWeeksAndTheSelectedDayIsWhite) {
    SolidImages images;
    images.add(QStringLiteral("calendar_hud_4"), 154, 100, QColor(200, 0, 0));
    images.add(QStringLiteral("calendar_hud_5"), 154, 119, QColor(0, 200, 0));
    images.add(QStringLiteral("calendar_hud_6"), 154, 138, QColor(0, 0, 200));
    ZTCalendarControl cal;
    struct Case {
        QDate date;
        QColor background;
    };
    for (const Case& c : {Case{QDate(2009, 2, 10), QColor(200, 0, 0)}, Case{QDate(2000, 1, 10), QColor(0, 0, 200)},
                          Case{QDate(2023, 3, 10), QColor(0, 200, 0)}}) {
        cal.setDate(c.date);
        const QImage img = renderOnWhite(cal);
        EXPECT_TRUE(near(img, 80, cal.height() - 5, c.background)) << c.date.toString().toStdString();
    }
    // The selected day's number is drawn in white.
    cal.setDate(QDate(2009, 2, 11));  // Wednesday of row 1
    const QImage img = renderOnWhite(cal);
    // dayRect is in cell coordinates, with y from the bottom, so the scan turns its top and bottom
    // into widget rows.
    const QRectF r = cal.cell().dayRect(11);
    bool white = false;
    // The solid background here is a dark red, so any pixel with lightness above 200 inside the
    // day's rect must come from the white number.
    for (int x = int(r.left()); x < int(r.right()); ++x)
        for (int y = cal.height() - int(r.bottom()); y < cal.height() - int(r.top()); ++y)
            if (img.pixelColor(x, y).lightness() > 200) white = true;
    EXPECT_TRUE(white);
}
