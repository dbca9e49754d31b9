#include "CsvExport.h"
#include "CsvTable.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// A device that keeps every write apart, to see what reaches it when, and
// that takes at most `capacity` bytes: like a full disk, it accepts part of
// the write that reaches the limit and names the cause only at the next one.
class RecordingDevice : public QIODevice
{
public:
    QList<QByteArray> writes;
    qint64 capacity = std::numeric_limits<qint64>::max();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 used = writes.join().size();
        if (used >= capacity) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        size = std::min(size, capacity - used);
        writes.append(QByteArray(data, size));
        return size;
    }
};

} // namespace

class TestCsvWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void writtenInBlocksOfWholeLines();
    void longCellWrittenInPieces();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void realDeviceFailure();
    void suggestedName_data();
    void suggestedName();
};

void TestCsvWriter::lines_data()
{
    QTest::addColumn<Table>("table"); // headings first
    QTest::addColumn<QByteArray>("csv");

    QTest::newRow("heading line of three columns")
        << Table{{"Line No", "Summary", "Hours"}}
        << QByteArray("\"Line No\";\"Summary\";\"Hours\";\n");
    QTest::newRow("rows in order, cells as shown")
        << Table{{"Line No", "Hours"}, {"0002", "1,50"}, {"0001", "0,25"}}
        << QByteArray("\"Line No\";\"Hours\";\n\"0002\";\"1,50\";\n\"0001\";\"0,25\";\n");
    QTest::newRow("empty cells") << Table{{"To date", "End at", "Summary"}, {"", "", "x"}}
                                 << QByteArray(
                                        "\"To date\";\"End at\";\"Summary\";\n\"\";\"\";\"x\";\n");
    QTest::newRow("quote inside a cell is doubled")
        << Table{{"Summary"}, {"a\"b"}} << QByteArray("\"Summary\";\n\"a\"\"b\";\n");
    QTest::newRow("quote, semicolon and line break")
        << Table{{"Summary", "Location"}, {"say \"hi\"; then\nleave", "\""}}
        << QByteArray("\"Summary\";\"Location\";\n\"say \"\"hi\"\"; then\nleave\";\"\"\"\";\n");
    QTest::newRow("quote inside a heading")
        << Table{{"The \"one\""}, {"1"}} << QByteArray("\"The \"\"one\"\"\";\n\"1\";\n");
    QTest::newRow("UTF-8 without byte-order mark")
        << Table{{"Summary"}, {QString::fromUtf8("Müller 😀")}}
        << QByteArray("\"Summary\";\n\"M\xc3\xbcller \xf0\x9f\x98\x80\";\n");
    QTest::newRow("carriage return kept inside")
        << Table{{"Description"}, {"a\r\nb"}} << QByteArray("\"Description\";\n\"a\r\nb\";\n");
    QTest::newRow("no rows: the heading line alone")
        << Table{{"Line No", "From date"}} << QByteArray("\"Line No\";\"From date\";\n");
}

void TestCsvWriter::lines()
{
    QFETCH(Table, table);
    QFETCH(QByteArray, csv);

    const TableModel model(table);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(writeCsv(model, model, buffer));
    QCOMPARE(buffer.data(), csv);
    QCOMPARE(readCsv(buffer.data()), table);
}

void TestCsvWriter::writtenInBlocksOfWholeLines()
{
    Table table{{"Line No", "Summary"}};
    for (int i = 0; i < 20000; ++i)
        table.append({QString::number(i), QStringLiteral("event\n%1").arg(i)});
    const TableModel model(table);
    RecordingDevice device;
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QVERIFY(writeCsv(model, model, device));

    // The file goes out while the rows are read, never whole.
    QVERIFY2(device.writes.size() > 3, qPrintable(QString::number(device.writes.size())));
    for (const QByteArray &block : std::as_const(device.writes)) {
        QVERIFY(block.size() <= 70000);
        QVERIFY(block.endsWith(";\n"));
    }
    QCOMPARE(readCsv(device.writes.join()), table);
}

void TestCsvWriter::longCellWrittenInPieces()
{
    // Quotes and characters of two halves all the way through.
    const QString cell = QString::fromUtf8("a\"b😀").repeated(500000);
    const Table table{{"Summary", "Line No"}, {cell, "0001"}};
    const TableModel model(table);
    RecordingDevice device;
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QVERIFY(writeCsv(model, model, device));

    // It goes out while it is converted, never whole.
    QVERIFY2(device.writes.size() > 3, qPrintable(QString::number(device.writes.size())));
    for (const QByteArray &block : std::as_const(device.writes))
        QVERIFY2(block.size() <= 400000, qPrintable(QString::number(block.size())));
    QCOMPARE(readCsv(device.writes.join()), table);
}

void TestCsvWriter::writeFailureIsReported_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::newRow("full at the start") << qint64(0);
    QTest::newRow("full inside the first block") << qint64(1000);
    QTest::newRow("full after some blocks") << qint64(200000);
}

void TestCsvWriter::writeFailureIsReported()
{
    QFETCH(qint64, capacity);

    Table table{{"Summary"}};
    for (int i = 0; i < 20000; ++i)
        table.append({QStringLiteral("event %1").arg(i)});
    const TableModel model(table);
    RecordingDevice device;
    device.capacity = capacity;
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QVERIFY(!writeCsv(model, model, device));
    QCOMPARE(device.errorString(), QStringLiteral("No space left on device"));
    QCOMPARE(device.writes.join().size(), capacity);
}

void TestCsvWriter::realDeviceFailure()
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("/dev/full cannot be opened here");
    const TableModel model(Table{{"Summary"}, {"x"}});
    QVERIFY(!writeCsv(model, model, full));
    QCOMPARE(full.error(), QFileDevice::ResourceError);
}

void TestCsvWriter::suggestedName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("extension kept inside") << "/home/me/Desktop/work.ics"
                                           << "2024-05-15_work.ics_export.csv";
    QTest::newRow("no extension") << "/tmp/calendar"
                                  << "2024-05-15_calendar_export.csv";
    QTest::newRow("dots in the folder") << "/home/me/v1.2/team plan.ICS"
                                        << "2024-05-15_team plan.ICS_export.csv";
}

void TestCsvWriter::suggestedName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(suggestedCsvName(Date(2024, 5, 15, 23, 59, 59), file), name);
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
