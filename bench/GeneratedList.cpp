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
    const ListRequest request = ListRequest::everything(ics);
    list.setList(buildEventList(request, cache));
    list.sort(Summary);
    return true;
}
