#include "AppTestMain.h"
#include "CredentialStore.h"
#include "EventListModel.h"
#include "PopupMenu.h"
#include "PrefsDriver.h"
#include "SettingsFile.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "TextArea.h"
#include "Window1.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace PrefsDriver;

// The preferences window against the real MariaDB and keyring: what it shows
// when it opens, "OK", "Cancel" and "Test connection", the settings' round
// trip through the file and a new start, and the extra fields' query test.
// The table's name, a column's name and the database's name need quoting.
class TestPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void opening_data();
    void opening();
    void storedChoosersSurvive_data();
    void storedChoosersSurvive();
    void ok_data();
    void ok();
    void cancel_data();
    void cancel();
    void testConnection_data();
    void testConnection();
    void roundTrip_data();
    void roundTrip();
    void password_data();
    void password();
    void selectTest_data();
    void selectTest();
    void query_data();
    void query();
    void textChangedAfterLeaving_data();
    void textChangedAfterLeaving();

private:
    // The settings as a new start of the program reads them.
    AppState newStart();
    QByteArray settingsFile() const { return TestSupport::readFile(SettingsFile::defaultPath()); }
    QStringList summaries() const;

    std::unique_ptr<TestDatabase> m_db;
    CredentialStore m_keyring{testCredentialService()};
};

namespace {

const QString table = QStringLiteral("ev `t-1");
const QStringList tableColumns = {
    QStringLiteral("title (varchar(80))"), QStringLiteral("notes (text)"),
    QStringLiteral("we`ird:col (varchar(20))"), QStringLiteral("kind (enum('a:b','c'))"),
    QStringLiteral("amount (decimal(10,2))")};

QString entry(const QStringList &parts)
{
    return MatchEntry(parts).text();
}

QStringList comboRows(const ComboBox *box)
{
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << box->itemText(i);
    return rows;
}

// One event on the 15th of the month `monthsBack` months before this one.
QByteArray calendarEvent(int monthsBack, const char *summary)
{
    const QDate day = QDate::currentDate().addMonths(-monthsBack);
    const QByteArray date = QByteArray::number(day.year()) +
                            QByteArray::number(day.month()).rightJustified(2, '0') + "15";
    return "BEGIN:VEVENT\nDTSTART:" + date + "T090000\nDTEND:" + date +
           "T100000\nSUMMARY:" + summary + "\nEND:VEVENT\n";
}

// What the stored settings hold, for comparing before and after.
struct Stored
{
    QStringList mySql;
    QStringList mapping;
    qint64 dateRange;
    QByteArray file;
    QString keyring;
    friend bool operator==(const Stored &, const Stored &) = default;
};

} // namespace

void TestPrefs::initTestCase()
{
    SKIP_WITHOUT_MYSQL();
    m_db = std::make_unique<TestDatabase>(QStringLiteral("_p`'"));
    QVERIFY(m_db->createTable(table, "id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(80), "
                                     "notes TEXT, `we``ird:col` VARCHAR(20), "
                                     "kind ENUM('a:b','c'), amount DECIMAL(10,2)"));
    QVERIFY(
        m_db->exec(QStringLiteral("INSERT INTO `ev ``t-1` (title) VALUES ('a'), ('b'), ('c')")));

    const QString calendar = QDir::home().filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(calendar, "BEGIN:VCALENDAR\n" + calendarEvent(0, "this month") +
                                         calendarEvent(1, "last month") +
                                         calendarEvent(2, "two months ago") + "END:VCALENDAR\n");
    app().Preferences(QStringLiteral("R"));
    app().file = calendar;
    Window1::instance()->show();
}

void TestPrefs::cleanupTestCase()
{
    m_db.reset();
}

void TestPrefs::init()
{
    // Working settings, the start mapping, no columns read yet, the whole list.
    AppContext &state = app();
    const MySqlSettings settings = m_db->settings(table);
    state.setMySql(settings);
    state.takeTypedPassword(settings.password);
    state.MySQLmatch.clear();
    applyMatchStartValues(state.MySQLmatch);
    state.MySQLtable.clear();
    state.dateRange = 0;
    state.colStatus = QList<qint64>(EventColumnCount, 1);
    state.setDateRange();
    state.ProcessFile();
    state.Preferences(QStringLiteral("S"));
    QVERIFY(!wPrefs::existing());
}

AppState TestPrefs::newStart()
{
    AppState state;
    SettingsFile file(SettingsFile::defaultPath(), m_keyring);
    [&] {
        QCOMPARE(file.read(state), QString());
    }();
    return state;
}

QStringList TestPrefs::summaries() const
{
    const EventListModel &list = Window1::existing()->listModel();
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.cell(row, Summary);
    return texts;
}

void TestPrefs::opening_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("info"); // the start of infoMySQLerror's text
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("empty settings")
        << "empty"
        << "Please enter a server IP or domain name." << QStringList{QString()};
    QTest::newRow("working settings")
        << "working" << QString() << QStringList{QString()} + tableColumns;
    QTest::newRow("server down") << "down"
                                 << "Can't connect" << QStringList{QString()};
}

void TestPrefs::opening()
{
    QFETCH(QString, settings);
    QFETCH(QString, info);
    QFETCH(QStringList, rows);

    if (settings == u"empty")
        app().setMySql({});
    else if (settings == u"down")
        app().MySQL[MySQLPort] = TestMySql::closedPort();
    withPreferences([&](wPrefs *w) {
        QCOMPARE(w->TabPanel1()->currentIndex(), 0);
        const QString shown = w->infoMySQLerror()->text();
        QVERIFY2(info.isEmpty() ? shown.isEmpty() : shown.startsWith(info) || shown.contains(info),
                 qPrintable(shown));
        QCOMPARE(w->prefMySQLport()->text(), app().MySQL[MySQLPort]);
        for (int i : MappingForm::columnEntries)
            QCOMPARE(comboRows(w->prefPopup(i)), rows);
        QCOMPARE(comboRows(w->prefPopup11()), rows);
        for (int field = 1; field <= 3; ++field) {
            QCOMPARE(comboRows(w->prefExtraPopup(field)), rows);
            QCOMPARE(w->prefExtraPopup(field)->text(), QString());
            QVERIFY(w->prefExtraB(field)->isHidden());
        }
        QCOMPARE(w->prefUnit()->text(), QString());
        w->btnPrefCancel()->click();
    });
    QCOMPARE(app().MySQLtable, rows.mid(1));
}

void TestPrefs::storedChoosersSurvive_data()
{
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    const QString select = QStringLiteral("select id, title as text from t");
    QTest::newRow("server down: column row") << true << 5 << "2:notes (text)"
                                             << "notes (text)";
    QTest::newRow("server down: typed name") << true << 7 << "-1:project"
                                             << "project";
    QTest::newRow("server down: unit column") << true << 11 << "5:amount (decimal(10,2)):Hrs"
                                              << "amount (decimal(10,2))";
    QTest::newRow("server down: extra field, quoted column")
        << true << 16 << entry({"3", "we`ird:col (varchar(20))", "Field", select})
        << "we`ird:col (varchar(20))";
    QTest::newRow("row beyond the columns read") << false << 6 << "9:gone (int(11))"
                                                 << "gone (int(11))";
    QTest::newRow("typed name") << false << 7 << "-1:project"
                                << "project";
    QTest::newRow("typed name equal to a row") << false << 8 << "-1:notes (text)"
                                               << "notes (text)";
    QTest::newRow("row that now holds another column") << false << 5 << "2:title (varchar(80))"
                                                       << "title (varchar(80))";
}

void TestPrefs::storedChoosersSurvive()
{
    QFETCH(bool, serverDown);
    QFETCH(int, index);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    if (serverDown)
        app().MySQL[MySQLPort] = TestMySql::closedPort();
    app().MySQLmatch[index] = stored;
    const QStringList before = app().MySQLmatch;
    withPreferences([&](wPrefs *w) {
        QCOMPARE(w->infoMySQLerror()->text().isEmpty(), !serverDown);
        ComboBox *chooser = index >= MatchExtraField1
                                ? w->prefExtraPopup(index - MatchExtraField1 + 1)
                                : w->prefPopup(index);
        QCOMPARE(chooser->text(), shown);
        // Another chooser changed by the user is taken as it shows.
        focus(w, w->prefPopup4());
        retype(w, QStringLiteral("start"));
        w->btnPrefOk()->click();
    });
    QStringList expected = before;
    expected[4] = QStringLiteral("-1:start");
    expected[MatchHoursUnit] = index == MatchHoursUnit ? stored : QStringLiteral("0::");
    expected[MatchImplicitDecimals] = QStringLiteral("0");
    QCOMPARE(app().MySQLmatch, expected);
    QCOMPARE(newStart().MySQLmatch[index], index >= MatchExtraField1 ? stored + "::" : stored);
}

void TestPrefs::ok_data()
{
    QTest::addColumn<qint64>("storedPeriod");
    QTest::addColumn<int>("chosenRow"); // -1: the menu is left alone
    QTest::addColumn<qint64>("period");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("period unchanged") << 0ll << -1 << 0ll << false << QStringList{"this month"};
    QTest::newRow("same row chosen again") << 0ll << 0 << 0ll << false << QStringList{"this month"};
    QTest::newRow("Last month") << 0ll << 1 << 1ll << true << QStringList{"last month"};
    QTest::newRow("stored period outside 0-4, none selected")
        << 7ll << -1 << 0ll << true << QStringList{"this month"};
    QTest::newRow("stored period outside 0-4, a row chosen")
        << -3ll << 4 << 4ll << true << QStringList{"two months ago", "last month", "this month"};
}

void TestPrefs::ok()
{
    QFETCH(qint64, storedPeriod);
    QFETCH(int, chosenRow);
    QFETCH(qint64, period);
    QFETCH(bool, rebuilt);
    QFETCH(QStringList, listed);

    app().dateRange = storedPeriod;
    // Hidden in the state only: a rebuilt list loses the column.
    app().colStatus[Location] = 0;
    QFile::remove(SettingsFile::defaultPath());
    const int columns = Window1::existing()->listModel().columnCount();
    withPreferences([&](wPrefs *w) {
        PopupMenu *menu = w->prefDateRangePopup();
        QCOMPARE(menu->currentIndex(), storedPeriod >= 0 && storedPeriod <= 4 ? storedPeriod : -1);
        if (chosenRow >= 0)
            menu->setCurrentIndex(chosenRow);
        w->btnPrefOk()->click();
    });
    QCOMPARE(app().dateRange, period);
    QCOMPARE(newStart().dateRange, period);
    QCOMPARE(Window1::existing()->listModel().columnCount(), rebuilt ? columns - 1 : columns);
    if (rebuilt) {
        QStringList shown = summaries();
        shown.sort();
        listed.sort();
        QCOMPARE(shown, listed);
    }
    if (period == 1) {
        QCOMPARE(app().dateFrom.month(), QDate::currentDate().addMonths(-1).month());
        QCOMPARE(app().dateFrom.day(), 1);
        QCOMPARE(Window1::existing()->editDateFrom()->text(), app().dateFrom.abbreviatedDate());
    }
}

void TestPrefs::cancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestPrefs::cancel()
{
    QFETCH(QString, how);

    const auto stored = [this] {
        const AppState &state = app();
        return Stored{state.MySQL, state.MySQLmatch, state.dateRange, settingsFile(),
                      m_keyring.readPassword().password};
    };
    const Stored before = stored();
    withPreferences([&](wPrefs *w) {
        w->prefDateRangePopup()->setCurrentIndex(2);
        focus(w, w->prefMySQLserver());
        retype(w, QStringLiteral("db.example"));
        focus(w, w->prefMySQLpass());
        retype(w, QStringLiteral("other"));
        pickRow(w, w->prefPopup5(), 2);
        focus(w, w->prefUnit());
        retype(w, QStringLiteral("Std"));
        w->prefCheckID()->setChecked(true);
        focus(w, w->prefExtraData1());
        retype(w, QStringLiteral("select * from t"));
        leave(w);
        if (how == u"cancel")
            w->btnPrefCancel()->click();
        else if (how == u"escape")
            QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        else
            w->close();
    });
    QVERIFY(!wPrefs::existing());
    QCOMPARE(stored(), before);
}

void TestPrefs::testConnection_data()
{
    QTest::addColumn<QString>("typedTable");
    QTest::addColumn<QString>("typedPassword"); // empty: as stored
    QTest::addColumn<QString>("info");          // the start of the outcome
    QTest::addColumn<QString>("then");          // "cancel" or "ok"

    QTest::newRow("wrong password") << table << "wrong"
                                    << "Access denied"
                                    << "cancel";
    QTest::newRow("empty table field") << ""
                                       << ""
                                       << "Please enter the name of an existing table."
                                       << "cancel";
    QTest::newRow("success, then Cancel") << "  " + table + " "
                                          << ""
                                          << "Connection successful!"
                                          << "cancel";
    QTest::newRow("success, then OK") << "  " + table + " "
                                      << ""
                                      << "Connection successful!"
                                      << "ok";
}

void TestPrefs::testConnection()
{
    QFETCH(QString, typedTable);
    QFETCH(QString, typedPassword);
    QFETCH(QString, info);
    QFETCH(QString, then);

    // The stored table is missing: the check at the opening fails.
    app().MySQL[MySQLTable] = QStringLiteral("missing");
    app().Preferences(QStringLiteral("S"));
    const QStringList stored = app().MySQL;
    const QByteArray file = settingsFile();
    const bool success = info == u"Connection successful!";
    withPreferences([&](wPrefs *w) {
        // Chosen before the test: a period, a mapping and the implicit decimals.
        w->prefDateRangePopup()->setCurrentIndex(3);
        focus(w, w->prefPopup7());
        retype(w, QStringLiteral("project"));
        w->prefCheckID()->setChecked(true);
        focus(w, w->prefMySQLserver());
        retype(w, QStringLiteral("  ") + stored[MySQLServer] + u' ');
        focus(w, w->prefMySQLtable());
        retype(w, typedTable);
        if (!typedPassword.isEmpty()) {
            focus(w, w->prefMySQLpass());
            retype(w, typedPassword);
        }
        w->btnMySQLtest()->click();

        const QString shown = w->infoMySQLerror()->text();
        QVERIFY2(shown.startsWith(info) || shown.contains(info), qPrintable(shown));
        QCOMPARE(app().MySQL, stored);
        QCOMPARE(app().MySQLmatch[7], QStringLiteral("-1:project"));
        QCOMPARE(app().MySQLmatch[MatchImplicitDecimals], QStringLiteral("1"));
        // Only a success fills the window again: the stored period comes back,
        // the typed name stays, and the choosers list the columns just read.
        QCOMPARE(w->prefDateRangePopup()->currentIndex(), success ? 0 : 3);
        QCOMPARE(w->prefPopup7()->text(), QStringLiteral("project"));
        QCOMPARE(w->prefPopup5()->count(), success ? tableColumns.size() + 1 : 1);
        QCOMPARE(w->prefCheckID()->isChecked(), true);
        QCOMPARE(w->prefMySQLserver()->text(), QStringLiteral("  ") + stored[MySQLServer] + u' ');
        if (then == u"ok")
            w->btnPrefOk()->click();
        else
            w->btnPrefCancel()->click();
    });
    QCOMPARE(app().MySQLmatch[7], QStringLiteral("-1:project"));
    QCOMPARE(app().MySQLtable, success ? tableColumns : QStringList());
    QCOMPARE(app().dateRange, 0);
    if (then == u"ok") {
        QCOMPARE(app().MySQL[MySQLTable], typedTable.trimmed());
        QCOMPARE(app().MySQL[MySQLServer], stored[MySQLServer]);
        QCOMPARE(newStart().MySQL, app().MySQL);
    } else {
        QCOMPARE(app().MySQL, stored);
        QCOMPARE(settingsFile(), file);
    }
}

void TestPrefs::roundTrip_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("read"); // the entry as a new start reads it
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown"); // what the window shows after the new start

    // Steps: "pick CONTROL ROW" with the arrow keys, "type CONTROL TEXT" replacing
    // its text, "tick CONTROL".
    const QString select =
        QStringLiteral("select date_format(now(), '%H:%i') as id, title as text from `ev ``t-1`");
    QTest::newRow("column chosen") << QStringList{"pick prefPopup5 3"} << 5
                                   << entry({"3", "we`ird:col (varchar(20))"}) << "prefPopup5"
                                   << "we`ird:col (varchar(20))";
    QTest::newRow("typed name") << QStringList{"type prefPopup7 project"} << 7 << "-1:project"
                                << "prefPopup7"
                                << "project";
    QTest::newRow("typed name with a colon and blanks")
        << QStringList{"type prefExtraPopup2  a:b "} << 16 << entry({"-1", " a:b ", "", ""})
        << "prefExtraPopup2"
        << " a:b ";
    QTest::newRow("unit with the empty item")
        << QStringList{"pick prefPopup11 5", "pick prefUnit 3"} << 11 << "5:amount (decimal(10,2)):"
        << "prefUnit"
        << "";
    QTest::newRow("unit typed") << QStringList{"type prefUnit Std."} << 11 << "0::Std."
                                << "prefUnit"
                                << "Std.";
    QTest::newRow("implicit decimals") << QStringList{"tick prefCheckID"} << 14 << "1"
                                       << "prefCheckID"
                                       << "ticked";
    QTest::newRow("extra field with a colon in the select")
        << QStringList{"type prefExtraF1  Time of day ", "pick prefExtraPopup1 1",
                       "type prefExtraData1 \n " + select + " \n"}
        << 15 << entry({"1", "title (varchar(80))", "Time of day", select, "", ""})
        << "prefExtraData1" << select;
}

void TestPrefs::roundTrip()
{
    QFETCH(QStringList, steps);
    QFETCH(int, index);
    QFETCH(QString, read);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    const auto shownBy = [](QWidget *widget) {
        if (auto *box = qobject_cast<ComboBox *>(widget))
            return box->text();
        if (auto *area = qobject_cast<TextArea *>(widget))
            return area->toPlainText();
        if (auto *check = qobject_cast<QCheckBox *>(widget))
            return check->isChecked() ? QStringLiteral("ticked") : QString();
        return qobject_cast<QLineEdit *>(widget)->text();
    };
    withPreferences([&](wPrefs *w) {
        for (const QString &step : std::as_const(steps)) {
            auto *target = w->findChild<QWidget *>(step.section(u' ', 1, 1));
            QVERIFY2(target, qPrintable(step));
            const QString argument = step.section(u' ', 2);
            if (step.startsWith(u"pick")) {
                pickRow(w, qobject_cast<ComboBox *>(target), argument.toInt());
            } else if (step.startsWith(u"tick")) {
                focus(w, target);
                QTest::keyClick(target, Qt::Key_Space);
            } else {
                focus(w, target);
                retype(w, argument);
            }
            leave(w);
        }
        w->btnPrefOk()->click();
    });

    // The program starts again with the file and the keyring.
    const AppState started = newStart();
    QCOMPARE(started.MySQLmatch[index], read);
    static_cast<AppState &>(app()) = started;
    withPreferences([&](wPrefs *w) {
        QCOMPARE(shownBy(w->findChild<QWidget *>(control)), shown);
        w->btnPrefCancel()->click();
    });
}

void TestPrefs::password_data()
{
    QTest::addColumn<QString>("typed"); // empty: not typed
    QTest::addColumn<QString>("kept");  // in the keyring afterwards

    QTest::newRow("blanks kept") << "  pass word "
                                 << "  pass word ";
    // Only a typed password is written: the keyring keeps what it holds.
    QTest::newRow("not typed") << ""
                               << "in the keyring";
    QTest::newRow("a tab first") << "\tnew one"
                                 << "\tnew one";
}

void TestPrefs::password()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    QCOMPARE(m_keyring.writePassword(QStringLiteral("in the keyring")), QString());
    withPreferences([&](wPrefs *w) {
        if (!typed.isEmpty()) {
            focus(w, w->prefMySQLpass());
            QTest::keyClick(w->focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->focusWidget(), typed.mid(1));
            // A tab would move the focus: the first character comes by code.
            w->prefMySQLpass()->home(false);
            w->prefMySQLpass()->insert(typed.left(1));
        }
        w->btnPrefOk()->click();
    });
    QCOMPARE(m_keyring.readPassword().password, kept);
    const AppState started = newStart();
    QCOMPARE(started.MySQL[MySQLPassword], kept);
    // The file never holds the password.
    const QByteArray file = settingsFile();
    QVERIFY(!file.contains(SettingsFile::encodeValue(kept)));
    const QList<QByteArray> lines = file.split('\n');
    QCOMPARE(lines.value(lines.indexOf("[mysql]") + 1 + MySQLPassword), QByteArray());
}

void TestPrefs::selectTest_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shownAtOpening");
    QTest::addColumn<QString>("typed"); // empty: the area only gains and loses the focus
    QTest::addColumn<QString>("left");  // the area's text once the focus has left
    QTest::addColumn<bool>("shown");

    QTest::newRow("15 characters") << "" << false << "select * from t"
                                   << "select * from t" << true;
    QTest::newRow("14 characters") << "" << false << "select  from t"
                                   << "select  from t" << false;
    QTest::newRow("blanks and line breaks around") << "" << false << "  \n select * from t \n\n"
                                                   << "select * from t" << true;
    QTest::newRow("word select in capitals") << "" << false << "SELECT * FROM t, u where a"
                                             << "SELECT * FROM t, u where a" << true;
    QTest::newRow("no from") << "" << false << "select 1"
                             << "select 1" << false;
    QTest::newRow("static value") << "select * from t" << true << "a value from us"
                                  << "a value from us" << false;
    QTest::newRow("prefix alone at opening") << "select 1" << true << ""
                                             << "select 1" << false;
    QTest::newRow("capital prefix at opening") << "Select x from t" << true << ""
                                               << "Select x from t" << true;
    QTest::newRow("selected at opening") << "selected * from t" << false << ""
                                         << "selected * from t" << false;
    QTest::newRow("bare word at opening") << "select" << false << ""
                                          << "select" << false;
}

void TestPrefs::selectTest()
{
    QFETCH(QString, stored);
    QFETCH(bool, shownAtOpening);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(bool, shown);

    app().MySQLmatch[MatchExtraField2] = entry({"0", "", "Field", stored, "", ""});
    withPreferences([&](wPrefs *w) {
        QPushButton *test = w->prefExtraB2();
        QCOMPARE(!test->isHidden(), shownAtOpening);
        QCOMPARE(test->isEnabled(), shownAtOpening);
        focus(w, w->prefExtraData2());
        if (!typed.isEmpty())
            retype(w, typed);
        leave(w);
        QCOMPARE(w->prefExtraData2()->toPlainText(), left);
        QCOMPARE(!test->isHidden(), shown);
        QCOMPARE(test->isEnabled(), shown);
        if (shown)
            QTRY_COMPARE(QRect(test->mapTo(w, QPoint()), test->size()), QRect(206, 243, 80, 20));
        // The other fields' buttons follow their own areas.
        QVERIFY(w->prefExtraB1()->isHidden());
        w->btnPrefCancel()->click();
    });
}

void TestPrefs::query_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("message"); // its start

    QTest::newRow("select") << "select id, title as text from `ev ``t-1`"
                            << "working"
                            << "Your SQL-query worked!";
    QTest::newRow("quoted names, quotes, colon, placeholder")
        << "select `we``ird:col` as id, 'it''s \"%F1%\" :x ?' as text from `ev ``t-1`"
        << "working"
        << "Your SQL-query worked!";
    QTest::newRow("capitals, quoted names and types beyond text")
        << "SELECT amount AS id, `we``ird:col` AS text FROM `ev ``t-1` WHERE kind = 'a:b' OR "
           "id IN (SELECT id FROM `ev ``t-1` WHERE title <> 'it''s FROM')"
        << "working"
        << "Your SQL-query worked!";
    QTest::newRow("ending in a semicolon")
        << "select id from `ev ``t-1`;"
        << "working"
        << "Query error (1): You have an error in your SQL syntax";
    QTest::newRow("a second statement after the select")
        << "select id from `ev ``t-1`; delete from `ev ``t-1` where id > 0"
        << "working"
        << "Query error (1): You have an error in your SQL syntax";
    QTest::newRow("own limit clause") << "select id from `ev ``t-1` limit 2"
                                      << "working"
                                      << "Query error (1): You have an error in your SQL syntax";
    QTest::newRow("server down") << "select id from `ev ``t-1`"
                                 << "down"
                                 << "Export to MySQL error (1): Can't connect";
    QTest::newRow("typed settings are not used") << "select id from `ev ``t-1`"
                                                 << "typed"
                                                 << "Your SQL-query worked!";
}

void TestPrefs::query()
{
    QFETCH(QString, sql);
    QFETCH(QString, settings);
    QFETCH(QString, message);

    app().MySQLmatch[MatchExtraField3] = entry({"0", "", "Field", sql, "", ""});
    if (settings == u"down")
        app().MySQL[MySQLPort] = TestMySql::closedPort();
    const QStringList messages = withPreferences([&](wPrefs *w) {
        if (settings == u"typed") {
            focus(w, w->prefMySQLpass());
            retype(w, QStringLiteral("wrong"));
        }
        focus(w, w->prefExtraData3());
        leave(w);
        QVERIFY(w->prefExtraB3()->isVisible());
        QTest::mouseClick(w->prefExtraB3(), Qt::LeftButton);
        w->btnPrefCancel()->click();
    });
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.constFirst().startsWith(message), qPrintable(messages.constFirst()));
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from `ev ``t-1`")).value(0).value(0), 3);
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

void TestPrefs::textChangedAfterLeaving_data()
{
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("shown");

    QTest::newRow("into a delete") << "delete from `ev ``t-1`" << QStringList() << false;
    QTest::newRow("into another select") << "  select notes as text from `ev ``t-1` "
                                         << QStringList{"Your SQL-query worked!"} << true;
}

void TestPrefs::textChangedAfterLeaving()
{
    QFETCH(QString, changed);
    QFETCH(QStringList, messages);
    QFETCH(bool, shown);

    app().MySQLmatch[MatchExtraField1] =
        entry({"0", "", "Field", "select id, title as text from `ev ``t-1`", "", ""});
    const QStringList shownMessages = withPreferences([&](wPrefs *w) {
        focus(w, w->prefExtraData1());
        leave(w);
        QVERIFY(w->prefExtraB1()->isVisible());
        // Typed while the area has the focus again, and the button pressed
        // without taking it (as a shortcut or a platform's click does).
        focus(w, w->prefExtraData1());
        retype(w, changed);
        QVERIFY(w->prefExtraData1()->hasFocus());
        w->prefExtraB1()->click();
        QCOMPARE(w->prefExtraB1()->isVisible(), shown);
        QCOMPARE(w->prefExtraData1()->toPlainText(), changed.trimmed());
        w->btnPrefCancel()->click();
    });
    QCOMPARE(shownMessages, messages);
    QCOMPARE(m_db->rows(QStringLiteral("select count(*) from `ev ``t-1`")).value(0).value(0), 3);
}

ORVANEL_APP_TEST_MAIN(TestPrefs)
#include "tst_wprefs.moc"
