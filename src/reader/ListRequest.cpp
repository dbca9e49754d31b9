#include "ListRequest.h"

#include "DateRange.h"
#include "EventColumn.h"

ListRequest ListRequest::everything(const QString &file)
{
    ListRequest request{file, QList<qint64>(EventColumnCount, 1), {}, {}, QStringLiteral(",")};
    computeDateRange(4, Date::now(), request.dateFrom, request.dateTo);
    return request;
}
