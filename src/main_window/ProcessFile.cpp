#include "ProcessFile.h"

#include "AppState.h"
#include "CalendarCache.h"
#include "Cursor.h"
#include "DateRange.h"
#include "ListRequest.h"
#include "MainWindowView.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

QString processFile(const AppState &state, CalendarCache &cache, MainWindowView &window)
{
    Cursor::showWait();
    const auto arrow = qScopeGuard([] { Cursor::showArrow(); });

    const ListRequest request{state.file, state.colStatus, state.dateFrom, state.dateTo,
                              state.decSep};
    EventList list = buildEventList(request, cache);
    const bool listed = list.hasFile;
    const QString title = list.title;
    window.showList(std::move(list), int(state.sortCol));
    if (listed)
        window.showTitle(title);
    if (listed || state.file.isEmpty())
        return {};
    return QStringLiteral("The calendar file %1 could not be opened: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(state.file).absoluteFilePath()), cache.failure());
}

void setDateRange(AppState &state, const Date &now, MainWindowView &window)
{
    computeDateRange(state.dateRange, now, state.dateFrom, state.dateTo);
    window.showPeriod(state.dateFrom, state.dateTo);
}
