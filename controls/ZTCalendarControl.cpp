/*
 * Implements the date arithmetic, the month grid and the clickable calendar widget. CalendarMath
 * counts days with Julian leap years through 1752 and Gregorian ones after that. It turns a year
 * and month into a 42-cell grid that starts each week on Sunday. ZTCalCell holds the shown year,
 * month and day together with that grid, and rebuilds the grid only when the month changes.
 * ZTCalendarControl wraps a cell with a title label and five step buttons; each of its setters
 * goes through the cell, and it emits calendarControlDidChangeDate only when the cell reports a
 * change.
 */
#include "controls/ZTCalendarControl.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"

#include <QCalendar>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace CalendarMath {

// Up to 1752 every fourth year is a leap year, so 1700 is one; after 1752 the century rule
// applies, so 1800 is not a leap year and 2000 is.
bool isLeapYear(int y) {
    if (y <= 1752) return y % 4 == 0;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int monthLength(int year, int month) {
    // Row 1 holds the leap-year lengths; column 0 is padding so that months index from 1.
    static const int lengths[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                       {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
    // A month outside 1 to 12 has length 0, so grid() places no days for it.
    if (month < 1 || month > 12) return 0;
    return lengths[isLeapYear(year) ? 1 : 0][month];
}

int dayInYear(int year, int month, int day) {
    int d = day;
    // Adds the lengths of the earlier months to the day: 1 March of a leap year gives 31 + 29 + 1
    // = 61.
    for (int m = 1; m < month; ++m) d += monthLength(year, m);
    return d;
}

int dayInWeek(int year, int month, int day) {
    // t counts days by the Julian rule from year 1. It subtracts one day for each century year
    // dropped after 1700 (c) and adds one back for each 400th year after 1600 (q).
    const long long y1 = year - 1;
    const long long c = y1 > 1700 ? y1 / 100 - 17 : 0;
    const long long q = y1 > 1600 ? (y1 - 1600) / 400 : 0;
    const long long t = y1 * 365 + y1 / 4 - c + q + dayInYear(year, month, day);
    // Keeps the remainder in 0 to 6 even when the count is negative.
    auto mod7 = [](long long v) { return int(((v % 7) + 7) % 7); };
    // Counts up to the first threshold use a +5 offset, counts from the second threshold on use a
    // -6 offset, and the band between returns 4 directly. Example: 1 January 2000 gives y1 = 1999,
    // c = 2, q = 0, t = 729635 + 499 - 2 + 1 = 730133, and (730133 - 6) mod 7 = 6, which is
    // Saturday.
    if (t <= 639798) return mod7(t + 5);
    if (t < 639810) return 4;
    return mod7(t - 6);
}

Grid grid(int year, int month) {
    Grid g;
    // -1 marks each cell that holds no day; cells the loops below skip stay empty.
    g.days.fill(-1);
    if (year == 1752 && month == 9) {
        // 3 to 13 September 1752 never happened.
        const int first[] = {-1, -1, 1, 2, 14, 15, 16};
        for (int i = 0; i < 7; ++i) g.days[i] = first[i];
        for (int i = 7; i < 28; ++i) g.days[i] = 17 + (i - 7);
        g.daysInMonth = 30;
    } else {
        g.daysInMonth = monthLength(year, month);
        // Day d goes to cell start + d - 1. January 2000 starts on Saturday (6), so it fills cells
        // 6 to 36. The < 42 test keeps the index inside the array.
        const int start = dayInWeek(year, month, 1);
        for (int d = 1; d <= g.daysInMonth && start + d - 1 < 42; ++d) g.days[start + d - 1] = d;
    }
    // currentWeeks is the last of rows 3 to 5 whose Sunday cell holds a day, or 3 when none does.
    // February 2015 starts on Sunday and fills cells 0 to 27: row 3 starts with 22 and row 4 is
    // empty, giving 3. January 2000 has 30 in cell 35, giving 5.
    g.currentWeeks = 3;
    for (int row = 3; row <= 5; ++row)
        if (g.days[row * 7] > 0) g.currentWeeks = row;
    return g;
}

namespace {
bool beforeGregorian(int y, int m, int d) {
    return y < 1752 || (y == 1752 && (m < 9 || (m == 9 && d < 14)));
}
}  // namespace

QDate toDate(int year, int month, int day) {
    // QDate's plain constructor is proleptic Gregorian, so dates before 14 September 1752 are
    // built in the Julian calendar to name the same day the grid shows.
    if (beforeGregorian(year, month, day)) return QDate(year, month, day, QCalendar(QCalendar::System::Julian));
    return QDate(year, month, day);
}

void fromDate(const QDate& date, int& year, int& month, int& day) {
    // This is the inverse of toDate, so a cell's year, month and day survive a trip through QDate
    // and back.
    if (date < QDate(1752, 9, 14)) {
        const QCalendar julian(QCalendar::System::Julian);
        year = date.year(julian), month = date.month(julian), day = date.day(julian);
    } else {
        year = date.year(), month = date.month(), day = date.day();
    }
}

}  // namespace CalendarMath

// The grid is built for the members' default date, 1 January 2000, because setDate rebuilds it
// only when the year or month changes.
ZTCalCell::ZTCalCell() : m_grid(CalendarMath::grid(2000, 1)) {}

bool ZTCalCell::setDate(int year, int month, int day) {
    // A year outside the range is clamped, not rejected: 12000 becomes 9999.
    year = std::clamp(year, CalendarMath::kMinYear, CalendarMath::kMaxYear);
    if (month < 1 || month > 12) return false;
    if (year == 1752 && month == 9 && day > 2 && day < 14) return false;  // not on the grid
    // A day past the month's end is clamped to the last day, so 31 moved into April becomes 30. A
    // day of 0 becomes 1.
    day = std::clamp(day, 1, CalendarMath::monthLength(year, month));
    // Returning false for an unchanged date is what keeps the control from emitting a change
    // signal for it.
    if (year == m_year && month == m_month && day == m_day) return false;
    const bool newMonth = year != m_year || month != m_month;
    m_year = year, m_month = month, m_day = day;
    if (newMonth) m_grid = CalendarMath::grid(year, month);
    return true;
}

bool ZTCalCell::setDate(const QDate& date) {
    if (!date.isValid()) return false;
    int y, m, d;
    // The QDate is read in the calendar the grid uses, so a date before 14 September 1752 lands on
    // its Julian year, month and day.
    CalendarMath::fromDate(date, y, m, d);
    return setDate(y, m, d);
}

bool ZTCalCell::setYear(int year) {
    // Keeps the month and day: 29 February moved to a non-leap year is clamped to 28 by setDate.
    return setDate(year, m_month, m_day);
}

bool ZTCalCell::setMonth(int month) {
    if (month < 1 || month > 12) return false;
    return setDate(m_year, month, m_day);
}

bool ZTCalCell::setDay(int day) {
    // Checked against the grid's month length; setDate still rejects the skipped September 1752
    // days.
    if (day < 1 || day > m_grid.daysInMonth) return false;
    return setDate(m_year, m_month, day);
}

int ZTCalCell::dayAtPoint(const QPointF& p) const {
    // p is in bottom-up coordinates. Columns are 19 wide from x = 10 and bands are 14 high from y
    // = 5, with row 0, the first week, as the topmost band. Example: (30, 75) gives column 1 and
    // row 5 - 5 = 0, so cell 1.
    if (p.x() < 10 || p.y() < 5) return -1;
    const int column = int((p.x() - 10) / 19);
    const int row = 5 - int((p.y() - 5) / 14);
    // Points right of the seventh column or beyond the top band return -1, and so does any empty
    // cell.
    if (column > 6 || row < 0 || row > 5) return -1;
    return m_grid.days[row * 7 + column];
}

QRectF ZTCalCell::dayRect(int day) const {
    // Finds the first cell holding the day and returns a 19 by 13 rectangle one point left of and
    // below that cell's hit area, in the same bottom-up coordinates. A day with no cell gets an
    // empty QRectF.
    for (int i = 0; i < 42; ++i)
        if (m_grid.days[i] == day) {
            const int r = i / 7, c = i % 7;
            return QRectF(19 * c + 9, 14 * (5 - r) + 4, 19, 13);
        }
    return {};
}

QString ZTCalCell::description() const {
    QString out;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            const int d = m_grid.days[r * 7 + c];
            // Each cell becomes a right-aligned two-character number, or two spaces, followed by a
            // space.
            out += (d > 0 ? QStringLiteral("%1").arg(d, 2) : QStringLiteral("  ")) + QLatin1Char(' ');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void ZTCalCell::drawCalendar(Canvas& canvas) const {
    TextAttributes normal;
    normal.font = Fonts::system(9.0);
    normal.color = Colors::calibrated(0.33, 0.33, 0.33);
    normal.alignment = TextAlignment::Right;
    normal.lineBreak = LineBreakMode::Clipping;
    TextAttributes hilite = normal;
    hilite.font = Fonts::boldSystem(9.0);
    hilite.color = Colors::whiteColor();
    // Days with no cell, such as those dropped from September 1752, get an empty rectangle and are
    // skipped; the shown day is drawn in bold white.
    for (int d = 1; d <= m_grid.daysInMonth; ++d) {
        const QRectF r = dayRect(d);
        if (r.isEmpty()) continue;
        canvas.drawText(QString::number(d), r, d == m_day ? hilite : normal);
    }
}

namespace {
// The step buttons: one or two small white triangles.
class CalendarStepButton : public Button {
public:
    // edge is passed to triangleInRect to orient each triangle; count sets how many triangles are
    // drawn, and 0 draws a dot instead.
    CalendarStepButton(int edge, int count, QWidget* parent) : Button(parent), m_edge(edge), m_count(count) {
        setFixedSize(14, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(p, this, false);
        // A pressed button draws dimmer white, and a disabled one draws at 35% opacity.
        const QColor c = Colors::white(isDown() ? 0.6 : 0.9, isEnabled() ? 1.0 : 0.35);
        if (m_count == 0) {
            QPainterPath dot;
            dot.addEllipse(QRectF(4, 3, 6, 6));
            canvas.fillPath(dot, c);
            return;
        }
        // The triangles are 5 wide each and centred: two of them in the 14-wide button start at x
        // = 2.
        const qreal w = 5.0, x0 = (width() - w * m_count) / 2;
        for (int i = 0; i < m_count; ++i) {
            QPainterPath t = BezierPathAdditions::triangleInRect(QRectF(x0 + i * w, 2, w, 8), m_edge);
            t.closeSubpath();
            canvas.fillPath(t, c);
        }
    }

private:
    int m_edge, m_count;
};
}  // namespace

ZTCalendarControl::ZTCalendarControl(QWidget* parent) : QWidget(parent) {
    mDateField = new QLabel(this);
    mDateField->setTextFormat(Qt::PlainText);
    mDateField->setAlignment(Qt::AlignCenter);
    mDateField->setFont(Fonts::boldSystem(10.0));
    QPalette pal = mDateField->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    mDateField->setPalette(pal);
    // Triangles point away from the edge they stand on: MaxX points left.
    m_buttons[int(Step::PreviousMonth)] = new CalendarStepButton(BezierPathAdditions::MaxXEdge, 1, this);
    m_buttons[int(Step::NextMonth)] = new CalendarStepButton(BezierPathAdditions::MinXEdge, 1, this);
    m_buttons[int(Step::PreviousYear)] = new CalendarStepButton(BezierPathAdditions::MaxXEdge, 2, this);
    m_buttons[int(Step::NextYear)] = new CalendarStepButton(BezierPathAdditions::MinXEdge, 2, this);
    m_buttons[int(Step::Today)] = new CalendarStepButton(0, 0, this);
    // The index i is cast to Step, so the m_buttons slots must follow the enum order.
    for (int i = 0; i < 5; ++i)
        connect(m_buttons[i], &QAbstractButton::clicked, this, [this, i] { changeDate(Step(i)); });
    // The cell is set directly, so construction emits no change signal; dateChanged below fills in
    // the title and the button states.
    m_today = QDate::currentDate();
    m_cell.setDate(m_today);
    resize(sizeHint());
    dateChanged();
}

Button* ZTCalendarControl::button(Step step) const {
    return m_buttons[int(step)];
}

QString ZTCalendarControl::title() const {
    const QDate d = date();
    // Months before September 1752 are formatted in the Julian calendar, so the title names the
    // same month and year as the cell.
    if (m_cell.year() < 1752 || (m_cell.year() == 1752 && m_cell.month() < 9))
        return QLocale::system().toString(d, QStringLiteral("MMMM yyyy"), QCalendar(QCalendar::System::Julian));
    return QLocale::system().toString(d, QStringLiteral("MMMM yyyy"));
}

void ZTCalendarControl::dateChanged() {
    mDateField->setText(title());
    // Year steps stop at the ends of the range. Month steps stay enabled within an end year except
    // at its outer month: December 9999 disables NextMonth, while January 9999 keeps it.
    m_buttons[int(Step::PreviousYear)]->setEnabled(m_cell.year() > CalendarMath::kMinYear);
    m_buttons[int(Step::NextYear)]->setEnabled(m_cell.year() < CalendarMath::kMaxYear);
    m_buttons[int(Step::PreviousMonth)]->setEnabled(m_cell.year() > CalendarMath::kMinYear || m_cell.month() > 1);
    m_buttons[int(Step::NextMonth)]->setEnabled(m_cell.year() < CalendarMath::kMaxYear || m_cell.month() < 12);
    update();
}

void ZTCalendarControl::setDate(const QDate& date) {
    // The signal goes out only when the cell reports a change, so setting the shown date again
    // emits nothing.
    if (m_cell.setDate(date)) {
        dateChanged();
        emit calendarControlDidChangeDate(this);
    }
}

void ZTCalendarControl::setYear(int year) {
    if (m_cell.setYear(year)) {
        dateChanged();
        emit calendarControlDidChangeDate(this);
    }
}

void ZTCalendarControl::setMonth(int month) {
    if (m_cell.setMonth(month)) {
        dateChanged();
        emit calendarControlDidChangeDate(this);
    }
}

void ZTCalendarControl::setDay(int day) {
    if (m_cell.setDay(day)) {
        dateChanged();
        emit calendarControlDidChangeDate(this);
    }
}

void ZTCalendarControl::changeDate(Step step) {
    int y = m_cell.year(), m = m_cell.month();
    switch (step) {
    case Step::PreviousMonth:
        // Stepping back from January wraps to December of the previous year; stepping forward from
        // December wraps to January of the next.
        if (--m < 1) m = 12, --y;
        break;
    case Step::NextMonth:
        if (++m > 12) m = 1, ++y;
        break;
    case Step::PreviousYear: --y; break;
    case Step::NextYear: ++y; break;
    // Today goes through setDate, which emits only if today differs from the shown date.
    case Step::Today: setDate(m_today); return;
    }
    // A step past year 1 or 9999 is dropped without any change.
    if (y < CalendarMath::kMinYear || y > CalendarMath::kMaxYear) return;
    // The day carries over and setDate clamps it: stepping back from 31 March gives 28 or 29
    // February.
    int d = m_cell.day();
    // Into September 1752, a day of the missing eleven goes to the 14th.
    if (y == 1752 && m == 9 && d > 2 && d < 14) d = 14;
    if (m_cell.setDate(y, m, d)) {
        dateChanged();
        emit calendarControlDidChangeDate(this);
    }
}

void ZTCalendarControl::layoutChildren() {
    const int w = width();
    // Year and month steps at either end of the title, today under it.
    m_buttons[int(Step::PreviousYear)]->move(2, 4);
    m_buttons[int(Step::PreviousMonth)]->move(16, 4);
    m_buttons[int(Step::NextMonth)]->move(w - 30, 4);
    m_buttons[int(Step::NextYear)]->move(w - 16, 4);
    m_buttons[int(Step::Today)]->move(w / 2 - 7, 17);
    // max keeps the label width from going negative in a control narrower than 60.
    mDateField->setGeometry(30, 2, std::max(0, w - 60), 16);
}

void ZTCalendarControl::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void ZTCalendarControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const int weeks = m_cell.currentWeeks();
    // The background follows the grid height: currentWeeks 3, 4 or 5 picks calendar_hud_4, _5 or
    // _6, and any other value picks _5.
    const QString name = weeks >= 3 ? QStringLiteral("calendar_hud_%1").arg(weeks + 1) : QStringLiteral("calendar_hud_5");
    canvas.drawImage(NamedImage::image(name), QPointF(3, 3));
    m_cell.drawCalendar(canvas);
}

void ZTCalendarControl::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base handler; a left press on an empty cell or on the current day
    // changes nothing.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The grid is measured from the bottom edge.
    const QPointF p(event->position().x(), height() - event->position().y());
    const int d = m_cell.dayAtPoint(p);
    if (d >= 1 && d != m_cell.day()) setDay(d);
}
