#include "DateRange.h"

int lastDayOfMonth(int year, int month)
{
    // Day 0 of the next month carries back to the last day of this one.
    return Date(year, qint64(month) + 1, 0).day();
}

void computeDateRange(qint64 dateRange, const Date &now, Date &dateFrom, Date &dateTo)
{
    // An unknown period keeps the last day; at the first call there is none yet.
    if ((dateRange < 0 || dateRange > 4) && dateTo.isNull())
        dateRange = 0;

    dateFrom = now;
    if (dateRange == 0 || dateRange == 1) {
        int year = now.year();
        int month = now.month();
        if (dateRange == 1) {
            if (month == 1) {
                --year;
                month = 12;
            } else {
                --month;
            }
        }
        dateFrom = Date(year, month, 1);
        dateTo = Date(year, month, lastDayOfMonth(year, month));
    } else if (dateRange == 2) {
        dateTo = Date(2099, 12, 31);
    } else if (dateRange == 3) {
        dateFrom = Date(1904, 1, 1);
        dateTo = now;
    } else if (dateRange == 4) {
        dateFrom = Date(1904, 1, 1);
        dateTo = Date(2099, 12, 31);
    }
    dateFrom.setTime(0, 0, 0);
    dateTo.setTime(23, 59, 59);
}

void setPeriodStart(double chosen, Date &dateFrom, Date &dateTo)
{
    dateFrom.setTotalSeconds(chosen);
    dateFrom.setTime(0, 0, 0);
    if (dateFrom.totalSeconds() > dateTo.totalSeconds()) {
        const int year = dateFrom.year();
        const int month = dateFrom.month();
        dateTo = Date(year, month, lastDayOfMonth(year, month), 23, 59, 59);
    }
}

void setPeriodEnd(double chosen, Date &dateFrom, Date &dateTo)
{
    dateTo.setTotalSeconds(chosen);
    dateTo.setTime(23, 59, 59);
    if (dateFrom.totalSeconds() > dateTo.totalSeconds())
        dateFrom = Date(dateTo.year(), dateTo.month(), 1);
}
