#include "ProcessFile.h"

#include "AppState.h"
#include "CalendarCache.h"
#include "DateRange.h"
#include "ListRequest.h"
#include "MainWindowView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

void processFile(const AppState &state, CalendarCache &cache, MainWindowView &window)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const auto arrow = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    const ListRequest request{state.file, state.colStatus, state.dateFrom, state.dateTo,
                              state.decSep};
    EventList list = buildEventList(request, cache);
    const bool listed = list.hasFile;
    const QString title = list.title;
    window.showList(std::move(list), int(state.sortCol));
    if (listed)
        window.showTitle(title);
}

void setDateRange(AppState &state, const Date &now, MainWindowView &window)
{
    computeDateRange(state.dateRange, now, state.dateFrom, state.dateTo);
    window.showPeriod(state.dateFrom, state.dateTo);
}
