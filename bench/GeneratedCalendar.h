#pragma once

#include <QString>

// Writes a calendar of `events` events to `path`, the same at every run: folded
// lines, alarms, attendees, a time zone, all-day and recurring events, escapes,
// quotes and non-ASCII text, as real calendars have them.
bool writeGeneratedCalendar(const QString &path, int events);
