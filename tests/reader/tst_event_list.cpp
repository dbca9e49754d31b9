/*
 * Builds event lists from small calendars assembled in memory and checks what buildEventList makes
 * of them. It covers which VEVENT blocks become rows, which fall in the requested period, each
 * cell's text and sort number, the cut text shown for long cells and the column widths. It also
 * covers the result with no file, an empty file and a file changed on disk. calendar() and
 * vevent() write the CRLF text, listRequest turns a Request into a ListRequest, and listOf reads
 * the bytes through KeptLinesReader before building. The last three tests build through a
 * CalendarCache from real paths instead.
 */
#include "CalendarCache.h"
#include "EventList.h"
#include "ListRequest.h"
#include "Numbers.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// Every column index, in index order. listRequest indexes colStatus with each one, so all must be
// below EventColumnCount.
const QList<int> allColumns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

QByteArray calendar(const QByteArrayList &lines)
{
    // Lines are joined with CRLF and the text ends with one; an empty list leaves a blank line
    // between VERSION and END.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + lines.join("\r\n") + "\r\nEND:VCALENDAR\r\n";
}

QByteArrayList vevent(const QByteArray &start, const QByteArray &summary)
{
    return {"BEGIN:VEVENT", "DTSTART:" + start, "SUMMARY:" + summary, "END:VEVENT"};
}

// The default period, 1904-01-01 to 2099-12-31, takes in every event of the tests that set none;
// runningNumbers relies on 1900 lying outside it.
struct Request
{
    QList<int> shown = allColumns;
    QDate from{1904, 1, 1};
    QDate to{2099, 12, 31};
    QString separator = QStringLiteral(",");
};

ListRequest listRequest(const Request &options, const QString &file)
{
    ListRequest request;
    request.file = file;
    request.colStatus = QList<qint64>(EventColumnCount, 0);
    for (const int column : options.shown)
        request.colStatus[column] = 1;
    // The period covers whole days: from midnight of the first day to 23:59:59 of the last.
    request.dateFrom = Date(options.from.year(), options.from.month(), options.from.day(), 0, 0, 0);
    request.dateTo = Date(options.to.year(), options.to.month(), options.to.day(), 23, 59, 59);
    request.separator = options.separator;
    return request;
}

EventList listOf(const QByteArray &bytes, const Request &options = {})
{
    KeptLinesReader reader;
    reader.append(bytes);
    // The path is never opened here. Only its file name reaches the list's title, as shownColumns
    // checks with "work.ics".
    return buildEventList(listRequest(options, QStringLiteral("/tmp/work.ics")), reader.finish());
}

// Cells of a row are joined with '|', so an empty cell leaves two bars side by side, as in
// "0002||||".
QStringList rowsOf(const EventList &list)
{
    QStringList rows;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columns.size(); ++column)
            cells.append(list.cell(row, column));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

QString longDate(int year, int month, int day)
{
    return Date::longDate(QDate(year, month, day));
}

} // namespace

class TestEventList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walk_data();
    void walk();
    void period_data();
    void period();
    void cells_data();
    void cells();
    void runningNumbers();
    void shownCells_data();
    void shownCells();
    void cutTextsKeptPerCell();
    void widths_data();
    void widths();
    void shownColumns();
    void withoutFile_data();
    void withoutFile();
    void emptyFile();
    void rebuildFollowsFile();
};

void TestEventList::walk_data()
{
    // Rows as "Start at|Summary".
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("rows");
    const auto row = [](const char *name, const QByteArrayList &lines, const QStringList &rows) {
        QTest::newRow(name) << lines << rows;
    };
    const QByteArray day = "20240515T090000";
    const QString at = QStringLiteral("2024-05-15 09:00|");
    row("one event", vevent(day, "A"), {at + "A"});
    // Properties inside a VALARM are not the event's: the alarm's SUMMARY and its 2099 DTSTART
    // leave the row unchanged.
    row("alarm properties stay out",
        {"BEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:A", "BEGIN:VALARM", "SUMMARY:alarm",
         "DTSTART:20990101T000000", "END:VALARM", "END:VEVENT"},
        {at + "A"});
    // A second SUMMARY is appended to the first as its whole line, name included and without a
    // separator.
    row("two summaries join",
        {"BEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:A", "SUMMARY:B", "END:VEVENT"},
        {at + "ASUMMARY:B"});
    // A BEGIN:VEVENT inside an event drops what was read so far, so the row has the later start
    // and an empty summary.
    row("BEGIN:VEVENT again starts over",
        {"BEGIN:VEVENT", "DTSTART:20240101T080000", "SUMMARY:lost", "BEGIN:VEVENT",
         "DTSTART:" + day, "END:VEVENT"},
        {at});
    // An event still open when the calendar ends gives no row.
    row("last event without its end",
        vevent(day, "A") + QByteArrayList{"BEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:B"},
        {at + "A"});
    // END:VEVENT ends the event even while its VALARM is still open, so the next event is read
    // normally.
    row("event ends inside its alarm",
        QByteArrayList{"BEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:A", "BEGIN:VALARM",
                       "END:VEVENT"} +
            vevent(day, "B"),
        {at + "A", at + "B"});
    row("alarm outside an event",
        QByteArrayList{"BEGIN:VTODO", "BEGIN:VALARM", "END:VTODO"} + vevent(day, "A"), {at + "A"});
    row("markers in any case", {"begin:vevent", "DTSTART:" + day, "Summary:A", "End:VEvent"},
        {at + "A"});
    // END:VEVENT followed by a parameter is no end marker. A stays open until the next
    // BEGIN:VEVENT starts over, so only B is listed.
    row("marker with a parameter",
        QByteArrayList{"BEGIN:VEVENT", "DTSTART:" + day, "END:VEVENT;X=1"} + vevent(day, "B"),
        {at + "B"});
    // A line led by a space continues the line before, so " END:VEVENT" ends nothing and A is
    // dropped as above.
    row("marker in a continuation",
        QByteArrayList{"BEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:A", " END:VEVENT"} +
            vevent(day, "B"),
        {at + "B"});
    // Unlike a leading space, a leading tab and trailing spaces around a marker do not stop it
    // from counting.
    row("marker led by a tab", {"\tBEGIN:VEVENT", "DTSTART:" + day, "SUMMARY:A", "END:VEVENT   "},
        {at + "A"});
    // Only names beginning with DTSTART give the start. An event with no start gives no row, as do
    // the next two.
    row("DTSTAMP is no start", {"BEGIN:VEVENT", "DTSTAMP:" + day, "SUMMARY:A", "END:VEVENT"}, {});
    row("no start", {"BEGIN:VEVENT", "SUMMARY:A", "END:VEVENT"}, {});
    row("start without value", {"BEGIN:VEVENT", "DTSTART;VALUE=DATE:", "SUMMARY:A", "END:VEVENT"},
        {});
    row("time zone starts are outside events",
        QByteArrayList{"BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:STANDARD",
                       "DTSTART:19701025T030000", "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT",
                       "SUMMARY:A", "END:VEVENT"},
        {});
    // A later DTSTART replaces an earlier one, and its TZID parameter does not change the time
    // shown.
    row("the later start holds",
        {"BEGIN:VEVENT", "DTSTART:20240101T080000", "DTSTART;TZID=X:" + day, "END:VEVENT"}, {at});
    // Names match by their beginning: DTSTARTX and SUMMARYX;LANGUAGE=en count, while SUMMAR is too
    // short to.
    row("names by their beginning",
        {"BEGIN:VEVENT", "DTSTARTX:" + day, "SUMMARYX;LANGUAGE=en:A", "SUMMAR:Y", "SUMMAR:Y:Z",
         "END:VEVENT"},
        {at + "A"});
    row("lines outside events", QByteArrayList{"SUMMARY:calendar"} + vevent(day, "A"), {at + "A"});
}

void TestEventList::walk()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QStringList, rows);
    Request request;
    request.shown = {StartAt, Summary};
    QCOMPARE(rowsOf(listOf(calendar(lines), request)), rows);
}

void TestEventList::period_data()
{
    // The period runs from 1 May 2024 00:00:00 to 31 May 2024 23:59:59.
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("listed");
    const auto row = [](const char *name, const QByteArray &start, const QByteArray &end,
                        bool listed) {
        QByteArrayList lines{"BEGIN:VEVENT", start};
        if (!end.isEmpty())
            lines.append(end);
        lines.append("END:VEVENT");
        QTest::newRow(name) << lines << listed;
    };
    row("start at the first moment", "DTSTART:20240501T000000", "DTEND:20240501T010000", true);
    // An event is listed only when its start lies in the period, whatever its end.
    row("start a second before", "DTSTART:20240430T235959", "DTEND:20240501T010000", false);
    row("end at the last moment", "DTSTART:20240531T100000", "DTEND:20240531T235959", true);
    row("end a second after", "DTSTART:20240531T100000", "DTEND:20240601T000000", false);
    // A trailing Z causes no conversion: the time is compared as written.
    row("UTC time read as written", "DTSTART:20240501T000000Z", "DTEND:20240531T235959Z", true);
    row("UTC time a second before", "DTSTART:20240430T235959Z", "", false);
    // Without an end, or with an empty one, only the start is checked.
    row("no end, start on the last day", "DTSTART:20240531T235959", "", true);
    row("no end, start after the period", "DTSTART:20240601T000000", "", false);
    row("end without value, start after", "DTSTART:20240601T000000", "DTEND:", false);
    // For the period check, an all-day end date counts a day earlier. An end of 1 June fits a
    // period ending 31 May, while 2 June does not. A timed end at midnight is not moved.
    row("all-day on the last day", "DTSTART;VALUE=DATE:20240531", "DTEND;VALUE=DATE:20240601",
        true);
    row("all-day into the next period", "DTSTART;VALUE=DATE:20240531", "DTEND;VALUE=DATE:20240602",
        false);
    row("all-day on the first day", "DTSTART;VALUE=DATE:20240501", "DTEND;VALUE=DATE:20240502",
        true);
    row("timed start, all-day end", "DTSTART:20240531T090000", "DTEND;VALUE=DATE:20240601", true);
    row("timed end is not moved", "DTSTART:20240531T090000", "DTEND:20240601T000000", false);
    // An end before the start does not exclude the event, as both lie in the period.
    row("end before the start", "DTSTART:20240510T090000", "DTEND:20240509T090000", true);
}

void TestEventList::period()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, listed);
    Request request;
    request.from = QDate(2024, 5, 1);
    request.to = QDate(2024, 5, 31);
    QCOMPARE(listOf(calendar(lines), request).rowCount(), listed ? 1 : 0);
}

void TestEventList::cells_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("cells");
    const auto row = [](const char *name, const QByteArrayList &lines, const char *separator,
                        const QStringList &cells) {
        QTest::newRow(name) << lines << QString::fromLatin1(separator) << cells;
    };
    const QString may15 = longDate(2024, 5, 15);
    // Times are shown as written, whatever TZID or Z they carry, and without seconds. Hours come
    // out as 1,50, not 1,52, so the end's 59 seconds do not count, and ',' is the decimal mark. An
    // escaped comma becomes a comma in SUMMARY and an escaped break vanishes, while LOCATION turns
    // breaks into ", ". CATEGORIES keeps its text as written. Each attendee shows its CN, with the
    // EMAIL parameter in brackets when present.
    row("every property",
        {"DTSTART;TZID=Europe/Berlin:20240515T090000", "DTEND:20240515T103059Z",
         "SUMMARY:Team meeting\\, room 4\\nBring notes", "CATEGORIES:Work\\,Home",
         "DESCRIPTION:Agenda: budget", "LOCATION:Room 4\\nMain street",
         "ATTENDEE;CN=\"Ann Lee\";ROLE=REQ-PARTICIPANT;EMAIL=\"ann@x.org\":mailto:ann@x.org",
         "ATTENDEE;CN=Front desk:mailto:desk@x.org"},
        ",",
        {"0001", may15, "2024-05-15 09:00", may15, "2024-05-15 10:30",
         "Team meeting, room 4Bring notes", "Work\\,Home", "Agenda: budget", "Room 4, Main street",
         "Ann Lee (ann@x.org), Front desk", "1,50"});
    // An all-day date is placed at 12:00, so a one-day event runs from noon to noon and gives 24
    // hours.
    const QStringList allDay{"0001",
                             longDate(2024, 5, 15),
                             "2024-05-15 12:00",
                             longDate(2024, 5, 16),
                             "2024-05-16 12:00",
                             "",
                             "",
                             "",
                             "",
                             "",
                             "24,00"};
    row("all-day, comma", {"DTSTART;VALUE=DATE:20240515", "DTEND;VALUE=DATE:20240516"}, ",",
        allDay);
    QStringList allDayPoint = allDay;
    allDayPoint[Hours] = "24.00";
    row("all-day, point", {"DTSTART;VALUE=DATE:20240515", "DTEND;VALUE=DATE:20240516"}, ".",
        allDayPoint);
    const QStringList noEnd{"0001", may15, "2024-05-15 09:00", "", "", "", "", "", "", "", ""};
    row("no end", {"DTSTART:20240515T090000"}, ",", noEnd);
    // DTEND with no colon and no value counts as no end: the end cells and hours stay empty.
    row("end without value", {"DTSTART:20240515T090000", "DTEND"}, ",", noEnd);
    // Out-of-range months and days carry over. Month 00 of 2024 is December 2023, and day 32 of
    // January is 1 February. The 32 days between give 768 hours.
    row("month 00 and day 32 carry over", {"DTSTART:20240031T100000", "DTEND:20240132T100000"}, ".",
        {"0001", longDate(2023, 12, 31), "2023-12-31 10:00", longDate(2024, 2, 1),
         "2024-02-01 10:00", "", "", "", "", "", "768.00"});
    row("day 31 of April", {"DTSTART:20240431T100000"}, ".",
        {"0001", longDate(2024, 5, 1), "2024-05-01 10:00", "", "", "", "", "", "", "", ""});
    // An end before the start gives negative hours: minus one minute is -0.0167, shown as -0.02.
    row("end a minute before the start", {"DTSTART:20240515T090000", "DTEND:20240515T085900"}, ".",
        {"0001", may15, "2024-05-15 09:00", may15, "2024-05-15 08:59", "", "", "", "", "",
         "-0.02"});
}

void TestEventList::cells()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, separator);
    QFETCH(QStringList, cells);
    Request request;
    request.separator = separator;
    const EventList list = listOf(
        calendar(QByteArrayList{"BEGIN:VEVENT"} + lines + QByteArrayList{"END:VEVENT"}), request);
    QCOMPARE(rowsOf(list), QStringList{cells.join(u'|')});
}

void TestEventList::runningNumbers()
{
    // Events outside the period take no number: no gaps up to five digits.
    QByteArrayList lines;
    // 10,001 events are built. Event 4000 starts in 1900, outside the default period, which leaves
    // 10,000 rows.
    for (int i = 0; i <= 10000; ++i)
        lines += vevent(i == 4000 ? "19000101T000000" : "20240515T090000", QByteArray::number(i));
    Request request;
    request.shown = {LineNo, Summary};
    const EventList list = listOf(calendar(lines), request);
    QCOMPARE(list.rowCount(), 10000);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        // Line numbers have at least four digits: 1 shows as 0001, and 10000 keeps its five.
        QCOMPARE(list.cell(row, 0), zeroPadded(row + 1, 4));
        QCOMPARE(list.sortNumber(row, 0), double(row + 1));
    }
    QCOMPARE(list.cell(0, 0), "0001");
    QCOMPARE(list.cell(3999, 1), "3999");
    // Row 4000 holds event 4001, since the skipped event takes no number.
    QCOMPARE(list.cell(4000, 1), "4001");
    QCOMPARE(list.cell(9999, 0), "10000");
    QCOMPARE(list.widthsText, "56,50");
}

void TestEventList::shownCells_data()
{
    // The list shows a cell whole up to 1,000 characters; a longer one is
    // cut after 1,000 and ends in "…". The whole text stays the cell's.
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char *name, const QByteArrayList &lines, int column,
                        const QString &whole, const QString &shown) {
        QTest::newRow(name) << lines << column << whole << shown;
    };
    const QString thousand(1000, u'x');
    row("as long as shown", {"SUMMARY:" + QByteArray(1000, 'x')}, Summary, thousand, thousand);
    // One character over the limit: the first 1,000 are kept and "…" is added, while cell() keeps
    // all 1,001.
    row("one character more", {"SUMMARY:" + QByteArray(1001, 'x')}, Summary, thousand + u'x',
        thousand + u'…');
    const QString smiles = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(1000);
    // Each emoji is one character but two UTF-16 units. 'a' plus 999 emoji make the 1,000 kept
    // characters, that is 1 + 2 × 999 units.
    row("cut after whole characters, not UTF-16 units", {"DESCRIPTION:a" + smiles.toUtf8()},
        Description, u'a' + smiles, u'a' + smiles.first(2 * 999) + u'…');
    // The 600 escaped line breaks vanish, leaving exactly 1,000 characters, which are not cut.
    row("escapes removed before the cut",
        {"SUMMARY:" + QByteArray("\\n").repeated(600) + QByteArray(1000, 'y')}, Summary,
        QString(1000, u'y'), QString(1000, u'y'));
    // Each escaped break becomes ", ", so 500 of them make 1,500 characters; 334 repeats give
    // 1,002, enough to take the first 1,000.
    row("location with its commas", {"LOCATION:" + QByteArray("a\\n").repeated(500)}, Location,
        QStringLiteral("a, ").repeated(500),
        QStringLiteral("a, ").repeated(334).first(1000) + u'…');
    const QByteArray attendee = "ATTENDEE;CN=\"" + QByteArray(40, 'n') + "\":mailto:a@x.org";
    // Each attendee takes 40 characters plus 2 for ", ". 24 of them give 1,006 characters, enough
    // for the cut text.
    row("attendees", QByteArrayList(30, attendee), Attendees,
        QStringList(30, QString(40, u'n')).join(QStringLiteral(", ")),
        QStringList(24, QString(40, u'n')).join(QStringLiteral(", ")).first(1000) + u'…');
    // Cuts are per cell: a long DESCRIPTION leaves the other cells of its row whole.
    row("short cell of a long event", {"SUMMARY:short", "DESCRIPTION:" + QByteArray(5000, 'd')},
        Summary, "short", "short");
    row("start of a long event", {"DESCRIPTION:" + QByteArray(5000, 'd')}, StartAt,
        "2024-05-15 09:00", "2024-05-15 09:00");
}

void TestEventList::shownCells()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, column);
    QFETCH(QString, whole);
    QFETCH(QString, shown);
    const EventList list =
        listOf(calendar(QByteArrayList{"BEGIN:VEVENT", "DTSTART:20240515T090000"} + lines +
                        QByteArrayList{"END:VEVENT"}));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.cell(0, column), whole);
    QCOMPARE(list.shownCell(0, column), shown);
    // Asked again, from the kept cut texts.
    QCOMPARE(list.shownCell(0, column), shown);
    QCOMPARE(list.cell(0, column), whole);
}

void TestEventList::cutTextsKeptPerCell()
{
    // Long cells of several events and columns, each of a letter of its own:
    // every cell shows its own cut text, whichever cell was asked before.
    // Asked again, as each paint asks, a cell gives the text kept from its
    // first cut rather than cutting the whole value again.
    const QByteArrayList names{"SUMMARY", "DESCRIPTION", "LOCATION"};
    const auto letter = [&names](int row, int column) {
        // Letters a to i, one per cell: row 1, column 2 gives 'a' + 1 × 3 + 2 = 'f'.
        return char('a' + row * names.size() + column);
    };
    constexpr int events = 3;
    QByteArrayList lines;
    for (int row = 0; row < events; ++row) {
        lines += {"BEGIN:VEVENT", "DTSTART:20240515T090000"};
        for (int column = 0; column < names.size(); ++column)
            lines += names[column] + ':' + QByteArray(2000, letter(row, column));
        lines += "END:VEVENT";
    }
    Request request;
    request.shown = {Summary, Description, Location};
    const EventList list = listOf(calendar(lines), request);
    QCOMPARE(list.rowCount(), events);
    QList<QString> shown;
    for (int row = 0; row < events; ++row) {
        for (int column = 0; column < names.size(); ++column) {
            shown.append(list.shownCell(row, column));
            QCOMPARE(shown.last(), QString(1000, QChar(letter(row, column))) + u'…');
        }
    }
    // Cells are asked for in reverse order, so a text kept only for the most recent cell would be
    // cut again.
    for (int row = events - 1; row >= 0; --row) {
        for (int column = names.size() - 1; column >= 0; --column) {
            const QString &first = shown[row * names.size() + column];
            const QString again = list.shownCell(row, column);
            QCOMPARE(again, first);
            // Equal data pointers show that the second call returned the shared text kept from the
            // first, not a new cut.
            QVERIFY2(again.constData() == first.constData(), "cut again");
        }
    }
}

void TestEventList::widths_data()
{
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("widthsText");
    QTest::addColumn<int>("totalWidth");
    const auto row = [](const char *name, const QList<int> &shown, const QByteArrayList &lines,
                        const char *widths, int total) {
        QTest::newRow(name) << shown << lines << QString::fromLatin1(widths) << total;
    };
    const auto with = [](const QByteArrayList &properties) {
        return QByteArrayList{"BEGIN:VEVENT", "DTSTART:20240515T090000"} + properties +
               QByteArrayList{"END:VEVENT"};
    };
    const QByteArray thirty(30, 's');
    // Without events each column has its default width; totalWidth is their sum, 798, plus 70.
    row("defaults", allColumns, {}, "56,72,64,56,50,50,100,100,100,100,50", 868);
    // A cell widens its column by 8 per character: 30 characters give 240, and 240 + 70 gives the
    // total 310.
    row("30 characters", {Summary}, with({"SUMMARY:" + thirty}), "240", 310);
    row("60 characters", {Summary, Description},
        with({"SUMMARY:" + thirty, "DESCRIPTION:" + QByteArray(60, 'd')}), "240,350", 660);
    // Widths stop at 350: 43 characters give 344, while 44 would give 352 and are held to 350.
    row("43 and 44 characters", {Summary, Location},
        with({"SUMMARY:" + QByteArray(43, 's'), "LOCATION:" + QByteArray(44, 'l')}), "344,350",
        764);
    row("widest cell of all rows", {Summary},
        with({"SUMMARY:" + thirty}) + with({"SUMMARY:" + QByteArray(20, 's')}), "240", 310);
    row("44 characters after 43", {Summary},
        with({"SUMMARY:" + QByteArray(43, 's')}) + with({"SUMMARY:" + QByteArray(44, 's')}), "350",
        420);
    // Characters are counted, not bytes: 30 two-byte characters still give 240.
    row("characters, not bytes", {Summary},
        with({"SUMMARY:" + QByteArray("\xC3\xA9").repeated(30)}), "240", 310);
    row("43 characters of four bytes", {Summary},
        with({"SUMMARY:" + QByteArray("\xF0\x9F\x98\x80").repeated(43)}), "344", 414);
    row("a huge cell", {Description}, with({"DESCRIPTION:" + QByteArray(8 << 20, 'd')}), "350",
        420);
    row("only Line No", {LineNo}, with({}), "56", 126);
    // A start such as "2024-05-15 09:00" has 16 characters, giving 128 over the default 64.
    row("start time", {StartAt}, with({}), "128", 198);
    // Only shown columns of listed events widen, and no column falls below its default width.
    row("hidden columns do not widen", {Description}, with({"SUMMARY:" + thirty}), "100", 170);
    row("events outside the period do not widen", {Summary},
        {"BEGIN:VEVENT", "DTSTART:18000101T000000", "SUMMARY:" + thirty, "END:VEVENT"}, "50", 120);
    row("no column", {}, with({"SUMMARY:" + thirty}), "", 70);
}

void TestEventList::widths()
{
    QFETCH(QList<int>, shown);
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, widthsText);
    QFETCH(int, totalWidth);
    Request request;
    request.shown = shown;
    const EventList list = listOf(calendar(lines), request);
    QCOMPARE(list.widthsText, widthsText);
    QCOMPARE(list.totalWidth, totalWidth);
}

void TestEventList::shownColumns()
{
    const QByteArray bytes =
        calendar({"BEGIN:VEVENT", "DTSTART:20240515T090000", "DTEND:20240515T103000", "SUMMARY:A",
                  "END:VEVENT", "BEGIN:VEVENT", "DTSTART:20240516T090000", "END:VEVENT"});
    Request request;
    request.shown = {LineNo, ToDate, EndAt, Summary, Hours};
    const EventList list = listOf(bytes, request);
    // Headings and columns follow the shown columns. Cells of the second event, which has no end
    // or summary, stay empty.
    QCOMPARE(list.headings, (QStringList{"Line No", "To date", "End at", "Summary", "Hours"}));
    QCOMPARE(list.columns, (QList<int>{LineNo, ToDate, EndAt, Summary, Hours}));
    QCOMPARE(
        rowsOf(list),
        (QStringList{"0001|" + longDate(2024, 5, 15) + "|2024-05-15 10:30|A|1,50", "0002||||"}));

    const Date end(2024, 5, 15, 10, 30, 0);
    // ToDate and EndAt both sort by the end moment in seconds, while Summary, a text column, has
    // NaN.
    QCOMPARE(list.sortNumber(0, 1), end.totalSeconds());
    QCOMPARE(list.sortNumber(0, 2), end.totalSeconds());
    QVERIFY(std::isnan(list.sortNumber(0, 3)));
    QCOMPARE(list.sortNumber(0, 4), 1.5);
    QVERIFY(std::isnan(list.sortNumber(1, 2)));
    QVERIFY(std::isnan(list.sortNumber(1, 4)));

    request.shown = {StartAt};
    const EventList starts = listOf(bytes, request);
    QCOMPARE(starts.sortNumber(1, 0), Date(2024, 5, 16, 9, 0, 0).totalSeconds());
    QCOMPARE(starts.title, "work.ics");
}

void TestEventList::withoutFile_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("no current file") << false;
    QTest::newRow("cannot be read") << true;
}

void TestEventList::withoutFile()
{
    QFETCH(bool, named);
    QTemporaryDir dir;
    Request request;
    request.shown = {Summary, Hours};
    CalendarCache cache;
    // Without a readable file the list still has the shown headings and columns, but no rows, no
    // widths text and no title, unlike an empty file.
    const EventList list =
        buildEventList(listRequest(request, named ? dir.path() : QString()), cache);
    QVERIFY(!list.hasFile);
    QCOMPARE(list.headings, (QStringList{"Summary", "Hours"}));
    QCOMPARE(list.columns, (QList<int>{Summary, Hours}));
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.widthsText, QString());
    QCOMPARE(list.title, QString());
}

void TestEventList::emptyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.ics"));
    // A file of only blank lines reads as a calendar without events: it has a file, default widths
    // and its name as title.
    TestSupport::writeFile(path, "\r\n\r\n");
    CalendarCache cache;
    const EventList list = buildEventList(listRequest({}, path), cache);
    QVERIFY(list.hasFile);
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.headings.size(), EventColumnCount);
    QCOMPARE(list.widthsText, "56,72,64,56,50,50,100,100,100,100,50");
    QCOMPARE(list.totalWidth, 868);
    QCOMPARE(list.title, "work.ics");
}

void TestEventList::rebuildFollowsFile()
{
    // A rebuild from the cache shows the file as it is now on disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(path, calendar(vevent("20240515T090000", "first")));
    Request request;
    request.shown = {Summary};
    CalendarCache cache;
    QCOMPARE(rowsOf(buildEventList(listRequest(request, path), cache)), QStringList{"first"});
    // The same cache is used again, so the second build must not show the lines kept from the
    // first read.
    TestSupport::writeFile(
        path, calendar(vevent("20240515T090000", "edited") + vevent("20240515T090000", "added")));
    QCOMPARE(rowsOf(buildEventList(listRequest(request, path), cache)),
             (QStringList{"edited", "added"}));
}

QTEST_GUILESS_MAIN(TestEventList)
#include "tst_event_list.moc"
