/*
 * Reads every calendar file under a shared corpus directory, plus a few named ones, and checks
 * that the reader and buildEventList agree however the bytes arrive. everyFile builds a list
 * through a CalendarCache. It then feeds the same bytes to KeptLinesReader in 7-byte pieces and as
 * one piece, and requires the same kept records, event ends, cells and sort numbers as the cached
 * read. knownFiles pins the row count and first row of particular files. Both tests skip when
 * TestSupport gives no shared directory.
 */
#include "CalendarCache.h"
#include "EventList.h"
#include "ListRequest.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QTest>
#include <cmath>

// Real-world calendars from many producers, broken ones included, through
// the reader: none may crash it, hang it or come out differently when read
// in other pieces.

namespace {

// Gives an empty string when there is no shared directory, rather than the root path "/corpus", so
// callers can tell the corpus is absent.
QString corpusDir()
{
    const QString shared = TestSupport::sharedDir();
    return shared.isEmpty() ? QString() : shared + QStringLiteral("/corpus");
}

} // namespace

class TestCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFile_data();
    void everyFile();
    void knownFiles_data();
    void knownFiles();
};

void TestCorpus::everyFile_data()
{
    QTest::addColumn<QString>("path");
    const QString dir = corpusDir();
    // One row with an empty path makes everyFile report a skip with its message, instead of the
    // test having no rows at all.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        QTest::newRow("no corpus") << QString();
        return;
    }
    QStringList paths;
    QDirIterator files(dir, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(files.next());
    // QDirIterator gives no fixed order, so the paths are sorted to keep row order and row names
    // the same on each run.
    paths.sort();
    // Row names are paths relative to the corpus, e.g. "node-ical/Office-2012-owa.ics", with the
    // directory and its slash cut off.
    for (const QString &path : paths)
        QTest::newRow(qPrintable(path.mid(dir.size() + 1))) << path;
}

void TestCorpus::everyFile()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP(
            "../shared/corpus is not beside this checkout: real-world calendars are not available");

    CalendarCache cache;
    const EventList list = buildEventList(ListRequest::everything(path), cache);
    QVERIFY(list.hasFile);

    // The file read in 1 MiB pieces and in pieces of 7 bytes gives the same lines.
    const QByteArray bytes = TestSupport::readFile(path);
    // The last piece takes what is left: 20 bytes in pieces of 7 arrive as 7, 7 and 6. Lines, CRLF
    // pairs and UTF-8 sequences are therefore split at arbitrary places.
    const auto read = [&bytes](qsizetype pieceSize, KeptLinesReader::Keep keep) {
        KeptLinesReader reader(0, keep);
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
            reader.append(QByteArrayView(bytes).sliced(
                at, std::min<qsizetype>(pieceSize, bytes.size() - at)));
        return reader.finish();
    };
    // The cache's kept lines are the reference here: piece boundaries must not change which lines
    // are kept.
    QCOMPARE(read(7, KeptLinesReader::Keep::EventLines).records(), cache.lines().records());

    // Keeping only the lines that the walk uses changes no row.
    const KeptLines every = read(bytes.size() + 1, KeptLinesReader::Keep::EveryLine);
    QCOMPARE(every.eventEnds(), cache.lines().eventEnds());
    // Each kept line must come back byte for byte after decoding from UTF-8 and encoding again.
    for (const KeptLine line : every)
        QVERIFY(QString::fromUtf8(line.text).toUtf8() == line.text);
    const EventList fromEvery = buildEventList(ListRequest::everything(path), every);
    QCOMPARE(fromEvery.rowCount(), list.rowCount());
    QCOMPARE(fromEvery.widthsText, list.widthsText);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columns.size(); ++column) {
            QCOMPARE(fromEvery.cell(row, column), list.cell(row, column));
            const double number = list.sortNumber(row, column);
            QVERIFY(fromEvery.sortNumber(row, column) == number ||
                    (std::isnan(number) && std::isnan(fromEvery.sortNumber(row, column))));
        }
    }

    // No more rows than events, numbered without gaps; every start shown.
    QVERIFY(list.rowCount() <= bytes.toLower().count("begin:vevent"));
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        QCOMPARE(list.sortNumber(row, LineNo), double(row + 1));
        QVERIFY(!list.cell(row, StartAt).isEmpty());
        QVERIFY(!std::isnan(list.sortNumber(row, StartAt)));
        // Each cell is asked for only to show that building its text does not crash; the result is
        // not used.
        for (int column = 0; column < list.columns.size(); ++column)
            list.cell(row, column);
    }
}

void TestCorpus::knownFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<QString>("firstStart");
    QTest::addColumn<QString>("firstSummary");
    QTest::newRow("Google holidays, all-day")
        << "allenporter-ical/google_calendar_public_holidays.ics" << qsizetype(111)
        << "2023-11-10 12:00"
        << "Veterans Day (substitute)";
    QTest::newRow("Outlook, colon in a quoted TZID")
        << "node-ical/Office-2012-owa.ics" << qsizetype(4) << "2020-10-28 13:30"
        << " TEST Syd";
    // With no rows the expected start and summary are empty, so cell(0, …) must give empty text
    // for a list without rows.
    QTest::newRow("byte-order mark dropped, no events")
        << "collective-icalendar/bom_calendar.ics" << qsizetype(0) << QString() << QString();
    QTest::newRow("events without a start")
        << "node-ical/event-with-category.ics" << qsizetype(0) << QString() << QString();
}

void TestCorpus::knownFiles()
{
    QFETCH(QString, file);
    QFETCH(qsizetype, rows);
    QFETCH(QString, firstStart);
    QFETCH(QString, firstSummary);
    const QString dir = corpusDir();
    if (dir.isEmpty())
        QSKIP(
            "../shared/corpus is not beside this checkout: real-world calendars are not available");
    CalendarCache cache;
    const EventList list = buildEventList(ListRequest::everything(dir + u'/' + file), cache);
    QVERIFY(list.hasFile);
    QCOMPARE(list.rowCount(), rows);
    QCOMPARE(list.cell(0, StartAt), firstStart);
    QCOMPARE(list.cell(0, Summary), firstSummary);
    KeptLinesReader reader(0, KeptLinesReader::Keep::EveryLine);
    reader.append(TestSupport::readFile(dir + u'/' + file));
    const KeptLines lines = reader.finish();
    // Holds for every row, the byte-order-mark file included: the first kept line is the
    // calendar's opening marker with nothing before it.
    QCOMPARE((*lines.begin()).text, "BEGIN:VCALENDAR");
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
