// Speed of the main window's event list with 100,000 rows: filling the model
// from a rebuilt list, sorting by text and by value, and a table view showing,
// scrolling, selecting and copying them. Runs on the offscreen platform unless
// another one is chosen.
//
//   bench_list [--events N]

#include "CalendarCache.h"
#include "EventListView.h"
#include "GeneratedCalendar.h"
#include "ListRequest.h"
#include "Milliseconds.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int events = 100000;
    const QStringList arguments = application.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--events")); at > 0)
        events = arguments.value(at + 1).toInt();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ics"));
    if (!writeGeneratedCalendar(path, events))
        return 1;

    CalendarCache cache;
    const ListRequest request = ListRequest::everything(path);
    EventList list;
    const double read = milliseconds([&] { list = buildEventList(request, cache); });
    const double rebuild = milliseconds([&] { list = buildEventList(request, cache); });

    EventListView view;
    view.resize(1000, 600);
    view.setEnabled(true);
    EventListModel *model = view.list();
    const double fill = milliseconds([&] { model->setList(std::move(list)); });
    const double show = milliseconds([&] {
        view.show();
        QApplication::processEvents();
    });
    std::printf("orvanel event list, %d events, %d rows\n", events, model->rowCount());
    std::printf("  %-34s %9.1f ms\n", "read and build (first file read)", read);
    std::printf("  %-34s %9.1f ms\n", "rebuild from the kept lines", rebuild);
    std::printf("  %-34s %9.1f ms\n", "fill the model", fill);
    std::printf("  %-34s %9.1f ms\n", "show the view", show);

    const struct
    {
        const char *name;
        int column;
        Qt::SortOrder order;
    } sorts[] = {{"sort by Summary (text)", Summary, Qt::AscendingOrder},
                 {"sort by Summary descending", Summary, Qt::DescendingOrder},
                 {"sort by From date (value)", FromDate, Qt::AscendingOrder},
                 {"sort by Hours (value)", Hours, Qt::DescendingOrder},
                 {"sort by Location (text)", Location, Qt::AscendingOrder}};
    for (const auto &sort : sorts) {
        const double time = milliseconds([&] {
            view.sortBy(sort.column, sort.order);
            QApplication::processEvents();
        });
        std::printf("  %-34s %9.1f ms\n", sort.name, time);
    }

    const double scroll = milliseconds([&] {
        for (int step = 0; step < 20; ++step) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 19);
            view.viewport()->repaint();
        }
    });
    std::printf("  %-34s %9.1f ms\n", "scroll: 20 pages painted", scroll);
    QByteArray copied;
    const double selectAndCopy = milliseconds([&] {
        view.selectAll();
        copied = view.selectedRowsText();
    });
    std::printf("  %-34s %9.1f ms (%lld bytes)\n", "select all and copy", selectAndCopy,
                static_cast<long long>(copied.size()));
    const double sortSelected = milliseconds([&] {
        view.sortBy(Summary, Qt::AscendingOrder);
        QApplication::processEvents();
    });
    std::printf("  %-34s %9.1f ms\n", "sort with every row selected", sortSelected);
    return 0;
}
