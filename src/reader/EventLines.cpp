#include "EventLines.h"

#include "EventColumn.h"
#include "EventValues.h"

namespace {

QByteArrayView joined(const std::vector<QByteArrayView> &lines, QByteArray &scratch)
{
    if (lines.size() == 1)
        return lines.front();
    scratch.truncate(0); // keeps its room
    for (const QByteArrayView line : lines)
        scratch.append(line);
    return scratch;
}

// The cleaned value of `lines` (none: empty): a view into them when cleaning
// changes nothing.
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
    for (std::vector<QByteArrayView> &lines : m_lines)
        lines.clear();
    m_inAlarm = false;
}

void EventLines::take(const KeptLine &line)
{
    if (line.kind == LineKind::BeginAlarm)
        m_inAlarm = true;
    else if (line.kind == LineKind::EndAlarm)
        m_inAlarm = false;
    else if (!m_inAlarm && line.kind >= LineKind::Start)
        m_lines[size_t(line.kind) - size_t(LineKind::Start)].push_back(line.text);
}

QByteArrayView EventLines::text(int column, QByteArray &scratch) const
{
    switch (column) {
    case Summary:
        return cleanValue(joined(lines(LineKind::Summary), scratch), TextClean::LineBreaksDropped,
                          scratch);
    case Description:
        return cleanValue(joined(lines(LineKind::Description), scratch),
                          TextClean::LineBreaksDropped, scratch);
    case Location:
        return cleanValue(last(LineKind::Location), TextClean::LineBreaksAsComma, scratch);
    case Categories:
        return cleanValue(last(LineKind::Categories), TextClean::AsWritten, scratch);
    case Attendees:
        scratch.truncate(0);
        for (const QByteArrayView line : lines(LineKind::Attendee))
            appendAttendee(scratch, line);
        return scratch;
    default:
        return {};
    }
}
