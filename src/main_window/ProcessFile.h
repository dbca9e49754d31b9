#pragma once

#include <QString>

class CalendarCache;
class Date;
class MainWindowView;
struct AppState;

// What a rebuild of the main window's list tells its caller.
struct ListOutcome
{
    // The message that tells why the file could not be read; empty when it
    // was listed or there is none.
    QString problem;
    // The file or its sorted rows did not fit in memory: the window still
    // shows what it showed.
    bool listKept = false;
};

// Rebuilds the main window's list from the state: the kept lines of
// state.file (read again only when the file changed), the period, the shown
// columns and the decimal separator.
ListOutcome processFile(const AppState &state, CalendarCache &cache, MainWindowView &window);

// The default period on the day `now` into dateFrom and dateTo, shown in the
// period fields; the list is not rebuilt.
void setDateRange(AppState &state, const Date &now, MainWindowView &window);
