#pragma once

// The years the date picker offers.
constexpr int FirstPickerYear = 1904;
constexpr int LastPickerYear = 2099;

// The picker's 37 day buttons: seven to a week row, Sunday first.
constexpr int DayButtonCount = 37;

// Days of a month; every year divisible by 4 is a leap year, which holds for
// the picker's years.
int daysInMonth(int year, int month);

// Which day each day button shows for one month.
class MonthLayout
{
public:
    // `firstWeekday`: the weekday of the month's first day, 1 Sunday to 7 Saturday.
    MonthLayout(int year, int month, int firstWeekday);

    int days() const { return m_days; }
    int firstWeekday() const { return m_first; }

    // The day that button `index` shows, or 0 when the button is hidden.
    int dayOfButton(int index) const;

private:
    int m_days;
    int m_first;
};
