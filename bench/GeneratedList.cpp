#include "GeneratedList.h"

#include "CalendarCache.h"
#include "EventList.h"
#include "EventListModel.h"
#include "GeneratedCalendar.h"
#include "ListRequest.h"

#include <QDir>
#include <cstdio>

bool listGeneratedCalendar(EventListModel &list, const QString &folder, int events)
{
    const QString ics = QDir(folder).filePath(QStringLiteral("bench.ics"));
    if (!writeGeneratedCalendar(ics, events)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ics));
        return false;
    }
    CalendarCache cache;
    const ListRequest request{ics, QList<qint64>(EventColumnCount, 1), Date(1904, 1, 1),
                              Date(2099, 12, 31, 23, 59, 59), QStringLiteral(",")};
    list.setList(buildEventList(request, cache));
    list.sort(Summary);
    return true;
}
