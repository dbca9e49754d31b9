// Times the CSV export of 100,000 listed rows with all eleven columns shown:
// the list as the main window holds it (sorted by the summary), written to a
// file the way "Export to CSV..." writes it.

#include "CsvExport.h"
#include "EventListModel.h"
#include "GeneratedList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int rowCount = 100000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    EventListModel list;
    if (!listGeneratedCalendar(list, folder.path(), rowCount))
        return 1;
    if (list.rowCount() != rowCount || list.columnCount() != EventColumnCount) {
        std::fprintf(stderr, "bench_csv: listed %d rows of %d columns\n", list.rowCount(),
                     list.columnCount());
        return 1;
    }

    const QString csv = folder.filePath(QStringLiteral("export.csv"));
    QList<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString error = writeCsvFile(list, list, csv);
        times.append(timer.nsecsElapsed() / 1e6);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "bench_csv: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("CSV export of %d rows x %d columns (%.1f MB): best %.0f ms, median %.0f ms\n",
                list.rowCount(), list.columnCount(), QFileInfo(csv).size() / 1e6, times.first(),
                times.at(times.size() / 2));
    return 0;
}
