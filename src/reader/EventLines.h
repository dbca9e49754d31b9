#pragma once

#include "EventValues.h"
#include "KeptLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <vector>

// The captured lines of one event, as views into its kept lines; the lines of
// its alarms stay out.
class EventLines
{
public:
    // Takes the next kept line of an event, after its BEGIN:VEVENT.
    void take(const KeptLine &line);
    // Takes the kept lines of `records` (see LineRange), which begin after a
    // BEGIN:VEVENT, up to the END:VEVENT, in place of those taken before.
    void takeEvent(QByteArrayView records);
    void clear();

    QByteArrayView start() const { return last(LineKind::Start); }
    QByteArrayView end() const { return last(LineKind::End); }

    // The text of cell `column` (Summary to Attendees): a view into the lines
    // when it is part of them as it stands, otherwise made in `scratch`.
    QByteArrayView text(int column, QByteArray &scratch) const
    {
        return cleaned(written(column, scratch), scratch);
    }
    // The same before cleaning: the value as the lines write it, made in
    // `scratch` where several lines are joined or attendees listed.
    WrittenText written(int column, QByteArray &scratch) const;
    // `text`, from written() with the same `scratch`, cleaned whole.
    static QByteArrayView cleaned(WrittenText text, QByteArray &scratch);

private:
    static constexpr int capturedKinds = int(LineKind::Attendee) - int(LineKind::Start) + 1;
    const std::vector<QByteArrayView> &lines(LineKind kind) const
    {
        return m_lines[size_t(kind) - size_t(LineKind::Start)];
    }
    // The line of a property that the event has once: the last one.
    QByteArrayView last(LineKind kind) const
    {
        return lines(kind).empty() ? QByteArrayView() : lines(kind).back();
    }

    // Per captured kind, its lines in file order; kept when cleared, so that
    // a reused object allocates nothing.
    std::array<std::vector<QByteArrayView>, capturedKinds> m_lines;
    bool m_inAlarm = false;
};
