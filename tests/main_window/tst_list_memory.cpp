#include "AppTestMain.h"
#include "EventListView.h"
#include "MessageAnswers.h"
#include "TestSupport.h"
#include "Window1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <cstdio>

// The main window when memory runs out while its list is rebuilt, sorted or
// copied, each time in a process of its own whose address space is capped
// once its calendars are written: the user is told, the list stays as it
// was, and the program goes on and saves its settings at quit. Sorting by a
// huge value and showing it hold no copy of it where its text stands in the
// kept lines, cleaned or not.
class TestListMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rebuild_data();
    void rebuild();
    void columnBox();
    void headingClick();
    void copy();
    void paintEscaped_data();
    void paintEscaped();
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

// Runs this program again in `home` as `arguments` say; returns what it
// printed, a line each.
QStringList runCase(const QTemporaryDir &home, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    // Threads take their memory from one arena: an arena of their own would
    // reserve 64 MiB of the capped address space at once.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    return TestSupport::runChild(arguments, environment).split(u'\n');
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
// "Hours" too and quits by `quit`, which saves the settings. Gives the exit
// status.
int goOn(const std::function<void()> &quit = &QCoreApplication::quit)
{
    const QStringList told = messagesDuring([] {
        App::instance().Event_OpenDocument(QDir::home().filePath(later));
        Window1::instance()->cbHours()->click();
    });
    std::printf("%s%s\n", qPrintable(told.join(u'|')), qPrintable(lineNumbers()));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, quit);
    return qApp->exec();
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

// In the child of columnBox: huge.ics listed by Summary, then Description
// shown, which sorts the rows again.
int childColumnBox()
{
    startChild();
    if (!listHuge() || !TestSupport::limitAddressSpace(roomLeft))
        return 2;
    printTold(messagesDuring([] { Window1::instance()->cbDescr()->click(); }));
    std::printf("%s\n%d\n", qPrintable(lineNumbers()), listBox()->list()->columnCount());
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

// In the child of paintEscaped: huge.ics arrives while small.ics is listed,
// with room for reading it and roomLeft more, and is painted with the huge
// cell, at `row`, in sight; then the program goes on and quits by Ctrl+Q.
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
    const int status =
        goOn([] { QTest::keyClick(Window1::instance(), Qt::Key_Q, Qt::ControlModifier); });
    std::printf("%d\n", status);
    return status;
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

    const QStringList printed = runCase(home, {QStringLiteral("--rebuild")});
    QVERIFY2(printed.size() == 6, qPrintable(printed.join(u'\n')));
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

void TestListMemory::columnBox()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QTemporaryDir home;
    writeCase(home, 1, eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes)));

    const QStringList printed = runCase(home, {QStringLiteral("--column-box")});
    QVERIFY2(printed.size() == 5, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed[0], QStringLiteral("The calendar file %1 could not be opened: not enough "
                                        "memory")
                             .arg(home.filePath(huge)));
    // The rows and columns that were shown.
    QCOMPARE(printed[1], QStringLiteral("0001 0002"));
    QCOMPARE(printed[2], QStringLiteral("2"));
    QCOMPARE(printed[3], QStringLiteral("0001 0002 0003"));
}

void TestListMemory::headingClick()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QTemporaryDir home;
    writeCase(home, 0, eventOn(0, wide) + eventOn(1, joinedLines(hugeBytes)));

    const QStringList printed = runCase(home, {QStringLiteral("--heading-click")});
    QVERIFY2(printed.size() == 7, qPrintable(printed.join(u'\n')));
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

    const QStringList printed = runCase(home, {QStringLiteral("--copy")});
    QVERIFY2(printed.size() == 6, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed[0],
             QStringLiteral("The selected rows could not be copied: not enough memory"));
    QCOMPARE(printed[1], QStringLiteral("copied before"));
    QCOMPARE(printed[2], QStringLiteral("0001 0002"));
    QCOMPARE(printed[3], QStringLiteral("0001\tsmall"));
    QCOMPARE(printed[4], QStringLiteral("0001 0002 0003"));
    QCOMPARE(savedSettings(home).value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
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

    const QStringList printed =
        runCase(home, {QStringLiteral("--paint-escaped"), QString::number(row)});
    QVERIFY2(printed.size() == 6, qPrintable(printed.join(u'\n')));
    QCOMPARE(printed[0], QString());
    QCOMPARE(printed[1], QStringLiteral("1 1000"));
    // Its first 1,000 characters cleaned, of "b, b, ...".
    QCOMPARE(printed[2], QStringLiteral("1001  b…"));
    QCOMPARE(printed[3], QStringLiteral("0001 0002 0003"));
    QCOMPARE(printed[4], QStringLiteral("0"));
    const QList<QByteArray> saved = savedSettings(home);
    QCOMPARE(saved.value(1), QByteArray("1.0.0.0.0.1.0.0.0.0.1"));
    QCOMPARE(saved.value(3), QByteArray::number(sortCol) + ".4");
}

int main(int argc, char **argv)
{
    FileTypes::_Initialize();
    App application(argc, argv, CredentialStore(testCredentialService()));
    if (argc == 2 && qstrcmp(argv[1], "--rebuild") == 0)
        return childRebuild();
    if (argc == 2 && qstrcmp(argv[1], "--column-box") == 0)
        return childColumnBox();
    if (argc == 2 && qstrcmp(argv[1], "--heading-click") == 0)
        return childHeadingClick();
    if (argc == 2 && qstrcmp(argv[1], "--copy") == 0)
        return childCopy();
    if (argc == 3 && qstrcmp(argv[1], "--paint-escaped") == 0)
        return childPaintEscaped(QByteArray(argv[2]).toInt());
    TestListMemory test;
    const int failures = QTest::qExec(&test, argc, argv);
    CredentialStore(testCredentialService()).writePassword(QString());
    return failures;
}
#include "tst_list_memory.moc"
