#pragma once

#include "Date.h"

// The last day of a month (28 to 31); months outside 1-12 carry into the year.
int lastDayOfMonth(int year, int month);

// The default period `dateRange` (0-4) as its first and last moment on the
// day `now`: dateFrom at 00:00:00, dateTo at 23:59:59.
void computeDateRange(qint64 dateRange, const Date &now, Date &dateFrom, Date &dateTo);

// The period after its first day was picked (`chosen`, total seconds):
// dateFrom that day at 00:00:00; when it lies after dateTo, dateTo becomes the
// last day of dateFrom's month at 23:59:59.
void setPeriodStart(double chosen, Date &dateFrom, Date &dateTo);

// The period after its last day was picked: dateTo that day at 23:59:59; when
// dateFrom lies after it, dateFrom becomes the first day of dateTo's month.
void setPeriodEnd(double chosen, Date &dateFrom, Date &dateTo);
