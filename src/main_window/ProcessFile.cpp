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
#include <new>

ListOutcome processFile(const AppState &state, CalendarCache &cache, MainWindowView &window)
{
    Cursor::showWait();
    const auto arrow = qScopeGuard([] { Cursor::showArrow(); });

    const ListRequest request{state.file, state.colStatus, state.dateFrom, state.dateTo,
                              state.decSep};
    // A list that does not fit leaves the cache with the lines of the rows
    // shown, and the lines read for it go.
    const CalendarCache::Earlier shown(cache);
    EventList list = buildEventList(request, cache);
    ListOutcome outcome;
    const auto cannotOpen = [&](const QString &reason) {
        outcome.problem =
            QStringLiteral("The calendar file %1 could not be opened: %2")
                .arg(QDir::toNativeSeparators(QFileInfo(state.file).absoluteFilePath()), reason);
    };
    if (!list.hasFile && !state.file.isEmpty()) {
        cannotOpen(list.failure);
        // Nothing is lost to a file that does not fit: the rows shown stay.
        outcome.listKept = list.lackedMemory();
        if (outcome.listKept) {
            shown.putBack(cache);
            return outcome;
        }
    }
    const bool listed = list.hasFile;
    const QString title = list.title;
    try {
        window.showList(std::move(list), int(state.sortCol));
    } catch (const std::bad_alloc &) {
        // Nor to rows that cannot be sorted.
        cannotOpen(CalendarCache::notEnoughMemory());
        outcome.listKept = true;
        shown.putBack(cache);
        return outcome;
    }
    if (listed)
        window.showTitle(title);
    return outcome;
}

void setDateRange(AppState &state, const Date &now, MainWindowView &window)
{
    computeDateRange(state.dateRange, now, state.dateFrom, state.dateTo);
    window.showPeriod(state.dateFrom, state.dateTo);
}
