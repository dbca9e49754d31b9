/*
 * Tests the export of an event list to a MySQL table. Each case reads calendar text into an
 * EventListModel through fill(), builds the stored mapping entries with mapping(), and calls
 * exportToMySql. It then reads the table back through the TestDatabase in m_db and compares both
 * the returned message and the rows. init() creates that TestDatabase only when a server is found,
 * and every case that touches the server starts with SKIP_WITHOUT_MYSQL, so guard() alone runs
 * without one. cleanup() then requires that no Qt SQL connection is left behind.
 */
#include "EventListModel.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "MatchEntry.h"
#include "MySqlConnection.h"
#include "MySqlExport.h"
#include "MySqlIdentifier.h"
#include "TestMySql.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>

using Mapping = QMap<int, QString>;
using Rows = QList<QStringList>;

namespace {

// These are the exact texts exportToMySql returns when every row went in, and when the mapping
// gives it nothing to insert. The cases compare against them verbatim, so a change of wording must
// be made here too.
const QString successful = QStringLiteral("Export to MySQL successful!");
const QString unsuccessful =
    QStringLiteral("Export to MySQL unsuccessful!. Please check field mappings.");

// Five events in file order: joined texts, an event without an end, hours
// that are no whole hundredths in floating point, and 10,000 hours.
const char calendar[] = "BEGIN:VCALENDAR\n"
                        "BEGIN:VEVENT\n"
                        "DTSTART:20240515T143000\nDTEND:20240515T160000\n"
                        "SUMMARY:Meeting\nDESCRIPTION:Room 4\n"
                        "END:VEVENT\n"
                        "BEGIN:VEVENT\n"
                        "DTSTART:20240516T090000\nDTEND:20240516T091500\n"
                        "SUMMARY:Call\n"
                        "END:VEVENT\n"
                        "BEGIN:VEVENT\n"
                        "DTSTART:20240517T080000\n"
                        "SUMMARY:Note\nDESCRIPTION:no end\n"
                        "END:VEVENT\n"
                        "BEGIN:VEVENT\n"
                        "DTSTART:20240518T100000\nDTEND:20240518T103400\n"
                        "SUMMARY:Short\n"
                        "END:VEVENT\n"
                        "BEGIN:VEVENT\n"
                        "DTSTART:20240501T000000\nDTEND:20250621T160000\n"
                        "SUMMARY:Long\n"
                        "END:VEVENT\n"
                        "END:VCALENDAR\n";

// Builds a column status list of EventColumnCount entries: 0 for hidden and 1 for each listed
// column. For example, flags({Summary}) hides every column but Summary. A duplicate in shown just
// sets the same 1 again.
QList<qint64> flags(const QList<int> &shown)
{
    QList<qint64> status(EventColumnCount, 0);
    for (int column : shown)
        status[column] = 1;
    return status;
}

// The mapping entries as stored: start values, then `entries` by index.
QStringList mapping(const Mapping &entries)
{
    QStringList stored;
    // The list starts from the start values, so every key in entries must be an index they already
    // hold, since QStringList::operator[] does not grow the list.
    applyMatchStartValues(stored);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        stored[it.key()] = it.value();
    return stored;
}

// Feeds the calendar bytes to a KeptLinesReader and builds the event list for a request named
// work.ics with the given column flags and separator. It then hands that list to the model.
// colStatus decides which event columns the model shows, and separator is the one the list writes
// hours with.
void fill(EventListModel &model, const QByteArray &ics, const QList<qint64> &colStatus,
          const QString &separator)
{
    KeptLinesReader reader;
    reader.append(ics);
    ListRequest request = ListRequest::everything(QStringLiteral("work.ics"));
    request.colStatus = colStatus;
    request.separator = separator;
    model.setList(buildEventList(request, reader.finish()));
}

// Put before the columns of most tables here, so that reading with texts(..., "id") returns rows
// in the order the export inserted them.
const QString withId = QStringLiteral("id INT AUTO_INCREMENT PRIMARY KEY, ");

} // namespace

// Each slot with a _data twin runs once for each row that twin adds, and QTest calls init() before
// and cleanup() after each of these runs.
class TestMySqlExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void guard_data();
    void guard();
    void rows_data();
    void rows();
    void sameDateTimeInEveryLocale();
    void momentsAsText();
    void daylightSavingChanges();
    void stopsAtTheFirstFailingInsert_data();
    void stopsAtTheFirstFailingInsert();
    void connectionFails_data();
    void connectionFails();
    void hostileNamesAndValues();
    void serverUndoesTheWholeExport();

private:
    // Empty when no MySQL server is found, so SKIP_WITHOUT_MYSQL must come before any use of it.
    std::optional<TestDatabase> m_db;
};

void TestMySqlExport::init()
{
    // Emplaced anew for every test function and data row, and reset in cleanup(), so no case sees
    // the previous case's object.
    if (TestMySql::server())
        m_db.emplace();
}

void TestMySqlExport::cleanup()
{
    m_db.reset();
    // The names are read after the reset, so TestDatabase's own connection is gone by then. Any
    // name still listed belongs to a connection that was never removed from QSqlDatabase.
    QStringList left = QSqlDatabase::connectionNames();
    QCOMPARE(left, QStringList());
}

void TestMySqlExport::guard_data()
{
    // Each row holds the column flags, the mapping entries, and whether checkShownColumns must
    // refuse because a mapped event column is hidden.
    QTest::addColumn<QList<qint64>>("colStatus");
    QTest::addColumn<Mapping>("entries");
    QTest::addColumn<bool>("refused");

    const QList<qint64> all(EventColumnCount, 1);
    QList<qint64> noDescription = all;
    noDescription[Description] = 0;
    QTest::newRow("mapped and shown") << all << Mapping{{Description, "2:notes (text)"}} << false;
    QTest::newRow("mapped but hidden")
        << noDescription << Mapping{{Summary, "1:title (text)"}, {Description, "2:notes (text)"}}
        << true;
    QTest::newRow("hidden, not mapped")
        << noDescription << Mapping{{Summary, "1:title (text)"}} << false;
    // An entry led by -1, a typed name, does not count as mapped, so hiding its column refuses
    // nothing.
    QTest::newRow("hidden, a typed name only")
        << noDescription << Mapping{{Description, "-1:notes"}} << false;
    QList<qint64> odd = all;
    odd[Description] = 2;
    // A flag of 2 counts as shown and a flag of -1 as hidden, so the check is not a plain test for
    // nonzero.
    QTest::newRow("a flag of 2 is shown")
        << odd << Mapping{{Description, "2:notes (text)"}} << false;
    odd[Description] = -1;
    QTest::newRow("a flag of -1 is hidden")
        << odd << Mapping{{Description, "2:notes (text)"}} << true;
    // flags({Summary}) hides both FromDate and Hours, and the mapping names each in turn.
    QTest::newRow("\"From date\" mapped but hidden, from a stored entry")
        << flags({Summary}) << Mapping{{FromDate, "1:day (text)"}} << true;
    QTest::newRow("\"Hours\", the last column, mapped but hidden")
        << flags({Summary}) << Mapping{{Hours, "1:hours (decimal(10,2))"}} << true;
    // MatchHoursUnit lies past the event columns, so no flag hides it and no refusal follows.
    QTest::newRow("entries past 10 are not columns")
        << flags({Summary}) << Mapping{{MatchHoursUnit, "1:unit (text):h"}} << false;
}

void TestMySqlExport::guard()
{
    QFETCH(QList<qint64>, colStatus);
    QFETCH(Mapping, entries);
    QFETCH(bool, refused);
    // An empty result lets the export go on. A refusal is one fixed text with error code 0.
    QCOMPARE(checkShownColumns(mapping(entries), colStatus),
             refused ? QStringLiteral("Export to MySQL error (0): not all columns for export "
                                      "are selected in the data window.")
                     : QString());
}

void TestMySqlExport::rows_data()
{
    // The columns are: flags, separator, mapping, table columns after the id, the expected
    // message, the columns read back in id order, and the expected rows. The texts helper reports
    // NULL as \N, as the event without an end shows.
    QTest::addColumn<QList<qint64>>("colStatus");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Mapping>("entries");
    QTest::addColumn<QString>("table"); // the columns after the id
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("read"); // columns read back
    QTest::addColumn<Rows>("rows");

    const QList<qint64> all(EventColumnCount, 1);
    const QString text = QStringLiteral("title TEXT, notes TEXT");
    const Mapping title{{Summary, "1:title (text)"}};
    // Each summary with `value` beside it.
    const auto titlesWith = [](const QString &value) {
        Rows rows;
        for (const char *title : {"Meeting", "Call", "Note", "Short", "Long"})
            rows.append({title, value});
        return rows;
    };

    // With nothing mapped, the export answers with the unsuccessful message and the table stays
    // empty.
    QTest::newRow("no mapped column")
        << all << "," << Mapping{} << text << unsuccessful << QStringList{"title"} << Rows{};
    // -1 marks a typed name and 0 the empty chooser row, and neither counts as a mapped column.
    QTest::newRow("typed names and the empty row map nothing")
        << all << "," << Mapping{{Summary, "-1:title"}, {Description, "0:"}} << text << unsuccessful
        << QStringList{"title"} << Rows{};
    // The hours unit and the extra fields only fill columns beside mapped event columns; on their
    // own they give nothing to insert.
    QTest::newRow("unit and extra fields alone insert nothing")
        << all << ","
        << Mapping{{MatchHoursUnit, "2:notes (text):h"}, {MatchExtraField1, "-1:notes:D:x:7"}}
        << text << unsuccessful << QStringList{"notes"} << Rows{};
    // notes is not mapped, so every row holds NULL there.
    QTest::newRow("one column") << all << "," << title << text << successful
                                << QStringList{"title", "notes"} << titlesWith("\\N");
    // Three event columns go to notes. The empty Location adds nothing, and Call has no
    // Description, so no separator is added and its row is just "Call".
    QTest::newRow("two event columns joined with \" | \"")
        << all << ","
        << Mapping{{Summary, "2:notes (text)"},
                   {Description, "2:notes (text)"},
                   {Location, "2:notes (text)"}}
        << text << successful << QStringList{"notes"}
        << Rows{{"Meeting | Room 4"}, {"Call"}, {"Note | no end"}, {"Short"}, {"Long"}};
    // The unit text Hrs goes into title in place of the summary. Description stays mapped, so an
    // event without one gets an empty text rather than the NULL an unmapped column gets.
    QTest::newRow("the unit replaces a mapped column")
        << all << ","
        << Mapping{{Summary, "1:title (text)"},
                   {Description, "2:notes (text)"},
                   {MatchHoursUnit, "1:title (text):Hrs"}}
        << text << successful << QStringList{"title", "notes"}
        << Rows{{"Hrs", "Room 4"}, {"Hrs", ""}, {"Hrs", "no end"}, {"Hrs", ""}, {"Hrs", ""}};
    // The value after the fourth colon, here abc and 12, is written to every row whatever number
    // leads the entry, -1 or 3.
    QTest::newRow("extra fields with a chosen value, whatever their row")
        << all << ","
        << Mapping{{Summary, "1:title (text)"},
                   {MatchExtraField1, "-1:notes:Tag:static:abc"},
                   {MatchExtraField2, "3:project (int(11)):P:select id, text from p:12::"}}
        << text + QStringLiteral(", project INT") << successful
        << QStringList{"title", "notes", "project"}
        << Rows{{"Meeting", "abc", "12"},
                {"Call", "abc", "12"},
                {"Note", "abc", "12"},
                {"Short", "abc", "12"},
                {"Long", "abc", "12"}};
    // An empty or missing value leaves notes NULL. An entry with row 0 names no column, so 99 is
    // written nowhere.
    QTest::newRow("extra fields without a chosen value, or without a column")
        << all << ","
        << Mapping{{Summary, "1:title (text)"},
                   {MatchExtraField1, "1:notes (text):Tag:static::"},
                   {MatchExtraField2, "1:notes (text):Tag:static"},
                   {MatchExtraField3, "0::Tag:static:99"}}
        << text << successful << QStringList{"title", "notes"} << titlesWith("\\N");
    // Fields 1 and 3 both target notes, and the later one, "last", is what lands in each of the
    // five rows.
    QTest::newRow("a later extra field wins")
        << all << ","
        << Mapping{{Summary, "1:title (text)"},
                   {MatchExtraField1, "1:notes (text):A:x:first"},
                   {MatchExtraField3, "1:notes (text):C:x:last"}}
        << text << successful << QStringList{"notes"} << Rows(5, QStringList{"last"});

    const QString numbers = QStringLiteral("hours DECIMAL(10,2), whole INT, ends DATETIME");
    const Mapping hours{{Hours, "1:hours (decimal(10,2))"}, {EndAt, "3:ends (datetime)"}};
    // Hours are end minus start. 14:30 to 16:00 gives 1.50. 10:00 to 10:34 gives 34/60 = 0.566…,
    // stored as 0.57. 2024-05-01 00:00 to 2025-06-21 16:00 is 416 days and 16 hours, which is
    // 10000.00. The event without an end gets NULL in both columns.
    const Rows decimal{{"1.50", "2024-05-15 16:00:00"},
                       {"0.25", "2024-05-16 09:15:00"},
                       {"\\N", "\\N"},
                       {"0.57", "2024-05-18 10:34:00"},
                       {"10000.00", "2025-06-21 16:00:00"}};
    // Both separators give the same rows, so the list's separator never reaches the SQL value.
    QTest::newRow("hours with \",\", no end as NULL")
        << all << "," << hours << numbers << successful << QStringList{"hours", "ends"} << decimal;
    QTest::newRow("hours with \".\", no end as NULL")
        << all << "." << hours << numbers << successful << QStringList{"hours", "ends"} << decimal;
    // With implicit decimals at 1, hours go out in hundredths: 1.50 becomes 150 and 10000.00
    // becomes 1000000, which fits the INT column.
    for (const char *separator : {",", "."}) {
        QTest::addRow("implicit decimals with \"%s\"", separator)
            << all << separator
            << Mapping{{Hours, "2:whole (int(11))"}, {MatchImplicitDecimals, "1"}} << numbers
            << successful << QStringList{"whole"}
            << Rows{{"150"}, {"25"}, {"\\N"}, {"57"}, {"1000000"}};
    }
    // Any other setting, here 0, keeps the decimal form.
    QTest::newRow("implicit decimals only for \"1\"")
        << all << "," << Mapping{{Hours, "1:hours (decimal(10,2))"}, {MatchImplicitDecimals, "0"}}
        << numbers << successful << QStringList{"hours"}
        << Rows{{"1.50"}, {"0.25"}, {"\\N"}, {"0.57"}, {"10000.00"}};
    // Only four columns show, yet Summary and Hours still land by their event column, not by their
    // position in the list.
    QTest::newRow("hidden columns do not shift the pairing")
        << flags({LineNo, StartAt, Summary, Hours}) << ","
        << Mapping{{Summary, "1:title (text)"}, {Hours, "2:notes (text)"}} << text << successful
        << QStringList{"title", "notes"}
        << Rows{{"Meeting", "1.50"},
                {"Call", "0.25"},
                {"Note", "\\N"},
                {"Short", "0.57"},
                {"Long", "10000.00"}};
    QList<qint64> two = flags({LineNo, Summary, Hours});
    two[LineNo] = 2;
    // LineNo, flagged 2, still counts as shown and goes out in the list's four-digit form, 0001 to
    // 0005.
    QTest::newRow("a flag of 2 counts as shown")
        << two << "," << Mapping{{LineNo, "1:title (text)"}, {Summary, "2:notes (text)"}} << text
        << successful << QStringList{"title", "notes"}
        << Rows{{"0001", "Meeting"},
                {"0002", "Call"},
                {"0003", "Note"},
                {"0004", "Short"},
                {"0005", "Long"}};
    // The server's own error text is passed on, together with the list row the export stopped at.
    // The table stays empty.
    QTest::newRow("a column that does not exist")
        << all << "," << Mapping{{Summary, "1:missing (text)"}} << text
        << "Export to MySQL error (2): Unknown column 'missing' in 'INSERT INTO'. The export "
           "stopped at row 1 of the list. No row was kept."
        << QStringList{"title"} << Rows{};
    // %1 is the test database's name, which rows() fills in before comparing.
    QTest::newRow("a value the column refuses")
        << all << "," << Mapping{{Summary, "1:whole (int(11))"}} << numbers
        << "Export to MySQL error (2): Incorrect integer value: 'Meeting' for column "
           "`%1`.`t`.`whole` at row 1. The export stopped at row 1 of the list. No row was kept."
        << QStringList{"whole"} << Rows{};
}

void TestMySqlExport::rows()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(QList<qint64>, colStatus);
    QFETCH(QString, separator);
    QFETCH(Mapping, entries);
    QFETCH(QString, table);
    QFETCH(QString, message);
    QFETCH(QStringList, read);
    QFETCH(Rows, rows);

    // Table t always gets the id first, and every case reads the same five-event calendar.
    QVERIFY(m_db->createTable("t", withId + table));
    EventListModel list;
    fill(list, calendar, colStatus, separator);
    QCOMPARE(exportToMySql(m_db->settings("t"), mapping(entries), list),
             message.contains(u"%1") ? message.arg(m_db->name()) : message);
    QCOMPARE(m_db->texts("t", read, "id"), rows);
}

void TestMySqlExport::sameDateTimeInEveryLocale()
{
    SKIP_WITHOUT_MYSQL();
    QVERIFY(m_db->createTable("t", withId + "starts DATETIME, ends DATETIME, day TEXT"));
    EventListModel list;
    fill(list, calendar, flags({StartAt, EndAt, Summary}), ",");
    // The list shows the locale's short time; the table gets the moment.
    const QString shown = list.cell(0, 0);
    // A short time format with an AM/PM marker (the pattern letter a or A) shows 2:30 PM; any
    // other shows the 24-hour 14:30.
    if (QLocale::system().timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive))
        QVERIFY2(shown.startsWith(u"2024-05-15 2:30") && shown.endsWith(u"PM"), qPrintable(shown));
    else
        QCOMPARE(shown, QStringLiteral("2024-05-15 14:30"));

    const Mapping entries{{StartAt, "1:starts (datetime)"}, {EndAt, "2:ends (datetime)"}};
    // Start and end go out as full DATETIME values whatever the list shows, and the missing end
    // goes out as NULL.
    QCOMPARE(exportToMySql(m_db->settings("t"), mapping(entries), list), successful);
    QCOMPARE(m_db->texts("t", {"starts", "ends"}, "id"),
             (Rows{{"2024-05-15 14:30:00", "2024-05-15 16:00:00"},
                   {"2024-05-16 09:00:00", "2024-05-16 09:15:00"},
                   {"2024-05-17 08:00:00", "\\N"},
                   {"2024-05-18 10:00:00", "2024-05-18 10:34:00"},
                   {"2024-05-01 00:00:00", "2025-06-21 16:00:00"}}));
    // The list's order is the table's: sorted by summary.
    QVERIFY(m_db->exec("DELETE FROM t"));
    // Column 2 of the list is Summary, shown after StartAt and EndAt. Sorting gives Call, Long,
    // Meeting, Note, Short, and the starts below follow that order.
    list.sort(2);
    QCOMPARE(exportToMySql(m_db->settings("t"), mapping(entries), list), successful);
    QCOMPARE(m_db->texts("t", {"starts"}, "id"), (Rows{{"2024-05-16 09:00:00"},
                                                       {"2024-05-01 00:00:00"},
                                                       {"2024-05-15 14:30:00"},
                                                       {"2024-05-17 08:00:00"},
                                                       {"2024-05-18 10:00:00"}}));
}

// A text column shows the moment as sent: every field with its leading zero,
// the seconds dropped as the list drops them.
void TestMySqlExport::momentsAsText()
{
    SKIP_WITHOUT_MYSQL();
    QVERIFY(m_db->createTable("t", withId + "starts TEXT, ends VARCHAR(40)"));
    const QByteArray ics = "BEGIN:VCALENDAR\n"
                           "BEGIN:VEVENT\nDTSTART:20240516T090000\nDTEND:20240516T091500\n"
                           "END:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240515T143045\nDTEND:20240515T160059\n"
                           "END:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240101T000509\nEND:VEVENT\n"
                           "END:VCALENDAR\n";
    EventListModel list;
    // The calendar's seconds 14:30:45, 16:00:59 and 00:05:09 arrive as 14:30:00, 16:00:00 and
    // 00:05:00. The third event has no end, so its ends value is NULL.
    fill(list, ics, flags({StartAt, EndAt}), ",");
    const Mapping entries{{StartAt, "1:starts (text)"}, {EndAt, "2:ends (varchar(40))"}};
    QCOMPARE(exportToMySql(m_db->settings("t"), mapping(entries), list), successful);
    QCOMPARE(m_db->texts("t", {"starts", "ends"}, "id"),
             (Rows{{"2024-05-16 09:00:00", "2024-05-16 09:15:00"},
                   {"2024-05-15 14:30:00", "2024-05-15 16:00:00"},
                   {"2024-01-01 00:05:00", "\\N"}}));
}

void TestMySqlExport::daylightSavingChanges()
{
    SKIP_WITHOUT_MYSQL();
    QVERIFY(m_db->createTable("t", withId + "starts DATETIME"));
    // 02:30 comes twice on 27 October in Berlin and not at all on 31 March,
    // where the list shows it an hour later.
    const QByteArray ics = "BEGIN:VCALENDAR\n"
                           "BEGIN:VEVENT\nDTSTART:20241027T023000\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240331T023000\nEND:VEVENT\n"
                           "END:VCALENDAR\n";
    EventListModel list;
    fill(list, ics, flags({StartAt}), ",");
    QCOMPARE(exportToMySql(m_db->settings("t"), mapping({{StartAt, "1:starts (datetime)"}}), list),
             successful);
    // The shift shows only with TZ set to Europe/Berlin. In any other zone, both times go out as
    // written, and the repeated 02:30 of 27 October stays 02:30 in either case.
    const bool berlin = qEnvironmentVariable("TZ") == u"Europe/Berlin";
    QCOMPARE(
        m_db->texts("t", {"starts"}, "id"),
        (Rows{{"2024-10-27 02:30:00"}, {berlin ? "2024-03-31 03:30:00" : "2024-03-31 02:30:00"}}));
    // The list's short format may or may not pad the hour, so both forms are accepted.
    QVERIFY(list.cell(1, 0).startsWith(berlin ? u"2024-03-31 3:30" : u"2024-03-31 2:30") ||
            list.cell(1, 0).startsWith(berlin ? u"2024-03-31 03:30" : u"2024-03-31 02:30"));
}

void TestMySqlExport::stopsAtTheFirstFailingInsert_data()
{
    // Both engines must end the same way: the rows before the failing one stay in the table.
    QTest::addColumn<QString>("engine");
    QTest::newRow("transactional table") << "InnoDB";
    QTest::newRow("table without transactions") << "MyISAM";
}

void TestMySqlExport::stopsAtTheFirstFailingInsert()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(QString, engine);
    // title is UNIQUE, so the second A, row 3 of the list, fails and C in row 4 is never sent.
    QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                                      "title VARCHAR(20) UNIQUE, tries INT) ENGINE=") +
                       engine));
    const QByteArray ics = "BEGIN:VCALENDAR\n"
                           "BEGIN:VEVENT\nDTSTART:20240501T090000\nSUMMARY:A\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240502T090000\nSUMMARY:B\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240503T090000\nSUMMARY:A\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240504T090000\nSUMMARY:C\nEND:VEVENT\n"
                           "END:VCALENDAR\n";
    EventListModel list;
    fill(list, ics, flags({Summary}), ",");
    QCOMPARE(
        exportToMySql(m_db->settings("t"), mapping({{Summary, "1:title (varchar(20))"}}), list),
        QStringLiteral("Export to MySQL error (2): Duplicate entry 'A' for key 'title'. The "
                       "export stopped at row 3 of the list. Rows 1 to 2 stay in the table."));
    // The rows before the failure stay; no later row was tried (its id was
    // never taken).
    QCOMPARE(m_db->texts("t", {"id", "title"}, "id"), (Rows{{"1", "A"}, {"2", "B"}}));
    // The test's own connection can still insert after the failed export, and the new row sorts
    // last by id.
    QVERIFY(m_db->exec("INSERT INTO t (title) VALUES ('D')"));
    QCOMPARE(m_db->texts("t", {"title"}, "id").constLast(), QStringList{"D"});
}

void TestMySqlExport::connectionFails_data()
{
    QTest::addColumn<QString>("port"); // empty: the server's
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << ""
                                    << "wrong"
                                    << "Export to MySQL error (1): Access denied for user";
    // Out-of-range ports get their own message, which names the value read and the range 1 to
    // 65535.
    QTest::newRow("port 0 is never tried")
        << "0"
        << ""
        << "Export to MySQL error (1): The port of the MySQL server must be a number from 1 to "
           "65535; it reads as 0.";
    QTest::newRow("port -1 is never tried")
        << "-1"
        << ""
        << "Export to MySQL error (1): The port of the MySQL server must be a number from 1 to "
           "65535; it reads as -1.";
}

void TestMySqlExport::connectionFails()
{
    SKIP_WITHOUT_MYSQL();
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QVERIFY(m_db->createTable("t", withId + "title TEXT"));
    // settings starts from the working connection. Only a non-empty port or password from the row
    // replaces its value.
    MySqlSettings settings = m_db->settings("t");
    if (!port.isEmpty())
        settings.port = port;
    if (!password.isEmpty())
        settings.password = password;
    EventListModel list;
    fill(list, calendar, flags({Summary}), ",");
    const QString result = exportToMySql(settings, mapping({{Summary, "1:title (text)"}}), list);
    // Only the start of the message is compared, since the rest of the server's text may vary.
    QVERIFY2(result.startsWith(message), qPrintable(result));
    // A failed connection leaves the table untouched and empty.
    QCOMPARE(m_db->texts("t", {"title"}, "id"), Rows{});
}

void TestMySqlExport::hostileNamesAndValues()
{
    SKIP_WITHOUT_MYSQL();
    // The table name holds a space, a hyphen, a back-tick, a dot and single quotes. The column
    // names hold a back-tick (doubled when quoted), a colon and a question mark.
    const QString table = QStringLiteral("my t-1`x.y 'q'");
    QVERIFY(m_db->createTable(table, withId + "`c``ol` TEXT, `a:b` TEXT, `?` TEXT"));

    // A list as the main window's model answers it: summaries, descriptions
    // and locations.
    const QStringList values = {
        "it's \"quoted\"",
        "back\\slash \\' \\\\ \\0 \\n",
        "line\nbreak\r\nand\rmore",
        QString::fromUtf8("emoji 😀🗓 and é, 日本"),
        QString::fromUtf8("\x01\x02\x1f\x7f binary-looking \xef\xbf\xbd 0xDEADBEEF"),
        "placeholders ? :name :1 %F1% '%F2%' $1",
        R"(where text = 'it\'s :x' -- it's /* ' */ ? ':name')",
        "'); DROP TABLE t; --",
        "` back-tick ``",
        "",
    };
    QStandardItemModel list(int(values.size()), 3);
    const int shows[] = {Summary, Description, Location};
    // Each header holds its event column under EventColumnRole. Nothing else ties these three
    // model columns to Summary, Description and Location.
    for (int column = 0; column < 3; ++column)
        list.setHeaderData(column, Qt::Horizontal, shows[column], EventColumnRole);
    // Row r holds values r, r+1 and r+2 (mod 10), so every value, the empty one included, passes
    // through every column.
    for (int row = 0; row < values.size(); ++row) {
        list.setData(list.index(row, 0), values[row]);
        list.setData(list.index(row, 1), values[(row + 1) % values.size()]);
        list.setData(list.index(row, 2), values[(row + 2) % values.size()]);
    }
    // chooser builds the stored entry text for each odd column name, so mapping() gets entries in
    // the stored form.
    const Mapping entries{{Summary, MatchEntry::chooser(1, "c`ol (text)").text()},
                          {Description, MatchEntry::chooser(2, "a:b (text)").text()},
                          {Location, MatchEntry::chooser(3, "? (text)").text()}};
    QCOMPARE(exportToMySql(m_db->settings(table), mapping(entries), list), successful);

    // Byte for byte: the texts and their UTF-8 bytes.
    const QList<QVariantList> read =
        m_db->rows(QStringLiteral("SELECT `c``ol`, `a:b`, `?`, HEX(`c``ol`) FROM %1 ORDER BY id")
                       .arg(quotedIdentifier(table)));
    QCOMPARE(read.size(), values.size());
    for (int row = 0; row < values.size(); ++row) {
        QCOMPARE(read[row][0].toString(), values[row]);
        QCOMPARE(read[row][1].toString(), values[(row + 1) % values.size()]);
        QCOMPARE(read[row][2].toString(), values[(row + 2) % values.size()]);
        QCOMPARE(read[row][3].toByteArray(), values[row].toUtf8().toHex().toUpper());
        // The empty value in the last row must arrive as empty text, not NULL.
        QVERIFY(!read[row][0].isNull());
    }
}

// A second session makes the export the victim of a deadlock: the server then
// undoes the export's whole transaction, rows before the failure included.
void TestMySqlExport::serverUndoesTheWholeExport()
{
    SKIP_WITHOUT_MYSQL();
    // t has no id, so its rows are read back ordered by title. ballast gives the other session
    // extra work.
    QVERIFY(m_db->createTable("t", "title VARCHAR(20) PRIMARY KEY"));
    QVERIFY(m_db->createTable("ballast", "n INT"));
    const QByteArray ics = "BEGIN:VCALENDAR\n"
                           "BEGIN:VEVENT\nDTSTART:20240501T090000\nSUMMARY:A\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240502T090000\nSUMMARY:B\nEND:VEVENT\n"
                           "BEGIN:VEVENT\nDTSTART:20240503T090000\nSUMMARY:X\nEND:VEVENT\n"
                           "END:VCALENDAR\n";
    EventListModel list;
    fill(list, ics, flags({Summary}), ",");

    // The other session opens its own MySqlConnection with the same settings. Its errors collect
    // in otherError, which is read only after wait().
    const MySqlSettings settings = m_db->settings("t");
    QString otherError;
    QSemaphore holdsX;
    QThread *other = QThread::create([settings, &otherError, &holdsX] {
        MySqlConnection connection(settings);
        if (!connection.isOpen())
            otherError = connection.errorText();
        QSqlQuery query(connection.database());
        const auto run = [&](const QString &sql) {
            if (!query.exec(sql))
                otherError += sql + u' ' + query.lastError().text() + u'\n';
        };
        // Reads the export's rows before they are committed.
        run("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
        run("START TRANSACTION");
        // Heavier than the export, so that the server picks the export.
        run("INSERT INTO ballast SELECT seq FROM seq_1_to_1000");
        // Takes the lock on X before the export starts; the release below lets the main thread go
        // on.
        run("INSERT INTO t VALUES ('X')");
        holdsX.release();
        // Once the export has inserted 'B', it goes on to 'X' and waits
        // for this session; this session waits for its 'A': a deadlock.
        for (int i = 0; i < 3000 && otherError.isEmpty(); ++i) {
            run("SELECT COUNT(*) FROM t WHERE title = 'B'");
            if (query.next() && query.value(0).toInt() > 0)
                break;
            QThread::msleep(10);
        }
        // Blocks on the export's lock on A until the server ends the deadlock. The ROLLBACK then
        // removes X and the ballast, so t can end empty.
        run("SELECT * FROM t WHERE title = 'A' FOR UPDATE");
        run("ROLLBACK");
    });
    other->start();
    // Waits until X is held, so the export's third insert is bound to block.
    holdsX.acquire();
    const QString result =
        exportToMySql(settings, mapping({{Summary, "1:title (varchar(20))"}}), list);
    // wait() also makes the thread's writes to otherError visible before they are read.
    QVERIFY(other->wait());
    delete other;
    QCOMPARE(otherError, QString());
    QVERIFY2(result.startsWith(QStringLiteral("Export to MySQL error (2): Deadlock")),
             qPrintable(result));
    QVERIFY2(result.endsWith(QStringLiteral(" No row was kept.")), qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral(". The export stopped at row 3 of the list. ")),
             qPrintable(result));
    // Even A and B, inserted before the failure, are gone.
    QCOMPARE(m_db->texts("t", {"title"}, "title"), Rows{});
}

QTEST_GUILESS_MAIN(TestMySqlExport)
#include "tst_mysql_export.moc"
