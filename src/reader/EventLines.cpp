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

WrittenText EventLines::written(int column, QByteArray &scratch) const
{
    switch (column) {
    case Summary:
        return {textValue(joined(lines(LineKind::Summary), scratch)), TextClean::LineBreaksDropped};
    case Description:
        return {textValue(joined(lines(LineKind::Description), scratch)),
                TextClean::LineBreaksDropped};
    case Location:
        return {textValue(last(LineKind::Location)), TextClean::LineBreaksAsComma};
    case Categories:
        return {textValue(last(LineKind::Categories)), TextClean::AsWritten};
    case Attendees:
        scratch.truncate(0);
        for (const QByteArrayView line : lines(LineKind::Attendee))
            appendAttendee(scratch, line);
        return {scratch, TextClean::AsWritten};
    default:
        return {};
    }
}

QByteArrayView EventLines::cleaned(WrittenText text, QByteArray &scratch)
{
    if (text.clean == TextClean::AsWritten || !text.value.contains('\\'))
        return text.value;
    if (text.value.data() >= scratch.constData() &&
        text.value.data() < scratch.constData() + scratch.size()) {
        // Joined in `scratch`: cleaned where it lies.
        const qsizetype at = text.value.data() - scratch.constData();
        char *const first = scratch.data() + at;
        TextCleaner cleaner(text.clean);
        return QByteArrayView(first, cleaner.clean(text.value, first));
    }
    scratch.truncate(0);
    appendCleanText(scratch, text.value, text.clean);
    return scratch;
}
