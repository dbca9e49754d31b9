// Speed of sorting by a text that many events share: 100,000 events whose
// one DESCRIPTION of about 2.2 KB, with "\n" escapes (--plain: without), is
// alike in every event but for its last characters. Each sort compares texts
// that tie for all but their ends. Prints the time of each sort.
//
//   bench_ties [--events N] [--sorts N] [--plain]

#include "EventListModel.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "Milliseconds.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const auto option = [&arguments](const char *name, int otherwise) {
        const qsizetype at = arguments.indexOf(QLatin1StringView(name));
        return at > 0 ? arguments.value(at + 1).toInt() : otherwise;
    };
    const int events = option("--events", 100000);
    const int sorts = option("--sorts", 6);
    const bool plain = arguments.contains(QStringLiteral("--plain"));

    QByteArray shared;
    for (int line = 0; shared.size() < 2200; ++line) {
        shared += "Item " + QByteArray::number(line) + ": bring the notes of the last meeting";
        shared += plain ? " / " : "\\n";
    }
    QByteArray calendar = "BEGIN:VCALENDAR\r\n";
    for (int event = 0; event < events; ++event) {
        // Ends in an order of their own, so that the sort has work to do.
        const int end = int((qint64(event) * 7919) % events);
        calendar += "BEGIN:VEVENT\r\nDTSTART:20240110T090000\r\nDESCRIPTION:" + shared +
                    QByteArray::number(end).rightJustified(6, '0') + "\r\nEND:VEVENT\r\n";
    }
    calendar += "END:VCALENDAR\r\n";
    KeptLinesReader reader(calendar.size());
    reader.append(calendar);
    ListRequest request = ListRequest::everything(QStringLiteral("ties.ics"));
    request.colStatus = QList<qint64>(EventColumnCount, 0);
    request.colStatus[LineNo] = 1;
    request.colStatus[Description] = 1;
    EventListModel model;
    model.setList(buildEventList(request, reader.finish()));

    std::printf("orvanel sort of %d events that tie but for the ends of their %s descriptions\n",
                model.rowCount(), plain ? "plain" : "escaped");
    for (int sort = 0; sort < sorts; ++sort) {
        const Qt::SortOrder order = sort % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
        const double time = milliseconds([&] { model.sort(1, order); });
        std::printf("  sort by Description %-11s %9.1f ms\n",
                    order == Qt::AscendingOrder ? "ascending" : "descending", time);
    }
    return 0;
}
