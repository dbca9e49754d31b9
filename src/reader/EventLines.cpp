#include "EventLines.h"

#include "EventColumn.h"
#include "EventValues.h"

namespace {

template <typename Lines> QByteArrayView joined(const Lines &lines, QByteArray &scratch)
{
    if (lines.size() == 1)
        return lines.front();
    scratch.truncate(0); // keeps its room
    for (const QByteArrayView line : lines)
        scratch.append(line);
    return scratch;
}

// The cleaned value of `lines`: a view into them when cleaning changes nothing.
QByteArrayView cleanValue(QByteArrayView lines, TextClean clean, QByteArray &scratch)
{
    const QByteArrayView value = textValue(lines);
    if (clean == TextClean::AsWritten || !value.contains('\\'))
        return value;
    if (lines.data() == scratch.constData()) {
        // Joined in `scratch`: cleaned into another buffer.
        QByteArray cleaned;
        appendCleanText(cleaned, value, clean);
        scratch = std::move(cleaned);
    } else {
        scratch.truncate(0);
        appendCleanText(scratch, value, clean);
    }
    return scratch;
}

} // namespace

void EventLines::takeEvent(QByteArrayView records)
{
    clear();
    for (const KeptLine line : LineRange(records)) {
        if (line.kind == LineKind::EndEvent)
            return;
        take(line);
    }
}

void EventLines::clear()
{
    m_start = {};
    m_end = {};
    m_location = {};
    m_categories = {};
    m_summary.clear();
    m_description.clear();
    m_attendees.clear();
    m_inAlarm = false;
}

void EventLines::take(const KeptLine &line)
{
    switch (line.kind) {
    case LineKind::BeginAlarm:
        m_inAlarm = true;
        return;
    case LineKind::EndAlarm:
        m_inAlarm = false;
        return;
    default:
        break;
    }
    if (m_inAlarm)
        return;
    switch (line.kind) {
    case LineKind::Start:
        m_start = line.text;
        break;
    case LineKind::End:
        m_end = line.text;
        break;
    case LineKind::Summary:
        m_summary.push_back(line.text);
        break;
    case LineKind::Location:
        m_location = line.text;
        break;
    case LineKind::Description:
        m_description.push_back(line.text);
        break;
    case LineKind::Categories:
        m_categories = line.text;
        break;
    case LineKind::Attendee:
        m_attendees.push_back(line.text);
        break;
    default:
        break;
    }
}

QByteArrayView EventLines::text(int column, QByteArray &scratch) const
{
    switch (column) {
    case Summary:
        return m_summary.empty()
                   ? QByteArrayView()
                   : cleanValue(joined(m_summary, scratch), TextClean::LineBreaksDropped, scratch);
    case Description:
        return m_description.empty() ? QByteArrayView()
                                     : cleanValue(joined(m_description, scratch),
                                                  TextClean::LineBreaksDropped, scratch);
    case Location:
        return m_location.isEmpty() ? QByteArrayView()
                                    : cleanValue(m_location, TextClean::LineBreaksAsComma, scratch);
    case Categories:
        return m_categories.isEmpty() ? QByteArrayView()
                                      : cleanValue(m_categories, TextClean::AsWritten, scratch);
    case Attendees:
        scratch.truncate(0);
        for (const QByteArrayView line : m_attendees)
            appendAttendee(scratch, line);
        return scratch;
    default:
        return {};
    }
}
