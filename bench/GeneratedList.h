#pragma once

#include <QString>

class EventListModel;

// Fills `list` as the main window would hold a generated calendar of `events`
// events written into `folder`: all eleven columns shown, sorted by the
// summary. False, with the reason on stderr, when the calendar cannot be written.
bool listGeneratedCalendar(EventListModel &list, const QString &folder, int events);
