#pragma once

// Index of an event's columns, shared by the show flags, the list, the
// settings file and the first eleven mapping entries.
enum EventColumn : int
{
    LineNo,
    FromDate,
    StartAt,
    ToDate,
    EndAt,
    Summary,
    Categories,
    Description,
    Location,
    Attendees,
    Hours,
};
constexpr int EventColumnCount = 11;
