/*
 * Checks when PopupMenu emits changed. changes() runs a scripted list of steps against a fresh
 * menu, then compares the number of signals caught by a QSignalSpy and the final currentIndex with
 * the row's expected values. userChoice shows that moving the selection with the keyboard also
 * emits changed, but only when the row really moves.
 */
#include "PopupMenu.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// A pop-up menu reports a change of its selected row, by the user or by code,
// and nothing while its rows are added or removed.
class TestPopupMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data();
    void changes();
    void userChoice();
};

// The expected selection is -1 when no row is selected. Adding rows alone selects none, as the
// first two rows show.
void TestPopupMenu::changes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("selected");

    // Each step: "add X", "insert X" (at the top), "remove N", "clear", "select N".
    QTest::newRow("first row added") << QStringList{"add ,"} << 0 << -1;
    QTest::newRow("rows added") << QStringList{"add ,", "add ."} << 0 << -1;
    QTest::newRow("first row selected after adding")
        << QStringList{"add ,", "add .", "select 0"} << 1 << 0;
    QTest::newRow("another row selected") << QStringList{"add ,", "add .", "select 1"} << 1 << 1;
    // Selecting the row that is already current emits nothing, so the count stays 1.
    QTest::newRow("the selected row again")
        << QStringList{"add ,", "add .", "select 0", "select 0"} << 1 << 0;
    QTest::newRow("back and forth")
        << QStringList{"add ,", "add .", "select 1", "select 0", "select 0"} << 2 << 0;
    // Clearing resets the selection to -1 without emitting.
    QTest::newRow("cleared") << QStringList{"add ,", "add .", "select 1", "clear"} << 1 << -1;
    QTest::newRow("refilled, first row selected again")
        << QStringList{"add a", "select 0", "clear", "add a", "add b", "select 0"} << 2 << 0;
    QTest::newRow("filled again after clearing")
        << QStringList{"add a", "clear", "add b", "add c", "select 1"} << 1 << 1;
    QTest::newRow("row added below the selected one")
        << QStringList{"add a", "select 0", "add b"} << 1 << 0;
    // Removing the selected row 1 of a, b, c leaves index 1, now pointing at "c", with no extra
    // signal.
    QTest::newRow("selected row removed")
        << QStringList{"add a", "add b", "add c", "select 1", "remove 1"} << 1 << 1;
    // Inserting "z" at the top moves the selection silently from 1 to 2, so it stays on "b".
    QTest::newRow("row inserted above the selected one")
        << QStringList{"add a", "add b", "select 1", "insert z"} << 1 << 2;
    QTest::newRow("nothing selected by code") << QStringList{"add a", "select -1"} << 0 << -1;
}

void TestPopupMenu::changes()
{
    QFETCH(QStringList, steps);
    QFETCH(int, changes);
    QFETCH(int, selected);
    PopupMenu menu;
    QSignalSpy changed(&menu, &PopupMenu::changed);
    for (const QString &step : std::as_const(steps)) {
        // The text after the first space is the argument: "add ," gives ",". A lone "clear" gives
        // an empty string.
        const QString argument = step.section(u' ', 1);
        if (step.startsWith(u"add"))
            menu.addItem(argument);
        else if (step.startsWith(u"insert"))
            menu.insertItem(0, argument);
        else if (step.startsWith(u"remove"))
            menu.removeItem(argument.toInt());
        else if (step == u"clear")
            menu.clear();
        else
            menu.setCurrentIndex(argument.toInt());
    }
    QCOMPARE(changed.count(), changes);
    QCOMPARE(menu.currentIndex(), selected);
}

void TestPopupMenu::userChoice()
{
    PopupMenu menu;
    menu.addItems({QStringLiteral(","), QStringLiteral(".")});
    menu.setCurrentIndex(0);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The spy starts after setCurrentIndex(0), so only the key presses are counted.
    QSignalSpy changed(&menu, &PopupMenu::changed);
    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(menu.currentText(), QStringLiteral("."));
    // Down on the last row moves nothing, so no second signal is emitted.
    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestPopupMenu)
#include "tst_popup_menu.moc"
