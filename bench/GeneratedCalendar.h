#pragma once

#include <QString>

// The words of a generated calendar's texts.
enum class GeneratedWords
{
    Mixed, // English with a few accented words
    Ascii, // English alone
    World, // German, Greek, Russian and Japanese
};

// Writes a calendar of `events` events to `path`, the same at every run: folded
// lines, alarms, attendees, a time zone, all-day and recurring events, escapes,
// quotes and non-ASCII text, as real calendars have them.
bool writeGeneratedCalendar(const QString &path, int events,
                            GeneratedWords words = GeneratedWords::Mixed);
