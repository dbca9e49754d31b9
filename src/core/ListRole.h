#pragma once

#include <QtCore/qnamespace.h>

// Roles of the main window's event list beside its displayed text. The list
// keeps the events' values, so that the exports never read them back from
// the displayed, locale-dependent text. A cell's whole text is its
// Qt::EditRole: the displayed text cuts a long one short.
enum ListRole : int
{
    // Of a heading: the EventColumn that the list column shows.
    EventColumnRole = Qt::UserRole,
    // Of a date or time cell: the event's start or end moment as
    // Date::totalSeconds (double); invalid for an event without an end.
    MomentRole,
    // Of an "Hours" cell: the hours as a double; invalid without an end.
    HoursRole,
};
