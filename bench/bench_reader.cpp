// Speed and memory of the calendar reader on generated calendars of 10,000,
// 100,000 and 1,000,000 events, and on one event whose description is a single
// line of 100 MiB: the first read of a file with every cell built, and rebuilds
// from the kept lines. Each calendar runs in a child process of its own, so
// that its peak memory is its own.
//
//   bench_reader [--events N,N,... (empty: none)] [--line-mib N (0: none)] [--keep DIR]
//                [--words mixed|ascii|world]
//
// --words chooses the words of the generated calendars' texts: English with
// a few accented words, English alone, or German, Greek, Russian and Japanese.

#include "CalendarCache.h"
#include "EventList.h"
#include "GeneratedCalendar.h"
#include "ListRequest.h"
#include "PeakMemory.h"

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

// Every cell as the window would take it; the sum keeps the work from being skipped.
qint64 touchCells(const EventList &list)
{
    qint64 characters = 0;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columns.size(); ++column)
            characters += list.shownCell(row, column).size();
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

double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

void report(const char *scenario, const Measure &measure, double megabytes, qint64 events)
{
    const double seconds = median(measure.seconds);
    std::printf("  %-24s %7.3f s %7.0f MB/s %9.0f events/s %6.0f MB peak %9lld rows\n", scenario,
                seconds, megabytes / seconds, double(events) / seconds, measure.peak,
                static_cast<long long>(measure.rows));
    std::fflush(stdout);
}

// One event whose description is a single line of `mebibytes` MiB, many times
// the reader's read piece.
bool writeHugeLineCalendar(const QString &path, int mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray mebibyte(1 << 20, 'x');
    bool written = file.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20240515T090000\r\n"
                              "DESCRIPTION:") > 0;
    for (int i = 0; i < mebibytes && written; ++i)
        written = file.write(mebibyte) == mebibyte.size();
    return written && file.write("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n") > 0;
}

int runScenarios(const QString &file, qint64 events)
{
    const double megabytes = double(QFileInfo(file).size()) / 1e6;
    std::printf("%lld events, %.1f MB:\n", static_cast<long long>(events), megabytes);
    ListRequest request = ListRequest::everything(file);
    QElapsedTimer timer;

    // The first read, each time into an empty cache.
    Measure first;
    std::vector<double> reading; // the file's kept lines alone
    for (int run = 0; run < runs; ++run) {
        resetPeakMemory();
        timer.start();
        CalendarCache cache;
        cache.load(file);
        reading.push_back(timer.nsecsElapsed() / 1e9);
        const EventList list = buildEventList(request, cache);
        touchCells(list);
        first.seconds.push_back(timer.nsecsElapsed() / 1e9);
        first.peak = std::max(first.peak, peakMegabytes());
        first.rows = list.rowCount();
    }
    report("first read", first, megabytes, events);
    std::printf("    of which kept lines    %7.3f s\n", median(reading));

    CalendarCache cache;
    EventList shown = buildEventList(request, cache);
    const auto rebuild = [&](const char *scenario) {
        Measure measure;
        for (int run = 0; run < runs; ++run) {
            // The window keeps the old rows until the new ones are there.
            resetPeakMemory();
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
    int lineMebibytes = 100;
    QString keep;
    GeneratedWords words = GeneratedWords::Mixed;
    QString wordsName;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--events") {
            sizes.clear();
            for (const QString &size : arguments[i + 1].split(u',', Qt::SkipEmptyParts))
                sizes.append(size.toInt());
        } else if (arguments[i] == u"--line-mib") {
            lineMebibytes = arguments[i + 1].toInt();
        } else if (arguments[i] == u"--keep") {
            keep = arguments[i + 1];
        } else if (arguments[i] == u"--words") {
            wordsName = arguments[i + 1];
            if (wordsName == u"ascii") {
                words = GeneratedWords::Ascii;
            } else if (wordsName == u"world") {
                words = GeneratedWords::World;
            } else if (wordsName == u"mixed") {
                wordsName.clear();
            } else {
                std::fprintf(stderr, "bench_reader: --words takes mixed, ascii or world\n");
                return 2;
            }
        }
    }
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);
    const auto run = [&](const QString &name, qint64 events, const auto &write) {
        const QString file = QDir(dir).filePath(name);
        if (!QFileInfo::exists(file) && !write(file)) {
            std::fprintf(stderr, "bench_reader: cannot write %s\n", qPrintable(file));
            return false;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(application.applicationFilePath(),
                    {QStringLiteral("--run"), file, QString::number(events)});
        return child.waitForFinished(-1) && child.exitCode() == 0;
    };
    for (const int events : sizes) {
        const QString name = wordsName.isEmpty()
                                 ? QStringLiteral("bench-%1.ics").arg(events)
                                 : QStringLiteral("bench-%1-%2.ics").arg(events).arg(wordsName);
        if (!run(name, events, [events, words](const QString &file) {
                return writeGeneratedCalendar(file, events, words);
            }))
            return 1;
    }
    if (lineMebibytes > 0 && !run(QStringLiteral("bench-line-%1mib.ics").arg(lineMebibytes), 1,
                                  [lineMebibytes](const QString &file) {
                                      return writeHugeLineCalendar(file, lineMebibytes);
                                  }))
        return 1;
    return 0;
}
