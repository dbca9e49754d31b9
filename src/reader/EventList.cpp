#include "EventList.h"

#include "CalendarCache.h"
#include "ColumnHeadings.h"
#include "EventValues.h"
#include "ListRequest.h"
#include "Numbers.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 pointsPerCharacter = 8;
constexpr int widestColumn = 350;
constexpr int listMargin = 70;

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

// `lowerText` is in lower case.
bool equalsNoCase(QByteArrayView text, QByteArrayView lowerText)
{
    return text.size() == lowerText.size() && startsWithNoCase(text, lowerText);
}

enum class Marker
{
    None,
    BeginEvent,
    EndEvent,
    BeginAlarm,
    EndAlarm
};

Marker markerOf(QByteArrayView line)
{
    if (line.size() == 12) {
        if (equalsNoCase(line, "begin:vevent"))
            return Marker::BeginEvent;
        if (equalsNoCase(line, "begin:valarm"))
            return Marker::BeginAlarm;
    } else if (line.size() == 10) {
        if (equalsNoCase(line, "end:vevent"))
            return Marker::EndEvent;
        if (equalsNoCase(line, "end:valarm"))
            return Marker::EndAlarm;
    }
    return Marker::None;
}

// The captured properties, found by the start of the property name.
struct Keyword
{
    QByteArrayView name; // lower case
    EventColumn slot;
};
constexpr Keyword keywords[] = {
    {"dtstart", FromDate},        {"dtend", ToDate},
    {"summary", Summary},         {"location", Location},
    {"description", Description}, {"categories", Categories},
    {"attendee", Attendees},
};
constexpr qsizetype longestKeyword = 11;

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
    void capture(QByteArrayView line);
    void clearEvent();
    void completeEvent();
    EventList::Moment moment(const Date &date);
    void widen(int column, qint64 characters);
    qsizetype hoursCharacters(const Date &start, const Date &end);
    void addText(int column);

    const ListRequest &m_request;
    EventList &m_list;
    bool m_shown[EventColumnCount] = {};
    int m_widths[EventColumnCount] = {};

    // The captured lines of the current event.
    QByteArrayView m_start;
    QByteArrayView m_end;
    QByteArrayView m_location;
    QByteArrayView m_categories;
    std::vector<QByteArrayView> m_summary;
    std::vector<QByteArrayView> m_description;
    std::vector<QByteArrayView> m_attendees;

    // Formatted days and times, each made once per rebuild.
    QHash<qint64, quint32> m_dayIndex;
    std::vector<qsizetype> m_dayCharacters;
    std::vector<quint32> m_timeIndex; // by second of the day; 0 not made yet, else index + 1
    std::vector<qsizetype> m_timeCharacters;
    QHash<double, qsizetype> m_hoursCharacters;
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
        list.m_textIndex.append(isTextColumn(column) ? list.m_textColumns++ : -1);
        list.columns.append(column);
        list.headings.append(columnHeading(column));
    }
    list.m_separator = request.separator;
}

void EventListBuilder::walk(const KeptLines &lines)
{
    // Cells are parts of the lines, so this is room enough; what is not used
    // is never touched and takes no memory.
    m_list.m_text.reserve(lines.bytes.size());
    bool inEvent = false;
    bool inAlarm = false;
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const QByteArrayView line = lines.line(i);
        const Marker marker = markerOf(line);
        if (marker == Marker::BeginEvent) {
            // Also ends an alarm left open, which would otherwise swallow the
            // properties of every later event.
            inEvent = true;
            inAlarm = false;
            clearEvent();
        } else if (!inEvent) {
            continue;
        } else if (marker == Marker::BeginAlarm) {
            inAlarm = true;
        } else if (marker == Marker::EndAlarm) {
            inAlarm = false;
        } else if (marker == Marker::EndEvent) {
            inEvent = false;
            completeEvent();
        } else if (!inAlarm) {
            capture(line);
        }
    }
}

void EventListBuilder::capture(QByteArrayView line)
{
    switch (asciiLower(line.front())) {
    case 'a':
    case 'c':
    case 'd':
    case 'l':
    case 's':
        break;
    default:
        return; // most lines of an event are none of the captured ones
    }
    // The property name runs to the first ":"; only its start is compared.
    const qsizetype colon = line.first(std::min(line.size(), longestKeyword)).indexOf(':');
    const qsizetype nameLength = colon < 0 ? line.size() : colon;
    for (const Keyword &keyword : keywords) {
        if (nameLength < keyword.name.size() || !startsWithNoCase(line, keyword.name))
            continue;
        switch (keyword.slot) {
        case FromDate:
            m_start = line;
            break;
        case ToDate:
            m_end = line;
            break;
        case Summary:
            m_summary.push_back(line);
            break;
        case Location:
            m_location = line;
            break;
        case Description:
            m_description.push_back(line);
            break;
        case Categories:
            m_categories = line;
            break;
        default:
            m_attendees.push_back(line);
            break;
        }
        return;
    }
}

void EventListBuilder::clearEvent()
{
    m_start = {};
    m_end = {};
    m_location = {};
    m_categories = {};
    m_summary.clear();
    m_description.clear();
    m_attendees.clear();
}

void EventListBuilder::completeEvent()
{
    // An event without a usable start is passed over.
    DateTimeValue startValue;
    if (m_start.isEmpty() || !readDateTime(m_start, startValue))
        return;
    const Date start(startValue.year, startValue.month, startValue.day, startValue.hour,
                     startValue.minute, startValue.second);
    if (m_request.dateFrom.totalSeconds() > start.totalSeconds())
        return;

    DateTimeValue endValue;
    const bool hasEnd = !m_end.isEmpty() && readDateTime(m_end, endValue);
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
                widen(column, hoursCharacters(start, end));
            break;
        default:
            addText(column);
            break;
        }
    }
}

void EventListBuilder::addText(int column)
{
    const auto joined = [this](const std::vector<QByteArrayView> &lines) -> QByteArrayView {
        if (lines.size() == 1)
            return lines.front();
        m_scratch.clear();
        for (const QByteArrayView line : lines)
            m_scratch.append(line);
        return m_scratch;
    };
    QByteArray &text = m_list.m_text;
    const qsizetype begin = text.size();
    switch (column) {
    case Summary:
        if (!m_summary.empty())
            appendTextValue(text, joined(m_summary), TextClean::LineBreaksDropped);
        break;
    case Description:
        if (!m_description.empty())
            appendTextValue(text, joined(m_description), TextClean::LineBreaksDropped);
        break;
    case Location:
        if (!m_location.isEmpty())
            appendTextValue(text, m_location, TextClean::LineBreaksAsComma);
        break;
    case Categories:
        if (!m_categories.isEmpty())
            appendTextValue(text, m_categories, TextClean::AsWritten);
        break;
    default:
        m_scratch.clear();
        for (const QByteArrayView line : m_attendees)
            appendAttendee(m_scratch, line);
        text.append(m_scratch);
        break;
    }
    m_list.m_textEnds.push_back(text.size());
    // A cell has no more characters than bytes: most need no counting.
    const QByteArrayView cell = QByteArrayView(text).sliced(begin);
    if (m_widths[column] < widestColumn && cell.size() * pointsPerCharacter > m_widths[column])
        widen(column, characterCount(cell));
}

qsizetype EventListBuilder::hoursCharacters(const Date &start, const Date &end)
{
    // Events share few lengths; each text is made once.
    const double hours = hoursBetween(start.totalSeconds(), end.totalSeconds());
    auto found = m_hoursCharacters.constFind(hours);
    if (found == m_hoursCharacters.constEnd())
        found = m_hoursCharacters.insert(hours, hoursText(hours, m_request.separator).size());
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
    if (request.file.isEmpty() || !cache.load(request.file)) {
        EventList list;
        EventListBuilder builder(request, list);
        return list;
    }
    return buildEventList(request, cache.lines());
}

qsizetype EventList::rowCount() const
{
    return qsizetype(m_rows.size());
}

QString EventList::cell(qsizetype row, int listColumn) const
{
    if (row < 0 || row >= rowCount() || listColumn < 0 || listColumn >= columns.size())
        return {};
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
        return hasEnd ? hoursText(hoursBetween(r.start.total, r.end.total), m_separator)
                      : QString();
    default:
        break;
    }
    const size_t index = size_t(row) * size_t(m_textColumns) + size_t(m_textIndex[listColumn]);
    const qsizetype begin = index == 0 ? 0 : m_textEnds[index - 1];
    return QString::fromUtf8(QByteArrayView(m_text).sliced(begin, m_textEnds[index] - begin));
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
