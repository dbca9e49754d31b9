#pragma once

#include "EventColumn.h"
#include "EventLines.h"
#include "KeptLines.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What one rebuild hands to the window: headings, finished rows, widths and
// title. Rows hold the shown columns only, in EventColumn order.
class EventList
{
public:
    QStringList headings; // of the shown columns
    QList<int> columns;   // the EventColumn of each list column
    bool hasFile = false; // false: no current file, or it could not be read
    // Why the file could not be read, as the system tells it or
    // CalendarCache::notEnoughMemory(); empty when it was or there is none.
    QString failure;
    QString widthsText;  // "56,72,..." of the shown columns; empty without a file
    int totalWidth = 70; // 70 plus the shown widths
    QString title;       // the file's name with its extension

    // Whether the file or its rows did not fit in memory.
    bool lackedMemory() const;

    qsizetype rowCount() const;
    // The whole text of a cell, as the exports take it.
    QString cell(qsizetype row, int listColumn) const;
    // Appends the UTF-8 of a cell's whole text to `bytes` (as Copy takes it),
    // cleaned piece by piece from the kept lines straight into it: a huge one
    // is held nowhere else.
    void appendCell(QByteArray &bytes, qsizetype row, int listColumn) const;
    // Hands the UTF-8 of a cell's whole text to `take` a piece at a time,
    // cleaned piece by piece from the kept lines: a huge one is never held
    // whole. Stops when `take` returns false and returns false then.
    bool forEachCellPiece(qsizetype row, int listColumn,
                          const std::function<bool(QByteArrayView)> &take) const;

    // Where cellValue() makes the texts of one list's cells: the captured
    // lines of the event read last and room for a text that its lines do not
    // hold as it stands. A text made in it stays valid until its next use,
    // one in the kept lines as long as the list.
    class CellBuffer
    {
    public:
        // Whether `text`, from cellValue(), was made here.
        bool holds(QByteArrayView text) const
        {
            return !text.isEmpty() && text.data() >= m_scratch.constData() &&
                   text.data() < m_scratch.constData() + m_scratch.capacity();
        }

    private:
        friend class EventList;
        qsizetype m_row = -1;
        EventLines m_lines;
        QByteArray m_scratch;
    };
    // The whole text of a cell as UTF-8 before cleaning, as sorting takes it:
    // a view into the kept lines where they hold it as it stands, else made
    // in `buffer`.
    WrittenText cellValue(qsizetype row, int listColumn, CellBuffer &buffer) const;

    // The text of a cell as the list shows it: the whole text, but one of
    // more than shownCharacters characters is cut after them and ends in "…".
    // No column is wide enough to show more, and a huge value would otherwise
    // be laid out at every paint. The cut texts of long values are kept.
    QString shownCell(qsizetype row, int listColumn) const;
    static constexpr qsizetype shownCharacters = 1000;
    // The value a cell sorts by where its text would sort wrongly: the running
    // number, start or end moment in total seconds, the hours. NaN for text
    // columns and empty cells.
    double sortNumber(qsizetype row, int listColumn) const;

private:
    friend class EventListBuilder;

    // A start or an end: its moment and the indexes of its formatted day and time.
    struct Moment
    {
        double total = 0;
        quint32 day = 0;
        quint32 time = 0;
    };
    struct Row
    {
        Moment start;
        Moment end; // end.day is noEnd for an event without an end
        // Where the event's lines lie in the kept lines: its text cells are
        // made from them when they are asked for.
        qsizetype linesBegin = 0;
        quint32 linesSize = 0; // through END:VEVENT; at most 4 GiB
        quint32 hours = 0;     // index of the formatted hours of an event with an end
    };
    static constexpr quint32 noEnd = 0xFFFFFFFF;
    bool hasCell(qsizetype row, int listColumn) const;
    // The cell of a column that is not made from the event's text lines.
    QString formattedCell(qsizetype row, int listColumn) const;
    // The first shownCharacters characters of a text cell, with "…" when it has more.
    QString shownText(qsizetype row, int listColumn) const;
    // The captured lines of a row's event, read into `buffer`.
    const EventLines &eventLines(qsizetype row, CellBuffer &buffer) const;
    QByteArrayView textBytes(qsizetype row, int listColumn, CellBuffer &buffer) const;
    // Lets go of a huge value cleaned into the scratch buffer of m_cells.
    void dropHugeScratch() const;
    struct Day
    {
        QString longDate;
        QString numeric; // "2024-05-15 "
    };

    KeptLines m_lines;
    std::vector<Row> m_rows;
    std::vector<Day> m_days;
    QStringList m_times;
    QStringList m_hours;
    // The text cells that the window and the exports ask for: they ask for
    // the cells of a row one after the other, and its lines are captured
    // once. So a list is not for use on several threads at once.
    mutable CellBuffer m_cells;
    // The shown texts of cut cells by row and list column (with the few
    // whole ones of more UTF-16 units than shownCharacters); a viewport
    // shows far fewer than the most kept.
    mutable QHash<quint64, QString> m_shownCells;
};

class CalendarCache;
struct ListRequest;

// The list of the events of request.file inside the period, with its
// headings, widths and title, ready for the main window to show; the file is
// read through `cache`, so that a rebuild of the same file does not read it.
EventList buildEventList(const ListRequest &request, CalendarCache &cache);
// The same for lines already kept; the title is the name of request.file.
EventList buildEventList(const ListRequest &request, const KeptLines &lines);
