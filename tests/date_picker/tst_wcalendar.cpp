#include "PickerSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace PickerSupport;

namespace {

// Opens the picker on `given` through GetDate, runs `drive` on it once it
// shows, and returns what GetDate returned.
double pick(const Date &given, const std::function<void(wCalendar *)> &drive)
{
    const ModalWatch<wCalendar> picker(thenClose(drive));
    const double picked = wCalendar::instance()->GetDate(given);
    if (!picker.seen())
        QTest::qFail("the date picker did not show modally", __FILE__, __LINE__);
    return picked;
}

QString dateText(double totalSeconds)
{
    return momentText(Date::fromTotalSeconds(totalSeconds));
}

} // namespace

class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void design();
    void monthView_data();
    void monthView();
    void browsing_data();
    void browsing();
    void currentMonth();
    void closingWithoutChoice_data();
    void closingWithoutChoice();
    void returnPressesNothing();
};

void TestCalendar::design()
{
    QPointer<wCalendar> window = wCalendar::instance();
    QCOMPARE(window->windowTitle(), QStringLiteral("Choose a Date"));
    QCOMPARE(window->size(), QSize(213, 229));
    QCOMPARE(window->minimumSize(), QSize(64, 64));
    QCOMPARE(window->maximumSize(), QSize(32000, 32000));

    // Before GetDate nothing has laid a month out.
    for (int k = 0; k < 37; ++k) {
        QPushButton *button = window->BevelButton1(k);
        QCOMPARE(button->text(), QStringLiteral("1"));
        QVERIFY(!button->isHidden());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->geometry(), QRect(13 + 27 * (k % 7), 61 + 23 * (k / 7), 24, 22));
    }
    QCOMPARE(window->PopupMonth()->count(), 12);
    QCOMPARE(window->PopupMonth()->currentText(), QStringLiteral("January"));
    QCOMPARE(window->PopupYear()->count(), 196);
    QCOMPARE(window->PopupYear()->itemText(0), QStringLiteral("1904"));
    QCOMPARE(window->PopupYear()->itemText(195), QStringLiteral("2099"));
    QCOMPARE(window->PopupYear()->currentIndex(), -1);

    const QString weekdays = QStringLiteral("SMTWTFS");
    for (int i = 0; i < 7; ++i) {
        QLabel *label = window->StaticText1(i);
        QCOMPARE(label->text(), weekdays.at(i));
        QCOMPARE(label->x(), window->BevelButton1(i)->x());
        const QColor expected = i == 0 || i == 6 ? QColor(0xFF0002) : QColor(0x4750FF);
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
    }
    QCOMPARE(window->PushButton2()->text(), QStringLiteral("<"));
    QCOMPARE(window->PushButton3()->text(), QStringLiteral("-"));
    QCOMPARE(window->PushButton1()->text(), QStringLiteral(">"));
    QVERIFY(window->PushButton2()->x() < window->PushButton3()->x());
    QVERIFY(window->PushButton3()->x() < window->PushButton1()->x());

    // Keyboard focus: month, year, ">", "<", "-".
    QCOMPARE(window->PopupMonth()->nextInFocusChain(), window->PopupYear());
    QWidget *next = window->PopupYear()->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    QCOMPARE(next, window->PushButton1());

    // Resizing moves no control.
    const QRect before = window->PushButton1()->geometry();
    window->resize(400, 500);
    QCOMPARE(window->PushButton1()->geometry(), before);

    delete window;
    QVERIFY(!wCalendar::existing());
}

void TestCalendar::monthView_data()
{
    QTest::addColumn<Date>("given");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("firstButton"); // the button that shows day 1
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("press");
    QTest::addColumn<Date>("chosen");

    QTest::newRow("May 2024") << Date(2024, 5, 15, 14, 37, 12) << "May 2024" << 3 << 31 << 20
                              << Date(2024, 5, 20, 14, 37, 12);
    QTest::newRow("February 2004") << Date(2004, 2, 29, 0, 0, 0) << "February 2004" << 0 << 29 << 29
                                   << Date(2004, 2, 29, 0, 0, 0);
    QTest::newRow("February 2015") << Date(2015, 2, 1, 23, 59, 59) << "February 2015" << 0 << 28
                                   << 28 << Date(2015, 2, 28, 23, 59, 59);
    QTest::newRow("August 2026") << Date(2026, 8, 31, 8, 0, 0) << "August 2026" << 6 << 31 << 1
                                 << Date(2026, 8, 1, 8, 0, 0);
    QTest::newRow("February 2000") << Date(2000, 2, 10, 12, 0, 0) << "February 2000" << 2 << 29
                                   << 29 << Date(2000, 2, 29, 12, 0, 0);
    QTest::newRow("January 1904") << Date(1904, 1, 1, 0, 0, 0) << "January 1904" << 5 << 31 << 31
                                  << Date(1904, 1, 31, 0, 0, 0);
    QTest::newRow("December 2099") << Date(2099, 12, 31, 23, 59, 59) << "December 2099" << 2 << 31
                                   << 31 << Date(2099, 12, 31, 23, 59, 59);
}

void TestCalendar::monthView()
{
    QFETCH(Date, given);
    QFETCH(QString, month);
    QFETCH(int, firstButton);
    QFETCH(int, days);
    QFETCH(int, press);
    QFETCH(Date, chosen);

    const double result = pick(given, [&](wCalendar *window) {
        QCOMPARE(shownMonth(window), month);
        for (int k = 0; k < 37; ++k) {
            QPushButton *button = window->BevelButton1(k);
            const int day = k - firstButton + 1;
            if (day >= 1 && day <= days) {
                QVERIFY2(button->isVisible(), qPrintable(QString::number(k)));
                QCOMPARE(button->text(), QString::number(day));
            } else {
                QVERIFY2(!button->isVisible(), qPrintable(QString::number(k)));
            }
        }
        perform(window, {QStringLiteral("day %1").arg(press)});
    });
    QCOMPARE(dateText(result), dateText(chosen.totalSeconds()));
    QCOMPARE(result, chosen.totalSeconds());
    QVERIFY(!wCalendar::existing());
}

void TestCalendar::browsing_data()
{
    QTest::addColumn<Date>("given");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");

    const auto row = [](const char *name, Date given, QStringList steps, const char *month) {
        QTest::newRow(name) << given << steps << QString::fromLatin1(month);
    };
    row("> from December 2098", Date(2098, 12, 9, 9, 15, 0), {">"}, "January 2099");
    row("> in December 2099", Date(2099, 12, 9, 9, 15, 0), {">"}, "December 2099");
    row("< from January 1905", Date(1905, 1, 20, 9, 15, 0), {"<"}, "December 1904");
    row("< in January 1904", Date(1904, 1, 20, 9, 15, 0), {"<"}, "January 1904");
    row("> keeps the year", Date(2024, 6, 30, 9, 15, 0), {">"}, "July 2024");
    row("< keeps the year", Date(2024, 6, 30, 9, 15, 0), {"<"}, "May 2024");
    row("back over a year", Date(2024, 2, 29, 9, 15, 0), {"<", "<", "<"}, "November 2023");
    row("there and back", Date(2024, 12, 31, 9, 15, 0), {">", "<"}, "December 2024");
    row("a year keeps the month", Date(2024, 5, 15, 9, 15, 0), {"year 2030"}, "May 2030");
    row("a month keeps the year", Date(2024, 5, 15, 9, 15, 0), {"month 3"}, "March 2024");
    row("over a daylight-saving change", Date(2024, 3, 15, 2, 30, 0), {">"}, "April 2024");
}

void TestCalendar::browsing()
{
    QFETCH(Date, given);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);

    int year = 0;
    int month = 0;
    const double result = pick(given, [&](wCalendar *window) {
        perform(window, steps);
        QCOMPARE(shownMonth(window), shown);
        year = window->PopupYear()->currentText().toInt();
        month = window->PopupMonth()->currentIndex() + 1;
        // The day buttons follow the pop-up menus.
        const int first = Date(year, month, 1).dayOfWeek() - 1;
        QCOMPARE(window->BevelButton1(first)->text(), QStringLiteral("1"));
        QVERIFY(first == 0 || window->BevelButton1(first - 1)->isHidden());
        perform(window, {QStringLiteral("day 1")});
    });
    // The day chosen lies in the month on display, at the time of day given.
    const Date expected(year, month, 1, given.hour(), given.minute(), given.second());
    QCOMPARE(dateText(result), dateText(expected.totalSeconds()));
}

void TestCalendar::currentMonth()
{
    Date before;
    Date after;
    const double result = pick(Date(1990, 7, 4, 6, 0, 0), [&](wCalendar *window) {
        before = Date::now();
        perform(window, {QStringLiteral("-")});
        after = Date::now();
        QVERIFY(window->isVisible());
        QCOMPARE(window->PopupYear()->currentText(), QString::number(before.year()));
        QCOMPARE(window->PopupMonth()->currentIndex() + 1, before.month());
        perform(window, {QStringLiteral("day 5")});
    });
    // Day 5 of this month at the time "-" was pressed.
    before.setDay(5);
    after.setDay(5);
    QVERIFY2(result >= before.totalSeconds() && result <= after.totalSeconds(),
             qPrintable(dateText(result)));
}

void TestCalendar::closingWithoutChoice_data()
{
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("close box at once") << QStringList{"close"};
    QTest::newRow("close box after browsing") << QStringList{"year 2030", "month 6", "close"};
    QTest::newRow("Escape after browsing") << QStringList{">", ">", "escape"};
    QTest::newRow("Escape after -") << QStringList{"-", "escape"};
}

void TestCalendar::closingWithoutChoice()
{
    QFETCH(QStringList, steps);

    const Date given(2026, 3, 31, 23, 59, 59);
    const double result = pick(given, [&](wCalendar *window) { perform(window, steps); });
    // No choice: the moment given comes back unchanged.
    QCOMPARE(dateText(result), dateText(given.totalSeconds()));
    QCOMPARE(result, given.totalSeconds());
    QVERIFY(!wCalendar::existing());
}

void TestCalendar::returnPressesNothing()
{
    const double result = pick(Date(2024, 5, 15, 10, 0, 0), [](wCalendar *window) {
        window->PushButton1()->setFocus();
        QTest::keyClick(window->PushButton1(), Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Enter);
        QVERIFY(window->isVisible());
        QCOMPARE(shownMonth(window), QStringLiteral("May 2024"));
        perform(window, {QStringLiteral("day 2")});
    });
    QCOMPARE(dateText(result), QStringLiteral("2024-05-02 10:00:00"));
}

QTEST_MAIN(TestCalendar)
#include "tst_wcalendar.moc"
