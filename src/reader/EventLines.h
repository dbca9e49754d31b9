#pragma once

#include "KeptLines.h"

#include <QByteArray>
#include <QByteArrayView>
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

    QByteArrayView start() const { return m_start; }
    QByteArrayView end() const { return m_end; }

    // The text of cell `column` (Summary to Attendees): a view into the lines
    // when it is part of them as it stands, otherwise made in `scratch`.
    QByteArrayView text(int column, QByteArray &scratch) const;

private:
    QByteArrayView m_start;
    QByteArrayView m_end;
    QByteArrayView m_location;
    QByteArrayView m_categories;
    // Kept when cleared, so that a reused object allocates nothing.
    std::vector<QByteArrayView> m_summary;
    std::vector<QByteArrayView> m_description;
    std::vector<QByteArrayView> m_attendees;
    bool m_inAlarm = false;
};
