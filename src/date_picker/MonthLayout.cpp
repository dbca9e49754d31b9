#include "MonthLayout.h"

int daysInMonth(int year, int month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return year % 4 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

MonthLayout::MonthLayout(int year, int month, int firstWeekday)
    : m_days(daysInMonth(year, month)), m_first(firstWeekday)
{}

int MonthLayout::dayOfButton(int index) const
{
    const int day = index + 2 - m_first;
    return day >= 1 && day <= m_days ? day : 0;
}
