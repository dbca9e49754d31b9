#pragma once

#include "KeptLines.h"

#include <QString>

// The calendar read last: its full path, size and modification time, and only
// the lines that the event walk uses, unfolded and trimmed, as UTF-8 in one
// buffer. Every rebuild lists from these lines, so hiding a column or moving
// the period never reads the file again.
class CalendarCache
{
public:
    // Makes the kept lines those of `path`. The file is read only when its
    // path, size or modification time differ from those of the lines kept.
    // A file that cannot be read leaves the cache as it was: when the lines
    // kept are of the same path they stand for it (it may have been deleted
    // since it was listed) and the result is true, otherwise false.
    bool load(const QString &path);
    // Why the last load() gave false, as the system tells it ("No such file
    // or directory"), or notEnoughMemory(); empty after a load that gave true.
    const QString &failure() const { return m_failure; }
    // The reason of a file whose lines do not fit in memory.
    static const QString &notEnoughMemory();

    const QString &filesv() const { return m_filesv; }
    const KeptLines &lines() const { return m_lines; }

    // What the cache holds, to go back to when a list made from it does not
    // fit. Its lines stay only while something else holds them (the rows
    // shown), so that no lines are kept that no list shows.
    class Earlier
    {
    public:
        explicit Earlier(const CalendarCache &cache);
        // Makes `cache` hold what it held, or nothing when those lines are
        // gone; the lines read since go either way.
        void putBack(CalendarCache &cache) const;

    private:
        QString m_filesv;
        KeptLines::WeakHold m_lines;
        qint64 m_size;
        qint64 m_modified;
    };

private:
    // Ends a load of `fullPath` that could not read it.
    bool unreadable(const QString &fullPath, const QString &reason);

    QString m_filesv;
    QString m_failure;
    KeptLines m_lines;
    qint64 m_size = -1;
    qint64 m_modified = 0; // nanoseconds since the epoch
};
