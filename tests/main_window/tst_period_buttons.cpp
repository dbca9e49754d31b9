/*
 * Checks that the main window's two period buttons open a calendar picker on the month of the end
 * they edit, and apply the chosen day to the shared period. Each data row first loads the fixed
 * calendar over a wide range. It then sets a period and the edit texts, presses PushButton2 (first
 * day) or PushButton3 (last day), and drives the picker through its steps. The test then compares
 * both ends as text and as seconds, the two edit fields, the summaries in the rebuilt list and its
 * header. initTestCase must run first, since it writes the file and leaves only the Summary column
 * on.
 */
#include "AppTestMain.h"
#include "EventListView.h"
#include "PickerSupport.h"
#include "TestSupport.h"
#include "Window1.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace PickerSupport;

namespace {

// Events named by their day, to see which period the list was rebuilt for.
const char calendar[] = "BEGIN:VCALENDAR\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260201T100000\r\nDTEND:20260201T110000\r\n"
                        "SUMMARY:Feb 1\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260214T220000\r\nDTEND:20260214T230000\r\n"
                        "SUMMARY:Feb 14\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260305T090000\r\nDTEND:20260305T100000\r\n"
                        "SUMMARY:Mar 5\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260320T090000\r\nDTEND:20260320T100000\r\n"
                        "SUMMARY:Mar 20\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260510T003000\r\nDTEND:20260510T010000\r\n"
                        "SUMMARY:May 10\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20260531T220000\r\nDTEND:20260531T233000\r\n"
                        "SUMMARY:May 31\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20261220T090000\r\nDTEND:20261220T100000\r\n"
                        "SUMMARY:Dec 20\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20261231T200000\r\nDTEND:20261231T210000\r\n"
                        "SUMMARY:Dec 31\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20240229T090000\r\nDTEND:20240229T100000\r\n"
                        "SUMMARY:Feb 29\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n";

// Reads column 0 of every row of the main list, in list order; with only Summary switched on in
// initTestCase, that column holds the event summaries.
QStringList listedSummaries()
{
    const QAbstractItemModel *list = Window1::instance()->Listbox1()->model();
    QStringList summaries;
    for (int row = 0; row < list->rowCount(); ++row)
        summaries.append(list->index(row, 0).data().toString());
    return summaries;
}

} // namespace

class TestPeriodButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void period_data();
    void period();

private:
    // Path of the calendar written into the home directory, shared by every data row.
    QString m_calendar;
};

void TestPeriodButtons::initTestCase()
{
    m_calendar = QDir::home().filePath(QStringLiteral("period.ics"));
    TestSupport::writeFile(m_calendar, calendar);
    // Switches off every event column but Summary, so the list has one column and listedSummaries
    // reads the right one.
    app().colStatus = QList<qint64>(EventColumnCount, 0);
    app().colStatus[Summary] = 1;
    app().decSep = QStringLiteral(",");
    // Creates the main window once, after the settings above are in place.
    Window1::instance();
}

void TestPeriodButtons::period_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<Date>("from");
    QTest::addColumn<Date>("to");
    QTest::addColumn<int>("button");        // 2 the first day's, 3 the last day's
    QTest::addColumn<QStringList>("steps"); // in the picker
    QTest::addColumn<Date>("newFrom");
    QTest::addColumn<Date>("newTo");
    QTest::addColumn<QStringList>("listed");

    // Period ends as the window keeps them: a first day starts at midnight, a last day ends at
    // 23:59:59.
    const auto first = [](int y, int m, int d) {
        return Date(y, m, d, 0, 0, 0);
    };
    const auto last = [](int y, int m, int d) {
        return Date(y, m, d, 23, 59, 59);
    };

    // May 10 lies after the Mar 31 last day, so the last day moves to May 31 and both May events
    // show.
    QTest::newRow("first day after the period moves the last day to its month's end")
        << true << first(2026, 3, 1) << last(2026, 3, 31) << 2
        << QStringList{"year 2026", "month 5", "day 10"} << first(2026, 5, 10) << last(2026, 5, 31)
        << QStringList{"May 10", "May 31"};
    // Dec 20 lies after Dec 6, so the last day moves to the end of December, Dec 31 of the same
    // year.
    QTest::newRow("moved last day through month 13")
        << true << first(2026, 12, 5) << last(2026, 12, 6) << 2 << QStringList{"day 20"}
        << first(2026, 12, 20) << last(2026, 12, 31) << QStringList{"Dec 20", "Dec 31"};
    // ">" steps from January to February 2024; moving the last day there gives Feb 29 because 2024
    // is a leap year, and only the 2024 event falls inside.
    QTest::newRow("moved last day in a leap February")
        << true << first(2024, 1, 15) << last(2024, 1, 31) << 2 << QStringList{">", "day 10"}
        << first(2024, 2, 10) << last(2024, 2, 29) << QStringList{"Feb 29"};
    // In 2026 February ends on the 28th; Feb 1 falls before the new first day, so only Feb 14
    // shows.
    QTest::newRow("moved last day in a common February")
        << true << first(2026, 1, 15) << last(2026, 1, 31) << 2 << QStringList{"month 2", "day 10"}
        << first(2026, 2, 10) << last(2026, 2, 28) << QStringList{"Feb 14"};
    // Feb 14 lies before the Mar 10 first day, so the first day moves to Feb 1 and both February
    // events fall inside.
    QTest::newRow("last day before the period moves the first day to its month's start")
        << true << first(2026, 3, 10) << last(2026, 3, 31) << 3 << QStringList{"<", "day 14"}
        << first(2026, 2, 1) << last(2026, 2, 14) << QStringList{"Feb 1", "Feb 14"};
    // Choosing the last day's own date as first day leaves a one-day period; neither end is moved
    // to a month boundary.
    QTest::newRow("first day on the last day: one day")
        << true << first(2026, 3, 1) << last(2026, 3, 20) << 2 << QStringList{"day 20"}
        << first(2026, 3, 20) << last(2026, 3, 20) << QStringList{"Mar 20"};
    QTest::newRow("last day on the first day: one day")
        << true << first(2026, 3, 5) << last(2026, 3, 31) << 3 << QStringList{"day 5"}
        << first(2026, 3, 5) << last(2026, 3, 5) << QStringList{"Mar 5"};
    // Both ends stay as they were, yet the list is still rebuilt for Mar 10–31, so only Mar 20
    // shows instead of all nine events.
    QTest::newRow("picker closed without a choice changes nothing")
        << true << first(2026, 3, 10) << last(2026, 3, 31) << 3 << QStringList{"close"}
        << first(2026, 3, 10) << last(2026, 3, 31) << QStringList{"Mar 20"};
    // The picker's "-" gives the time of day of its press: the ends still
    // get theirs.
    const Date now = Date::now();
    // With the file cleared the list is expected empty; only the moved end is checked.
    QTest::newRow("first day of the current month at midnight")
        << false << first(1904, 1, 1) << last(2099, 12, 31) << 2 << QStringList{"-", "day 1"}
        << first(now.year(), now.month(), 1) << last(2099, 12, 31) << QStringList{};
    QTest::newRow("last day in the current month at 23:59:59")
        << false << first(1904, 1, 1) << last(2099, 12, 31) << 3 << QStringList{"-", "day 1"}
        << first(1904, 1, 1) << last(now.year(), now.month(), 1) << QStringList{};
    // Choosing the first day it already has still rebuilds the list, and without a file the nine
    // loaded rows are gone.
    QTest::newRow("the same day again, no file: list rebuilt empty")
        << false << first(2026, 3, 10) << last(2026, 3, 31) << 2 << QStringList{"day 10"}
        << first(2026, 3, 10) << last(2026, 3, 31) << QStringList{};
}

void TestPeriodButtons::period()
{
    QFETCH(bool, withFile);
    QFETCH(Date, from);
    QFETCH(Date, to);
    QFETCH(int, button);
    QFETCH(QStringList, steps);
    QFETCH(Date, newFrom);
    QFETCH(Date, newTo);
    QFETCH(QStringList, listed);

    // The list shows the whole file first, so that the rebuild shows.
    AppContext &state = app();
    Window1 *window = Window1::instance();
    state.file = m_calendar;
    state.dateFrom = Date(1904, 1, 1);
    state.dateTo = Date(2099, 12, 31, 23, 59, 59);
    // Loads the whole file over a range wide enough for every event, so a shorter list afterwards
    // proves the button rebuilt it.
    state.ProcessFile();
    QCOMPARE(window->Listbox1()->model()->rowCount(), 9);
    // The file is cleared only after the load, so these rows also start from nine listed events.
    if (!withFile)
        state.file.clear();
    state.dateFrom = from;
    state.dateTo = to;
    window->editDateFrom()->setText(from.abbreviatedDate());
    window->editDateTo()->setText(to.abbreviatedDate());

    // The end whose button is pressed: the first day for button 2, the last day for button 3.
    const Date handedOver = button == 2 ? from : to;
    // The checks and steps run on the picker while it is shown; picker.seen() afterwards proves it
    // opened at all.
    const ModalWatch<wCalendar> picker(thenClose([&](wCalendar *picker) {
        // It opens on the month of the end handed over.
        QCOMPARE(picker->PopupYear()->currentText(), QString::number(handedOver.year()));
        // currentIndex counts from 0, so adding 1 matches Date's month numbers.
        QCOMPARE(picker->PopupMonth()->currentIndex() + 1, handedOver.month());
        perform(picker, steps);
    }));
    QTest::mouseClick(button == 2 ? window->PushButton2() : window->PushButton3(), Qt::LeftButton);
    QVERIFY(picker.seen());

    // Seconds are compared as well as text, so an end that kept the wrong time of day, such as the
    // moment of the "-" press, fails here.
    QCOMPARE(momentText(state.dateFrom), momentText(newFrom));
    QCOMPARE(momentText(state.dateTo), momentText(newTo));
    QCOMPARE(state.dateFrom.totalSeconds(), newFrom.totalSeconds());
    QCOMPARE(state.dateTo.totalSeconds(), newTo.totalSeconds());
    // The edit fields must show the new ends in the same abbreviated form the test put in them.
    QCOMPARE(window->editDateFrom()->text(), newFrom.abbreviatedDate());
    QCOMPARE(window->editDateTo()->text(), newTo.abbreviatedDate());
    // The rebuild must keep the single Summary column and its header.
    QCOMPARE(listedSummaries(), listed);
    QCOMPARE(window->Listbox1()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Summary"));
}

ORVANEL_APP_TEST_MAIN(TestPeriodButtons)
#include "tst_period_buttons.moc"
