// Time to paint the main window's event list when one cell holds a huge
// value: a generated calendar of 1,000 events with one more event first,
// whose description is a single line of N MB, shown in a view of the main
// window's size on the offscreen platform unless another one is chosen. For
// each size: the view shown with its first paint, then the median of further
// paints of the viewport, and the peak memory from the list's filling on;
// "none" is the same list without the huge event.
//
//   bench_paint [--mb N,N,... (default 1,16,50)] [--paints N (default 5)]

#include "EventListView.h"
#include "GeneratedCalendar.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "Milliseconds.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// `calendar` with an event first whose description is `bytes` bytes of text
// on one line.
QByteArray withHugeEvent(const QByteArray &calendar, qint64 bytes)
{
    if (bytes == 0)
        return calendar;
    const QByteArray words = "Lorem ipsum dolor sit amet, consectetur adipiscing \xC3\xA9lit. ";
    QByteArray value = words.repeated(bytes / words.size() + 1);
    value.truncate(bytes);
    const qsizetype first = calendar.indexOf("BEGIN:VEVENT");
    return calendar.first(first) +
           "BEGIN:VEVENT\r\nDTSTART:20240515T090000\r\nDTEND:20240515T100000\r\n"
           "SUMMARY:Huge description\r\nDESCRIPTION:" +
           value + "\r\nEND:VEVENT\r\n" + calendar.sliced(first);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QList<qint64> sizes{0, 1, 16, 50};
    int paints = 5;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--mb") {
            sizes = {0};
            for (const QString &size : arguments[i + 1].split(u',', Qt::SkipEmptyParts))
                sizes.append(size.toLongLong());
        } else if (arguments[i] == u"--paints") {
            paints = std::max(1, arguments[i + 1].toInt());
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ics"));
    QFile file(path);
    if (!writeGeneratedCalendar(path, 1000) || !file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray calendar = file.readAll();

    std::printf("orvanel event list painted, 1,000 events and one huge description, "
                "view 1200 x 600\n");
    std::printf("  %-8s %20s %24s %10s\n", "value", "shown, first paint", "paint (median)", "peak");
    for (const qint64 megabytes : std::as_const(sizes)) {
        EventList list;
        {
            const QByteArray bytes = withHugeEvent(calendar, megabytes * 1000000);
            KeptLinesReader reader(bytes.size());
            reader.append(bytes);
            list = buildEventList(ListRequest::everything(path), reader.finish());
        }
        resetPeakMemory();
        EventListView view;
        view.resize(1200, 600);
        const QString widths = list.widthsText;
        view.list()->setList(std::move(list));
        view.setColumnWidths(widths);
        const double first = milliseconds([&] {
            view.show();
            QApplication::processEvents();
            // The huge cell in sight.
            view.scrollTo(view.list()->index(0, Description));
            view.viewport()->repaint();
        });
        if (!view.viewport()->rect().intersects(
                view.visualRect(view.list()->index(0, Description)))) {
            std::fprintf(stderr, "bench_paint: the huge cell is out of sight\n");
            return 1;
        }
        std::vector<double> times;
        for (int paint = 0; paint < paints; ++paint)
            times.push_back(milliseconds([&] { view.viewport()->repaint(); }));
        std::sort(times.begin(), times.end());
        const QByteArray name =
            megabytes == 0 ? QByteArray("none") : QByteArray::number(megabytes) + " MB";
        std::printf("  %-8s %17.1f ms %21.2f ms %7.0f MB\n", name.constData(), first,
                    times[times.size() / 2], peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
