#include "GeneratedCalendar.h"

#include <QFile>
#include <cstdio>
#include <span>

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
    const char *pick(std::span<const char *const> items) { return items[below(int(items.size()))]; }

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

const char *const asciiFirstNames[] = {"Anna",  "Bjorn", "Chloe", "David", "Eva",   "Farid",
                                       "Greta", "Hiro",  "Ines",  "Jonas", "Karin", "Luis",
                                       "Maja",  "Noah",  "Oskar", "Paula", "Rene",  "Sofia"};
const char *const asciiLastNames[] = {"Muller", "Smith",  "Garcia", "Rossi", "Nowak", "Dubois",
                                      "Jensen", "Tanaka", "Weber",  "Novak", "Silva", "Kowalski"};
const char *const asciiWords[] = {"project",   "review",  "budget",   "planning",      "meeting",
                                  "design",    "release", "customer", "workshop",      "quarterly",
                                  "team",      "update",  "kick-off", "retrospective", "training",
                                  "interview", "sync",    "roadmap",  "street",        "cafe",
                                  "naive",     "again",   "\"beta\""};
const char *const asciiRooms[] = {"Room 4", "Hall A", "Board room", "Cafe Lumiere", "Lab 2"};

const char *const worldFirstNames[] = {"Jürgen", "Käthe",  "Γιώργος", "Ελένη", "Дмитрий",
                                       "Ольга",  "ひろし", "さくら",  "Anna",  "Sofia"};
const char *const worldLastNames[] = {"Müller", "Weiß",    "Παπαδόπουλος", "Οικονόμου",
                                      "Иванов", "Петрова", "田中",         "佐藤"};
const char *const worldWords[] = {
    "Besprechung", "Überprüfung", "Straße", "Größe",          "Fortschritt",  "Bürozeit",
    "συνάντηση",   "έργο",        "ομάδα",  "προϋπολογισμός", "σχέδιο",       "встреча",
    "проект",      "бюджет",      "обзор",  "команда",        "планирование", "会議",
    "予算",        "設計",        "東京",   "レビュー",       "打ち合わせ",   "\"beta\""};
const char *const worldRooms[] = {"Raum 4", "Αίθουσα Α", "Зал 2", "会議室 3", "Büro 7"};

struct Wording
{
    std::span<const char *const> firstNames;
    std::span<const char *const> lastNames;
    std::span<const char *const> words;
    std::span<const char *const> rooms;
};

Wording wording(GeneratedWords kind)
{
    switch (kind) {
    case GeneratedWords::Ascii:
        return {asciiFirstNames, asciiLastNames, asciiWords, asciiRooms};
    case GeneratedWords::World:
        return {worldFirstNames, worldLastNames, worldWords, worldRooms};
    case GeneratedWords::Mixed:
        break;
    }
    return {firstNames, lastNames, words, rooms};
}

template <typename... Values> QByteArray format(const char *pattern, Values... values)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

QByteArray sentence(Random &random, const Wording &wording, int wordCount)
{
    QByteArray text;
    for (int i = 0; i < wordCount; ++i) {
        if (i > 0)
            text += random.below(9) == 0 ? "\\, " : " ";
        text += random.pick(wording.words);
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

void writeEvent(QByteArray &out, Random &random, const Wording &wording, int index)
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
    writeFolded(out, "SUMMARY:" + sentence(random, wording, 3 + random.below(4)));
    writeFolded(out, "DESCRIPTION:" + sentence(random, wording, 6 + random.below(10)) + "\\n\\n" +
                         sentence(random, wording, 3 + random.below(6)));
    writeFolded(out, QByteArray("LOCATION:") + random.pick(wording.rooms) + "\\, Building " +
                         QByteArray::number(1 + random.below(9)) + "\\nMain street " +
                         QByteArray::number(1 + random.below(99)));
    writeFolded(out, QByteArray("CATEGORIES:") + random.pick(wording.words) + "," +
                         random.pick(wording.words));
    writeFolded(out, "STATUS:CONFIRMED");
    writeFolded(out, "SEQUENCE:" + QByteArray::number(random.below(3)));
    if (index % 5 == 0)
        writeFolded(out, "RRULE:FREQ=WEEKLY;COUNT=" + QByteArray::number(2 + random.below(8)));
    const QByteArray organizer =
        QByteArray(random.pick(wording.firstNames)) + " " + random.pick(wording.lastNames);
    writeFolded(out, "ORGANIZER;CN=\"" + organizer + "\":mailto:organizer@example.org");
    const int attendees = 1 + random.below(3);
    for (int i = 0; i < attendees; ++i) {
        const QByteArray first = random.pick(wording.firstNames);
        const QByteArray last = random.pick(wording.lastNames);
        const QByteArray address = format("p%d.%d@example.org", index, i);
        writeFolded(out, "ATTENDEE;CN=\"" + first + " " + last +
                             "\";ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;RSVP=TRUE;EMAIL=\"" +
                             address + "\":mailto:" + address);
    }
    writeFolded(out, "BEGIN:VALARM");
    writeFolded(out, "ACTION:DISPLAY");
    writeFolded(out, "DESCRIPTION:Reminder: " + sentence(random, wording, 3));
    writeFolded(out, "TRIGGER:-PT15M");
    writeFolded(out, "END:VALARM");
    writeFolded(out, "END:VEVENT");
}

} // namespace

bool writeGeneratedCalendar(const QString &path, int events, GeneratedWords words)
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
    const Wording chosen = wording(words);
    for (int i = 1; i <= events; ++i) {
        writeEvent(out, random, chosen, i);
        if (out.size() > (8 << 20)) {
            if (file.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    out += "END:VCALENDAR\r\n";
    return file.write(out) == out.size();
}
