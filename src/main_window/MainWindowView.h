#pragma once

#include "EventList.h"

class Date;
class EventListModel;

// What the application asks of the main window: show what it computed from
// the shared state. The window never derives these from its own controls.
class MainWindowView
{
public:
    // The rows of a rebuild with their headings and widths, sorted by list
    // column `sortColumn`; a list without a file shows its headings only.
    // When memory runs out while they are sorted (std::bad_alloc), the window
    // shows what it showed.
    virtual void showList(EventList list, int sortColumn) = 0;
    virtual void showPeriod(const Date &from, const Date &to) = 0;
    virtual void showTitle(const QString &title) = 0;
    // The list as shown, rows in their sorted order: what the exports read.
    virtual const EventListModel &listModel() const = 0;

protected:
    ~MainWindowView() = default;
};
