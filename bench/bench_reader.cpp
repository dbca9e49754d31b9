// Speed and memory of the calendar reader on generated calendars of 10,000,
// 100,000 and 1,000,000 events: the first read of a file with every cell built,
// and rebuilds from the kept lines. Each size runs in a child process of its
// own, so that its peak memory is its own.
//
//   bench_reader [--events N,N,...] [--keep DIR]

#include "EventList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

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
                             "naïve",     "déjà"};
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

bool generate(const QString &path, int events)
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

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Starts the next peak measurement at the memory in use now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Every cell as the window would take it; the sum keeps the work from being skipped.
qint64 touchCells(const EventList &list)
{
    qint64 characters = 0;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columns.size(); ++column)
            characters += list.cell(row, column).size();
    }
    return characters;
}

// Each scenario runs a few times; the median time stands for it, as other
// work on the machine only ever makes a run slower.
constexpr int runs = 3;

struct Measure
{
    std::vector<double> seconds;
    double peak = 0;
    qint64 rows = 0;
};

void report(const char *scenario, Measure &measure, double megabytes, qint64 events)
{
    std::sort(measure.seconds.begin(), measure.seconds.end());
    const double seconds = measure.seconds[measure.seconds.size() / 2];
    std::printf("  %-24s %7.3f s %7.0f MB/s %9.0f events/s %6.0f MB peak %9lld rows\n", scenario,
                seconds, megabytes / seconds, double(events) / seconds, measure.peak,
                static_cast<long long>(measure.rows));
    std::fflush(stdout);
}

int runScenarios(const QString &file, qint64 events)
{
    const double megabytes = double(QFileInfo(file).size()) / 1e6;
    std::printf("%lld events, %.1f MB:\n", static_cast<long long>(events), megabytes);
    ListRequest request = ListRequest::everything(file);
    QElapsedTimer timer;

    // The first read, each time into an empty cache.
    Measure first;
    Measure reading; // the file's kept lines alone
    for (int run = 0; run < runs; ++run) {
        resetPeak();
        timer.start();
        CalendarCache cache;
        cache.load(file);
        reading.seconds.push_back(timer.nsecsElapsed() / 1e9);
        const EventList list = buildEventList(request, cache);
        touchCells(list);
        first.seconds.push_back(timer.nsecsElapsed() / 1e9);
        first.peak = std::max(first.peak, peakMegabytes());
        first.rows = list.rowCount();
    }
    report("first read", first, megabytes, events);
    std::sort(reading.seconds.begin(), reading.seconds.end());
    std::printf("    of which kept lines    %7.3f s\n", reading.seconds[runs / 2]);

    CalendarCache cache;
    EventList shown = buildEventList(request, cache);
    const auto rebuild = [&](const char *scenario) {
        Measure measure;
        for (int run = 0; run < runs; ++run) {
            // The window keeps the old rows until the new ones are there.
            resetPeak();
            timer.start();
            EventList next = buildEventList(request, cache);
            touchCells(next);
            measure.seconds.push_back(timer.nsecsElapsed() / 1e9);
            shown = std::move(next);
            measure.peak = std::max(measure.peak, peakMegabytes());
            measure.rows = shown.rowCount();
        }
        report(scenario, measure, megabytes, events);
    };
    request.colStatus[Description] = 0;
    rebuild("rebuild, column hidden");
    request.separator = QStringLiteral(".");
    rebuild("rebuild, separator");
    request.dateFrom = Date(2024, 1, 1, 0, 0, 0);
    request.dateTo = Date(2024, 12, 31, 23, 59, 59);
    rebuild("rebuild, period moved");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments[1] == u"--run")
        return runScenarios(arguments[2], arguments[3].toLongLong());

    QList<int> sizes{10000, 100000, 1000000};
    QString keep;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--events") {
            sizes.clear();
            for (const QString &size : arguments[i + 1].split(u','))
                sizes.append(size.toInt());
        } else if (arguments[i] == u"--keep") {
            keep = arguments[i + 1];
        }
    }
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);
    for (const int events : sizes) {
        const QString file = QDir(dir).filePath(QStringLiteral("bench-%1.ics").arg(events));
        if (!QFileInfo::exists(file) && !generate(file, events)) {
            std::fprintf(stderr, "bench_reader: cannot write %s\n", qPrintable(file));
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(application.applicationFilePath(),
                    {QStringLiteral("--run"), file, QString::number(events)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
