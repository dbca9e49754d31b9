#include "AppTestMain.h"
#include "MatchEntry.h"
#include "ModalDriver.h"
#include "MySqlIdentifier.h"
#include "PopupMenu.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "ValueList.h"
#include "Window1.h"
#include "wMySQL.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>

// What the mariadb client prints for each row of a column; none for NULL.
using Printed = QList<std::optional<QByteArray>>;
Q_DECLARE_METATYPE(Printed)

namespace {

// The selects of the buildings, their rooms and the desks in a room.
const QString buildings = QStringLiteral("select id, name as text from buildings order by id");
const QString rooms =
    QStringLiteral("select id, name as text from rooms where building = '%F1%' order by id");
const QString desks = QStringLiteral(
    "select id, name as text from desks where building = '%F1%' and room = %F2% order by id");
const QString desksOfBuilding =
    QStringLiteral("select id, name as text from desks where building = '%F1%' order by id");
const QString missing = QStringLiteral("select id, text from missing where a = '%F2%'");
const QString tariffs =
    QStringLiteral("select price as id, name as text from tariffs order by name");
// A table to export into whose extra columns hold any text.
const QString wideEvents = QStringLiteral("wide `events'");
// A table whose name and first row's building would end a comment, and that
// building, which list 1 offers as its first id.
const QString notes = QStringLiteral("no`tes 'x' */");
const QString commentEnd = QStringLiteral("*/ or 1=1 #");

// `text` as an SQL string literal, for setting tables up.
QString literal(QString text)
{
    return u'\'' +
           text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''")) + u'\'';
}

const char calendar[] = "BEGIN:VCALENDAR\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20240515T143000\r\nDTEND:20240515T160000\r\n"
                        "SUMMARY:Meeting\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nDTSTART:20240516T090000\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n";

// Buildings with rooms and desks; `many` has 600 rows, `t` one.
void createTables(TestDatabase &db)
{
    QVERIFY(db.createTable("buildings", "id varchar(60) primary key, name varchar(80)"));
    QVERIFY(db.exec("insert into buildings values ('B1', 'North'), ('B2', 'South'), "
                    "('B3', 'R&D lab')"));
    QVERIFY(db.createTable("rooms", "id int primary key, building varchar(60), name varchar(80)"));
    QVERIFY(db.exec("insert into rooms values (11, 'B1', 'Hall'), (12, 'B1', ''), "
                    "(21, 'B2', 'Lab'), (31, 'B9', '%F1%-x')"));
    QVERIFY(db.createTable("desks", "id int primary key, building varchar(60), room int, "
                                    "name varchar(80)"));
    QVERIFY(db.exec("insert into desks values (1, 'B1', 11, 'Window'), (2, 'B1', 11, 'Door'), "
                    "(3, 'B2', 21, 'Bench'), (4, 'B1', 12, 'Corner')"));
    QVERIFY(db.createTable("many", "id int primary key, text varchar(20)"));
    QVERIFY(db.exec("insert into many select seq, concat('n', seq) from seq_1_to_600"));
    QVERIFY(db.createTable("t", "id int, text varchar(20)"));
    QVERIFY(db.exec("insert into t values (1, 'one')"));
    QVERIFY(db.createTable("prices", "id decimal(10,2), text varchar(20), n int"));
    QVERIFY(db.exec("insert into prices values (10.50, null, null)"));
    QVERIFY(db.createTable("events", "n int auto_increment primary key, title text, "
                                     "building varchar(60), room varchar(60), desk varchar(60)"));
    // Prices as DOUBLE, rooms chosen by price, codes padded to five digits.
    QVERIFY(db.createTable("tariffs", "price double, name varchar(20)"));
    QVERIFY(db.exec("insert into tariffs values (9.99, 'A cheap'), (12.5, 'B mid'), "
                    "(0.1, 'C tiny')"));
    QVERIFY(db.createTable("tariff_rooms", "price double, room varchar(20)"));
    QVERIFY(db.exec("insert into tariff_rooms values (9.99, 'Hall 9'), (12.5, 'Lab')"));
    QVERIFY(db.createTable("codes", "code int(5) zerofill"));
    QVERIFY(db.exec("insert into codes values (42)"));
    QVERIFY(db.createTable(wideEvents, "n int auto_increment primary key, title text, "
                                       "building longtext, room longtext, desk longtext"));
    // Ids "K" and U+FEFF "K", told apart by a binary collation, and a room of each.
    QVERIFY(db.createTable("marks", "id varchar(20) collate utf8mb4_bin, name varchar(20)"));
    QVERIFY(db.exec("insert into marks values ('K', 'plain'), (_utf8mb4 x'EFBBBF4B', 'marked')"));
    QVERIFY(db.createTable("mark_rooms", "mark varchar(20) collate utf8mb4_bin, room varchar(20)"));
    QVERIFY(db.exec("insert into mark_rooms values ('K', 'Plain room'), "
                    "(_utf8mb4 x'EFBBBF4B', 'Marked room')"));
    // Rows of several types, and a column named by a no-break space.
    QVERIFY(db.createTable(notes, "`i``d` int primary key, `na me` varchar(20), "
                                  "price decimal(6,2), day date, "
                                  "building varchar(60) collate utf8mb4_bin, "
                                  "`\u00A0` int default 0"));
    QVERIFY(db.exec("insert into " + quotedIdentifier(notes) +
                    " (`i``d`, `na me`, price, day, building) values (1, 'one', 1.5, "
                    "'2024-05-15', " +
                    literal(commentEnd) +
                    "), (2, 'two', 7, '2024-05-16', 'B1'), (3, 'thr''ee', 7, '2024-02-29', NULL)"));
    QVERIFY(db.createTable("r", "id int, text varchar(20), a int"));
    QVERIFY(db.exec("insert into r values (1, 'seven', 7), (2, 'eight', 8)"));
}

// Mapping entries with the summary in `title` and the three extra fields of
// `fields` (description and data of each) in `building`, `room` and `desk`,
// every other entry as a new settings file has it.
QStringList mappingWith(const QStringList &fields)
{
    QStringList mapping;
    applyMatchStartValues(mapping);
    mapping[Summary] = QStringLiteral("1:title (text)");
    const QStringList columns = {"building", "room", "desk"};
    for (int field = 0; field < 3; ++field)
        mapping[MatchExtraField1 + field] =
            MatchEntry({QString::number(field + 2), columns[field] + " (varchar(60))",
                        fields.value(2 * field), fields.value(2 * field + 1)})
                .text();
    return mapping;
}

// What one value list shows: its label (marked when disabled), then its rows
// with the selected one in brackets.
QString shown(QLabel *label, PopupMenu *popup)
{
    QStringList rows;
    for (int row = 0; row < popup->count(); ++row) {
        const QString text = popup->itemText(row);
        rows.append(row == popup->currentIndex() ? u'[' + text + u']' : text);
    }
    QString state = label->text();
    if (!label->isEnabled())
        state += QStringLiteral(" (disabled)");
    if (label->isEnabled() != popup->isEnabled())
        state += QStringLiteral(" (menu enabled differently)");
    return state + QStringLiteral(": ") + rows.join(QStringLiteral(" | "));
}

QStringList shownLists(const wMySQL *window)
{
    return {shown(window->MySQLExtraF1(), window->MySQLExtraPopup1()),
            shown(window->MySQLExtraF2(), window->MySQLExtraPopup2()),
            shown(window->MySQLExtraF3(), window->MySQLExtraPopup3())};
}

// The messages that one action shows, each answered with "OK".
QStringList messagesOf(const std::function<void()> &action)
{
    ModalDriver driver;
    driver.run(action);
    return driver.messages;
}

// Creates the window, which fills its lists, and returns the messages shown.
QStringList openWindow()
{
    return messagesOf([] { wMySQL::instance(); });
}

} // namespace

class TestMySqlWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void design();

    void fills_data();
    void fills();
    void rowLimit();
    void chainAtOpening_data();
    void chainAtOpening();
    void userChoices();
    void connectionLost();
    void injection_data();
    void injection();
    void commentsAsTheServerReadsThem_data();
    void commentsAsTheServerReadsThem();

    void exports_data();
    void exports();
    void idBeginningWithUFEFF();
    void columnTypes_data();
    void columnTypes();
    void closing_data();
    void closing();

private:
    // `%DB%` in `text` replaced by the test database's name.
    QString inDatabase(QString text) const;

    // The test tables, in a database of their own.
    std::unique_ptr<TestDatabase> m_db;
};

void TestMySqlWindow::initTestCase()
{
    // The main window lists two events for the exports; opening, it sets the
    // period of its own.
    Window1::instance();
    const QString file = QDir::home().filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(file, calendar);
    AppContext &state = app();
    state.decSep = QStringLiteral(",");
    state.colStatus = QList<qint64>(EventColumnCount, 1);
    state.file = file;
    state.dateFrom = Date(2024, 5, 1);
    state.dateTo = Date(2024, 5, 31, 23, 59, 59);
    state.ProcessFile();
    QCOMPARE(Window1::instance()->Listbox1()->model()->rowCount(), 2);
}

void TestMySqlWindow::init()
{
    if (QByteArray(QTest::currentTestFunction()) == "design")
        return;
    SKIP_WITHOUT_MYSQL();
    if (!m_db) {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("`win'"));
        createTables(*m_db);
    }
    // What the tests add, taken away again.
    QVERIFY(m_db->exec("delete from events"));
    QVERIFY(m_db->exec("delete from buildings where name = 'Hostile'"));
    QVERIFY(m_db->exec("delete from rooms where id = 99"));
    app().setMySql(m_db->settings(QStringLiteral("events")));
}

void TestMySqlWindow::cleanup()
{
    delete wMySQL::existing();
    // Every run removed its connection.
    QCOMPARE(TestMySql::stepConnections(), QStringList());
}

void TestMySqlWindow::cleanupTestCase()
{
    m_db.reset();
}

QString TestMySqlWindow::inDatabase(QString text) const
{
    return text.replace(QStringLiteral("%DB%"), m_db->name());
}

void TestMySqlWindow::design()
{
    wMySQL window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Untitled"));
    QCOMPARE(window.size(), QSize(600, 442));
    QCOMPARE(window.minimumSize(), QSize(600, 442));
    QCOMPARE(window.maximumSize(), QSize(600, 442));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    QCOMPARE(window.TabPanel1()->count(), 1);
    QCOMPARE(window.TabPanel1()->tabText(0), QStringLiteral("MySQL Extra Data"));
    QCOMPARE(window.TabPanel1()->geometry(), QRect(20, 11, 560, 375));

    // Places in the window, also for the controls on the tab.
    const auto placeOf = [&](QWidget *control) {
        return QRect(control->mapTo(&window, QPoint()), control->size());
    };
    const QColor header(0x03, 0x2E, 0x6C);
    for (QLabel *label : {window.Label9(), window.Label8()}) {
        QVERIFY(label->font().bold());
        QCOMPARE(label->palette().color(QPalette::WindowText), header);
    }
    QCOMPARE(window.Label9()->text(), QStringLiteral("Column Description"));
    QCOMPARE(placeOf(window.Label9()), QRect(144, 49, 133, 20));
    QVERIFY(window.Label9()->alignment() & Qt::AlignRight);
    QCOMPARE(window.Label8()->text(), QStringLiteral("MySQL Data"));
    QCOMPARE(placeOf(window.Label8()), QRect(298, 49, 133, 20));
    QVERIFY(window.Label8()->alignment() & Qt::AlignLeft);
    QCOMPARE(window.Separator1()->frameShape(), QFrame::HLine);
    QCOMPARE(placeOf(window.Separator1()), QRect(40, 62, 520, 20));

    const QList<QLabel *> labels = {window.MySQLExtraF1(), window.MySQLExtraF2(),
                                    window.MySQLExtraF3()};
    const QList<PopupMenu *> popups = {window.MySQLExtraPopup1(), window.MySQLExtraPopup2(),
                                       window.MySQLExtraPopup3()};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(labels[i]->text(), QStringLiteral("Untitled"));
        QCOMPARE(placeOf(labels[i]), QRect(40, 80 + 25 * i, 237, 20));
        QVERIFY(labels[i]->alignment() & Qt::AlignRight);
        QVERIFY(!labels[i]->font().bold());
        QCOMPARE(labels[i]->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!(labels[i]->textInteractionFlags() & Qt::TextSelectableByMouse));
        QCOMPARE(placeOf(popups[i]), QRect(298, 80 + 25 * i, 262, 20));
        QCOMPARE(popups[i]->count(), 0);
        QVERIFY(popups[i]->isEnabled());
    }

    QCOMPARE(window.btnPrefCancel()->text(), QStringLiteral("Cancel"));
    QCOMPARE(window.btnPrefCancel()->geometry(), QRect(20, 402, 80, 20));
    QCOMPARE(window.btnExportMySQL()->text(), QStringLiteral("Export to MySQL"));
    QCOMPARE(window.btnExportMySQL()->geometry(), QRect(460, 402, 120, 20));
    // Neither is the default button: Return presses nothing.
    for (QPushButton *button : {window.btnPrefCancel(), window.btnExportMySQL()})
        QVERIFY(!button->isDefault() && !button->autoDefault());
}

void TestMySqlWindow::fills_data()
{
    QTest::addColumn<QStringList>("fields"); // description and data of fields 1 to 3
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QStringList>("messages"); // %DB% the database's name

    const QString untitled = QStringLiteral("Untitled: ");
    const QString b1 = QStringLiteral("[B1 - North] | B2 - South | B3 - R&D lab");
    QTest::newRow("buildings, their rooms and desks")
        << QStringList{"Building", buildings, "Room", rooms, "Desk", desks}
        << QStringList{"Building: " + b1, "Room: [11 - Hall] | 12", "Desk: [1 - Window] | 2 - Door"}
        << QStringList{};
    QTest::newRow("empty text fields and an ampersand")
        << QStringList{"Room",     "select id, name as text from rooms where id = 12",
                       "Building", "select id, name as text from buildings where id = 'B3'",
                       "Room",     "select id, name as text from rooms where id = %F1%"}
        << QStringList{"Room: [12 - ]", "Building: [B3 - R&D lab]", "Room: [12]"} << QStringList{};
    QTest::newRow("decimal id, NULL text and NULL id")
        << QStringList{"Price", "select id, text from prices",
                       "Count", "select n as id, 'none' as text from prices",
                       "",      ""}
        << QStringList{"Price: [10.50 - ]", "Count: [ - none]", "No data (disabled): "}
        << QStringList{};
    QTest::newRow("DOUBLE ids, a DOUBLE text and a sum of them")
        << QStringList{"Price", tariffs,
                       "Name",  "select name as id, price as text from tariffs where price = %F1%",
                       "Sum",   "select sum(price) as id, '' as text from tariffs"}
        // The sum as the mariadb client prints it: 9.99 + 12.5 + 0.1 is no 22.59.
        << QStringList{"Price: [9.99 - A cheap] | 12.5 - B mid | 0.1 - C tiny",
                       "Name: [A cheap - 9.99]", "Sum: [22.590000000000003]"}
        << QStringList{};
    QTest::newRow("select without id and text fields")
        << QStringList{"Building", "select name from buildings order by id", "", "", "", ""}
        << QStringList{"Building: [ - ] |  -  |  - ",
                       "No data (disabled): ", "No data (disabled): "}
        << QStringList{};
    QTest::newRow("static value with the separator")
        << QStringList{"Code", " 7 - Room A - first",
                       "Echo", "select id, '%F1%' as text from t",
                       "",     ""}
        << QStringList{"Code: [ 7 - Room A - first]", "Echo: [1 - 7]", "No data (disabled): "}
        << QStringList{};
    QTest::newRow("select test at 15 and 14 characters")
        << QStringList{"Fifteen", "select * from t", "Fourteen", "select *from t", "", ""}
        << QStringList{"Fifteen: [1 - one]", "Fourteen: [select *from t]", "No data (disabled): "}
        << QStringList{};
    QTest::newRow("empty description disables a field with a select")
        << QStringList{"Building", buildings, "", rooms, "Desk", desksOfBuilding}
        << QStringList{"Building: " + b1,
                       "No data (disabled): ", "Desk: [1 - Window] | 2 - Door | 4 - Corner"}
        << QStringList{};
    QTest::newRow("description without data leaves the chain unfilled")
        << QStringList{"Building", "", "Room", rooms, "Desk", desks}
        << QStringList{"Building: ", untitled, untitled} << QStringList{};
    QTest::newRow("list 1's select fails")
        << QStringList{"Building", "select id, text from missing", "Room", rooms, "Desk", desks}
        << QStringList{"Building: ", untitled, untitled}
        << QStringList{"Error getting data 1: Table '%DB%.missing' doesn't exist"};
    QTest::newRow("list 1's own limit clause meets the appended one")
        << QStringList{"Building", buildings + " limit 2", "Room", rooms, "", ""}
        << QStringList{"Building: ", untitled, untitled}
        << QStringList{"Error getting data 1: You have an error in your SQL syntax; check the "
                       "manual that corresponds to your MariaDB server version for the right "
                       "syntax to use near 'limit 500' at line 1"};
    QTest::newRow("list 2's select fails")
        << QStringList{"Building", buildings, "Room", missing, "Desk", desksOfBuilding}
        << QStringList{"Building: " + b1, "Room: ", "Desk: [1 - Window] | 2 - Door | 4 - Corner"}
        << QStringList{"Error getting data 2: Table '%DB%.missing' doesn't exist"};
    QTest::newRow("list 2's text not UTF-8")
        << QStringList{"Building", buildings,
                       "Room",     "select id, 0xFF as text from rooms where building = '%F1%'",
                       "Desk",     desksOfBuilding}
        << QStringList{"Building: " + b1, "Room: ", "Desk: [1 - Window] | 2 - Door | 4 - Corner"}
        << QStringList{"Error getting data 2: The text in row 1 of the result is not UTF-8 text; "
                       "select it as text, for instance with hex(column)."};
    QTest::newRow("list 3's select fails in both runs")
        << QStringList{"Building", buildings, "Room", rooms, "Desk", missing}
        << QStringList{"Building: " + b1, "Room: [11 - Hall] | 12", "Desk: "}
        << QStringList{"Error getting data 3: Table '%DB%.missing' doesn't exist",
                       "Error getting data 3: Table '%DB%.missing' doesn't exist"};
    QTest::newRow("placeholders in executable comments")
        << QStringList{"Building",
                       buildings,
                       "Room",
                       "select id, name as text from rooms where building = 'B9' "
                       "/*! or building = '%F1%' */ order by id",
                       "Desk",
                       "select id, name as text from desks where id = 0 "
                       "/*M!100100 or building = _utf8mb4'%F1%' and room = %F2% */ order by id"}
        << QStringList{"Building: " + b1, "Room: [11 - Hall] | 12 | 31 - %F1%-x",
                       "Desk: [1 - Window] | 2 - Door"}
        << QStringList{};
    QTest::newRow("selects in capitals")
        << QStringList{"Building",
                       "SELECT id, name AS text FROM buildings ORDER BY id",
                       "Room",
                       "SELECT id, name AS text FROM rooms WHERE building = '%F1%' ORDER BY id",
                       "Desk",
                       "Select id, name As text From desks Where building = _utf8mb4'%F1%' And "
                       "room = %F2% Order By id"}
        << QStringList{"Building: " + b1, "Room: [11 - Hall] | 12", "Desk: [1 - Window] | 2 - Door"}
        << QStringList{};
    QTest::newRow("no rows in list 2, %F2% left as written")
        << QStringList{"Building",
                       "B3",
                       "Room",
                       rooms,
                       "Desk",
                       "select id, name as text from rooms where name = '%F2%' or id = 12"}
        << QStringList{"Building: [B3]", "Room: ", "Desk: [12]"} << QStringList{};
}

void TestMySqlWindow::fills()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, messages);
    app().MySQLmatch = mappingWith(fields);
    const QStringList mapping = app().MySQLmatch;

    const QStringList shownMessages = openWindow();
    const wMySQL *window = wMySQL::existing();
    QTEST(shownLists(window), "lists");
    // A field not in use is greyed in the system's colour for disabled text.
    for (QLabel *label : {window->MySQLExtraF1(), window->MySQLExtraF2(), window->MySQLExtraF3()})
        QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(Qt::black),
                 label->isEnabled());
    for (QString &message : messages)
        message = inDatabase(message);
    QCOMPARE(shownMessages, messages);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Filling reads the entries and writes none.
    QCOMPARE(app().MySQLmatch, mapping);
}

void TestMySqlWindow::rowLimit()
{
    const QString many = QStringLiteral("select id, text from many order by id");
    app().MySQLmatch = mappingWith({"First", many, "Second", many, "", ""});
    QCOMPARE(openWindow(), QStringList());
    const wMySQL *window = wMySQL::existing();
    QCOMPARE(window->MySQLExtraPopup1()->count(), 500);
    QCOMPARE(window->MySQLExtraPopup1()->itemText(499), QStringLiteral("500 - n500"));
    QCOMPARE(window->MySQLExtraPopup2()->count(), 600);
    QCOMPARE(window->MySQLExtraPopup2()->itemText(599), QStringLiteral("600 - n600"));
}

void TestMySqlWindow::chainAtOpening_data()
{
    QTest::addColumn<QString>("description1");
    QTest::addColumn<QString>("data1");
    QTest::addColumn<QString>("description2");
    QTest::addColumn<QString>("data2");
    QTest::addColumn<int>("runs3"); // runs of setPopup3

    QTest::newRow("list 2 selects a row") << "B" << buildings << "R" << rooms << 2;
    QTest::newRow("list 2 static") << "B" << buildings << "R"
                                   << "Room 5" << 2;
    QTest::newRow("list 2 without rows") << "B"
                                         << "B8"
                                         << "R" << rooms << 1;
    QTest::newRow("list 2 not in use") << "B" << buildings << "" << rooms << 1;
    QTest::newRow("list 2 without data") << "B" << buildings << "R"
                                         << "" << 1;
    QTest::newRow("list 2's select fails") << "B" << buildings << "R" << missing << 1;
    QTest::newRow("list 1 static") << "B"
                                   << "B2"
                                   << "R" << rooms << 2;
    QTest::newRow("list 1 without rows")
        << "B"
        << "select id, name as text from buildings where id = 'none'"
        << "R" << rooms << 0;
    QTest::newRow("list 1 not in use") << "" << buildings << "R" << rooms << 0;
    QTest::newRow("list 1's select fails") << "B"
                                           << "select id, text from missing"
                                           << "R" << rooms << 0;
}

void TestMySqlWindow::chainAtOpening()
{
    QFETCH(QString, description1);
    QFETCH(QString, data1);
    QFETCH(QString, description2);
    QFETCH(QString, data2);
    QFETCH(int, runs3);
    // List 3's select fails, so each of its runs says so once.
    app().MySQLmatch = mappingWith({description1, data1, description2, data2, "D", missing});
    const QStringList messages = openWindow();
    QCOMPARE(messages.filter(QStringLiteral("Error getting data 3: ")).size(), runs3);
}

void TestMySqlWindow::userChoices()
{
    app().MySQLmatch = mappingWith({"Building", buildings, "Room", rooms, "Desk", desks});
    QCOMPARE(openWindow(), QStringList());
    wMySQL *window = wMySQL::existing();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto choose = [](PopupMenu *popup, Qt::Key key) {
        return messagesOf([&] {
            popup->setFocus();
            QTest::keyClick(popup, key);
        });
    };

    QCOMPARE(choose(window->MySQLExtraPopup1(), Qt::Key_Down), QStringList());
    QCOMPARE(shownLists(window), (QStringList{"Building: B1 - North | [B2 - South] | B3 - R&D lab",
                                              "Room: [21 - Lab]", "Desk: [3 - Bench]"}));

    QCOMPARE(choose(window->MySQLExtraPopup1(), Qt::Key_Up), QStringList());
    QCOMPARE(choose(window->MySQLExtraPopup2(), Qt::Key_Down), QStringList());
    QCOMPARE(shownLists(window), (QStringList{"Building: [B1 - North] | B2 - South | B3 - R&D lab",
                                              "Room: 11 - Hall | [12]", "Desk: [4 - Corner]"}));
    QCOMPARE(choose(window->MySQLExtraPopup2(), Qt::Key_Up), QStringList());
    QCOMPARE(shownLists(window).at(2), QStringLiteral("Desk: [1 - Window] | 2 - Door"));

    // Runs counted by a failing select in list 3: a new choice in list 1 runs
    // it twice, one in list 2 once, the row already chosen not at all.
    app().MySQLmatch[MatchExtraField3] = mappingWith({"", "", "", "", "D", missing})[17];
    QCOMPARE(choose(window->MySQLExtraPopup1(), Qt::Key_Down).size(), 2);
    QCOMPARE(choose(window->MySQLExtraPopup2(), Qt::Key_Down).size(), 0); // one row only
    QCOMPARE(choose(window->MySQLExtraPopup1(), Qt::Key_Up).size(), 2);
    QCOMPARE(choose(window->MySQLExtraPopup2(), Qt::Key_Down).size(), 1);
    QCOMPARE(choose(window->MySQLExtraPopup1(), Qt::Key_Home).size(), 0);
}

void TestMySqlWindow::connectionLost()
{
    app().MySQLmatch = mappingWith({"Building", buildings, "Room", rooms, "Desk", desks});
    QCOMPARE(openWindow(), QStringList());
    wMySQL *window = wMySQL::existing();
    const QStringList before = shownLists(window);

    MySqlSettings settings = app().mySql();
    settings.password += QStringLiteral("-wrong");
    app().setMySql(settings);
    const QString denied = QStringLiteral("Access denied for user '%1'@'127.0.0.1' (using "
                                          "password: YES)")
                               .arg(settings.user);
    const QStringList messages =
        messagesOf([&] { window->MySQLExtraPopup1()->setCurrentIndex(1); });
    QCOMPARE(messages, (QStringList{"Export to MySQL error (2): " + denied,
                                    "Export to MySQL error (3): " + denied}));
    QCOMPARE(shownLists(window), (QStringList{"Building: B1 - North | [B2 - South] | B3 - R&D lab",
                                              before[1], before[2]}));
    delete window;

    // At the opening: nothing filled, one message.
    QCOMPARE(openWindow(), QStringList{"Export to MySQL error (1): " + denied});
    QCOMPARE(shownLists(wMySQL::existing()),
             (QStringList{"Untitled: ", "Untitled: ", "Untitled: "}));
}

void TestMySqlWindow::injection_data()
{
    QTest::addColumn<QString>("id");     // a building's id, chosen in list 1
    QTest::addColumn<bool>("hasRoom");   // whether room 99 is in that building
    QTest::addColumn<QString>("select"); // list 2's
    QTest::addColumn<QString>("list2");

    const QString unquoted =
        QStringLiteral("select id, name as text from rooms where building = %F1%");
    const auto row = [&](const char *name, const QString &id, bool hasRoom) {
        const QString list2 = hasRoom ? QStringLiteral("Room: [99 - Kept]") : "Room: ";
        QTest::newRow(name) << id << hasRoom << rooms << list2;
        QTest::newRow(qPrintable(QStringLiteral("%1, unquoted").arg(name)))
            << id << hasRoom << unquoted << list2;
    };
    row("quote and or, no room", "x' or '1'='1", false);
    row("quote and or", "x' or '1'='1", true);
    row("backslash quote and comment", R"(a\' or 1=1 #)", true);
    row("statement after it", "1; drop table rooms", true);
    row("back-tick", "`) union select 1, 'x' -- x", true);
    row("placeholders inside", "%F2% '%F1%' ?", true);
    row("unicode and colon", "Haus \U0001F3E0 \u00FC: 1", true);
    QTest::newRow("placeholder inside a longer literal")
        << "B7" << false
        << QStringLiteral("select id, name as text from rooms where name = '%F1%-x'")
        << "Room: [31 - %F1%-x]";
}

void TestMySqlWindow::injection()
{
    QFETCH(QString, id);
    QFETCH(bool, hasRoom);
    QFETCH(QString, select);
    QVERIFY(m_db->exec("insert into buildings values (" + literal(id) + ", 'Hostile')"));
    if (hasRoom)
        QVERIFY(m_db->exec("insert into rooms values (99, " + literal(id) + ", 'Kept')"));
    app().MySQLmatch = mappingWith(
        {"Building", "select id, name as text from buildings where name = 'Hostile'", "Room",
         select, "Desk", "select id, name as text from desks where room = '%F2%'"});

    QCOMPARE(openWindow(), QStringList());
    const QStringList lists = shownLists(wMySQL::existing());
    QCOMPARE(lists[0], QStringLiteral("Building: [%1 - Hostile]").arg(id));
    QTEST(lists[1], "list2");
    // Nothing else ran: every row of every table is still there.
    QCOMPARE(m_db->rows("select count(*) from rooms").value(0).value(0).toInt(), hasRoom ? 5 : 4);
    QCOMPARE(m_db->rows("select count(*) from buildings").value(0).value(0).toInt(), 4);
}

void TestMySqlWindow::commentsAsTheServerReadsThem_data()
{
    // List 2's; %T the table of notes, %OWN% the server's version as a number
    // (101106 for 10.11.6), %NEXT% the one after it.
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("ids"); // of the rows that list 2 offers

    // List 1's id binds to none of the rows that cost 7, when the server runs it.
    const QStringList all = {"1", "2", "3"};
    const QStringList skipped = {"2", "3"};
    const auto row = [](const char *name, const QString &comment, const QStringList &ids) {
        QTest::newRow(name) << "select `i``d` as id, concat_ws(' ', `na me`, price, day) as text "
                               "from %T where price = 7 " +
                                   comment + " order by `i``d`"
                            << ids;
    };
    QTest::newRow("a MySQL 8 version")
        << "select id, text from r where a = 7 /*!80000 and a = %F1% */" << QStringList{"1"};
    row("a MySQL 5.7 version", "/*!50700 or building = %F1% */", skipped);
    row("the last MySQL version", "/*!99999 or building = %F1% */", skipped);
    row("a MySQL version in six digits", "/*!050700 or building = %F1% */", skipped);
    row("the version before MySQL 5.7", "/*!50699 or building = %F1% */", all);
    row("MariaDB 10.0.0", "/*!100000 or building = %F1% */", all);
    row("the server's own version", "/*!%OWN% or building = %F1% */", all);
    row("the version after the server's", "/*!%NEXT% or building = %F1% */", skipped);
    row("MariaDB's mark, the server's own version", "/*M!%OWN% or building = %F1% */", all);
    row("MariaDB's mark, the version after", "/*M!%NEXT% or building = %F1% */", skipped);
    row("MariaDB's mark, a MySQL 8 version", "/*M!80000 or building = %F1% */", all);
    row("MariaDB's mark, the last version", "/*M!999999 or building = %F1% */", skipped);
    row("a comment inside a skipped one",
        "/*!99999 or building = %F1% /* %F1% */ or building = %F1% */", skipped);
    row("a skipped comment inside one that runs",
        "/*! or building = %F1% /*!80000 or price = %F1% */ */", all);
    row("a name holding a comment's end, inside a comment that runs",
        "/*! or `i``d` in (select `i``d` from %T where building = %F1%) */", all);
    row("two hyphens and a tab", "--\t or building = %F1%\n", skipped);
    row("two hyphens and a control character", "--\x01 or building = %F1%\n", skipped);
    row("two hyphens and a unit separator", "--\x1f or building = %F1%\n", skipped);
    row("two hyphens and a delete", "--\x7f or building = %F1%\n", skipped);
    row("two hyphens and a line end", "--\n or building = %F1%", all);
    // Minus minus the no-break space column, which holds 0.
    row("two hyphens and a no-break space", "--\u00A0 or building = %F1%\n", all);
}

// List 2 runs its select as the server reads it: a placeholder in a comment
// that the server skips stays as written, one in code is bound. The rows are
// those that the server gives for the select with a variable holding the id
// in place of the placeholder.
void TestMySqlWindow::commentsAsTheServerReadsThem()
{
    QFETCH(QString, select);
    QFETCH(QStringList, ids);
    const QString version = m_db->rows("select version()").value(0).value(0).toString();
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral(R"(^(\d+)\.(\d+)\.(\d+))")).match(version);
    QVERIFY2(number.hasMatch(), qPrintable(version));
    const int own = number.captured(1).toInt() * 10000 + number.captured(2).toInt() * 100 +
                    number.captured(3).toInt();
    select.replace(QStringLiteral("%OWN%"), QString::number(own))
        .replace(QStringLiteral("%NEXT%"), QString::number(own + 1))
        .replace(QStringLiteral("%T"), quotedIdentifier(notes));
    app().MySQLmatch = mappingWith({"Building",
                                    "select building as id, `na me` as text from " +
                                        quotedIdentifier(notes) + " where `i``d` = 1",
                                    "Row", select, "", ""});

    const QStringList messages = openWindow();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const wMySQL *window = wMySQL::existing();
    QCOMPARE(shown(window->MySQLExtraF1(), window->MySQLExtraPopup1()),
             QStringLiteral("Building: [%1 - one]").arg(commentEnd));
    QStringList offered;
    QStringList offeredIds;
    for (int row = 0; row < window->MySQLExtraPopup2()->count(); ++row) {
        offered.append(window->MySQLExtraPopup2()->itemText(row));
        offeredIds.append(rowId(offered.last()));
    }
    QCOMPARE(offeredIds, ids);
    QVERIFY(m_db->exec("set @f1 = _utf8mb4" + literal(commentEnd) + " collate utf8mb4_bin"));
    QStringList served;
    for (const QVariantList &row : m_db->rows(QString(select).replace("%F1%", "@f1")))
        served.append(row.value(0).toString() + " - " + row.value(1).toString());
    QCOMPARE(offered, served);
}

// Presses the main window's "Export to MySQL" and hands the export window
// to `act`; returns the messages shown, each answered with "OK".
QStringList pressExport(const std::function<void(wMySQL *)> &act)
{
    ModalDriver driver;
    int windows = 0;
    driver.answerOther = [&](QWidget *modal) {
        ++windows;
        auto *window = qobject_cast<wMySQL *>(modal);
        QVERIFY(window);
        act(window);
        if (window->isVisible())
            window->close();
    };
    driver.run([] { Window1::instance()->btnExportMySQL()->click(); });
    [&] {
        QCOMPARE(windows, 1);
    }();
    [] {
        QVERIFY(!wMySQL::existing());
    }();
    return driver.messages;
}

void TestMySqlWindow::exports_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("after15");    // appended to entry 15 before the export
    QTest::addColumn<int>("choice1");        // the row chosen in list 1 before the press
    QTest::addColumn<QStringList>("chosen"); // part 4 of entries 15 to 17 after
    QTest::addColumn<QStringList>("row");    // building, room and desk of each inserted row

    const QStringList all = {"Building", buildings, "Room", rooms, "Desk", desks};
    QTest::newRow("the first rows")
        << all << "" << 0 << QStringList{"B1", "11", "1"} << QStringList{"B1", "11", "1"};
    QTest::newRow("another building chosen")
        << all << "" << 1 << QStringList{"B2", "21", "3"} << QStringList{"B2", "21", "3"};
    QTest::newRow("fields 1 and 3, field 2's menu empty")
        << QStringList{"Building", buildings,
                       "Room",     "select id, name as text from rooms where building = 'none'",
                       "Desk",     "D - 9"}
        << "" << 0 << QStringList{"B1", "", "D"} << QStringList{"B1", "\\N", "D"};
    QTest::newRow("field 1 not in use")
        << QStringList{"", buildings, "Room", rooms, "Desk", "D9"} << "" << 0
        << QStringList{"", "", ""} << QStringList{"\\N", "\\N", "\\N"};
    QTest::newRow("field 1 without a row")
        << QStringList{"Building", "", "Room", "R1", "Desk", "D9"} << "" << 0
        << QStringList{"", "", ""} << QStringList{"\\N", "\\N", "\\N"};
    QTest::newRow("parts after part 4 kept, earlier value replaced")
        << all << ":old:x\\:y:" << 0 << QStringList{"B1", "11", "1"}
        << QStringList{"B1", "11", "1"};
    QTest::newRow("a DOUBLE id, a room bound on it and a ZEROFILL id")
        << QStringList{"Price",
                       tariffs,
                       "Room",
                       "select room as id, '' as text from tariff_rooms where price = %F1%",
                       "Code",
                       "select code as id, 'five digits' as text from codes"}
        << "" << 0 << QStringList{"9.99", "Hall 9", "00042"}
        << QStringList{"9.99", "Hall 9", "00042"};
    QTest::newRow("selects in capitals, a DOUBLE id bound")
        << QStringList{"Price",
                       "SELECT price AS id, name AS text FROM tariffs ORDER BY name",
                       "Room",
                       "SELECT room AS id, '' AS text FROM tariff_rooms WHERE price = %F1%",
                       "Code",
                       "Select code As id, 'five digits' As text From codes"}
        << "" << 0 << QStringList{"9.99", "Hall 9", "00042"}
        << QStringList{"9.99", "Hall 9", "00042"};
    QTest::newRow("hostile values")
        << QStringList{"Building", "x' or '1'='1", "Room", "`); drop table events; --",
                       "Desk",     "%F1% ? \\N"}
        << "" << 0 << QStringList{"x' or '1'='1", "`); drop table events; --", "%F1% ? \\N"}
        << QStringList{"x' or '1'='1", "`); drop table events; --", "%F1% ? \\N"};
}

void TestMySqlWindow::exports()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, after15);
    QFETCH(int, choice1);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, row);
    QStringList mapping = mappingWith(fields);
    mapping[MatchExtraField1] += after15;
    app().MySQLmatch = mapping;

    const QStringList messages = pressExport([&](wMySQL *window) {
        window->MySQLExtraPopup1()->setCurrentIndex(choice1);
        window->btnExportMySQL()->click();
    });
    QCOMPARE(messages, QStringList{"Export to MySQL successful!"});
    // Part 4 holds the value chosen; every other part stays.
    for (int field = 0; field < 3; ++field) {
        const int index = MatchExtraField1 + field;
        const QStringList before = MatchEntry::parse(mapping[index]).parts();
        QCOMPARE(MatchEntry::parse(app().MySQLmatch[index]).parts(),
                 before.mid(0, 4) + QStringList{chosen[field]} + before.mid(5));
    }
    QCOMPARE(m_db->texts("events", {"title", "building", "room", "desk"}, "n"),
             (QList<QStringList>{QStringList{"Meeting"} + row, QStringList{"Call"} + row}));
}

void TestMySqlWindow::idBeginningWithUFEFF()
{
    // U+FEFF "K" is another id than "K": the chain binds it, and it is stored.
    app().MySQLmatch = mappingWith(
        {"Mark", "select id, name as text from marks order by name", "Room",
         "select room as id, '' as text from mark_rooms where mark = %F1%", "Desk", "D"});
    const QStringList messages = pressExport([](wMySQL *window) {
        QCOMPARE(shownLists(window),
                 (QStringList{QStringLiteral("Mark: [\uFEFFK - marked] | K - plain"),
                              "Room: [Marked room]", "Desk: [D]"}));
        window->btnExportMySQL()->click();
    });
    QCOMPARE(messages, QStringList{"Export to MySQL successful!"});
    QCOMPARE(MatchEntry::parse(app().MySQLmatch[MatchExtraField1]).chosenValue(),
             QStringLiteral("\uFEFFK"));
    QCOMPARE(MatchEntry::parse(app().MySQLmatch[MatchExtraField2]).chosenValue(),
             QStringLiteral("Marked room"));
    QCOMPARE(m_db->clientPrints("select building, room, desk from events order by n"),
             QByteArray("\xEF\xBB\xBFK\tMarked room\tD\n\xEF\xBB\xBFK\tMarked room\tD"));
}

void TestMySqlWindow::columnTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values"); // SQL, one a row
    // As the mariadb client prints each; none for NULL.
    QTest::addColumn<Printed>("printed");
    // Why list 1 offers nothing; empty when it offers the values.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("capped"); // whether the window works under a cap on memory

    const auto rows = [](const char *type, const QStringList &values, const Printed &printed,
                         const QString &refusal = {}, bool capped = false) {
        QTest::addRow("%s %s%s", type, qPrintable(values.join(QStringLiteral(", "))),
                      capped ? ", capped" : "")
            << type << values << printed << refusal << capped;
    };
    const auto row = [&](const char *type, const char *value, std::optional<QByteArray> printed) {
        rows(type, {value}, {printed});
    };
    row("INT", "-2147483648", "-2147483648");
    row("BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615");
    row("DECIMAL(20,6)", "-12345678901234.56789", "-12345678901234.567890");
    row("FLOAT", "9.99", "9.99");
    row("FLOAT", "-3.4e38", "-3.4e38");
    row("FLOAT", "1e-10", "0.0000000001");
    row("DOUBLE", "0.1", "0.1");
    row("DOUBLE", "1e300", "1e300");
    row("DOUBLE", "-0e0", "0");
    row("DOUBLE", "-1.7976931348623157e308", "-1.7976931348623157e308");
    row("DOUBLE", "0.1e0 + 0.2e0", "0.30000000000000004");
    row("DOUBLE(10,3)", "2.25", "2.250");
    row("INT ZEROFILL", "42", "0000000042");
    row("INT(5) ZEROFILL", "42", "00042");
    row("INT(30) ZEROFILL", "7", QByteArray(29, '0') + '7');
    row("BIGINT(20) UNSIGNED ZEROFILL", "1", "00000000000000000001");
    rows("BIGINT(10) ZEROFILL", {"42", "18446744073709551615"},
         {"0000000042", "18446744073709551615"});
    row("FLOAT(6,2) ZEROFILL", "3.5", "003.50");
    // Wider than the display width: the server pads nothing.
    rows("FLOAT(5,2) ZEROFILL", {"1.5", "12.25", "999.99"}, {"01.50", "12.25", "999.99"});
    row("FLOAT(5,2) ZEROFILL", "999.99", "999.99");
    rows("DOUBLE ZEROFILL", {"1", "1.2345678901234567e-100"},
         {"0000000000000000000001", "1.2345678901234567e-100"});
    row("FLOAT ZEROFILL", "0.000001234567", "0.00000123457");
    row("DOUBLE(10,2) ZEROFILL", "12345678.9", "12345678.90");
    row("FLOAT(7,2) ZEROFILL", "99999.99", "99999.99");
    row("DATETIME(3)", "'2024-05-15 14:30:00.125'", "2024-05-15 14:30:00.125");
    row("DATE", "'2024-02-29'", "2024-02-29");
    row("TIME", "'-838:59:59'", "-838:59:59");
    row("TIME(6)", "'12:34:56.000001'", "12:34:56.000001");
    row("YEAR", "2024", "2024");
    // A BIT or a binary string prints as its raw bytes, which are text when UTF-8.
    row("BIT(8)", "b'01000001'", "A");
    row("BIT(1)", "b'1'", "\x01");
    row("VARBINARY(8)", "0xC3A9", "\xC3\xA9");
    // Other bytes never pass for text.
    const QString notUtf8 = QStringLiteral("The id in row %1 of the result is not UTF-8 text; "
                                           "select it as text, for instance with hex(column).");
    rows("BIT(8)", {"b'10000000'"}, {"\x80"}, notUtf8.arg(1));
    rows("BINARY(4)", {"0x80FF0001"}, {QByteArray("\x80\xFF\x00\x01", 4)}, notUtf8.arg(1));
    rows("VARBINARY(8)", {"'ok'", "0xC328"}, {"ok", "\xC3\x28"}, notUtf8.arg(2));
    rows("BLOB", {"0xFFFE00"}, {QByteArray("\xFF\xFE\x00", 3)}, notUtf8.arg(1));
    rows("POINT", {"point(1, 2)"},
         {QByteArray(4, '\0') + QByteArray::fromHex("0101000000000000000000f03f0000000000000040")},
         notUtf8.arg(1));
    row("ENUM('a', 'it''s `x`')", "'it''s `x`'", "it's `x`");
    row("JSON", R"('{"a": [1, "x\\"y"], "b": null}')", R"({"a": [1, "x\"y"], "b": null})");
    // 200,000 bytes of one-, two-, three- and four-byte characters.
    const char *longText = "repeat('\\'ü€😀', 20000)";
    const QByteArray longPrinted = QString("'ü€😀").repeated(20000).toUtf8();
    row("LONGTEXT", longText, longPrinted);
    rows("LONGTEXT", {longText}, {longPrinted}, {}, true);
    row("INT", "NULL", std::nullopt);
}

// Each value of a list's select as the server writes it, whatever its type:
// as the id and the text of a row, bound for a second list's select, and
// into the table by the export; or, where it is no text, nothing and a
// message.
void TestMySqlWindow::columnTypes()
{
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(Printed, printed);
    QFETCH(QString, refusal);
    QFETCH(bool, capped);
    QVERIFY(m_db->exec("drop table if exists `ty``ped`"));
    QVERIFY(m_db->createTable("ty`ped", "n int auto_increment primary key, `v``al 'x'` " + type));
    QVERIFY(m_db->exec("insert into `ty``ped` (`v``al 'x'`) values (" +
                       values.join(QStringLiteral("), (")) + ")"));
    QByteArrayList lines;
    QStringList texts;
    for (const std::optional<QByteArray> &value : printed) {
        lines.append(value.value_or("NULL"));
        texts.append(QString::fromUtf8(value.value_or(QByteArray())));
    }
    QCOMPARE(m_db->clientPrints("select `v``al 'x'` from `ty``ped` order by n"), lines.join('\n'));

    // A result gets room for the values that it holds, never for all that its
    // columns could hold (4 GiB for a LONGTEXT).
    std::optional<TestSupport::AddressSpaceCap> cap;
    if (capped) {
        SKIP_UNDER_ADDRESS_SANITIZER();
        cap.emplace(quint64(1) << 30);
        QVERIFY(cap->isSet());
    }
    app().setMySql(m_db->settings(wideEvents));
    app().MySQLmatch = mappingWith(
        {"Value", "select `v``al 'x'` as id, `v``al 'x'` as text from `ty``ped` order by n",
         "Found",
         "select `v``al 'x'` as id, 'found' as text from `ty``ped` where concat(`v``al 'x'`) = "
         "%F1%",
         "", ""});
    // The last row is chosen; the second list finds its row by the text bound.
    const bool offered = refusal.isEmpty();
    const bool stored = offered && printed.last();
    const QStringList messages = pressExport([&](wMySQL *window) {
        QStringList rows;
        for (const QString &text : texts)
            rows.append(text + QStringLiteral(" - ") + text);
        if (offered)
            rows.first() = u'[' + rows.first() + u']';
        QCOMPARE(shown(window->MySQLExtraF1(), window->MySQLExtraPopup1()),
                 QStringLiteral("Value: ") + (offered ? rows.join(QStringLiteral(" | ")) : ""));
        window->MySQLExtraPopup1()->setCurrentIndex(window->MySQLExtraPopup1()->count() - 1);
        QCOMPARE(shown(window->MySQLExtraF2(), window->MySQLExtraPopup2()),
                 !offered ? QStringLiteral("Untitled: ")
                 : stored ? QStringLiteral("Found: [%1 - found]").arg(texts.last())
                          : QStringLiteral("Found: "));
        window->btnExportMySQL()->click();
    });
    cap.reset();
    QStringList expected = {"Export to MySQL successful!"};
    if (!offered)
        expected.prepend(QStringLiteral("Error getting data 1: ") + refusal);
    QCOMPARE(messages, expected);
    // Neither replaced bytes nor another row's value in the settings or the table.
    const QString chosen = stored ? texts.last() : QString();
    QCOMPARE(MatchEntry::parse(app().MySQLmatch[MatchExtraField1]).chosenValue(), chosen);
    QCOMPARE(MatchEntry::parse(app().MySQLmatch[MatchExtraField2]).chosenValue(), chosen);
    const QString inTable = stored ? chosen : QStringLiteral("\\N");
    QCOMPARE(m_db->texts(wideEvents, {"building", "room"}, "n"),
             (QList<QStringList>{{inTable, inTable}, {inTable, inTable}}));
    QVERIFY(m_db->exec("delete from " + quotedIdentifier(wideEvents)));
}

void TestMySqlWindow::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestMySqlWindow::closing()
{
    QFETCH(QString, how);
    QStringList mapping = mappingWith({"Building", buildings, "Room", rooms, "Desk", desks});
    mapping[MatchExtraField1] += QStringLiteral(":earlier:kept");
    app().MySQLmatch = mapping;

    const QStringList messages = pressExport([&](wMySQL *window) {
        window->MySQLExtraPopup1()->setCurrentIndex(1);
        if (how == u"cancel")
            window->btnPrefCancel()->click();
        else if (how == u"escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
        QVERIFY(window->isHidden());
    });
    QCOMPARE(messages, QStringList());
    QCOMPARE(app().MySQLmatch, mapping);
    QCOMPARE(m_db->texts("events", {"title"}, "n"), QList<QStringList>());
}

ORVANEL_APP_TEST_MAIN(TestMySqlWindow)
#include "tst_mysql_window.moc"
