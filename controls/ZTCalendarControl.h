#pragma once
// A small dark month calendar: the month and year, buttons for the previous and next
// month and year and for today, and a grid of day numbers to click. The grid and the
// date arithmetic live in the cell: six weeks of seven days starting on Sunday, the
// Julian calendar up to 1752 and the Gregorian after it, with 3 to 13 September 1752
// left out. Years are kept within 1 … 9999.
#include "controls/Button.h"

#include <QDate>
#include <QWidget>

#include <array>

class QLabel;

namespace CalendarMath {
inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;
// Julian leap years up to 1752, Gregorian after.
bool isLeapYear(int year);
int monthLength(int year, int month);
// 1 for 1 January.
int dayInYear(int year, int month, int day);
// 0 Sunday … 6 Saturday.
int dayInWeek(int year, int month, int day);
// The month's grid, row by row (Sunday first), -1 for an empty cell, and the month's
// last day.
struct Grid {
    std::array<int, 42> days;
    int daysInMonth = 0;
    // The last row (3, 4 or 5) that begins with a day: picks the background.
    int currentWeeks = 4;
};
Grid grid(int year, int month);
// The date as the calendar names it (Julian before 14 September 1752) and back.
QDate toDate(int year, int month, int day);
void fromDate(const QDate& date, int& year, int& month, int& day);
}  // namespace CalendarMath

class ZTCalCell {
public:
    ZTCalCell();
    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    QDate date() const { return CalendarMath::toDate(m_year, m_month, m_day); }
    // False when nothing changed (an invalid date, or the date already shown).
    bool setDate(const QDate& date);
    bool setDate(int year, int month, int day);
    bool setYear(int year);
    bool setMonth(int month);
    bool setDay(int day);
    int daysInMonth() const { return m_grid.daysInMonth; }
    int currentWeeks() const { return m_grid.currentWeeks; }
    const std::array<int, 42>& days() const { return m_grid.days; }
    // Day under a point of the control (unflipped coordinates), or -1.
    int dayAtPoint(const QPointF& point) const;
    // Where day d is drawn; empty when it is not on the grid.
    QRectF dayRect(int day) const;
    // The grid as six lines of two-character day numbers.
    QString description() const;
    void drawCalendar(Canvas& canvas) const;

private:
    int m_year = 2000, m_month = 1, m_day = 1;
    CalendarMath::Grid m_grid;
};

class ZTCalendarControl : public QWidget {
    Q_OBJECT
public:
    explicit ZTCalendarControl(QWidget* parent = nullptr);

    const ZTCalCell& cell() const { return m_cell; }
    QDate date() const { return m_cell.date(); }
    void setDate(const QDate& date);
    int year() const { return m_cell.year(); }
    void setYear(int year);
    int month() const { return m_cell.month(); }
    void setMonth(int month);
    int day() const { return m_cell.day(); }
    void setDay(int day);
    int currentWeeks() const { return m_cell.currentWeeks(); }
    QString title() const;

    enum class Step { PreviousMonth, NextMonth, PreviousYear, NextYear, Today };
    void changeDate(Step step);
    Button* button(Step step) const;
    // Today's date: the clock is replaceable for tests.
    void setToday(const QDate& today) { m_today = today; }

    QSize sizeHint() const override { return QSize(160, 170); }

signals:
    // Sent once for every change of the date, by the user or the owner.
    void calendarControlDidChangeDate(ZTCalendarControl* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dateChanged();
    void layoutChildren();

    ZTCalCell m_cell;
    QLabel* mDateField = nullptr;
    Button* m_buttons[5] = {};
    QDate m_today;
};
