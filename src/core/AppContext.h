#pragma once

#include "AppState.h"

// What the windows ask of the application object: the shared state and the
// operations that rebuild the list, export and show messages. The application
// object implements it, and windows reach it through app(), so that no window
// depends on the application's own folder.
class AppContext : public AppState
{
public:
    // Rebuilds the main window's list from `file` and the state. Returns why
    // `file` could not be read (the list then shows its headings only); empty
    // when it was listed or there is none. A rebuild tells the user nothing,
    // but that it ran out of memory: the list then stays as it was.
    virtual QString ProcessFile() = 0;
    // ProcessFile for a control that changed the state: false when memory
    // ran out, so that the control and its setting go back to what the list
    // still shows.
    virtual bool rebuildList() = 0;
    // Makes `arrived` the current file and lists it, telling the user when it
    // cannot be read. A file too large for memory is not taken: `file` and
    // the list stay as they were.
    virtual void listArrivedFile(const QString &arrived) = 0;
    // The default period into dateFrom and dateTo, shown in the main window.
    virtual void setDateRange() = 0;
    // Shows and lists the period of the state, which a handler has just
    // moved from `from` and `to`; when the list does not fit, the period
    // goes back to them, as the list still shows it.
    virtual void listPeriod(const Date &from, const Date &to) = 0;
    // "R" reads the settings file into the shared state, "S" rewrites it.
    virtual void Preferences(const QString &mode) = 0;
    // Writes the main window's list to a CSV file that the user chooses.
    virtual void ExportDataCSV() = 0;
    // The MySQL settings for a connection. When the keyring could not give the
    // password before, it is asked again first: it may have been unlocked since.
    virtual MySqlSettings connectionSettings() = 0;
    // A password that the user typed: from now on the one in use, replacing
    // any other, and given to the keyring at the next save.
    virtual void takeTypedPassword(const QString &password) = 0;
    // Checks `settings` (connectionSettings(), or those typed in the
    // preferences), the connection and the table; with `getColumns` also
    // reads the table's columns into MySQLtable. Returns the empty text for
    // success, else the text to show; shows nothing itself.
    virtual QString chkMySQL(const MySqlSettings &settings, bool getColumns) = 0;
    // Inserts the main window's rows into the MySQL table by the mapping and
    // shows the one message that tells the outcome.
    virtual void ExportDataMySQL() = 0;
    // Shows `text` modally with "OK"; returns once the user has closed it.
    virtual void showMessage(const QString &text) = 0;

protected:
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;
};

// The one application object.
AppContext &app();
