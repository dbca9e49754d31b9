#include "CalendarCache.h"
#include "EventList.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

QByteArrayList linesOf(const KeptLines &lines)
{
    QByteArrayList list;
    for (const KeptLine line : lines)
        list.append(line.text.toByteArray());
    return list;
}

QByteArrayList linesOf(const CalendarCache &cache)
{
    return linesOf(cache.lines());
}

KeptLines readInPieces(const QByteArray &bytes, qsizetype pieceSize, KeptLinesReader::Keep keep)
{
    KeptLinesReader reader(0, keep);
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reader.append(QByteArrayView(bytes).sliced(at, std::min(pieceSize, bytes.size() - at)));
    return reader.finish();
}

// Bytes that put a line longer than a piece into every state: blanks before
// and after its text, folds, marks that a continuation makes or unmakes,
// characters of two to four bytes, bytes that are not valid UTF-8, and every
// kind of line end. Characters that a fold cuts ("|" in an atom) have `fold`
// there, and `blanks` where the fold trims them ("~"): "" writes them whole.
QByteArray longLines(quint32 seed, const QByteArray &fold, const QByteArray &blanks)
{
    static const QByteArray atoms[] = {"SUMMARY:",     "DESCRIPTION;LANGUAGE=en:",
                                       "X-OTHER:",     "BEGIN:VEVENT",
                                       "END:VEVENT",   "DTST",
                                       "ART:2024",     "x",
                                       "plain text ",  "\xC3\xA9",
                                       "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                       "\xFF",         "\xC0\xAF",
                                       "\xED\xA0\x80", "\xE2\x82",
                                       "\xF0\x9F",     " ",
                                       "\t",           "\v\f",
                                       "        ",     "\r\n",
                                       "\n",           "\r",
                                       "\r\n ",        "\n ",
                                       "\r\n\t",       "\r\n   \r\n"};
    static const QByteArray cut[] = {"\xC3|\xA9", "\xE2\x82|\xAC", "\xF0|\x9F|\x98\x80",
                                     "\xF0\x9F~|\x98~|~\x80"};
    QRandomGenerator random(seed);
    QRandomGenerator cuts(~seed);
    QByteArray bytes = seed % 2 ? "\xEF\xBB\xBF" : "";
    while (bytes.size() < 400'000) {
        const QByteArray &atom = atoms[random.bounded(int(std::size(atoms)))];
        // Runs of one atom make lines and blanks longer than a piece.
        bytes += atom.repeated(random.bounded(40) == 0 ? 1 + random.bounded(3000) : 1);
        if (cuts.bounded(8) == 0)
            bytes += cut[cuts.bounded(int(std::size(cut)))];
    }
    return bytes.replace('|', fold).replace('~', blanks);
}

// Sets a file's modification time, so that a changed file can look unchanged.
void setModified(const QString &path, const struct timespec &when)
{
    const struct timespec times[2] = {when, when};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct timespec modifiedOf(const QString &path)
{
    struct stat status;
    stat(QFile::encodeName(path).constData(), &status);
    return status.st_mtim;
}

// In the child process of tooLargeForMemory: lists `large` after `kept` with
// `headroom` bytes of address space beyond what the process has now, and
// prints what the list and the cache tell (of the cache its first line).
int listWithHeadroom(quint64 headroom, const QString &kept, const QString &large)
{
    if (!TestSupport::limitAddressSpace(headroom))
        return 2;
    CalendarCache cache;
    if (!cache.load(kept))
        return 3;
    ListRequest request = ListRequest::everything(large);
    request.colStatus = {1, 0, 0, 0, 0, 1};
    const EventList list = buildEventList(request, cache);
    const QByteArray report =
        QByteArrayList{
            QByteArray::number(list.hasFile),        list.failure.toUtf8(),
            QByteArray::number(list.lackedMemory()), list.headings.join(u',').toUtf8(),
            QFile::encodeName(cache.filesv()),       (*cache.lines().begin()).text.toByteArray()}
            .join('\n');
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return 0;
}

} // namespace

class TestKeptLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void eventLines_data();
    void eventLines();
    void lineKinds_data();
    void lineKinds();
    void lineEndAtPieceBoundary();
    void longLinesInPieces_data();
    void longLinesInPieces();
    void charactersCutByFolds_data();
    void charactersCutByFolds();
    void charactersCutByPieces_data();
    void charactersCutByPieces();
    void lineAcrossTheBufferGrowth();
    void cacheReadsOncePerVersion();
    void cacheHoldsOneFile();
    void unreadableLeavesCache_data();
    void unreadableLeavesCache();
    void keptWhileUnreadable_data();
    void keptWhileUnreadable();
    void emptyFile();
    void hugeLine();
    void binaryData();
    void tooLargeForMemory_data();
    void tooLargeForMemory();
    void longLineInTwiceItsSize();
};

void TestKeptLines::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("expected");
    const auto row = [](const char *name, const QByteArray &bytes, QByteArrayList expected) {
        QTest::newRow(name) << bytes << expected;
    };
    row("fold", "SUMMARY:Quarterly rev\r\n iew\r\n", {"SUMMARY:Quarterly review"});
    row("blank before a fold is lost", "SUMMARY:Quarterly \r\n review\r\n",
        {"SUMMARY:Quarterlyreview"});
    row("three leading spaces", "DESCRIPTION:a\r\n   b\r\n", {"DESCRIPTION:ab"});
    row("tab line stands alone", "DESCRIPTION:a\r\n\tb \r\n", {"DESCRIPTION:a", "b"});
    row("spaces-only continuation", "SUMMARY:a\r\n    \r\nX:b\r\n", {"SUMMARY:a", "X:b"});
    row("blank lines inside a fold", "SUMMARY:a\r\n\r\n\r\n b\r\n", {"SUMMARY:ab"});
    row("marker in a continuation", "SUMMARY:a\r\n END:VEVENT\r\n", {"SUMMARY:aEND:VEVENT"});
    row("marker led by a tab, blanks after", "\tBEGIN:VEVENT  \r\n", {"BEGIN:VEVENT"});
    row("continuation before the first line", " lost\r\nA:1\r\n", {"A:1"});
    row("LF, lone CR and CRLF", "A:1\nB:2\rC:3\r\nD:4", {"A:1", "B:2", "C:3", "D:4"});
    row("CR CR LF", "A:1\r\r\nB:2", {"A:1", "B:2"});
    row("LF CR", "A:1\n\r B", {"A:1B"});
    row("continuation after a lone CR", "A:1\r 2\r\n", {"A:12"});
    row("vertical tab and form feed trimmed", "\v\fA:1\f\v\n", {"A:1"});
    row("byte-order mark dropped",
        "\xEF\xBB\xBF"
        "BEGIN:VCALENDAR\r\n",
        {"BEGIN:VCALENDAR"});
    row("byte-order mark before a fold", "\xEF\xBB\xBF lost\r\nA:1", {"A:1"});
    row("byte-order mark later kept",
        "A:1\r\n\xEF\xBB\xBF"
        "B:2",
        {"A:1", "\xEF\xBB\xBF"
                "B:2"});
    row("valid UTF-8 kept", "SUMMARY:\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
        {"SUMMARY:\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"});
    row("stray byte", "A:\xFFx", {"A:\xEF\xBF\xBDx"});
    row("sequence cut by the line end", "A:\xE2\x82\r\nB:\xAC",
        {"A:\xEF\xBF\xBD", "B:\xEF\xBF\xBD"});
    row("overlong form", "A:\xC0\xAF", {"A:\xEF\xBF\xBD\xEF\xBF\xBD"});
    row("surrogate", "A:\xED\xA0\x80", {"A:\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"});
    row("above U+10FFFF", "A:\xF4\x90\x80\x80",
        {"A:\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"});
    row("NUL bytes kept", QByteArray("A:\0b", 4), {QByteArray("A:\0b", 4)});
    row("nothing", "", {});
    row("blank lines only", "\r\n \r\n\t\r\n\n\r", {});
}

void TestKeptLines::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, expected);
    // Files are read in pieces; a line end or a character split between two
    // pieces must not change the lines.
    for (const qsizetype pieceSize : {qsizetype(1 << 20), qsizetype(1), qsizetype(2), qsizetype(3)})
        QCOMPARE(linesOf(readInPieces(bytes, pieceSize, KeptLinesReader::Keep::EveryLine)),
                 expected);
}

void TestKeptLines::eventLines_data()
{
    // Only the lines that the event walk uses are kept, each decided once it
    // is whole: a continuation can make or unmake a marker or a name.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("expected");
    const auto row = [](const char *name, const QByteArray &bytes, QByteArrayList expected) {
        QTest::newRow(name) << bytes << expected;
    };
    row("event",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20240101T000000Z\r\n"
        "DTSTART:20240515\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n",
        {"BEGIN:VEVENT", "DTSTART:20240515", "BEGIN:VALARM", "END:VALARM", "END:VEVENT"});
    row("long line dropped with its continuation", "UID:1234567890abcdef\r\n SUMMARY:x\r\nDTEND:2",
        {"DTEND:2"});
    row("short line dropped with its continuation", "UID:1\r\n SUMMARY:x\r\nDTEND:2", {"DTEND:2"});
    row("name made whole by a continuation", "DTST\r\n ART:20240515\r\n", {"DTSTART:20240515"});
    row("marker made whole by a continuation", "BEGIN:VEV\r\n ENT\r\n", {"BEGIN:VEVENT"});
    row("marker unmade by a continuation", "END:VEVENT\r\n X\r\n", {});
    row("captured lines kept with their continuations",
        "description;LANGUAGE=en:a\r\n b\r\nATTENDEES:x\r\nCATEGORIESX\r\nDTEND\r\n",
        {"description;LANGUAGE=en:ab", "ATTENDEES:x", "CATEGORIESX", "DTEND"});
    row("continuation after a dropped line and blank lines", "SUMMARY:a\r\nX:1\r\n\r\n b\r\n",
        {"SUMMARY:a"});
}

void TestKeptLines::eventLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, expected);
    for (const qsizetype pieceSize : {qsizetype(1 << 20), qsizetype(1), qsizetype(5)}) {
        const KeptLines lines = readInPieces(bytes, pieceSize, KeptLinesReader::Keep::EventLines);
        QCOMPARE(linesOf(lines), expected);
        QCOMPARE(std::distance(lines.begin(), lines.end()), expected.size());
        QCOMPARE(lines.eventEnds(), expected.count("END:VEVENT"));
    }
}

void TestKeptLines::lineKinds_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<LineKind>("kind");
    const auto row = [](const char *line, LineKind kind) {
        QTest::newRow(line) << QByteArray(line) << kind;
    };
    row("BEGIN:VEVENT", LineKind::BeginEvent);
    row("begin:vevent", LineKind::BeginEvent);
    row("End:VEvent", LineKind::EndEvent);
    row("BEGIN:VALARM", LineKind::BeginAlarm);
    row("END:VALARM", LineKind::EndAlarm);
    row("BEGIN:VEVENT;X=1", LineKind::Other);
    row("BEGIN:VCALENDAR", LineKind::Other);
    row("DTSTART;TZID=Europe/Berlin:20240515T090000", LineKind::Start);
    row("DTSTAMP:20240515T090000Z", LineKind::Other);
    row("DTEND", LineKind::End);
    row("DTEN:1", LineKind::Other);
    row("Summary:a", LineKind::Summary);
    row("LOCATION", LineKind::Location);
    row("DESCRIPTION:", LineKind::Description);
    row("CATEGORIES:a,b", LineKind::Categories);
    row("ATTENDEE;CN=Ann:mailto:a@x", LineKind::Attendee);
    row("ATTENDEES:x", LineKind::Attendee);
    row("X-SUMMARY:a", LineKind::Other);
    row("SUMMAR:Y", LineKind::Other);
}

void TestKeptLines::lineKinds()
{
    QFETCH(QByteArray, line);
    QFETCH(LineKind, kind);
    QCOMPARE(lineKind(line), kind);
    // The reader records the same kind with the line.
    const KeptLines lines = readInPieces(line, line.size(), KeptLinesReader::Keep::EveryLine);
    QCOMPARE(lines.begin() == lines.end() ? LineKind::Other : (*lines.begin()).kind, kind);
}

void TestKeptLines::lineEndAtPieceBoundary()
{
    // The reader takes files in pieces of 1 MiB: a CR ending the first piece
    // and its LF starting the second are one line end, and a line longer than
    // a piece stays whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.ics"));
    const QByteArray head = "DESCRIPTION:" + QByteArray((1 << 20) - 13, 'x');
    const QByteArray longLine = "SUMMARY:" + QByteArray(3 << 20, 'y');
    TestSupport::writeFile(path, head + "\r\n" + longLine + "\r\n z\r\nEND:VEVENT");
    CalendarCache cache;
    QVERIFY(cache.load(path));
    QCOMPARE(linesOf(cache), (QByteArrayList{head, longLine + 'z', "END:VEVENT"}));
}

void TestKeptLines::longLinesInPieces_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<KeptLinesReader::Keep>("keep");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::addRow("seed %u, event lines", seed) << seed << KeptLinesReader::Keep::EventLines;
        QTest::addRow("seed %u, every line", seed) << seed << KeptLinesReader::Keep::EveryLine;
    }
}

void TestKeptLines::longLinesInPieces()
{
    // Read whole, every line ends inside the one piece; read in pieces, long
    // lines go into the records piece by piece. Both give the same records,
    // and the records of the same text written without the folds that cut
    // characters.
    QFETCH(quint32, seed);
    QFETCH(KeptLinesReader::Keep, keep);
    const KeptLines unfolded = readInPieces(longLines(seed, {}, {}) + '\n', 1 << 20, keep);
    const QByteArray expected = unfolded.records().toByteArray();
    QVERIFY(std::distance(unfolded.begin(), unfolded.end()) > 20);
    const QByteArray bytes = longLines(seed, seed % 2 ? "\r\n " : "\n   ", " \t ") + '\n';
    QVERIFY(readInPieces(bytes, bytes.size(), keep).records() == expected);
    for (const qsizetype pieceSize : {1, 2, 3, 5, 13, 64, 4093, 65536}) {
        const KeptLines pieces = readInPieces(bytes, pieceSize, keep);
        QVERIFY2(pieces.records() == expected, qPrintable(QString::number(pieceSize)));
    }
    // Pieces of every size one after the other.
    QRandomGenerator random(seed);
    KeptLinesReader reader(0, keep);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype size = std::min<qsizetype>(1 + random.bounded(9000), bytes.size() - at);
        reader.append(QByteArrayView(bytes).sliced(at, size));
        at += size;
    }
    QVERIFY(reader.finish().records() == expected);
}

void TestKeptLines::charactersCutByFolds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("written"); // the lines as their writer meant them
    const QByteArray replaced = "\xEF\xBF\xBD";
    for (const QByteArray character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (qsizetype cut = 1; cut < character.size(); ++cut) {
            QTest::addRow("%d bytes cut after %d", int(character.size()), int(cut))
                << "SUMMARY:caf" + character.first(cut) + "\r\n " + character.sliced(cut) + "s\r\n"
                << QByteArrayList{"SUMMARY:caf" + character + "s"};
        }
    }
    const auto row = [](const char *name, const QByteArray &bytes, QByteArrayList written) {
        QTest::newRow(name) << bytes << written;
    };
    row("over three lines", "SUMMARY:x\xF0\r\n \x9F\x98\n \x80y", {"SUMMARY:x\xF0\x9F\x98\x80y"});
    row("a byte a line", "SUMMARY:\xF0\r\n \x9F\r\n \x98\r\n \x80", {"SUMMARY:\xF0\x9F\x98\x80"});
    row("continuation with extra blanks", "SUMMARY:caf\xC3\r\n    \xA9s", {"SUMMARY:caf\xC3\xA9s"});
    row("blank continuation and empty lines between", "SUMMARY:\xE2\r\n   \r\n\r\n \x82\xAC",
        {"SUMMARY:\xE2\x82\xAC"});
    row("blanks after the cut trimmed", "SUMMARY:\xF0\x9F \t\r\n  \x98\v\r\n\f\r\n \x80",
        {"SUMMARY:\xF0\x9F\x98\x80"});
    row("blank before the cut kept", "SUMMARY:a \xC3\r\n \xA9", {"SUMMARY:a \xC3\xA9"});
    row("blanks inside the text cut it short", "SUMMARY:\xE2\x82 \t\xAC\r\n",
        {"SUMMARY:" + replaced + " \t" + replaced});
    row("a U+FEFF that begins the value", "SUMMARY:\xEF\xBB\r\n \xBFK",
        {"SUMMARY:\xEF\xBB\xBF"
         "K"});
    row("after the file's own byte-order mark",
        "\xEF\xBB\xBF"
        "SUMMARY:caf\xC3\r\n \xA9s",
        {"SUMMARY:caf\xC3\xA9s"});
    row("cut, then a byte that is not UTF-8", "SUMMARY:caf\xC3\r\n \xFFs",
        {"SUMMARY:caf" + replaced + replaced + "s"});
    row("cut, then the next character", "SUMMARY:\xE2\x82\r\n \xC3\xA9",
        {"SUMMARY:" + replaced + "\xC3\xA9"});
    row("cut, then a line of its own", "SUMMARY:caf\xC3\r\nLOCATION:\xA9",
        {"SUMMARY:caf" + replaced, "LOCATION:" + replaced});
    row("cut at the end of the file", "SUMMARY:caf\xF0\x9F\r\n ", {"SUMMARY:caf" + replaced});
}

void TestKeptLines::charactersCutByFolds()
{
    // Programs that fold at 75 bytes cut characters anywhere: unfolded, the
    // text reads as it was written, also when a piece cuts it too.
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, written);
    for (const auto keep : {KeptLinesReader::Keep::EventLines, KeptLinesReader::Keep::EveryLine}) {
        for (const qsizetype pieceSize : {bytes.size(), qsizetype(1), qsizetype(2), qsizetype(3)})
            QCOMPARE(linesOf(readInPieces(bytes, pieceSize, keep)), written);
    }
}

void TestKeptLines::charactersCutByPieces_data()
{
    // One character of each kind of lead byte, the edge leads among them
    // whose second byte has a range of its own; and starts that are not
    // characters, which must end as they do when read whole.
    QTest::addColumn<QByteArray>("character");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray replaced = "\xEF\xBF\xBD";
    const auto row = [](const char *name, const QByteArray &character, const QByteArray &kept) {
        QTest::newRow(name) << character << kept;
    };
    row("two bytes, lowest lead C2", "\xC2\x80", "\xC2\x80");
    row("two bytes, highest lead DF", "\xDF\xBF", "\xDF\xBF");
    row("three bytes, lead E0", "\xE0\xA0\x80", "\xE0\xA0\x80");
    row("three bytes, lead E2", "\xE2\x82\xAC", "\xE2\x82\xAC");
    row("three bytes, lead ED", "\xED\x9F\xBF", "\xED\x9F\xBF");
    row("three bytes, lead EF", "\xEF\xBF\xBD", "\xEF\xBF\xBD");
    row("four bytes, lead F0", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80");
    row("four bytes, lead F3", "\xF3\xA0\x80\x80", "\xF3\xA0\x80\x80");
    row("four bytes, lead F4", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF");
    row("overlong after lead E0", "\xE0\x9F\xBF", replaced.repeated(3));
    row("overlong after lead F0", "\xF0\x8F\xBF\xBF", replaced.repeated(4));
    row("three bytes cut short", "\xE0\xA0", replaced);
    row("four bytes cut short", "\xF0\x90\x80", replaced);
}

void TestKeptLines::charactersCutByPieces()
{
    // A line longer than a piece goes into the records piece by piece, and a
    // character that a piece cuts off waits for the next one. Each is cut
    // at every place, by pieces of every size up to more than its own.
    QFETCH(QByteArray, character);
    QFETCH(QByteArray, kept);
    for (int shift = 0; shift < 4; ++shift) {
        const QByteArray text = "SUMMARY:" + QByteArray(shift, 'x');
        const QByteArray bytes = text + character.repeated(3) + "\r\nEND:VEVENT\r\n";
        const QByteArrayList expected = {text + kept.repeated(3), "END:VEVENT"};
        for (qsizetype pieceSize = 1; pieceSize <= 5; ++pieceSize) {
            const KeptLines lines =
                readInPieces(bytes, pieceSize, KeptLinesReader::Keep::EventLines);
            QVERIFY2(linesOf(lines) == expected,
                     qPrintable(QStringLiteral("pieces of %1, %2 bytes before the first")
                                    .arg(pieceSize)
                                    .arg(text.size())));
        }
    }
}

void TestKeptLines::lineAcrossTheBufferGrowth()
{
    // Without the file's size the kept lines start in one page and grow;
    // the pieces, of an odd size, cut characters of two bytes in half.
    const QByteArray text = QByteArray("\xC3\xA9").repeated(100'000);
    const QByteArray bytes = "BEGIN:VEVENT\r\nSUMMARY:" + text + "\r\n " + text + "\r\nEND:VEVENT";
    QCOMPARE(linesOf(readInPieces(bytes, 4095, KeptLinesReader::Keep::EventLines)),
             (QByteArrayList{"BEGIN:VEVENT", "SUMMARY:" + text + text, "END:VEVENT"}));
}

void TestKeptLines::cacheReadsOncePerVersion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(path, "SUMMARY:first\r\n");
    const struct timespec written = modifiedOf(path);
    CalendarCache cache;
    QVERIFY(cache.load(path));
    QCOMPARE(cache.filesv(), path);
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:first"});

    // Same size and time: the file counts as unchanged and is not read again.
    TestSupport::writeFile(path, "SUMMARY:other\r\n");
    setModified(path, written);
    QVERIFY(cache.load(path));
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:first"});

    // Another modification time: read again.
    setModified(path, {written.tv_sec + 1, written.tv_nsec});
    QVERIFY(cache.load(path));
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:other"});

    // Another size, same time: read again.
    TestSupport::writeFile(path, "SUMMARY:longer\r\n");
    setModified(path, {written.tv_sec + 1, written.tv_nsec});
    QVERIFY(cache.load(path));
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:longer"});
}

void TestKeptLines::cacheHoldsOneFile()
{
    // A, B, A: the cache holds one file, so A is read twice.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ics"));
    const QString b = dir.filePath(QStringLiteral("b.ics"));
    TestSupport::writeFile(a, "SUMMARY:a1\r\n");
    TestSupport::writeFile(b, "SUMMARY:b\r\n");
    const struct timespec written = modifiedOf(a);
    CalendarCache cache;
    QVERIFY(cache.load(a));
    QVERIFY(cache.load(b));
    QCOMPARE(cache.filesv(), b);
    TestSupport::writeFile(a, "SUMMARY:a2\r\n");
    setModified(a, written);
    QVERIFY(cache.load(a));
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:a2"});

    // A relative path names the same file.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(cache.load(QStringLiteral("a.ics")));
    QCOMPARE(cache.filesv(), a);
}

void TestKeptLines::unreadableLeavesCache_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("directory") << "directory"
                               << "Is a directory";
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
    QTest::newRow("link to a FIFO") << "link"
                                    << "Not a regular file";
    QTest::newRow("device") << "device"
                            << "Not a regular file";
    QTest::newRow("read error") << "read error"
                                << "Input/output error";
    QTest::newRow("no path") << "empty"
                             << "";
}

void TestKeptLines::unreadableLeavesCache()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.ics"));
    TestSupport::writeFile(good, "SUMMARY:kept\r\n");
    QString bad = dir.filePath(kind);
    if (kind == u"directory") {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == u"fifo" || kind == u"link") {
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
                 0);
        if (kind == u"link")
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo")), bad));
    } else if (kind == u"device") {
        bad = QStringLiteral("/dev/zero");
    } else if (kind == u"read error") {
        // A regular file that opens but fails when read.
        bad = QStringLiteral("/proc/self/mem");
    } else if (kind == u"empty") {
        bad.clear();
    }

    CalendarCache cache;
    QVERIFY(cache.load(good));
    // A FIFO without a writer would block an ordinary open for ever.
    QVERIFY(!cache.load(bad));
    QCOMPARE(cache.failure(), reason);
    QCOMPARE(cache.filesv(), good);
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:kept"});
    QVERIFY(cache.load(good));
    QCOMPARE(cache.failure(), QString());
}

void TestKeptLines::keptWhileUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("a directory in its place") << "directory";
    QTest::newRow("a FIFO in its place") << "fifo";
    QTest::newRow("no read permission") << "locked";
}

void TestKeptLines::keptWhileUnreadable()
{
    // The kept lines stand for their path while the file cannot be read;
    // once it can, a changed file is read again.
    QFETCH(QString, kind);
    if (kind == u"locked" && geteuid() == 0)
        QSKIP("root reads a file without read permission");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.ics"));
    TestSupport::writeFile(path, "SUMMARY:listed\r\n");
    CalendarCache cache;
    QVERIFY(cache.load(path));

    if (kind == u"locked") {
        TestSupport::writeFile(path, "SUMMARY:changed meanwhile\r\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else {
        QVERIFY(QFile::remove(path));
        if (kind == u"directory")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("work.ics")));
        else if (kind == u"fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    QVERIFY(cache.load(path));
    QCOMPARE(cache.failure(), QString());
    QCOMPARE(cache.filesv(), path);
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:listed"});

    if (kind == u"locked") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else {
        QFile::remove(path);
        QDir(dir.path()).rmdir(QStringLiteral("work.ics"));
    }
    TestSupport::writeFile(path, "SUMMARY:readable again\r\n");
    QVERIFY(cache.load(path));
    QCOMPARE(linesOf(cache), QByteArrayList{"SUMMARY:readable again"});
}

void TestKeptLines::emptyFile()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.ics"));
    const QString good = dir.filePath(QStringLiteral("good.ics"));
    TestSupport::writeFile(empty, "");
    TestSupport::writeFile(good, "SUMMARY:1\r\n");
    CalendarCache cache;
    QVERIFY(cache.load(good));
    QVERIFY(cache.load(empty));
    QCOMPARE(cache.filesv(), empty);
    QVERIFY(cache.lines().begin() == cache.lines().end());
}

void TestKeptLines::hugeLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.ics"));
    // Eight times the reader's read piece; bench_reader reads one of 100 MiB.
    const qsizetype size = 8 << 20;
    TestSupport::writeFile(path, "BEGIN:VEVENT\r\nDTSTART:20240515T090000\r\nDESCRIPTION:" +
                                     QByteArray(size, 'x') + "\r\nEND:VEVENT\r\n");
    ListRequest request = ListRequest::everything(path);
    request.colStatus = {0, 0, 0, 0, 0, 0, 0, 1};
    CalendarCache cache;
    const EventList list = buildEventList(request, cache);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.cell(0, 0).size(), size);
    QCOMPARE(list.widthsText, "350");
}

void TestKeptLines::binaryData()
{
    // Random bytes with calendar lines among them: read without a fault, and
    // every kept line valid UTF-8 without a line end.
    QRandomGenerator random(2024);
    QByteArray bytes;
    const QByteArray pieces[] = {
        "BEGIN:VEVENT\r\n", "DTSTART:20240515T0930\n", "END:VEVENT\r", "SUMMARY:", "\r\n ",
        "ATTENDEE;CN=\"",   "BEGIN:VALARM\n"};
    while (bytes.size() < (4 << 20)) {
        if (random.bounded(4) == 0) {
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        } else {
            for (int i = random.bounded(64); i > 0; --i)
                bytes += char(random.bounded(256));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("binary.ics"));
    TestSupport::writeFile(path, bytes);
    CalendarCache cache;
    QVERIFY(cache.load(path));
    for (const KeptLine line : cache.lines()) {
        QVERIFY(!line.text.isEmpty());
        QVERIFY(!line.text.contains('\r') && !line.text.contains('\n'));
        QCOMPARE(QString::fromUtf8(line.text).toUtf8(), line.text);
    }

    const EventList list = buildEventList(ListRequest::everything(path), cache);
    QVERIFY(list.rowCount() > 0);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < EventColumnCount; ++column)
            list.cell(row, column);
    }
}

void TestKeptLines::tooLargeForMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("headroomMiB");
    // Its room, 7/6 of its size, is asked for before the first byte is read.
    QTest::newRow("room for the lines") << "sparse" << 256;
    // Bytes that are not valid UTF-8 take three times their room as U+FFFD.
    QTest::newRow("lines that outgrow their room") << "not UTF-8" << 64;
    // The lines fit, but their event rows do not.
    QTest::newRow("rows of the events") << "event ends" << 24;
}

void TestKeptLines::tooLargeForMemory()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    QFETCH(QString, kind);
    QFETCH(int, headroomMiB);
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.ics"));
    TestSupport::writeFile(kept, "SUMMARY:kept\r\n");
    const QString large = dir.filePath(QStringLiteral("large.ics"));
    if (kind == u"sparse") {
        TestSupport::writeSparseFile(large, qint64(1) << 30);
    } else if (kind == u"not UTF-8") {
        const QByteArray line = "SUMMARY:" + QByteArray(1000, '\xff') + "\r\n";
        TestSupport::writeFile(large, line.repeated((24 << 20) / line.size()));
    } else {
        TestSupport::writeFile(large, QByteArray("END:VEVENT\n").repeated((8 << 20) / 11));
    }

    // No crash: the child tells what the list and the cache hold.
    const QString output = TestSupport::runChild(
        {QStringLiteral("--with-headroom"), QString::number(headroomMiB), kept, large},
        QProcessEnvironment::systemEnvironment());
    const QByteArrayList told = output.toUtf8().split('\n');
    QVERIFY2(told.size() == 6, qPrintable(output));
    QCOMPARE(told[0], "0");
    QCOMPARE(told[1], "not enough memory");
    QCOMPARE(told[2], "1");
    QCOMPARE(told[3], "Line No,Summary");
    // A file whose lines could not be kept leaves those of the file before.
    if (kind == u"event ends") {
        QCOMPARE(told[4], QFile::encodeName(large));
        QCOMPARE(told[5], "END:VEVENT");
    } else {
        QCOMPARE(told[4], QFile::encodeName(kept));
        QCOMPARE(told[5], "SUMMARY:kept");
    }
}

void TestKeptLines::longLineInTwiceItsSize()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    // A line of 64 MiB (zero bytes, which end no line) is read and listed in
    // twice its size: it is never held a second time while it is read.
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.ics"));
    TestSupport::writeFile(kept, "SUMMARY:kept\r\n");
    const QString large = dir.filePath(QStringLiteral("line.ics"));
    const QByteArray head = "BEGIN:VEVENT\r\nDTSTART:20240515T090000\r\nSUMMARY:";
    const qint64 size = head.size() + (qint64(64) << 20);
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
    QVERIFY(file.resize(size));
    file.close();

    const QString output = TestSupport::runChild(
        {QStringLiteral("--with-headroom"), QString::number(2 * size >> 20), kept, large},
        QProcessEnvironment::systemEnvironment());
    const QByteArrayList told = output.toUtf8().split('\n');
    QVERIFY2(told.size() == 6, qPrintable(output));
    QCOMPARE(told[0], "1");
    QCOMPARE(told[1], "");
    QCOMPARE(told[4], QFile::encodeName(large));
    QCOMPARE(told[5], "BEGIN:VEVENT");
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--with-headroom") == 0)
        return listWithHeadroom(QByteArray(argv[2]).toULongLong() << 20,
                                QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestKeptLines test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kept_lines.moc"
