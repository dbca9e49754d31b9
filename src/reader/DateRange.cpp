#include "EventList.h"

ListRequest ListRequest::everything(const QString &file)
{
    ListRequest request{file, QList<qint64>(EventColumnCount, 1), {}, {}, QStringLiteral(",")};
    computeDateRange(4, Date::now(), request.dateFrom, request.dateTo);
    return request;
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
        // Day 31 of a shorter month carries into the next one.
        int day = 31;
        dateTo = Date(year, month, day);
        while (dateTo.month() != dateFrom.month())
            dateTo = Date(year, month, --day);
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
