#include "CalendarCache.h"
#include "CsvExport.h"
#include "CsvTable.h"
#include "EventListModel.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "TestSupport.h"
#include "Utf8Text.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The event list model without a window: filling, sorting by typed keys and
// the copied text of rows.
class TestEventListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fillsInOneReset();
    void exportRoles();
    void sort_data();
    void sort();
    void textOrder_data();
    void textOrder();
    void selectionFollowsTheSort();
    void unreadableFileKeepsTheHeadings();
    void rowsText_data();
    void rowsText();
    void keepsTheModelRules();
    void csvInPieces_data();
    void csvInPieces();

private:
    EventList list(const QList<qint64> &shown) const;
    static QStringList cells(const EventListModel &model, int column);

    QTemporaryDir m_dir;
    QString m_file;
};

// Five events whose texts sort otherwise than their values: weekdays before
// dates, "10,00" before "9,00", and two summaries that differ only in case.
static const char calendar[] = "BEGIN:VCALENDAR\n"
                               "BEGIN:VEVENT\n"
                               "DTSTART:20240110T090000\nDTEND:20240110T103000\n"
                               "SUMMARY:beta\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "DTSTART:20240105T140000\nDTEND:20240105T230000\n"
                               "SUMMARY:Alpha\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "DTSTART:20240120T080000\n"
                               "SUMMARY:gamma\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "DTSTART:20231231T120000\nDTEND:20231231T220000\n"
                               "SUMMARY:Beta\n"
                               "END:VEVENT\n"
                               "BEGIN:VEVENT\n"
                               "DTSTART:20240102T070000\nDTEND:20240102T073000\n"
                               "SUMMARY:delta\n"
                               "DESCRIPTION:tab\there\n"
                               "END:VEVENT\n"
                               "END:VCALENDAR\n";

static const QList<qint64> allShown(EventColumnCount, 1);

void TestEventListModel::initTestCase()
{
    m_file = m_dir.filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(m_file, calendar);
}

EventList TestEventListModel::list(const QList<qint64> &shown) const
{
    CalendarCache cache;
    const ListRequest request{m_file, shown, Date(1904, 1, 1), Date(2099, 12, 31, 23, 59, 59),
                              QStringLiteral(",")};
    return buildEventList(request, cache);
}

QStringList TestEventListModel::cells(const EventListModel &model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.data(model.index(row, column)).toString();
    return cells;
}

void TestEventListModel::fillsInOneReset()
{
    EventListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setList(list(allShown));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), EventColumnCount);
    QCOMPARE(model.headerData(StartAt, Qt::Horizontal).toString(), QStringLiteral("Start at"));
    QCOMPARE(model.headerData(EndAt, Qt::Horizontal, EventColumnRole).toInt(), int(EndAt));
    QCOMPARE(cells(model, LineNo).join(u' '), QStringLiteral("0001 0002 0003 0004 0005"));
    QCOMPARE(model.cell(0, StartAt), QStringLiteral("2024-01-10 09:00"));
    QCOMPARE(model.cell(1, Hours), QStringLiteral("9,00"));
    QCOMPARE(model.heading(Hours), QStringLiteral("Hours"));
    QCOMPARE(model.cell(5, Hours), QString());
    QCOMPARE(model.cell(0, EventColumnCount), QString());
}

void TestEventListModel::exportRoles()
{
    EventListModel model;
    model.setList(list(allShown));
    const auto value = [&model](int row, int column, int role) {
        return model.data(model.index(row, column), role);
    };
    // The moments and hours themselves, not their locale's text.
    QCOMPARE(value(0, StartAt, MomentRole), QVariant(Date(2024, 1, 10, 9, 0).totalSeconds()));
    QCOMPARE(value(0, EndAt, MomentRole), QVariant(Date(2024, 1, 10, 10, 30).totalSeconds()));
    QCOMPARE(value(0, FromDate, MomentRole), value(0, StartAt, MomentRole));
    QVERIFY(!value(2, EndAt, MomentRole).isValid()); // no end
    QVERIFY(!value(0, Summary, MomentRole).isValid());
    QCOMPARE(value(0, Hours, HoursRole), QVariant(1.5));
    QVERIFY(!value(2, Hours, HoursRole).isValid());
    QVERIFY(!value(0, StartAt, HoursRole).isValid());
}

void TestEventListModel::sort_data()
{
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("summaries");

    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    QTest::newRow("summary, case ignored, ties in file order")
        << allShown << int(Summary) << up << "Alpha beta Beta delta gamma";
    QTest::newRow("summary descending, ties in file order")
        << allShown << int(Summary) << down << "gamma delta beta Beta Alpha";
    QTest::newRow("from date by its value")
        << allShown << int(FromDate) << up << "Beta delta Alpha beta gamma";
    QTest::newRow("from date descending")
        << allShown << int(FromDate) << down << "gamma beta Alpha delta Beta";
    QTest::newRow("start at across years")
        << allShown << int(StartAt) << up << "Beta delta Alpha beta gamma";
    QTest::newRow("end at: no end first")
        << allShown << int(EndAt) << up << "gamma Beta delta Alpha beta";
    QTest::newRow("to date descending: no end last")
        << allShown << int(ToDate) << down << "beta Alpha delta Beta gamma";
    QTest::newRow("hours by value")
        << allShown << int(Hours) << up << "gamma delta beta Alpha Beta";
    QTest::newRow("line no descending")
        << allShown << int(LineNo) << down << "delta Beta gamma Alpha beta";
    QTest::newRow("column beyond the list: file order")
        << allShown << EventColumnCount << up << "beta Alpha gamma Beta delta";
    QTest::newRow("no column: file order") << allShown << -1 << up << "beta Alpha gamma Beta delta";
    // Only Summary and Hours shown: list column 1 is "Hours".
    QList<qint64> two(EventColumnCount, 0);
    two[Summary] = 1;
    two[Hours] = 1;
    QTest::newRow("list column 1 of two shown is hours")
        << two << 1 << down << "Beta Alpha beta delta gamma";
    QTest::newRow("list column 2 of two shown: file order")
        << two << 2 << up << "beta Alpha gamma Beta delta";
}

void TestEventListModel::sort()
{
    QFETCH(QList<qint64>, shown);
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, summaries);

    EventListModel model;
    model.setList(list(shown));
    const int summaryColumn = int(shown.mid(0, Summary).count(1));
    // Sorted once before, so that the result never depends on the order it starts from.
    model.sort(summaryColumn, Qt::DescendingOrder);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(cells(model, summaryColumn).join(u' '), summaries);
}

void TestEventListModel::textOrder_data()
{
    QTest::addColumn<QByteArray>("first");  // a summary as the calendar writes it
    QTest::addColumn<QByteArray>("second"); // the next event's
    // How the two summaries' texts in folded case compare: -1, 0 or 1.
    QTest::addColumn<int>("order");

    const auto times = [](const char *text, int count) {
        return QByteArray(text).repeated(count);
    };
    QTest::newRow("alike for 5,000 characters")
        << times("x", 5000) + "b" << times("x", 5000) + "a" << 1;
    QTest::newRow("alike but for letter case, then apart")
        << times("X", 5000) + "b" << times("x", 5000) + "A" << 1;
    QTest::newRow("alike but for letter case, whole")
        << times("ABC", 2000) << times("abc", 2000) << 0;
    QTest::newRow("the start of the other") << times("y", 3000) << times("Y", 3000) + "z" << -1;
    QTest::newRow("apart right after 256 bytes")
        << times("k", 256) + "b" << times("K", 256) + "a" << 1;
    QTest::newRow("apart at the 256th byte")
        << times("k", 255) + "a" + "zz" << times("k", 255) + "b" + "zz" << -1;
    QTest::newRow("256 bytes, the start of the other")
        << times("k", 256) + "a" << times("k", 256) << 1;
    QTest::newRow("a character across the 256th byte")
        << times("k", 255) + times("\xC3\xA9", 100) + "b"
        << times("k", 255) + times("\xC3\x89", 100) + "a" << 1;
    QTest::newRow("apart inside a character after 256 bytes")
        << times("k", 256) + "ab\xC3\xA9" << times("k", 256) + "ab\xC3\xA8" << 1;
    QTest::newRow("apart by letter case after 256 bytes")
        << times("k", 256) + "aBx" << times("k", 256) + "aby" << -1;
    // Three bytes of each Kelvin sign fold to one "k": the second key holds
    // more of the text, and what follows both keys is alike at first.
    QTest::newRow("keys of other lengths")
        << times("\xE2\x84\xAA", 85) + "k" + times("a", 10) + "z"
        << times("k", 86) + times("m", 170) + times("a", 10) + "y" << -1;
    QTest::newRow("a character across 4,096 bytes")
        << times("z", 4095) + "\xC3\xA9" + "a" << times("z", 4095) + "\xC3\x89" + "b" << -1;
    // In UTF-16, U+1F600 begins with a unit below U+FFFD.
    QTest::newRow("an emoji against U+FFFD")
        << times("p", 300) + "\xF0\x9F\x98\x80" << times("p", 300) + "\xEF\xBF\xBD" << -1;
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xFF\xFE") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD") << 0;
    QTest::newRow("bytes that are not UTF-8, after 300")
        << times("q", 300) + "\xC3(" << times("q", 300) + "\xC3\xA4" << 1;
    QTest::newRow("empty and not") << QByteArray() << QByteArray("a") << -1;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
    QTest::newRow("a byte-order mark first is no character")
        << QByteArray("\xEF\xBB\xBF") + "abc" << QByteArray("ABC") << 0;
    QTest::newRow("a byte-order mark later is one")
        << QByteArray("a\xEF\xBB\xBF") << QByteArray("a") << 1;
    QTest::newRow("a byte-order mark after 256 bytes")
        << times("k", 256) + "\xEF\xBB\xBF" + "a" << times("k", 256) + "ab" << 1;
    QTest::newRow("capital sharp s") << QByteArray("\xE1\xBA\x9E") << QByteArray("\xC3\x9F") << 0;
    QTest::newRow("final sigma") << QByteArray("\xCE\xA3\xCE\x91\xCE\xA3")
                                 << QByteArray("\xCF\x83\xCE\xB1\xCF\x82") << 0;
    QTest::newRow("capital I with a dot") << QByteArray("\xC4\xB0") << QByteArray("i") << 1;
    QTest::newRow("Kelvin sign") << QByteArray("\xE2\x84\xAA") << QByteArray("k") << 0;
    QTest::newRow("letters beyond 16 bits")
        << QByteArray("\xF0\x90\x90\x80") << QByteArray("\xF0\x90\x90\xA8") << 0;
    QTest::newRow("escapes, alike for 1,000 bytes")
        << times("a\\,b ", 200) + "2" << times("A\\,B ", 200) + "1" << 1;
    QTest::newRow("an escaped line break across 256 bytes")
        << times("k", 255) + "\\nb" << times("K", 255) + "a" << 1;
    // "\\r" dropped leaves "\n": the key must not end after its "r".
    QTest::newRow("an escaped backslash before an escape across 256 bytes")
        << times("k", 253) + "\\\\rnb" << times("k", 253) + "n" << -1;
    QTest::newRow("escapes alone for 300 bytes, then a byte-order mark")
        << times("\\r", 150) + "\xEF\xBB\xBF" + "b" << QByteArray("B") << 0;
    QTest::newRow("alike escaped text, apart at the end")
        << times("line\\n", 400) + "b" << times("line\\n", 400) + "a" << 1;
    QTest::newRow("alike escaped text, apart in an escape")
        << times("line\\", 400) + "nb" << times("line\\", 400) + "Nb" << 0;
    // Parting after a backslash: "\\n" is dropped, "\\q" is "q", so that "z" meets "qa".
    QTest::newRow("alike escaped text, apart inside an escape")
        << times("line\\", 400) + "nz" << times("line\\", 400) + "qa" << 1;
    QTest::newRow("two lines each, alike for 300 bytes")
        << times("m", 300) + "\nSUMMARY:b" << times("M", 300) + "\nSUMMARY:a" << 1;
}

void TestEventListModel::textOrder()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, order);
    const QByteArray calendar =
        "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:" + first +
        "\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:20240111T090000\nSUMMARY:" + second +
        "\nEND:VEVENT\nEND:VCALENDAR\n";
    KeptLinesReader reader(calendar.size());
    reader.append(calendar);
    ListRequest request = ListRequest::everything(QStringLiteral("order.ics"));
    request.colStatus = {1, 0, 0, 0, 0, 1};
    EventListModel model;
    model.setList(buildEventList(request, reader.finish()));
    QCOMPARE(model.rowCount(), 2);
    const auto lineNumbers = [&model] {
        return model.cell(0, 0) + u' ' + model.cell(1, 0);
    };
    // Alike texts keep the file's order either way.
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(lineNumbers(), order > 0 ? QStringLiteral("0002 0001") : QStringLiteral("0001 0002"));
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(lineNumbers(), order < 0 ? QStringLiteral("0002 0001") : QStringLiteral("0001 0002"));
}

void TestEventListModel::selectionFollowsTheSort()
{
    EventListModel model;
    model.setList(list(allShown));
    const QPersistentModelIndex gamma = model.index(2, Summary);
    const QPersistentModelIndex alpha = model.index(1, Hours);
    model.sort(Summary, Qt::AscendingOrder);
    QCOMPARE(gamma.row(), 4);
    QCOMPARE(gamma.data().toString(), QStringLiteral("gamma"));
    QCOMPARE(alpha.row(), 0);
    QCOMPARE(alpha.column(), int(Hours));
    model.sort(-1, Qt::AscendingOrder);
    QCOMPARE(gamma.row(), 2);
}

void TestEventListModel::unreadableFileKeepsTheHeadings()
{
    // What a rebuild of a file that cannot be read hands over: no rows, the
    // shown columns' headings.
    EventListModel model;
    model.setList(list(allShown));
    CalendarCache cache;
    const ListRequest request{m_dir.filePath(QStringLiteral("gone.ics")), allShown,
                              Date(1904, 1, 1), Date(2099, 12, 31, 23, 59, 59),
                              QStringLiteral(",")};
    model.setList(buildEventList(request, cache));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), EventColumnCount);
    QCOMPARE(model.heading(Summary), QStringLiteral("Summary"));
    model.sort(Summary, Qt::AscendingOrder);
    QCOMPARE(model.rowCount(), 0);
}

void TestEventListModel::rowsText_data()
{
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");

    QList<qint64> three(EventColumnCount, 0);
    three[LineNo] = 1;
    three[Summary] = 1;
    three[Hours] = 1;
    QTest::newRow("rows in the shown order, once each")
        << three << QList<int>{3, 0, 3} << "0002\tAlpha\t9,00\n0005\tdelta\t0,50\n";
    QList<qint64> description(EventColumnCount, 0);
    description[Summary] = 1;
    description[Description] = 1;
    QTest::newRow("a tab inside a cell becomes a blank")
        << description << QList<int>{3} << "delta\ttab here\n";
    QTest::newRow("empty cells keep their place") << three << QList<int>{4} << "0003\tgamma\t\n";
    QTest::newRow("rows beyond the list are left out") << three << QList<int>{9, -1} << "";
    QTest::newRow("no columns shown")
        << QList<qint64>(EventColumnCount, 0) << QList<int>{0, 1} << "\n\n";
}

void TestEventListModel::rowsText()
{
    QFETCH(QList<qint64>, shown);
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    EventListModel model;
    model.setList(list(shown));
    // Shown by summary: Alpha beta Beta delta gamma.
    model.sort(shown[Summary] ? int(shown.mid(0, Summary).count(1)) : -1, Qt::AscendingOrder);
    QCOMPARE(model.rowsText(rows), text.toUtf8());
}

void TestEventListModel::keepsTheModelRules()
{
    // Qt's checker watches every signal and answer of the model while it is
    // filled, sorted every way, filled with other columns and emptied; it
    // fails the test on the first broken rule.
    EventListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setList(list(allShown));
    for (int column = -1; column <= EventColumnCount; ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }
    QList<qint64> two(EventColumnCount, 0);
    two[Summary] = 1;
    two[Hours] = 1;
    model.setList(list(two));
    model.sort(1, Qt::DescendingOrder);
    model.setList(list(QList<qint64>(EventColumnCount, 0)));
    model.sort(0, Qt::AscendingOrder);
    model.setList(EventList());
    QCOMPARE(model.rowCount(), 0);
}

void TestEventListModel::csvInPieces_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("awkward");

    QTest::newRow("escapes") << QByteArray()
                             << QByteArray("\\n\\N\\r\\R\\\\n\\\\\\n\\r\\n\\\\r\\;\\");
    QTest::newRow("double quotes") << QByteArray("\"") << QByteArray("\"\"say \"hi\"\"");
    QTest::newRow("characters of several bytes")
        << QByteArray() << QByteArray("\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xbc");
    QTest::newRow("a mark at the start")
        << QByteArray("\xef\xbb\xbf") << QByteArray("\xef\xbb\xbf\\n\xef\xbb\xbf");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xff") << QByteArray("\xe2\x82\\n\xff\xc3\\\xf0\x9f\x98\xed\xa0\x80");
}

void TestEventListModel::csvInPieces()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, awkward);

    // The awkward bytes short and across the end of the first piece that the
    // list cleans and decodes (64 KiB), in each text column.
    QByteArray ics = "BEGIN:VCALENDAR\n";
    for (const qsizetype pad :
         {0, 1, 2, 3, 65520, 65525, 65530, 65532, 65533, 65534, 65535, 65536}) {
        const QByteArray value = start + QByteArray(pad, 'x') + awkward + "end";
        ics += "BEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:" + value + "\nLOCATION:" + value +
               "\nCATEGORIES:" + value + "\nDESCRIPTION:" + value + "\nATTENDEE;CN=\"Ann " +
               awkward + "\":mailto:ann@example.org\nEND:VEVENT\n";
    }
    ics += "END:VCALENDAR\n";
    KeptLinesReader reader;
    reader.append(ics);
    const ListRequest request{m_file, allShown, Date(1904, 1, 1), Date(2099, 12, 31, 23, 59, 59),
                              QStringLiteral(",")};
    EventListModel model;
    model.setList(buildEventList(request, reader.finish()), Summary, Qt::DescendingOrder);

    // Each cell's pieces are its whole text, none of them splitting a character.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            QByteArray joined;
            QVERIFY(model.forEachCellPiece(row, column, [&joined](QByteArrayView piece) {
                joined.append(piece);
                return utf8Text(piece).toUtf8() == piece;
            }));
            QVERIFY2(joined == model.cell(row, column).toUtf8(),
                     qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
        }
    }
    // So the file has the same bytes as from each cell's whole text, which a
    // table of those texts gives.
    const TableModel whole(modelTable(model));
    QBuffer inPieces;
    QBuffer fromWhole;
    QVERIFY(inPieces.open(QIODevice::WriteOnly) && fromWhole.open(QIODevice::WriteOnly));
    QVERIFY(writeCsv(model, model, inPieces));
    QVERIFY(writeCsv(whole, whole, fromWhole));
    QCOMPARE(inPieces.data().size(), fromWhole.data().size());
    QVERIFY(inPieces.data() == fromWhole.data());
}

QTEST_GUILESS_MAIN(TestEventListModel)
#include "tst_event_list_model.moc"
