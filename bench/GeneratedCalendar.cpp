#include "GeneratedCalendar.h"

#include <QFile>
#include <cstdio>

namespace {

// A small fixed generator, so that every run writes the same calendars.
class Random
{
public:
    quint32 next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    int below(int n) { return int(next() % quint32(n)); }
    template <typename T, size_t N> const T &pick(const T (&items)[N]) { return items[below(N)]; }

private:
    quint64 m_state = 0x5eed;
};

const char *const firstNames[] = {"Anna",  "Björn", "Chloé", "David", "Eva",   "Farid",
                                  "Greta", "Hiro",  "Inès",  "Jonas", "Karin", "Luis",
                                  "Maja",  "Noah",  "Oskar", "Paula", "René",  "Sofia"};
const char *const lastNames[] = {"Müller", "Smith",  "García", "Rossi", "Nowak", "Dubois",
                                 "Jensen", "Tanaka", "Weber",  "Novák", "Silva", "Kowalski"};
const char *const words[] = {"project",   "review",  "budget",   "planning",      "meeting",
                             "design",    "release", "customer", "workshop",      "quarterly",
                             "team",      "update",  "kick-off", "retrospective", "training",
                             "interview", "sync",    "roadmap",  "Straße",        "café",
                             "naïve",     "déjà",    "\"beta\""};
const char *const rooms[] = {"Room 4", "Hall A", "Board room", "Café Lumière", "Lab 2"};

template <typename... Values> QByteArray format(const char *pattern, Values... values)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

QByteArray sentence(Random &random, int wordCount)
{
    QByteArray text;
    for (int i = 0; i < wordCount; ++i) {
        if (i > 0)
            text += random.below(9) == 0 ? "\\, " : " ";
        text += random.pick(words);
    }
    return text;
}

// Writes a content line folded at 75 bytes, never inside a character.
void writeFolded(QByteArray &out, const QByteArray &line)
{
    qsizetype at = 0;
    qsizetype room = 75;
    while (line.size() - at > room) {
        qsizetype cut = at + room;
        while ((uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(at, cut - at);
        out += "\r\n ";
        at = cut;
        room = 74;
    }
    out += line.mid(at);
    out += "\r\n";
}

QByteArray stamp(int year, int month, int day, int hour, int minute)
{
    return format("%04d%02d%02dT%02d%02d00", year, month, day, hour, minute);
}

void writeEvent(QByteArray &out, Random &random, int index)
{
    const int year = 2020 + random.below(10);
    const int month = 1 + random.below(12);
    const int day = 1 + random.below(28);
    const bool allDay = index % 7 == 0;
    writeFolded(out, "BEGIN:VEVENT");
    writeFolded(out, format("UID:%08d-%08x@bench.orvanel.example", index, random.next()));
    writeFolded(out, "DTSTAMP:" + stamp(2024, 1, 1, 12, 0) + "Z");
    writeFolded(out, "CREATED:" + stamp(2023, 12, 1, 8, 30) + "Z");
    writeFolded(out, "LAST-MODIFIED:" + stamp(2024, 1, 2, 9, 15) + "Z");
    if (allDay) {
        writeFolded(out, format("DTSTART;VALUE=DATE:%04d%02d%02d", year, month, day));
        writeFolded(out, format("DTEND;VALUE=DATE:%04d%02d%02d", year, month, day + 1));
    } else {
        const int hour = 7 + random.below(11);
        const int minute = 15 * random.below(4);
        const int minutes = 30 * (1 + random.below(6));
        writeFolded(out, "DTSTART;TZID=Europe/Berlin:" + stamp(year, month, day, hour, minute));
        writeFolded(out, "DTEND;TZID=Europe/Berlin:" + stamp(year, month, day,
                                                             hour + (minute + minutes) / 60,
                                                             (minute + minutes) % 60));
    }
    writeFolded(out, "SUMMARY:" + sentence(random, 3 + random.below(4)));
    writeFolded(out, "DESCRIPTION:" + sentence(random, 6 + random.below(10)) + "\\n\\n" +
                         sentence(random, 3 + random.below(6)));
    writeFolded(out, QByteArray("LOCATION:") + random.pick(rooms) + "\\, Building " +
                         QByteArray::number(1 + random.below(9)) + "\\nMain street " +
                         QByteArray::number(1 + random.below(99)));
    writeFolded(out, QByteArray("CATEGORIES:") + random.pick(words) + "," + random.pick(words));
    writeFolded(out, "STATUS:CONFIRMED");
    writeFolded(out, "SEQUENCE:" + QByteArray::number(random.below(3)));
    if (index % 5 == 0)
        writeFolded(out, "RRULE:FREQ=WEEKLY;COUNT=" + QByteArray::number(2 + random.below(8)));
    const QByteArray organizer = QByteArray(random.pick(firstNames)) + " " + random.pick(lastNames);
    writeFolded(out, "ORGANIZER;CN=\"" + organizer + "\":mailto:organizer@example.org");
    const int attendees = 1 + random.below(3);
    for (int i = 0; i < attendees; ++i) {
        const QByteArray first = random.pick(firstNames);
        const QByteArray last = random.pick(lastNames);
        const QByteArray address = format("p%d.%d@example.org", index, i);
        writeFolded(out, "ATTENDEE;CN=\"" + first + " " + last +
                             "\";ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;RSVP=TRUE;EMAIL=\"" +
                             address + "\":mailto:" + address);
    }
    writeFolded(out, "BEGIN:VALARM");
    writeFolded(out, "ACTION:DISPLAY");
    writeFolded(out, "DESCRIPTION:Reminder: " + sentence(random, 3));
    writeFolded(out, "TRIGGER:-PT15M");
    writeFolded(out, "END:VALARM");
    writeFolded(out, "END:VEVENT");
}

} // namespace

bool writeGeneratedCalendar(const QString &path, int events)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvanel//Bench//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
        "TZOFFSETTO:+0200\r\nDTSTART:19810329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
        "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
        "DTSTART:19961027T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n";
    Random random;
    for (int i = 1; i <= events; ++i) {
        writeEvent(out, random, i);
        if (out.size() > (8 << 20)) {
            if (file.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    out += "END:VCALENDAR\r\n";
    return file.write(out) == out.size();
}
