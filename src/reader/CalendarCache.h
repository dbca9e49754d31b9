#pragma once

#include "KeptLines.h"

#include <QByteArrayView>
#include <QString>

// The kept lines of the file read last (the program's App.calLines and
// App.filesv): its lines unfolded and trimmed, as UTF-8 in one buffer.
class CalendarCache
{
public:
    // Makes the kept lines those of `path`. The file is read only when its
    // path, size or modification time differ from those of the lines kept;
    // a file that cannot be read leaves the cache as it was and gives false.
    bool load(const QString &path);

    const QString &filesv() const { return m_filesv; }
    qsizetype lineCount() const { return m_lines.count(); }
    QByteArrayView line(qsizetype index) const { return m_lines.line(index); }
    const KeptLines &lines() const { return m_lines; }

private:
    QString m_filesv;
    KeptLines m_lines;
    qint64 m_size = -1;
    qint64 m_modified = 0; // nanoseconds since the epoch
};
