/*
 * Qt Test cases for a ComboBox and a TextArea, shown in one active window together with a plain
 * QLineEdit. initTestCase builds that window once, so every test row reuses the same widgets. Each
 * rowAndText row refills the box, replays a script of steps, then checks row, text and row count.
 * lostFocus moves focus away from the text area in four ways and counts the lostFocus signals.
 */
#include "ComboBox.h"
#include "TextArea.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The combo box reports the row -1 once its text is not the chosen row's,
// completes nothing and adds no row; the text area reports a lost focus only
// when the focus moves to another control.
class TestComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rowAndText_data();
    void rowAndText();
    void lostFocus_data();
    void lostFocus();

private:
    // Owns the three widgets through its layout and lives for the whole run, so state left by one
    // data row carries into the next unless a test resets it.
    QWidget m_window;
    ComboBox *m_box = nullptr;
    // Serves only as the focus target that Tab presses and mouse clicks move to.
    QLineEdit *m_other = nullptr;
    TextArea *m_area = nullptr;
};

void TestComboBox::initTestCase()
{
    auto *layout = new QVBoxLayout(&m_window);
    m_box = new ComboBox;
    m_other = new QLineEdit;
    m_area = new TextArea;
    layout->addWidget(m_box);
    layout->addWidget(m_other);
    layout->addWidget(m_area);
    m_window.show();
    m_window.activateWindow();
    // Key clicks and focus checks need an active window, so the tests must not start until the
    // platform has activated it.
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
    // rowAndText types into the box, which only works if the box is editable.
    QVERIFY(m_box->isEditable());
}

void TestComboBox::rowAndText_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    // Steps: "select N" and "text T" by code; "type T" types at the end of
    // the text, "retype T" replaces it; "key Down", "key Up", "key Return" and
    // "key Tab" (the focus leaves) are key presses.
    QTest::newRow("row chosen by code") << QStringList{"select 2"} << 2 << "title (varchar(80))";
    // Row 0 holds an empty string, so its text is empty just like the "select 9" row; only the
    // reported row, 0 against -1, tells the two cases apart.
    QTest::newRow("empty first row") << QStringList{"select 0"} << 0 << "";
    QTest::newRow("text typed after the row's")
        << QStringList{"select 2", "type x"} << -1 << "title (varchar(80))x";
    QTest::newRow("text set by code after the row")
        << QStringList{"select 2", "text project"} << -1 << "project";
    QTest::newRow("row that the box does not have") << QStringList{"select 9"} << -1 << "";
    QTest::newRow("typed name kept when the focus leaves")
        << QStringList{"select 1", "retype notes", "key Tab"} << -1 << "notes";
    QTest::newRow("typed start of a row completes nothing")
        << QStringList{"select 0", "type ti", "key Tab"} << -1 << "ti";
    QTest::newRow("typed row text chooses that row as typing ends")
        << QStringList{"select 1", "retype title (varchar(80))", "key Tab"} << 2
        << "title (varchar(80))";
    QTest::newRow("row text in other letter case stays typed")
        << QStringList{"select 1", "retype TITLE (varchar(80))", "key Return"} << -1
        << "TITLE (varchar(80))";
    QTest::newRow("arrow keys choose rows")
        << QStringList{"select 0", "key Down", "key Down", "key Up"} << 1 << "id2 (int(11))";
    QTest::newRow("arrow key after typing chooses the next row")
        << QStringList{"select 1", "type zz", "key Down"} << 2 << "title (varchar(80))";
    QTest::newRow("typed text is not added as a row")
        << QStringList{"select 1", "retype fresh", "key Return"} << -1 << "fresh";
}

void TestComboBox::rowAndText()
{
    QFETCH(QStringList, steps);
    QFETCH(int, row);
    QFETCH(QString, text);

    // Earlier rows leave typed text behind, so the three rows are rebuilt each time; the count
    // check at the end then shows that typing added none.
    m_box->clear();
    m_box->addItems(
        {QString(), QStringLiteral("id2 (int(11))"), QStringLiteral("title (varchar(80))")});
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
    for (const QString &step : std::as_const(steps)) {
        // Takes every field after the first space, so "retype title (varchar(80))" keeps its inner
        // spaces in the argument.
        const QString argument = step.section(u' ', 1);
        if (step.startsWith(u"select ")) {
            m_box->setRow(argument.toInt());
        } else if (step.startsWith(u"text ")) {
            m_box->setText(argument);
        } else if (step.startsWith(u"type ")) {
            QTest::keyClick(m_box, Qt::Key_End);
            QTest::keyClicks(m_box, argument);
        } else if (step.startsWith(u"retype ")) {
            // Ctrl+A selects the whole text, so the keys typed next replace it.
            QTest::keyClick(m_box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(m_box, argument);
        } else if (step == u"key Tab") {
            QTest::keyClick(m_box, Qt::Key_Tab);
            // Without this check, a Tab that left focus in the box would let the "focus leaves"
            // rows pass without testing a focus change.
            QTRY_VERIFY(m_other->hasFocus());
        } else {
            // The remaining steps are "key Down", "key Up" and "key Return"; "Down" becomes
            // "Key_Down" and is looked up in Qt::Key.
            const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
            QTest::keyClick(
                m_box, Qt::Key(keys.keyToValue(qPrintable(QStringLiteral("Key_") + argument))));
        }
    }
    QCOMPARE(m_box->row(), row);
    QCOMPARE(m_box->text(), text);
    QCOMPARE(m_box->count(), 3);
}

void TestComboBox::lostFocus_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("reports");

    QTest::newRow("tab key") << "tab" << 1;
    QTest::newRow("another control clicked") << "click" << 1;
    QTest::newRow("window deactivated") << "deactivate" << 0;
    QTest::newRow("context menu") << "menu" << 0;
}

void TestComboBox::lostFocus()
{
    QFETCH(QString, how);
    QFETCH(int, reports);

    // The "deactivate" row leaves another window active, so this window is activated again first.
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
    m_area->setFocus();
    QTRY_VERIFY(m_area->hasFocus());
    QSignalSpy lost(m_area, &TextArea::lostFocus);
    // Declared outside the branch so the window stays shown and active while the later QTRY_VERIFY
    // waits.
    QWidget other;
    if (how == u"tab") {
        QTest::keyClick(m_area, Qt::Key_Tab);
        // Tab must move focus, not insert a tab character.
        QVERIFY(!m_area->toPlainText().contains(u'\t'));
    } else if (how == u"click") {
        QTest::mouseClick(m_other, Qt::LeftButton);
    } else if (how == u"deactivate") {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else {
        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        // The zero-delay timer fires once exec runs its event loop, so the menu closes and exec
        // returns without any input.
        QTimer::singleShot(0, &menu, &QMenu::close);
        menu.exec(m_area->mapToGlobal(QPoint(5, 5)));
    }
    // The menu row does not expect focus to leave the text area, so only the other rows wait for
    // focus to go.
    QTRY_VERIFY(!m_area->hasFocus() || how == u"menu");
    QCOMPARE(lost.size(), reports);
}

QTEST_MAIN(TestComboBox)
#include "tst_combo_box.moc"
