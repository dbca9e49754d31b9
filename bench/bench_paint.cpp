// The main window's event list when one cell holds a huge value: a generated
// calendar of 1,000 events with one more event first, whose description
// (with --summary: its summary) is a single line of N MB, shown in a view of
// the main window's size on the offscreen platform unless another one is
// chosen. For each size: the view shown with its first paint, the median of
// further paints of the viewport and the peak memory from the list's filling
// on; then the list sorted by the huge value's column, and its row copied
// (Ctrl+C), each with its time and peak memory. Peaks are also given as
// multiples of the calendar's size, counting what the process holds beyond
// what it held before the list was built. "none" is the same list without
// the huge event.
//
//   bench_paint [--mb N,N,... (default 1,16,50)] [--paints N (default 5)]
//               [--summary] [--bytes text|escaped|invalid (default text)]
//
// --bytes escaped puts an escaped comma into every sentence of the value, so
// that its cell is made apart from the kept lines; invalid makes the value
// bytes that are not UTF-8, each kept as U+FFFD.

#include "EventListView.h"
#include "GeneratedCalendar.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "Milliseconds.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A value of `bytes` bytes on one line, made of `sentence` over and over.
QByteArray hugeValue(qint64 bytes, const QByteArray &sentence)
{
    QByteArray value = sentence.repeated(bytes / sentence.size() + 1);
    value.truncate(bytes);
    return value;
}

// `calendar` with an event first whose `property` is `value`.
QByteArray withHugeEvent(const QByteArray &calendar, const QByteArray &property,
                         const QByteArray &value)
{
    if (value.isEmpty())
        return calendar;
    const QByteArray other = property == "SUMMARY" ? "DESCRIPTION" : "SUMMARY";
    const qsizetype first = calendar.indexOf("BEGIN:VEVENT");
    return calendar.first(first) +
           "BEGIN:VEVENT\r\nDTSTART:20240515T090000\r\nDTEND:20240515T100000\r\n" + other +
           ":Huge value beside\r\n" + property + ':' + value + "\r\nEND:VEVENT\r\n" +
           calendar.sliced(first);
}

// Peak memory in MB and as a multiple of `fileMegabytes` beyond `before`
// (none for 0: the program's own memory would outweigh a small calendar).
void printPeak(double peak, double before, double fileMegabytes)
{
    std::printf(" %7.0f MB", peak);
    if (fileMegabytes > 0)
        std::printf(" %5.1fx", (peak - before) / fileMegabytes);
    else
        std::printf(" %6s", "-");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QList<qint64> sizes{0, 1, 16, 50};
    int paints = 5;
    int hugeColumn = Description;
    QByteArray bytesKind = "text";
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--summary") {
            hugeColumn = Summary;
        } else if (i + 1 == arguments.size()) {
            break;
        } else if (arguments[i] == u"--mb") {
            sizes = {0};
            for (const QString &size : arguments[++i].split(u',', Qt::SkipEmptyParts))
                sizes.append(size.toLongLong());
        } else if (arguments[i] == u"--paints") {
            paints = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == u"--bytes") {
            bytesKind = arguments[++i].toLatin1();
        }
    }
    QByteArray sentence = "Lorem ipsum dolor sit amet, consectetur adipiscing \xC3\xA9lit. ";
    if (bytesKind == "escaped")
        sentence = "Lorem ipsum dolor sit amet\\, consectetur adipiscing \xC3\xA9lit. ";
    else if (bytesKind == "invalid")
        sentence = QByteArray(64, '\xFF');
    const QByteArray property = hugeColumn == Summary ? "SUMMARY" : "DESCRIPTION";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ics"));
    QFile file(path);
    if (!writeGeneratedCalendar(path, 1000) || !file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray calendar = file.readAll();

    std::printf("orvanel event list, 1,000 events and one huge %s (%s), view 1200 x 600\n",
                property.toLower().constData(), bytesKind.constData());
    std::printf("  %-8s %12s %15s %17s %13s %17s %11s %17s\n", "value", "first paint",
                "paint (median)", "paint peak", "sort by it", "sort peak", "copy it", "copy peak");
    for (const qint64 megabytes : std::as_const(sizes)) {
        const double before = residentMegabytes();
        EventList list;
        double fileMegabytes = 0;
        {
            const QByteArray bytes = withHugeEvent(
                calendar, property,
                megabytes == 0 ? QByteArray() : hugeValue(megabytes * 1000000, sentence));
            if (megabytes > 0)
                fileMegabytes = double(bytes.size()) / (1 << 20);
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
            view.scrollTo(view.list()->index(0, hugeColumn));
            view.viewport()->repaint();
        });
        if (!view.viewport()->rect().intersects(
                view.visualRect(view.list()->index(0, hugeColumn)))) {
            std::fprintf(stderr, "bench_paint: the huge cell is out of sight\n");
            return 1;
        }
        std::vector<double> times;
        for (int paint = 0; paint < paints; ++paint)
            times.push_back(milliseconds([&] { view.viewport()->repaint(); }));
        std::sort(times.begin(), times.end());
        const double paintPeak = peakMegabytes();

        resetPeakMemory();
        const double sort = milliseconds([&] {
            view.sortBy(hugeColumn, Qt::AscendingOrder);
            QApplication::processEvents();
        });
        const double sortPeak = peakMegabytes();

        // The huge event's row alone, in file order.
        view.sortBy(-1, Qt::AscendingOrder);
        view.selectRow(0);
        QApplication::processEvents();
        resetPeakMemory();
        const double copy = milliseconds([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
            QApplication::sendEvent(&view, &press);
        });
        const double copyPeak = peakMegabytes();
        QGuiApplication::clipboard()->clear();

        const QByteArray name =
            megabytes == 0 ? QByteArray("none") : QByteArray::number(megabytes) + " MB";
        std::printf("  %-8s %9.1f ms %12.2f ms", name.constData(), first, times[times.size() / 2]);
        printPeak(paintPeak, before, fileMegabytes);
        std::printf(" %10.1f ms", sort);
        printPeak(sortPeak, before, fileMegabytes);
        std::printf(" %8.1f ms", copy);
        printPeak(copyPeak, before, fileMegabytes);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
