// Speed of File > Open in the main window, on the offscreen platform unless
// another one is chosen: from the menu command through the open dialog to the
// list of a generated calendar of 100,000 events shown, and the same file
// opened again from its kept lines. The program runs in a home folder of its
// own, so that the settings file it writes is never the user's.
//
//   bench_open [--events N]

#include "App.h"
#include "EventListView.h"
#include "FileTypes.h"
#include "GeneratedCalendar.h"
#include "MenuBar1.h"
#include "PeakMemory.h"
#include "Window1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// File > Open, choosing `path` in the dialog as soon as it shows; the time
// until the list has been painted.
double openThroughMenu(const QString &path)
{
    QTimer::singleShot(0, qApp, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            std::fprintf(stderr, "bench_open: the open dialog did not show\n");
            std::exit(1);
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    QElapsedTimer timer;
    timer.start();
    MenuBar1::instance()->item(QStringLiteral("FileOpen"))->trigger();
    EventListView *list = Window1::instance()->Listbox1();
    list->viewport()->repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("Desktop")))
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    FileTypes::_Initialize();
    App application(argc, argv);
    int events = 100000;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--events")); at > 0)
        events = arguments.value(at + 1).toInt();
    const QString path = home.filePath(QStringLiteral("Desktop/bench.ics"));
    if (!writeGeneratedCalendar(path, events))
        return 1;

    // Start-up as the program's, without the update check; then every event
    // of the file inside the period.
    App::instance().Preferences(QStringLiteral("R"));
    Window1 *window = Window1::instance();
    window->show();
    app().dateRange = 4;
    app().setDateRange();
    QApplication::processEvents();

    const double first = openThroughMenu(path);
    const int rows = window->Listbox1()->list()->rowCount();
    const double again = openThroughMenu(path);
    std::printf("orvanel File > Open, %d events, %d rows, %.1f MB file\n", events, rows,
                double(QFileInfo(path).size()) / 1e6);
    std::printf("  %-40s %9.1f ms\n", "open, read and show the list", first);
    std::printf("  %-40s %9.1f ms\n", "open again, from the kept lines", again);
    std::printf("  %-40s %9.0f MB\n", "peak memory", peakMegabytes());
    return rows == window->Listbox1()->list()->rowCount() ? 0 : 1;
}
