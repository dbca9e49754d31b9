#include "AppTestMain.h"
#include "EventListView.h"
#include "MessageAnswers.h"
#include "ModalDriver.h"
#include "PickerSupport.h"
#include "PopupMenu.h"
#include "PrefsDriver.h"
#include "TestSupport.h"
#include "Window1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

// The main window when memory runs out while its list is rebuilt, sorted or
// copied, pasted into another program or exported to CSV, each time in a
// process of its own whose address space is capped once its calendars are
// written, with no allocator setting from outside: the user is told, the
// list stays as it was, and the program goes on and quits by Ctrl+Q with
// status 0, saving its settings. Sorting by a huge value and showing it hold
// no copy of it where its text stands in the kept lines, cleaned or not. The
// same holds when the system starts no thread any more.
class TestListMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rebuild_data();
    void rebuild();
    void control_data();
    void control();
    void headingClick();
    void copy();
    void paste_data();
    void paste();
    void csvExport_data();
    void csvExport();
    void paintEscaped_data();
    void paintEscaped();
    void noNewThreads();
    void givesBack_data();
    void givesBack();
};

namespace {

// The bytes of each huge value, and the room left once the list stands:
// less than the value takes once more, cleaned or as UTF-16, but enough for
// the threads that a paint may start.
constexpr qint64 hugeBytes = qint64(128) << 20;
constexpr quint64 roomLeft = quint64(64) << 20;

QByteArray eventOn(int day, const QByteArray &summary)
{
    return "BEGIN:VEVENT\r\nDTSTART:202401" + QByteArray::number(10 + day) +
           "T090000\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

QByteArray calendar(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\n" + events + "END:VCALENDAR\r\n";
}

// Shows Line No and Summary, sorted by list column `sortCol`, all dates.
QByteArray settings(int sortCol)
{
    return "0\n1.0.0.0.0.1.0.0.0.0.0\n,\n" + QByteArray::number(sortCol) + ".4\n\n";
}

// The first summary widens its column to the most: the rebuild needs no
// more of the huge one than where it stands in the kept lines.
const QByteArray wide = "A summary of more than forty-four characters, as wide as a column gets";

// A huge value made whole apart from the kept lines: two lines joined.
QByteArray joinedLines(qint64 bytes)
{
    return QByteArray(bytes / 2, 'b') + "\r\nSUMMARY:" + QByteArray(bytes / 2, 'c');
}

// A huge value whose escapes make it another text: shown and sorted, it is
// cleaned only as far as needed.
QByteArray escaped(qint64 bytes)
{
    return QByteArray("b\\, ").repeated(bytes / 4);
}

const QString small = QStringLiteral("small.ics");
const QString huge = QStringLiteral("huge.ics");
const QString later = QStringLiteral("later.ics");

// Writes the case's settings and its calendars into `home`; `hugeEvents`
// are the events of huge.ics.
void writeCase(const QTemporaryDir &home, int sortCol, const QByteArray &hugeEvents)
{
    TestSupport::writeFile(home.filePath(QStringLiteral(".config/orvanel-prefs.ini")),
                           settings(sortCol));
    TestSupport::writeFile(home.filePath(small),
                           calendar(eventOn(0, "Kept b") + eventOn(1, "kept A")));
    TestSupport::writeFile(home.filePath(huge), calendar(hugeEvents));
    TestSupport::writeFile(home.filePath(later), TestSupport::numberedEvents(3));
}

// What a child printed, a line each, and why it failed when it did not end
// with status 0.
struct Child
{
    QStringList printed;
    QString failure;

    // Whether it ended with status 0 having printed `lines` lines (the empty
    // one after the last line break counted).
    bool ended(int lines) const { return failure.isEmpty() && printed.size() == lines; }
    QString report() const
    {
        return (failure.isEmpty() ? QStringLiteral("it ended with status 0") : failure) +
               QStringLiteral("; it printed:\n") + printed.join(u'\n');
    }
};

// Runs this program again in `home` as `arguments` say, in `environment`
// (the system's when empty).
Child runCase(const QTemporaryDir &home, const QStringList &arguments,
              QProcessEnvironment environment = {})
{
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // A child whose window stopped would never end: it is told apart.
    const bool ended = process.waitForFinished(10 * 60 * 1000);
    if (!ended)
        process.kill();
    process.waitForFinished();
    Child child;
    child.printed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    const QString said = QString::fromUtf8(process.readAllStandardError().right(2000));
    if (!ended)
        child.failure = QStringLiteral("it did not end in ten minutes");
    else if (process.exitStatus() != QProcess::NormalExit)
        child.failure = QStringLiteral("it crashed");
    else if (process.exitCode() == 2)
        child.failure = QStringLiteral("it could not list its calendar or cap its address space");
    else if (process.exitCode() != 0)
        child.failure = QStringLiteral("it ended with status %1").arg(process.exitCode());
    if (!child.failure.isEmpty() && !said.isEmpty())
        child.failure += QStringLiteral(", saying:\n") + said;
    return child;
}

// The settings file's lines after the child quit.
QList<QByteArray> savedSettings(const QTemporaryDir &home)
{
    return TestSupport::readFile(home.filePath(QStringLiteral(".config/orvanel-prefs.ini")))
        .split('\n');
}

EventListView *listBox()
{
    return Window1::instance()->Listbox1();
}

// The Line No cells in the shown order.
QString lineNumbers()
{
    QStringList numbers;
    for (int row = 0; row < listBox()->list()->rowCount(); ++row)
        numbers << listBox()->list()->cell(row, 0);
    return numbers.join(u' ');
}

void clickHeading(int column)
{
    QHeaderView *headings = listBox()->horizontalHeader();
    QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                      QPoint(headings->sectionViewportPosition(column) + 10, 5));
}

// Runs `act`, answering every message window that it shows with "OK";
// returns their texts.
QStringList messagesDuring(const std::function<void()> &act)
{
    const MessageAnswers messages;
    act();
    return messages.texts;
}

// In the child: the program goes on. It lists another calendar, shows
// "Hours" too and quits by Ctrl+Q, which saves the settings.
void goOn()
{
    const QStringList told = messagesDuring([] {
        App::instance().Event_OpenDocument(QDir::home().filePath(later));
        Window1::instance()->cbHours()->click();
    });
    std::printf("%s%s\n", qPrintable(told.join(u'|')), qPrintable(lineNumbers()));
    std::fflush(stdout);
    QApplication::setActiveWindow(Window1::instance());
    QTest::keyClick(Window1::instance(), Qt::Key_Q, Qt::ControlModifier);
    qApp->exec();
}

void startChild()
{
    App::instance().Event_Open();
    App::instance().Event_OpenDocument(QDir::home().filePath(small));
}

// Lists huge.ics in the window, active and painted: the shown text of its
// huge cell is made before the address space is capped, and kept.
bool listHuge()
{
    App::instance().Event_OpenDocument(QDir::home().filePath(huge));
    Window1 *window = Window1::instance();
    QApplication::setActiveWindow(window);
    listBox()->setFocus();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    listBox()->viewport()->repaint();
    return true;
}

void printTold(const QStringList &told)
{
    std::printf("%s\n", qPrintable(told.join(u'|')));
}

// In the child of rebuild: huge.ics arrives while small.ics is listed, sorted
// by Summary, with room for reading it and roomLeft more.
int childRebuild()
{
    startChild();
    const qint64 size = QFileInfo(QDir::home().filePath(huge)).size();
    if (!TestSupport::limitAddressSpace(quint64(size) * 7 / 6 + roomLeft))
        return 2;
    printTold(
        messagesDuring([] { App::instance().Event_OpenDocument(QDir::home().filePath(huge)); }));
    std::printf("%s\n%s\n%s\n", qPrintable(lineNumbers()),
                qPrintable(QFileInfo(app().file).fileName()),
                qPrintable(Window1::instance()->windowTitle()));
    goOn();
    return 0;
}

// In the child of control: huge.ics listed by Summary, then Description
// shown ("box"), "." chosen as the separator ("separator"), the first day
// moved on by one with its "..." button ("period") or the default period
// "Begin in ICS-file up to today" chosen in the preferences ("default
// period"), which lists the rows again.
int childControl(const QByteArray &control)
{
    startChild();
    if (!listHuge() || !TestSupport::limitAddressSpace(roomLeft))
        return 2;
    Window1 *window = Window1::instance();
    const QStringList told = [&] {
        if (control == "default period") {
            return PrefsDriver::withPreferences([](wPrefs *prefs) {
                prefs->prefDateRangePopup()->setCurrentIndex(3);
                QTest::mouseClick(prefs->btnPrefOk(), Qt::LeftButton);
            });
        }
        return messagesDuring([&] {
            if (control == "box") {
                window->cbDescr()->click();
            } else if (control == "separator") {
                window->PopupMenu1()->setCurrentIndex(window->PopupMenu1()->findText(u"."_qs));
            } else {
                const ModalWatch<wCalendar> picker(PickerSupport::thenClose(
                    [](wCalendar *picker) { PickerSupport::perform(picker, {u"day 2"_qs}); }));
                window->PushButton2()->click();
            }
        });
    }();
    printTold(told);
    std::printf("%s\n%d\n%d %lld %s %s\n%s %s %s %s\n", qPrintable(lineNumbers()),
                listBox()->list()->columnCount(), int(window->cbDescr()->isChecked()),
                app().colStatus[Description], qPrintable(window->PopupMenu1()->currentText()),
                qPrintable(app().decSep), qPrintable(PickerSupport::momentText(app().dateFrom)),
                qPrintable(PickerSupport::momentText(app().dateTo)),
                qPrintable(window->editDateFrom()->text()),
                qPrintable(window->editDateTo()->text()));
    goOn();
    return 0;
}

// In the child of headingClick: huge.ics listed by Line No, then a click on
// the Summary heading, and another on the Line No heading.
int childHeadingClick()
{
    startChild();
    if (!listHuge() || !TestSupport::limitAddressSpace(roomLeft))
        return 2;
    printTold(messagesDuring([] { clickHeading(1); }));
    QHeaderView *headings = listBox()->horizontalHeader();
    std::printf("%s\n%lld\n%d %d\n", qPrintable(lineNumbers()), app().sortCol,
                headings->sortIndicatorSection(), int(headings->sortIndicatorOrder()));
    clickHeading(0);
    std::printf("%s\n", qPrintable(lineNumbers()));
    goOn();
    return 0;
}

// In the child of copy: huge.ics listed by Line No; its second row copied
// with Ctrl+C, then its first.
int childCopy()
{
    startChild();
    if (!listHuge())
        return 2;
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before"));
    const auto copyRow = [](int row) {
        listBox()->selectionModel()->select(listBox()->list()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        QTest::keyClick(listBox(), Qt::Key_C, Qt::ControlModifier);
    };
    if (!TestSupport::limitAddressSpace(roomLeft))
        return 2;
    printTold(messagesDuring([&] { copyRow(1); }));
    std::printf("%s\n%s\n", qPrintable(QGuiApplication::clipboard()->text()),
                qPrintable(lineNumbers()));
    copyRow(0);
    std::printf("%s\n", qPrintable(QGuiApplication::clipboard()->text().trimmed()));
    goOn();
    return 0;
}

// In the child of paste, on a display of its own: huge.ics listed by Line
// No, its rows copied under a cap of `room` bytes, and pasted by another
// program while this one serves the clipboard from its event loop; prints
// that program's status and the bytes that it got.
int childPaste(quint64 room)
{
    startChild();
    App::instance().Event_OpenDocument(QDir::home().filePath(huge));
    listBox()->viewport()->repaint();
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before"));
    listBox()->selectAll();
    if (listBox()->list()->rowCount() != 2 || !TestSupport::limitAddressSpace(room))
        return 2;
    printTold(messagesDuring([] { QTest::keyClick(listBox(), Qt::Key_C, Qt::ControlModifier); }));
    const QString pasted = QDir::home().filePath(QStringLiteral("pasted"));
    QProcess paste;
    paste.setStandardOutputFile(pasted);
    QEventLoop served;
    QObject::connect(&paste, &QProcess::finished, &served, &QEventLoop::quit);
    paste.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (paste.waitForStarted())
        served.exec();
    QFile got(pasted);
    std::printf("%d %lld %s\n", paste.exitCode(), got.size(),
                got.open(QIODevice::ReadOnly)
                    ? got.read(17).replace('\t', ' ').replace('\n', ' ').constData()
                    : "");
    goOn();
    return 0;
}

// In the child of csvExport: huge.ics listed by Line No, then exported to
// out.csv with roomLeft; prints the files of the folder after it.
int childCsvExport()
{
    startChild();
    if (!listHuge() || !TestSupport::limitAddressSpace(roomLeft))
        return 2;
    ModalDriver driver;
    driver.target = QDir::home().filePath(QStringLiteral("out.csv"));
    driver.run([] { Window1::instance()->btnExportCSV()->click(); });
    printTold(driver.messages);
    std::printf("%s\n", qPrintable(QDir::home().entryList(QDir::Files, QDir::Name).join(u' ')));
    goOn();
    return 0;
}

// In the child of paintEscaped: huge.ics arrives while small.ics is listed,
// with room for reading it and roomLeft more, and is painted with the huge
// cell, at `row`, in sight.
int childPaintEscaped(int row)
{
    startChild();
    const qint64 size = QFileInfo(QDir::home().filePath(huge)).size();
    if (!TestSupport::limitAddressSpace(quint64(size) * 7 / 6 + roomLeft))
        return 2;
    bool painted = false;
    printTold(messagesDuring([&painted] { painted = listHuge(); }));
    const QString shown = listBox()->list()->data(listBox()->list()->index(row, 1)).toString();
    std::printf("%d %d\n%lld %s\n", int(painted), listBox()->list()->rowCount(),
                static_cast<long long>(shown.size()), shown.right(3).toUtf8().constData());
    goOn();
    return 0;
}

// A calendar of one event whose summary takes more than roomLeft.
const QString roomy = QStringLiteral("roomy.ics");

// In the child of givesBack: huge.ics arrives while small.ics is listed,
// with room for reading it and roomLeft more, which its list does not fit
// in; then roomy.ics.
int childGivesBack()
{
    startChild();
    const qint64 size = QFileInfo(QDir::home().filePath(huge)).size();
    if (!TestSupport::limitAddressSpace(quint64(size) * 7 / 6 + roomLeft))
        return 2;
    for (const QString &name : {huge, roomy}) {
        printTold(messagesDuring(
            [&name] { App::instance().Event_OpenDocument(QDir::home().filePath(name)); }));
    }
    std::printf("%s\n", qPrintable(Window1::instance()->windowTitle()));
    goOn();
    return 0;
}

// In the child of noNewThreads: the window opened, then no thread may start
// any more; huge.ics, of many small events, is listed and painted with its
// scroll bar as tall as the window, whose long lines Qt hands to its helper
// threads.
int childNoNewThreads()
{
    App::instance().Event_Open();
    if (!TestSupport::refuseNewThreads())
        return 2;
    App::instance().Event_OpenDocument(QDir::home().filePath(huge));
    Window1 *window = Window1::instance();
    window->resize(window->width(), 2000);
    window->repaint();
    std::printf("%d\n", listBox()->verticalScrollBar()->isVisible() &&
                            listBox()->verticalScrollBar()->height() > 1500);
    goOn();
    return 0;
}

} // namespace

void TestListMemory::rebuild_data()
{
    QTest::addColumn<QByteArray>("hugeEvents");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("file");

    // A list of one row is not sorted.
    QTest::newRow("the only row") << eventOn(0, QByteArray(hugeBytes, 'x')) << false
                                  << QStringLiteral("0001") << huge;
    // Compared piece by piece where they stand: alike but for their ends.
    const qint64 half = hugeBytes / 2;
    QTest::newRow("two alike but for their ends")
        << eventOn(0, QByteArray(half, 'x') + "b") + eventOn(1, QByteArray(half, 'X') + "A")
        << false << QStringLiteral("0002 0001") << huge;
    // Its cleaned text is more than the room left: the rows of small.ics stay.
    QTest::newRow("one that is joined") << eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes))
                                        << true << QStringLiteral("0002 0001") << small;
}

void TestListMemory::rebuild()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QByteArray, hugeEvents);
    QFETCH(bool, told);
    QFETCH(QString, shown);
    QFETCH(QString, file);
    QTemporaryDir home;
    writeCase(home, 1, hugeEvents);

    const Child child = runCase(home, {QStringLiteral("--rebuild")});
    QVERIFY2(child.ended(6), qPrintable(child.report()));
    const QStringList &printed = child.printed;
    const QString lacked = QStringLiteral("The calendar file %1 could not be opened: not enough "
                                          "memory")
                               .arg(home.filePath(huge));
    QCOMPARE(printed[0], told ? lacked : QString());
    QCOMPARE(printed[1], shown);
    QCOMPARE(printed[2], file);
    QCOMPARE(printed[3], file);
    QCOMPARE(printed[4], QStringLiteral("0001 0002 0003"));
    const QList<QByteArray> saved = savedSettings(home);
    QCOMPARE(saved.value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
    QCOMPARE(saved.value(3), QByteArray("1.4"));
}

void TestListMemory::control_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("defaultPeriod"); // as saved
    QTest::newRow("a column box") << QStringLiteral("box") << QByteArray("4");
    QTest::newRow("the separator") << QStringLiteral("separator") << QByteArray("4");
    QTest::newRow("a period button") << QStringLiteral("period") << QByteArray("4");
    // The choice is taken and saved; only the period shown stays.
    QTest::newRow("the default period") << QStringLiteral("default period") << QByteArray("3");
}

void TestListMemory::control()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QString, control);
    QFETCH(QByteArray, defaultPeriod);
    QTemporaryDir home;
    writeCase(home, 1, eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes)));

    const Child child = runCase(home, {QStringLiteral("--control"), control});
    QVERIFY2(child.ended(7), qPrintable(child.report()));
    const QStringList &printed = child.printed;
    // The file stays open and listed: only the new list did not fit.
    QCOMPARE(printed[0], QStringLiteral("The list could not be rebuilt: not enough memory"));
    // The rows and columns that were shown, and the controls and their settings with them.
    QCOMPARE(printed[1], QStringLiteral("0001 0002"));
    QCOMPARE(printed[2], QStringLiteral("2"));
    QCOMPARE(printed[3], QStringLiteral("0 0 , ,"));
    QCOMPARE(printed[4],
             QStringLiteral("1904-01-01 00:00:00 2099-12-31 23:59:59 %1 %2")
                 .arg(Date(1904, 1, 1).abbreviatedDate(), Date(2099, 12, 31).abbreviatedDate()));
    QCOMPARE(printed[5], QStringLiteral("0001 0002 0003"));
    const QList<QByteArray> saved = savedSettings(home);
    QCOMPARE(saved.value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
    QCOMPARE(saved.value(2), QByteArray(","));
    QCOMPARE(saved.value(3), "1." + defaultPeriod);
}

void TestListMemory::headingClick()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QTemporaryDir home;
    writeCase(home, 0, eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes)));

    const Child child = runCase(home, {QStringLiteral("--heading-click")});
    QVERIFY2(child.ended(7), qPrintable(child.report()));
    const QStringList &printed = child.printed;
    QCOMPARE(printed[0], QStringLiteral("The list could not be sorted: not enough memory"));
    // Still by Line No, the heading marked and the setting kept.
    QCOMPARE(printed[1], QStringLiteral("0001 0002"));
    QCOMPARE(printed[2], QStringLiteral("0"));
    QCOMPARE(printed[3], QStringLiteral("0 %1").arg(int(Qt::AscendingOrder)));
    // A click on the marked heading turns the rows round.
    QCOMPARE(printed[4], QStringLiteral("0002 0001"));
    QCOMPARE(printed[5], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(3), QByteArray("0.4"));
}

void TestListMemory::copy()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QTemporaryDir home;
    writeCase(home, 0, eventOn(0, "small") + eventOn(1, QByteArray(hugeBytes, 'x')));

    const Child child = runCase(home, {QStringLiteral("--copy")});
    QVERIFY2(child.ended(6), qPrintable(child.report()));
    const QStringList &printed = child.printed;
    QCOMPARE(printed[0],
             QStringLiteral("The selected rows could not be copied: not enough memory"));
    QCOMPARE(printed[1], QStringLiteral("copied before"));
    QCOMPARE(printed[2], QStringLiteral("0001 0002"));
    QCOMPARE(printed[3], QStringLiteral("0001\tsmall"));
    QCOMPARE(printed[4], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
}

void TestListMemory::paste_data()
{
    QTest::addColumn<quint64>("room");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("pasted");

    // The clipboard holds the rows' bytes, which the paste takes as they are.
    const qint64 rows = QByteArray("0001\tsmall\n0002\t\n").size() + hugeBytes;
    const QString copied = QStringLiteral("0 %1 0001 small 0002 x").arg(rows);
    QTest::newRow("copied") << quint64(512) << QString() << copied;
    // Copy writes them straight from the kept lines: they fit where their
    // text as UTF-16 would not.
    QTest::newRow("copied in the room of the bytes") << quint64(192) << QString() << copied;
    // Not even they fit: Copy says so and the clipboard holds what it held.
    QTest::newRow("refused") << quint64(96)
                             << QStringLiteral(
                                    "The selected rows could not be copied: not enough memory")
                             << QStringLiteral("0 13 copied before");
}

void TestListMemory::paste()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(quint64, room);
    QFETCH(QString, told);
    QFETCH(QString, pasted);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("Xvfb and xclip are needed for a clipboard that another program reads");
    // A display of its own: Xvfb tells its number once it takes connections.
    QProcess display;
    display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const auto stop = qScopeGuard([&] {
        display.terminate();
        display.waitForFinished();
    });
    while (!display.canReadLine() && display.waitForReadyRead(60000)) {
    }
    const QByteArray number = display.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    QTemporaryDir home;
    writeCase(home, 0, eventOn(0, "small") + eventOn(1, QByteArray(hugeBytes, 'x')));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    const Child child =
        runCase(home, {QStringLiteral("--paste"), QString::number(room << 20)}, environment);
    QVERIFY2(child.ended(4), qPrintable(child.report()));
    QCOMPARE(child.printed[0], told);
    QCOMPARE(child.printed[1], pasted);
    QCOMPARE(child.printed[2], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
}

void TestListMemory::csvExport_data()
{
    QTest::addColumn<QByteArray>("hugeValue");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("files");
    // The huge cell as written: `repeated` times `unit`, then `last`.
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("repeated");
    QTest::addColumn<QByteArray>("last");

    const QString successful = QStringLiteral("Export to CSV successful!");
    const QString written = QStringLiteral("huge.ics later.ics out.csv small.ics");
    // Written cell by cell from the kept lines, cleaned on the way.
    QTest::newRow("a plain value") << QByteArray(hugeBytes, 'x') << successful << written
                                   << QByteArray("x") << hugeBytes << QByteArray();
    // Its line's last blank is trimmed as the line is read.
    QTest::newRow("an escaped value") << escaped(hugeBytes) << successful << written
                                      << QByteArray("b, ") << hugeBytes / 4 - 1 << QByteArray("b,");
    // Made whole apart from the kept lines, it is more than the room left:
    // nothing under the chosen name, nor beside it.
    QTest::newRow("a joined value")
        << joinedLines(hugeBytes)
        << QStringLiteral("The CSV file could not be written: not enough memory")
        << QStringLiteral("huge.ics later.ics small.ics") << QByteArray() << qint64(0)
        << QByteArray();
}

void TestListMemory::csvExport()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QByteArray, hugeValue);
    QFETCH(QString, told);
    QFETCH(QString, files);
    QFETCH(QByteArray, unit);
    QFETCH(qint64, repeated);
    QFETCH(QByteArray, last);
    QTemporaryDir home;
    writeCase(home, 0, eventOn(0, "small") + eventOn(1, hugeValue));

    const Child child = runCase(home, {QStringLiteral("--csv-export")});
    QVERIFY2(child.ended(4), qPrintable(child.report()));
    QCOMPARE(child.printed[0], told);
    QCOMPARE(child.printed[1], files);
    QCOMPARE(child.printed[2], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
    if (unit.isEmpty())
        return;

    // Read a few MiB at a time, not whole.
    QFile csv(home.filePath(QStringLiteral("out.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray start = "\"Line No\";\"Summary\";\n\"0001\";\"small\";\n\"0002\";\"";
    const QByteArray end = last + "\";\n";
    QCOMPARE(csv.size(), start.size() + unit.size() * repeated + end.size());
    QCOMPARE(csv.read(start.size()), start);
    const QByteArray units = unit.repeated((qint64(3) << 20) / unit.size());
    for (qint64 left = unit.size() * repeated; left > 0;) {
        const QByteArray piece = csv.read(std::min(left, units.size()));
        QVERIFY(!piece.isEmpty());
        QVERIFY2(piece == units.first(piece.size()),
                 qPrintable(QStringLiteral("at byte %1").arg(csv.pos() - piece.size())));
        left -= piece.size();
    }
    QCOMPARE(csv.readAll(), end);
}

void TestListMemory::paintEscaped_data()
{
    QTest::addColumn<QByteArray>("first"); // the summary of an event before the huge one
    QTest::addColumn<int>("sortCol");
    QTest::addColumn<int>("row"); // where the huge one is shown
    // Its column already at its widest: the list is made as before.
    QTest::newRow("sorted by Line No") << wide << 0 << 1;
    // It sets the width of its column and comes first by its text.
    QTest::newRow("sorted by Summary") << QByteArray() << 1 << 0;
}

void TestListMemory::paintEscaped()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QByteArray, first);
    QFETCH(int, sortCol);
    QFETCH(int, row);
    QTemporaryDir home;
    // 1,000 events, one of them huge.
    QByteArray events = first.isEmpty() ? QByteArray() : eventOn(0, first);
    events += eventOn(0, escaped(150'000'000));
    for (int event = first.isEmpty() ? 1 : 2; event < 1000; ++event)
        events += eventOn(1, "Event " + QByteArray::number(event));
    writeCase(home, sortCol, events);

    const Child child = runCase(home, {QStringLiteral("--paint-escaped"), QString::number(row)});
    QVERIFY2(child.ended(5), qPrintable(child.report()));
    const QStringList &printed = child.printed;
    QCOMPARE(printed[0], QString());
    QCOMPARE(printed[1], QStringLiteral("1 1000"));
    // Its first 1,000 characters cleaned, of "b, b, ...".
    QCOMPARE(printed[2], QStringLiteral("1001  b…"));
    QCOMPARE(printed[3], QStringLiteral("0001 0002 0003"));
    const QList<QByteArray> saved = savedSettings(home);
    QCOMPARE(saved.value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
    QCOMPARE(saved.value(3), QByteArray::number(sortCol) + ".4");
}

void TestListMemory::noNewThreads()
{
    // Painting waits for no thread that cannot start: the window paints,
    // lists and quits by Ctrl+Q with its settings.
    QTemporaryDir home;
    QByteArray events;
    for (int event = 0; event < 300; ++event)
        events += eventOn(0, "Event " + QByteArray::number(event));
    writeCase(home, 0, events);

    const Child child = runCase(home, {QStringLiteral("--no-new-threads")});
    QVERIFY2(child.ended(3), qPrintable(child.report()));
    QCOMPARE(child.printed[0], QStringLiteral("1"));
    QCOMPARE(child.printed[1], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
}

void TestListMemory::givesBack_data()
{
    QTest::addColumn<QByteArray>("hugeEvents");
    QTest::addColumn<int>("sortCol");

    // Its rows take more than the room left.
    QByteArray many;
    for (int event = 0; event < 2'000'000; ++event)
        many += eventOn(0, "e");
    QTest::newRow("too many rows") << many << 0;
    // Sorted, its cleaned text takes more than the room left.
    QTest::newRow("a sort that does not fit")
        << eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes)) << 1;
}

void TestListMemory::givesBack()
{
    // A calendar that could not be listed holds no memory afterwards: the
    // next one has all the room that it had.
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QByteArray, hugeEvents);
    QFETCH(int, sortCol);
    QTemporaryDir home;
    writeCase(home, sortCol, hugeEvents);
    TestSupport::writeFile(home.filePath(roomy),
                           calendar(eventOn(0, QByteArray(qint64(roomLeft), 'r'))));

    const Child child = runCase(home, {QStringLiteral("--gives-back")});
    QVERIFY2(child.ended(5), qPrintable(child.report()));
    QCOMPARE(child.printed[0], QStringLiteral("The calendar file %1 could not be opened: not "
                                              "enough memory")
                                   .arg(home.filePath(huge)));
    QCOMPARE(child.printed[1], QString());
    QCOMPARE(child.printed[2], roomy);
    QCOMPARE(child.printed[3], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
}

int main(int argc, char **argv)
{
    FileTypes::_Initialize();
    App application(argc, argv, CredentialStore(testCredentialService()));
    // Each line goes out as it is printed: a child that fails shows how far it came.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 2 && qstrcmp(argv[1], "--rebuild") == 0)
        return childRebuild();
    if (argc == 3 && qstrcmp(argv[1], "--control") == 0)
        return childControl(argv[2]);
    if (argc == 2 && qstrcmp(argv[1], "--heading-click") == 0)
        return childHeadingClick();
    if (argc == 2 && qstrcmp(argv[1], "--copy") == 0)
        return childCopy();
    if (argc == 3 && qstrcmp(argv[1], "--paste") == 0)
        return childPaste(QByteArray(argv[2]).toULongLong());
    if (argc == 2 && qstrcmp(argv[1], "--csv-export") == 0)
        return childCsvExport();
    if (argc == 2 && qstrcmp(argv[1], "--gives-back") == 0)
        return childGivesBack();
    if (argc == 2 && qstrcmp(argv[1], "--no-new-threads") == 0)
        return childNoNewThreads();
    if (argc == 3 && qstrcmp(argv[1], "--paint-escaped") == 0)
        return childPaintEscaped(QByteArray(argv[2]).toInt());
    TestListMemory test;
    const int failures = QTest::qExec(&test, argc, argv);
    CredentialStore(testCredentialService()).writePassword(QString());
    return failures;
}
#include "tst_list_memory.moc"
