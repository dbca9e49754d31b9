#include "EventList.h"

#include "CalendarCache.h"
#include "ColumnHeadings.h"
#include "EventLines.h"
#include "EventValues.h"
#include "ListRequest.h"
#include "Numbers.h"
#include "Utf8Pieces.h"
#include "Utf8Text.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr qint64 pointsPerCharacter = 8;
constexpr int widestColumn = 350;
// A cell of this many characters makes its column the widest.
constexpr qsizetype widestCharacters = (widestColumn + pointsPerCharacter - 1) / pointsPerCharacter;
constexpr int listMargin = 70;
// The most shown texts of cut cells that a list keeps.
constexpr qsizetype maxShownCells = 4096;
// The room of a list's scratch buffer that is kept for the next cell.
constexpr qsizetype keptScratch = 1 << 20;

bool isTextColumn(int column)
{
    return column >= Summary && column <= Attendees;
}

int digitCount(qint64 number)
{
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

} // namespace

// One rebuild: walks the kept lines, keeps the events inside the period and
// collects rows and widths into an EventList.
class EventListBuilder
{
public:
    EventListBuilder(const ListRequest &request, EventList &list);
    void walk(const KeptLines &lines);
    void finish();

private:
    void completeEvent(const EventLines &lines, qsizetype linesBegin, qsizetype linesEnd);
    EventList::Moment moment(const Date &date);
    void widen(int column, qint64 characters);
    quint32 hours(const Date &start, const Date &end);

    const ListRequest &m_request;
    EventList &m_list;
    bool m_shown[EventColumnCount] = {};
    int m_widths[EventColumnCount] = {};

    // Formatted days and times, each made once per rebuild.
    QHash<qint64, quint32> m_dayIndex;
    std::vector<qsizetype> m_dayCharacters;
    std::vector<quint32> m_timeIndex; // by second of the day; 0 not made yet, else index + 1
    std::vector<qsizetype> m_timeCharacters;
    QHash<double, quint32> m_hoursIndex;
    std::vector<qsizetype> m_hoursCharacters;
    QByteArray m_scratch;
};

EventListBuilder::EventListBuilder(const ListRequest &request, EventList &list)
    : m_request(request), m_list(list), m_timeIndex(86400, 0)
{
    for (int column = 0; column < EventColumnCount; ++column) {
        m_widths[column] = defaultColumnWidth(column);
        m_shown[column] = request.colStatus.value(column) > 0;
        if (!m_shown[column])
            continue;
        list.columns.append(column);
        list.headings.append(columnHeading(column));
    }
}

void EventListBuilder::walk(const KeptLines &lines)
{
    m_list.m_lines = lines;
    m_list.m_rows.reserve(size_t(lines.eventEnds()));
    const char *const records = lines.records().data();
    bool inEvent = false;
    qsizetype eventBegin = 0;
    EventLines event;
    for (const KeptLine line : lines) {
        if (line.kind == LineKind::BeginEvent) {
            // Also starts over an event that has not ended.
            inEvent = true;
            eventBegin = line.text.end() - records;
            event.clear();
        } else if (!inEvent) {
            continue;
        } else if (line.kind == LineKind::EndEvent) {
            inEvent = false;
            completeEvent(event, eventBegin, line.text.end() - records);
        } else {
            event.take(line);
        }
    }
}

void EventListBuilder::completeEvent(const EventLines &lines, qsizetype linesBegin,
                                     qsizetype linesEnd)
{
    // An event without a usable start is passed over.
    DateTimeValue startValue;
    if (lines.start().isEmpty() || !readDateTime(lines.start(), startValue))
        return;
    const Date start(startValue.year, startValue.month, startValue.day, startValue.hour,
                     startValue.minute, startValue.second);
    if (m_request.dateFrom.totalSeconds() > start.totalSeconds())
        return;

    DateTimeValue endValue;
    const bool hasEnd = !lines.end().isEmpty() && readDateTime(lines.end(), endValue);
    Date end;
    if (hasEnd) {
        end = Date(endValue.year, endValue.month, endValue.day, endValue.hour, endValue.minute,
                   endValue.second);
        // A date without a time is the day after the event.
        const Date lastMoment = endValue.dateOnly
                                    ? Date(endValue.year, endValue.month, endValue.day - 1,
                                           endValue.hour, endValue.minute, endValue.second)
                                    : end;
        if (lastMoment.totalSeconds() > m_request.dateTo.totalSeconds())
            return;
    } else if (start.totalSeconds() > m_request.dateTo.totalSeconds()) {
        return;
    }

    EventList::Row row;
    row.start = moment(start);
    row.end.day = EventList::noEnd;
    if (hasEnd)
        row.end = moment(end);
    row.linesBegin = linesBegin;
    row.linesSize = quint32(std::min<qsizetype>(linesEnd - linesBegin, 0xFFFFFFFF));
    if (hasEnd && m_shown[Hours])
        row.hours = hours(start, end);
    m_list.m_rows.push_back(row);
    const qint64 rowNo = qint64(m_list.m_rows.size());

    for (int column = 0; column < EventColumnCount; ++column) {
        if (!m_shown[column])
            continue;
        switch (column) {
        case LineNo:
            widen(column, std::max(4, digitCount(rowNo)));
            break;
        case FromDate:
            widen(column, m_dayCharacters[row.start.day * 2]);
            break;
        case StartAt:
            widen(column,
                  m_dayCharacters[row.start.day * 2 + 1] + m_timeCharacters[row.start.time]);
            break;
        case ToDate:
            if (hasEnd)
                widen(column, m_dayCharacters[row.end.day * 2]);
            break;
        case EndAt:
            if (hasEnd)
                widen(column,
                      m_dayCharacters[row.end.day * 2 + 1] + m_timeCharacters[row.end.time]);
            break;
        case Hours:
            if (hasEnd)
                widen(column, m_hoursCharacters[row.hours]);
            break;
        default:
            // A column at its widest needs no more measuring. A cell has no
            // more characters than bytes, as cleaning never makes more: most
            // need no counting.
            if (m_widths[column] < widestColumn) {
                const WrittenText cell = lines.written(column, m_scratch);
                if (cell.value.size() * pointsPerCharacter > m_widths[column])
                    widen(column, cleanCharacterCount(cell, widestCharacters));
            }
            break;
        }
    }
}

quint32 EventListBuilder::hours(const Date &start, const Date &end)
{
    // Events share few lengths; each text is made once.
    const double hours = hoursBetween(start.totalSeconds(), end.totalSeconds());
    auto found = m_hoursIndex.constFind(hours);
    if (found == m_hoursIndex.constEnd()) {
        m_list.m_hours.append(hoursText(hours, m_request.separator));
        m_hoursCharacters.push_back(m_list.m_hours.constLast().size());
        found = m_hoursIndex.insert(hours, quint32(m_list.m_hours.size() - 1));
    }
    return *found;
}

EventList::Moment EventListBuilder::moment(const Date &date)
{
    EventList::Moment moment;
    moment.total = date.totalSeconds();

    const qint64 dayKey = (qint64(date.year()) * 16 + date.month()) * 32 + date.day();
    auto day = m_dayIndex.constFind(dayKey);
    if (day == m_dayIndex.constEnd()) {
        EventList::Day formatted;
        formatted.longDate = Date::longDate(date.date());
        formatted.numeric = date.sqlDate() + u' ';
        m_dayCharacters.push_back(characterCount(formatted.longDate));
        m_dayCharacters.push_back(characterCount(formatted.numeric));
        m_list.m_days.push_back(std::move(formatted));
        day = m_dayIndex.insert(dayKey, quint32(m_list.m_days.size() - 1));
    }
    moment.day = *day;

    const int second = date.hour() * 3600 + date.minute() * 60 + date.second();
    if (m_timeIndex[second] == 0) {
        m_list.m_times.append(Date::shortTime(date.hour(), date.minute(), date.second()));
        m_timeCharacters.push_back(characterCount(m_list.m_times.constLast()));
        m_timeIndex[second] = quint32(m_list.m_times.size());
    }
    moment.time = m_timeIndex[second] - 1;
    return moment;
}

void EventListBuilder::widen(int column, qint64 characters)
{
    const qint64 width = characters * pointsPerCharacter;
    if (width > m_widths[column])
        m_widths[column] = int(std::min<qint64>(width, widestColumn));
}

void EventListBuilder::finish()
{
    QStringList widths;
    m_list.totalWidth = listMargin;
    for (int column = 0; column < EventColumnCount; ++column) {
        if (!m_shown[column])
            continue;
        widths.append(QString::number(m_widths[column]));
        m_list.totalWidth += m_widths[column];
    }
    m_list.widthsText = widths.join(u',');
    m_list.hasFile = true;
    m_list.title = QFileInfo(m_request.file).fileName();
}

EventList buildEventList(const ListRequest &request, const KeptLines &lines)
{
    EventList list;
    EventListBuilder builder(request, list);
    builder.walk(lines);
    builder.finish();
    return list;
}

EventList buildEventList(const ListRequest &request, CalendarCache &cache)
{
    QString failure;
    if (request.file.isEmpty() || !cache.load(request.file)) {
        failure = cache.failure();
    } else {
        try {
            return buildEventList(request, cache.lines());
        } catch (const std::bad_alloc &) {
            failure = CalendarCache::notEnoughMemory();
        }
    }
    // The headings alone.
    EventList list;
    EventListBuilder builder(request, list);
    list.failure = failure;
    return list;
}

bool EventList::lackedMemory() const
{
    return failure == CalendarCache::notEnoughMemory();
}

qsizetype EventList::rowCount() const
{
    return qsizetype(m_rows.size());
}

bool EventList::hasCell(qsizetype row, int listColumn) const
{
    return row >= 0 && row < rowCount() && listColumn >= 0 && listColumn < columns.size();
}

QString EventList::cell(qsizetype row, int listColumn) const
{
    if (!hasCell(row, listColumn))
        return {};
    if (!isTextColumn(columns[listColumn]))
        return formattedCell(row, listColumn);
    const QString cell = utf8Text(textBytes(row, listColumn, m_cells));
    dropHugeScratch();
    return cell;
}

QString EventList::shownCell(qsizetype row, int listColumn) const
{
    if (!hasCell(row, listColumn))
        return {};
    if (!isTextColumn(columns[listColumn]))
        return formattedCell(row, listColumn);
    // A cell has no more characters than its event's lines have bytes: only
    // one of a long event may have been cut and kept.
    const quint64 key = quint64(row) * EventColumnCount + quint64(listColumn);
    if (m_rows[size_t(row)].linesSize > shownCharacters) {
        if (const auto found = m_shownCells.constFind(key); found != m_shownCells.constEnd())
            return *found;
    }
    const QString shown = shownText(row, listColumn);
    if (shown.size() > shownCharacters) {
        if (m_shownCells.size() >= maxShownCells)
            m_shownCells.clear();
        m_shownCells.insert(key, shown);
    }
    return shown;
}

QString EventList::formattedCell(qsizetype row, int listColumn) const
{
    const Row &r = m_rows[size_t(row)];
    const bool hasEnd = r.end.day != noEnd;
    switch (columns[listColumn]) {
    case LineNo:
        return zeroPadded(row + 1, 4);
    case FromDate:
        return m_days[r.start.day].longDate;
    case StartAt:
        return m_days[r.start.day].numeric + m_times[r.start.time];
    case ToDate:
        return hasEnd ? m_days[r.end.day].longDate : QString();
    case EndAt:
        return hasEnd ? m_days[r.end.day].numeric + m_times[r.end.time] : QString();
    case Hours:
        return hasEnd ? m_hours[r.hours] : QString();
    default:
        return {};
    }
}

WrittenText EventList::cellValue(qsizetype row, int listColumn, CellBuffer &buffer) const
{
    if (!hasCell(row, listColumn))
        return {};
    if (!isTextColumn(columns[listColumn])) {
        buffer.m_scratch = formattedCell(row, listColumn).toUtf8();
        return {buffer.m_scratch, TextClean::AsWritten};
    }
    return eventLines(row, buffer).written(columns[listColumn], buffer.m_scratch);
}

const EventLines &EventList::eventLines(qsizetype row, CellBuffer &buffer) const
{
    if (buffer.m_row != row) {
        // Rows are often asked for out of file order, as sorted: an event's
        // lines are fetched at once rather than one after the other (those of
        // a usual event, not all of a huge one).
        const Row &r = m_rows[size_t(row)];
        const char *const lines = m_lines.records().data() + r.linesBegin;
        for (quint32 at = 0; at < std::min<quint32>(r.linesSize, 4096); at += 64)
            __builtin_prefetch(lines + at);
        buffer.m_lines.takeEvent(m_lines.records().sliced(r.linesBegin));
        buffer.m_row = row;
    }
    return buffer.m_lines;
}

QByteArrayView EventList::textBytes(qsizetype row, int listColumn, CellBuffer &buffer) const
{
    return eventLines(row, buffer).text(columns[listColumn], buffer.m_scratch);
}

QString EventList::shownText(qsizetype row, int listColumn) const
{
    const WrittenText text =
        eventLines(row, m_cells).written(columns[listColumn], m_cells.m_scratch);
    QString cell;
    if (text.value.size() <= shownCharacters) {
        // Cleaning makes no more bytes, and no text more characters than
        // bytes: it is shown whole and cleaned whole.
        cell = utf8Text(EventLines::cleaned(text, m_cells.m_scratch));
    } else {
        // Cleaned only as far as shown: a huge value is never cleaned whole.
        QByteArray start;
        const bool more = appendCleanStart(start, text.value, text.clean, shownCharacters);
        cell = utf8Text(start);
        if (more)
            cell += u'…';
    }
    dropHugeScratch();
    return cell;
}

void EventList::appendCell(QByteArray &bytes, qsizetype row, int listColumn) const
{
    if (!hasCell(row, listColumn))
        return;
    if (!isTextColumn(columns[listColumn])) {
        bytes += formattedCell(row, listColumn).toUtf8();
        return;
    }
    const WrittenText text =
        eventLines(row, m_cells).written(columns[listColumn], m_cells.m_scratch);
    // Cleaning makes no more bytes. Room for a huge value is taken as it is,
    // not doubled, with the byte after it (a tab or line end in Copy's lines).
    const qsizetype room = bytes.size() + text.value.size() + 1;
    if (room > bytes.capacity())
        bytes.reserve(std::max(room, 2 * bytes.size()));
    CleanPieces pieces(text);
    for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        bytes.append(piece);
    dropHugeScratch();
}

bool EventList::forEachCellPiece(qsizetype row, int listColumn,
                                 const std::function<bool(QByteArrayView)> &take) const
{
    if (!hasCell(row, listColumn))
        return true;
    if (!isTextColumn(columns[listColumn]))
        return forEachUtf8Piece(formattedCell(row, listColumn), take);
    CleanPieces pieces(eventLines(row, m_cells).written(columns[listColumn], m_cells.m_scratch));
    bool going = true;
    for (QByteArrayView piece = pieces.next(); going && !piece.isEmpty(); piece = pieces.next())
        going = take(piece);
    dropHugeScratch();
    return going;
}

void EventList::dropHugeScratch() const
{
    if (m_cells.m_scratch.capacity() > keptScratch)
        m_cells.m_scratch = QByteArray();
}

double EventList::sortNumber(qsizetype row, int listColumn) const
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (row < 0 || row >= rowCount() || listColumn < 0 || listColumn >= columns.size())
        return none;
    const Row &r = m_rows[size_t(row)];
    const bool hasEnd = r.end.day != noEnd;
    switch (columns[listColumn]) {
    case LineNo:
        return double(row + 1);
    case FromDate:
    case StartAt:
        return r.start.total;
    case ToDate:
    case EndAt:
        return hasEnd ? r.end.total : none;
    case Hours:
        return hasEnd ? hoursBetween(r.start.total, r.end.total) : none;
    default:
        return none;
    }
}
