#pragma once

#include <QString>

class CalendarCache;
class Date;
class MainWindowView;
struct AppState;

// Rebuilds the main window's list from the state: the kept lines of
// state.file (read again only when the file changed), the period, the shown
// columns and the decimal separator. Returns the message that tells why
// state.file could not be read; empty when it was listed or there is none.
QString processFile(const AppState &state, CalendarCache &cache, MainWindowView &window);

// The default period on the day `now` into dateFrom and dateTo, shown in the
// period fields; the list is not rebuilt.
void setDateRange(AppState &state, const Date &now, MainWindowView &window);
